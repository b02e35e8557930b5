/*
 * Keeps the class registry as a text file in the style of .reg files: a header line, then for each
 * key a bracketed path under HKEY_CLASSES_ROOT followed by its quoted name=value lines, with @ for
 * the default value. RegistryStore holds the keys in memory in insertion order; load replaces them
 * from the file, the edit methods change them, and save writes them back through a file that
 * replaces the old one only on commit. Key paths and value names are matched without regard to
 * case. editRegistry wraps load, change and save in a file lock and a process mutex, so writers
 * running at the same time cannot lose each other's changes.
 */
#include "platform/com/registry.h"

#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace varelune::com {

namespace {

const QString kRoot = QStringLiteral("HKEY_CLASSES_ROOT");
const QString kHeader = QStringLiteral("Varelune COM Registry 1");

QString normalizeKey(const QString &key) {
  // Leading, trailing and doubled backslashes vanish, so they name the same key as the plain path.
  return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

QString quote(const QString &text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    // Backslash and quote get a backslash in front, and a newline is written as backslash-n, so
    // every value stays on one line.
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
    if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
      continue;
    }
    out += c;
  }
  return out + QLatin1Char('"');
}

// Reads a quoted text starting at `at`; moves `at` behind it.
std::optional<QString> unquote(const QString &line, int &at) {
  if (at >= line.size() || line[at] != QLatin1Char('"')) return std::nullopt;
  QString out;
  for (++at; at < line.size(); ++at) {
    const QChar c = line[at];
    if (c == QLatin1Char('"')) {
      ++at;
      return out;
    }
    if (c == QLatin1Char('\\')) {
      // A backslash at the end of the line leaves the quoted text unterminated, which makes the
      // line unreadable.
      if (++at >= line.size()) return std::nullopt;
      // Only n has a meaning of its own; any other escaped character is taken literally, which
      // undoes quote.
      out += line[at] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : line[at];
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

}  // namespace

QString RegistryStore::defaultPath() {
  // The environment variable takes precedence, so a process can be pointed at another file.
  const QString fromEnvironment = qEnvironmentVariable("VARELUNE_COM_REGISTRY");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/varelune/com-registry.reg");
}

RegistryStore::RegistryStore(QString path) : path_(std::move(path)) {}

int RegistryStore::indexOf(const QString &key) const {
  const QString wanted = normalizeKey(key);
  for (int i = 0; i < keys_.size(); ++i) {
    if (keys_[i].path.compare(wanted, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

Status RegistryStore::load() {
  // Cleared first, and cleared again by damaged(), so a failed load never leaves keys read before
  // the bad line.
  keys_.clear();
  QFile file(path_);
  // A missing file counts as an empty registry, not an error, so the first registration can create
  // the file.
  if (!file.exists()) return Status::success();
  if (!file.open(QIODevice::ReadOnly)) {
    return Status::failure(1, "cannot read the registry file " + path_.toStdString());
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  int current = -1;
  for (int number = 0; number < lines.size(); ++number) {
    // Lines are trimmed, so CRLF endings and indentation are accepted.
    const QString line = lines[number].trimmed();
    const auto damaged = [&] {
      keys_.clear();
      return Status::failure(2, "registry file " + path_.toStdString() + " is damaged at line " +
                                    std::to_string(number + 1));
    };
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line == kHeader) continue;
    if (line.startsWith(QLatin1Char('['))) {
      if (!line.endsWith(QLatin1Char(']'))) return damaged();
      QString key = line.mid(1, line.size() - 2);
      // Every key must sit under HKEY_CLASSES_ROOT; the root is stripped so that paths in memory
      // start below it.
      if (!key.startsWith(kRoot + QLatin1Char('\\'), Qt::CaseInsensitive)) return damaged();
      key = key.mid(kRoot.size() + 1);
      // createKey also makes the parents, and a key that appears twice in the file keeps one
      // entry, whose values merge.
      createKey(key);
      current = indexOf(key);
      continue;
    }
    // A value line before any key header has no key to belong to.
    if (current < 0) return damaged();
    QString name;
    int at = 0;
    if (line.startsWith(QLatin1Char('@'))) {
      at = 1;
    } else {
      const auto quoted = unquote(line, at);
      if (!quoted) return damaged();
      name = *quoted;
    }
    // The equals sign must follow the name directly, as in "ThreadingModel"="Apartment"; a space
    // before or after it makes the line damaged.
    if (at >= line.size() || line[at] != QLatin1Char('=')) return damaged();
    ++at;
    const auto text = unquote(line, at);
    if (!text || at != line.size()) return damaged();
    setValue(keys_[current].path, name, *text);
  }
  return Status::success();
}

Status RegistryStore::save() const {
  const QFileInfo info(path_);
  // The folder is created so that the first save into a fresh data directory succeeds.
  if (!QDir().mkpath(info.absolutePath())) {
    return Status::failure(3, "cannot create the folder of " + path_.toStdString());
  }
  QString text = kHeader + QLatin1String("\n");
  for (const Key &key : keys_) {
    text += QLatin1String("\n[") + kRoot + QLatin1Char('\\') + key.path + QLatin1String("]\n");
    for (const auto &[name, value] : key.values) {
      text += (name.isEmpty() ? QStringLiteral("@") : quote(name)) + QLatin1Char('=') +
              quote(value) + QLatin1Char('\n');
    }
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves the old file whole.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    return Status::failure(4, "cannot write the registry file " + path_.toStdString());
  }
  return Status::success();
}

bool RegistryStore::hasKey(const QString &key) const {
  return indexOf(key) >= 0;
}

QStringList RegistryStore::keys() const {
  QStringList result;
  for (const Key &key : keys_) result.append(key.path);
  return result;
}

QStringList RegistryStore::subKeys(const QString &key) const {
  const QString prefix = normalizeKey(key) + QLatin1Char('\\');
  QStringList result;
  for (const Key &k : keys_) {
    // Only direct children count: for CLSID, the key CLSID\{A} gives {A}, but CLSID\{A}\ProgID is
    // not listed.
    if (!k.path.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString rest = k.path.mid(prefix.size());
    if (!rest.contains(QLatin1Char('\\'))) result.append(rest);
  }
  return result;
}

std::optional<QString> RegistryStore::value(const QString &key, const QString &name) const {
  const int at = indexOf(key);
  if (at < 0) return std::nullopt;
  for (const auto &[valueName, value] : keys_[at].values) {
    // The empty name stands for the key's default value.
    if (valueName.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

void RegistryStore::createKey(const QString &key) {
  // Like the registry, a key brings its parents into being.
  const QStringList parts = normalizeKey(key).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  QString path;
  for (const QString &part : parts) {
    path = path.isEmpty() ? part : path + QLatin1Char('\\') + part;
    // For A\B\C this adds A, then A\B, then A\B\C, each only where missing, so parents always come
    // before their children.
    if (indexOf(path) < 0) keys_.append({path, {}});
  }
}

void RegistryStore::setValue(const QString &key, const QString &name, const QString &value) {
  createKey(key);
  Key &target = keys_[indexOf(key)];
  // An existing value whose name matches in any letter case is overwritten and keeps its spelling;
  // otherwise the value is appended.
  for (auto &entry : target.values) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
      entry.second = value;
      return;
    }
  }
  target.values.append({name, value});
}

void RegistryStore::removeKey(const QString &key) {
  const QString wanted = normalizeKey(key);
  // An empty path names no key, so nothing is removed.
  if (wanted.isEmpty()) return;
  // The trailing backslash keeps CLSID\{A} from also removing a sibling such as CLSID\{A}X.
  const QString prefix = wanted + QLatin1Char('\\');
  keys_.removeIf([&](const Key &k) {
    return k.path.compare(wanted, Qt::CaseInsensitive) == 0 ||
           k.path.startsWith(prefix, Qt::CaseInsensitive);
  });
}

Status editRegistry(const QString &path, const std::function<void(RegistryStore &)> &change) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    return Status::failure(3, "cannot create the folder of " + path.toStdString());
  }
  // The lock file keeps other programs out; threads of this one queue here,
  // since a lock file does not tell them apart.
  static std::mutex inProcess;
  std::lock_guard guard(inProcess);
  QLockFile lock(path + QStringLiteral(".lock"));
  // A lock older than 30 seconds counts as stale and can be taken over; tryLock waits up to 10
  // seconds for a live lock.
  lock.setStaleLockTime(30000);
  if (!lock.tryLock(10000)) {
    return Status::failure(5, "the registry file " + path.toStdString() + " is locked");
  }
  RegistryStore store(path);
  // The file is read inside the lock, so the change is applied to the latest contents.
  Status status = store.load();
  // A damaged or unreadable file is never overwritten: change is not run and nothing is saved.
  if (!status) return status;
  change(store);
  // The save's status is the result of the whole edit, since change has no way to report a
  // failure.
  return store.save();
}

}  // namespace varelune::com
