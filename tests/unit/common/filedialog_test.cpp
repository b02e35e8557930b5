/*
 * Tests that build file dialogs from FileDialogOptions and run them. makeFileDialog's result is
 * inspected directly for its filters, title and modes. ShowFileDialog and BrowseForFolder block in
 * a modal dialog, so each such test first queues a whenDialogShows action that finds the active
 * modal dialog, fills or moves it, and accepts or rejects it. SetUp fills a temporary folder with
 * files whose extensions differ in letter case or spelling, which the filter tests read.
 */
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

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three WAV files in three letter cases, plus an MP3 and a .wave file that a *.Wav pattern
    // must not match.
    for (const char *name : {"a.wav", "B.WAV", "c.Wav", "d.mp3", "e.wave"})
      ASSERT_TRUE(testing_support::writeFile(dir.filePath(QString::fromLatin1(name)), "x"));
  }
  // Runs act on the dialog once it shows.
  static void whenDialogShows(std::function<void(QFileDialog *)> act) {
    // A zero-time timer fires from the modal dialog's own event loop after the dialog is shown, so
    // it is then the active modal widget. An ASSERT failure here only leaves this lambda.
    QTimer::singleShot(0, [act] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      act(dialog);
    });
  }
  static void typeAndAccept(QFileDialog *dialog, const QString &typed) {
    // Types into Qt's own file-name field, found by object name, then accepts as a user pressing
    // the button would.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
    static_cast<QDialog *>(dialog)->accept();
  }
  QTemporaryDir dir;
};

// What the add-files command asks for.
FileDialogOptions addFiles(const QString &folder) {
  FileDialogOptions options;
  options.initialFolder = folder;
  options.filters = {{QStringLiteral("WAV 格式"), {QStringLiteral("*.Wav")}}};
  options.filterIndex = 0;
  options.multipleSelection = true;
  options.fileMustExist = true;
  return options;
}

TEST_F(FileDialogTest, PatternsMatchInAnyLetterCase) {
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(addFiles(dir.path())));
  EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8("WAV 格式 (*.Wav)")});
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  auto *model = dialog->findChild<QFileSystemModel *>();
  ASSERT_NE(model, nullptr);
  const QModelIndex root = model->index(dir.path());
  // The model loads the folder in the background, so events are pumped for up to 1000 rounds of 5
  // ms until three rows exist. Then 20 more rounds let any late entry arrive before counting.
  for (int i = 0; i < 1000 && model->rowCount(root) < 3; ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  for (int i = 0; i < 20; ++i) {  // time for any further entry to come in
    QApplication::processEvents();
    QThread::msleep(5);
  }
  QSet<QString> offered;
  // Only enabled rows count as offered, so d.mp3 and e.wave must be absent or disabled.
  for (int row = 0; row < model->rowCount(root); ++row) {
    const QModelIndex index = model->index(row, 0, root);
    if (index.flags() & Qt::ItemIsEnabled) offered << index.data().toString();
  }
  EXPECT_EQ(offered, (QSet<QString>{QStringLiteral("a.wav"), QStringLiteral("B.WAV"),
                                    QStringLiteral("c.Wav")}));
}

TEST_F(FileDialogTest, FiltersAndTheirIndex) {
  FileDialogOptions options;
  options.initialFolder = dir.path();
  options.title = QStringLiteral("t");
  options.filters = {{QStringLiteral("MP3"), {QStringLiteral("*.mp3"), QStringLiteral("*.Mp3")}},
                     {QStringLiteral("none"), {}},
                     {QStringLiteral("WAV"), {QStringLiteral("*.wav")}}};
  // The empty-pattern filter is dropped, but the index still counts it: 0 and 1 select MP3, 2
  // selects WAV, and 9, past the end, falls back to the first filter.
  const struct {
    int index;
    const char *selected;
  } rows[] = {{0, "MP3 (*.mp3 *.Mp3)"},
              {1, "MP3 (*.mp3 *.Mp3)"},
              {2, "WAV (*.wav)"},
              {9, "MP3 (*.mp3 *.Mp3)"}};
  for (const auto &row : rows) {
    options.filterIndex = row.index;
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(options));
    // A filter without patterns is not offered.
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("MP3 (*.mp3 *.Mp3)"), QStringLiteral("WAV (*.wav)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QString::fromUtf8(row.selected)) << row.index;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("t"));
  }
}

