#include "common/outputfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

TEST(OutputFolder, AMissingFolderIsMadeOneLevelAndNothingElseIsTouched) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("there"))));
  QFile file(dir.filePath(QStringLiteral("a file")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write("kept"), 4);
  file.close();

  const struct {
    const char *name;  // below the temporary folder; nullptr: the empty path
    bool madeOrThere;
  } cases[] = {
      {"there", true},       {"new", true},
      {"with blank/", true},                             // a trailing "/" names the same folder
      {"中文 資料夾", true}, {"missing/parent", false},  // one level only
      {"a file", false},                                 // a file of that name stays a file
      {nullptr, false},
  };
  for (const auto &c : cases) {
    const QString path = c.name ? dir.filePath(QString::fromUtf8(c.name)) : QString();
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(makeOutputFolder(path), c.madeOrThere);
    EXPECT_EQ(isFolder(path), c.madeOrThere);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

}  // namespace
