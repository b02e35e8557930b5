// A batch of 20 one-minute FLAC files of music-like material converted to
// MP3 by the FLAC driver, as a whole process, against a shell loop of
// `flac -d -c FILE | lame SWITCHES - OUT` with the switches the MP3 encoder
// routine gives LAME. A run counts only when it left one MP3 per source and
// each decodes whole. Prints the median ratio (ours / reference) of five
// alternating pairs.
#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "drivers/conversiondrivers.h"
#include "encoding/commandlines.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/drivers/integrationhost.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using drivers_integration::IntegrationHost;
using namespace testing_support;

namespace {

constexpr int kFiles = 20;
constexpr double kLimit = 1.05;
constexpr int kPairs = 5;

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// The measured side, in a process of its own: one run of the driver.
int driverOnly(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  varelune::setProgramFolder(buildDir());
  QString message;
  if (!IntegrationHost::loadAudioLibraries(message)) {
    std::fprintf(stderr, "audio libraries: %s\n", qPrintable(message));
    return 2;
  }
  IntegrationHost host;
  for (int i = 3; i < argc; ++i) host.rows.push_back({QString::fromLocal8Bit(argv[i]), {}, {}});
  host.target = 0;
  host.outputFolder = QString::fromLocal8Bit(argv[2]);
  varelune::drivers::ConvertFromFlac(host.context());
  if (host.ends.value(0) == varelune::drivers::RunEnd::Completed) return 0;
  std::fprintf(stderr, "driver run failed: %s\n", qPrintable(host.notices.join(q(" | "))));
  return 1;
}

double runDriver(const QStringList &sources, const QString &out) {
  QDir(out).removeRecursively();
  return bench::timeProcess(QCoreApplication::applicationFilePath(),
                            QStringList{q("--driver"), out} << sources);
}

double runReference(const QStringList &sources, const QString &out, const QStringList &switches) {
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  // The files come in as "$@", the output folder as $1: nothing is spliced
  // into the script text but our own switches.
  QString script =
      q("out=$1; shift; for f in \"$@\"; do b=${f##*/}; "
        "flac -s -d -c \"$f\" | lame --quiet");
  for (const QString &word : switches) script += q(" '") + word + q("'");
  // Each output synced, the file and then its folder, as the adapters'
  // commits sync the outputs they keep.
  script +=
      q(" - \"$out/${b%.*}.mp3\" && sync \"$out/${b%.*}.mp3\" && sync \"$out\" || exit 1; done");
  QElapsedTimer timer;
  timer.start();
  const ProcessOutput done =
      run(q("sh"), QStringList{q("-c"), script, q("sh"), out} << sources, {}, 3600000);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (done.exitCode != 0) {
    std::fprintf(stderr, "reference failed: %s\n", done.err.constData());
    return -1;
  }
  return seconds;
}

// One MP3 for each source in `out`, each as long as the sources.
QString everyOutputWhole(const QString &out, int files, double seconds) {
  const QStringList outputs = QDir(out).entryList(QDir::Files, QDir::Name);
  if (outputs.size() != files)
    return q("%1 files made, not %2: %3").arg(outputs.size()).arg(files).arg(outputs.join(u' '));
  for (const QString &name : outputs) {
    if (!name.endsWith(q(".mp3"), Qt::CaseInsensitive)) return name + q(" is no MP3");
    const QString why = bench::decodesWhole(out + u'/' + name, seconds, bench::kMp3Slack);
    if (!why.isEmpty()) return name + q(": ") + why;
  }
  return {};
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 3 && QByteArray(argv[1]) == "--driver") return driverOnly(argc, argv);
  QCoreApplication app(argc, argv);
  varelune::setProgramFolder(buildDir());
  QTemporaryDir dir;
  const QString first = dir.path() + q("/in/track01.flac");
  QDir().mkpath(dir.path() + q("/in"));
  QString wav;
  if (!ape_test::makeMusic(dir.path(), 60, &wav) ||
      run(q("flac"), {q("-s"), q("-f"), wav, q("-o"), first}).exitCode != 0)
    return 2;
  QStringList sources{first};
  for (int i = 2; i <= kFiles; ++i) {
    sources << dir.path() + q("/in/track%1.flac").arg(i, 2, 10, QLatin1Char('0'));
    QFile::copy(first, sources.last());
  }
  // LAME's switches as the MP3 routine sends them with the panel's first
  // entries: everything after "-" and the output path.
  const QStringList switches =
      varelune::encoding::mp3CommandLine({}, q("/dev/null")).arguments().mid(2);

  const double seconds = bench::secondsOf(bench::decodeSamples(first));
  const QString out = dir.path() + q("/out");
  const QString ref = dir.path() + q("/ref");
  const bench::PairedRatio result = bench::comparePairs(
      kPairs,
      [&] {
        return bench::checkedRun(
            "driver", [&] { return runDriver(sources, out); },
            [&] { return everyOutputWhole(out, kFiles, seconds); });
      },
      [&] {
        return bench::checkedRun(
            "flac | lame", [&] { return runReference(sources, ref, switches); },
            [&] { return everyOutputWhole(ref, kFiles, seconds); });
      });
  if (!result.ok) return 2;
  bench::printPairs("FLAC to MP3, 20 x 60 s, driver against flac | lame", result, kLimit);
  return result.median <= kLimit ? 0 : 1;
}
