// The rip page of the CD window as the user works it: the options panel
// over the fourteen targets, the two start buttons on a disc image, the
// stop click, the brackets, the folder checks and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "cdwindow/frmconvert.h"
#include "cdwindow/rippart.h"
#include "common/id3v1.h"
#include "common/modbass.h"
#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "encoding/failurenotice.h"
#include "platform/shell/messagebox.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/support/wmarates.h"

using varelune::controls::XP_ProgressBar;
using namespace varelune::cdwindow;

namespace {

// Tray notices of a CmdConvert rip, in the order the tests expect them: kBegin when it starts,
// then kDone when it finishes or kStopped after a stop click.
const QString kBegin = QString::fromUtf8("正在轉換音樂中，請稍後...轉換時請勿強行中斷程式的運作！");
const QString kDone =
    QString::fromUtf8("CD 音軌轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！");
const QString kStopped = QString::fromUtf8("CD 音軌轉換被使用者中止！");

// Drives the real frmConvert window. The disc image is made once for the suite, and each test gets
// a new window whose rip page points at a fresh output folder.
class RipPage : public ::testing::Test {
 protected:
  // The image is made without the broken copy, so it is the table's last drive. The program folder
  // is the build folder with its real plugins.
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    drive = new rip_testing::ImageDrive;
    ASSERT_TRUE(drive->setUp(dir->filePath(QStringLiteral("disc")),
                             testing_support::plainDisc(3, 150), false));
    varelune::setProgramFolder(testing_support::buildDir());
  }
  static void TearDownTestSuite() {
    delete drive;
    delete dir;
  }
  void SetUp() override {
    varelune::setTrayShell(&tray);
    // The icon data is reset to a bare icon with id 1 and added before the window loads.
    varelune::TrayIconData = {};
    varelune::TrayIconData.id = 1;
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
    window = std::make_unique<frmConvert>();
    window->Form_Load();
    // Chooses the image's drive in the window's drive list.
    window->selectEntry(window->CDDrive, drive->drive());
    part = window->findChild<CdRipPart *>();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(out.isValid());
    // The trailing separator stays here, because AWavRipThroughTheButton checks that a rip removes
    // it.
    part->FilePath->setText(out.path() + QLatin1Char('/'));
    // Drops any notices from loading, so each test sees only what its clicks give.
    tray.messages.clear();
  }
  void TearDown() override {
    // The window goes first, while the tray shell it may notify is still installed.
    window.reset();
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
    varelune::setTrayShell(nullptr);
    // Removes any handler a test set, because its captures die with that test.
    varelune::setMessageBoxHandler({});
  }
  void target(int position) { part->selectEntry(part->ComCodeSet, position); }
  // Checks exactly the listed rows and unchecks every other one; tick({}) unchecks them all.
  void tick(std::initializer_list<int> rows) {
    for (int row = 0; row < window->LvCD->topLevelItemCount(); ++row)
      window->LvCD->topLevelItem(row)->setCheckState(
          0, std::find(rows.begin(), rows.end(), row) != rows.end() ? Qt::Checked : Qt::Unchecked);
  }
  QStringList made() const { return rip_testing::filesIn(out.path()); }
  // Opens and frees a decode stream of the image drive only to learn whether the CD library can
  // read it.
  bool streamsWork() const {
    const DWORD probe =
        varelune::bass().BASS_CD_StreamCreate(static_cast<DWORD>(drive->drive()), 0, 0x210000);
    varelune::bass().BASS_StreamFree(probe);
    return probe != 0;
  }

  static QTemporaryDir *dir;
  static rip_testing::ImageDrive *drive;
  rip_testing::NoticeRecorder tray;
  std::unique_ptr<frmConvert> window;
  CdRipPart *part = nullptr;
  QTemporaryDir out;
};

QTemporaryDir *RipPage::dir = nullptr;
rip_testing::ImageDrive *RipPage::drive = nullptr;

// The enabled states as ComCodeSet_Click sets them, one row per target.
struct PanelRow {
  int target;
  // For example, 00110 means LabCD(4) and LabCD(5) are enabled and the other three are not.
  const char *labels;  // LabCD(2) .. LabCD(6), 1 = on
  bool mp3;            // MP3Mode1/2, ComWav, ComWav0, ComWav3, the three boxes, ChkID3
  bool main;           // ComWav1
  bool sampleRate;     // ComWav2
  bool wma;            // CmdConvertWma shown
  int entries;         // of ComWav1 afterwards
  const char *second;  // its second entry
};

