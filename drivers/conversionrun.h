#pragma once

#include "drivers/formats.h"
#include "drivers/outputplan.h"
#include "drivers/runseams.h"

#include <QString>

#include <optional>
#include <vector>

namespace varelune {
class CommandLine;
}

namespace varelune::drivers {

inline constexpr const char *kTitle = "Varelune 2005";
inline constexpr const char *kFailureNotice =
    "Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...";
inline constexpr const char *kWavToWavNotice = "Wav TO Wav 是同一種格式，無法相互轉換。";

// The outside decoder's command line for one row.
CommandLine decoderCommandLine(const SourceFormat &source, const QString &sourcePath,
                               const QString &wavPath);

// One run of one driver: the template that all fifteen drivers share, with
// the source table's row deciding the pass and the branches.
class ConversionRun {
 public:
  ConversionRun(const RunContext &context, const SourceFormat *source);

  // The whole run of the source's driver.
  void convert();

  // The parts, for the designed names that call one of them alone.
  void prepare();             // reads the batch list (sources, row count)
  void preDecode();           // the pre-decoding pass of an in-process source
  void decodeOutside();       // every row by the outside decoder
  void adoptTemporaryWavs();  // a second stage started on its own
  void secondStage();         // encodes the temporary WAVs, deletes, ends

 private:
  struct Row {
    QString temporaryPath;  // written by this run's pass or decoder
    QString temporaryName;  // its designed name, which outputs are named from
    bool failed = false;
  };

  void openRun();
  void endRun();
  void itemLoop();
  bool convertRow(int row, int targetPosition);
  void directBranch(int row, const TargetFormat &target);
  void encodeFromPcmCopy(int row, const TargetFormat &target, const QString &source,
                         const QString &output);
  void wavInputBranch(int row, const TargetFormat &target);
  void encode(int row, const TargetFormat &target, const QString &input, const QString &output);
  bool decodeRow(int row, bool outputIsWav);
  QString planTemporary(int row, bool outputIsWav);
  void deleteTemporary(int row);
  void fail(int row, StepResult result = StepResult::failed());
  QString folderPrefix() const;

  BatchRows &list_;
  RunControl &control_;
  Encoders &encoders_;
  const RunSettings settings_;
  RunOutcome outcome_;
  const SourceFormat *source_;
  std::optional<OutputPlanner> planner_;
  std::vector<Row> rows_;
};

}  // namespace varelune::drivers
