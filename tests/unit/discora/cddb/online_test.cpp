// The CDDB client against the loopback server of tests/tools.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "discora/cddb/client.h"
#include "discora/cddb/transport.h"
#include "discora/cddb/xmcd.h"
#include "platform/inet/wininet.h"
#include "tests/support/cddbserver.h"
#include "tests/unit/discora/cddb/recorder.h"

using namespace varelune::cddb;
using testing_support::CddbServer;
using testing_support::recordedHeader;
using testing_support::writeXmcdEntry;

namespace {

// The shared table of contents for this suite: two tracks and a lead-out at 30150 frames.
const QString kToc = QStringLiteral("150 15150 30150");
// The query arguments that match kToc: id, track count, two offsets and 402 seconds.
const QString kArgs = QStringLiteral("06019002+2+150+15150+402");

// An xmcd entry with the comment header and revision 2. `tail` carries the body lines after the
// first DTITLE, and PLAYORDER= closes the entry.
QStringList entryLines(const QString &id, const QString &title, const QStringList &tail) {
  QStringList lines{QStringLiteral("# xmcd"),
                    QStringLiteral("#"),
                    QStringLiteral("# Track frame offsets:"),
                    QStringLiteral("#   150"),
                    QStringLiteral("#   15150"),
                    QStringLiteral("#"),
                    QStringLiteral("# Disc length: 402 seconds"),
                    QStringLiteral("#"),
                    QStringLiteral("# Revision: 2"),
                    QStringLiteral("DISCID=") + id,
                    QStringLiteral("DTITLE=") + title};
  return lines + tail + QStringList{QStringLiteral("PLAYORDER=")};
}

// Each test runs against its own loopback server, serving a temporary database that starts with
// one rock entry for 06019002.
class OnlineLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.isValid());
    // The entry splits DTITLE, TTITLE1 and EXTD over several lines so that the client has to join
    // them. "\\\\" in C++ is two backslashes in the file, an escaped backslash.
    ASSERT_TRUE(writeXmcdEntry(
        db_.path(), QStringLiteral("rock"), QStringLiteral("06019002"),
        entryLines(QStringLiteral("06019002"), QStringLiteral("The Artist / The Long "),
                   {QStringLiteral("DTITLE=Album Name"), QStringLiteral("DYEAR=2004"),
                    QStringLiteral("DGENRE=Rock"), QStringLiteral("TTITLE0=First \\\\ Song"),
                    QStringLiteral("TTITLE1=Second"), QStringLiteral("TTITLE1= Part"),
                    QStringLiteral("EXTD=Line one\\nLine"), QStringLiteral("EXTD= two\\tend"),
                    QStringLiteral("EXTT0=note\\none"), QStringLiteral("EXTT1=")})));
    server_ = std::make_unique<CddbServer>(db_.path());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    settings_.server = server_->server();
    settings_.emailAddress = QStringLiteral("user@example.org");
    settings_.appName = QStringLiteral("Varelune Test");
    settings_.appVersion = QStringLiteral("1.0");
    // Short transfer limits, so that a hanging server fails a test quickly rather than stalling
    // it.
    varelune::inet::setTransferLimits({3000, 5000, 1 << 20});
  }

  // An empty set of limits restores the defaults for later suites.
  void TearDown() override { varelune::inet::setTransferLimits({}); }

  LookupResult lookup(const QString &args = kArgs) {
    LookupResult result;
    // The media id is the text before the first '+' in the query arguments.
    result.mediaId = args.section(u'+', 0, 0);
    queryOnlineDatabase(settings_, args, kToc, result, observer_);
    return result;
  }

  QList<QJsonObject> commands() const {
    return server_->requestsTo(QStringLiteral("/~cddb/cddb.cgi"));
  }

  QTemporaryDir db_;
  std::unique_ptr<CddbServer> server_;
  ClientSettings settings_;
  RecordingObserver observer_;
};

}  // namespace

