// The CD window's lookup as a user meets it: the window with a disc image as
// its drive and the real control, created by ProgID from a private
// registration store. The user types the loopback CDDB server and an address
// into the window's settings boxes (or, behind a proxy, leaves them as they
// start), clicks "專輯搜尋" or "伺服器清單" and answers the control's dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

#include "cdwindow/disclookup.h"
#include "cdwindow/rippart.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/integration/cdwindow/lookupregistry.h"
#include "tests/support/cddbserver.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;
using testing_support::CddbServer;

namespace {

// Answers the control's dialogs as a user would: a chooser gets the row
// asked for and its select button, the submission editor its cancel button.
// It records which dialogs came and the rows they listed.
class DialogAnswerer {
 public:
  // row is 1-based: row 1 selects list index 0. Polling every 20 ms starts at construction and
  // ends when the object is destroyed.
  explicit DialogAnswerer(int row) : row_(row) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { answer(); });
    timer_.start(20);
  }
  QStringList seen;
  QStringList rows;

 private:
  // Each tick scans the visible top-level windows. A chooser has its lstList rows appended to
  // rows, the asked row set current and its select button clicked; the submission editor gets its
  // cancel button. A dialog still visible on a later tick is recorded again in seen and rows.
  void answer() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      const QString name = w->objectName();
      if (name == QLatin1String("frmServerSites") || name == QLatin1String("frmFuzzyMatch")) {
        seen << name;
        if (auto *list = w->findChild<QListWidget *>(QStringLiteral("lstList"))) {
          for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
          list->setCurrentRow(row_ - 1);
        }
        if (auto *select = w->findChild<QPushButton *>(QStringLiteral("cmdSelect")))
          select->click();
      } else if (name == QLatin1String("frmSubmitInfo")) {
        seen << name;
        if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
          cancel->click();
      }
    }
  }
  int row_;
  QTimer timer_;
};

