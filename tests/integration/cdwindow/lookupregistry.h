#pragma once

// The lookup control registered, as its installer registers it, in a
// registration store inside a folder of the test program's own.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace cdwindow_testing {

inline void registerLookupControl(const QTemporaryDir &folder) {
  ASSERT_TRUE(folder.isValid());
  qputenv("VARELUNE_COM_REGISTRY", folder.filePath(QStringLiteral("com-registry.reg")).toUtf8());
  const auto reg =
      testing_support::run(testing_support::buildDir() + QStringLiteral("/regdiscora"),
                           {testing_support::buildDir() + QStringLiteral("/libDiscora.so")});
  ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
}

}  // namespace cdwindow_testing