TEST_F(RipPage, TheOptionsPanelOverTheFourteenTargets) {
  // Targets 8 and 12 leave ComWav1 disabled with the entries of the row before them (27 and 25),
  // so the rows must keep this order.
  const PanelRow rows[] = {
      {0, "00000", false, false, false, false, 5, "立體聲"},
      {1, "11111", true, true, true, false, 5, "立體聲"},
      {2, "00110", false, true, true, false, 13, "44 kbps"},
      {3, "00100", false, true, false, false, 5, "收音機音質"},
      {4, "00100", false, true, false, false, 11, "1 (低串流品質)"},
      {5, "00100", false, true, false, false, 9, "1 (低串流品質)"},
      {6, "00100", false, true, false, false, 25, "8 kbit"},
      {7, "00100", false, true, false, false, 27, "128 kbps 快速品質"},
      {8, "00000", false, false, false, false, 27, "128 kbps 快速品質"},
      {9, "00100", false, true, false, true, 19, "8 kbit"},
      {10, "00100", false, true, false, false, 25, "8 kbit"},
      {11, "00100", false, true, false, false, 25, "8 kbit"},
      {12, "00000", false, false, false, false, 25, "8 kbit"},
      {13, "00100", false, true, false, false, 5, "收音機音質"},
  };
  window->show();
  for (const PanelRow &r : rows) {
    // Index 1 is set before each switch, so the check below can tell a list reset to 0 from a kept
    // position.
    part->ComWav1->setCurrentIndex(1);
    target(r.target);
    SCOPED_TRACE(r.target);
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(window->LabCD[n]->isEnabled(), r.labels[n - 2] == '1');
    for (QWidget *w : std::initializer_list<QWidget *>{
             part->MP3Mode1, part->MP3Mode2, part->ComWav, part->ComWav0, part->ComWav3,
             part->ChkCopyright, part->ChkOriginal, part->ChkCRC, part->ChkID3})
      EXPECT_EQ(w->isEnabled(), r.mp3) << w->objectName().toStdString();
    EXPECT_FALSE(part->ComWav4->isEnabled());  // CBR is chosen
    EXPECT_EQ(part->ComWav1->isEnabled(), r.main);
    EXPECT_EQ(part->ComWav2->isEnabled(), r.sampleRate);
    EXPECT_EQ(window->CmdConvertWma->isVisible(), r.wma);
    EXPECT_EQ(window->CmdConvert->isVisible(), !r.wma);
    EXPECT_EQ(part->ComWav1->count(), r.entries);
    EXPECT_EQ(part->ComWav1->itemText(1), QString::fromUtf8(r.second));
    // A target with a list starts it at 預設值; the others keep the position.
    EXPECT_EQ(part->ComWav1->currentIndex(), r.main ? 0 : 1);
  }
}

TEST_F(RipPage, TheId3BoxAndTheBitRateModeAcrossTargets) {
  // Switching away from MP3 unchecks and disables the ID3 box and disables the title field but
  // keeps its text. Coming back enables the box only, and it stays unchecked.
  target(1);
  part->ChkID3->setChecked(true);
  EXPECT_TRUE(part->txtTitre->isEnabled());
  part->txtTitre->setText(QStringLiteral("My title"));
  target(2);
  EXPECT_FALSE(part->ChkID3->isEnabled());
  EXPECT_FALSE(part->ChkID3->isChecked());
  EXPECT_FALSE(part->txtTitre->isEnabled());
  EXPECT_EQ(part->txtTitre->text(), QStringLiteral("My title"));
  target(1);
  EXPECT_TRUE(part->ChkID3->isEnabled());
  EXPECT_FALSE(part->ChkID3->isChecked());
  EXPECT_FALSE(part->txtTitre->isEnabled());

  // MP3Mode2 enables ComWav4. A switch to target 6 disables it and a return to MP3 enables it
  // again, so the mode choice outlives the switch.
  part->MP3Mode2->click();
  EXPECT_TRUE(part->ComWav4->isEnabled());
  target(6);
  EXPECT_FALSE(part->ComWav4->isEnabled());
  target(1);
  EXPECT_TRUE(part->ComWav4->isEnabled());
}

