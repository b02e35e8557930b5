#pragma once

#include "common/cmacaudiosimple.h"
#include "drivers/runseams.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace drivers_integration {

using varelune::cMACAudioSimple;
using varelune::drivers::RunEnd;
using varelune::drivers::StepResult;

// The main window as far as the drivers reach it, over the real encoder
// routines (the widget-free engine of the main window) with the real APE
// codec wrapper. The batch list and the options are plain fields; notices
// and the end of the run are recorded.
class IntegrationHost : public varelune::drivers::BatchRows,
                        public varelune::drivers::RunControl,
                        public varelune::mainwindow::EncoderObserver {
 public:
  IntegrationHost();
  ~IntegrationHost() override;

  // Loads the audio libraries of the program folder once per process.
  static bool loadAudioLibraries(QString &message);
  // The build as the program folder, with its audio libraries loaded; a
  // failure is logged.
  static bool useBuildsProgramFolder();

  std::vector<QStringList> rows;  // text, sub-item 1, Tag
  int target = 0;
  QString outputFolder;
  bool deleteTemp = false;
  bool id3 = false;
  varelune::drivers::Id3Texts texts;
  QStringList notices;
  QList<RunEnd> ends;

  // A run over this host and its engine, with the settings as they stand.
  varelune::drivers::RunContext context();

  // BatchRows
  int rowCount() const override { return static_cast<int>(rows.size()); }
  QString itemText(int row) const override { return cell(row, 0); }
  QString subItem1(int row) const override { return cell(row, 1); }
  void setSubItem1(int row, const QString &text) override { setCell(row, 1, text); }
  QString tag(int row) const override { return cell(row, 2); }
  void setTag(int row, const QString &text) override { setCell(row, 2, text); }

  // RunControl
  bool cancelled() const override { return false; }
  void pumpMessages() override;
  void MakeOutputFolder() override;
  void BeginConversion(varelune::drivers::RunOutcome &) override {}
  void EndConversion(const varelune::drivers::RunOutcome &outcome) override {
    ends << outcome.end();
  }
  void setStopEnabled(bool) override {}
  void ShowTrayBalloon(const QString &message, const QString &title) override;

  // EncoderObserver
  void setProgressBar(int) override {}
  void setProgressLabel(const QString &) override {}
  void notice(const QString &message) override { notices << message; }

 private:
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString &text);

  std::unique_ptr<cMACAudioSimple> wrapper_;
  varelune::mainwindow::EncoderEngine engine_;
};

}  // namespace drivers_integration