// A user behind a proxy: the control reaches the server through it.
class ProxyEnvironment {
 public:
  // Overwrites any existing http_proxy. Both spellings of the exclusion list are removed, so no
  // entry lets the loopback host bypass the proxy.
  explicit ProxyEnvironment(const QString &proxy) {
    setenv("http_proxy", proxy.toUtf8().constData(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
  }
  // Only http_proxy is unset again; the exclusion variables removed in the constructor stay
  // removed.
  ~ProxyEnvironment() { unsetenv("http_proxy"); }
};

class CdLookup : public ::testing::Test {
 protected:
  // The control is registered once into a suite-wide directory that every test's window uses.
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    registerLookupControl(*dir);
  }
  static void TearDownTestSuite() { delete dir; }

  void SetUp() override {
    ASSERT_TRUE(db.isValid());
    // Tests without a ProxyEnvironment reach the server directly, even if the process started with
    // a proxy set.
    unsetenv("http_proxy");
    tray().notices.clear();
  }
  void TearDown() override {
    // The window is stopped before it is destroyed, so any work it still runs ends first.
    if (window) window->CmdStop_Click();
    window.reset();
  }

  // Replaces any earlier server with a new one over this test's db directory and returns whether
  // it started.
  bool startServer() {
    server = std::make_unique<CddbServer>(db.path());
    return server->start();
  }
  // The window with the plain disc listed, shown as the user sees it.
  void open() {
    // Unlike the failure fixture, the three rows must already be listed when openWindow returns.
    window = openWindow(discs().plainDrive);
    ASSERT_EQ(window->LvCD->topLevelItemCount(), 3);
    window->show();
  }
  static void type(QLineEdit *box, const QString &text) {
    // Ctrl+A selects the box's text so typing replaces it. Empty text needs Delete, because typing
    // nothing would leave the selected text in place.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(box, Qt::Key_Delete);
    else
      QTest::keyClicks(box, text);
  }
  // What a user types to use the loopback server.
  void typeSettings(const QString &email = QStringLiteral("tester@example.org")) {
    // With no server started, the loopback port 9 is typed; the server-down row relies on nothing
    // answering there.
    type(window->txtServer, server ? server->server() : QStringLiteral("127.0.0.1:9"));
    type(window->txtEmail, email);
  }
  // A click, then the notice it ends with.
  bool clickAndWait(QPushButton *button, const QString &notice) {
    button->click();
    // Waits up to 60 s for the notice. Because contains is used, earlier notices do not matter,
    // but a copy left over from before the click would also satisfy it.
    return waitUntil([&] { return tray().messages().contains(notice); }, 60000);
  }
  QStringList itemTexts() const {
    QStringList texts;
    for (int i = 0; i < window->LvCD->topLevelItemCount(); ++i)
      texts << window->LvCD->topLevelItem(i)->text(0);
    return texts;
  }
  QStringList tagBoxes() const {
    QStringList texts;
    // The order is artist, album, year, comment; tests index into it as 0 to 3.
    for (const char *name : {"txtArtiste", "txtAlbum", "txtAnnee", "txtCommentaire"})
      texts << window->findChild<QLineEdit *>(QLatin1String(name))->text();
    return texts;
  }
  QString discId() const { return discs().plain.discId(); }
  // Builds xmcd lines for the plain disc: DISCID, DTITLE, a fixed DYEAR=1999, then TTITLEn
  // numbered from 0. Two tracks give TTITLE0 and TTITLE1.
  QStringList entry(const QString &title, const QStringList &tracks) const {
    QStringList lines = {QStringLiteral("# xmcd"), QStringLiteral("DISCID=") + discId(),
                         QStringLiteral("DTITLE=") + title, QStringLiteral("DYEAR=1999")};
    for (int i = 0; i < tracks.size(); ++i) lines << QStringLiteral("TTITLE%1=").arg(i) + tracks[i];
    return lines;
  }
  // The third track has an empty title. cjkNames shows what the list must hold afterwards: the
  // colon and question mark of the second title replaced, and the window's default name for the
  // third.
  bool writeCjkAlbum() const {
    return testing_support::writeXmcdEntry(
        db.path(), QStringLiteral("rock"), discId(),
        entry(QString::fromUtf8("周杰倫 / 葉惠美"),
              {QString::fromUtf8("以父之名"), QString::fromUtf8("晴天: Sunny Day?"), QString()}));
  }
  QStringList cjkNames() const {
    return {QString::fromUtf8("以父之名"), QString::fromUtf8("晴天- Sunny Day."),
            QString::fromUtf8("音軌 3")};
  }

  static QTemporaryDir *dir;
  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  std::unique_ptr<frmConvert> window;
};

QTemporaryDir *CdLookup::dir = nullptr;

TEST_F(CdLookup, TheWindowHoldsTheControlCreatedByProgId) {
  open();
  // The rip part is found by type; its lookup control must be valid, meaning creation by ProgID
  // succeeded.
  const auto *part = window->findChild<varelune::cdwindow::CdRipPart *>();
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->lookupControl().valid());
  // Its site on the window: the control's own size and banner.
  const auto *site = window->findChild<QLabel *>(QStringLiteral("FREEDB"));
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->size(), QSize(88, 31));
  const QImage shown = site->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  const varelune::cdwindow::ControlPicture picture = part->lookupControl().picture();
  // 88 × 31 gives 2728 pixels.
  ASSERT_EQ(picture.pixels.size(), 88u * 31u);
  ASSERT_EQ(shown.size(), QSize(88, 31));
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 88; ++x)
      ASSERT_EQ(shown.pixel(x, y), picture.pixels[std::size_t(y * 88 + x)]) << x << "," << y;
  const QString folder = testing_support::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  // Saved at four times the size so the banner can be viewed.
  EXPECT_TRUE(shown.scaled(88 * 4, 31 * 4).save(folder + QStringLiteral("/Discora-Image1.png")));
}

