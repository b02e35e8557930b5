#include <QApplication>
#include <QFont>
#include <QIcon>

#include <cstdio>

#include "app/cdwindowlauncher.h"
#include "app/displaycheck.h"
#include "app/qttranslations.h"
#include "controls/programicon.h"
#include "mainwindow/audiostart.h"
#include "mainwindow/frmmain.h"
#include "platform/ape/apeinfodialog.h"
#include "platform/shell/process.h"
#include "platform/shell/programfolder.h"
#include "platform/shell/trayicon.h"

// Media's exit status when there is no screen to show its windows on.
constexpr int kNoDisplayExitCode = 2;

int main(int argc, char **argv) {
  const QString noDisplay = varelune::app::missingDisplayMessage(argc, argv);
  if (!noDisplay.isEmpty()) {
    std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
    return kNoDisplayExitCode;
  }
  // Qt's own connection tells whether the server named answers: no second
  // one is made ahead of it.
  varelune::app::DisplayStartWatch displayWatch(argc, argv, kNoDisplayExitCode);
  QApplication app(argc, argv);
  displayWatch.started();
  // The audio device waits on the sound server: it opens while the window
  // is made, and the window's load takes its answer in its turn. Begun once
  // the application is there, so that Qt knows this thread as the main one.
  varelune::mainwindow::beginAudioStart(varelune::programFolder());
  varelune::app::installQtTranslations(app);
  // The design's Windows face stands for a Traditional Chinese one.
  QFont font(QStringLiteral("Noto Sans CJK TC"));
  font.setPointSize(9);
  QApplication::setFont(font);
  // The program's icon: the windows' and the tray's.
  QApplication::setWindowIcon(QIcon(varelune::controls::programIcon(64)));
  varelune::ignoreBrokenPipes();
  varelune::installDesktopTray();
  // The APE codec's information dialog (cMACAudioSimple::ShowInfoDialog).
  varelune::ape::installApeInfoDialog();

  varelune::mainwindow::FrmMain window;
  varelune::app::connectWindows(window);
  window.Form_Load();
  window.show();
  return app.exec();
}
