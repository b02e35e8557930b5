/*
 * Test entry without widgets: Qt core application first, then GoogleTest's flags, then
 * runAllTests.
 */
#include <QCoreApplication>

#include "tests/support/runtests.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return testing_support::runAllTests();
}
