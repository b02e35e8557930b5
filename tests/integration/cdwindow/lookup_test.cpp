// The CD window's lookup through the real control, created by ProgID from
// a private registration store, against the loopback CDDB server, for a
// disc image as the drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "cdwindow/disclookup.h"
#include "common/modbass.h"
#include "platform/com/create.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/cddbserver.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using namespace varelune::cdwindow;
using testing_support::CddbServer;

namespace {

// The track list and tag boxes as the window holds them.
class ListView final : public LookupObserver {
 public:
  QStringList notices;
  QStringList items;
  QStringList tags;

  void notice(const QString &m) override { notices << m; }
  void pumpMessages() override {}
  int trackCount() override { return static_cast<int>(items.size()); }
  QString trackText(int p) override { return items.value(p - 1); }
  void setTrackText(int p, const QString &t) override {
    if (p >= 1 && p <= items.size()) items[p - 1] = t;
  }
  void setTagFields(const QString &title, const QString &artist, const QString &album,
                    const QString &year, const QString &comment) override {
    tags = {title, artist, album, year, comment};
  }
};

// Answers the control's dialogs as a user would: a chooser gets the row
// asked for and its select button, the submission editor its cancel button.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(int row) : row_(row) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { answer(); });
    timer_.start(20);
  }
  QStringList seen;

 private:
  void answer() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      const QString name = w->objectName();
      if (name == QLatin1String("frmServerSites") || name == QLatin1String("frmFuzzyMatch")) {
        seen << name;
        if (auto *list = w->findChild<QListWidget *>(QStringLiteral("lstList")))
          list->setCurrentRow(row_ - 1);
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

class CdLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    ASSERT_TRUE(dir->isValid());
    const QString registry = dir->filePath(QStringLiteral("com-registry.reg"));
    qputenv("VARELUNE_COM_REGISTRY", registry.toUtf8());
    const auto reg =
        testing_support::run(testing_support::buildDir() + QStringLiteral("/regdiscora"),
                             {testing_support::buildDir() + QStringLiteral("/libDiscora.so")});
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    testing_support::DiscImageSpec spec = testing_support::plainDisc(3, 300);
    drive = new rip_testing::ImageDrive;
    ASSERT_TRUE(drive->setUp(dir->filePath(QStringLiteral("disc")), spec, false));
  }
  static void TearDownTestSuite() {
    delete drive;
    delete dir;
  }
  void SetUp() override {
    ASSERT_TRUE(db.isValid());
    view.items = {QString::fromUtf8("音軌 1"), QString::fromUtf8("音軌 2"),
                  QString::fromUtf8("音軌 3")};
  }
  bool startServer() {
    server = std::make_unique<CddbServer>(db.path());
    return server->start();
  }
  LookupSettings settings(bool chooseMatch = false) const {
    LookupSettings s;
    s.server = server ? server->server() : QStringLiteral("127.0.0.1:9");
    s.email = QStringLiteral("tester@example.org");
    s.chooseMatch = chooseMatch;
    return s;
  }
  QString letter() const { return QString(QChar(u'D' + drive->drive())); }
  // The control reads the image's TOC through its drive readers.
  bool readsTheDisc(LookupControl &control) const {
    return control.GetMediaTOC(letter()) == drive->image.tocText();
  }
  QString discId() const { return drive->image.discId(); }
  QStringList entry(const QString &title, const QStringList &tracks) const {
    QStringList lines = {QStringLiteral("# xmcd"), QStringLiteral("DISCID=") + discId(),
                         QStringLiteral("DTITLE=") + title, QStringLiteral("DYEAR=1999")};
    for (int i = 0; i < tracks.size(); ++i) lines << QStringLiteral("TTITLE%1=").arg(i) + tracks[i];
    return lines;
  }

  static QTemporaryDir *dir;
  static rip_testing::ImageDrive *drive;
  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  ListView view;
};

QTemporaryDir *CdLookup::dir = nullptr;
rip_testing::ImageDrive *CdLookup::drive = nullptr;

TEST_F(CdLookup, TheControlIsCreatedByProgId) {
  QString why;
  LookupControl control = LookupControl::create(&why);
  EXPECT_TRUE(control.valid()) << why.toStdString();
}

