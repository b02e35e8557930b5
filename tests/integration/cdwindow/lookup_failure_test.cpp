// The CD window's lookup buttons against a loopback CDDB server that fails
// or stalls: the user is told, nothing the lookup did not find is changed,
// and the window keeps painting within the lookup's bound.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "cdwindow/disclookup.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/support/cddbserver.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;
using testing_support::CddbServer;

namespace {

// Every lookup-failure notice starts with this text, so the cases below check only the prefix and
// let the reason after it differ.
const QString kFailedPrefix = QString::fromUtf8("線上專輯搜尋失敗");

// Cancels the control's submission editor if it opens, and says so.
class EditorWatch {
 public:
  // The timer fires only while an event loop runs, including during a lookup button's click. Each
  // tick adds one to shown for every visible submission editor it finds, then clicks that editor's
  // cancel button.
  EditorWatch() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->objectName() != QLatin1String("frmSubmitInfo")) continue;
        // An editor still open on a later tick is counted again, so shown is only a reliable
        // zero-or-not test, which is how the tests use it.
        ++shown;
        if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
          cancel->click();
      }
    });
    timer_.start(20);
  }
  int shown = 0;

 private:
  QTimer timer_;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // Counts QEvent::Paint deliveries to whichever object the filter is installed on.
  int paints = 0;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Passing on the base class's answer lets every event, paints included, reach the widget
    // unchanged.
    return QObject::eventFilter(watched, event);
  }
};

class CdLookupFailure : public ::testing::Test {
 protected:
  // One registration serves the whole suite. The environment variable points the COM registry at a
  // file in a heap-held temporary directory, which lives until TearDownTestSuite. The regdiscora
  // tool then registers libDiscora.so into that file; a non-zero exit fails setup and shows the
  // tool's stderr.
  static void SetUpTestSuite() {
    registryDir = new QTemporaryDir;
    ASSERT_TRUE(registryDir->isValid());
    qputenv("VARELUNE_COM_REGISTRY",
            registryDir->filePath(QStringLiteral("com-registry.reg")).toUtf8());
    const auto reg =
        testing_support::run(testing_support::buildDir() + QStringLiteral("/regdiscora"),
                             {testing_support::buildDir() + QStringLiteral("/libDiscora.so")});
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
  }
  static void TearDownTestSuite() {
    // The stall test shortens the lookup bound; clearing it here and in TearDown keeps the
    // shortened value from reaching later tests.
    qunsetenv("VARELUNE_LOOKUP_BOUND_MS");
    delete registryDir;
  }
  // Each test gets a fresh server over its own db directory and a window on the plain drive.
  // Waiting for three list items makes sure the disc's tracks are listed before the boxes are
  // filled.
  void SetUp() override {
    ASSERT_TRUE(db.isValid());
    server = std::make_unique<CddbServer>(db.path());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    window = openWindow(discs().plainDrive);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return list()->topLevelItemCount() == 3; }));
    // What the user has in the boxes before the lookup.
    box("txtArtiste")->setText(QStringLiteral("My Artist"));
    box("txtAlbum")->setText(QStringLiteral("My Album"));
    // The server and address go in as keystrokes, as a user's would; the tag boxes only need a
    // known value for the unchanged-text checks.
    typeInto("txtServer", server->server());
    typeInto("txtEmail", QStringLiteral("tester@example.org"));
    // Notices raised while opening and typing are dropped, so the tests see only what the lookup
    // says.
    tray().notices.clear();
  }
  void TearDown() override {
    window.reset();
    qunsetenv("VARELUNE_LOOKUP_BOUND_MS");
  }

  QLineEdit *box(const char *name) const {
    return window->findChild<QLineEdit *>(QLatin1String(name));
  }
  QPushButton *button(const char *name) const {
    return window->findChild<QPushButton *>(QLatin1String(name));
  }
  QTreeWidget *list() const { return window->findChild<QTreeWidget *>(QStringLiteral("LvCD")); }
  // Select-all plus Delete empties the box first. The final check makes sure the box ended up
  // holding exactly the typed text.
  void typeInto(const char *name, const QString &text) const {
    QLineEdit *edit = box(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text(), text) << name;
  }
  // Column-0 text of every top-level row, in list order.
  QStringList itemTexts() const {
    QStringList texts;
    for (int row = 0; row < list()->topLevelItemCount(); ++row)
      texts << list()->topLevelItem(row)->text(0);
    return texts;
  }
  // The cases feed each broken answer to the server by rewriting this file in its db directory
  // between clicks, on the same server and window.
  void answerQueriesWith(const QByteArray &answer) const {
    ASSERT_TRUE(
        testing_support::writeFile(db.filePath(QStringLiteral("query-answer.txt")), answer));
  }
  // Counts only requests to the CDDB path whose path contains cmd=cddb+query, so reads and other
  // commands sent to the same path are left out.
  int queries() const {
    int count = 0;
    for (const QJsonObject &r : server->requestsTo(QStringLiteral("/~cddb/cddb.cgi")))
      if (r.value(QStringLiteral("path")).toString().contains(QStringLiteral("cmd=cddb+query")))
        ++count;
    return count;
  }

  static QTemporaryDir *registryDir;
  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  std::unique_ptr<frmConvert> window;
};

QTemporaryDir *CdLookupFailure::registryDir = nullptr;

