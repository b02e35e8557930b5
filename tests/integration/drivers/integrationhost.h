#pragma once

#include "common/cmacaudiosimple.h"
#include "drivers/conversionhost.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace drivers_integration {

using varelune::drivers::RunEnd;
using varelune::drivers::StepResult;

// The main window as far as the drivers reach it, over the real encoder
// routines (the widget-free engine of the main window), the real APE codec
// wrapper, processes, ID3 tags and genres. The batch list and the options
// are plain fields; notices and the end of the run are recorded.
class IntegrationHost : public varelune::drivers::ConversionHost,
                        public varelune::mainwindow::EncoderObserver {
 public:
  IntegrationHost();
  ~IntegrationHost() override;

  // Loads the audio libraries of the program folder once per process.
  static bool loadAudioLibraries(QString &message);

  std::vector<QStringList> rows;  // text, sub-item 1, Tag
  int target = 0;
  QString outputFolder;
  bool deleteTemp = false;
  bool id3 = false;
  varelune::drivers::Id3Texts texts;
  QStringList notices;
  QList<RunEnd> ends;

  // ConversionHost
  int rowCount() const override { return static_cast<int>(rows.size()); }
  QString itemText(int row) const override { return cell(row, 0); }
  QString subItem1(int row) const override { return cell(row, 1); }
  void setSubItem1(int row, const QString &text) override { setCell(row, 1, text); }
  QString tag(int row) const override { return cell(row, 2); }
  void setTag(int row, const QString &text) override { setCell(row, 2, text); }
  int targetPosition() const override { return target; }
  QString outputFolderText() const override { return outputFolder; }
  bool deleteTempWavTicked() const override { return deleteTemp; }
  bool id3Ticked() const override { return id3; }
  varelune::drivers::Id3Texts id3Texts() const override { return texts; }
  bool cancelled() const override { return false; }
  void pumpMessages() override;
  void MakeOutputFolder() override;
  void BeginConversion() override {}
  void EndConversion(RunEnd how) override { ends << how; }
  void setStopEnabled(bool) override {}
  StepResult EncodeMp3(const QString &in, const QString &out) override;
  StepResult EncodeApe(const QString &in, const QString &out) override;
  StepResult EncodeMpc(const QString &in, const QString &out) override;
  StepResult EncodeOgg(const QString &in, const QString &out) override;
  StepResult EncodeFlac(const QString &in, const QString &out) override;
  StepResult EncodeAac(const QString &in, const QString &out) override;
  StepResult EncodeWv(const QString &in, const QString &out) override;
  StepResult EncodeTta(const QString &in, const QString &out) override;
  StepResult EncodeOfr(const QString &in, const QString &out) override;
  StepResult EncodeWma(const QString &in, const QString &out) override;
  StepResult EncodeShn(const QString &in, const QString &out) override;
  StepResult EncodePac(const QString &in, const QString &out) override;
  StepResult DecodeToWav(const QString &source, const QString &wav) override;
  bool DecompressApe(const QString &apeFile, const QString &wavFile) override;
  int RunAndWait(const varelune::CommandLine &commandLine) override;
  bool WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                     const QString &album, const QString &year, const QString &comment,
                     std::uint8_t genre) override;
  std::uint8_t GenreIndex(const QString &name) const override;
  void ShowTrayBalloon(const QString &message, const QString &title) override;

  // EncoderObserver
  void setProgressBar(int) override {}
  void setProgressLabel(const QString &) override {}
  void notice(const QString &message) override { notices << message; }

 private:
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString &text);

  varelune::mainwindow::EncoderEngine engine_;
  std::unique_ptr<cMACAudioSimple> wrapper_;
};

}  // namespace drivers_integration