TEST_F(OnlineLookup, ExactMatchReadsTheEntry) {
  const LookupResult result = lookup();
  EXPECT_EQ(result.matchCode, MatchCode::Exact);
  EXPECT_EQ(result.albumCategory, QStringLiteral("rock"));
  EXPECT_EQ(result.artistName, QStringLiteral("The Artist"));
  EXPECT_EQ(result.albumName, QStringLiteral("The Long Album Name"));
  EXPECT_EQ(result.albumYear, QStringLiteral("2004"));
  EXPECT_EQ(result.albumGenre, QStringLiteral("Rock"));
  EXPECT_EQ(result.albumRevision, 2);
  EXPECT_EQ(result.trackNames,
            (QStringList{QStringLiteral("First \\ Song"), QStringLiteral("Second Part")}));
  EXPECT_EQ(result.trackNotes, (QStringList{QStringLiteral("note\r\none"), QString()}));
  EXPECT_EQ(result.albumNotes, QStringLiteral("Line one\r\nLine two\tend"));
  EXPECT_TRUE(observer_.errors.isEmpty());

  const QList<QJsonObject> sent = commands();
  ASSERT_EQ(sent.size(), 2);
  // In the hello string the '@' of the address becomes '+', and the space in the app name becomes
  // '_'. proto=6 asks for protocol level 6.
  const QString hello = QStringLiteral("&hello=user+example.org+Varelune_Test+1.0&proto=6");
  EXPECT_EQ(sent.at(0).value(QStringLiteral("path")).toString(),
            QStringLiteral("/~cddb/cddb.cgi/?cmd=cddb+query+06019002+2+150+15150+402") + hello);
  EXPECT_EQ(sent.at(1).value(QStringLiteral("path")).toString(),
            QStringLiteral("/~cddb/cddb.cgi/?cmd=cddb+read+rock+06019002") + hello);
  EXPECT_EQ(recordedHeader(sent.at(0), QStringLiteral("User-Agent")), QStringLiteral("Discora"));
}

// A second category is added for the same id. The server lists misc first, which the first-match
// rule then takes.
TEST_F(OnlineLookup, SeveralMatchesFirstOrChosen) {
  ASSERT_TRUE(writeXmcdEntry(db_.path(), QStringLiteral("misc"), QStringLiteral("06019002"),
                             entryLines(QStringLiteral("06019002"), QStringLiteral("Misc / Disc"),
                                        {QStringLiteral("TTITLE0=M")})));
  const LookupResult first = lookup();
  EXPECT_EQ(first.matchCode, MatchCode::Multiple);
  EXPECT_EQ(first.albumCategory, QStringLiteral("misc"));
  EXPECT_EQ(first.trackNames, QStringList{QStringLiteral("M")});
  EXPECT_TRUE(observer_.chooserTitles.isEmpty());

  // The chooser shows full titles, joined from DTITLE lines, in the order the server listed them.
  // Choice 2 picks rock.
  settings_.useFirstMatch = false;
  observer_.choice = 2;
  const LookupResult chosen = lookup();
  ASSERT_EQ(observer_.chooserTitles.size(), 1);
  EXPECT_EQ(observer_.chooserTitles.first(),
            (QStringList{QStringLiteral("Misc / Disc"),
                         QStringLiteral("The Artist / The Long Album Name")}));
  EXPECT_EQ(chosen.albumCategory, QStringLiteral("rock"));
  EXPECT_EQ(chosen.artistName, QStringLiteral("The Artist"));
}

