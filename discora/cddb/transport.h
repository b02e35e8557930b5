#pragma once

// The control's two HTTP routines over platform/inet. Every failure is one
// protocolError call (the layer's number and text, or kErrorUnknown) and an
// empty or false result; nothing is retried.

#include <QString>

#include "discora/cddb/errors.h"

namespace varelune::cddb {

inline constexpr char kUserAgent[] = "Discora";
inline constexpr char kSubmitPath[] = "/~cddb/submit.cgi";

// The whole body of a GET of url, decoded by decodeProtocolText; "" on
// failure. A body that breaks off is a failure, not a short answer; so are
// an HTTP status outside 2xx, whatever its body, and an empty body (204
// included): the server has not answered, so the caller must not read its
// silence as "nothing found".
QString httpGetText(const QString &url, qint32 language, ErrorSink &errors);

struct SubmissionPost {
  QString server;    // host, or host:port (port 80 when none)
  QString category;  // Category header
  QString discId;    // Discid header
  QString emailAddress;
  qint32 mode = 0;  // 0: "Submit-Mode: test", else "submit"
  QString note;     // X-Cddbd-Note; empty = kLibraryTitle, blank, kLibraryVersion
  QString entry;    // the xmcd entry, sent as UTF-8
};

// POSTs the entry to kSubmitPath over HTTP/1.0; true exactly when the server
// answered with HTTP status 200 and a CDDB status 2xx in its body. A header value with a control
// character (CR, LF
// ...) is refused before anything is sent (ERROR_HTTP_INVALID_HEADER).
bool postSubmission(const SubmissionPost &post, qint32 language, ErrorSink &errors);

// The request header block postSubmission sends (each line ended by CR LF),
// or "" when a value holds a control character.
QByteArray submissionHeaders(const SubmissionPost &post, qsizetype bodyBytes);

}  // namespace varelune::cddb
