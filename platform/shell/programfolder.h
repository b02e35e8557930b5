#pragma once

#include <QString>

namespace varelune {

// The folder of the running program (/proc/self/exe), without a trailing
// "/". The audio libraries, libDiscora.so and Plugins/ live there.
QString programFolder();
// Tests run from tests/bin and point this at the build folder; empty resets.
void setProgramFolder(const QString &folder);

}  // namespace varelune
