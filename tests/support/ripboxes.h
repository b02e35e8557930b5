#pragma once

// The boxes and ticks of the rip page as the command lines read them, each
// with the enabled state the page gives it and the size of its list, all
// taken from the page's own tables.
#include <vector>

#include "cdwindow/ripformats.h"

namespace rip_boxes {

using varelune::cdwindow::RipOptions;
using varelune::cdwindow::RipPanel;
using varelune::cdwindow::RipTarget;

struct Box {
  const char *name;
  int RipOptions::*field;
  int size;
  bool RipPanel::*enabled;
};

struct Tick {
  const char *name;
  bool RipOptions::*field;
};

// A box the target loads no list into still holds what the last one put
// there; the longest list stands for it.
inline int mainListSize(const RipTarget &target) {
  std::size_t size = target.list.size();
  if (size == 0)
    for (const RipTarget &other : varelune::cdwindow::ripTargets())
      size = std::max(size, other.list.size());
  return static_cast<int>(size);
}

inline std::vector<Box> boxes(const RipTarget &target) {
  using namespace varelune::cdwindow;
  auto count = [](auto list) { return static_cast<int>(list.size()); };
  return {
      {"ComWav", &RipOptions::speed, count(ripSpeeds()), &RipPanel::speed},
      {"ComWav0", &RipOptions::bitRate, count(ripBitRates()), &RipPanel::bitRate},
      {"ComWav1", &RipOptions::main, mainListSize(target), &RipPanel::main},
      {"ComWav2", &RipOptions::sampleRate, count(ripSampleRates()), &RipPanel::sampleRate},
      {"ComWav3", &RipOptions::quality, count(ripQualities()), &RipPanel::quality},
      {"ComWav4", &RipOptions::maximumBitRate, count(ripBitRates()), &RipPanel::maximumBitRate},
  };
}

// ChkCopyright, ChkOriginal and ChkCRC, enabled together.
inline std::vector<Tick> ticks() {
  return {{"ChkCopyright", &RipOptions::copyright},
          {"ChkOriginal", &RipOptions::original},
          {"ChkCRC", &RipOptions::crc}};
}

}  // namespace rip_boxes
