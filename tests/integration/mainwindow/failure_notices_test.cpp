// Through the window's own controls, the real encoders and the desktop's
// notice service (a stand-in on a private session bus): a batch with several
// failures of different kinds leaves, once the run is over, one notice per
// failed file that names it and says why, and no notice of success.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/tray.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/trayicon.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/privatebus.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using testing_support::PrivateBus;
using varelune::mainwindow::FrmMain;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

const QString kLeadIn = q("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");
const QString kReadLeadIn = q("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...");

// Positions of the window's boxes.
constexpr int kWavSource = 0, kFlacSource = 4;
constexpr int kMp3 = 0, kFlac = 4;

// A second of a tone in every channel, at the rate, as 16-bit PCM WAV.
bool makeWav(const QString &path, int channels, int rate) {
  testing_support::ToneSpec spec;
  spec.channels = channels;
  spec.rate = rate;
  spec.seconds = 1.0;
  spec.frequency = 441.0;
  return testing_support::makeTone(path, spec);
}

bool makeFlac(const QString &path, int channels) {
  const QString wav = path + q(".in.wav");
  const bool made =
      makeWav(wav, channels, 44100) &&
      testing_support::run(q("flac"), {q("-s"), q("-f"), q("-o"), path, wav}).exitCode == 0;
  QFile::remove(wav);
  return made;
}

// A FLAC with one byte of its audio changed where its own checks see it.
bool makeDamagedFlac(const QString &path) {
  if (!makeFlac(path, 2)) return false;
  const QByteArray whole = testing_support::readFile(path);
  for (qsizetype at = whole.size() / 2; at < whole.size() / 2 + 64; at += 7) {
    QByteArray changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    if (!testing_support::writeFile(path, changed)) return false;
    if (testing_support::run(q("flac"), {q("-t"), q("-s"), path}).exitCode != 0) return true;
  }
  return false;
}

bool makeGarbage(const QString &path) {
  return testing_support::writeFile(
      path, QByteArray("RIFF and then nothing a decoder reads") + QByteArray(4096, '\x7f'));
}

struct Item {
  const char *file;
  std::function<bool(const QString &)> make;
  const char *told;  // what the notice says after the file's name; nullptr: made
};

struct Batch {
  const char *name;
  int source;
  int target;
  const char *made;  // the output of the one item that goes through
  std::vector<Item> items;
};

void PrintTo(const Batch &b, std::ostream *out) {
  *out << b.name;
}

class FailureNotices : public testing_support::PrivateBusTest,
                       public ::testing::WithParamInterface<Batch> {
 protected:
  static void SetUpTestSuite() {
    PrivateBusTest::SetUpTestSuite();
    ASSERT_TRUE(useBuildsProgramFolder());
  }
  void SetUp() override {
    PrivateBusTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(bus->startService());
    // The program's own tray: what reaches the desktop is what the service got.
    varelune::setTrayShell(&shell);
    varelune::TrayIconData = {};
    varelune::TrayIconData.id = 1;
    varelune::TrayIconData.tip = q("Varelune 2005");
    ASSERT_TRUE(
        varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData));
  }
  void TearDown() override {
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
    varelune::setTrayShell(nullptr);
    PrivateBusTest::TearDown();
  }

  varelune::QtTrayShell shell;
  QTemporaryDir dir;
};

TEST_P(FailureNotices, EachFailedFileAndItsCauseStayAfterTheRun) {
  const Batch &batch = GetParam();
  const QString out = dir.path() + q("/out");
  FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, batch.source);
  window.selectEntry(window.ComOutSet, batch.target);
  window.FilePath->setText(out);
  for (const Item &item : batch.items) {
    const QString path = dir.path() + QLatin1Char('/') + q(item.file);
    ASSERT_TRUE(item.make(path)) << item.file;
    window.AddSingleFile(path);
  }
  QTest::mouseClick(window.CmdWavStart, Qt::LeftButton);
  ASSERT_TRUE(window.CmdWavStart->isEnabled());

  const QStringList shown = PrivateBus::shownBodies();
  const std::string all = shown.join(q("\n----\n")).toStdString();
  EXPECT_TRUE(shown.filter(endNotice()).isEmpty()) << all;
  int failed = 0;
  for (const Item &item : batch.items) {
    if (!item.told) continue;
    ++failed;
    const QStringList about = shown.filter(q("檔案：") + q(item.file));
    ASSERT_EQ(about.size(), 1) << item.file << "\n" << all;
    EXPECT_TRUE(about.first().startsWith(kLeadIn) || about.first().startsWith(kReadLeadIn)) << all;
    EXPECT_TRUE(about.first().contains(q(item.told)))
        << item.file << " wanted: " << item.told << "\n"
        << all;
  }
  // Nothing else is left shown: one notice per failed file.
  EXPECT_EQ(shown.size(), failed) << all;
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{q(batch.made)});
}

const Batch kBatches[] = {
    {"WavIntoFlac",
     kWavSource,
     kFlac,
     "surround.Flac",
     {{"nine.wav", [](const QString &p) { return makeWav(p, 9, 44100); },
       "原因：FLAC 格式最多只能保存 8 個聲道，來源有 9 個聲道。"},
      {"surround.wav", [](const QString &p) { return makeWav(p, 3, 44100); }, nullptr},
      {"studio.wav", [](const QString &p) { return makeWav(p, 2, 705600); },
       "原因：FLAC 格式無法保存 705600 Hz 的取樣率（最高 655350 Hz）。"},
      {"broken.wav", makeGarbage, "無法讀取來源檔案"}}},
    {"FlacIntoMp3",
     kFlacSource,
     kMp3,
     "good.Mp3",
     {{"damaged.flac", makeDamagedFlac, "原因：來源檔案的資料未通過其本身的檢查，檔案已經毀損。"},
      {"good.flac", [](const QString &p) { return makeFlac(p, 2); }, nullptr},
      {"surround.flac", [](const QString &p) { return makeFlac(p, 6); },
       "原因：MP3 格式最多只能保存 2 個聲道，來源有 6 個聲道。"},
      {"broken.flac", makeGarbage, "無法讀取來源檔案"}}},
};

INSTANTIATE_TEST_SUITE_P(Window, FailureNotices, ::testing::ValuesIn(kBatches),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
