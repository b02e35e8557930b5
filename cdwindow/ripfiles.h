#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

#include "cdwindow/ripdriver.h"
#include "drivers/outputplan.h"

namespace varelune::cdwindow {

// The files of one track: the output and the WAV file the rip writes (the
// output itself for the WAV target, empty for piped and WMA targets).
struct TrackFiles {
  QString output;
  QString wav;
};

// The names of one rip: each track's safe name in the output folder, a
// later track of the same name with " (2)", " (3)" ..., and a temporary WAV
// that never takes the name of a file from before the rip.
class RipNames {
 public:
  explicit RipNames(const QString &folder);
  TrackFiles plan(const RipTarget &target, const RipTrack &track);

  // "音軌 " and the track number from 1: the name of a track whose text
  // leaves nothing usable.
  static QString defaultTrackText(int trackNumber);

 private:
  QString prefix_;
  drivers::OutputPlanner planner_;
};

// The output folder with one separator before a file name ("/" stays "/").
QString folderPrefix(const QString &folder);

// A PCM WAV file as the rip writes it: the 44-byte header first, the data,
// then the sizes of the bytes actually written. A pending file is written
// under a temporary name and replaces its final name only when finished.
class RipWavFile {
 public:
  RipWavFile() = default;
  ~RipWavFile();
  RipWavFile(const RipWavFile &) = delete;
  RipWavFile &operator=(const RipWavFile &) = delete;

  bool open(const QString &path, bool pending, int channels, int bits);
  bool write(const char *data, std::uint32_t length);
  bool finish();
  void discard();

 private:
  QFile file_;
  QString final_;
  bool pending_ = false;
  int channels_ = 2;
  int bits_ = 16;
  std::uint64_t written_ = 0;
};

// The output of a track counts as made when it exists and is not empty.
bool outputMade(const QString &path);
void removeFile(const QString &path);

}  // namespace varelune::cdwindow