TEST_F(CdLookup, AnUnregisteredControlGivesANoticeAndNothingElse) {
  const QByteArray saved = qgetenv("VARELUNE_COM_REGISTRY");
  qputenv("VARELUNE_COM_REGISTRY", db.filePath(QStringLiteral("empty.reg")).toUtf8());
  QString why;
  LookupControl control = LookupControl::create(&why);
  qputenv("VARELUNE_COM_REGISTRY", saved);
  EXPECT_FALSE(control.valid());
  EXPECT_FALSE(why.isEmpty());
  lookUpDisc(control, settings(), letter(), view);
  EXPECT_EQ(chooseServer(control, settings(), view), QString());
  EXPECT_EQ(view.notices, (QStringList{lookupMissingNotice(), lookupMissingNotice()}));
  EXPECT_EQ(view.items.at(0), QString::fromUtf8("音軌 1"));
}

TEST_F(CdLookup, AnExactMatchNamesTheTracksAndFillsTheTags) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), discId(),
      entry(QStringLiteral("Artist / Album"),
            {QStringLiteral("Blue/Green: Part 1?"), QStringLiteral("Rock & Roll (Live)"),
             QStringLiteral("")})));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  LookupControl control = LookupControl::create();
  ASSERT_TRUE(control.valid());
  ASSERT_TRUE(readsTheDisc(control)) << "the control reads no TOC of the image";
  lookUpDisc(control, settings(), letter(), view);
  EXPECT_EQ(view.items,
            (QStringList{QStringLiteral("Blue-Green- Part 1."),
                         QStringLiteral("Rock . Roll .Live."), QString::fromUtf8("音軌 3")}));
  EXPECT_EQ(view.notices, QStringList{namesUpdatedNotice()});
  EXPECT_EQ(view.tags,
            (QStringList{QStringLiteral("rock"), QStringLiteral("Artist"), QStringLiteral("Album"),
                         QStringLiteral("1999"), QString::fromUtf8("本專輯共有 3 首歌曲")}));
}

TEST_F(CdLookup, ServerDownGivesTheNoticeAndLeavesTheList) {
  LookupControl control = LookupControl::create();
  ASSERT_TRUE(control.valid());
  lookUpDisc(control, settings(), letter(), view);
  EXPECT_EQ(chooseServer(control, settings(), view), QString());
  EXPECT_EQ(view.notices, (QStringList{notConnectedNotice(), notConnectedNotice()}));
  EXPECT_EQ(view.items.at(1), QString::fromUtf8("音軌 2"));
  EXPECT_TRUE(view.tags.isEmpty());
}

TEST_F(CdLookup, NoMatchKeepsTheNamesAndSaysSo) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  LookupControl control = LookupControl::create();
  ASSERT_TRUE(readsTheDisc(control)) << "the control reads no TOC of the image";
  // No match offers the submission editor; the user cancels it.
  DialogAnswerer user(1);
  lookUpDisc(control, settings(), letter(), view);
  EXPECT_EQ(view.notices, QStringList{noAlbumNotice()});
  EXPECT_EQ(view.items.at(0), QString::fromUtf8("音軌 1"));
  EXPECT_EQ(view.tags.value(4), QString::fromUtf8("本專輯共有 3 首歌曲"));
}

TEST_F(CdLookup, TheServerListGivesTheChosenHost) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  LookupControl control = LookupControl::create();
  DialogAnswerer user(2);
  const QString host = chooseServer(control, settings(), view);
  // The chooser lists the HTTP sites only: its second row is the mirror; a
  // control without its dialogs takes the first.
  EXPECT_EQ(host, user.seen.isEmpty() ? QStringLiteral("gnudb.gnudb.org")
                                      : QStringLiteral("mirror.example.org"));
  EXPECT_TRUE(view.notices.isEmpty());
}

TEST_F(CdLookup, SeveralMatchesWithAndWithoutTheChoice) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("jazz"), discId(),
      entry(QStringLiteral("First / One"), {QStringLiteral("a"), QStringLiteral("b")})));
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), discId(),
      entry(QStringLiteral("Second / Two"), {QStringLiteral("x"), QStringLiteral("y")})));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  LookupControl control = LookupControl::create();
  ASSERT_TRUE(readsTheDisc(control)) << "the control reads no TOC of the image";
  // 專輯選擇 unticked: the first match, no dialog.
  DialogAnswerer user(2);
  lookUpDisc(control, settings(false), letter(), view);
  EXPECT_TRUE(user.seen.isEmpty());
  EXPECT_EQ(view.items.mid(0, 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(view.tags.value(2), QStringLiteral("One"));
  // Ticked: the user picks the second in the control's chooser.
  lookUpDisc(control, settings(true), letter(), view);
  ASSERT_FALSE(user.seen.isEmpty()) << "no match chooser was shown";
  EXPECT_EQ(user.seen.value(0), QStringLiteral("frmFuzzyMatch"));
  EXPECT_EQ(view.items.mid(0, 2), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(view.tags.value(2), QStringLiteral("Two"));
}

}  // namespace
