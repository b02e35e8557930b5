#pragma once

#include <QString>

namespace testing_support {

// The build directory, which is the program folder (Media, the audio
// libraries, libDiscora.so, Plugins/).
QString buildDir();
QString sourceDir();
QString pluginsDir();
// A helper program of the tests, built into tests/bin.
QString testBinary(const QString &name);

}  // namespace testing_support
