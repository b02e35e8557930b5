// The CD window's lookup while the drive changes under it, and the window's
// commands while a lookup waits: a loopback CDDB server that answers late
// (or the control's dialogs left open), disc images as drives whose tray
// the test opens and whose disc it changes, and a screen reader's presses.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cdwindow/disclookup.h"
#include "cdwindow/rippart.h"
#include "platform/cdrom/drivestate.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/integration/cdwindow/lookupregistry.h"
#include "tests/support/cddbserver.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;
using testing_support::CddbServer;

namespace {

using Step = std::function<bool()>;

// Steps run one after another from a timer while a click of the window
// runs (the control's wait and dialogs let timers through): each returns
// true once it is done.
class Script {
 public:
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { advance(); });
    timer_.start(20);
  }
  bool done() const { return next_ == steps_.size(); }

 private:
  void advance() {
    if (inStep_) return;  // a step's own wait lets the timer in again
    inStep_ = true;
    while (next_ < steps_.size() && steps_[next_]()) ++next_;
    inStep_ = false;
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool inStep_ = false;
  QTimer timer_;
};

Step act(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}

QWidget *shownDialog(const char *name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
  return nullptr;
}

// What a screen reader does for its user's press: the button's accessible
// action, which reaches the button through posted and timer events.
void screenReaderPress(QWidget *widget) {
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

const QString kRipBegins =
    QString::fromUtf8("正在轉換音樂中，請稍後...轉換時請勿強行中斷程式的運作！");

class CdLookupDisc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registryDir = new QTemporaryDir;
    registerLookupControl(*registryDir);
    if (HasFatalFailure()) return;
    // Another disc for the plain drive, beside its image: three 8 s tracks.
    testing_support::DiscImageSpec spec = testing_support::plainDisc(3, 600);
    spec.name = QStringLiteral("other");
    other = new testing_support::DiscImage(
        testing_support::makeDiscImage(QFileInfo(discs().plain.cuePath).path(), spec));
    ASSERT_TRUE(other->ok) << other->error.toStdString();
  }
  static void TearDownTestSuite() {
    delete other;
    delete registryDir;
  }

  void SetUp() override {
    ASSERT_TRUE(db.isValid() && out.isValid());
    plainCue = testing_support::readFile(discs().plain.cuePath);
    ASSERT_FALSE(plainCue.isEmpty());
    plainBin = testing_support::readFile(discs().plain.binPath);
    ASSERT_FALSE(plainBin.isEmpty());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    window = openWindow(discs().plainDrive);
    window->show();
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    // What the user has in the boxes before the lookup.
    box("txtArtiste")->setText(QStringLiteral("My Artist"));
    box("txtAlbum")->setText(QStringLiteral("My Album"));
    type(window->txtServer, server->server());
    type(window->txtEmail, QStringLiteral("tester@example.org"));
    tray().notices.clear();
  }
  void TearDown() override {
    if (window) window->CmdStop_Click();
    window.reset();
    varelune::cdrom::setTrayOpen(discs().plainDrive, false);
    EXPECT_TRUE(testing_support::writeFile(discs().plain.cuePath, plainCue));
    EXPECT_TRUE(testing_support::writeFile(discs().plain.binPath, plainBin));
  }

  bool writeEntry(const QString &category, const QString &title, const QStringList &tracks) const {
    QStringList lines = {QStringLiteral("# xmcd"),
                         QStringLiteral("DISCID=") + discs().plain.discId(),
                         QStringLiteral("DTITLE=") + title, QStringLiteral("DYEAR=1999")};
    for (int i = 0; i < tracks.size(); ++i) lines << QStringLiteral("TTITLE%1=").arg(i) + tracks[i];
    return testing_support::writeXmcdEntry(db.path(), category, discs().plain.discId(), lines);
  }
  bool writeFirstAlbum() const {
    return writeEntry(
        QStringLiteral("rock"), QStringLiteral("Artist A / Album A"),
        {QStringLiteral("A one"), QStringLiteral("A two"), QStringLiteral("A three")});
  }

  QLineEdit *box(const char *name) const {
    return window->findChild<QLineEdit *>(QLatin1String(name));
  }
  QTreeWidget *list() const { return window->LvCD; }
  static void type(QLineEdit *edit, const QString &text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  QStringList itemTexts() const {
    QStringList texts;
    for (int row = 0; row < list()->topLevelItemCount(); ++row)
      texts << list()->topLevelItem(row)->text(0);
    return texts;
  }
  QStringList tagBoxes() const {
    QStringList texts;
    for (const char *name : {"txtArtiste", "txtAlbum", "txtAnnee", "txtCommentaire"})
      texts << box(name)->text();
    return texts;
  }
  QStringList untouchedTags() const {
    return {QStringLiteral("My Artist"), QStringLiteral("My Album"), QString(), QString()};
  }
  bool queryArrived() const {
    for (const QJsonObject &r : server->requestsTo(QStringLiteral("/~cddb/cddb.cgi")))
      if (r.value(QStringLiteral("path")).toString().contains(QStringLiteral("cmd=cddb+query")))
        return true;
    return false;
  }

  // The tray opened under the lookup; with another disc, that disc put in
  // and the tray closed. Each step waits for the drive timer to see it.
  std::vector<Step> trayOpened(bool anotherDisc) const {
    const int drive = discs().plainDrive;
    std::vector<Step> steps = {
        act([drive] { EXPECT_TRUE(varelune::cdrom::setTrayOpen(drive, true)); }),
        [this] { return list()->topLevelItemCount() == 0; },
    };
    if (anotherDisc) {
      steps.push_back(act([drive] {
        EXPECT_TRUE(testing_support::writeFile(discs().plain.cuePath,
                                               testing_support::readFile(other->cuePath)));
        EXPECT_TRUE(varelune::cdrom::setTrayOpen(drive, false));
      }));
      steps.push_back([this] { return list()->topLevelItemCount() == 3; });
    }
    return steps;
  }
  // Another disc put in between two ticks of the drive timer: the list
  // never changes.
  std::vector<Step> discSwappedBetweenTicks() const {
    const int drive = discs().plainDrive;
    return {act([drive] {
      EXPECT_TRUE(varelune::cdrom::setTrayOpen(drive, true));
      EXPECT_TRUE(testing_support::writeFile(discs().plain.cuePath,
                                             testing_support::readFile(other->cuePath)));
      EXPECT_TRUE(varelune::cdrom::setTrayOpen(drive, false));
    })};
  }

  static QTemporaryDir *registryDir;
  static testing_support::DiscImage *other;
  QTemporaryDir db;
  QTemporaryDir out;
  QByteArray plainCue;
  QByteArray plainBin;
  std::unique_ptr<CddbServer> server = std::make_unique<CddbServer>(db.path());
  std::unique_ptr<frmConvert> window;
};

