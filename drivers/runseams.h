#pragma once

#include <QString>

#include <cstdint>

namespace varelune {
class CommandLine;
}

namespace varelune::drivers {

// What one routine reports back to a driver. A routine that already told
// the user why it failed (its own tray notice) says so, so that the driver
// does not add its general failure notice on top.
struct StepResult {
  bool ok = true;
  bool noticeShown = false;

  static StepResult done() { return {true, false}; }
  static StepResult failed(bool noticeShown = false) { return {false, noticeShown}; }
};

// How a run ended: a completed run shows the success notice; a run with a
// failed file does not; a stopped run says that it was stopped and how many
// files it made, never that it succeeded.
enum class RunEnd { Completed, Failed, Stopped };

// The outcome of one run, in one place: the run records every failure it
// meets (a refused name, an outside decoder, an encoder routine), every
// file it made and its own end; the stop command records the stop the
// moment it is pressed, so that no end read after it says "completed". The
// window reads it when it ends the run, also from its stop command; the end
// notice waits for the run's own end, when what was made is known.
class RunOutcome {
 public:
  void fail() { failed_ = true; }
  void stop() { stopped_ = true; }
  void fileMade() { ++made_; }
  // The run has done all it will do: nothing is made or fails after this.
  void finish() { finished_ = true; }
  bool failed() const { return failed_; }
  bool stopped() const { return stopped_; }
  bool finished() const { return finished_; }
  int made() const { return made_; }
  RunEnd end() const {
    if (stopped_) return RunEnd::Stopped;
    return failed_ ? RunEnd::Failed : RunEnd::Completed;
  }

 private:
  bool failed_ = false;
  bool stopped_ = false;
  bool finished_ = false;
  int made_ = 0;
};

// The ID3 panel's texts.
struct Id3Texts {
  QString title;    // txtTitre
  QString artist;   // txtArtiste
  QString album;    // txtAlbum
  QString year;     // txtAnnee
  QString comment;  // txtCommentaire
  QString genre;    // text of cmbGenra
};

// The options a run uses, read from the window when the run starts; the
// window's inputs stay locked until it ends.
struct RunSettings {
  int targetPosition = -1;  // list index of ComOutSet, -1 for none
  QString outputFolder;     // text of FilePath
  bool deleteTempWav = false;
  bool id3 = false;
  Id3Texts id3Texts;
};

// The batch list LvEn. Rows are 0-based; an out-of-range row reads as
// empty text and a write to it is ignored.
class BatchRows {
 public:
  virtual ~BatchRows() = default;
  virtual int rowCount() const = 0;
  virtual QString itemText(int row) const = 0;  // the source path
  virtual QString subItem1(int row) const = 0;
  virtual void setSubItem1(int row, const QString &text) = 0;
  virtual QString tag(int row) const = 0;
  virtual void setTag(int row, const QString &text) = 0;
};

// Run control: brackets, message pump, stop and notices. Everything runs
// on the window thread.
class RunControl {
 public:
  virtual ~RunControl() = default;
  virtual bool cancelled() const = 0;  // Cancelled
  virtual void pumpMessages() = 0;     // one message-pump step
  virtual void MakeOutputFolder() = 0;
  // The outcome stays the run's until its own EndConversion; the stop
  // command records its stop in it.
  virtual void BeginConversion(RunOutcome &outcome) = 0;
  virtual void EndConversion(const RunOutcome &outcome) = 0;
  virtual void setStopEnabled(bool enabled) = 0;  // CmdWavStop.Enabled
  virtual void ShowTrayBalloon(const QString &message, const QString &title) = 0;
};

// The encoder routines, each (input path, output path). EncodeAac also
// makes MP4 and M4A, chosen by the output's extension.
class Encoders {
 public:
  virtual ~Encoders() = default;
  virtual StepResult EncodeMp3(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeApe(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeMpc(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeOgg(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeFlac(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeAac(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeWv(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeTta(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeOfr(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeWma(const QString &input, const QString &output) = 0;
  virtual StepResult EncodeShn(const QString &input, const QString &output) = 0;
  virtual StepResult EncodePac(const QString &input, const QString &output) = 0;

  // The item about to be made: its source (which every notice of the item
  // names) and the target it is made for (whose limits the routines check
  // before an encoder runs, also when they decode for it).
  virtual void beginItem(const QString & /*source*/, const char * /*target*/) {}

  // Decoding to a WAV file.
  virtual StepResult DecodeToWav(const QString &source, const QString &wav) = 0;
  // m_cMACAudio: ApeFileName = apeFile, WavFileName = wavFile, Decompress.
  virtual StepResult DecompressApe(const QString &apeFile, const QString &wavFile) = 0;
  // Runs an outside decoder and waits, serving the window meanwhile; a stop
  // ends it and it keeps nothing. Done only when it exited with 0.
  virtual StepResult RunAndWait(const varelune::CommandLine &commandLine) = 0;

  // ID3 version 1 tag and genre list.
  virtual bool WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                             const QString &album, const QString &year, const QString &comment,
                             std::uint8_t genre) = 0;
  virtual std::uint8_t GenreIndex(const QString &name) const = 0;
};

// Everything one run works with.
struct RunContext {
  BatchRows &rows;
  RunControl &control;
  Encoders &encoders;
  RunSettings settings;
};

}  // namespace varelune::drivers
