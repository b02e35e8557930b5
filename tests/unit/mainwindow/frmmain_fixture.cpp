/*
 * Helpers for the main-window tests. RecordingBoxes installs a handler that records every message
 * box and answers it with a preset answer until it is uninstalled. FakeProgramFolder copies the
 * built test library into a temporary folder under each of the three library names and points the
 * program folder there. It unloads any loaded libraries before and after, so the next load uses
 * that folder, and deviceOpenings reads the device-opening counter from the Bass.Dll copy already
 * loaded. The other functions switch to the build's real libraries, add a tray icon through a
 * recorder, and build per-process instance names.
 */
#include "tests/unit/mainwindow/frmmain_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include "common/modbass.h"
#include "common/tray.h"
#include "platform/shell/programfolder.h"
#include "tests/support/paths.h"

void RecordingBoxes::install() {
  // The lambda keeps `this`, so the object must outlive the handler until uninstall.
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
  // Separate copies of the same library, one per name in the folder.
  for (const char *name : {"Bass.Dll", "BassEnc.Dll", "BassCD.Dll"})
    QFile::copy(fake, dir_.path() + QLatin1Char('/') + QLatin1String(name));
  // Unloads first, so the next load reads from this folder instead of keeping libraries loaded
  // earlier.
  varelune::unloadBassLibraries();
  varelune::setProgramFolder(dir_.path());
}

FakeProgramFolder::~FakeProgramFolder() {
  // This runs before dir_ is destroyed, so the libraries are unloaded before their files are
  // deleted.
  varelune::unloadBassLibraries();
  varelune::setProgramFolder(QString());
}

void FakeProgramFolder::removeLibrary(const char *name) {
  QFile::remove(dir_.path() + QLatin1Char('/') + QLatin1String(name));
}

int FakeProgramFolder::deviceOpenings() const {
  const QByteArray bass = QFile::encodeName(dir_.path() + QStringLiteral("/Bass.Dll"));
  // RTLD_NOLOAD only returns a handle to a library already loaded and never loads it, giving -1
  // when it is absent; the dlclose balances this dlopen.
  void *library = dlopen(bass.constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  auto *count = reinterpret_cast<int (*)()>(dlsym(library, "VareluneFake_InitCalls"));
  // Also -1 when the library lacks the counter function.
  const int openings = count ? count() : -1;
  dlclose(library);
  return openings;
}

bool useBuildsProgramFolder() {
  varelune::setProgramFolder(testing_support::buildDir());
  // Loads only when nothing is loaded yet, reporting whether the load succeeded.
  return varelune::bassLibrariesLoaded() ||
         varelune::loadBassLibraries(testing_support::buildDir()).ok();
}

bool addTrayIconFor(RecordingTray &tray) {
  varelune::setTrayShell(&tray);
  // The shared icon data is cleared first, so nothing left over from an earlier test reaches the
  // add.
  varelune::TrayIconData = {};
  varelune::TrayIconData.id = 1;
  varelune::TrayIconData.tip = QStringLiteral("Varelune 2005");
  return varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
}

// Includes the process id, so two test processes running at once get different names: pid 4242
// with suffix "a" gives "varelune-test-4242-a".
QString testInstanceName(const char *suffix) {
  return QStringLiteral("varelune-test-%1-%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QLatin1String(suffix));
}
