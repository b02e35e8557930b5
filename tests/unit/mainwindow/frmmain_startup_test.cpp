/*
 * Runs FrmMain::Form_Load under a harness that keeps every way out observable. Ending the program
 * throws ProgramTerminated instead of quitting, message boxes go to RecordingBoxes, which also
 * supplies the answer to each box, and the tray goes to RecordingTray. The start checks are made
 * to fail one at a time: through the system version source, a FakeProgramFolder with a library
 * removed, environment variables the tests set to spoil the BASS version or device start, or a
 * SingleInstanceGuard already holding the instance name. Each failure must show exactly one box
 * and leave no tray icon. The other tests cover the state after a normal start, a load that pumps
 * no events, and the two quit paths.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "mainwindow/audiostart.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/singleinstance.h"
#include "platform/shell/sysversion.h"
#include "platform/shell/terminate.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::MessageButtons;
using varelune::MessageIcon;
using varelune::mainwindow::FrmMain;

namespace {

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    varelune::setTrayShell(&tray);
    boxes.install();
    // The terminate handler now throws, so loadEnds can catch the end of the program. The
    // variables are cleared so a value set outside the test cannot change the result.
    varelune::throwTerminateForTests();
    qunsetenv("VARELUNE_FAKE_BASS_VERSION");
    qunsetenv("VARELUNE_FAKE_BASS_INIT");
  }
  // Clears the handlers and the version source so later tests see the defaults again.
  void TearDown() override {
    varelune::setTrayShell(nullptr);
    RecordingBoxes::uninstall();
    varelune::setTerminateHandler({});
    varelune::setSystemVersionSource({});
    qunsetenv("VARELUNE_FAKE_BASS_VERSION");
    qunsetenv("VARELUNE_FAKE_BASS_INIT");
  }
  // Runs the load; true when it ended the program.
  bool loadEnds(FrmMain &window) {
    // Only ProgramTerminated is caught. Any other exception escapes and fails the test.
    try {
      window.Form_Load();
    } catch (const varelune::ProgramTerminated &) {
      return true;
    }
    return false;
  }

  RecordingTray tray;
  RecordingBoxes boxes;
};

// setUp receives the folder and the guard so a case can remove a library or take the instance name
// before the window is built. message and icon are compared with the single box shown.
struct CheckCase {
  const char *name;
  std::function<void(FakeProgramFolder &, std::unique_ptr<varelune::SingleInstanceGuard> &)> setUp;
  const char *message;
  MessageIcon icon;
};

TEST_F(StartUp, EachFailedCheckShowsItsMessageAndEnds) {
  using Guard = std::unique_ptr<varelune::SingleInstanceGuard>;
  // Installs a version source that reports the given platform id and major version.
  const auto version = [](unsigned platform, unsigned major) {
    varelune::setSystemVersionSource([=] {
      varelune::SystemVersion v;
      v.platformId = platform;
      v.majorVersion = major;
      return std::optional<varelune::SystemVersion>(v);
    });
  };
  // The first three cases, two version pairs and a source with no record, all expect the same
  // refusal text and no icon. The library, version and device cases use the error icon.
  const CheckCase cases[] = {
      {"the 95 family", [&](FakeProgramFolder &, Guard &) { version(1, 4); },
       "很抱歉！本軟體不支援 Windows 95 / 98 / ME！", MessageIcon::None},
      {"NT 6", [&](FakeProgramFolder &, Guard &) { version(2, 6); },
       "很抱歉！本軟體不支援 Windows 95 / 98 / ME！", MessageIcon::None},
      {"no version record",
       [&](FakeProgramFolder &, Guard &) {
         // An empty optional, so the load has no version record to read.
         varelune::setSystemVersionSource([] { return std::optional<varelune::SystemVersion>(); });
       },
       "很抱歉！本軟體不支援 Windows 95 / 98 / ME！", MessageIcon::None},
      {"BassCD and Bass missing",
       [](FakeProgramFolder &f, Guard &) {
         // Both libraries are removed, yet the expected text names BassCD only: the load stops at
         // the first missing library and shows a single box.
         f.removeLibrary("BassCD.Dll");
         f.removeLibrary("Bass.Dll");
       },
       "找不到 BassCD.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！", MessageIcon::Error},
      {"BassEnc missing", [](FakeProgramFolder &f, Guard &) { f.removeLibrary("BassEnc.Dll"); },
       "找不到 BassEnc.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！", MessageIcon::Error},
      {"Bass missing", [](FakeProgramFolder &f, Guard &) { f.removeLibrary("Bass.Dll"); },
       "找不到 Bass.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！", MessageIcon::Error},
      {"version 2.2",
       [](FakeProgramFolder &, Guard &) { qputenv("VARELUNE_FAKE_BASS_VERSION", "0x00020002"); },
       "BASS 版本錯誤，本軟體使用的版本是 2.1 版，請重新安裝本軟體", MessageIcon::Error},
      {"version 2.0",
       [](FakeProgramFolder &, Guard &) { qputenv("VARELUNE_FAKE_BASS_VERSION", "0x00000002"); },
       "BASS 版本錯誤，本軟體使用的版本是 2.1 版，請重新安裝本軟體", MessageIcon::Error},
      {"device refused",
       [](FakeProgramFolder &, Guard &) { qputenv("VARELUNE_FAKE_BASS_INIT", "0"); },
       "系統初始化錯誤，請確定 BSSS.DLL 版本是否正確，或者請重新安裝本軟體！", MessageIcon::Error},
      {"second instance",
       [](FakeProgramFolder &, Guard &first) {
         // Held on the same name the window is built with, so the window's load finds the name
         // already taken.
         first = std::make_unique<varelune::SingleInstanceGuard>(testInstanceName("checks"));
       },
       "目前程式正在執行中，請注意一下是否有常駐在工具列下！", MessageIcon::None},
  };
  // The program begins the audio part ahead, as app/main.cpp does; the
  // user sees the same either way.
  for (const bool ahead : {false, true})
    for (const CheckCase &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ahead ? ", audio begun ahead" : ""));
      // A new folder for each case, so a library removed by one case is back for the next.
      FakeProgramFolder folder;
      Guard firstInstance;
      c.setUp(folder, firstInstance);
      // Cleared after setUp and before the load, so only the box from the load itself is counted.
      boxes.shown.clear();
      if (ahead) varelune::mainwindow::beginAudioStart(folder.path());
      {
        // The inner scope destroys the window before finishAudioStart runs and before the next
        // case builds another window on the same name.
        FrmMain window(testInstanceName("checks"));
        EXPECT_TRUE(loadEnds(window));
      }
      // A load that ended before the audio part left it begun.
      varelune::mainwindow::finishAudioStart();
      // Exactly one box: the first failed check ends the load.
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.message));
      EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Varelune 2005"));
      EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);
      EXPECT_EQ(boxes.shown[0].icon, c.icon);
      // A failed check ends the program before any tray icon is added.
      EXPECT_FALSE(tray.present);
      // Reset here because all the cases share one test body, and TearDown runs only once at its
      // end.
      varelune::setSystemVersionSource({});
      qunsetenv("VARELUNE_FAKE_BASS_VERSION");
      qunsetenv("VARELUNE_FAKE_BASS_INIT");
    }
}

TEST_F(StartUp, AudioBegunAheadOpensTheDeviceOnceAndTheLoadGoesOn) {
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "begun ahead" : "by the load");
    FakeProgramFolder folder;
    if (ahead) varelune::mainwindow::beginAudioStart(folder.path());
    FrmMain window(testInstanceName("ahead"));
    ASSERT_FALSE(loadEnds(window));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(tray.present);
    // One device opening in both modes, so a load after beginAudioStart does not open the device
    // again.
    EXPECT_EQ(folder.deviceOpenings(), 1);
    EXPECT_EQ(window.cmbGenra->currentIndex(), 148);
    // Removed so the next iteration starts with no icon and can see that the load adds one.
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
  }
}

// Nothing shows before the load is done, and the load runs no round of
// events: a timer due at once fires only after it (a round per genre
// delayed the window by 148 rounds).
TEST_F(StartUp, TheLoadRunsNoRoundOfEvents) {
  FakeProgramFolder folder;
  FrmMain window(testInstanceName("no-rounds"));
  bool fired = false;
  // Queued with no delay before the load starts, so any event processing inside the load would run
  // it.
  QTimer::singleShot(0, &window, [&] { fired = true; });
  ASSERT_FALSE(loadEnds(window));
  EXPECT_FALSE(fired);
  // All 149 genres are filled in with the timer still unfired.
  EXPECT_EQ(window.cmbGenra->count(), 149);
  // A single explicit round is enough to run the queued timer.
  QCoreApplication::processEvents();
  EXPECT_TRUE(fired);
}

TEST_F(StartUp, NormalStartLeavesTheTrayIconAndTheFirstState) {
  FakeProgramFolder folder;
  FrmMain window(testInstanceName("normal"));
  ASSERT_FALSE(loadEnds(window));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(tray.present);
  EXPECT_EQ(tray.tip, QStringLiteral("Varelune 2005"));
  EXPECT_TRUE(tray.icon.isEmpty());  // the window's own icon, not a theme's
  EXPECT_TRUE(tray.notices.empty());

  EXPECT_EQ(window.ComIntSet->currentIndex(), 0);
  EXPECT_EQ(window.ComOutSet->currentIndex(), 0);
  // 19 choices in ComWav3, with the first showing no VBR.
  EXPECT_EQ(window.ComWav3->count(), 19);
  EXPECT_EQ(window.ComWav3->currentText(), QString::fromUtf8("不使用 VBR"));
  for (QComboBox *box : {window.ComWav1, window.ComWav2, window.ComWav4})
    EXPECT_EQ(box->currentText(), QString::fromUtf8("預設值"));
  EXPECT_EQ(window.cmbGenra->count(), 149);
  // Index 148 is the last of the 149 entries.
  EXPECT_EQ(window.cmbGenra->currentIndex(), 148);
  EXPECT_EQ(window.cmbGenra->currentText(), QString::fromUtf8("無"));
  EXPECT_EQ(window.LvEn->topLevelItemCount(), 0);
  // All four buttons are disabled while LvEn holds no entries.
  for (QPushButton *b :
       {window.CmdWavStart, window.CmdWavStop, window.CmdWavAll1, window.CmdWavAll2})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // The output path ends with a slash.
  EXPECT_TRUE(window.FilePath->text().endsWith(QLatin1Char('/')));
  EXPECT_EQ(window.LWav7->text(), QStringLiteral("0 %"));
  EXPECT_FALSE(window.FmWav2->isHidden());
  // The ID3 frame is visible but disabled. Its open button is shown and enabled, and its return
  // button is hidden.
  EXPECT_FALSE(window.FrmID3->isHidden());
  EXPECT_FALSE(window.FrmID3->isEnabled());
  EXPECT_FALSE(window.CmdID3->isHidden());
  EXPECT_TRUE(window.CmdID3->isEnabled());
  EXPECT_TRUE(window.CmdID3CR->isHidden());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Varelune 2005 V1.2"));

  // A second copy is refused while this one runs; this one keeps its icon.
  {
    // Same instance name as the running window. Its refused load shows one box, and the first
    // window's tray icon stays.
    FrmMain second(testInstanceName("normal"));
    EXPECT_TRUE(loadEnds(second));
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            QString::fromUtf8("目前程式正在執行中，請注意一下是否有常駐在工具列下！"));
  EXPECT_TRUE(tray.present);
}

TEST_F(StartUp, BothShutDownPathsAskFirst) {
  FakeProgramFolder folder;
  FrmMain window(testInstanceName("shutdown"));
  ASSERT_FALSE(loadEnds(window));

  // Cancel at the close box sets cancel and keeps the icon.
  boxes.answer = varelune::MessageAnswer::Cancel;
  bool cancel = false;
  window.Form_QueryUnload(cancel);
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(tray.present);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("你確定要離開嗎?"));
  EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Question);

  // No at the quit button does nothing. This box uses YesNo and no icon, unlike the close box's
  // OkCancel with a question icon.
  boxes.answer = varelune::MessageAnswer::No;
  window.CmdCodeQuit_Click();
  EXPECT_TRUE(tray.present);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, QString::fromUtf8("確定要結束Varelune嗎？"));
  EXPECT_EQ(boxes.shown[1].buttons, MessageButtons::YesNo);
  EXPECT_EQ(boxes.shown[1].icon, MessageIcon::None);

  // Yes ends the program, and the tray icon is gone by the time ProgramTerminated reaches the
  // test.
  boxes.answer = varelune::MessageAnswer::Yes;
  bool ended = false;
  try {
    window.CmdCodeQuit_Click();
  } catch (const varelune::ProgramTerminated &) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(tray.present);

  // The close box asks too, and OK ends the program.
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
  // The icon was re-added above, so OK at the close box can be seen to end the program again.
  boxes.answer = varelune::MessageAnswer::Ok;
  ended = false;
  try {
    bool refuse = false;
    window.Form_QueryUnload(refuse);
  } catch (const varelune::ProgramTerminated &) {
    ended = true;
  }
  EXPECT_TRUE(ended);
}

// A plain test with no recording tray or boxes. It only builds the window and checks its designed
// layout: every listed object name is found, plus fixed sizes, geometries, the progress colour,
// text limits, parentage and combo entries.
TEST(FrmMainControls, EveryDesignedNameIsFound) {
  FrmMain window;
  const char *names[] = {
      "CmdCodeQuit",    "CmdWavFiles", "CmdWavStop", "CmdWavStart", "CmdWavAll2", "CmdWavAll1",
      "CmdCD",          "ComIntSet",   "ComOutSet",  "ChkDelWav",   "Picture5",   "Label1",
      "Label3",         "Line1",       "Image1",     "ImageList1",  "LvEn",       "CmdID3",
      "CmdID3CR",       "FmWav2",      "ComWav1",    "ComWav2",     "ComWav3",    "ComWav4",
      "ChkCopyright",   "ChkOriginal", "ChkCRC",     "LWav1",       "LWav2",      "LWav3",
      "LWav4",          "LWav5",       "FilePath",   "CmdFile",     "LWav6",      "EncProg",
      "LWav7",          "FrmID3",      "ChkID3",     "txtTitre",    "txtArtiste", "txtAlbum",
      "txtCommentaire", "txtAnnee",    "cmbGenra",   "FmWav8",      "FmWav9",     "FmWav10",
      "FmWav11",        "FmWav12",     "FmWav13",    "LWav0"};
  for (const char *name : names)
    EXPECT_NE(window.findChild<QObject *>(QLatin1String(name)), nullptr) << name;
  EXPECT_EQ(window.objectName(), QStringLiteral("FrmMain"));
  EXPECT_EQ(window.size(), QSize(561, 519));
  EXPECT_EQ(window.CmdWavStart->geometry(), QRect(280, 335, 92, 27));
  EXPECT_EQ(window.LvEn->geometry(), QRect(6, 94, 550, 242));
  EXPECT_EQ(window.EncProg->geometry(), QRect(73, 94, 433, 22));
  EXPECT_EQ(window.EncProg->color(), 0x800000u);
  EXPECT_EQ(window.txtAnnee->maxLength(), 4);
  EXPECT_EQ(window.txtTitre->maxLength(), 30);
  EXPECT_EQ(window.CmdID3CR->text(), QString::fromUtf8("返　回"));
  // FilePath lives inside the options frame, so disabling FmWav2 disables the path too.
  EXPECT_EQ(window.FilePath->parentWidget(), window.FmWav2);
  EXPECT_EQ(window.ComIntSet->count(), 15);
  EXPECT_EQ(window.ComIntSet->itemText(14), QString::fromUtf8("M4A 格式"));
  // Both combo lists have an entry at index 14. Only ComIntSet's count of 15 is checked.
  EXPECT_EQ(window.ComOutSet->itemText(14), QString::fromUtf8("WAV 格式"));
}

}  // namespace
