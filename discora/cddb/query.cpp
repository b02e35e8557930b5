#include "discora/cddb/client.h"
#include "discora/cddb/transport.h"
#include "discora/cddb/xmcd.h"

namespace varelune::cddb {
namespace {

// The part of a match line "category discid title" at a blank-separated
// position (the last position takes the rest of the line).
QString matchField(const QString &line, int field) {
  if (field < 2) return line.section(u' ', field, field);
  return line.section(u' ', field);
}

// A match line whose category and disc id may go into a read command.
bool isMatchLine(const QString &line) {
  return isCategoryWord(matchField(line, 0)) && isDiscIdWord(matchField(line, 1));
}

// Fetches one command; "" after a failure, which has then been reported.
QString fetchCommand(const ClientSettings &settings, const QStringList &words, const Hello &hello,
                     ErrorSink &errors) {
  const QString url = commandUrl(settings.server, words, hello);
  if (url.isEmpty()) {
    reportBadServer(settings.language, errors);
    return QString();
  }
  const QString answer = httpGetText(url, settings.language, errors);
  if (!answer.isEmpty() && !isCompleteAnswer(answer)) {
    reportServerAnswer(answer, settings.language, errors);
    return QString();
  }
  return answer;
}

bool isQueryAnswer(int code) {
  return code == 200 || code == 202 || code == 210 || code == 211;
}

void readMatch(const ClientSettings &settings, const Hello &hello, LookupResult &result,
               LookupObserver &observer) {
  const QString answer = fetchCommand(
      settings,
      {QStringLiteral("cddb"), QStringLiteral("read"), result.albumCategory, result.mediaId}, hello,
      observer);
  if (answer.isEmpty()) {
    result.matchCode = MatchCode::None;
  } else if (answerStatus(answer) == 401) {
    // The entry is not there (any words after the code): no match.
    result.matchCode = MatchCode::None;
  } else if (const EntryAnswer kind = readAnswerKind(answer, result.albumCategory, result.mediaId);
             kind != EntryAnswer::Broken) {
    // An entry with nothing in it is told as the entry the server has not.
    if (kind == EntryAnswer::Whole)
      parseEntryResponse(answer, result);
    else
      result.matchCode = MatchCode::None;
  } else {
    // An error, an empty or cut entry, one too large or of another disc:
    // the entry fields would be empty or wrong.
    reportServerAnswer(answer, settings.language, observer);
    result.matchCode = MatchCode::None;
  }
}

}  // namespace

int chooseFuzzyMatch(const QString &answer, const ClientSettings &settings,
                     LookupObserver &observer) {
  QStringList titles;
  const QStringList lines = answerLines(answer);
  for (qsizetype i = 1; i < lines.size() && lines.at(i) != u'.'; ++i) {
    titles.append(matchField(lines.at(i), 2));
  }
  const bool submitEnabled = !settings.queryLocalDatabase && settings.allowSubmission;
  const int choice = observer.chooseMatch(titles, submitEnabled);
  return choice >= 1 && choice <= titles.size() ? choice : 0;
}

bool parseQueryResponse(const QString &answer, const ClientSettings &settings, LookupResult &result,
                        LookupObserver &observer) {
  const QStringList lines = answerLines(answer);
  switch (answerStatus(answer)) {
    case 200: {
      const QString match = lines.constFirst().mid(4);
      if (!isMatchLine(match)) {
        reportServerAnswer(answer, settings.language, observer);
        result.matchCode = MatchCode::None;
        return false;
      }
      result.matchCode = MatchCode::Exact;
      result.albumCategory = matchField(match, 0);
      break;
    }
    case 202:
      result.matchCode = MatchCode::None;
      break;
    case 210:
    case 211: {
      // A list without a single match line is no match.
      if (lines.size() < 2 || lines.at(1) == u'.') {
        result.matchCode = MatchCode::None;
        break;
      }
      result.matchCode = MatchCode::Multiple;
      const int chosen = settings.useFirstMatch ? 1 : chooseFuzzyMatch(answer, settings, observer);
      if (chosen == 0) {
        result.matchCode = MatchCode::None;
        break;
      }
      if (!isMatchLine(lines.at(chosen))) {
        reportServerAnswer(answer, settings.language, observer);
        result.matchCode = MatchCode::None;
        return false;
      }
      result.albumCategory = matchField(lines.at(chosen), 0);
      result.mediaId = matchField(lines.at(chosen), 1);
      break;
    }
    default:
      break;
  }
  return true;
}

QString submitMediaEntry(const ClientSettings &settings, qint16 revision, const QString &lookupToc,
                         LookupResult &result, LookupObserver &observer) {
  const QString app = clientWord(settings.appName) + u' ' + clientWord(settings.appVersion);
  const QString written = observer.submitData(lookupToc, result.mediaId, app, revision);
  const qsizetype star = written.indexOf(u'*');
  if (written.isEmpty() || star < 0) return QString();
  SubmissionPost post;
  post.server = settings.server;
  post.category = written.left(star);
  post.discId = result.mediaId;
  post.emailAddress = settings.emailAddress;
  post.mode = settings.mode;
  post.entry = written.mid(star + 1);
  result.albumCategory = post.category;
  return postSubmission(post, settings.language, observer) ? post.entry : QString();
}

void queryOnlineDatabase(const ClientSettings &settings, const QString &queryArgs,
                         const QString &lookupToc, LookupResult &result, LookupObserver &observer) {
  const std::optional<Hello> hello = makeHello(settings, observer);
  if (!hello) {
    result.matchCode = MatchCode::None;
    return;
  }
  QStringList words{QStringLiteral("cddb"), QStringLiteral("query")};
  words += queryArgs.split(u'+');
  const QString answer = fetchCommand(settings, words, *hello, observer);
  if (answer.isEmpty()) {
    result.matchCode = MatchCode::None;
    return;
  }
  if (!isQueryAnswer(answerStatus(answer))) {
    // A server error or an error page: reported, and no submission offered
    // to a server that cannot answer a query.
    reportServerAnswer(answer, settings.language, observer);
    result.matchCode = MatchCode::None;
    return;
  }
  // A match that cannot be read has been reported: no submission either.
  if (!parseQueryResponse(answer, settings, result, observer)) return;
  if (result.matchCode == MatchCode::Exact || result.matchCode == MatchCode::Multiple) {
    readMatch(settings, *hello, result, observer);
    return;
  }
  if (!settings.allowSubmission) return;
  const QString entry = submitMediaEntry(settings, 0, lookupToc, result, observer);
  if (entry.isEmpty()) return;
  result.matchCode = MatchCode::Exact;
  parseEntryResponse(QStringLiteral("210") + entry, result);
}

}  // namespace varelune::cddb