TEST_F(RipPage, ApeProgressLabelAndBar) {
  bool cancel = false;
  // The label shows one decimal and the bar a whole percent: 0.4567 gives 45.7 % and 46.
  part->m_cMACAudio_Progress(0.4567f, cancel);
  EXPECT_EQ(window->LabCD[15]->text(), QStringLiteral("45.7 %"));
  EXPECT_EQ(window->EncProg->value(), 46);
  // 12.5 becomes 12, not 13, so the bar does not round halves upward.
  part->m_cMACAudio_Progress(0.125f, cancel);
  EXPECT_EQ(window->LabCD[15]->text(), QStringLiteral("12.5 %"));
  EXPECT_EQ(window->EncProg->value(), 12);
  EXPECT_FALSE(cancel);
}

TEST_F(RipPage, TheFolderChecksComeFirst) {
  // Records each message box and answers Ok, so no dialog blocks the test.
  std::vector<varelune::MessageRequest> boxes;
  varelune::setMessageBoxHandler([&](const varelune::MessageRequest &r) {
    boxes.push_back(r);
    return varelune::MessageAnswer::Ok;
  });
  // A blank path fails with one error box, and the field is emptied.
  part->FilePath->setText(QStringLiteral("   "));
  window->CmdConvert->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QString::fromUtf8("目標路徑錯誤，請先指定一個儲存音樂的路徑！"));
  EXPECT_EQ(boxes[0].icon, varelune::MessageIcon::Error);
  EXPECT_EQ(part->FilePath->text(), QString());
  // A missing folder is made; nothing ticked gives the notice and no rip.
  const QString missing = out.filePath(QStringLiteral("new folder"));
  // The spaces around a missing path are trimmed, and the folder is created before the tick check.
  part->FilePath->setText(QStringLiteral("  ") + missing + QStringLiteral("  "));
  tick({});
  window->CmdConvert->click();
  EXPECT_EQ(part->FilePath->text(), missing);
  EXPECT_TRUE(QFileInfo(missing).isDir());
  // The notice differs when the list has no tracks at all.
  const char *expected = window->LvCD->topLevelItemCount() == 0
                             ? "很抱歉，清單並沒有音樂可供轉換！"
                             : "很抱歉，您尚未勾選您所要轉換的歌曲或是清單中並無歌曲可供轉換！";
  EXPECT_EQ(tray.messages, QStringList{QString::fromUtf8(expected)});
  EXPECT_EQ(boxes.size(), 1u);
  // Nothing was ripped, so the inputs were never locked.
  EXPECT_TRUE(part->ComCodeSet->isEnabled());
}

TEST_F(RipPage, AWavRipThroughTheButton) {
  ASSERT_TRUE(streamsWork()) << "the CD library opens no decode stream of the image";
  // Target 0 is WAV, and rows 0 and 2 are tracks 1 and 3.
  target(0);
  tick({0, 2});
  window->CmdConvert->click();
  EXPECT_EQ(made(),
            (QStringList{QString::fromUtf8("音軌 1.wav"), QString::fromUtf8("音軌 3.wav")}));
  EXPECT_EQ(tray.messages, (QStringList{kBegin, kDone}));
  // After the rip, the button text, the label and the bar are back at rest.
  EXPECT_EQ(window->CmdConvert->text(), QString::fromUtf8("轉 換"));
  EXPECT_EQ(window->LabCD[15]->text(), QStringLiteral("0 %"));
  EXPECT_EQ(window->EncProg->value(), 0);
  // The trailing separator went; the inputs are back.
  EXPECT_EQ(part->FilePath->text(), out.path());
  EXPECT_TRUE(part->ComCodeSet->isEnabled());
  EXPECT_TRUE(window->CmdQuit->isEnabled());
  // The door must be unlocked again once the rip ends.
  EXPECT_FALSE(varelune::bass().BASS_CD_DoorIsLocked(static_cast<DWORD>(drive->drive())));
  // The bytes after the 44-byte WAV header must equal track 3's PCM.
  EXPECT_EQ(testing_support::readFile(out.filePath(QString::fromUtf8("音軌 3.wav"))).mid(44),
            drive->image.samples[2]);
}

// Track texts as the user edits them in the list: none gives a hidden
// file, and one of full stops only rips under the untitled track's name.
TEST_F(RipPage, TrackTextsNeverGiveHiddenFiles) {
  ASSERT_TRUE(streamsWork()) << "the CD library opens no decode stream of the image";
  target(0);
  // ...Baby loses its leading full stops, while . and ? give the untitled names 音軌 2 and 音軌 3.
  const char *texts[] = {"...Baby", ".", "?"};
  for (int row = 0; row < 3; ++row)
    window->LvCD->topLevelItem(row)->setText(0, QString::fromUtf8(texts[row]));
  tick({0, 1, 2});
  window->CmdConvert->click();
  EXPECT_EQ(tray.messages, (QStringList{kBegin, kDone}));
  EXPECT_EQ(made(), (QStringList{QStringLiteral("Baby.wav"), QString::fromUtf8("音軌 2.wav"),
                                 QString::fromUtf8("音軌 3.wav")}));
}

