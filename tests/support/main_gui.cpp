/*
 * Test entry for widget tests: QApplication exists before any test makes a widget.
 */
#include <QApplication>

#include "tests/support/runtests.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return testing_support::runAllTests();
}
