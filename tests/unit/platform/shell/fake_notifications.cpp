// A stand-in desktop notice service for tests: serves Notify,
// CloseNotification and GetCapabilities of org.freedesktop.Notifications on
// the session bus, shows nothing, and answers Shown with the notices it
// holds ("id\ttitle\tbody"). Argument 1: the capabilities, comma-separated.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

// Notices is the object exported at /org/freedesktop/Notifications; main registers it with
// ExportAllSlots, so Shown is called over the bus like the three standard methods.
class Notices : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Notices(QStringList capabilities) : capabilities_(std::move(capabilities)) {}

 public slots:
  uint Notify(const QString &, uint replacesId, const QString &, const QString &summary,
              const QString &body, const QStringList &, const QVariantMap &, int) {
    // A nonzero replacesId that is still held keeps its id, while zero or an id that was already
    // closed gets a new one. For example, with lastId_ at 2 and replacesId 7 unknown, the new id
    // is 3. The first id handed out is 1.
    const uint id = replacesId != 0 && shown_.contains(replacesId) ? replacesId : ++lastId_;
    shown_[id] = summary + QLatin1Char('\t') + body;
    return id;
  }
  void CloseNotification(uint id) { shown_.remove(id); }
  QStringList GetCapabilities() { return capabilities_; }
  // QMap walks its keys in ascending order, so the list comes back sorted by id.
  QStringList Shown() {
    QStringList list;
    for (auto it = shown_.cbegin(); it != shown_.cend(); ++it)
      list << QString::number(it.key()) + QLatin1Char('\t') + it.value();
    return list;
  }

 private:
  QStringList capabilities_;
  // Held notices by id, each stored as summary and body joined by a tab; Notify overwrites an
  // entry and CloseNotification drops it.
  QMap<uint, QString> shown_;
  uint lastId_ = 0;
};

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // SkipEmptyParts turns an empty argument or doubled commas into nothing, so "body,,body-markup"
  // gives two capabilities.
  const QStringList capabilities =
      argc > 1 ? QString::fromUtf8(argv[1]).split(QLatin1Char(','), Qt::SkipEmptyParts)
               : QStringList();
  Notices notices(capabilities);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is registered before the name is claimed, so anyone who finds the name also finds
  // the path. Either failure ends the program with exit code 1.
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notices,
                          QDBusConnection::ExportAllSlots))
    return 1;
  if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) return 1;
  return app.exec();
}

#include "fake_notifications.moc"
