#pragma once

// The CDDB client of the control: the sites, query and read commands over
// HTTP, the reading of their answers, the choice among several matches and
// the submission of a new entry.
//
// Texts that reach a URL are percent-encoded piece by piece ("+" stays the
// blank between the words of a command); the server must be a host name or
// address with an optional port, so nothing from an answer can change where
// a request goes.

#include <optional>

#include <QString>
#include <QStringList>

#include "discora/cddb/errors.h"
#include "discora/cddb/lookupresult.h"

namespace varelune::cddb {

// What the lookup needs of the control besides error reporting: its two
// dialogs.
class LookupObserver : public ErrorSink {
 public:
  // The match chooser, given each match's title in answer order; returns the
  // chosen match (1 = first) or 0 for none.
  virtual int chooseMatch(const QStringList &titles, bool submitEnabled) = 0;
  // The submission editor; returns the category, "*" and the entry, or ""
  // when the user gave up.
  virtual QString submitData(const QString &toc, const QString &discId, const QString &app,
                             qint16 revision) = 0;
};

// The four words of the hello argument.
struct Hello {
  QString user;
  QString host;
  QString client;
  QString version;
};

// Status code of an answer: its leading digits (at most three), 0 when none.
int statusCode(const QString &answer);
// The status of a server's answer, whose first line begins with three digits
// and a blank; 0 for anything else ("200" alone, "2000 ...", a page).
int answerStatus(const QString &answer);
// The answer cut into lines at LF, a CR before it dropped: servers end
// lines with CR LF, some with LF alone.
QStringList answerLines(const QString &answer);
// What an answer may put into a read command: a category word (ASCII
// letters and digits) and a disc id (eight hexadecimal digits).
bool isCategoryWord(const QString &word);
bool isDiscIdWord(const QString &word);
// True when a list answer (second digit 1) has its closing "." line, or the
// answer is not a list.
bool isCompleteAnswer(const QString &answer);

// Blanks trimmed, inner blanks as "_" (client name and version).
QString clientWord(const QString &text);
// The hello of the settings. An empty address is one protocolError
// kErrorEmailMissing; an address without "@" gives nothing silently.
std::optional<Hello> makeHello(const ClientSettings &settings, ErrorSink &errors);
// True when server is a host name, IPv4 or [IPv6] address, optionally ":port".
bool isValidServer(const QString &server);
// "http://server/~cddb/cddb.cgi/?cmd=w1+w2...&hello=u+h+c+v&proto=6", each
// word percent-encoded; "" when the server is not valid.
QString commandUrl(const QString &server, const QStringList &words, const Hello &hello);

// Failure reports of the client: a server text that is no host name
// (ERROR_INTERNET_INVALID_URL), and an answer it cannot use: cut short, not
// a CDDB answer, or an error status (ERROR_HTTP_INVALID_SERVER_RESPONSE,
// with the server's status line when there is one).
void reportBadServer(qint32 language, ErrorSink &errors);
void reportServerAnswer(const QString &answer, qint32 language, ErrorSink &errors);

// The "http" lines of a 210 sites answer (up to the "." line); empty otherwise.
QStringList parseSitesResponse(const QString &answer);
// Fetches the site list into serverSites (cleared first); returns its count.
int getServerSites(const ClientSettings &settings, QStringList &serverSites, ErrorSink &errors);

// 200: Exact and the category; 202: None; 210/211: Multiple and the chosen
// line's category and disc id (first line, or the observer's choice when
// useFirstMatch is false; no choice = None). Other codes change nothing.
// A match whose category or disc id is no word of a command is reported and
// None; the result is false then.
bool parseQueryResponse(const QString &answer, const ClientSettings &settings, LookupResult &result,
                        LookupObserver &observer);
// The match chooser over the answer's match lines; 0 for none.
int chooseFuzzyMatch(const QString &answer, const ClientSettings &settings,
                     LookupObserver &observer);
// Query, then read of the match; no match with allowSubmission offers the
// submission editor. The outcome is result.matchCode and the entry fields.
void queryOnlineDatabase(const ClientSettings &settings, const QString &queryArgs,
                         const QString &lookupToc, LookupResult &result, LookupObserver &observer);
// Lets the user write an entry (revision 0 = new) and posts it; sets
// albumCategory to the entry's category; returns the entry when the server
// accepted it, else "".
QString submitMediaEntry(const ClientSettings &settings, qint16 revision, const QString &lookupToc,
                         LookupResult &result, LookupObserver &observer);

}  // namespace varelune::cddb
