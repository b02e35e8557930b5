#include "common/filedialog.h"
#include "tests/support/fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

const QChar kNul(u'\0');

TEST(TrimDoubleNull, Cases) {
  const struct {
    QString text;
    QString result;
  } rows[] = {
      {QStringLiteral("plain"), QStringLiteral("plain")},
      {QString(), QString()},
      {QString(2, kNul) + QStringLiteral("x"), QString()},
      {QStringLiteral("x") + kNul + QStringLiteral("y") + QString(2, kNul),
       QStringLiteral("x") + kNul + QStringLiteral("y")},
      {QStringLiteral("x") + kNul + QStringLiteral("y"),
       QStringLiteral("x") + kNul + QStringLiteral("y")},
      {QStringLiteral("a") + QString(5, kNul) + QStringLiteral("b"), QStringLiteral("a")},
      {QStringLiteral("a") + kNul, QStringLiteral("a") + kNul},
  };
  for (const auto &row : rows) EXPECT_EQ(TrimDoubleNull(row.text), row.result);
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *name : {"a.wav", "B.WAV", "c.Wav", "d.mp3", "e.wave"})
      ASSERT_TRUE(testing_support::writeFile(dir.filePath(QString::fromLatin1(name)), "x"));
  }
  // Runs act on the dialog once it shows.
  static void whenDialogShows(std::function<void(QFileDialog *)> act) {
    QTimer::singleShot(0, [act] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      act(dialog);
    });
  }
  static void typeAndAccept(QFileDialog *dialog, const QString &typed) {
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
    static_cast<QDialog *>(dialog)->accept();
  }
  QTemporaryDir dir;
};

const std::uint32_t kAddFilesFlags = 0x281204;
const QString kWavFilter =
    QStringLiteral("WAV 格式 (*.Wav)") + kNul + QStringLiteral("*.Wav") + kNul;

TEST_F(FileDialogTest, PatternsMatchInAnyLetterCase) {
  std::unique_ptr<QFileDialog> dialog(
      makeFileDialog(kAddFilesFlags, dir.path(), kWavFilter, 0, {}, {}, {}, nullptr, true));
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  auto *model = dialog->findChild<QFileSystemModel *>();
  ASSERT_NE(model, nullptr);
  const QModelIndex root = model->index(dir.path());
  for (int i = 0; i < 1000 && model->rowCount(root) < 3; ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  for (int i = 0; i < 20; ++i) {  // time for any further entry to come in
    QApplication::processEvents();
    QThread::msleep(5);
  }
  QSet<QString> offered;
  for (int row = 0; row < model->rowCount(root); ++row) {
    const QModelIndex index = model->index(row, 0, root);
    if (index.flags() & Qt::ItemIsEnabled) offered << index.data().toString();
  }
  EXPECT_EQ(offered, (QSet<QString>{QStringLiteral("a.wav"), QStringLiteral("B.WAV"),
                                    QStringLiteral("c.Wav")}));
}

TEST_F(FileDialogTest, FilterPairsAndTheirIndex) {
  const QString filter = QStringLiteral("MP3") + kNul + QStringLiteral("*.mp3;*.Mp3") + kNul +
                         QStringLiteral("WAV") + kNul + QStringLiteral("*.wav") + kNul;
  const struct {
    int index;
    const char *selected;
  } rows[] = {{0, "MP3 (*.mp3 *.Mp3)"},
              {1, "MP3 (*.mp3 *.Mp3)"},
              {2, "WAV (*.wav)"},
              {9, "MP3 (*.mp3 *.Mp3)"}};
  for (const auto &row : rows) {
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(0, dir.path(), filter, row.index, {}, {},
                                                       QStringLiteral("t"), nullptr, true));
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    EXPECT_EQ(dialog->selectedNameFilter(), QString::fromUtf8(row.selected)) << row.index;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("t"));
  }
}

TEST_F(FileDialogTest, ADescriptionShowingItsPatternsShowsThemOnce) {
  // The add-files dialog's filter: "Wav 檔案 (*.Wav)", never "(*.Wav) (*.Wav)".
  const QString filter = QString::fromUtf8("Wav 檔案 (*.Wav)") + kNul + QStringLiteral("*.Wav");
  std::unique_ptr<QFileDialog> dialog(
      makeFileDialog(kAddFilesFlags, dir.path(), filter, 0, {}, {}, {}, nullptr, true));
  EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8("Wav 檔案 (*.Wav)")});
}

TEST_F(FileDialogTest, OneFileGivesItsPath) {
  whenDialogShows([](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("a.wav")); });
  EXPECT_EQ(ShowFileDialog(kAddFilesFlags, dir.path(), kWavFilter, 0),
            QDir(dir.path()).filePath(QStringLiteral("a.wav")));
}

TEST_F(FileDialogTest, SeveralFilesGiveTheFolderAndTheNamesJoinedByNul) {
  whenDialogShows(
      [](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("\"a.wav\" \"B.WAV\"")); });
  const QString result = ShowFileDialog(kAddFilesFlags, dir.path(), kWavFilter, 0);
  EXPECT_EQ(result, QDir(dir.path()).absolutePath() + kNul + QStringLiteral("a.wav") + kNul +
                        QStringLiteral("B.WAV"));
}

TEST_F(FileDialogTest, CancelGivesNothing) {
  whenDialogShows([](QFileDialog *dialog) {
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("a.wav"));
    dialog->reject();
  });
  EXPECT_EQ(ShowFileDialog(kAddFilesFlags, dir.path(), kWavFilter, 0), QString());
}

TEST_F(FileDialogTest, LeftOutArgumentsOpenInTheCurrentFolder) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QString folder;
  bool open = false;
  whenDialogShows([&](QFileDialog *dialog) {
    folder = dialog->directory().absolutePath();
    open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    dialog->reject();
  });
  EXPECT_EQ(ShowFileDialog(), QString());
  QDir::setCurrent(before);
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_TRUE(open);
}

TEST_F(FileDialogTest, SaveDialogAddsTheDefaultExtension) {
  whenDialogShows([](QFileDialog *dialog) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    typeAndAccept(dialog, QStringLiteral("new"));
  });
  EXPECT_EQ(ShowFileDialog(0, dir.path(), {}, 1, QStringLiteral("Mp3"), {}, {}, nullptr, false),
            QDir(dir.path()).filePath(QStringLiteral("new.Mp3")));
}

TEST_F(FileDialogTest, BrowseForFolderGivesTheFolderOrNothing) {
  const QString target = dir.filePath(QStringLiteral("out folder"));
  ASSERT_TRUE(QDir().mkpath(target));
  QString title;
  whenDialogShows([&](QFileDialog *dialog) {
    title = dialog->windowTitle();
    dialog->setDirectory(target);
    static_cast<QDialog *>(dialog)->accept();
  });
  EXPECT_EQ(BrowseForFolder(QStringLiteral("請選擇存檔路徑")), target);
  EXPECT_EQ(title, QStringLiteral("請選擇存檔路徑"));

  whenDialogShows([](QFileDialog *dialog) { dialog->reject(); });
  EXPECT_EQ(BrowseForFolder(QStringLiteral("請選擇存檔路徑")), QString());
}

}  // namespace
