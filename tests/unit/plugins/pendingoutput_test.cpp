/*
 * Checks PendingOutput, which has output written to a temporary file beside the final path and
 * moves it into place only on commit. create makes the temporary file, whose name path gives, and
 * commit replaces the target with it. Destruction without commit removes the temporary file and
 * its extension variant, leaving any old target untouched.
 */
#include "plugins/common/pendingoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

using testing_support::readFile;
using testing_support::writeFile;
using varelune::plugins::PendingOutput;

namespace {

std::string pathIn(const QTemporaryDir &dir, const char *name) {
  return dir.filePath(QString::fromUtf8(name)).toStdString();
}

QStringList names(const QTemporaryDir &dir) {
  // Hidden files are listed too, since the temporary names start with a dot, as the "./.~" check
  // below shows.
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

TEST(PendingOutput, CommitReplacesTheFinalFile) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "song.Wv");
  ASSERT_TRUE(writeFile(QString::fromStdString(target), "old"));
  PendingOutput output(target);
  std::string error;
  ASSERT_TRUE(output.create(error)) << error;
  // The temporary file is separate from the target, so the old contents survive until commit.
  EXPECT_NE(output.path(), target);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(output.path())));
  ASSERT_TRUE(writeFile(QString::fromStdString(output.path()), "new"));
  ASSERT_TRUE(output.commit(error)) << error;
  EXPECT_TRUE(readFile(QString::fromStdString(target)) == "new");
  EXPECT_EQ(names(dir), QStringList{QStringLiteral("song.Wv")});
}

TEST(PendingOutput, WithoutCommitNothingIsLeftAndTheOldFileStays) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "song.Wv");
  ASSERT_TRUE(writeFile(QString::fromStdString(target), "old"));
  {
    PendingOutput output(target, ".wv");
    std::string error;
    ASSERT_TRUE(output.create(error));
    writeFile(QString::fromStdString(output.path()), "partial");
    // The second write imitates a program that appended the extension itself; both files go when
    // output is destroyed.
    writeFile(QString::fromStdString(output.path() + ".wv"), "partial");
  }
  EXPECT_TRUE(readFile(QString::fromStdString(target)) == "old");
  EXPECT_EQ(names(dir), QStringList{QStringLiteral("song.Wv")});
}

// A real program that insists on its extension writes the temporary name
// with it; the file still lands at the exact final path.
TEST(PendingOutput, ExtensionOfTheRealProgramIsHandled) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "a.wV");
  PendingOutput output(target, ".wav");
  std::string error;
  ASSERT_TRUE(output.create(error));
  // The extension goes after the full target name, case included, so a.wV gives a.wV.wav.
  EXPECT_EQ(output.path().substr(output.path().size() - 8), "a.wV.wav");
  ASSERT_TRUE(writeFile(QString::fromStdString(output.path()), "pcm"));
  ASSERT_TRUE(output.commit(error)) << error;
  EXPECT_TRUE(readFile(QString::fromStdString(target)) == "pcm");
  EXPECT_EQ(names(dir), QStringList{QStringLiteral("a.wV")});
}

TEST(PendingOutput, MissingFolderOrNameFailsClearly) {
  std::string error;
  PendingOutput missing("/nonexistent-folder-of-tests/x.mp3");
  EXPECT_FALSE(missing.create(error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  // A path ending in a slash names no file, so create fails.
  PendingOutput folderOnly("/tmp/");
  EXPECT_FALSE(folderOnly.create(error));
}

TEST(PendingOutput, RelativeNamesStayInTheirFolder) {
  QTemporaryDir dir;
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  {
    PendingOutput output("-song.Mp3");
    std::string error;
    ASSERT_TRUE(output.create(error));
    // The temporary path of a relative name starts with "./", so a name beginning with '-' never
    // opens the path, and the file stays in the current folder.
    EXPECT_EQ(output.path().rfind("./.~", 0), 0u) << output.path();
    writeFile(QString::fromStdString(output.path()), "x");
    ASSERT_TRUE(output.commit(error)) << error;
  }
  // Restored before dir is destroyed, so the process is not left inside a removed folder.
  QDir::setCurrent(before);
  EXPECT_EQ(names(dir), QStringList{QStringLiteral("-song.Mp3")});
}

}  // namespace
