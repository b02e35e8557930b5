/*
 * Decodes bytes as UTF-8 when they decode without error. Otherwise it falls back to Latin-1 for
 * server answers or to the ANSI code page for local files.
 */
#include "discora/cddb/textcodec.h"

#include <QStringDecoder>

#include "platform/base/codepage.h"

namespace varelune::cddb {

bool isValidUtf8(const QByteArray &bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  // Empty input raises no error, so it counts as valid UTF-8.
  return !decoder.hasError();
}

QString decodeProtocolText(const QByteArray &bytes) {
  return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString decodeLocalText(const QByteArray &bytes) {
  return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromAnsi(bytes);
}

}  // namespace varelune::cddb
