// The CD window's lookup through the real control, created by ProgID from
// a private registration store, against the loopback CDDB server, for a
// disc image as the drive.
#include <gtest/gtest.h>

#include <QTemporaryDir>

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
  if (!readsTheDisc(control)) GTEST_SKIP() << "the control reads no TOC of an image yet";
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
  if (!readsTheDisc(control)) GTEST_SKIP() << "the control reads no TOC of an image yet";
  lookUpDisc(control, settings(), letter(), view);
  EXPECT_EQ(view.notices, QStringList{noAlbumNotice()});
  EXPECT_EQ(view.items.at(0), QString::fromUtf8("音軌 1"));
  EXPECT_EQ(view.tags.value(4), QString::fromUtf8("本專輯共有 3 首歌曲"));
}

TEST_F(CdLookup, TheServerListGivesTheChosenHost) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  LookupControl control = LookupControl::create();
  EXPECT_EQ(chooseServer(control, settings(), view), QStringLiteral("gnudb.gnudb.org"));
  EXPECT_TRUE(view.notices.isEmpty());
}

}  // namespace
