/*
 * Carries the lookup's HTTP traffic through the platform inet layer: a GET that returns a fully
 * read, decoded answer, and a POST that sends an entry with CDDB headers. Each opened handle is
 * owned by a Handle, so every early return closes them in reverse order of opening. Failures are
 * reported to the ErrorSink through raiseLastError, raiseSystemError or raiseNoAnswer before the
 * empty or false result. An allocation failure becomes kErrorUnknown.
 */
#include "discora/cddb/transport.h"

#include <new>
#include <optional>

#include "discora/cddb/client.h"
#include "discora/cddb/lookupresult.h"
#include "discora/cddb/textcodec.h"
#include "platform/inet/wininet.h"

namespace varelune::cddb {
namespace {

// Bytes fetched per InternetReadFile call. The body grows block by block, so this sizes only the
// stack buffer, not the answer.
constexpr std::uint32_t kReadBlock = 2048;
constexpr std::uint32_t kStatusBuffer = 100;

// Closes its handle when it goes out of scope; declared in opening order,
// so the innermost handle closes first.
class Handle {
 public:
  // Takes ownership of a possibly null handle. Null marks a failed open and is tested through
  // operator bool.
  explicit Handle(inet::HINTERNET handle) : handle_(handle) {}
  ~Handle() {
    // Null is skipped, so a failed open needs no separate cleanup.
    if (handle_) inet::InternetCloseHandle(handle_);
  }
  // Copying is deleted so that no two objects close the same handle.
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  inet::HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  inet::HINTERNET handle_;
};

// The unsigned platform code is reinterpreted as qint32 for the sink and described in the caller's
// language.
void raiseSystemError(std::uint32_t code, qint32 language, ErrorSink &errors) {
  const auto number = static_cast<qint32>(code);
  errors.protocolError(number, errorDescription(number, language));
}

// Must run straight after the failing inet call, before another call can replace the thread's last
// error.
void raiseLastError(qint32 language, ErrorSink &errors) {
  raiseSystemError(inet::GetLastError(), language, errors);
}

inet::HINTERNET openRoot() {
  // PRECONFIG uses the system's configured proxy settings. The result is null on failure.
  return inet::InternetOpenA(kUserAgent, inet::INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

// Only C0 codes and DEL count. A CR or LF in a header value would begin a new header line.
bool hasControlCharacter(const QString &value) {
  for (QChar c : value) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  }
  return false;
}

struct HostAndPort {
  QByteArray host;
  std::uint16_t port = inet::INTERNET_DEFAULT_HTTP_PORT;
};

HostAndPort splitServer(const QString &server) {
  HostAndPort split;
  const qsizetype colon = server.lastIndexOf(u':');
  // A single colon after the first character marks host:port: "example.org:8880" gives host
  // "example.org" and port 8880. An unbracketed IPv6 address has several colons and stays whole.
  const bool hasPort = colon > 0 && !server.endsWith(u']') && server.indexOf(u':') == colon;
  // A port can also follow a bracketed host: "[::1]:8080" gives host "[::1]" and port 8080.
  // "[::1]" alone has no colon after "]" and stays whole.
  const bool bracketedPort = server.startsWith(u'[') && colon > server.indexOf(u']');
  if (hasPort || bracketedPort) {
    split.host = server.left(colon).toLatin1();
    split.port = static_cast<std::uint16_t>(server.mid(colon + 1).toUInt());
  } else {
    split.host = server.toLatin1();
  }
  return split;
}

// The whole body; nothing when it broke off (reported): a cut entry would
// pass for a short but complete one.
std::optional<QByteArray> readBody(inet::HINTERNET url, qint32 language, ErrorSink &errors) {
  QByteArray body;
  char block[kReadBlock];
  std::uint32_t read = 0;
  for (;;) {
    if (!inet::InternetReadFile(url, block, kReadBlock, &read)) {
      raiseLastError(language, errors);
      return std::nullopt;
    }
    // A successful read of zero bytes marks the end of the body.
    if (read == 0) break;
    body.append(block, read);
  }
  return body;
}

// The HTTP status of an answer; 0 when there is none.
std::uint32_t httpStatus(inet::HINTERNET request) {
  std::uint32_t status = 0;
  // With HTTP_QUERY_FLAG_NUMBER the status is written as a 32-bit integer, so the buffer is that
  // integer.
  std::uint32_t length = sizeof status;
  std::uint32_t index = 0;
  if (!inet::HttpQueryInfoA(request, inet::HTTP_QUERY_STATUS_CODE | inet::HTTP_QUERY_FLAG_NUMBER,
                            &status, &length, &index)) {
    // Status 0 fails the 2xx check in httpGetText and is reported as no answer.
    return 0;
  }
  return status;
}

// An answer that says nothing, or says it with an error status, is no
// answer: read as one it would say that the database knows nothing.
void raiseNoAnswer(std::uint32_t status, qint32 language, ErrorSink &errors) {
  const auto number = static_cast<qint32>(inet::ERROR_HTTP_INVALID_SERVER_RESPONSE);
  // Appends the HTTP status to the text, e.g. " HTTP 204" for an empty body or " HTTP 0" when no
  // status could be read.
  errors.protocolError(number, errorDescription(number, language) + QStringLiteral(" HTTP ") +
                                   QString::number(status));
}

}  // namespace

QString httpGetText(const QString &url, qint32 language, ErrorSink &errors) {
  try {
    Handle root(openRoot());
    if (!root) {
      raiseLastError(language, errors);
      return QString();
    }
    const QByteArray urlBytes = url.toUtf8();
    Handle file(inet::InternetOpenUrlA(root.get(), urlBytes.constData(), nullptr, 0,
                                       inet::INTERNET_FLAG_RELOAD, 0));
    if (!file) {
      raiseLastError(language, errors);
      return QString();
    }
    // The status is checked before the body is read, so an error page is never decoded as an
    // answer.
    const std::uint32_t status = httpStatus(file.get());
    if (status < 200 || status > 299) {
      raiseNoAnswer(status, language, errors);
      return QString();
    }
    const std::optional<QByteArray> body = readBody(file.get(), language, errors);
    if (!body) return QString();
    // Checked only after a complete read: a 200 with zero bytes is still no answer.
    if (body->isEmpty()) {
      raiseNoAnswer(status, language, errors);
      return QString();
    }
    return decodeProtocolText(*body);
  } catch (const std::bad_alloc &) {
    errors.protocolError(kErrorUnknown, unknownErrorText(language));
    return QString();
  }
}

QByteArray submissionHeaders(const SubmissionPost &post, qsizetype bodyBytes) {
  const QString note = post.note.isEmpty() ? QString::fromLatin1(kLibraryTitle) + u' ' +
                                                 QString::fromLatin1(kLibraryVersion)
                                           : post.note;
  const QString values[] = {post.category, post.discId, post.emailAddress, note};
  // All four values are checked before any header is built. One bad value yields an empty block,
  // which postSubmission reports as ERROR_HTTP_INVALID_HEADER.
  for (const QString &value : values) {
    if (hasControlCharacter(value)) return QByteArray();
  }
  QByteArray headers;
  headers += "Category: " + post.category.toUtf8() + "\r\n";
  headers += "Discid: " + post.discId.toUtf8() + "\r\n";
  headers += "User-Email: " + post.emailAddress.toUtf8() + "\r\n";
  headers += QByteArray("Submit-Mode: ") + (post.mode == 0 ? "test" : "submit") + "\r\n";
  headers += "X-Cddbd-Note: " + note.toUtf8() + "\r\n";
  headers += "Charset: UTF-8\r\n";
  // bodyBytes must be the UTF-8 byte count of the entry, not its character count.
  headers += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
  return headers;
}

bool postSubmission(const SubmissionPost &post, qint32 language, ErrorSink &errors) {
  try {
    if (!isValidServer(post.server)) {
      raiseSystemError(inet::ERROR_INTERNET_INVALID_URL, language, errors);
      return false;
    }
    const HostAndPort server = splitServer(post.server);
    Handle root(openRoot());
    if (!root) {
      raiseLastError(language, errors);
      return false;
    }
    // Opening order is root, connection, request, so the request handle closes first.
    Handle connection(inet::InternetConnectA(root.get(), server.host.constData(), server.port,
                                             nullptr, nullptr, inet::INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
      raiseLastError(language, errors);
      return false;
    }
    Handle request(inet::HttpOpenRequestA(connection.get(), "POST", kSubmitPath, "HTTP/1.0",
                                          nullptr, nullptr, inet::INTERNET_FLAG_RELOAD, 0));
    // Sent as UTF-8 bytes to match the Charset header.
    const QByteArray body = post.entry.toUtf8();
    const QByteArray headers = submissionHeaders(post, body.size());
    if (!request) {
      raiseLastError(language, errors);
      return false;
    }
    if (headers.isEmpty()) {
      raiseSystemError(inet::ERROR_HTTP_INVALID_HEADER, language, errors);
      return false;
    }
    if (!inet::HttpSendRequestA(request.get(), headers.constData(),
                                static_cast<std::uint32_t>(headers.size()), body.constData(),
                                static_cast<std::uint32_t>(body.size()))) {
      raiseLastError(language, errors);
      return false;
    }
    char status[kStatusBuffer] = {};
    std::uint32_t length = kStatusBuffer;
    std::uint32_t index = 0;
    // Without the number flag the status comes back as text such as "200", which toInt reads
    // below.
    if (!inet::HttpQueryInfoA(request.get(), inet::HTTP_QUERY_STATUS_CODE, status, &length,
                              &index)) {
      return false;
    }
    if (QByteArray(status).toInt() != 200) return false;
    // The CDDB status of the answer says whether the entry was taken: a
    // server refuses a bad entry with HTTP 200 and a 5xx line.
    const std::optional<QByteArray> answer = readBody(request.get(), language, errors);
    // Integer division takes the hundreds digit: a 200 line gives 2 and succeeds, while a 501 line
    // gives 5 and fails. A broken-off body also fails.
    return answer && statusCode(decodeProtocolText(*answer)) / 100 == 2;
  } catch (const std::bad_alloc &) {
    errors.protocolError(kErrorUnknown, unknownErrorText(language));
    return false;
  }
}

}  // namespace varelune::cddb
