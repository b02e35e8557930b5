// What the control makes of a server's answers: LookupMediaByToc against the
// loopback CDDB server, each answer with the match it must give. Only a whole
// entry of the disc asked is a match; a broken answer is a failure the host
// hears of, never an empty match, and nothing unchecked goes into a command.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include "tests/integration/discora/loopbacklookup.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

constexpr qint32 kInvalidAnswer = 12152;

QStringList storedEntry() {
  return {QStringLiteral("# xmcd"),          QStringLiteral("# Revision: 3"),
          QStringLiteral("DISCID=06019002"), QStringLiteral("DTITLE=Artist / Album"),
          QStringLiteral("DYEAR=2001"),      QStringLiteral("TTITLE0=One"),
          QStringLiteral("TTITLE1=Two"),     QStringLiteral("EXTD="),
          QStringLiteral("PLAYORDER=")};
}

// A read answer: the status line, the lines, CR LF after each.
QByteArray readAnswer(const QByteArray &status, const std::vector<QByteArray> &lines) {
  QByteArray text = status + "\r\n";
  for (const QByteArray &line : lines) text += line + "\r\n";
  return text;
}

const QByteArray kEntryFollows =
    "210 rock 06019002 CD database entry follows (until terminating `.')";

class LookupAnswers : public LoopbackLookup {
 protected:
  void SetUp() override {
    LoopbackLookup::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), kDiscId, storedEntry()));
    ASSERT_TRUE(startServer()) << server->error().toStdString();
  }
  // The server's answer to every query or read; empty: its own.
  void answerWith(const QString &file, const QByteArray &answer) {
    const QString path = db.filePath(file);
    QFile::remove(path);
    if (!answer.isEmpty()) {
      ASSERT_TRUE(testing_support::writeFile(path, answer));
    }
  }
  QStringList commandsSince(qsizetype first) const {
    QStringList sent;
    const QList<QJsonObject> all = server->requestsTo(QStringLiteral("/~cddb/cddb.cgi"));
    for (qsizetype i = first; i < all.size(); ++i) {
      const QString path =
          QUrl::fromPercentEncoding(all[i].value(QStringLiteral("path")).toString().toUtf8());
      sent << path.section(QStringLiteral("cmd="), 1).section(u'&', 0, 0);
    }
    return sent;
  }
};

