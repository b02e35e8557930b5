#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testing_support {

// One audio track of a test disc.
struct ImageTrack {
  int frames = 150;  // 1/75 s each; 2352 bytes of 16-bit stereo 44.1 kHz
  QString title;     // CD-Text, written into the cue when not empty
  QString performer;
};

enum class DataTrack { None, First, Last };

struct DiscImageSpec {
  QList<ImageTrack> tracks;  // the audio tracks, in order
  QString title;             // the disc's CD-Text
  QString performer;
  DataTrack data = DataTrack::None;
  int dataFrames = 300;
  bool noise = false;                     // white noise instead of tones
  QString name = QStringLiteral("disc");  // <name>.cue and <name>.bin
};

// A disc image as its cue describes it.
struct DiscImage {
  bool ok = false;
  QString error;
  QString cuePath;
  QString binPath;
  // The TOC: every track's start (the data track too) in frames with the
  // 150-frame lead-in counted, then the lead-out.
  QList<int> offsets;
  QList<int> dataTracks;      // the 1-based numbers of data tracks
  QList<QByteArray> samples;  // per track, the PCM bytes in the bin (empty for data)

  int trackCount() const { return int(offsets.size()) - 1; }
  // "150 1234 ... leadout", the form the lookup control uses.
  QString tocText() const;
  // The CDDB disc id of the offsets, 8 lower-case hex digits.
  QString discId() const;
};

// Writes <folder>/<name>.bin and <name>.cue: the audio tracks as distinct
// tones (or noise), an optional MODE1/2352 data track first or last (a last
// one in a second session, after the 11400-frame gap), CD-Text as
// TITLE/PERFORMER lines, up to 99 tracks.
DiscImage makeDiscImage(const QString &folder, const DiscImageSpec &spec);

// A spec of `count` audio tracks of `frames` frames each, no CD-Text.
DiscImageSpec plainDisc(int count, int frames = 150);

// The CDDB disc id of track offsets and lead-out (frames, lead-in counted).
QString cddbDiscId(const QList<int> &offsets);

}  // namespace testing_support
