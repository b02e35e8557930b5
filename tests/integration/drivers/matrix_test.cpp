// One source format (VARELUNE_SOURCE_POSITION) converted, as a batch of two
// files, into every target with the real encoders of the Plugins folder,
// each output decoded again by FFmpeg.
#include "common/cmacaudiosimple.h"
#include "drivers/conversiondrivers.h"
#include "drivers/formats.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/drivers/integrationhost.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using varelune::cMACAudioSimple;
using namespace varelune::drivers;
using namespace testing_support;
using drivers_integration::IntegrationHost;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

constexpr int kSource = VARELUNE_SOURCE_POSITION;
// One second: the one-frame tolerances below hold for every source at this
// length (Musepack pads to whole frames after its delay, FFmpeg's WMA
// decoder drops a partial frame). A shorter tone saves nothing measurable:
// the cost is the processes started, hence one FFmpeg run for all outputs.
constexpr double kToneSeconds = 1.0;
constexpr int kOfrTarget = 8, kPacTarget = 13;

// How the fixture of a source is made from a WAV tone.
bool makeFixture(const QString &wav, const QString &path) {
  const QString plugins = pluginsDir();
  auto ffmpeg = [&](QStringList codec) {
    return run(q("ffmpeg"),
               QStringList{q("-v"), q("error"), q("-y"), q("-i"), wav} << codec << path)
               .exitCode == 0;
  };
  switch (kSource) {
    case 0:
      return QFile::copy(wav, path);
    case 1: {
      cMACAudioSimple wrapper;
      wrapper.setWavFileName(wav);
      wrapper.setApeFileName(path);
      return wrapper.Compress();
    }
    case 2:
      return run(q("mpcenc"), {q("--silent"), q("--overwrite"), wav, path}).exitCode == 0;
    case 3:
      return ffmpeg({q("-c:a"), q("libvorbis"), q("-f"), q("ogg")});
    case 4:
      return ffmpeg({q("-c:a"), q("flac"), q("-f"), q("flac")});
    case 5:
      return ffmpeg({q("-c:a"), q("aac"), q("-b:a"), q("128k"), q("-f"), q("adts")});
    case 6:
      return run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), path}).exitCode == 0;
    case 7:
      return ffmpeg({q("-c:a"), q("libmp3lame"), q("-b:a"), q("128k"), q("-f"), q("mp3")});
    case 8:
      return ffmpeg({q("-c:a"), q("tta"), q("-f"), q("tta")});
    case 10:
      return ffmpeg({q("-c:a"), q("wmav2"), q("-b:a"), q("128k"), q("-f"), q("asf")});
    case 11:
      return run(plugins + q("/Shortn32"), {q("-"), path}, readFile(wav)).exitCode == 0;
    case 13:
      return ffmpeg({q("-c:a"), q("aac"), q("-b:a"), q("128k"), q("-f"), q("mp4")});
    case 14:
      return ffmpeg({q("-c:a"), q("aac"), q("-b:a"), q("128k"), q("-f"), q("ipod")});
  }
  return false;
}

// Seconds of audio FFmpeg decodes from each file (as 44100 Hz stereo, which
// every fixture and default output is), in one run; -1 for a file it
// decodes nothing from.
QList<double> decodedSeconds(const QStringList &paths) {
  QList<double> seconds;
  for (const QByteArray &samples : decodeAll(paths, 44100))
    seconds << (samples.isEmpty() ? -1 : double(samples.size()) / (2.0 * 2 * 44100));
  return seconds;
}

// One frame of the target's encoder, in samples at 44100 Hz (lossless
// targets keep every sample; a raw AAC stream also carries its priming).
int frameSamples(int target) {
  static const int kFrames[] = {1152, 0, 1152, 2048, 0, 2048, 0, 0, 0, 2048, 1024, 1024, 0, 0, 0};
  return kFrames[target];
}

class Matrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { audioReady = IntegrationHost::useBuildsProgramFolder(); }
  static inline bool audioReady = false;
  QTemporaryDir dir;
};

}  // namespace

