#include "tests/integration/cdwindow/riphelpers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "common/modbass.h"
#include "platform/shell/commandline.h"
#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace rip_testing {

void RipRecorder::encoderStarting(const varelune::CommandLine &line) {
  commandLines << line.display();
}

bool ImageDrive::setUp(const QString &folder, const testing_support::DiscImageSpec &spec,
                       bool withBroken) {
  image = testing_support::makeDiscImage(folder, spec);
  if (!image.ok) return false;
  QString images = image.cuePath;
  if (withBroken) {
    testing_support::DiscImageSpec brokenSpec = spec;
    brokenSpec.name = QStringLiteral("broken");
    broken = testing_support::makeDiscImage(folder, brokenSpec);
    if (!broken.ok || broken.samples.size() < 2) return false;
    images += QLatin1Char(':') + broken.cuePath;
  }
  count_ = withBroken ? 2 : 1;
  qputenv("VARELUNE_CD_IMAGES", images.toUtf8());
  QDir().mkpath(folder + QStringLiteral("/state"));
  qputenv("VARELUNE_CD_STATE", (folder + QStringLiteral("/state")).toUtf8());
  return varelune::loadBassLibraries(testing_support::buildDir()).ok();
}

int ImageDrive::drive() const {
  return static_cast<int>(varelune::bass().BASS_CD_GetDriveCount()) - count_;
}

int ImageDrive::brokenDrive() const {
  return drive() + 1;
}

bool ImageDrive::cutBrokenDisc() const {
  QFile bin(broken.binPath);
  return bin.resize(broken.samples[0].size() + broken.samples[1].size() / 2);
}

bool ImageDrive::mendBrokenDisc() const {
  QByteArray whole;
  for (const QByteArray &track : broken.samples) whole += track;
  return testing_support::writeFile(broken.binPath, whole);
}

bool ProgramFolder::setUp(const QString &folder) {
  path = folder;
  const QString plugins = folder + QStringLiteral("/Plugins");
  if (!QDir().mkpath(plugins)) return false;
  const QDir real(testing_support::pluginsDir());
  for (const QString &name : real.entryList(QDir::Files | QDir::Executable))
    QFile::link(real.filePath(name), plugins + QLatin1Char('/') + name);
  varelune::setProgramFolder(folder);
  return true;
}

bool ProgramFolder::removePlugin(const QString &name) const {
  return QFile::remove(path + QStringLiteral("/Plugins/") + name);
}

double decodedSeconds(const QString &path) {
  const auto info = testing_support::probeStream(path);
  if (info.rate <= 0 || info.channels <= 0) return -1;
  const QByteArray pcm = testing_support::decodeWithFfmpeg(path);
  return static_cast<double>(pcm.size()) / (info.rate * info.channels * 2);
}

QStringList filesIn(const QString &folder) {
  // An encoder killed on a full disk leaves its temporary to its guard,
  // which removes it a moment after the rip has seen the encoder end.
  QDeadlineTimer deadline(10000);
  for (;;) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (names.filter(QRegularExpression(QStringLiteral("^\\.vl-"))).isEmpty() ||
        deadline.hasExpired())
      return names;
    QThread::msleep(10);
  }
}

}  // namespace rip_testing
