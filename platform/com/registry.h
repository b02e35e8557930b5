#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/base/result.h"

namespace varelune::com {

// The registration store: the class keys of the registry kept in a text
// file of the registry editor's form, one user's classes per file:
//
//   [HKEY_CLASSES_ROOT\DiscoraLib.Discora\CLSID]
//   @="{69849813-CD3C-4716-A55C-A0203B866C8B}"
//
// Key paths are given relative to HKEY_CLASSES_ROOT, with "\" between the
// parts; key and value names are matched without regard to letter case.
class RegistryStore {
 public:
  // $VARELUNE_COM_REGISTRY, else "varelune/com-registry.reg" in the user's
  // data folder (XDG_DATA_HOME).
  static QString defaultPath();

  explicit RegistryStore(QString path = defaultPath());

  const QString &path() const { return path_; }
  // A missing file is an empty store; a damaged one is refused and left
  // as it is.
  Status load();
  // Writes the whole store at once (temporary file, then rename).
  Status save() const;

  bool hasKey(const QString &key) const;
  QStringList keys() const;
  QStringList subKeys(const QString &key) const;
  // The value `name` of a key; an empty name is the key's default value.
  std::optional<QString> value(const QString &key, const QString &name = {}) const;
  void createKey(const QString &key);
  void setValue(const QString &key, const QString &name, const QString &value);
  // Removes the key with all its subkeys.
  void removeKey(const QString &key);

 private:
  struct Key {
    QString path;
    QList<QPair<QString, QString>> values;
  };
  int indexOf(const QString &key) const;
  QString path_;
  QList<Key> keys_;
};

// Loads, changes and saves the store under a lock file, so that two
// programs registering at once do not lose each other's keys.
Status editRegistry(const QString &path, const std::function<void(RegistryStore &)> &change);

}  // namespace varelune::com