// fuzzy.txt makes the server answer 06019003 with an inexact match to rock 06019002. The result
// takes the listed id and is marked Multiple.
TEST_F(OnlineLookup, InexactMatchReadsTheListedDisc) {
  QFile fuzzy(QDir(db_.path()).filePath(QStringLiteral("fuzzy.txt")));
  ASSERT_TRUE(fuzzy.open(QIODevice::WriteOnly));
  fuzzy.write("06019003 rock 06019002\n");
  fuzzy.close();
  const LookupResult result = lookup(QStringLiteral("06019003+2+150+15150+402"));
  EXPECT_EQ(result.matchCode, MatchCode::Multiple);
  EXPECT_EQ(result.mediaId, QStringLiteral("06019002"));
  EXPECT_EQ(result.artistName, QStringLiteral("The Artist"));
}

// An unknown id gives no match. The submission dialog is offered only when allowSubmission is set.
TEST_F(OnlineLookup, NoMatchOffersTheSubmissionOnlyWhenAllowed) {
  settings_.allowSubmission = false;
  EXPECT_EQ(lookup(QStringLiteral("0a0b0c0d+2+150+15150+402")).matchCode, MatchCode::None);
  EXPECT_TRUE(observer_.submitCalls.isEmpty());

  settings_.allowSubmission = true;
  // An empty answer from the submission dialog ends the lookup with no match and sends no post.
  observer_.submitAnswer.clear();  // the user gives up
  EXPECT_EQ(lookup(QStringLiteral("0a0b0c0d+2+150+15150+402")).matchCode, MatchCode::None);
  ASSERT_EQ(observer_.submitCalls.size(), 1);
  EXPECT_EQ(observer_.submitCalls.first().toc, kToc);
  EXPECT_EQ(observer_.submitCalls.first().discId, QStringLiteral("0a0b0c0d"));
  // The dialog gets the app name with '_' for the space and revision 0 for a new entry.
  EXPECT_EQ(observer_.submitCalls.first().app, QStringLiteral("Varelune_Test 1.0"));
  EXPECT_EQ(observer_.submitCalls.first().revision, 0);
  EXPECT_TRUE(server_->requestsTo(QStringLiteral("/~cddb/submit.cgi")).isEmpty());
  EXPECT_TRUE(observer_.errors.isEmpty());
}

