/*
 * Builds and checks the CDDB-over-HTTP requests and reads the server's text answers. makeHello
 * turns the settings into a Hello. commandUrl turns a command's words and that hello into a URL,
 * but only after isValidServer accepts the server text. The answer fetched by httpGetText is
 * judged by answerStatus and isCompleteAnswer before anything is parsed from it. Failures go to
 * the ErrorSink: reportBadServer for a refused server, and reportServerAnswer for an unusable
 * answer, with the server's own status line added when the answer is complete. getServerSites runs
 * this whole path for the sites command.
 */
#include "discora/cddb/client.h"

#include <algorithm>

#include <QUrl>

#include "discora/cddb/transport.h"
#include "platform/inet/checks.h"
#include "platform/inet/wininet.h"

namespace varelune::cddb {
namespace {

constexpr int kProtocolLevel = 6;

QString encoded(const QString &piece) {
  // Percent-encoding works on the UTF-8 bytes of the piece.
  return QString::fromLatin1(QUrl::toPercentEncoding(piece));
}

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Each word is encoded on its own and then joined by a bare "+", so a word "a+b" travels as
// "a%2Bb" and only the joins act as separators.
QString encodedWords(const QStringList &words) {
  QStringList pieces;
  for (const QString &word : words) pieces.append(encoded(word));
  return pieces.join(u'+');
}

}  // namespace

int statusCode(const QString &answer) {
  int code = 0;
  // Reads at most three characters and stops at the first non-digit: "210 Found" gives 210, "2a1"
  // gives 2 and "" gives 0.
  for (qsizetype i = 0; i < answer.size() && i < 3; ++i) {
    const QChar c = answer.at(i);
    if (c < u'0' || c > u'9') break;
    code = code * 10 + (c.unicode() - u'0');
  }
  return code;
}

int answerStatus(const QString &answer) {
  // The fourth character must be a blank, so "200" alone, "2000 x" and an HTML page all give 0; a
  // code below 100, such as "099 x", also gives 0.
  if (answer.size() < 4 || answer.at(3) != u' ') return 0;
  const int code = statusCode(answer);
  return code >= 100 ? code : 0;
}

QStringList answerLines(const QString &answer) {
  QStringList lines = answer.split(u'\n');
  for (QString &line : lines) {
    // Splitting at LF leaves the CR of a CR LF line at its end; dropping it lets the closing "."
    // line compare equal to "." whatever line ending the server used.
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return lines;
}

bool isCategoryWord(const QString &word) {
  // Only ASCII letters and digits, 1 to 32 of them, so the word can add no blank, slash or other
  // URL character to a read command.
  constexpr qsizetype kMaxCategory = 32;
  return !word.isEmpty() && word.size() <= kMaxCategory &&
         std::all_of(word.begin(), word.end(), [](QChar c) {
           return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
         });
}

bool isDiscIdWord(const QString &word) {
  // Exactly eight hexadecimal digits in either case, e.g. "10021302".
  return word.size() == 8 && std::all_of(word.begin(), word.end(), [](QChar c) {
           return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
         });
}

bool isCompleteAnswer(const QString &answer) {
  const int code = statusCode(answer);
  // A second digit of 1 marks a list answer (210, 211); any other code, including 0 for text with
  // no status, counts as complete without looking for ".".
  if (code < 100 || (code / 10) % 10 != 1) return true;
  return answerLines(answer).contains(QStringLiteral("."));
}

QString clientWord(const QString &text) {
  QString word = text;
  while (word.startsWith(u' ')) word.remove(0, 1);
  while (word.endsWith(u' ')) word.chop(1);
  // Only leading and trailing blanks are cut and inner ones become "_", so "  My App 2 " gives
  // "My_App_2".
  return word.replace(u' ', u'_');
}

std::optional<Hello> makeHello(const ClientSettings &settings, ErrorSink &errors) {
  if (settings.emailAddress.isEmpty()) {
    errors.protocolError(kErrorEmailMissing, emailMissingText(settings.language));
    return std::nullopt;
  }
  // The text is split at every "@", and the first two pieces become user and host: "user@host"
  // gives "user" and "host".
  const QStringList parts = settings.emailAddress.split(u'@');
  if (parts.size() < 2) return std::nullopt;
  return Hello{parts.at(0), parts.at(1), clientWord(settings.appName),
               clientWord(settings.appVersion)};
}

bool isValidServer(const QString &server) {
  QString host = server;
  const qsizetype colon = server.lastIndexOf(u':');
  const bool bracketed = server.startsWith(u'[');
  // In the bracketed form there is a port only when the last colon follows "]": "[::1]:80" has one
  // and "[::1]" none. Otherwise any colon starts the port, so "host:8080" gives host "host" and
  // port "8080".
  const bool hasPort = bracketed ? colon > server.indexOf(u']') : colon >= 0;
  if (hasPort) {
    const QString port = server.mid(colon + 1);
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // The port must be a plain number from 1 to 65535; a leading "+" is refused even where toUInt
    // would parse it.
    if (!ok || number == 0 || number > 65535 || port.startsWith(u'+')) return false;
    host = server.left(colon);
  }
  // The Latin-1 round trip fails for any character outside Latin-1, which toLatin1 would otherwise
  // change before the host-name check sees it.
  return inet::isValidHostName(host.toLatin1().toStdString()) &&
         QString::fromLatin1(host.toLatin1()) == host;
}

QString commandUrl(const QString &server, const QStringList &words, const Hello &hello) {
  if (!isValidServer(server)) return QString();
  // The validated server is inserted as given; only the command words and the four hello words are
  // percent-encoded.
  return QStringLiteral("http://") + server + QStringLiteral("/~cddb/cddb.cgi/?cmd=") +
         encodedWords(words) + QStringLiteral("&hello=") +
         encodedWords({hello.user, hello.host, hello.client, hello.version}) +
         QStringLiteral("&proto=") + QString::number(kProtocolLevel);
}

QStringList parseSitesResponse(const QString &answer) {
  QStringList sites;
  if (answer.isEmpty() || answerStatus(answer) != 210) return sites;
  const QStringList lines = answerLines(answer);
  // Index 0 is the status line. The lines after it, up to ".", are site lines, and only those
  // containing "http" are kept.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines.at(i) == u'.') break;
    if (lines.at(i).contains(QStringLiteral("http"))) sites.append(lines.at(i));
  }
  return sites;
}

int getServerSites(const ClientSettings &settings, QStringList &serverSites, ErrorSink &errors) {
  // The list is cleared first, so every early return leaves it empty.
  serverSites.clear();
  const std::optional<Hello> hello = makeHello(settings, errors);
  if (!hello) return 0;
  const QString url = commandUrl(settings.server, {QStringLiteral("sites"), QString()}, *hello);
  if (url.isEmpty()) {
    reportBadServer(settings.language, errors);
    return 0;
  }
  const QString answer = httpGetText(url, settings.language, errors);
  if (answer.isEmpty()) return 0;
  // Both checks must pass: a 210 list without its "." line is reported rather than parsed short.
  if (answerStatus(answer) != 210 || !isCompleteAnswer(answer)) {
    reportServerAnswer(answer, settings.language, errors);
    return 0;
  }
  serverSites = parseSitesResponse(answer);
  return static_cast<int>(serverSites.size());
}

void reportBadServer(qint32 language, ErrorSink &errors) {
  const auto number = static_cast<qint32>(inet::ERROR_INTERNET_INVALID_URL);
  errors.protocolError(number, errorDescription(number, language));
}

void reportServerAnswer(const QString &answer, qint32 language, ErrorSink &errors) {
  const auto number = static_cast<qint32>(inet::ERROR_HTTP_INVALID_SERVER_RESPONSE);
  QString message = errorDescription(number, language);
  // split always yields at least one element, so constFirst has a line even for an empty answer.
  const QString status = answerLines(answer).constFirst();
  if (statusCode(status) >= 100 && isCompleteAnswer(answer)) {
    // The server's own words help ("500 Unknown developer email"); shown
    // cut and without control characters.
    QString shown;
    // Keeps the first 120 characters and drops control characters below 0x20 and DEL.
    for (QChar c : status.left(120)) {
      if (c.unicode() >= 0x20 && c.unicode() != 0x7F) shown += c;
    }
    message += u' ' + shown;
  }
  errors.protocolError(number, message);
}

}  // namespace varelune::cddb