TEST_F(Matrix, TwoFilesIntoEveryTarget) {
  ASSERT_TRUE(audioReady);
  const SourceFormat &source = *sourceFormat(kSource);
  const QString extension = formsOf(source)[1];  // ".ogg"
  QDir(dir.path()).mkpath(q("in"));
  QStringList sources;
  for (const char *name : {"one", "two"}) {
    const QString wav = dir.path() + q("/tone-%1.wav").arg(q(name));
    ASSERT_TRUE(
        makeTone(wav, ToneSpec{44100, 2, 16, kToneSeconds, name[0] == 'o' ? 440.0 : 660.0}));
    const QString path = dir.path() + q("/in/%1").arg(q(name)) + extension;
    ASSERT_TRUE(makeFixture(wav, path)) << qPrintable(path);
    sources << path;
  }
  const QList<double> sourceSeconds = decodedSeconds(sources);
  for (int row = 0; row < 2; ++row)
    ASSERT_GT(sourceSeconds[row], kToneSeconds * 0.9) << qPrintable(sources[row]);

  // The outputs are decoded together at the end, each with the length it
  // must have and the tolerance of its encoder.
  struct Decoded {
    QString output;
    double seconds;
    double tolerance;
  };
  std::vector<Decoded> outputs;

  for (const TargetFormat &target : targetFormats()) {
    SCOPED_TRACE(std::string(source.name) + " -> " + target.name);
    IntegrationHost host;
    for (const QString &path : sources) host.rows.push_back({path, QFileInfo(path).fileName(), {}});
    host.target = target.position;
    host.outputFolder = dir.path() + q("/out-%1").arg(target.position);
    host.deleteTemp = target.position % 2 == 0;
    host.id3 = true;
    host.texts = {q("Title"), q("Artist"), q("Album"), q("2005"), q("Comment"), QString()};
    runConversion(kSource, host.context());

    const bool wavTarget = target.position == kWavTargetPosition;
    const bool refused = kSource == 0 && wavTarget;
    const bool fromWav =
        source.pass != PassKind::None && contains(source.wavInput, target.position);
    const bool impossible = target.position == kOfrTarget || target.position == kPacTarget;
    ASSERT_EQ(host.ends.size(), 1);
    EXPECT_EQ(host.ends.first(), refused || impossible ? RunEnd::Failed : RunEnd::Completed)
        << qPrintable(host.notices.join(q(" | ")));
    if (!refused && !impossible) {
      EXPECT_TRUE(host.notices.isEmpty()) << qPrintable(host.notices.join(q(" | ")));
    }

    // The files left in the output folder: the outputs, and the WAV files
    // when they were kept.
    QStringList expected;
    for (const char *name : {"one", "two"}) {
      if (refused) break;
      if (!impossible) expected << q(name) + extensionOf(target);
      if (fromWav && !wavTarget && !host.deleteTemp) expected << q(name) + q(".Wav");
    }
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(QDir(host.outputFolder).entryList(QDir::Files, QDir::Name), expected);

    if (refused || impossible) continue;
    for (int row = 0; row < 2; ++row) {
      const QString output =
          host.outputFolder + QLatin1Char('/') + q(row ? "two" : "one") + extensionOf(target);
      outputs.push_back(
          {output, sourceSeconds[row], (frameSamples(target.position) + 1) / 44100.0});
      if (target.writesTag) {
        const QByteArray bytes = readFile(output);
        ASSERT_GT(bytes.size(), 128);
        EXPECT_TRUE(bytes.right(128).startsWith("TAGTitle")) << qPrintable(output);
      }
    }
    // The source files are untouched.
    for (const QString &path : sources) EXPECT_TRUE(QFileInfo(path).size() > 0);
  }

  QStringList paths;
  for (const Decoded &output : outputs) paths << output.output;
  const QList<double> seconds = decodedSeconds(paths);
  for (size_t i = 0; i < outputs.size(); ++i)
    EXPECT_NEAR(seconds[qsizetype(i)], outputs[i].seconds, outputs[i].tolerance)
        << std::string(source.name) << " -> " << qPrintable(outputs[i].output);
}
