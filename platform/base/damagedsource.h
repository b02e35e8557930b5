#pragma once

namespace varelune::base {

// The exit status with which a decoder of Plugins/ (wvunpack, TtaEnc -d)
// says that its source failed the checks its format carries (a CRC, the
// block indices, the sample count the file states): the data is damaged,
// and no output was kept. Its other failures end with 1.
inline constexpr int kExitSourceDamaged = 3;

}  // namespace varelune::base
