/*
 * Writes and removes the registry keys that let an in-process server's class be found by ProgID
 * and by CLSID, and answers the two look-ups a creating program makes. Both writers run inside
 * editRegistry, so each one is a single locked load, change and save of the store file, and a
 * failure of that edit becomes SELFREG_E_CLASS. The look-ups load a store of their own and never
 * write it; a load failure becomes REGDB_E_READREGDB.
 */
#include "platform/com/registration.h"

#include <QDir>
#include <QRegularExpression>

namespace varelune::com {

namespace {

QString classKey(const CLSID &clsid) {
  // Names keys by the braced upper-case text, CLSID\{XXXXXXXX-…}; the store matches keys without
  // regard to case in any event.
  return QStringLiteral("CLSID\\") + clsid.toString();
}

// A ProgID is a key name of its own at the top of the store: letters,
// digits and periods, a letter first, at most 39 characters, and never one
// of the store's own top keys.
bool isValidProgId(const QString &progId) {
  // One letter plus up to 38 more makes the 39-character limit; the pattern also admits
  // underscores.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9._]{0,38}$"));
  if (!pattern.match(progId).hasMatch()) return false;
  // Compared without regard to case, as the store matches keys; a ProgID of clsid would otherwise
  // write its values into the CLSID tree.
  for (const char *reserved : {"CLSID", "TypeLib", "Interface", "AppID"}) {
    if (progId.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return false;
  }
  return true;
}

}  // namespace

HRESULT registerServer(const ServerRegistration &server, const QString &registryPath) {
  // Checked before the file is touched, so bad input leaves the store unchanged.
  if (server.clsid.isNull() || !isValidProgId(server.progId) ||
      !QDir::isAbsolutePath(server.libraryPath)) {
    return E_INVALIDARG;
  }
  const Status status = editRegistry(registryPath, [&](RegistryStore &store) {
    const QString cls = classKey(server.clsid);
    const QString clsid = server.clsid.toString();
    // Clearing the class key first keeps subkeys from an earlier registration, such as Control or
    // TypeLib, from outliving a re-registration that no longer has them.
    store.removeKey(cls);
    store.setValue(server.progId, {}, server.description);
    store.setValue(server.progId + QStringLiteral("\\CLSID"), {}, clsid);
    store.setValue(cls, {}, server.description);
    store.setValue(cls + QStringLiteral("\\InprocServer32"), {}, server.libraryPath);
    store.setValue(cls + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                   server.threadingModel);
    store.setValue(cls + QStringLiteral("\\ProgID"), {}, server.progId);
    if (server.control) store.createKey(cls + QStringLiteral("\\Control"));
    if (!server.typeLib.isNull()) {
      const QString lib = server.typeLib.toString();
      const QString libKey =
          QStringLiteral("TypeLib\\") + lib + QLatin1Char('\\') + server.typeLibVersion;
      store.setValue(cls + QStringLiteral("\\TypeLib"), {}, lib);
      store.setValue(cls + QStringLiteral("\\Version"), {}, server.typeLibVersion);
      store.setValue(libKey, {}, server.typeLibHelp);
      // Under locale 0 and the platform name linux, the type library is found in the server's own
      // library file.
      store.setValue(libKey + QStringLiteral("\\0\\linux"), {}, server.libraryPath);
      store.setValue(libKey + QStringLiteral("\\FLAGS"), {}, QStringLiteral("0"));
      for (const auto &[iid, name] : server.interfaces) {
        const QString ifaceKey = QStringLiteral("Interface\\") + iid.toString();
        store.setValue(ifaceKey, {}, name);
        store.setValue(ifaceKey + QStringLiteral("\\TypeLib"), {}, lib);
        store.setValue(ifaceKey + QStringLiteral("\\TypeLib"), QStringLiteral("Version"),
                       server.typeLibVersion);
      }
    }
  });
  // Any failure of the lock, the load or the save is reported as this one registration error.
  return status ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterServer(const ServerRegistration &server, const QString &registryPath) {
  if (server.clsid.isNull() || !isValidProgId(server.progId)) return E_INVALIDARG;
  const Status status = editRegistry(registryPath, [&](RegistryStore &store) {
    const auto named = store.value(server.progId + QStringLiteral("\\CLSID"));
    // A ProgID whose CLSID value is missing, unreadable or names another class is left in place.
    if (named && Guid::fromString(*named) == server.clsid) store.removeKey(server.progId);
    store.removeKey(classKey(server.clsid));
    if (!server.typeLib.isNull()) {
      // Removes the whole TypeLib key, with every version under it, not only typeLibVersion.
      store.removeKey(QStringLiteral("TypeLib\\") + server.typeLib.toString());
      for (const auto &entry : server.interfaces) {
        store.removeKey(QStringLiteral("Interface\\") + entry.first.toString());
      }
    }
  });
  return status ? S_OK : SELFREG_E_CLASS;
}

HRESULT clsidFromProgId(const QString &progId, CLSID *clsid, const QString &registryPath) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  if (!isValidProgId(progId)) return CO_E_CLASSSTRING;
  RegistryStore store(registryPath);
  // A missing file loads as an empty store, so an unknown ProgID then gives CO_E_CLASSSTRING
  // rather than a read error.
  if (!store.load()) return REGDB_E_READREGDB;
  const auto text = store.value(progId + QStringLiteral("\\CLSID"));
  const auto guid = text ? Guid::fromString(*text) : std::nullopt;
  if (!guid) return CO_E_CLASSSTRING;
  *clsid = *guid;
  return S_OK;
}

HRESULT inprocServerPath(const CLSID &clsid, QString *libraryPath, const QString &registryPath) {
  if (!libraryPath) return E_POINTER;
  libraryPath->clear();
  RegistryStore store(registryPath);
  if (!store.load()) return REGDB_E_READREGDB;
  const auto path = store.value(classKey(clsid) + QStringLiteral("\\InprocServer32"));
  // A missing key and an empty default value both count as not registered.
  if (!path || path->isEmpty()) return REGDB_E_CLASSNOTREG;
  *libraryPath = *path;
  return S_OK;
}

}  // namespace varelune::com
