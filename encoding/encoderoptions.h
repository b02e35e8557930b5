#pragma once

namespace varelune::encoding {

// The options panel as the encoder routines read it at the moment of a
// call: selected positions (0 = first entry, -1 = none) and ticks.
struct EncoderOptions {
  int channelMode = 0;      // ComWav1
  int constantBitRate = 0;  // ComWav2
  int quality = 0;          // ComWav3, the list of the current target
  int sampleRate = 0;       // ComWav4
  bool copyright = false;   // ChkCopyright
  bool original = false;    // ChkOriginal
  bool crc = false;         // ChkCRC
};

}  // namespace varelune::encoding
