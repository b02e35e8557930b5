// The entry points of the in-process server library libDiscora.so.
#include <dlfcn.h>

#include <QFileInfo>

#include "discora/discora.h"
#include "discora/discoratypes.h"
#include "platform/com/classfactory.h"
#include "platform/com/registration.h"

namespace {

using namespace varelune;

// One description serves both registration and unregistration, so both calls work from the same
// class, interfaces and library path.
com::ServerRegistration discoraRegistration() {
  com::ServerRegistration server;
  server.clsid = discora::CLSID_Discora;
  server.progId = QString::fromLatin1(discora::kProgId);
  server.description = QStringLiteral("Discora");
  server.threadingModel = QStringLiteral("Apartment");
  server.control = true;
  server.typeLib = discora::LIBID_DiscoraLib;
  server.typeLibVersion = QString::fromLatin1(discora::kTypeLibVersion);
  server.typeLibHelp = QString::fromLatin1(discora::kTypeLibHelp);
  server.interfaces = {{discora::IID__Discora, QStringLiteral("_Discora")},
                       {discora::DIID_DiscoraEvents, QStringLiteral("__Discora")}};
  // The registry names the library by its absolute, resolved path.
  Dl_info info{};
  // dladdr on a function of this library yields the path of the loaded file; canonicalFilePath
  // resolves links and returns empty if the file no longer exists, which leaves libraryPath empty.
  if (dladdr(reinterpret_cast<void *>(&discoraRegistration), &info) && info.dli_fname) {
    server.libraryPath = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
  }
  return server;
}

}  // namespace

#define DISCORA_EXPORT extern "C" __attribute__((visibility("default")))

DISCORA_EXPORT com::HRESULT DllGetClassObject(const com::CLSID *clsid, const com::IID *iid,
                                              void **object) {
  // The out pointer is checked first and then cleared, so every later failure leaves the caller
  // holding nullptr.
  if (!object) return com::E_POINTER;
  *object = nullptr;
  if (!clsid || !iid) return com::E_INVALIDARG;
  if (*clsid != discora::CLSID_Discora) return com::CLASS_E_CLASSNOTAVAILABLE;
  // Each call makes a new factory whose creator builds a fresh Discora and passes its reference
  // out through detach.
  com::ComPtr<com::ClassFactory> factory = com::ClassFactory::create(
      []() -> com::IUnknown * { return discora::Discora::create().detach(); });
  return factory->QueryInterface(*iid, object);
}

DISCORA_EXPORT com::HRESULT DllCanUnloadNow() {
  return com::canUnloadNow();
}

DISCORA_EXPORT com::HRESULT DllRegisterServer() {
  const com::ServerRegistration server = discoraRegistration();
  // Nothing is registered without a resolved library path.
  if (server.libraryPath.isEmpty()) return com::SELFREG_E_CLASS;
  return com::registerServer(server);
}

DISCORA_EXPORT com::HRESULT DllUnregisterServer() {
  return com::unregisterServer(discoraRegistration());
}
