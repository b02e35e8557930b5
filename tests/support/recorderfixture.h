#pragma once

// A test that runs tests/bin/argrecorder: a temporary folder, the record
// file the recorder writes each run to, and none of the recorder's settings
// left in the environment afterwards.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/shell/commandline.h"
#include "tests/support/paths.h"
#include "tests/tools/argrecorder.h"

namespace testing_support {

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    record = dir.filePath(QStringLiteral("record"));
    qputenv(kArgRecorderOut, QFile::encodeName(record));
  }
  void TearDown() override {
    for (const char *name : {kArgRecorderOut, kArgRecorderStdin, kArgRecorderFds, kArgRecorderCwd,
                             kArgRecorderExit, kArgRecorderSleepMs})
      qunsetenv(name);
  }
  // The recorder by its path in the build.
  varelune::CommandLine recorder() const {
    return varelune::CommandLine(testBinary(QStringLiteral("argrecorder")));
  }

  QTemporaryDir dir;
  QString record;
};

}  // namespace testing_support