TEST_F(CdLookup, AnExactMatchNamesTheTracksAndFillsTheTags) {
  ASSERT_TRUE(writeCjkAlbum());
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::namesUpdatedNotice()))
      << tray().messages().join(u'|').toStdString();
  EXPECT_EQ(itemTexts(), cjkNames());
  EXPECT_EQ(tagBoxes(),
            (QStringList{QString::fromUtf8("周杰倫"), QString::fromUtf8("葉惠美"),
                         QStringLiteral("1999"), QString::fromUtf8("本專輯共有 3 首歌曲")}));
  // The last notice carries the product title.
  EXPECT_EQ(tray().notices.back().title, QStringLiteral("Varelune 2005"));
  // The control asked the typed server, with the typed address and the disc
  // the window's drive holds.
  const QList<QJsonObject> queries = server->requestsTo(QStringLiteral("/~cddb/cddb.cgi"));
  ASSERT_FALSE(queries.isEmpty());
  bool queried = false;
  for (const QJsonObject &request : queries) {
    const QString path = request.value(QStringLiteral("path")).toString();
    // Every request must carry the hello field with the typed address, its @ appearing as +.
    EXPECT_TRUE(path.contains(QStringLiteral("hello=tester+example.org+"))) << path.toStdString();
    // At least one request must be the query for this disc's id.
    queried = queried || path.contains(QStringLiteral("cmd=cddb+query+") + discId());
  }
  EXPECT_TRUE(queried);
}

// The list shows the looked-up titles as the window cleans them, leading
// full stops and all; only the rip's file names drop them.
TEST_F(CdLookup, TheListShowsTheCleanedTitlesAndTheRipNamesItsFilesSafely) {
  const struct {
    const char *title;
    const char *item;
    const char *file;
  } rows[] = {
      {"(Live) Intro", ".Live. Intro", "Live. Intro.wav"},
      {"...Baby", "...Baby", "Baby.wav"},
      {"Rock & Roll (Live)", "Rock . Roll .Live.", "Rock . Roll .Live..wav"},
  };
  QStringList titles, items, files;
  for (const auto &row : rows) {
    titles << QString::fromUtf8(row.title);
    items << QString::fromUtf8(row.item);
    files << QString::fromUtf8(row.file);
  }
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), discId(),
                                              entry(QStringLiteral("Band / Live"), titles)));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::namesUpdatedNotice()));
  EXPECT_EQ(itemTexts(), items);

  // A WAV rip of every track, the window's first target.
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  // The trailing slash makes the box name a folder.
  window->findChild<QLineEdit *>(QStringLiteral("FilePath"))->setText(out.path() + u'/');
  window->CmdSelectAll->click();
  tray().notices.clear();
  window->CmdConvert->click();
  ASSERT_TRUE(waitUntil([] {
    return tray().messages().contains(
        QString::fromUtf8("CD 音軌轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！"));
  })) << tray().messages().join(u'|').toStdString();
  // Hidden files are listed too, so a file name that kept a leading full stop would appear and
  // break the comparison.
  QStringList made = QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  // Both lists are sorted, so only the names are compared, not the order the rip made them in.
  made.sort();
  files.sort();
  EXPECT_EQ(made, files);
  // Ripping must not change what the list shows.
  EXPECT_EQ(itemTexts(), items);
}

TEST_F(CdLookup, BehindAProxyTheBoxesAsTheyStartNameTheTracksAndListTheSites) {
  ASSERT_TRUE(writeCjkAlbum());
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  // The proxy is the loopback server itself, so it receives proxied requests whose paths are full
  // URLs to the window's starting host.
  ProxyEnvironment proxy(QStringLiteral("http://") + server->server());
  open();
  // Nothing typed: the server and the address the window starts with.
  {
    // Each answerer lives in its own block, so its timer stops before the next one starts.
    DialogAnswerer user(1);
    ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::namesUpdatedNotice()))
        << tray().messages().join(u'|').toStdString();
  }
  EXPECT_EQ(itemTexts(), cjkNames());
  {
    DialogAnswerer user(2);
    window->CmdLoadServers->click();
    // The server list has ended once the box no longer holds the starting host.
    ASSERT_TRUE(waitUntil(
        [&] { return window->txtServer->text() != QStringLiteral("gnudb.gnudb.org"); }, 60000));
    EXPECT_EQ(user.seen.value(0), QStringLiteral("frmServerSites"));
  }
  EXPECT_EQ(window->txtServer->text(), QStringLiteral("mirror.example.org"));
  const QList<QJsonObject> requests = server->requests();
  ASSERT_FALSE(requests.isEmpty());
  for (const QJsonObject &request : requests) {
    const QString path = request.value(QStringLiteral("path")).toString();
    // Requests under /control are skipped; every other request must be a full URL to the starting
    // host carrying the starting address.
    if (path.startsWith(QStringLiteral("/control"))) continue;
    EXPECT_TRUE(path.startsWith(QStringLiteral("http://gnudb.gnudb.org/~cddb/cddb.cgi")))
        << path.toStdString();
    EXPECT_TRUE(path.contains(QStringLiteral("&hello=user+example.org+"))) << path.toStdString();
  }
  EXPECT_FALSE(tray().messages().contains(varelune::cdwindow::notConnectedNotice()));
}

