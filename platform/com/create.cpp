/*
 * Creates objects of registered in-process classes from shared libraries. createInstance looks up
 * the class's library path in the registry, and LibraryCache loads that library once per path. The
 * library's DllGetClassObject yields a class factory, and the factory makes the object.
 * freeUnusedLibraries closes libraries whose DllCanUnloadNow returns S_OK. Load and symbol
 * failures leave a message in a per-thread string that lastLibraryError returns.
 */
#include "platform/com/create.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include <QDir>
#include <QFileInfo>

#include "platform/com/classfactory.h"
#include "platform/com/registration.h"

namespace varelune::com {

namespace {

thread_local QString lastError;

// Loaded libraries stay loaded until freeUnusedLibraries; objects of a
// library hold code of it.
class LibraryCache {
 public:
  void *load(const QString &path) {
    std::lock_guard guard(mutex_);
    const auto found = handles_.find(path);
    // A path already loaded returns its cached handle, keyed by the path string as given.
    if (found != handles_.end()) return found->second;
    // Kept mapped after dlclose, so that what the library keeps stays reachable.
    void *handle =
        dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char *message = dlerror();
      // Uses dlerror's message when there is one, otherwise a fallback that names the path.
      lastError = message ? QString::fromLocal8Bit(message) : QStringLiteral("cannot load ") + path;
      return nullptr;
    }
    handles_.emplace(path, handle);
    return handle;
  }

  void freeUnused() {
    std::lock_guard guard(mutex_);
    for (auto it = handles_.begin(); it != handles_.end();) {
      auto canUnload =
          reinterpret_cast<DllCanUnloadNowFunction>(dlsym(it->second, "DllCanUnloadNow"));
      if (canUnload && canUnload() == S_OK) {
        dlclose(it->second);
        it = handles_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::map<QString, void *> handles_;
};

LibraryCache &libraries() {
  // One cache for the whole process, built on first use.
  static LibraryCache cache;
  return cache;
}

template <class Function>
HRESULT findEntry(const QString &libraryPath, const char *name, Function *entry) {
  *entry = nullptr;
  // Only an absolute path is loaded: a relative one would depend on the
  // current folder and the loader's search path.
  if (!QDir::isAbsolutePath(libraryPath)) {
    lastError = QStringLiteral("not an absolute library path: ") + libraryPath;
    return CO_E_DLLNOTFOUND;
  }
  void *handle = libraries().load(libraryPath);
  if (!handle) return CO_E_DLLNOTFOUND;
  *entry = reinterpret_cast<Function>(dlsym(handle, name));
  if (!*entry) {
    lastError = libraryPath + QStringLiteral(" has no ") + QLatin1String(name);
    return CO_E_ERRORINDLL;
  }
  return S_OK;
}

}  // namespace

HRESULT createInstance(const CLSID &clsid, const IID &iid, void **object,
                       const QString &registryPath) {
  if (!object) return E_POINTER;
  *object = nullptr;
  QString path;
  HRESULT hr = inprocServerPath(clsid, &path, registryPath);
  if (failed(hr)) return hr;
  DllGetClassObjectFunction getClassObject = nullptr;
  hr = findEntry(path, "DllGetClassObject", &getClassObject);
  if (failed(hr)) return hr;
  ComPtr<IClassFactory> factory;
  hr = getClassObject(&clsid, &IClassFactory::iid, factory.putVoid());
  if (failed(hr)) return hr;
  // A factory reported as a success but left null counts as a library error.
  if (!factory) return CO_E_ERRORINDLL;
  return factory->CreateInstance(nullptr, iid, object);
}

HRESULT createInstanceByProgId(const QString &progId, const IID &iid, void **object,
                               const QString &registryPath) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CLSID clsid;
  // The ProgId is first mapped to a CLSID in the same registry, then created like any class.
  const HRESULT hr = clsidFromProgId(progId, &clsid, registryPath);
  if (failed(hr)) return hr;
  return createInstance(clsid, iid, object, registryPath);
}

QString lastLibraryError() {
  return lastError;
}

void freeUnusedLibraries() {
  libraries().freeUnused();
}

HRESULT registerLibrary(const QString &libraryPath, bool unregister) {
  // The path is made absolute first, since findEntry refuses relative paths.
  const QString absolute = QFileInfo(libraryPath).absoluteFilePath();
  if (unregister) {
    DllUnregisterServerFunction entry = nullptr;
    const HRESULT hr = findEntry(absolute, "DllUnregisterServer", &entry);
    return failed(hr) ? hr : entry();
  }
  DllRegisterServerFunction entry = nullptr;
  const HRESULT hr = findEntry(absolute, "DllRegisterServer", &entry);
  return failed(hr) ? hr : entry();
}

}  // namespace varelune::com
