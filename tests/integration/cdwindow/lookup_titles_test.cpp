// The titles a lookup gives the CD window's list, each on its own track: the
// window with disc images as drives, the real control created by ProgID and
// a loopback CDDB server whose entries the test writes as a database would
// hold them, lines in any order.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "cdwindow/disclookup.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/integration/cdwindow/lookupregistry.h"
#include "tests/support/cddbserver.h"
#include "tests/support/fixtures.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;
using testing_support::CddbServer;

namespace {

class CdLookupTitles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registryDir = new QTemporaryDir;
    registerLookupControl(*registryDir);
  }
  static void TearDownTestSuite() { delete registryDir; }

  void SetUp() override {
    ASSERT_TRUE(db.isValid());
    tray().notices.clear();
  }
  void TearDown() override {
    if (window) window->CmdStop_Click();
    window.reset();
  }

  // The entry of a disc: its title lines as given, in their order.
  bool writeEntry(const testing_support::DiscImage &disc, const QStringList &titleLines) const {
    QStringList lines = {QStringLiteral("# xmcd"), QStringLiteral("DISCID=") + disc.discId(),
                         QStringLiteral("DTITLE=Artist / Album"), QStringLiteral("DYEAR=2001")};
    lines += titleLines;
    return testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), disc.discId(), lines);
  }
  // The user's lookup: the window on the drive, the loopback server and an
  // address typed into its boxes, a click on 專輯搜尋 and its notice.
  void lookUp(int drive) {
    server = std::make_unique<CddbServer>(db.path());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    window = openWindow(drive);
    window->show();
    ASSERT_GT(window->LvCD->topLevelItemCount(), 0);
    type(window->txtServer, server->server());
    type(window->txtEmail, QStringLiteral("tester@example.org"));
    window->CmdFreeDB->click();
    ASSERT_TRUE(waitUntil(
        [] { return tray().messages().contains(varelune::cdwindow::namesUpdatedNotice()); }, 60000))
        << tray().messages().join(u'|').toStdString();
  }
  static void type(QLineEdit *box, const QString &text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }
  QStringList itemTexts() const {
    QStringList texts;
    for (int i = 0; i < window->LvCD->topLevelItemCount(); ++i)
      texts << window->LvCD->topLevelItem(i)->text(0);
    return texts;
  }

  static QTemporaryDir *registryDir;
  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  std::unique_ptr<frmConvert> window;
};

QTemporaryDir *CdLookupTitles::registryDir = nullptr;

// Lines out of order, one left out, one title over two lines with another
// between them: every track gets the title of its own number, the one the
// entry leaves out keeps its own name.
TEST_F(CdLookupTitles, TitleLinesOutOfOrderNameEveryTrackByItsNumber) {
  ASSERT_TRUE(
      writeEntry(discs().plain, {QStringLiteral("TTITLE2=Thi"), QStringLiteral("TTITLE0=One"),
                                 QStringLiteral("TTITLE2=rd")}));
  lookUp(discs().plainDrive);
  EXPECT_EQ(itemTexts(), (QStringList{QStringLiteral("One"), QString::fromUtf8("音軌 2"),
                                      QStringLiteral("Third")}));
  EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("txtAlbum"))->text(),
            QStringLiteral("Album"));
}

// A disc whose first track holds data lists only its audio tracks; the
// entry names every track of the disc, the data track first.
TEST_F(CdLookupTitles, ADataTrackFirstLeavesNoTitleOnTheWrongTrack) {
  ASSERT_TRUE(writeEntry(discs().dataFirst,
                         {QStringLiteral("TTITLE0=Data"), QStringLiteral("TTITLE1=First song"),
                          QStringLiteral("TTITLE2=Second song")}));
  lookUp(discs().dataFirstDrive);
  EXPECT_EQ(itemTexts(),
            (QStringList{QStringLiteral("First song"), QStringLiteral("Second song")}));
}

// Control characters of an entry, written as they are or as escapes, are
// not shown in the list, as they are not in the rip's file names.
TEST_F(CdLookupTitles, ControlCharactersOfTitlesAreNotShown) {
  ASSERT_TRUE(writeEntry(discs().plain, {QStringLiteral("TTITLE0=Bell\x07 and\tTab"),
                                         QStringLiteral("TTITLE1=Line\\nbreak\\t"),
                                         QStringLiteral("TTITLE2=\x1b\x01")}));
  lookUp(discs().plainDrive);
  const QStringList items = itemTexts();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Bell andTab"), QStringLiteral("Linebreak"),
                                QString::fromUtf8("音軌 3")}));
  for (const QString &item : items)
    for (const QChar c : item) EXPECT_NE(c.category(), QChar::Other_Control) << item.toStdString();
}

}  // namespace
