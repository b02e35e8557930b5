#pragma once

#include <QString>

#include "platform/com/registry.h"
#include "platform/com/unknown.h"

namespace varelune::com {

// Creation of a registered in-process class: the library named by the
// class's InprocServer32 key is loaded (once per process), its
// DllGetClassObject gives the class factory, and the factory the object.
HRESULT createInstance(const CLSID &clsid, const IID &iid, void **object,
                       const QString &registryPath = RegistryStore::defaultPath());
HRESULT createInstanceByProgId(const QString &progId, const IID &iid, void **object,
                               const QString &registryPath = RegistryStore::defaultPath());

template <class T>
ComPtr<T> createByProgId(const QString &progId, HRESULT *hr = nullptr,
                         const QString &registryPath = RegistryStore::defaultPath()) {
  ComPtr<T> object;
  const HRESULT result = createInstanceByProgId(progId, T::iid, object.putVoid(), registryPath);
  if (hr) *hr = result;
  return object;
}

// Why the last library load of this thread failed (the loader's message).
QString lastLibraryError();

// Unloads the loaded server libraries whose DllCanUnloadNow says S_OK.
void freeUnusedLibraries();

// Loads a server library and calls its DllRegisterServer or
// DllUnregisterServer, as a registration tool does.
HRESULT registerLibrary(const QString &libraryPath, bool unregister = false);

}  // namespace varelune::com
