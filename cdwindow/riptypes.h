#pragma once

// The plain data the rip's modules pass each other: the page's settings, a
// track of the list and the files of one track. Below the tables, the
// command lines, the file names and the driver, which all read them.

#include <QString>

namespace varelune::cdwindow {

// The rip page as the command lines read it: list positions (0 = first
// entry) and ticks, taken when a rip starts (the page is locked meanwhile).
struct RipOptions {
  int target = 0;                // ComCodeSet
  bool variableBitRate = false;  // MP3Mode2 chosen
  int bitRate = 0;               // ComWav0
  int maximumBitRate = 0;        // ComWav4
  int quality = 0;               // ComWav3
  int speed = 0;                 // ComWav
  int main = 0;                  // ComWav1, the target's own list
  int sampleRate = 0;            // ComWav2
  bool copyright = false;        // ChkCopyright
  bool original = false;         // ChkOriginal
  bool crc = false;              // ChkCRC
};

// One item of the track list as the rip reads it.
struct RipTrack {
  int position = 0;     // 1-based place in the list
  int trackNumber = 0;  // the disc's track, from 0 (the item's Tag)
  bool checked = false;
  QString text;
};

// The files of one track: the output and, for the WAV target, the WAV file
// the rip writes (the output itself); empty for the others.
struct TrackFiles {
  QString output;
  QString wav;
};

}  // namespace varelune::cdwindow
