#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bench {

// Seconds one whole process took (its output thrown away); < 0 when it
// could not start or did not exit with 0.
double timeProcess(const QString &program, const QStringList &arguments);

struct PairedRatio {
  bool ok = false;
  double median = 0;  // of ours / reference over the pairs
  double oursSeconds = 0;
  double referenceSeconds = 0;  // medians of each side
  double lowest = 0;            // the range of the pairs' ratios
  double highest = 0;
  std::vector<double> ratios;
};

// Times `ours` and `reference` in `pairs` alternating pairs (the order swapped
// from one pair to the next, so a drift of the machine's load falls on both)
// and takes the median of the pairs' ratios: one busy moment cannot move it.
// Each function returns its seconds, < 0 on failure.
PairedRatio comparePairs(int pairs, const std::function<double()> &ours,
                         const std::function<double()> &reference);

// How each side's measure is printed: seconds unless told.
struct Units {
  const char *name = "s";
  double scale = 1;
};

// One line: the label, both medians, the median ratio, the range and each
// pair's ratio.
void printPairs(const char *label, const PairedRatio &result, double limit, Units units = {});

// Prints the pairs and tells whether they ran and the median is within the
// limit (none when it is 0); a failed run prints why.
bool reportPairs(const char *label, const PairedRatio &result, double limit, Units units = {});

}  // namespace bench
