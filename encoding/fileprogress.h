#pragma once

#include <QString>

#include <cstdint>

namespace varelune::encoding {

// Progress of one file: (100 / length) * position rounded to one decimal;
// the bar gets it as a whole number, the label as "45.2 %" or "46 %". Both
// windows show an encode's and a rip's progress so.
struct FileProgress {
  int bar = 0;
  QString label;
};
bool fileProgress(std::uint64_t length, std::uint64_t position, FileProgress &progress);

}  // namespace varelune::encoding
