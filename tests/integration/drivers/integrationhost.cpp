#include "tests/integration/drivers/integrationhost.h"

#include "common/genres.h"
#include "common/id3v1.h"
#include "common/modbass.h"
#include "common/process.h"
#include "tests/support/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace drivers_integration {

IntegrationHost::IntegrationHost()
    : engine_(*this), wrapper_(std::make_unique<cMACAudioSimple>()) {}

IntegrationHost::~IntegrationHost() = default;

bool IntegrationHost::loadAudioLibraries(QString &message) {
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

QString IntegrationHost::cell(int row, int column) const {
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

#define VARELUNE_FORWARD(Name)                                              \
  StepResult IntegrationHost::Name(const QString &in, const QString &out) { \
    return engine_.Name(in, out);                                           \
  }
VARELUNE_FORWARD(EncodeMp3)
VARELUNE_FORWARD(EncodeMpc)
VARELUNE_FORWARD(EncodeOgg)
VARELUNE_FORWARD(EncodeFlac)
VARELUNE_FORWARD(EncodeAac)
VARELUNE_FORWARD(EncodeWv)
VARELUNE_FORWARD(EncodeTta)
VARELUNE_FORWARD(EncodeOfr)
VARELUNE_FORWARD(EncodeWma)
VARELUNE_FORWARD(EncodeShn)
VARELUNE_FORWARD(EncodePac)
VARELUNE_FORWARD(DecodeToWav)
#undef VARELUNE_FORWARD

StepResult IntegrationHost::EncodeApe(const QString &in, const QString &out) {
  return engine_.EncodeApe(*wrapper_, in, out);
}

bool IntegrationHost::DecompressApe(const QString &apeFile, const QString &wavFile) {
  wrapper_->setApeFileName(apeFile);
  wrapper_->setWavFileName(wavFile);
  return wrapper_->Decompress();
}

int IntegrationHost::RunAndWait(const varelune::CommandLine &commandLine) {
  const varelune::ExitStatus status = varelune::RunAndWait(commandLine);
  if (!status.started()) return -1;
  return status.succeeded() ? 0 : (status.code != 0 ? status.code : 1);
}

bool IntegrationHost::WriteID3v1Tag(const QString &file, const QString &title,
                                    const QString &artist, const QString &album,
                                    const QString &year, const QString &comment,
                                    std::uint8_t genre) {
  return varelune::WriteID3v1Tag(file, title, artist, album, year, comment, genre);
}

std::uint8_t IntegrationHost::GenreIndex(const QString &name) const {
  return varelune::GenreIndex(name);
}

void IntegrationHost::ShowTrayBalloon(const QString &message, const QString &) {
  notices << message;
}

}  // namespace drivers_integration
