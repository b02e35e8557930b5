/*
 * Builds the disc images, program folder and checks that the rip tests share. sharedDisc makes one
 * SharedDisc on its first call and hands the same one to every later call, until a global test
 * environment frees it after the last test. ImageDrive writes the images and names them to the CD
 * library through environment variables before it loads the audio libraries, so the images become
 * the last drives of the library's table. The broken copy's bin can be cut and made whole again
 * between reads. ProgramFolder links the real plugins into a folder of its own and makes it the
 * process's program folder, and filesIn waits for encoder temporaries to go before it lists a
 * folder.
 */
#include "tests/integration/cdwindow/riphelpers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "common/modbass.h"
#include "platform/shell/commandline.h"
#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace rip_testing {

namespace {

// Both are set on the first sharedDisc call. Later calls get the same disc whatever spec they
// pass, and a first call that failed makes each later one report a failure and return nullptr.
std::unique_ptr<SharedDisc> disc;
bool discTried = false;

struct RemoveTheSharedDisc : ::testing::Environment {
  // Runs after every test of the program, and the images' temporary folder goes with the disc.
  void TearDown() override { disc.reset(); }
};
// Registered during static initialisation, before any test runs; Google Test owns and deletes the
// environment.
[[maybe_unused]] ::testing::Environment *const removeTheSharedDisc =
    ::testing::AddGlobalTestEnvironment(new RemoveTheSharedDisc);

}  // namespace

SharedDisc *sharedDisc(const testing_support::DiscImageSpec &spec) {
  if (discTried) {
    if (!disc) ADD_FAILURE() << "the shared disc image could not be made";
    return disc.get();
  }
  // Set before anything is made, so a failed setup is never tried again.
  discTried = true;
  auto made = std::make_unique<SharedDisc>();
  if (!made->dir.isValid()) {
    ADD_FAILURE() << "no temporary folder for the disc image";
    return nullptr;
  }
  if (!made->drive.setUp(made->dir.filePath(QStringLiteral("disc")), spec)) {
    ADD_FAILURE() << "disc image: " << made->drive.image.error.toStdString();
    return nullptr;
  }
  if (!made->programs.setUp(made->dir.filePath(QStringLiteral("program")))) {
    ADD_FAILURE() << "no program folder for the rip";
    return nullptr;
  }
  // On each failure return above, made is destroyed and its temporary folder goes with it.
  disc = std::move(made);
  return disc.get();
}

void RipRecorder::encoderStarting(const varelune::CommandLine &line) {
  // Tests count these lines to tell which track's encoder has started, e.g. a size of 2 means
  // track 2's encoder is running.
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
    // cutBrokenDisc reads samples[0] and samples[1], so the copy needs at least two tracks.
    if (!broken.ok || broken.samples.size() < 2) return false;
    images += QLatin1Char(':') + broken.cuePath;
  }
  count_ = withBroken ? 2 : 1;
  // Both variables must be set before loadBassLibraries, because the libraries take the image
  // paths when they first load.
  qputenv("VARELUNE_CD_IMAGES", images.toUtf8());
  QDir().mkpath(folder + QStringLiteral("/state"));
  qputenv("VARELUNE_CD_STATE", (folder + QStringLiteral("/state")).toUtf8());
  return varelune::loadBassLibraries(testing_support::buildDir()).ok();
}

int ImageDrive::drive() const {
  // The images are the last count_ drives of the table: with five drives and the broken copy,
  // drive() is 3 and brokenDrive() is 4.
  return static_cast<int>(varelune::bass().BASS_CD_GetDriveCount()) - count_;
}

int ImageDrive::brokenDrive() const {
  return drive() + 1;
}

bool ImageDrive::cutBrokenDisc() const {
  QFile bin(broken.binPath);
  // Keeps track 1 and half of track 2: two tracks of 352800 bytes each leave a bin of 529200
  // bytes.
  return bin.resize(broken.samples[0].size() + broken.samples[1].size() / 2);
}

bool ImageDrive::mendBrokenDisc() const {
  QByteArray whole;
  for (const QByteArray &track : broken.samples) whole += track;
  // Rewrites the whole bin from the stored samples, which undoes any earlier cut.
  return testing_support::writeFile(broken.binPath, whole);
}

bool ProgramFolder::setUp(const QString &folder) {
  path = folder;
  const QString plugins = folder + QStringLiteral("/Plugins");
  if (!QDir().mkpath(plugins)) return false;
  const QDir real(testing_support::pluginsDir());
  for (const QString &name : real.entryList(QDir::Files | QDir::Executable))
    QFile::link(real.filePath(name), plugins + QLatin1Char('/') + name);
  // Switches the whole process to this folder; the caller must put the previous one back when
  // done.
  varelune::setProgramFolder(folder);
  return true;
}

bool ProgramFolder::removePlugin(const QString &name) const {
  // Removes only the link, so the real program stays in place.
  return QFile::remove(path + QStringLiteral("/Plugins/") + name);
}

double decodedSeconds(const QString &path) {
  const auto info = testing_support::probeStream(path);
  if (info.rate <= 0 || info.channels <= 0) return -1;
  const QByteArray pcm = testing_support::decodeWithFfmpeg(path);
  // Each sample is two bytes, so a 44100 Hz stereo decode of 352800 bytes gives 352800 / (44100 *
  // 2 * 2) = 2.0 seconds.
  return static_cast<double>(pcm.size()) / (info.rate * info.channels * 2);
}

QStringList filesIn(const QString &folder) {
  // An encoder killed on a full disk leaves its temporary to its guard,
  // which removes it a moment after the rip has seen the encoder end.
  QDeadlineTimer deadline(10000);
  for (;;) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Returns once no name starts with .vl- or once 10 seconds have passed, whichever comes first;
    // a temporary still left then shows up in the caller's comparison.
    if (names.filter(QRegularExpression(QStringLiteral("^\\.vl-"))).isEmpty() ||
        deadline.hasExpired())
      return names;
    QThread::msleep(10);
  }
}

}  // namespace rip_testing