TEST_F(CdLookupFailure, AServerErrorIsToldAndChangesNothing) {
  const struct {
    const char *what;
    QByteArray answer;
  } cases[] = {
      {"server error", "500 Internal server error, try again later.\r\n"},
      {"error page", "<html><body><h1>503 Service Unavailable</h1></body></html>\r\n"},
      {"broken match", "200\r\n"},
      {"empty answer", ""},
  };
  // Taken once, before any case: every case must leave the track list exactly as it was.
  const QStringList before = itemTexts();
  for (const auto &c : cases) {
    answerQueriesWith(c.answer);
    tray().notices.clear();
    // A fresh watch per case makes shown count only this click's editors.
    EditorWatch editor;
    // Notices are read straight after the click, so the lookup must have ended and told the user
    // by the time click returns.
    button("CmdFreeDB")->click();
    const QStringList notices = tray().messages();
    ASSERT_EQ(notices.size(), 1) << c.what << ": " << notices.join(u'|').toStdString();
    EXPECT_TRUE(notices[0].startsWith(kFailedPrefix)) << c.what << ": " << notices[0].toStdString();
    // A broken answer must not be reported as the disc having no album.
    EXPECT_NE(notices[0], varelune::cdwindow::noAlbumNotice()) << c.what;
    // A server that could not answer has not said the disc is unknown.
    EXPECT_EQ(editor.shown, 0) << c.what;
    EXPECT_EQ(itemTexts(), before) << c.what;
    EXPECT_EQ(box("txtArtiste")->text(), QStringLiteral("My Artist")) << c.what;
    EXPECT_EQ(box("txtAlbum")->text(), QStringLiteral("My Album")) << c.what;
  }
}

// A status or header line of 1 MB is a broken answer, and the notice says
// so: the machine has memory enough.
TEST_F(CdLookupFailure, AnOverlongAnswerLineIsToldAsAnInvalidAnswer) {
  // A real entry for the disc exists, so any failure comes only from the mode the server is
  // switched into.
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), discs().plain.discId(),
      {QStringLiteral("# xmcd"), QStringLiteral("DTITLE=Artist / Album"),
       QStringLiteral("TTITLE0=One")}));
  const QStringList before = itemTexts();
  for (const char *mode : {"read-longstatus", "read-longheader", "read-manyheaders"}) {
    ASSERT_TRUE(server->setMode(QLatin1String(mode))) << mode;
    tray().notices.clear();
    EditorWatch editor;
    button("CmdFreeDB")->click();
    // The whole message list must equal the single notice built from this reason, so no second
    // notice may be added.
    EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::lookupFailedNotice(QStringLiteral(
                                     "The server's answer is invalid or too large."))})
        << mode << ": " << tray().messages().join(u'|').toStdString();
    EXPECT_EQ(editor.shown, 0) << mode;
    EXPECT_EQ(itemTexts(), before) << mode;
    EXPECT_EQ(box("txtArtiste")->text(), QStringLiteral("My Artist")) << mode;
  }
}

TEST_F(CdLookupFailure, AStalledServerKeepsTheWindowPaintingAndEndsWithinTheBound) {
  // The whole lookup's bound, shortened for the test (the product's is 30 s);
  // the server stalls far longer than that.
  constexpr int kBoundMs = 3000;
  constexpr double kStallSeconds = 60;
  // Set before either case's first click. Both teardowns clear it.
  qputenv("VARELUNE_LOOKUP_BOUND_MS", QByteArray::number(kBoundMs));
  const struct {
    const char *what;
    const char *mode;
    QString notice;  // the start of the notice the user gets
    int queries;     // queries the server got
  } cases[] = {
      {"query and read stall", "slowquery", kFailedPrefix, 1},
      {"every command stalls", "slow", varelune::cdwindow::notConnectedNotice(), 0},
  };
  const QStringList before = itemTexts();
  for (const auto &c : cases) {
    // The second argument makes the server stall for 60 s in this mode.
    ASSERT_TRUE(server->setMode(QLatin1String(c.mode), kStallSeconds)) << c.what;
    tray().notices.clear();
    // The server keeps requests from earlier cases, so only the difference from this count belongs
    // to this case.
    const int queriesBefore = queries();
    PaintCounter counter;
    window->installEventFilter(&counter);
    int ticks = 0;
    int ticksInClick = -1;
    QTimer ticker;
    // Every 50 ms tick asks the window to repaint. Ticks advance during the click only if the
    // lookup lets the event loop run.
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
      ++ticks;
      window->update();
      // The user's impatience: the lookup buttons again, mid-lookup.
      if (ticks == 5) {
        // At tick 5, about 250 ms in, both buttons are pressed again. The query-count check below
        // shows whether this started a second lookup.
        button("CmdFreeDB")->click();
        button("CmdLoadServers")->click();
      }
    });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    button("CmdFreeDB")->click();
    const qint64 elapsed = clock.elapsed();
    // Ticks reached while the outer click was still running.
    ticksInClick = ticks;
    ticker.stop();
    window->removeEventFilter(&counter);

    // The bound plus 7 s of slack: 10 s in all, far short of the 60 s stall.
    EXPECT_LT(elapsed, kBoundMs + 7000) << c.what;  // the stall itself lasts 60 s
    // Ten ticks at 50 ms means at least about half a second of event handling during the click.
    EXPECT_GE(ticksInClick, 10) << c.what << ": the window's events stood still";
    EXPECT_GE(counter.paints, 5) << c.what << ": the window did not repaint";
    const QStringList notices = tray().messages();
    ASSERT_EQ(notices.size(), 1) << c.what << ": " << notices.join(u'|').toStdString();
    EXPECT_TRUE(notices[0].startsWith(c.notice)) << c.what << ": " << notices[0].toStdString();
    EXPECT_EQ(queries() - queriesBefore, c.queries) << c.what << ": a second lookup started?";
    EXPECT_EQ(itemTexts(), before) << c.what;
  }
}

}  // namespace
