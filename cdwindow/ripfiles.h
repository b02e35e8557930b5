#pragma once

#include <QString>

#include <cstdint>

#include "cdwindow/ripformats.h"
#include "cdwindow/riptypes.h"
#include "drivers/outputplan.h"
#include "platform/base/fd.h"
#include "platform/base/pendingwav.h"

namespace varelune::cdwindow {

// The names of one rip: each track's safe name in the output folder, a
// later track of the same name with " (2)", " (3)" .... The WAV file that a
// target other than WAV is made from has no name of its own here: it is a
// temporary of the rip beside the output (RipWavFile::openTemporary).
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

// A PCM WAV file as the rip writes it (44100 Hz whatever the stream says:
// CD audio), with the sizes of the bytes actually written. It is written
// under a temporary name: the WAV target's output takes its final name only
// when finished, so an older file of that name is replaced only by a whole
// one; the WAV a target is made from stays a temporary of the rip's (hidden,
// marked, swept after a hard end) until it is discarded.
class RipWavFile {
 public:
  // The WAV target's output at `path`.
  bool open(const QString &path, int channels, int bits);
  // The WAV another target is made from, in the folder of `output`.
  bool openTemporary(const QString &output, int channels, int bits);
  bool write(const char *data, std::uint32_t length);
  // Whole: the output under its name, or the temporary closed at path().
  bool finish();
  QString path() const;
  // The finished temporary under a name no hidden file has, for a reader in
  // this process that finds no hidden file (the APE codec's wrapper); valid
  // until discard().
  QString pathForThisProcess();
  void discard();

 private:
  base::PendingWav file_;
  base::UniqueFd reader_;
  bool temporary_ = false;
};

// The output of a track counts as made when it exists and is not empty.
bool outputMade(const QString &path);

}  // namespace varelune::cdwindow
