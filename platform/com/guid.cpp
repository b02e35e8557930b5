/*
 * Converts a Guid to and from the registry's text form: toString always writes braces and
 * upper-case hex, and fromString reads either letter case, with a balanced pair of braces or none.
 */
#include "platform/com/guid.h"

#include <QRegularExpression>

namespace varelune::com {

QString Guid::toString() const {
  QString text = QStringLiteral("{%1-%2-%3-")
                     .arg(data1, 8, 16, QLatin1Char('0'))
                     .arg(data2, 4, 16, QLatin1Char('0'))
                     .arg(data3, 4, 16, QLatin1Char('0'));
  for (int i = 0; i < 8; ++i) {
    // The fourth group holds data4[0] and data4[1]; the dash before index 2 starts the
    // twelve-digit last group.
    if (i == 2) text += QLatin1Char('-');
    text += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
  }
  text += QLatin1Char('}');
  // Upper-casing the whole text leaves braces and dashes alone and turns only the hex letters.
  return text.toUpper();
}

std::optional<Guid> Guid::fromString(const QString &text) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-"
                     "9A-Fa-f]{12})\\}?$"));
  const QString trimmed = text.trimmed();
  const auto match = pattern.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  // Braces come in pairs or not at all.
  if (trimmed.startsWith(QLatin1Char('{')) != trimmed.endsWith(QLatin1Char('}'))) {
    return std::nullopt;
  }
  Guid guid;
  guid.data1 = match.captured(1).toUInt(nullptr, 16);
  guid.data2 = static_cast<std::uint16_t>(match.captured(2).toUInt(nullptr, 16));
  guid.data3 = static_cast<std::uint16_t>(match.captured(3).toUInt(nullptr, 16));
  // Groups four and five give 4 + 12 = 16 hex digits, read two at a time into the eight bytes of
  // data4.
  const QString tail = match.captured(4) + match.captured(5);
  for (int i = 0; i < 8; ++i) {
    guid.data4[i] = static_cast<std::uint8_t>(tail.mid(2 * i, 2).toUInt(nullptr, 16));
  }
  return guid;
}

}  // namespace varelune::com
