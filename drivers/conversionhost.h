#pragma once

#include <QString>

#include <cstdint>

namespace varelune {
class CommandLine;
}

namespace varelune::drivers {

// What one routine of the main window reports back to a driver. A routine
// that already told the user why it failed (its own tray notice) says so, so
// that the driver does not add its general failure notice on top.
struct StepResult {
  bool ok = true;
  bool noticeShown = false;

  static StepResult done() { return {true, false}; }
  static StepResult failed(bool noticeShown = false) { return {false, noticeShown}; }
};

// How a run ended, for EndConversion: a completed run shows the success
// notice; a run with a failed file does not; a stopped run has already had
// its end notice from the stop command, so the second end shows none.
enum class RunEnd { Completed, Failed, Stopped };

// The ID3 panel's texts as they stand at the moment of use.
struct Id3Texts {
  QString title;    // txtTitre
  QString artist;   // txtArtiste
  QString album;    // txtAlbum
  QString year;     // txtAnnee
  QString comment;  // txtCommentaire
  QString genre;    // text of cmbGenra
};

// The main window as the conversion drivers see it. FrmMain implements it;
// tests implement it with a recorder. Everything runs on the window thread.
// Rows are 0-based (row 0 is the list's first item); an out-of-range row
// reads as empty text and a write to it is ignored.
class ConversionHost {
 public:
  virtual ~ConversionHost() = default;

  // Batch list LvEn.
  virtual int rowCount() const = 0;
  virtual QString itemText(int row) const = 0;  // the source path
  virtual QString subItem1(int row) const = 0;
  virtual void setSubItem1(int row, const QString &text) = 0;
  virtual QString tag(int row) const = 0;
  virtual void setTag(int row, const QString &text) = 0;

  // Options, read at the moment of use.
  virtual int targetPosition() const = 0;        // list index of ComOutSet, -1 for none
  virtual QString outputFolderText() const = 0;  // text of FilePath
  virtual bool deleteTempWavTicked() const = 0;  // ChkDelWav has the value 1
  virtual bool id3Ticked() const = 0;            // ChkID3 has the value 1
  virtual Id3Texts id3Texts() const = 0;

  // Run state.
  virtual bool cancelled() const = 0;  // Cancelled
  virtual void pumpMessages() = 0;     // one message-pump step
  virtual void MakeOutputFolder() = 0;
  virtual void BeginConversion() = 0;
  virtual void EndConversion(RunEnd how) = 0;
  virtual void setStopEnabled(bool enabled) = 0;  // CmdWavStop.Enabled

  // Encoder routines, each (input path, output path). EncodeAac also makes
  // MP4 and M4A, chosen by the output's extension.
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

  // Decoding to a temporary WAV.
  virtual StepResult DecodeToWav(const QString &source, const QString &wav) = 0;
  // m_cMACAudio: ApeFileName = apeFile, WavFileName = wavFile, Decompress.
  virtual bool DecompressApe(const QString &apeFile, const QString &wavFile) = 0;
  // Runs an outside program and waits; its exit status, -1 when it could
  // not be started.
  virtual int RunAndWait(const varelune::CommandLine &commandLine) = 0;

  // ID3 version 1 tag and genre list.
  virtual bool WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                             const QString &album, const QString &year, const QString &comment,
                             std::uint8_t genre) = 0;
  virtual std::uint8_t GenreIndex(const QString &name) const = 0;

  // The notice sink.
  virtual void ShowTrayBalloon(const QString &message, const QString &title) = 0;
};

}  // namespace varelune::drivers
