#pragma once

// FLAC files as users meet them, made at test time with the flac program
// and edited here: tags and padding after the last frame, STREAMINFO that
// says other than the frames hold, frames of two formats in one file, and
// a stand-in for the flac program that stops writing.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <span>
#include <vector>

namespace testing_support::flac {

struct Tone {
  int rate = 44100;
  int channels = 2;
  int bits = 16;  // 16, 24 or 32
  double seconds = 1.0;
};

// A tone that uses every bit of its depth as a WAV file, and its FLAC made
// by the flac program; false when either could not be made.
bool make(const QString &wav, const QString &flac, const Tone &tone);

// One second of the stereo tone at 16, 24 and 32 bits, as WAV and FLAC,
// made once for the test program.
class Tones {
 public:
  static const Tones &get();
  QString wav(int bits) const;
  QString flac(int bits) const;
  bool made(int bits) const { return made_.count(bits) > 0; }

 private:
  Tones();
  QTemporaryDir folder_;
  std::map<int, bool> made_;
};

// STREAMINFO, the first metadata block as the flac program writes it.
quint64 statedSamples(const QByteArray &file);
void setStatedSamples(QByteArray &file, quint64 samples);
void setStatedRate(QByteArray &file, int rate);
void setStatedChannels(QByteArray &file, int channels);
void setStatedBits(QByteArray &file, int bits);
// An MD5 of all zeros: the file states none.
void clearSignature(QByteArray &file);
// One bit of the stated MD5 changed: no longer the samples'.
void spoilSignature(QByteArray &file);

// The bytes after the metadata blocks: the frames.
QByteArray frames(const QByteArray &file);
// Where each frame begins in the file, then the end of the last: a frame
// runs from its sync code to the first following sync code (or the end)
// over which its CRC-16 comes to 0.
std::vector<qsizetype> frameBounds(const QByteArray &file);

// What taggers and copies leave after the last frame.
QByteArray id3v1Tag();
QByteArray apeTag();
QByteArray zeroPadding();
// A tag whose bytes hold what looks like a frame header of another rate
// (its own check right), as a picture's bytes may.
QByteArray tagHoldingAFrameHeader();

// Each of them by name, for tables of cases.
struct Tail {
  const char *name;
  QByteArray (*bytes)();
};
std::span<const Tail> tails();

// A stand-in for the flac program, written into `folder`: it passes on the
// first `bytes` of what flac decodes (nothing with 0), then stops writing
// and waits, its output left open. Its process id is in pidFile(path).
QString writeHangingDecoder(const QString &folder, qint64 bytes);
QString pidFile(const QString &standIn);
// A stand-in that passes on the first `bytes` of what flac decodes (all of
// it with -1), closes its output, waits `lingerMs` and exits with 0.
QString writeEndingDecoder(const QString &folder, qint64 bytes, int lingerMs);
// The stand-in's process id once it has started (waits up to 30 s); -1.
qint64 standInPid(const QString &standIn);
// The process runs (not a zombie).
bool running(qint64 pid);

}  // namespace testing_support::flac
