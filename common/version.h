#pragma once

namespace varelune {

// True only on the NT family with major version 5 (see GetVersionExA).
bool IsWindowsNT5();

}  // namespace varelune
