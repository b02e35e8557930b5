/*
 * Builds the test host: the constructor creates the APE wrapper and hands its pointer to the
 * engine, with this host as the engine's observer. The static loaders bring in the BASS libraries
 * of the build folder once per process. The batch rows live in a vector of string lists that cell
 * and setCell read and widen. context() bundles the host, as both batch rows and run control, with
 * the engine and the option fields.
 */
#include "tests/integration/drivers/integrationhost.h"

#include "common/modbass.h"
#include "platform/shell/programfolder.h"
#include "tests/support/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace drivers_integration {

// wrapper_ is declared before engine_ in the header, so it exists when engine_ receives
// wrapper_.get().
IntegrationHost::IntegrationHost()
    : wrapper_(std::make_unique<cMACAudioSimple>()), engine_(*this, wrapper_.get()) {}

IntegrationHost::~IntegrationHost() = default;

bool IntegrationHost::loadAudioLibraries(QString &message) {
  // An earlier load in this process makes this a no-op that reports success.
  if (varelune::bassLibrariesLoaded()) return true;
  const varelune::Status loaded = varelune::loadBassLibraries(testing_support::buildDir());
  if (!loaded.ok()) {
    message = QString::fromStdString(loaded.message);
    return false;
  }
  // Decoding needs no sound device: device 0 is "no sound".
  varelune::bass().BASS_Init(0, 44100, 0, nullptr, nullptr);
  return true;
}

bool IntegrationHost::useBuildsProgramFolder() {
  // The program folder is set before loading, so both point at the build directory.
  varelune::setProgramFolder(testing_support::buildDir());
  QString message;
  const bool loaded = loadAudioLibraries(message);
  if (!loaded) qWarning("audio libraries: %s", qPrintable(message));
  return loaded;
}

QString IntegrationHost::cell(int row, int column) const {
  // A row outside the list reads as empty text.
  if (row < 0 || row >= rowCount()) return {};
  const QStringList &cells = rows[static_cast<size_t>(row)];
  return column < cells.size() ? cells[column] : QString();
}

void IntegrationHost::setCell(int row, int column, const QString &text) {
  if (row < 0 || row >= rowCount()) return;
  QStringList &cells = rows[static_cast<size_t>(row)];
  while (cells.size() <= column) cells << QString();
  cells[column] = text;
}

void IntegrationHost::pumpMessages() {
  QCoreApplication::processEvents();
}

void IntegrationHost::MakeOutputFolder() {
  QDir().mkdir(outputFolder);
}

varelune::drivers::RunContext IntegrationHost::context() {
  return {*this, *this, engine_, {target, outputFolder, deleteTemp, id3, texts}};
}

// The title is dropped; only the message is recorded among the notices.
void IntegrationHost::ShowTrayBalloon(const QString &message, const QString &) {
  notices << message;
}

}  // namespace drivers_integration