// The bar drops to 0 once the first track is made and rises with the first
// block of the second: the click is posted there and arrives at the rip's
// next pump of window messages, as a user's click would.
TEST_F(RipPage, AStopClickDuringTheSecondTrack) {
  ASSERT_TRUE(streamsWork()) << "the CD library opens no decode stream of the image";
  target(5);
  tick({0, 1, 2});
  // locked: the door was seen locked at some bar update; between: the bar is back at 0 and track
  // 1's FLAC is written; clicked: the stop click has been posted.
  bool locked = false;
  bool between = false;
  bool clicked = false;
  // Runs on every bar change during the rip, which runs inside the click below and pumps window
  // messages.
  QObject::connect(window->EncProg, &XP_ProgressBar::valueChanged, window->EncProg, [&](int value) {
    locked = locked || varelune::bass().BASS_CD_DoorIsLocked(static_cast<DWORD>(drive->drive()));
    if (value == 0 && QFile::exists(out.filePath(QString::fromUtf8("音軌 1.Flac")))) between = true;
    if (between && value > 0 && !clicked) {
      clicked = true;
      // Queued, so the click arrives at the rip's next pump instead of re-entering the button now.
      QMetaObject::invokeMethod(
          window->CmdConvert, [this] { window->CmdConvert->click(); }, Qt::QueuedConnection);
    }
  });
  // Returns only after the rip has ended, so the flags are final when checked below.
  window->CmdConvert->click();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(locked);
  EXPECT_EQ(tray.messages, (QStringList{kBegin, kStopped}));
  // The first track is whole, the cut second leaves nothing, the third
  // never starts.
  EXPECT_EQ(made(), QStringList{QString::fromUtf8("音軌 1.Flac")});
  EXPECT_EQ(window->CmdConvert->text(), QString::fromUtf8("轉 換"));
}

TEST_F(RipPage, AfterAnMp3RipTheTagFieldsFollowTheTick) {
  ASSERT_TRUE(streamsWork()) << "the CD library opens no decode stream of the image";
  target(1);
  // ID3 tagging is on, with a title, and only track 2 is ticked.
  part->ChkID3->setChecked(true);
  part->txtTitre->setText(QStringLiteral("Title"));
  tick({1});
  window->CmdConvert->click();
  EXPECT_EQ(tray.messages, (QStringList{kBegin, kDone}));
  EXPECT_TRUE(part->ChkID3->isEnabled());
  EXPECT_TRUE(part->ChkID3->isChecked());
  EXPECT_TRUE(part->txtTitre->isEnabled());
  EXPECT_EQ(part->ComWav1->currentIndex(), 0);
  // The ticked track's MP3 must carry an ID3v1 tag.
  EXPECT_EQ(varelune::HasID3v1Tag(out.filePath(QString::fromUtf8("音軌 2.mp3"))), 1);
}

// A target whose program is not here: each ticked track's notice names its
// file and the cause, and nothing is read or written for it.
TEST_F(RipPage, ATargetWithoutItsProgramNamesEveryTrackAndTheCause) {
  // Each row gives a target, the program removed from a fresh program folder (nullptr when the
  // target has none at all), and the extension and cause its notices must show.
  const struct {
    int target;
    const char *missing;  // the Plugins program taken away; nullptr: none here at all
    const char *extension;
    const char *cause;
  } rows[] = {{13, nullptr, ".Pac", "此系統沒有 PAC 格式的編碼器。"},
              {1, "LAME", ".mp3", "此系統沒有 MP3 格式的編碼器。"},
              {8, "TtaEnc", ".Tta", "此系統沒有 TTA 格式的編碼器。"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.target);
    QTemporaryDir folder;
    rip_testing::ProgramFolder own;
    // Each row gets a fresh folder, so a program removed for one row is back for the next.
    ASSERT_TRUE(own.setUp(folder.path()));
    if (row.missing) {
      ASSERT_TRUE(own.removePlugin(QLatin1String(row.missing)));
    }
    target(row.target);
    tick({0, 2});
    tray.messages.clear();
    // A real mouse click, which goes through the button's own event handling.
    QTest::mouseClick(window->CmdConvert, Qt::LeftButton);
    // Puts the build folder back right after the click, before own and folder go at the end of the
    // row.
    varelune::setProgramFolder(testing_support::buildDir());
    QStringList told = {kBegin};
    // Each ticked track, 1 and 3, gets the lead-in, a file line with its name and extension, and a
    // cause line.
    for (const int track : {1, 3})
      told << varelune::encoding::failureLeadIn() +
                  QString::fromUtf8("\n檔案：音軌 %1").arg(track) + QLatin1String(row.extension) +
                  QString::fromUtf8("\n原因：") + QString::fromUtf8(row.cause);
    EXPECT_EQ(tray.messages, told);
    // Nothing may be written for either track.
    EXPECT_TRUE(made().isEmpty()) << made().join(u',').toStdString();
    EXPECT_EQ(window->CmdConvert->text(), QString::fromUtf8("轉 換"));
  }
}