TEST_F(FileDialogTest, ADescriptionShowingItsPatternsShowsThemOnce) {
  // "Wav 檔案 (*.Wav)", never "(*.Wav) (*.Wav)".
  FileDialogOptions options = addFiles(dir.path());
  for (const char *description : {"Wav 檔案", "Wav 檔案 (*.Wav)"}) {
    options.filters = {{QString::fromUtf8(description), {QStringLiteral("*.Wav")}}};
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(options));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8("Wav 檔案 (*.Wav)")});
  }
}

TEST_F(FileDialogTest, OneFileGivesItsPath) {
  whenDialogShows([](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("a.wav")); });
  EXPECT_EQ(ShowFileDialog(addFiles(dir.path())),
            QStringList{QDir(dir.path()).filePath(QStringLiteral("a.wav"))});
}

TEST_F(FileDialogTest, SeveralFilesGiveEachPathInTheirOrder) {
  // Two quoted names in the field give two paths in typed order, c.Wav before B.WAV, not in folder
  // order.
  whenDialogShows(
      [](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("\"c.Wav\" \"B.WAV\"")); });
  const QDir folder(dir.path());
  EXPECT_EQ(ShowFileDialog(addFiles(dir.path())),
            (QStringList{folder.absoluteFilePath(QStringLiteral("c.Wav")),
                         folder.absoluteFilePath(QStringLiteral("B.WAV"))}));
}

TEST_F(FileDialogTest, WithoutMultipleSelectionOneFileIsTaken) {
  FileDialogOptions options = addFiles(dir.path());
  options.multipleSelection = false;
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(options));
  // Multiple selection off with fileMustExist gives ExistingFile; dropping fileMustExist as well
  // gives AnyFile.
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  options.fileMustExist = false;
  dialog.reset(makeFileDialog(options));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
}

TEST_F(FileDialogTest, CancelGivesNothing) {
  whenDialogShows([](QFileDialog *dialog) {
    // A name is typed before rejecting, so an empty result shows that reject discards it.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("a.wav"));
    dialog->reject();
  });
  EXPECT_EQ(ShowFileDialog(addFiles(dir.path())), QStringList());
}

TEST_F(FileDialogTest, LeftOutArgumentsOpenInTheCurrentFolder) {
  const QString before = QDir::currentPath();
  // ShowFileDialog with no arguments should open in the current folder, so the test moves there
  // and moves back before comparing.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QString folder;
  bool open = false;
  whenDialogShows([&](QFileDialog *dialog) {
    folder = dialog->directory().absolutePath();
    open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    dialog->reject();
  });
  EXPECT_EQ(ShowFileDialog(), QStringList());
  QDir::setCurrent(before);
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_TRUE(open);
}

TEST_F(FileDialogTest, SaveDialogAddsTheDefaultExtension) {
  whenDialogShows([](QFileDialog *dialog) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    typeAndAccept(dialog, QStringLiteral("new"));
  });
  FileDialogOptions options;
  options.initialFolder = dir.path();
  options.defaultExtension = QStringLiteral("Mp3");
  // With open false the dialog saves, and the typed name without an extension gets .Mp3 appended
  // in the given letter case.
  options.open = false;
  EXPECT_EQ(ShowFileDialog(options),
            QStringList{QDir(dir.path()).filePath(QStringLiteral("new.Mp3"))});
}

TEST_F(FileDialogTest, BrowseForFolderGivesTheFolderOrNothing) {
  const QString target = dir.filePath(QStringLiteral("out folder"));
  ASSERT_TRUE(QDir().mkpath(target));
  QString title;
  whenDialogShows([&](QFileDialog *dialog) {
    title = dialog->windowTitle();
    // The folder name has a space. Accepting after moving there returns that folder, and rejecting
    // returns an empty string.
    dialog->setDirectory(target);
    static_cast<QDialog *>(dialog)->accept();
  });
  EXPECT_EQ(BrowseForFolder(QStringLiteral("請選擇存檔路徑")), target);
  EXPECT_EQ(title, QStringLiteral("請選擇存檔路徑"));

  whenDialogShows([](QFileDialog *dialog) { dialog->reject(); });
  EXPECT_EQ(BrowseForFolder(QStringLiteral("請選擇存檔路徑")), QString());
}

}  // namespace
