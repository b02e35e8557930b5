#pragma once

// What the runs of the main window with the build's real encoders share:
// the program folder, the tray that records the notices, a scratch folder
// and the notices' words; for runs that may end the program, the message
// boxes and the program's end as well.
#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "common/tray.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/notifyicon.h"
#include "platform/shell/terminate.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

inline QString endNotice() {
  return QString::fromUtf8("檔案轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！");
}
inline QString errorWord() {
  return QString::fromUtf8("錯誤");
}

// The body of a helper process's test: the window, in a process of its own,
// runs the one item that `variable` names ("source|target|folder|file")
// through its own boxes and start button until a signal ends the process.
inline void runUntilEnded(const char *variable) {
  const QByteArray spec = qgetenv(variable);
  ASSERT_FALSE(spec.isEmpty());
  const QList<QByteArray> parts = spec.split('|');
  ASSERT_EQ(parts.size(), 4);
  ASSERT_TRUE(useBuildsProgramFolder());
  RecordingTray tray;
  ASSERT_TRUE(addTrayIconFor(tray));
  varelune::mainwindow::FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, parts[0].toInt());
  window.selectEntry(window.ComOutSet, parts[1].toInt());
  window.FilePath->setText(QString::fromUtf8(parts[2]));
  window.AddSingleFile(QString::fromUtf8(parts[3]));
  window.CmdWavStart->click();
  for (;;) pause();  // a run that ended before the signal must not look like one cut short
}

// Base is ::testing::Test or ::testing::TestWithParam<...>.
template <class Base>
class WindowRunFixture : public Base {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(useBuildsProgramFolder()); }
  void SetUp() override { ASSERT_TRUE(addTrayIconFor(tray)); }
  void TearDown() override {
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
    varelune::setTrayShell(nullptr);
  }

  QString outFolder() const { return dir.path() + QStringLiteral("/out"); }
  std::string shown() const { return tray.messages().join(QLatin1Char('\n')).toStdString(); }

  // One run of one file through the window's own boxes and start button,
  // into outFolder(); the tray then holds that run's notices only. True
  // when the window offers the start button again afterwards.
  bool runOne(int sourcePosition, int targetPosition, const QString &source) {
    varelune::mainwindow::FrmMain window;
    prepareRun(window, sourcePosition, targetPosition, {source});
    tray.notices.clear();
    window.CmdWavStart->click();
    return window.CmdWavStart->isEnabled();
  }

  // The window shown with its boxes set for a run of `sources` into outFolder().
  void prepareRun(varelune::mainwindow::FrmMain &window, int sourcePosition, int targetPosition,
                  const QStringList &sources) {
    window.show();
    window.selectEntry(window.ComIntSet, sourcePosition);
    window.selectEntry(window.ComOutSet, targetPosition);
    window.FilePath->setText(outFolder());
    for (const QString &source : sources) window.AddSingleFile(source);
  }

  QTemporaryDir dir;
  RecordingTray tray;
};

// A run that may end the program: its message boxes are answered from
// `boxes` and recorded, and the program's end is thrown as
// varelune::ProgramTerminated.
template <class Base>
class EndingRunFixture : public WindowRunFixture<Base> {
 protected:
  void SetUp() override {
    WindowRunFixture<Base>::SetUp();
    boxes.install();
    varelune::throwTerminateForTests();
  }
  void TearDown() override {
    varelune::setTerminateHandler({});
    RecordingBoxes::uninstall();
    WindowRunFixture<Base>::TearDown();
  }

  RecordingBoxes boxes;
};
