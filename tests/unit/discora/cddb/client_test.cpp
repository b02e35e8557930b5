/*
 * Tests the CDDB client helpers that need no network: reading status codes and line lists from
 * answers, checking words and server names before they go into a command, building the hello and
 * the command URL with percent-encoding, picking http sites, reading query answers into a
 * LookupResult, building submission headers and describing error numbers. RecordingObserver keeps
 * reported errors and what the chooser was shown, and returns the choice a test presets.
 */
#include "discora/cddb/client.h"

#include <gtest/gtest.h>

#include "discora/cddb/transport.h"
#include "tests/unit/discora/cddb/recorder.h"

using namespace varelune::cddb;

TEST(CddbAnswers, StatusLinesAndLists) {
  const struct {
    const char *answer;
    int code;
    bool complete;
  } rows[] = {
      {"200 rock 0a0b0c0d T\r\n", 200, true},
      {"210 Found exact matches\r\nrock 1 x\r\n.\r\n", 210, true},
      {"210 Found exact matches\r\nrock 1 x\r\n", 210, false},
      {"211 inexact\r\n.", 211, true},
      {"2a0 odd", 2, true},
      {"<html>", 0, true},
      {"", 0, true},
  };
  // statusCode reads the leading digits, so "2a0" gives 2 and text without digits 0; list answers
  // (210, 211) are complete only once the "." line arrives, even with no line end after it, while
  // single-line and empty answers count as complete.
  for (const auto &row : rows) {
    EXPECT_EQ(statusCode(QString::fromLatin1(row.answer)), row.code) << row.answer;
    EXPECT_EQ(isCompleteAnswer(QString::fromLatin1(row.answer)), row.complete) << row.answer;
  }
  // CR LF or LF alone end lines; a CR alone does not.
  EXPECT_EQ(answerLines(QStringLiteral("a\r\nb\nc\rd")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c\rd")}));
  EXPECT_TRUE(isCompleteAnswer(QStringLiteral("210 Found\nrock 1 x\n.\n")));
  // A server's status: three digits and a blank.
  const struct {
    const char *answer;
    int status;
  } statuses[] = {
      {"200 rock 0a0b0c0d T\r\n", 200},
      {"210 Found\nx", 210},
      {"200", 0},
      {"200\r\n", 0},
      {"2000 rock", 0},
      {"20 x", 0},
      {"<html>", 0},
      {"", 0},
  };
  for (const auto &row : statuses)
    EXPECT_EQ(answerStatus(QString::fromLatin1(row.answer)), row.status) << row.answer;
}

TEST(CddbAnswers, WordsThatMayGoIntoACommand) {
  // The accepted words hold only ASCII letters and digits; empty, punctuation, blanks, control and
  // non-ASCII characters are refused, and so is a 33-character word.
  for (const char *word : {"rock", "newage", "Misc", "data2"})
    EXPECT_TRUE(isCategoryWord(QLatin1String(word))) << word;
  for (const char *word : {"", "rock&cmd", "ro ck", "rock/..", "\x01", "é"})
    EXPECT_FALSE(isCategoryWord(QString::fromUtf8(word))) << word;
  EXPECT_FALSE(isCategoryWord(QString(33, u'a')));
  // A disc ID word is eight hex digits in either case; seven, nine or a non-hex character is
  // refused.
  for (const char *word : {"06019002", "0A0B0C0D"})
    EXPECT_TRUE(isDiscIdWord(QLatin1String(word))) << word;
  for (const char *word : {"", "0601900", "060190021", "0601900g", "0601/../"})
    EXPECT_FALSE(isDiscIdWord(QLatin1String(word))) << word;
}

TEST(CddbCommands, HelloFromTheSettings) {
  ClientSettings settings;
  settings.appName = QStringLiteral("  Varelune  Test ");
  settings.appVersion = QStringLiteral("1.0 beta");
  RecordingObserver errors;

  // Only the parts before and after the first '@' are used, so "@extra" is dropped; the app name
  // loses its outer blanks and each inner blank becomes an underscore, two blanks giving two
  // underscores, as the version's blank does.
  settings.emailAddress = QStringLiteral("user@example.org@extra");
  const auto hello = makeHello(settings, errors);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->user, QStringLiteral("user"));
  EXPECT_EQ(hello->host, QStringLiteral("example.org"));
  EXPECT_EQ(hello->client, QStringLiteral("Varelune__Test"));
  EXPECT_EQ(hello->version, QStringLiteral("1.0_beta"));

  // An address without '@' gives no hello and reports nothing; only an empty address reports error
  // 8880.
  settings.emailAddress = QStringLiteral("no-at-sign");
  EXPECT_FALSE(makeHello(settings, errors).has_value());
  EXPECT_TRUE(errors.errors.isEmpty());

  // Each language, 9 included, gets exactly one error whose text is emailMissingText for that
  // language.
  for (qint32 language : {0, 1, 2, 9}) {
    RecordingObserver sink;
    settings.emailAddress.clear();
    settings.language = language;
    EXPECT_FALSE(makeHello(settings, sink).has_value());
    ASSERT_EQ(sink.errors.size(), 1);
    EXPECT_EQ(sink.errors.first().first, 8880);
    EXPECT_EQ(sink.errors.first().second, emailMissingText(language));
  }
  EXPECT_EQ(emailMissingText(1), QStringLiteral("E-Mail-Adresse fehlt oder ist falsch"));
  EXPECT_EQ(emailMissingText(2), QStringLiteral("E-Mail-Adresse absente ou incorrecte"));
}

TEST(CddbCommands, ServerNamesThatMayStandInAUrl) {
  const struct {
    const char *server;
    bool valid;
  } rows[] = {{"gnudb.gnudb.org", true},  {"127.0.0.1:8080", true},
              {"[::1]:80", true},         {"[::1]", true},
              {"host:0", false},          {"host:65536", false},
              {"evil.org/x?cmd=", false}, {"a@b.org", false},
              {"host name", false},       {"", false},
              {"host\r\nX: y", false},    {"höst.org", false},
              {"host:+80", false},        {"host:80:81", false}};
  // Accepted names are a host or address with an optional port from 1 to 65535, bracketed IPv6
  // included; a path, '@', blanks, line breaks, non-ASCII, a signed port or two ports are refused.
  for (const auto &row : rows) {
    EXPECT_EQ(isValidServer(QString::fromUtf8(row.server)), row.valid) << row.server;
  }
}

TEST(CddbCommands, UrlPiecesArePercentEncoded) {
  const Hello hello{QStringLiteral("a+b"), QStringLiteral("example.org"),
                    QStringLiteral("Varelune_Test"), QStringLiteral("1.0")};
  // The words of cmd are joined with '+' and encoded one by one, so the '+' in the user part
  // becomes %2B; proto=6 ends the URL.
  EXPECT_EQ(commandUrl(QStringLiteral("gnudb.gnudb.org"),
                       {QStringLiteral("cddb"), QStringLiteral("query"), QStringLiteral("06019002"),
                        QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("15150"),
                        QStringLiteral("402")},
                       hello),
            QStringLiteral("http://gnudb.gnudb.org/~cddb/cddb.cgi/?cmd=cddb+query+06019002+2+150+"
                           "15150+402&hello=a%2Bb+example.org+Varelune_Test+1.0&proto=6"));
  // An empty last word still adds its '+' separator.
  EXPECT_EQ(commandUrl(QStringLiteral("h"), {QStringLiteral("sites"), QString()}, hello)
                .section(u'&', 0, 0),
            QStringLiteral("http://h/~cddb/cddb.cgi/?cmd=sites+"));
  // Texts of an answer stay inside their piece.
  const QString hostile = commandUrl(QStringLiteral("h"),
                                     {QStringLiteral("cddb"), QStringLiteral("read"),
                                      QStringLiteral("rock&proto=1 x#/"), QStringLiteral("é\r\n")},
                                     hello);
  // '&', '=', blank, '#' and '/' are encoded, é becomes its UTF-8 bytes %C3%A9 and CR LF %0D%0A,
  // so no answer text can start a new parameter or path.
  EXPECT_EQ(hostile.section(u'&', 0, 0),
            QStringLiteral("http://h/~cddb/cddb.cgi/?cmd=cddb+read+rock%26proto%3D1%20x%23%2F+"
                           "%C3%A9%0D%0A"));
  // A server name that fails isValidServer gives an empty URL.
  EXPECT_TRUE(commandUrl(QStringLiteral("evil/x"), {QStringLiteral("sites")}, hello).isEmpty());
}

TEST(CddbAnswers, SitesKeepOnlyHttpLines) {
  const QString answer = QStringLiteral(
      "210 OK, site information follows (until terminating `.')\r\n"
      "a.org http 80 /~cddb/cddb.cgi N000.00 W000.00 A\r\n"
      "a.org cddbp 8880 - N000.00 W000.00 A\r\n"
      "b.org http 80 /~cddb/cddb.cgi N001.00 W001.00 B site\r\n"
      "b.org cddbp 888 - N001.00 W001.00 B\r\n.\r\nc.org http 80 after the end\r\n");
  // Only http lines are kept and cddbp lines dropped; reading stops at the "." line, so the line
  // after it is ignored, and a 401 answer gives an empty list.
  EXPECT_EQ(parseSitesResponse(answer),
            (QStringList{QStringLiteral("a.org http 80 /~cddb/cddb.cgi N000.00 W000.00 A"),
                         QStringLiteral("b.org http 80 /~cddb/cddb.cgi N001.00 W001.00 B site")}));
  EXPECT_TRUE(parseSitesResponse(QStringLiteral("401 No site information available.")).isEmpty());
}

TEST(CddbAnswers, QueryAnswersSetTheMatch) {
  const struct {
    const char *answer;
    bool useFirst;
    int choice;
    MatchCode match;
    const char *category;
    const char *id;
  } rows[] = {
      {"200 rock 06019002 Artist / Album\r\n", true, 1, MatchCode::Exact, "rock", "06019002"},
      {"202 No match for disc ID 06019002.\r\n", true, 1, MatchCode::None, "", "06019002"},
      {"210 Found\r\nmisc 06019002 A / B\r\nrock 06019003 C / D\r\n.\r\n", true, 1,
       MatchCode::Multiple, "misc", "06019002"},
      {"210 Found\r\nmisc 06019002 A / B\r\nrock 06019003 C / D\r\n.\r\n", false, 2,
       MatchCode::Multiple, "rock", "06019003"},
      {"211 Inexact\r\nfolk 0601a002 E / F\r\n.\r\n", true, 1, MatchCode::Multiple, "folk",
       "0601a002"},
      {"211 Inexact\r\nfolk 0601a002 E / F\r\n.\r\n", false, 0, MatchCode::None, "", "06019002"},
      {"211 Inexact\r\nfolk 0601a002 E / F\r\n.\r\n", false, 5, MatchCode::None, "", "06019002"},
      {"210 Found\r\n.\r\n", true, 1, MatchCode::None, "", "06019002"},
      {"403 Database entry is corrupt.\r\n", true, 1, MatchCode::Exact, "", "06019002"},
  };
  for (const auto &row : rows) {
    ClientSettings settings;
    settings.useFirstMatch = row.useFirst;
    RecordingObserver observer;
    observer.choice = row.choice;
    LookupResult result;
    // Starting every row from Exact with ID 06019002 shows which answers leave the result alone.
    result.matchCode = MatchCode::Exact;  // stays for answers not handled
    result.mediaId = QStringLiteral("06019002");
    // 200 sets category and ID; 202 sets None but keeps the ID; on 210 or 211 the first match is
    // taken when useFirstMatch is set, else the observer's choice counted from 1; a choice of 0 or
    // past the list, or an empty list, gives None with the ID kept; 403 changes nothing.
    parseQueryResponse(QString::fromLatin1(row.answer), settings, result, observer);
    EXPECT_EQ(result.matchCode, row.match) << row.answer;
    EXPECT_EQ(result.albumCategory.toStdString(), row.category) << row.answer;
    EXPECT_EQ(result.mediaId.toStdString(), row.id) << row.answer;
  }
}

TEST(CddbAnswers, ChooserGetsTheTitlesInOrder) {
  ClientSettings settings;
  RecordingObserver observer;
  observer.choice = 2;
  // Titles are the text after category and ID; the "odd" line has neither, so its title is empty,
  // and the observer's choice 2 is returned as given.
  EXPECT_EQ(chooseFuzzyMatch(QStringLiteral("210 Found\r\nmisc 1 A / B\r\nrock 2 C / D / E\r\n"
                                            "odd\r\n.\r\n"),
                             settings, observer),
            2);
  EXPECT_EQ(observer.chooserTitles.first(),
            (QStringList{QStringLiteral("A / B"), QStringLiteral("C / D / E"), QString()}));
  // The chooser's submit option follows allowSubmission, on in default settings and off once
  // cleared.
  EXPECT_TRUE(observer.chooserSubmitEnabled.first());
  settings.allowSubmission = false;
  chooseFuzzyMatch(QStringLiteral("210 Found\r\nmisc 1 A / B\r\n.\r\n"), settings, observer);
  EXPECT_FALSE(observer.chooserSubmitEnabled.last());
}

TEST(CddbSubmission, HeadersAndRefusedValues) {
  SubmissionPost post;
  post.category = QStringLiteral("rock");
  post.discId = QStringLiteral("06019002");
  post.emailAddress = QStringLiteral("user@example.org");
  post.mode = 1;
  // Content-Length takes the number passed in, and mode 1 writes "submit" while 0 writes "test".
  EXPECT_EQ(submissionHeaders(post, 42),
            QByteArray("Category: rock\r\nDiscid: 06019002\r\nUser-Email: user@example.org\r\n"
                       "Submit-Mode: submit\r\nX-Cddbd-Note: Discora 1.6.2\r\n"
                       "Charset: UTF-8\r\nContent-Length: 42\r\n"));
  post.mode = 0;
  EXPECT_TRUE(submissionHeaders(post, 1).contains("Submit-Mode: test\r\n"));
  // Appending a line break and a further header to category, disc ID or address makes
  // submissionHeaders return nothing at all rather than extra header lines.
  for (QString SubmissionPost::*field :
       {&SubmissionPost::category, &SubmissionPost::discId, &SubmissionPost::emailAddress}) {
    SubmissionPost bad = post;
    bad.*field += QStringLiteral("\r\nX-Injected: 1");
    EXPECT_TRUE(submissionHeaders(bad, 1).isEmpty());
  }
}

TEST(CddbErrors, DescriptionsOfNumbers) {
  // Known numbers give English text here even for language 1, while the unknown-number text
  // follows languages 0, 1 and 2 and falls back to English for 5.
  EXPECT_EQ(errorDescription(12007, 0), QStringLiteral("The server name could not be resolved."));
  EXPECT_EQ(errorDescription(12002, 1), QStringLiteral("The request timed out."));
  EXPECT_EQ(errorDescription(4711, 0), QStringLiteral("UnKnown Error"));
  EXPECT_EQ(errorDescription(4711, 1), QStringLiteral("Unbekannter Fehler"));
  EXPECT_EQ(errorDescription(4711, 2), QStringLiteral("Erreur Inconnue"));
  EXPECT_EQ(errorDescription(-1, 5), QStringLiteral("UnKnown Error"));
}
