/*
 * Times the two sides of a benchmark and reduces the paired timings to ratios. timeProcess
 * measures one child process's wall time. comparePairs calls the two callbacks in alternating
 * order, collects each side's times and each pair's ratio, and sums them up with medians.
 * printPairs and reportPairs turn the result into one line, and reportPairs also judges it against
 * the limit.
 */
#include "bench/support/pairs.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Takes its values by value, so sorting leaves the caller's list alone, and it expects at least
// one value. An even count averages the two middle values: {0.9, 1.0, 1.1, 1.2} gives (1.0 + 1.1)
// / 2 = 1.05.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

double timeProcess(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer timer;
  // The timer starts before the launch, so the process's start-up cost counts.
  timer.start();
  process.start(program, arguments);
  // A process that never starts or never finishes gives -1 before any time is read.
  if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) return -1;
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return ok ? seconds : -1;
}

PairedRatio comparePairs(int pairs, const std::function<double()> &ours,
                         const std::function<double()> &reference) {
  PairedRatio result;
  std::vector<double> oursTimes, referenceTimes;
  for (int pair = 0; pair < pairs; ++pair) {
    double a = 0, b = 0;
    // Even pairs run ours first and odd pairs run the reference first.
    if (pair % 2 == 0) {
      a = ours();
      b = reference();
    } else {
      b = reference();
      a = ours();
    }
    // One failed run ends the whole comparison with ok still false. The reference must be above
    // zero because it is the divisor.
    if (a < 0 || b <= 0) return result;
    oursTimes.push_back(a);
    referenceTimes.push_back(b);
    result.ratios.push_back(a / b);
  }
  result.ok = true;
  result.median = median(result.ratios);
  // The lowest and highest ratios give the range that is printed beside the median.
  const auto [low, high] = std::minmax_element(result.ratios.begin(), result.ratios.end());
  result.lowest = *low;
  result.highest = *high;
  result.oursSeconds = median(oursTimes);
  result.referenceSeconds = median(referenceTimes);
  return result;
}

void printPairs(const char *label, const PairedRatio &result, double limit, Units units) {
  std::printf("%s: ours %.3f %s, reference %.3f %s, median ratio %.3f, range %.3f-%.3f", label,
              result.oursSeconds * units.scale, units.name, result.referenceSeconds * units.scale,
              units.name, result.median, result.lowest, result.highest);
  if (limit > 0)
    std::printf(" (limit %.2f); pairs:", limit);
  else
    std::printf(" (no limit); pairs:");
  for (double ratio : result.ratios) std::printf(" %.3f", ratio);
  std::printf("\n");
  std::fflush(stdout);
}

bool reportPairs(const char *label, const PairedRatio &result, double limit, Units units) {
  if (!result.ok) {
    std::printf("%s: a run failed\n", label);
    std::fflush(stdout);
    return false;
  }
  printPairs(label, result, limit, units);
  // A limit of 0 or less means none, so any median passes.
  return limit <= 0 || result.median <= limit;
}

}  // namespace bench