TEST_F(RipPage, AWmaRipWithNothingTickedEndsWithTheFinishNotice) {
  // Target 9 (WMA) rips through CmdConvertWma, whose begin notice differs from kBegin.
  target(9);
  tick({});
  window->CmdConvertWma->click();
  // With nothing ticked, this button still ends with kDone rather than the no-selection notice the
  // other button gives.
  EXPECT_EQ(tray.messages,
            (QStringList{QString::fromUtf8("Varelune 2005 正在轉換音樂中...請稍後 ..."), kDone}));
  EXPECT_TRUE(made().isEmpty());
  EXPECT_EQ(window->CmdConvertWma->text(), QString::fromUtf8("轉 換"));
}

// The WMA rates the encoder here cannot take (8 and 16 kbit) end with a
// notice that names the rate, not the drive; the lowest it takes rips.
TEST_F(RipPage, WmaRatesTheEncoderCannotTakeNameTheCause) {
  ASSERT_TRUE(streamsWork()) << "the CD library opens no decode stream of the image";
  const QString begin = QString::fromUtf8("Varelune 2005 正在轉換音樂中...請稍後 ...");
  target(9);
  // out is shared by all rows, so every row that expects no file must come before any row that
  // rips.
  for (const auto &row : testing_support::kWmaRateRows) {
    SCOPED_TRACE(row.position);
    part->selectEntry(part->ComWav1, row.position);
    tick({0});
    tray.messages.clear();
    window->CmdConvertWma->click();
    // A rate the encoder refuses gives its notice in place of kDone and writes nothing.
    if (row.notice) {
      EXPECT_EQ(tray.messages, (QStringList{begin, QString::fromUtf8(row.notice)}));
      EXPECT_TRUE(made().isEmpty()) << made().join(u',').toStdString();
    } else {
      EXPECT_EQ(tray.messages, (QStringList{begin, kDone}));
      ASSERT_EQ(made(), QStringList{QString::fromUtf8("音軌 1.Wma")});
      EXPECT_EQ(testing_support::probeStream(out.filePath(QString::fromUtf8("音軌 1.Wma"))).codec,
                QStringLiteral("wmav2"));
    }
    EXPECT_EQ(window->CmdConvertWma->text(), QString::fromUtf8("轉 換"));
    // Both outcomes give the inputs back.
    EXPECT_TRUE(part->ComCodeSet->isEnabled());
  }
}

TEST_F(RipPage, ScreenshotOfTheRipPage) {
  // MP3 with ID3 on is the target whose panel row has every options widget enabled.
  target(1);
  part->ChkID3->setChecked(true);
  window->show();
  window->TabMain->setCurrentIndex(1);
  // Lets the shown window lay out before any size is read.
  QApplication::processEvents();
  for (QLabel *label : window->Frm2->findChildren<QLabel *>()) {
    // A label may be up to 2 px narrower than its size hint and must end inside Frm2.
    EXPECT_LE(label->sizeHint().width(), label->width() + 2) << label->objectName().toStdString();
    EXPECT_LE(label->geometry().right(), window->Frm2->width())
        << label->objectName().toStdString();
  }
  for (QAbstractButton *button : window->Frm2->findChildren<QAbstractButton *>()) {
    // Push buttons need their text width plus 6 px, and other buttons need it plus 20 px.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                       (qobject_cast<QPushButton *>(button) ? 6 : 20);
    EXPECT_LE(needed, button->width()) << button->objectName().toStdString();
  }
  const QString folder = testing_support::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  // The grab is written under the build folder as screenshots/frmConvert-rip.png.
  EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/frmConvert-rip.png")));
}

}  // namespace