// The dialog answer is "category*entry": the text before '*' becomes the Category header and the
// rest is posted as the UTF-8 body.
TEST_F(OnlineLookup, SubmissionIsPostedWithItsHeadersAndBody) {
  const QString entry = QStringLiteral(
      "# xmcd\r\nDISCID=0a0b0c0d\r\nDTITLE=歌手 / Café\r\n"
      "TTITLE0=一\r\nTTITLE1=Two\r\nPLAYORDER=\r\n");
  observer_.submitAnswer = QStringLiteral("folk*") + entry;
  // Mode 1 sends Submit-Mode "submit". With the default mode the header is "test", as the
  // refused-submission test shows.
  settings_.mode = 1;
  const LookupResult result = lookup(QStringLiteral("0a0b0c0d+2+150+15150+402"));
  EXPECT_EQ(result.matchCode, MatchCode::Exact);
  EXPECT_EQ(result.albumCategory, QStringLiteral("folk"));
  EXPECT_EQ(result.artistName, QStringLiteral("歌手"));
  EXPECT_EQ(result.trackNames, (QStringList{QStringLiteral("一"), QStringLiteral("Two")}));

  const QList<QJsonObject> posts = server_->requestsTo(QStringLiteral("/~cddb/submit.cgi"));
  ASSERT_EQ(posts.size(), 1);
  const QJsonObject &post = posts.first();
  EXPECT_EQ(post.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
  EXPECT_EQ(post.value(QStringLiteral("version")).toString(), QStringLiteral("HTTP/1.0"));
  const QByteArray body = entry.toUtf8();
  // The server records the body in base64, so it is decoded and compared byte for byte with the
  // UTF-8 entry.
  EXPECT_EQ(QByteArray::fromBase64(post.value(QStringLiteral("body_base64")).toString().toLatin1()),
            body);
  const struct {
    const char *name;
    QString value;
  } headers[] = {
      {"Category", QStringLiteral("folk")},
      {"Discid", QStringLiteral("0a0b0c0d")},
      {"User-Email", QStringLiteral("user@example.org")},
      {"Submit-Mode", QStringLiteral("submit")},
      {"X-Cddbd-Note", QStringLiteral("Discora 1.6.2")},
      {"Charset", QStringLiteral("UTF-8")},
      {"Content-Length", QString::number(body.size())},
      {"User-Agent", QStringLiteral("Discora")},
  };
  for (const auto &header : headers) {
    EXPECT_EQ(recordedHeader(post, QString::fromLatin1(header.name)), header.value) << header.name;
  }
  // The byte count, not the character count.
  EXPECT_NE(body.size(), entry.size());
}

// In badsubmit mode the server refuses the post. The category from the answer stays in the result,
// the revision argument reaches the dialog, and the refusal is reported as no error.
TEST_F(OnlineLookup, RefusedSubmissionKeepsTheCategoryAndNoMatch) {
  ASSERT_TRUE(server_->setMode(QStringLiteral("badsubmit")));
  observer_.submitAnswer = QStringLiteral("jazz*# xmcd\r\nDISCID=0a0b0c0d\r\nPLAYORDER=\r\n");
  LookupResult result;
  result.mediaId = QStringLiteral("0a0b0c0d");
  EXPECT_TRUE(submitMediaEntry(settings_, 3, kToc, result, observer_).isEmpty());
  EXPECT_EQ(result.albumCategory, QStringLiteral("jazz"));
  EXPECT_EQ(observer_.submitCalls.first().revision, 3);
  EXPECT_TRUE(observer_.errors.isEmpty());
  EXPECT_EQ(recordedHeader(server_->requestsTo(QStringLiteral("/~cddb/submit.cgi")).first(),
                           QStringLiteral("Submit-Mode")),
            QStringLiteral("test"));
}

// A category with CR LF would add a header line. It is refused with error 12153 and nothing is
// posted.
TEST_F(OnlineLookup, HeaderInjectionIsRefusedBeforeSending) {
  observer_.submitAnswer = QStringLiteral("rock\r\nX-Evil: 1*# xmcd\r\nPLAYORDER=\r\n");
  LookupResult result;
  result.mediaId = QStringLiteral("0a0b0c0d");
  EXPECT_TRUE(submitMediaEntry(settings_, 0, kToc, result, observer_).isEmpty());
  ASSERT_EQ(observer_.errors.size(), 1);
  EXPECT_EQ(observer_.errors.first().first, 12153);
  EXPECT_TRUE(server_->requestsTo(QStringLiteral("/~cddb/submit.cgi")).isEmpty());
}

// A successful sites command replaces the whole list, including the stale item, and returns the
// count. Each site stays one text line, even with a comma in its description.
TEST_F(OnlineLookup, ServerSites) {
  QStringList sites{QStringLiteral("stale")};
  EXPECT_EQ(getServerSites(settings_, sites, observer_), 2);
  EXPECT_EQ(
      sites,
      (QStringList{
          QStringLiteral("gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Main server"),
          QStringLiteral("mirror.example.org http 8080 /~cddb/cddb.cgi N037.47 W122.26 "
                         "Mirror, Second site")}));
  EXPECT_EQ(commands().first().value(QStringLiteral("path")).toString(),
            QStringLiteral("/~cddb/cddb.cgi/?cmd=sites+&hello=user+example.org+Varelune_Test+1.0"
                           "&proto=6"));

  // Without an e-mail address no hello can be built, so error 8880 is reported, the list is
  // cleared and nothing is sent.
  settings_.emailAddress.clear();
  EXPECT_EQ(getServerSites(settings_, sites, observer_), 0);
  EXPECT_TRUE(sites.isEmpty());
  ASSERT_EQ(observer_.errors.size(), 1);
  EXPECT_EQ(observer_.errors.first().first, 8880);
  EXPECT_EQ(commands().size(), 1);  // nothing sent without an address
}

// The canned query answer puts URL characters (&, /, ?) in the category and id fields. The client
// refuses to build a read from them and reports error 12152.
TEST_F(OnlineLookup, AnswerTextsNeverLeaveTheirUrlPiece) {
  QFile answer(QDir(db_.path()).filePath(QStringLiteral("query-answer.txt")));
  ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
  answer.write(
      "210 Found exact matches, list follows (until terminating `.')\r\n"
      "rock&cmd=sites 0601/../x?y Evil / Title\r\n.\r\n");
  answer.close();
  // A match whose category and disc id are no words of a command is no
  // match: no read goes out.
  EXPECT_EQ(lookup().matchCode, MatchCode::None);
  const QList<QJsonObject> sent = commands();
  ASSERT_EQ(sent.size(), 1);
  ASSERT_EQ(observer_.errors.size(), 1);
  EXPECT_EQ(observer_.errors.first().first, 12152);
  // A server name from a site list that is no host name goes nowhere.
  settings_.server = QStringLiteral("evil.example/x?");
  RecordingObserver other;
  LookupResult result;
  queryOnlineDatabase(settings_, kArgs, kToc, result, other);
  ASSERT_EQ(other.errors.size(), 1);
  EXPECT_EQ(other.errors.first().first, 12005);
  EXPECT_EQ(commands().size(), 1);
}

// In latin1 mode the server sends bytes in Latin-1 at protocol level 6, and the client must decode
// them as Latin-1, not as UTF-8.
TEST_F(OnlineLookup, Latin1AnswerAtLevelSixIsReadAsLatin1) {
  ASSERT_TRUE(writeXmcdEntry(db_.path(), QStringLiteral("jazz"), QStringLiteral("0a0b0c0d"),
                             entryLines(QStringLiteral("0a0b0c0d"), QStringLiteral("Café / Déjà"),
                                        {QStringLiteral("TTITLE0=Naïve")})));
  ASSERT_TRUE(server_->setMode(QStringLiteral("latin1")));
  const LookupResult result = lookup(QStringLiteral("0a0b0c0d+2+150+15150+402"));
  EXPECT_EQ(result.artistName, QStringLiteral("Café"));
  EXPECT_EQ(result.albumName, QStringLiteral("Déjà"));
  EXPECT_EQ(result.trackNames, QStringList{QStringLiteral("Naïve")});
}

// Silence (no body, HTTP 204) and a whole answer under an error status are
// no answers either.
TEST_F(OnlineLookup, FaultsGiveOneErrorAndNoMatch) {
  // Each mode makes the server misbehave in one way. The error number and a word of the message
  // are checked for each.
  const struct {
    const char *mode;
    qint32 number;
    const char *inMessage;
  } rows[] = {
      {"slow", 12002, "timed out"},      {"slowbody", 12002, "timed out"},
      {"close", 12152, "invalid"},       {"reset", 12031, "reset"},
      {"truncate", 12030, "broken off"}, {"cutlist", 12152, "invalid"},
      {"garbage", 12152, "invalid"},     {"http500", 12152, "invalid"},
      {"huge", 12152, "too large"},      {"email", 12152, "500 Unknown developer email"},
      {"empty", 12152, "invalid"},       {"nocontent", 12152, "HTTP 204"},
      {"httperror", 12152, "HTTP 404"},  {"longstatus", 12152, "invalid"},
      {"longheader", 12152, "invalid"},  {"manyheaders", 12152, "invalid"},
  };
  for (const auto &row : rows) {
    // A short limit for the rows that must time out, a generous one else.
    const long limit = row.number == 12002 ? 3000 : 30000;
    varelune::inet::setTransferLimits({limit, limit, 1 << 20});
    // Far beyond our limits: only our own time-out ends a slow row.
    ASSERT_TRUE(server_->setMode(QString::fromLatin1(row.mode), 20)) << row.mode;
    // A fresh observer and result per row, so each row counts its own single error.
    RecordingObserver observer;
    LookupResult result;
    result.mediaId = QStringLiteral("06019002");
    queryOnlineDatabase(settings_, kArgs, kToc, result, observer);
    EXPECT_EQ(result.matchCode, MatchCode::None) << row.mode;
    EXPECT_TRUE(result.trackNames.isEmpty()) << row.mode;
    EXPECT_TRUE(observer.submitCalls.isEmpty()) << row.mode;
    ASSERT_EQ(observer.errors.size(), 1) << row.mode;
    EXPECT_EQ(observer.errors.first().first, row.number) << row.mode;
    EXPECT_TRUE(observer.errors.first().second.contains(QString::fromLatin1(row.inMessage)))
        << row.mode << ": " << observer.errors.first().second.toStdString();

    // The same fault must also fail the sites command with exactly one error and zero sites.
    QStringList sites;
    RecordingObserver siteObserver;
    EXPECT_EQ(getServerSites(settings_, sites, siteObserver), 0) << row.mode;
    EXPECT_EQ(siteObserver.errors.size(), 1) << row.mode;
  }
}

// With the server stopped, both the query and a submission post fail with 12029 and report it once
// each.
TEST_F(OnlineLookup, ServerThatIsDown) {
  server_->stop();
  LookupResult result;
  queryOnlineDatabase(settings_, kArgs, kToc, result, observer_);
  EXPECT_EQ(result.matchCode, MatchCode::None);
  ASSERT_EQ(observer_.errors.size(), 1);
  EXPECT_EQ(observer_.errors.first().first, 12029);
  EXPECT_EQ(observer_.errors.first().second,
            QStringLiteral("A connection to the server could not be made."));
  SubmissionPost post;
  post.server = settings_.server;
  post.category = QStringLiteral("rock");
  post.entry = QStringLiteral("# xmcd\r\n");
  RecordingObserver postObserver;
  EXPECT_FALSE(postSubmission(post, 0, postObserver));
  ASSERT_EQ(postObserver.errors.size(), 1);
  EXPECT_EQ(postObserver.errors.first().first, 12029);
}

// 3000 characters of 3 UTF-8 bytes each make a 9000-byte title. httpGetText must decode the whole
// body at once, not chunk by chunk.
TEST_F(OnlineLookup, TransportReturnsBodiesWhole) {
  const QString title = QString(3000, QChar(0x6E2C));  // 3 bytes each: reads split characters
  ASSERT_TRUE(writeXmcdEntry(db_.path(), QStringLiteral("data"), QStringLiteral("0a0b0c0d"),
                             entryLines(QStringLiteral("0a0b0c0d"), title, {})));
  const QString body = httpGetText(
      server_->url(QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+read+data+0a0b0c0d&hello=a+b+c+d")), 0,
      observer_);
  EXPECT_TRUE(body.startsWith(QStringLiteral("210 data 0a0b0c0d")));
  EXPECT_TRUE(body.contains(QStringLiteral("DTITLE=") + title + QStringLiteral("\r\n")));
  EXPECT_TRUE(observer_.errors.isEmpty());

  // An error page is no answer, whatever its body says.
  EXPECT_TRUE(httpGetText(server_->url(QStringLiteral("/missing")), 0, observer_).isEmpty());
  ASSERT_EQ(observer_.errors.size(), 1);
  EXPECT_EQ(observer_.errors.first().first, 12152);
  EXPECT_TRUE(observer_.errors.first().second.endsWith(QStringLiteral(" HTTP 404")));

  // A host under .invalid cannot resolve, which is reported as 12007, the second error recorded on
  // this observer.
  EXPECT_TRUE(httpGetText(QStringLiteral("http://nonexistent.invalid/"), 2, observer_).isEmpty());
  ASSERT_EQ(observer_.errors.size(), 2);
  EXPECT_EQ(observer_.errors.last().first, 12007);
}
