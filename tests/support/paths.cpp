/*
 * Test paths built from the build and source folders that the VARELUNE_BUILD_DIR and
 * VARELUNE_SOURCE_DIR string macros fix at compile time.
 */
#include "tests/support/paths.h"

namespace testing_support {

QString buildDir() {
  return QStringLiteral(VARELUNE_BUILD_DIR);
}
QString sourceDir() {
  return QStringLiteral(VARELUNE_SOURCE_DIR);
}
QString pluginsDir() {
  return buildDir() + QStringLiteral("/Plugins");
}
QString testBinary(const QString &name) {
  return buildDir() + QStringLiteral("/tests/bin/") + name;
}

}  // namespace testing_support