TEST_F(LookupAnswers, OnlyAWholeEntryOfTheDiscAskedIsAMatch) {
  const QByteArray hugeTitle = "DTITLE=Huge / " + QByteArray(3 << 20, 'x');
  const QByteArray readOfRock = "cddb+read+rock+06019002";
  const struct {
    const char *what;
    const char *mode;
    QByteArray query;  // empty: the server's own answer
    QByteArray read;
    qint32 code;
    const char *artist;
    const char *track1;
    qint32 error;  // the one ProtocolError, 0: none
    QByteArray lastCommand;
  } cases[] = {
      {"a whole entry", "normal", {}, {}, MATCH_EXACT, "Artist", "One", 0, readOfRock},
      {"every line ended by LF alone", "lf", {}, {}, MATCH_EXACT, "Artist", "One", 0, readOfRock},
      {"a list and an entry in LF lines", "normal",
       "210 Found exact matches, list follows (until terminating `.')\n"
       "rock 06019002 Artist / Album\n.\n",
       kEntryFollows + "\n# xmcd\nDTITLE=Artist / Album\nTTITLE0=One\nTTITLE1=Two\n.\n",
       MATCH_MULTIPLE, "Artist", "One", 0, readOfRock},
      // Read answers that are no entry of the disc.
      {"401 in other words",
       "normal",
       {},
       "401 rock 06019002 Gone.\r\n",
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      {"401 as servers say it",
       "normal",
       {},
       "401 rock 06019002 No such CD entry in database.\r\n",
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      {"210 without a line of the entry",
       "normal",
       {},
       readAnswer(kEntryFollows, {"."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"the closing line before the entry",
       "normal",
       {},
       readAnswer(kEntryFollows, {".", "# xmcd", "DTITLE=Artist / Album", "TTITLE0=One"}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"no closing line",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "DTITLE=Artist / Album", "TTITLE0=One"}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"an entry without a title",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "TTITLE0=One", "."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"the entry of another disc",
       "normal",
       {},
       readAnswer("210 rock 0a0b0c0d CD database entry follows",
                  {"# xmcd", "DTITLE=Other / Disc", "TTITLE0=Else", "."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"the entry of another category",
       "normal",
       {},
       readAnswer("210 jazz 06019002 CD database entry follows",
                  {"# xmcd", "DTITLE=Other / Disc", "TTITLE0=Else", "."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"a status without its blank",
       "normal",
       {},
       readAnswer("210", {"# xmcd", "DTITLE=Artist / Album", "TTITLE0=One", "."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      // An entry whose title names nothing is an answer with nothing in it:
      // no match, as for the entry the server has not, and no failure.
      {"a title of blanks and a slash, no track named",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "DTITLE=  /  ", "TTITLE0=", "TTITLE1=  ", "."}),
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      // TAB, VT, NBSP, U+3000 and U+2003 are white space as the blank is.
      {"a title of other white space and a slash, no track named",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "DTITLE=\t\v\xc2\xa0/\xe3\x80\x80",
                                  "TTITLE0=\xe3\x80\x80", "TTITLE1=\t\xe2\x80\x83", "."}),
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      {"a title of white space alone, the tracks named",
       "normal",
       {},
       readAnswer(kEntryFollows,
                  {"# xmcd", "DTITLE=\t\xe3\x80\x80", "TTITLE0=One", "TTITLE1=Two", "."}),
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      {"an empty title, no track",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "DTITLE=", "."}),
       MATCH_NONE,
       "",
       "",
       0,
       readOfRock},
      {"track titles out of order",
       "normal",
       {},
       readAnswer(kEntryFollows,
                  {"# xmcd", "DTITLE=Artist / Album", "TTITLE1=Two", "TTITLE0=One", "."}),
       MATCH_EXACT,
       "Artist",
       "One",
       0,
       readOfRock},
      {"a title of blanks and a slash, the tracks named",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", "DTITLE= / ", "TTITLE0=One", "TTITLE1=Two", "."}),
       MATCH_EXACT,
       "",
       "One",
       0,
       readOfRock},
      // Answers that say nothing, or say it with an error status.
      {"an empty read answer",
       "read-empty",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"HTTP 204 to the read",
       "read-nocontent",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"a whole entry with HTTP 404",
       "read-httperror",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      {"an empty query answer",
       "empty",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"HTTP 204 to the query",
       "nocontent",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"an exact match with HTTP 404",
       "httperror",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"an entry too large to read whole",
       "normal",
       {},
       readAnswer(kEntryFollows, {"# xmcd", hugeTitle, "TTITLE0=One", "TTITLE1=Two", "."}),
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       readOfRock},
      // Query answers that are no match: no read goes out.
      {"a bare 200",
       "normal",
       "200\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"a four-digit status",
       "normal",
       "2000 rock 06019002 Artist / Album\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"200 without a disc id",
       "normal",
       "200 rock\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"a match line of control bytes",
       "normal",
       "211 Found inexact matches, list follows (until terminating `.')\r\n\x01\x02 \x03\x04 "
       "\x05\r\n.\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"a category that is no word",
       "normal",
       "210 Found exact matches, list follows (until terminating `.')\r\n"
       "rock+cddb 06019002 Artist / Album\r\n.\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"a server error",
       "normal",
       "500 Internal server error.\r\n",
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
      {"an error page",
       "http500",
       {},
       {},
       MATCH_NONE,
       "",
       "",
       kInvalidAnswer,
       "cddb+query+06019002+2+150+15150+402"},
  };
  for (const auto &c : cases) {
    answerWith(QStringLiteral("query-answer.txt"), c.query);
    answerWith(QStringLiteral("read-answer.txt"), c.read);
    ASSERT_TRUE(server->setMode(QLatin1String(c.mode))) << c.what;
    const qsizetype first = server->requestsTo(QStringLiteral("/~cddb/cddb.cgi")).size();
    auto script = std::make_shared<DialogScript>();
    DiscoraHost host(script);
    configure(host);
    EXPECT_EQ(host.lookup(kToc), c.code) << c.what;
    EXPECT_EQ(host.text(id::GetArtistName), QString::fromUtf8(c.artist)) << c.what;
    EXPECT_EQ(host.trackName(1), QString::fromUtf8(c.track1)) << c.what;
    if (c.code == MATCH_NONE) {
      EXPECT_EQ(host.text(id::GetAlbumName), QString()) << c.what;
      EXPECT_EQ(host.text(id::GetAlbumYear), QString()) << c.what;
    }
    if (c.error == 0) {
      EXPECT_TRUE(host.errors.empty()) << c.what << ": " << host.errors.size() << " errors";
    } else {
      // Every case runs, so that one failing answer does not hide the others.
      EXPECT_EQ(host.errors.size(), 1u) << c.what;
      if (!host.errors.empty()) {
        EXPECT_EQ(host.errors[0].number, c.error) << c.what;
      }
    }
    // A failed or refused answer offers no new entry for a disc that may be
    // known.
    EXPECT_EQ(script->submitCalls, 0) << c.what;
    const QStringList sent = commandsSince(first);
    EXPECT_FALSE(sent.isEmpty()) << c.what;
    if (!sent.isEmpty()) {
      EXPECT_EQ(sent.last(), QString::fromLatin1(c.lastCommand)) << c.what;
    }
    EXPECT_EQ(host.number(id::GetAlbumTracks), 2) << c.what;  // the TOC's, whatever the answer
  }
}

TEST_F(LookupAnswers, ALookupEndsWithinItsBoundAndRefusesASecondMeanwhile) {
  // The whole lookup's bound, shortened (the product's is 30 s): two thirds
  // of it for the query and the read; the server stalls far longer.
  constexpr int kBoundMs = 3000;
  qputenv("VARELUNE_LOOKUP_BOUND_MS", QByteArray::number(kBoundMs));
  ASSERT_TRUE(server->setMode(QStringLiteral("slowquery"), 60));
  auto script = std::make_shared<DialogScript>();
  DiscoraHost host(script);
  configure(host);
  // The host's events run while the control waits; one of them asks for a
  // second lookup and the server list.
  int ticks = 0;
  qint32 nestedLookup = -1;
  int nestedSites = -1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
    if (++ticks != 5) return;
    nestedLookup = host.lookup(QStringLiteral("150 23000"));
    nestedSites = host.call(id::GetServerSites).value.value().iVal();
  });
  timer.start(20);
  const qsizetype first = server->requestsTo(QStringLiteral("/~cddb/cddb.cgi")).size();
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
  const qint64 elapsed = clock.elapsed();
  timer.stop();
  qunsetenv("VARELUNE_LOOKUP_BOUND_MS");

  EXPECT_LT(elapsed, kBoundMs + 7000);  // the stall lasts 60 s
  EXPECT_GE(ticks, 10) << "the host's events stood still";
  EXPECT_EQ(nestedLookup, MATCH_NONE);
  EXPECT_EQ(nestedSites, 0);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].number, static_cast<qint32>(inet::ERROR_INTERNET_TIMEOUT));
  // The refused lookup changed nothing: the result is the stalled one's.
  EXPECT_EQ(host.text(id::GetMediaID), kDiscId);
  EXPECT_EQ(host.number(id::GetAlbumTracks), 2);
  EXPECT_EQ(commandsSince(first).size(), 1);
  EXPECT_EQ(script->submitCalls, 0);
}

}  // namespace
}  // namespace varelune::discora