QTemporaryDir *CdLookupDisc::registryDir = nullptr;
testing_support::DiscImage *CdLookupDisc::other = nullptr;

// The server answers 3 s late to the query and to the read.
constexpr double kLateSeconds = 3;

enum class Change { AnotherDisc, TrayOpenedAlone, SwapBetweenTicks };

struct ChangeRow {
  const char *what;
  Change change;
  QStringList names;  // the list once the lookup is over
  friend void PrintTo(const ChangeRow &row, std::ostream *os) { *os << row.what; }
};

class CdLookupDiscChange : public CdLookupDisc, public ::testing::WithParamInterface<ChangeRow> {
 protected:
  std::vector<Step> change() const {
    switch (GetParam().change) {
      case Change::AnotherDisc:
        return trayOpened(true);
      case Change::TrayOpenedAlone:
        return trayOpened(false);
      case Change::SwapBetweenTicks:
        return discSwappedBetweenTicks();
    }
    return {};
  }
};

TEST_P(CdLookupDiscChange, DuringASlowAnswerKeepsTheDiscsOwnNamesWithTheFailureNotice) {
  const ChangeRow &row = GetParam();
  ASSERT_TRUE(writeFirstAlbum());
  ASSERT_TRUE(server->setMode(QStringLiteral("slowquery"), kLateSeconds));
  std::vector<Step> steps = {[this] { return queryArrived(); }};
  for (Step &step : change()) steps.push_back(std::move(step));
  Script script(std::move(steps));
  window->CmdFreeDB->click();
  ASSERT_TRUE(script.done()) << row.what << ": the drive changed only after the answer";

  EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::discChangedNotice()}) << row.what;
  EXPECT_EQ(itemTexts(), row.names) << row.what;
  EXPECT_EQ(tagBoxes(), untouchedTags()) << row.what;
  if (row.change == Change::AnotherDisc) {
    EXPECT_EQ(list()->topLevelItem(0)->text(1), frmConvert::FormatTime(8)) << row.what;
  }
}

