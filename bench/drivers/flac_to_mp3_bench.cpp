// A batch of 20 one-minute FLAC files converted to MP3 by the FLAC driver,
// against a shell loop of `flac -d -c FILE | lame SWITCHES - OUT` with the
// switches the MP3 encoder routine gives LAME. Both run in this process's
// run, alternately, best of two rounds; prints ours / reference.
#include "drivers/conversiondrivers.h"
#include "mainwindow/commandlines.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/drivers/integrationhost.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using drivers_integration::IntegrationHost;
using namespace testing_support;

namespace {

constexpr int kFiles = 20;
constexpr double kLimit = 1.05;

QString q(const char *text) {
  return QString::fromUtf8(text);
}

double runDriver(const QStringList &sources, const QString &out) {
  QDir(out).removeRecursively();
  IntegrationHost host;
  for (const QString &path : sources) host.rows.push_back({path, QString(), QString()});
  host.target = 0;
  host.outputFolder = out;
  QElapsedTimer timer;
  timer.start();
  varelune::drivers::ConvertFromFlac(host.context());
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (host.ends.value(0) != varelune::drivers::RunEnd::Completed)
    std::fprintf(stderr, "driver run failed: %s\n", qPrintable(host.notices.join(q(" | "))));
  return seconds;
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
  script += q(" - \"$out/${b%.*}.mp3\" || exit 1; done");
  QElapsedTimer timer;
  timer.start();
  const ProcessOutput done =
      run(q("sh"), QStringList{q("-c"), script, q("sh"), out} << sources, {}, 3600000);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (done.exitCode != 0) std::fprintf(stderr, "reference failed: %s\n", done.err.constData());
  return seconds;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  varelune::setProgramFolder(buildDir());
  QString message;
  if (!IntegrationHost::loadAudioLibraries(message)) {
    std::fprintf(stderr, "audio libraries: %s\n", qPrintable(message));
    return 2;
  }
  QTemporaryDir dir;
  const QString first = dir.path() + q("/in/track01.flac");
  QDir().mkpath(dir.path() + q("/in"));
  if (!makeTone(first, ToneSpec{44100, 2, 16, 60.0, 440.0})) return 2;
  QStringList sources{first};
  for (int i = 2; i <= kFiles; ++i) {
    sources << dir.path() + q("/in/track%1.flac").arg(i, 2, 10, QLatin1Char('0'));
    QFile::copy(first, sources.last());
  }
  // LAME's switches as the MP3 routine sends them with the panel's first
  // entries: everything after "-" and the output path.
  const QStringList switches =
      varelune::mainwindow::mp3CommandLine({}, q("/dev/null")).arguments().mid(2);

  double ours = 1e9, reference = 1e9;
  for (int round = 0; round < 2; ++round) {
    reference = std::min(reference, runReference(sources, dir.path() + q("/ref"), switches));
    ours = std::min(ours, runDriver(sources, dir.path() + q("/out")));
  }
  const double ratio = ours / reference;
  std::printf(
      "FLAC to MP3, %d x 60 s: driver %.2f s, flac | lame loop %.2f s, ratio %.3f "
      "(limit %.2f)\n",
      kFiles, ours, reference, ratio, kLimit);
  return ratio <= kLimit ? 0 : 1;
}
