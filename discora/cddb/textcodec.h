#pragma once

// Character sets of the lookup: protocol level 6 answers are UTF-8; a
// server that still sends Latin-1 is read as Latin-1 rather than mangled.
// Local database files are UTF-8 or, failing that, the ANSI code page.

#include <QByteArray>
#include <QString>

namespace varelune::cddb {

bool isValidUtf8(const QByteArray &bytes);
// UTF-8, or Latin-1 when the bytes are not valid UTF-8.
QString decodeProtocolText(const QByteArray &bytes);
// UTF-8, or the ANSI code page when the bytes are not valid UTF-8.
QString decodeLocalText(const QByteArray &bytes);

}  // namespace varelune::cddb
