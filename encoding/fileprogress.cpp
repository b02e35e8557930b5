#include "encoding/fileprogress.h"

#include <cmath>

namespace varelune::encoding {

bool fileProgress(std::uint64_t length, std::uint64_t position, FileProgress &progress) {
  // Byte counts stay 64-bit: a stream over 2 GiB must not turn negative.
  if (length == 0) return false;
  const auto len = static_cast<double>(length);
  const auto pos = static_cast<double>(position);
  const double percent = std::nearbyint((100.0 / len) * pos * 10.0) / 10.0;
  progress.bar = static_cast<int>(std::nearbyint(percent));
  QString text = QString::number(percent, 'f', 1);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  progress.label = text + QStringLiteral(" %");
  return true;
}

}  // namespace varelune::encoding
