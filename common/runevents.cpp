#include "common/runevents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

namespace varelune {

namespace {

// How long the bus may be silent before the client counts as done for now:
// longer than a client's pause between two questions.
constexpr int kQuietMs = 25;
// The most one step serves the bus: the run goes on meanwhile, however
// chatty a client is.
constexpr int kServeMs = 400;

// Counts the questions of the accessibility bus as they are answered: each
// arrives as a call event for Qt's adaptor, a D-Bus virtual object.
class BusQuestions : public QObject {
 public:
  BusQuestions() { QCoreApplication::instance()->installEventFilter(this); }
  quint64 answered() const { return answered_; }

 protected:
  bool eventFilter(QObject *receiver, QEvent *event) override {
    if (event->type() == QEvent::MetaCall && receiver->inherits("QDBusVirtualObject")) ++answered_;
    return false;
  }

 private:
  quint64 answered_ = 0;
};

BusQuestions *questions() {
  static BusQuestions *only = QCoreApplication::instance() ? new BusQuestions : nullptr;
  return only;
}

}  // namespace

void pumpRunEvents() {
  BusQuestions *bus = questions();
  quint64 before = bus ? bus->answered() : 0;
  QCoreApplication::processEvents();
  if (!bus || bus->answered() == before) return;
  const QDeadlineTimer serving(kServeMs);
  QTimer quiet;
  quiet.setSingleShot(true);
  quiet.setTimerType(Qt::PreciseTimer);
  while (!serving.hasExpired()) {
    before = bus->answered();
    quiet.start(kQuietMs);
    // Returns once something was processed: a question, another event, or
    // the quiet timer.
    while (bus->answered() == before && quiet.isActive() && !serving.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (bus->answered() == before) return;
  }
}

}  // namespace varelune