const QStringList kOwnNames = {QString::fromUtf8("音軌 1"), QString::fromUtf8("音軌 2"),
                               QString::fromUtf8("音軌 3")};

INSTANTIATE_TEST_SUITE_P(
    Rows, CdLookupDiscChange,
    ::testing::Values(ChangeRow{"another disc", Change::AnotherDisc, kOwnNames},
                      ChangeRow{"tray opened", Change::TrayOpenedAlone, {}},
                      ChangeRow{"between ticks", Change::SwapBetweenTicks, kOwnNames}),
    [](const auto &info) {
      QString name = QString::fromLatin1(info.param.what);
      name.remove(QLatin1Char(' '));
      return name.toStdString();
    });

struct DialogRow {
  const char *what;
  bool twoMatches;     // else none: the submission editor opens
  const char *dialog;  // the control's dialog, by its name
  const char *button;  // what the user answers it with
  friend void PrintTo(const DialogRow &row, std::ostream *os) { *os << row.what; }
};

class CdLookupDialogOpen : public CdLookupDisc, public ::testing::WithParamInterface<DialogRow> {};

// The control's dialogs hold the lookup as long as the user lets them: the
// disc changed meanwhile gets neither the chosen names nor the tags of no
// match.
TEST_P(CdLookupDialogOpen, ADiscChangedMeanwhileKeepsItsOwnNames) {
  const DialogRow &row = GetParam();
  if (row.twoMatches) {
    ASSERT_TRUE(writeFirstAlbum());
    ASSERT_TRUE(writeEntry(QStringLiteral("jazz"), QStringLiteral("Artist B / Album B"),
                           {QStringLiteral("B one"), QStringLiteral("B two")}));
  }
  std::vector<Step> steps = {[&row] { return shownDialog(row.dialog) != nullptr; }};
  for (Step &step : trayOpened(true)) steps.push_back(std::move(step));
  steps.push_back(act([&row] {
    QWidget *dialog = shownDialog(row.dialog);
    ASSERT_NE(dialog, nullptr);
    if (auto *choices = dialog->findChild<QListWidget *>(QStringLiteral("lstList")))
      choices->setCurrentRow(0);
    auto *answer = dialog->findChild<QPushButton *>(QLatin1String(row.button));
    ASSERT_NE(answer, nullptr);
    answer->click();
  }));
  Script script(std::move(steps));
  window->CmdFreeDB->click();
  ASSERT_TRUE(script.done()) << row.what;
  EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::discChangedNotice()}) << row.what;
  EXPECT_EQ(itemTexts(), kOwnNames) << row.what;
  EXPECT_EQ(tagBoxes(), untouchedTags()) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CdLookupDialogOpen,
    ::testing::Values(DialogRow{"matchchooser", true, "frmFuzzyMatch", "cmdSelect"},
                      DialogRow{"submissioneditor", false, "frmSubmitInfo", "cmdCancel"}),
    [](const auto &info) { return std::string(info.param.what); });

