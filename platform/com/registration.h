#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/registry.h"

namespace varelune::com {

// What an in-process server records about one class of its library.
struct ServerRegistration {
  CLSID clsid;
  QString progId;
  QString description;
  QString libraryPath;  // absolute
  QString threadingModel = QStringLiteral("Apartment");
  bool control = false;
  Guid typeLib;
  QString typeLibVersion = QStringLiteral("1.0");
  QString typeLibHelp;
  QList<QPair<IID, QString>> interfaces;  // id and name of each interface
};

// Writes the class, ProgID, type-library and interface keys.
HRESULT registerServer(const ServerRegistration &server,
                       const QString &registryPath = RegistryStore::defaultPath());
// Removes what registerServer wrote. The ProgID key goes only while it still
// names this class, so a later server of the same name is not broken.
HRESULT unregisterServer(const ServerRegistration &server,
                         const QString &registryPath = RegistryStore::defaultPath());

// Look-ups of a creating program.
HRESULT clsidFromProgId(const QString &progId, CLSID *clsid,
                        const QString &registryPath = RegistryStore::defaultPath());
HRESULT inprocServerPath(const CLSID &clsid, QString *libraryPath,
                         const QString &registryPath = RegistryStore::defaultPath());

}  // namespace varelune::com