TEST_F(CdLookup, SeveralMatchesWithAndWithoutTheChoice) {
  // Two entries with the same disc id in two categories give the lookup several matches.
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("jazz"), discId(),
      entry(QStringLiteral("First / One"), {QStringLiteral("a"), QStringLiteral("b")})));
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), discId(),
      entry(QString::fromUtf8("第二 / 二"), {QString::fromUtf8("甲"), QString::fromUtf8("乙")})));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  struct Row {
    bool tickedChoice;  // 專輯選擇
    bool chooserShown;
    QStringList names;
    QString album;
  };
  // With the choice ticked, the chooser lists both entries and row 2 picks the second. Unticked,
  // no chooser appears and the first entry's titles are taken.
  const Row rows[] = {
      {true, true, {QString::fromUtf8("甲"), QString::fromUtf8("乙")}, QString::fromUtf8("二")},
      {false, false, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("One")},
  };
  for (const Row &row : rows) {
    // The box is clicked only when its state differs, so the change goes through the box's own
    // click handling.
    if (window->chkFuzzy->isChecked() != row.tickedChoice) window->chkFuzzy->click();
    tray().notices.clear();
    DialogAnswerer user(2);
    ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::namesUpdatedNotice()))
        << row.tickedChoice;
    EXPECT_EQ(user.seen.contains(QStringLiteral("frmFuzzyMatch")), row.chooserShown)
        << row.tickedChoice;
    if (row.chooserShown) {
      EXPECT_EQ(user.rows,
                (QStringList{QStringLiteral("First / One"), QString::fromUtf8("第二 / 二")}));
    }
    EXPECT_EQ(itemTexts().mid(0, 2), row.names) << row.tickedChoice;
    // Index 1 of tagBoxes is the album box.
    EXPECT_EQ(tagBoxes().value(1), row.album) << row.tickedChoice;
  }
}

TEST_F(CdLookup, NoMatchOpensTheSubmissionEditorAndKeepsTheNames) {
  // No entry is written, so the query finds no match.
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  DialogAnswerer user(1);
  ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::noAlbumNotice()));
  // Exactly one recorded dialog means the editor was seen on a single tick and nothing else
  // opened.
  EXPECT_EQ(user.seen, QStringList{QStringLiteral("frmSubmitInfo")});
  EXPECT_EQ(itemTexts().value(0), QString::fromUtf8("音軌 1"));
  // Index 3 is the comment box, which keeps the window's own track-count text.
  EXPECT_EQ(tagBoxes().value(3), QString::fromUtf8("本專輯共有 3 首歌曲"));
}

// An entry whose title is white space has nothing in it: told as no data of
// the album, not as a broken answer, and no track is renamed.
TEST_F(CdLookup, AnEntryWhoseTitleIsWhiteSpaceIsToldAsNoData) {
  const struct {
    const char *what;
    QString title;
    QStringList tracks;
  } rows[] = {
      {"blanks", QStringLiteral("   "), {}},
      {"TAB and U+3000, the tracks named",
       QString::fromUtf8("\t\u3000"),
       {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}},
      {"blanks and a slash", QStringLiteral("  /  "), {QString(), QStringLiteral(" ")}},
  };
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  // Every row rewrites the same disc's entry and looks it up again on the same server and window;
  // the track lists differ in length, including none.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), discId(),
                                                entry(row.title, row.tracks)));
    tray().notices.clear();
    ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::noAlbumNotice()));
    // The no-album notice must be the only one.
    EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::noAlbumNotice()});
    EXPECT_EQ(itemTexts(), (QStringList{QString::fromUtf8("音軌 1"), QString::fromUtf8("音軌 2"),
                                        QString::fromUtf8("音軌 3")}));
  }
}