// The tray opened the moment before the click, before the drive timer saw
// it: no TOC to look up, and no tags of an empty answer.
TEST_F(CdLookupDisc, ATrayOpenedJustBeforeTheClickFillsNoTags) {
  ASSERT_TRUE(writeFirstAlbum());
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(discs().plainDrive, true));
  window->CmdFreeDB->click();
  EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::discChangedNotice()});
  EXPECT_EQ(tagBoxes(), untouchedTags());
  EXPECT_FALSE(itemTexts().contains(QStringLiteral("A one")));
}

struct NextDiscRow {
  const char *what;
  QString artist, album, year;  // of the entry
  QStringList filled;           // the boxes once the lookup is over
  QString typedYear;            // what the user types into the year box then
  friend void PrintTo(const NextDiscRow &row, std::ostream *os) { *os << row.what; }
};

class CdLookupNextDisc : public CdLookupDisc, public ::testing::WithParamInterface<NextDiscRow> {};

// The tags a lookup filled are the old disc's: once another disc is read
// into the list, a rip with ID3 ticked must not write them into its files,
// however long they were (a box cuts a text to its own length). A box the
// user typed into after the lookup keeps the user's text.
TEST_P(CdLookupNextDisc, AnotherDiscReadAfterALookupClearsTheTagsItFilled) {
  const NextDiscRow &row = GetParam();
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), discs().plain.discId(),
      {QStringLiteral("# xmcd"), QStringLiteral("DISCID=") + discs().plain.discId(),
       QStringLiteral("DTITLE=") + row.artist + QStringLiteral(" / ") + row.album,
       QStringLiteral("DYEAR=") + row.year, QStringLiteral("TTITLE0=A one"),
       QStringLiteral("TTITLE1=A two"), QStringLiteral("TTITLE2=A three")}));
  // An MP3 rip with ID3 tags, the boxes open for typing.
  auto *part = window->findChild<varelune::cdwindow::CdRipPart *>();
  ASSERT_NE(part, nullptr);
  part->selectEntry(part->ComCodeSet, 1);
  part->ChkID3->setChecked(true);
  ASSERT_TRUE(box("txtAnnee")->isEnabled());
  window->CmdFreeDB->click();
  ASSERT_EQ(tray().messages(), QStringList{varelune::cdwindow::namesUpdatedNotice()});
  ASSERT_EQ(tagBoxes(), row.filled);
  if (!row.typedYear.isEmpty()) type(box("txtAnnee"), row.typedYear);

  Script script(trayOpened(true));
  ASSERT_TRUE(waitUntil([&] { return script.done(); }, 60000));
  EXPECT_EQ(list()->topLevelItem(0)->text(1), frmConvert::FormatTime(8));
  EXPECT_EQ(itemTexts(), kOwnNames);
  EXPECT_EQ(tagBoxes(), (QStringList{QString(), QString(), row.typedYear, QString()}));

  // The new disc's first track into MP3: its tag has nothing of the old album.
  // (The image's audio is read from the bin named after its cue.)
  ASSERT_TRUE(
      testing_support::writeFile(discs().plain.binPath, testing_support::readFile(other->binPath)));
  box("FilePath")->setText(out.path() + QLatin1Char('/'));
  for (int i = 0; i < list()->topLevelItemCount(); ++i)
    list()->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
  tray().notices.clear();
  QTest::mouseClick(window->CmdConvert, Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return window->CmdConvert->text() == QString::fromUtf8("轉 換"); }, 120000));
  const QString ripped = out.filePath(QString::fromUtf8("音軌 1.mp3"));
  const QByteArray mp3 = testing_support::readFile(ripped);
  ASSERT_GT(mp3.size(), 128) << tray().messages().join(u'|').toStdString();
  EXPECT_NEAR(testing_support::probeDuration(ripped), 8.0, 0.2);  // the new disc's track
  const QByteArray tag = mp3.right(128);
  ASSERT_TRUE(tag.startsWith("TAG"));
  // Fields are padded; the comment's last bytes may hold a track number.
  const auto field = [&](int at, int size) {
    return tag.mid(at, size).replace('\0', ' ').trimmed();
  };
  EXPECT_EQ(field(33, 30), QByteArray()) << "artist";
  EXPECT_EQ(field(63, 30), QByteArray()) << "album";
  EXPECT_EQ(field(93, 4), row.typedYear.toLatin1()) << "year";
  EXPECT_EQ(field(97, 28), QByteArray()) << "comment";
}

