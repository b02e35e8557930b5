/*
 * Tests the path helpers on literal strings and on real files. AddBackslash appends "/" unless the
 * path already ends in one, so an empty path becomes "/" and a backslash counts as an ordinary
 * character. GetFileName keeps the text after the last "/"; it is empty when there is no "/" or
 * nothing follows it, and it is cut to 256 UTF-16 units without splitting a surrogate pair.
 * FileFound and FileExists agree on every row, and wildcard characters in names are taken
 * literally.
 */
#include "common/paths.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

TEST(Paths, AddBackslash) {
  const struct {
    const char *path;
    const char *result;
  } rows[] = {{"/", "/"},
              {"", "/"},
              {"/home/user/Music", "/home/user/Music/"},
              {"/home/user/Music/", "/home/user/Music/"},
              {"relative", "relative/"},
              {"C:\\", "C:\\/"}};
  for (const auto &row : rows)
    EXPECT_EQ(AddBackslash(QString::fromUtf8(row.path)), QString::fromUtf8(row.result)) << row.path;
}

// Worked cut: 300 'n's give 256. 255 'n's plus one character outside the basic plane make 257
// units, and the pair is dropped whole, leaving 255.
TEST(Paths, GetFileName) {
  const struct {
    QString path;
    QString name;
  } rows[] = {
      {QStringLiteral("/music/song.wav"), QStringLiteral("song.wav")},
      {QStringLiteral("C:\\Music\\song.wav"), QString()},
      {QStringLiteral("/music/a\\b.wav"), QStringLiteral("a\\b.wav")},
      {QStringLiteral("/music/我的 歌.wav"), QStringLiteral("我的 歌.wav")},
      {QStringLiteral("song.wav"), QString()},
      {QStringLiteral("/music/"), QString()},
      {QString(), QString()},
      {QStringLiteral("/") + QString(300, QLatin1Char('n')), QString(256, QLatin1Char('n'))},
      // A character outside the basic plane is never cut in half.
      {QStringLiteral("/") + QString(255, QLatin1Char('n')) + QString::fromUcs4(U"\U0001F3B5"),
       QString(255, QLatin1Char('n'))},
  };
  for (const auto &row : rows) EXPECT_EQ(GetFileName(row.path), row.name) << row.path.toStdString();
}

TEST(Paths, FileFoundAndFileExists) {
  QTemporaryDir dir;
  ASSERT_TRUE(testing_support::writeFile(dir.filePath(QStringLiteral("song.wav")), "x"));
  ASSERT_TRUE(testing_support::writeFile(dir.filePath(QStringLiteral(".hidden.wav")), "x"));
  ASSERT_TRUE(testing_support::writeFile(dir.filePath(QStringLiteral("a*.wav")), "x"));
  ASSERT_TRUE(testing_support::writeFile(dir.filePath(QStringLiteral("empty.wav")), ""));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  // A name that starts with a dot, a folder, a trailing "/" and a '?' that would match song.wav as
  // a pattern all count as not found; an empty file counts as found.
  const struct {
    QString name;
    bool found;
  } rows[] = {
      {QStringLiteral("song.wav"), true},     {QStringLiteral("empty.wav"), true},
      {QStringLiteral(".hidden.wav"), false}, {QStringLiteral("folder"), false},
      {QStringLiteral("missing.wav"), false}, {QStringLiteral("*.wav"), false},  // literal names
      {QStringLiteral("a*.wav"), true},       {QStringLiteral("song.wav/"), false},
      {QStringLiteral("so?g.wav"), false},
  };
  for (const auto &row : rows) {
    const QString path = dir.filePath(row.name);
    EXPECT_EQ(FileFound(path), row.found) << row.name.toStdString();
    EXPECT_EQ(FileExists(path), row.found) << row.name.toStdString();
  }
  // The empty path is not found by either helper.
  EXPECT_FALSE(FileFound(QString()));
  EXPECT_FALSE(FileExists(QString()));
}

}  // namespace
