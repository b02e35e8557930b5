#pragma once

#include "drivers/runseams.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace drivers_test {

using varelune::drivers::Id3Texts;
using varelune::drivers::RunEnd;
using varelune::drivers::StepResult;

// A main window that records what the drivers ask of it, in a temporary
// folder of real files. Its routines write real files, so the drivers'
// checks on outputs see what they would see with the real encoders. Paths in
// the record are shown relative to the folder's root ("/in/a.ogg").
class RecordingHost : public varelune::drivers::BatchRows,
                      public varelune::drivers::RunControl,
                      public varelune::drivers::Encoders {
 public:
  struct Row {
    QString text, subItem1, tag;
  };

  RecordingHost();

  // The root of the test's file tree; path("/in/a.ogg") is a real path.
  QString path(const QString &relative) const { return root_.path() + relative; }
  QString shown(QString text) const { return text.replace(root_.path(), QString()); }
  // Adds a row whose source file is made with `content`.
  void addSource(const QString &relative, const QByteArray &content = "audio data");
  void addRowWithoutFile(const QString &relative);

  // Settings.
  std::vector<Row> rows;
  int target = 0;
  QString outputFolder;  // text of FilePath; set to path("/out") by default
  bool deleteTemp = false;
  bool id3 = false;
  Id3Texts texts{QStringLiteral("T"),    QStringLiteral("A"), QStringLiteral("L"),
                 QStringLiteral("2005"), QStringLiteral("C"), QStringLiteral("Rock")};
  // Routines ("EncodeMp3", "DecodeToWav", ...) that fail; with own notice or not.
  QStringList failing;
  bool failWithOwnNotice = true;
  // Routines that succeed but leave an empty file.
  QStringList leavesEmptyOutput;
  // Called after each routine with its name and input, e.g. to press stop.
  std::function<void(const QString &routine, const QString &input)> afterRoutine;
  std::function<void()> onPump;

  // A run over this host, with the settings as they stand.
  varelune::drivers::RunContext context();

  // The stop command: Cancelled, recorded in the run's outcome.
  void pressStop();

  // What happened.
  QStringList calls;    // routines and writes, in order
  QStringList notices;  // tray notices, in order
  QStringList items;    // "a.wav TTA": each item begun, in order
  int endNotices() const;

  // The outcome the last run ended with, and the files it made.
  RunEnd lastEnd = RunEnd::Completed;
  int lastMade = -1;

  // BatchRows
  int rowCount() const override { return static_cast<int>(rows.size()); }
  QString itemText(int row) const override;
  QString subItem1(int row) const override;
  void setSubItem1(int row, const QString &text) override;
  QString tag(int row) const override;
  void setTag(int row, const QString &text) override;
  // RunControl
  bool cancelled() const override { return cancelled_; }
  void pumpMessages() override;
  void MakeOutputFolder() override;
  void BeginConversion(varelune::drivers::RunOutcome &outcome) override;
  void EndConversion(const varelune::drivers::RunOutcome &outcome) override;
  void setStopEnabled(bool enabled) override;
  void ShowTrayBalloon(const QString &message, const QString &title) override;

  // Encoders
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
  StepResult DecompressApe(const QString &apeFile, const QString &wavFile) override;
  StepResult RunAndWait(const varelune::CommandLine &commandLine) override;
  void beginItem(const QString &source, const char *target) override {
    items << source.section(QLatin1Char('/'), -1) + QLatin1Char(' ') +
                 QString::fromLatin1(target ? target : "-");
  }
  bool WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                     const QString &album, const QString &year, const QString &comment,
                     std::uint8_t genre) override;
  std::uint8_t GenreIndex(const QString &name) const override;

  static const QString kEndNotice;
  static const QString kOwnNotice;

 private:
  // Reads `in` and writes `out` as a real routine would; the result.
  StepResult routine(const QString &name, const QString &in, const QString &out);
  bool validRow(int row) const { return row >= 0 && row < rowCount(); }

  QTemporaryDir root_;
  bool cancelled_ = false;
  bool stopEnabled_ = false;
  varelune::drivers::RunOutcome *outcome_ = nullptr;
};

}  // namespace drivers_test