const QString kLongArtist = QStringLiteral("The Artist Whose Name Runs To Forty Char");
const QString kLongAlbum = QStringLiteral("An Album Title Also Longer Than Thirty");

INSTANTIATE_TEST_SUITE_P(
    Rows, CdLookupNextDisc,
    ::testing::Values(
        NextDiscRow{"short",
                    QStringLiteral("Artist A"),
                    QStringLiteral("Album A"),
                    QStringLiteral("1999"),
                    {QStringLiteral("Artist A"), QStringLiteral("Album A"), QStringLiteral("1999"),
                     QString::fromUtf8("本專輯共有 3 首歌曲")},
                    QStringLiteral("2024")},
        // Longer than the boxes, a control character in the year.
        NextDiscRow{"long",
                    kLongArtist,
                    kLongAlbum,
                    QStringLiteral("19") + QChar(2) + QStringLiteral("99"),
                    {kLongArtist.left(30), kLongAlbum.left(30), QStringLiteral("1999"),
                     QString::fromUtf8("本專輯共有 3 首歌曲")},
                    QString()},
        NextDiscRow{"longtyped",
                    kLongArtist,
                    kLongAlbum,
                    QStringLiteral("1999"),
                    {kLongArtist.left(30), kLongAlbum.left(30), QStringLiteral("1999"),
                     QString::fromUtf8("本專輯共有 3 首歌曲")},
                    QStringLiteral("2024")}),
    [](const auto &info) { return std::string(info.param.what); });

// A screen reader's press goes through while the lookup waits: the window's
// commands do nothing then, and the lookup ends as it would have.
TEST_F(CdLookupDisc, AScreenReadersPressDuringTheWaitDoesNothing) {
  ASSERT_TRUE(writeFirstAlbum());
  const struct {
    const char *what;
    QPushButton *frmConvert::*button;
  } rows[] = {
      {"rip", &frmConvert::CmdConvert},
      {"quit", &frmConvert::CmdQuit},
      {"play", &frmConvert::CmdPlay},
      {"select all", &frmConvert::CmdSelectAll},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    // A rip would have every track to make, into a folder of the test's.
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      list()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    box("FilePath")->setText(out.path() + QLatin1Char('/'));
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      list()->topLevelItem(i)->setText(0, QString::fromUtf8("音軌 %1").arg(i + 1));
    tray().notices.clear();
    ASSERT_TRUE(server->setMode(QStringLiteral("slowquery"), 1.5));
    QElapsedTimer pressed;
    Script script({
        [this] { return queryArrived(); },
        act([&] {
          screenReaderPress(window.get()->*row.button);
          pressed.start();
        }),
        // Long enough for the press's own delayed click.
        [&] { return pressed.elapsed() > 500; },
    });
    window->CmdFreeDB->click();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(tray().messages(), QStringList{varelune::cdwindow::namesUpdatedNotice()});
    EXPECT_EQ(itemTexts(), (QStringList{QStringLiteral("A one"), QStringLiteral("A two"),
                                        QStringLiteral("A three")}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->filetimer->isActive());
    EXPECT_EQ(window->CDStream, 0u);
    EXPECT_EQ(window->CmdSelectAll->text(), QString::fromUtf8("全 選"));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
  }
  // Once the lookup is over the same press works.
  screenReaderPress(window->CmdSelectAll);
  EXPECT_TRUE(
      waitUntil([&] { return window->CmdSelectAll->text() == QString::fromUtf8("全 否"); }));
}

}  // namespace
