#include "tests/unit/mainwindow/frmmain_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include "common/modbass.h"
#include "common/tray.h"
#include "platform/shell/programfolder.h"
#include "tests/support/paths.h"

void RecordingBoxes::install() {
  varelune::setMessageBoxHandler([this](const varelune::MessageRequest &request) {
    shown.push_back(request);
    return answer;
  });
}

void RecordingBoxes::uninstall() {
  varelune::setMessageBoxHandler({});
}

FakeProgramFolder::FakeProgramFolder() {
  const QString fake = testing_support::buildDir() + QStringLiteral("/tests/bin/libfakebass.so");
  for (const char *name : {"Bass.Dll", "BassEnc.Dll", "BassCD.Dll"})
    QFile::copy(fake, dir_.path() + QLatin1Char('/') + QLatin1String(name));
  varelune::unloadBassLibraries();
  varelune::setProgramFolder(dir_.path());
}

FakeProgramFolder::~FakeProgramFolder() {
  varelune::unloadBassLibraries();
  varelune::setProgramFolder(QString());
}

void FakeProgramFolder::removeLibrary(const char *name) {
  QFile::remove(dir_.path() + QLatin1Char('/') + QLatin1String(name));
}

bool useBuildsProgramFolder() {
  varelune::setProgramFolder(testing_support::buildDir());
  return varelune::bassLibrariesLoaded() ||
         varelune::loadBassLibraries(testing_support::buildDir()).ok();
}

bool addTrayIconFor(RecordingTray &tray) {
  varelune::setTrayShell(&tray);
  varelune::TrayIconData = {};
  varelune::TrayIconData.id = 1;
  varelune::TrayIconData.tip = QStringLiteral("Varelune 2005");
  return varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
}

QString testInstanceName(const char *suffix) {
  return QStringLiteral("varelune-test-%1-%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QLatin1String(suffix));
}
