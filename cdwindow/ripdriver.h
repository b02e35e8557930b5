#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "cdwindow/ripformats.h"
#include "cdwindow/riptypes.h"
#include "platform/shell/process.h"

namespace varelune {
class CommandLine;
}

namespace varelune::cdwindow {

// The ID3 version 1 tag written into every MP3 the rip makes.
struct RipTags {
  bool write = false;  // ChkID3
  QString title, artist, album, year, comment;
  std::uint8_t genre = 255;
};

struct RipRequest {
  QString folder;  // the output folder as the box holds it once the rip began
  int drive = 0;
  RipOptions options;
  RipTags tags;
  std::vector<RipTrack> tracks;
};

enum class RipOutcome { Finished, Cancelled, Failed };

// The CD's decode streams (BASS_CD_StreamCreate with decode-only and
// free-old, and the channel calls on it).
class RipSource {
 public:
  static constexpr std::uint32_t kReadFailed = 0xFFFFFFFF;
  virtual ~RipSource() = default;
  virtual std::uint32_t open(int drive, int track) = 0;  // 0: not opened
  virtual bool format(std::uint32_t stream, int &channels, bool &eightBit) = 0;
  virtual bool active(std::uint32_t stream) = 0;
  // Bytes read, or kReadFailed.
  virtual std::uint32_t read(std::uint32_t stream, char *buffer, std::uint32_t length) = 0;
  virtual std::uint64_t position(std::uint32_t stream) = 0;
  virtual std::uint64_t length(std::uint32_t stream) = 0;
  // Also ends an encoder fed from the stream, waiting for its program.
  virtual void free(std::uint32_t stream) = 0;
};

// What makes the outputs: piped encoders on a stream, outside programs on a
// WAV file, the APE wrapper and the WMA encoder.
class RipEncoders {
 public:
  virtual ~RipEncoders() = default;
  virtual std::uint32_t startPiped(std::uint32_t stream, const CommandLine &line) = 0;
  // Before the stream is freed: ends the encoder so that it keeps nothing of
  // what it wrote (its output is not committed).
  virtual void abandonPiped(std::uint32_t stream, std::uint32_t encoder) = 0;
  // After the stream was freed: the program ended with success.
  virtual bool pipedSucceeded(std::uint32_t encoder) = 0;
  virtual ExitStatus runAndWait(const CommandLine &line) = 0;
  // The line's program is there to be run.
  virtual bool programPresent(const CommandLine &line) = 0;
  // Replaces an older `ape` only with a whole new file.
  virtual bool compressApe(const QString &wav, const QString &ape, int level) = 0;
  virtual std::uint32_t openWma(int bitRate, const QString &path) = 0;
  virtual bool writeWma(std::uint32_t encoder, const char *buffer, std::uint32_t length) = 0;
  // Completes the file; false when it could not be written whole.
  virtual bool closeWma(std::uint32_t encoder) = 0;
  // Ends the encoder without a file.
  virtual void abandonWma(std::uint32_t encoder) = 0;
};

// How the rip reaches the window: EncProg, LabCD(15), notices, the message
// pump and the stop request (the start button's caption).
class RipObserver {
 public:
  virtual ~RipObserver() = default;
  virtual void notice(const QString &message) = 0;
  virtual void setProgressBar(int value) = 0;
  virtual void setProgressLabel(const QString &text) = 0;
  // One pump of pending window messages; a stop click arrives here.
  virtual void pumpMessages() = 0;
  virtual bool stopAsked() = 0;
  // The WMA rip's stream, which the status timer reads like a playing one
  // (0 when it is freed).
  virtual void ripStreamChanged(std::uint32_t) {}
  virtual void encoderStarting(const CommandLine &) {}
};

QString cannotReadDeviceNotice();  // "Varelune 2005 無法讀取來源裝置..."
QString ripErrorNotice();          // "Varelune 2005 在轉換檔案時發生錯誤..."

// The rip of the ticked tracks into every target but WMA (CmdConvert), and
// into WMA (CmdConvertWma). The form does the checks and the brackets
// around it; the outcome chooses the end. A read error ends the rip; a
// track that cannot be made is reported with its file (and the cause where
// it is known), leaves nothing, and the rip goes on: its end is then
// Failed, never Finished. An older output is replaced only by a whole new
// one; a stopped track leaves nothing, and an older file of its name stays.
RipOutcome ripTracks(const RipRequest &request, RipSource &source, RipEncoders &encoders,
                     RipObserver &observer);
RipOutcome ripTracksToWma(const RipRequest &request, RipSource &source, RipEncoders &encoders,
                          RipObserver &observer);

}  // namespace varelune::cdwindow