TEST_F(CdLookup, TheServerListListsTheSitesAndTakesTheChosenHost) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  open();
  typeSettings();
  DialogAnswerer user(2);
  window->CmdLoadServers->click();
  // The server list has ended once the typed server is replaced.
  ASSERT_TRUE(waitUntil([&] { return window->txtServer->text() != server->server(); }, 60000));
  EXPECT_EQ(user.seen.value(0), QStringLiteral("frmServerSites"));
  // The HTTP sites, each with its place and description.
  ASSERT_EQ(user.rows.size(), 2);
  // Fields are separated by tabs: host, the two place fields, then the description.
  EXPECT_EQ(user.rows.value(0), QStringLiteral("gnudb.gnudb.org\tN000.00\tW000.00\t Main server"));
  EXPECT_TRUE(user.rows.value(1).startsWith(QStringLiteral("mirror.example.org\t")));
  EXPECT_EQ(window->txtServer->text(), QStringLiteral("mirror.example.org"));
  // A successful server list raises no notice.
  EXPECT_TRUE(tray().notices.empty());
}

// In the first row no server is started, so port 9 is typed; in the second the server runs but the
// address box is emptied. Each row opens and destroys its own window.
TEST_F(CdLookup, NoServerOrNoAddressGivesTheNoticeAndLeavesTheWindow) {
  struct Row {
    const char *what;
    bool serverUp;
    QString email;
  };
  const Row rows[] = {{"server down", false, QStringLiteral("tester@example.org")},
                      {"address erased", true, QString()}};
  for (const Row &row : rows) {
    if (row.serverUp) {
      ASSERT_TRUE(startServer()) << server->error().toStdString();
    }
    open();
    typeSettings(row.email);
    const QString typedServer = window->txtServer->text();
    tray().notices.clear();
    ASSERT_TRUE(clickAndWait(window->CmdFreeDB, varelune::cdwindow::notConnectedNotice()))
        << row.what;
    ASSERT_TRUE(clickAndWait(window->CmdLoadServers, varelune::cdwindow::notConnectedNotice()))
        << row.what;
    EXPECT_EQ(tray().messages(), (QStringList{varelune::cdwindow::notConnectedNotice(),
                                              varelune::cdwindow::notConnectedNotice()}))
        << row.what;
    EXPECT_EQ(itemTexts().value(1), QString::fromUtf8("音軌 2")) << row.what;
    // The failed server list leaves the typed server in place.
    EXPECT_EQ(window->txtServer->text(), typedServer) << row.what;
    EXPECT_EQ(tagBoxes().value(0), QString()) << row.what;
    if (server) {
      // Only checked when a server exists: nothing may reach the CDDB path when the address is
      // missing.
      EXPECT_TRUE(server->requestsTo(QStringLiteral("/~cddb")).isEmpty()) << row.what;
    }
    // The window is stopped and destroyed inside the loop, so the next row opens a fresh one and
    // TearDown finds nothing to stop.
    window->CmdStop_Click();
    window.reset();
  }
}

TEST_F(CdLookup, AnUnregisteredControlGivesANoticeAndNothingElse) {
  const QByteArray saved = qgetenv("VARELUNE_COM_REGISTRY");
  // The empty store is in place only while the window opens and is restored right after, so only
  // the control's creation sees it.
  qputenv("VARELUNE_COM_REGISTRY", db.filePath(QStringLiteral("empty.reg")).toUtf8());
  open();
  qputenv("VARELUNE_COM_REGISTRY", saved);
  typeSettings();
  window->CmdFreeDB->click();
  window->CmdLoadServers->click();
  // Waits until both clicks have raised a notice.
  EXPECT_TRUE(waitUntil([] { return tray().notices.size() >= 2; }));
  EXPECT_EQ(tray().messages(), (QStringList{varelune::cdwindow::lookupMissingNotice(),
                                            varelune::cdwindow::lookupMissingNotice()}));
  EXPECT_EQ(itemTexts().value(0), QString::fromUtf8("音軌 1"));
}

}  // namespace
