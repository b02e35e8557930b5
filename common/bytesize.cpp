#include "common/bytesize.h"

#include <QLocale>

#include <cmath>

namespace varelune {
namespace {

struct Band {
  double from;  // the band starts here, at about 0.98 of its unit
  double unit;
  const char16_t *suffix;
};
constexpr Band kBands[] = {
    {1052266496.0, 1073741824.0, u" GB"},
    {1027604.0, 1048576.0, u" MB"},
    {1004.0, 1024.0, u" KB"},
};

// At most two decimals, no trailing zeros, no point when none is left, and
// no leading zero below 1 (".98").
QString scaled(double value) {
  const QLocale locale;
  QString text = QString::number(value, 'f', 2);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

QString plain(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', 15);
}

}  // namespace

QString FormatByteSize(double bytes) {
  if (std::isnan(bytes)) return QString();
  for (const Band &band : kBands)
    if (bytes >= band.from) return scaled(bytes / band.unit) + QString::fromUtf16(band.suffix);
  return plain(bytes) + QStringLiteral(" 位元");
}

}  // namespace varelune
