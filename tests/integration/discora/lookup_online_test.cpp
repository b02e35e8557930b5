/*
 * Integration tests that drive the lookup control through a DiscoraHost against a loopback CDDB
 * server, which answers from xmcd entries written into the fixture's temporary database folder.
 * Each test writes its entries, starts the server, applies the window settings with configure,
 * then calls lookup or another dispatch method. It then checks the getters, the recorded errors,
 * and the requests the server logged for the cddb.cgi and submit.cgi paths. A DialogScript, when
 * given, scripts the match chooser, submission editor and server chooser and records what they
 * were shown; without one those dialogs cannot be shown.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/integration/discora/loopbacklookup.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

// One disc's xmcd lines at revision 5 with two tracks. The titles hold '/', '?', '&' and
// parentheses, so reading and URL handling must keep them intact. The title is split at " / " into
// artist and album, as the first test shows.
QStringList entry(const QString &title, const QString &discId = kDiscId) {
  return {QStringLiteral("# xmcd"),
          QStringLiteral("# Revision: 5"),
          QStringLiteral("DISCID=") + discId,
          QStringLiteral("DTITLE=") + title,
          QStringLiteral("DYEAR=2001"),
          QStringLiteral("DGENRE=Fusion"),
          QStringLiteral("TTITLE0=Blue/Green: Part 1?"),
          QStringLiteral("TTITLE1=Rock & Roll (Live)"),
          QStringLiteral("EXTD="),
          QStringLiteral("EXTT0=first note"),
          QStringLiteral("EXTT1="),
          QStringLiteral("PLAYORDER=")};
}

// What the submission editor writes: category, "*", the entry with CR LF.
QString writtenEntry(const QString &category, const QString &title) {
  QStringList lines = entry(title);
  lines[1] = QStringLiteral("# Revision: 0");
  return category + u'*' + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString decodedPath(const QJsonObject &request) {
  // The server records the path percent-encoded. Decoding turns %xx back into text but leaves '+',
  // so the '+'-separated CDDB commands compare as written.
  return QUrl::fromPercentEncoding(request.value(QStringLiteral("path")).toString().toUtf8());
}

class OnlineLookupTest : public LoopbackLookup {
 protected:
  // Every request the server logged for the query and read CGI, in arrival order. The server
  // outlives each host in a test, so callers compare sizes before and after a lookup.
  QList<QJsonObject> commands() const {
    return server->requestsTo(QStringLiteral("/~cddb/cddb.cgi"));
  }
  QList<QJsonObject> submissions() const {
    return server->requestsTo(QStringLiteral("/~cddb/submit.cgi"));
  }
};

// An exact match costs one query and one read, and fills every getter from the entry.
TEST_F(OnlineLookupTest, AnExactMatchIsReadIntoTheGetters) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), kDiscId,
                                              entry(QStringLiteral("Artist / Album"))));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  DiscoraHost host;
  configure(host);
  host.put(id::AppName, Variant::bstr(QStringLiteral("My Ripper")));
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.text(id::GetArtistName), QStringLiteral("Artist"));
  EXPECT_EQ(host.text(id::GetAlbumName), QStringLiteral("Album"));
  EXPECT_EQ(host.text(id::GetAlbumCategory), QStringLiteral("rock"));
  EXPECT_EQ(host.text(id::GetAlbumGenre), QStringLiteral("Fusion"));
  EXPECT_EQ(host.text(id::GetAlbumYear), QStringLiteral("2001"));
  EXPECT_EQ(host.text(id::GetAlbumRevision), QStringLiteral("5"));
  // The two tracks come from the TOC's two start offsets.
  EXPECT_EQ(host.number(id::GetAlbumTracks), 2);
  EXPECT_EQ(host.trackName(1), QStringLiteral("Blue/Green: Part 1?"));
  EXPECT_EQ(host.trackName(2), QStringLiteral("Rock & Roll (Live)"));
  // Note indexes are 1-based, so EXTT0 is track 1's note.
  EXPECT_EQ(host.text(id::GetTrackNotes, {DiscoraHost::i2(1)}), QStringLiteral("first note"));
  EXPECT_EQ(host.text(id::GetMediaID), kDiscId);

  const QList<QJsonObject> sent = commands();
  ASSERT_EQ(sent.size(), 2);
  const QString query = decodedPath(sent[0]);
  // Worked query: 2 tracks at offsets 150 and 15150, and 402 = 30150 / 75, the lead-out frame over
  // 75 frames per second.
  EXPECT_TRUE(query.contains(QStringLiteral("cmd=cddb+query+06019002+2+150+15150+402&")))
      << query.toStdString();
  // The e-mail is split at '@' into user and host, and the app name's space becomes '_'.
  EXPECT_TRUE(query.contains(QStringLiteral("&hello=tester+example.org+My_Ripper+1.6.2&proto=6")))
      << query.toStdString();
  // The read names the category and disc id taken from the query's answer.
  EXPECT_TRUE(decodedPath(sent[1]).contains(QStringLiteral("cmd=cddb+read+rock+06019002&")));
  EXPECT_EQ(testing_support::recordedHeader(sent[0], QStringLiteral("User-Agent")),
            QStringLiteral("Discora"));
}

// Two categories hold the same disc id, so the query answers with two matches listed jazz first.
TEST_F(OnlineLookupTest, SeveralMatchesTakeTheFirstOrTheChoiceOrNothing) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("jazz"), kDiscId,
                                              entry(QStringLiteral("Jazz Artist / Jazz Album"))));
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), kDiscId,
                                              entry(QStringLiteral("Rock Artist / Rock Album"))));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  const struct {
    const char *what;
    bool choose;
    std::optional<int> choice;  // nothing: the dialogs that cannot be shown
    qint32 code;
    const char *category;
    const char *artist;
  } cases[] = {
      {"first match", false, std::nullopt, MATCH_MULTIPLE, "jazz", "Jazz Artist"},
      {"user picks the second", true, 2, MATCH_MULTIPLE, "rock", "Rock Artist"},
      {"chooser gives nothing", true, std::nullopt, MATCH_NONE, "", ""},
      {"user says no match", true, 0, MATCH_NONE, "", ""},
  };
  for (const auto &c : cases) {
    std::shared_ptr<DialogScript> script;
    // Rows with a nullopt choice get no script; with choose set this means the chooser cannot be
    // shown, which ends in MATCH_NONE.
    if (c.choice) {
      script = std::make_shared<DialogScript>();
      script->matchChoice = *c.choice;
    }
    DiscoraHost host(script);
    configure(host, c.choose);
    // The server's log spans all rows, so each row counts only its own requests.
    const int before = commands().size();
    EXPECT_EQ(host.lookup(kToc), c.code) << c.what;
    EXPECT_EQ(host.text(id::GetAlbumCategory), QLatin1String(c.category)) << c.what;
    EXPECT_EQ(host.text(id::GetArtistName), QLatin1String(c.artist)) << c.what;
    EXPECT_EQ(host.number(id::GetAlbumTracks), 2) << c.what;  // the TOC's, whatever the match
    // No match costs the query alone; any chosen match adds one read.
    EXPECT_EQ(commands().size() - before, c.code == MATCH_NONE ? 1 : 2) << c.what;
    // Only rows where the chooser ran against a script record what it showed.
    if (script && c.choose) {
      ASSERT_EQ(script->matchTitles.size(), 1);
      EXPECT_EQ(script->matchTitles[0], (QStringList{QStringLiteral("Jazz Artist / Jazz Album"),
                                                     QStringLiteral("Rock Artist / Rock Album")}));
      // configure turns AllowSubmission on, so the chooser offers submitting.
      EXPECT_TRUE(script->submitEnabled[0]);
      // "No match" offers the submission editor, which is cancelled here.
      EXPECT_EQ(script->submitCalls, c.code == MATCH_NONE ? 1 : 0) << c.what;
    }
    // The editor is cancelled or never shown, so nothing is ever posted.
    EXPECT_TRUE(submissions().isEmpty());
    EXPECT_TRUE(host.errors.empty()) << c.what;
  }
}

// fuzzy.txt lists the TOC's id against misc/0a0b0c0d, and the test relies on the server answering
// from it as an inexact match. The lookup then reads that listed id rather than the TOC's.
TEST_F(OnlineLookupTest, AnInexactMatchReadsTheListedDiscId) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("misc"), QStringLiteral("0a0b0c0d"),
      entry(QStringLiteral("Near / Miss"), QStringLiteral("0a0b0c0d"))));
  ASSERT_TRUE(testing_support::writeFile(db.filePath(QStringLiteral("fuzzy.txt")),
                                         "06019002 misc 0a0b0c0d\n"));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  DiscoraHost host;
  configure(host);
  EXPECT_EQ(host.lookup(kToc), MATCH_MULTIPLE);
  EXPECT_EQ(host.text(id::GetMediaID), QStringLiteral("0a0b0c0d"));
  EXPECT_EQ(host.text(id::GetAlbumName), QStringLiteral("Miss"));
  EXPECT_TRUE(
      decodedPath(commands().last()).contains(QStringLiteral("cmd=cddb+read+misc+0a0b0c0d&")));
}

TEST_F(OnlineLookupTest, NoMatchOffersTheSubmissionEditor) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  {
    DiscoraHost host;  // the editor cannot be shown: nothing is submitted
    configure(host);
    EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
    EXPECT_TRUE(submissions().isEmpty());
    EXPECT_TRUE(host.errors.empty());
    // With no entry, the media id falls back to the one computed from the TOC.
    EXPECT_EQ(host.text(id::GetMediaID), kDiscId);
    // Track 2 runs (30150 - 15150) / 75 = 200 seconds.
    EXPECT_EQ(host.get(id::GetTrackTime, {DiscoraHost::i2(2)}).value, Variant::i2(200));
  }
  auto script = std::make_shared<DialogScript>();
  // The scripted editor returns a new folk entry, which the lookup posts and then reports as an
  // exact match.
  script->submitResult = writtenEntry(QStringLiteral("folk"), QStringLiteral("New / Entry"));
  DiscoraHost host(script);
  configure(host);
  EXPECT_EQ(host.lookup(kToc), MATCH_EXACT);
  // A new entry is edited at revision 0 with no preset, since nothing was found to prefill from.
  EXPECT_EQ(script->submitRevision, 0);
  EXPECT_EQ(script->submitToc, kToc);
  EXPECT_FALSE(script->hadPreset);
  EXPECT_EQ(host.text(id::GetArtistName), QStringLiteral("New"));
  EXPECT_EQ(host.text(id::GetAlbumCategory), QStringLiteral("folk"));
  const QList<QJsonObject> posted = submissions();
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(testing_support::recordedHeader(posted[0], QStringLiteral("Category")),
            QStringLiteral("folk"));
  EXPECT_EQ(testing_support::recordedHeader(posted[0], QStringLiteral("Discid")), kDiscId);
  EXPECT_EQ(testing_support::recordedHeader(posted[0], QStringLiteral("Submit-Mode")),
            QStringLiteral("submit"));
  EXPECT_EQ(testing_support::recordedHeader(posted[0], QStringLiteral("User-Email")),
            QStringLiteral("tester@example.org"));

  // A server that refuses the entry: no match, the entry's category kept.
  ASSERT_TRUE(server->setMode(QStringLiteral("badsubmit")));
  // The same script returns the same entry again. After the refusal, the category from the
  // editor's entry stays but no artist is read.
  DiscoraHost refused(script);
  configure(refused);
  EXPECT_EQ(refused.lookup(kToc), MATCH_NONE);
  EXPECT_EQ(refused.text(id::GetAlbumCategory), QStringLiteral("folk"));
  EXPECT_EQ(refused.text(id::GetArtistName), QString());
}

TEST_F(OnlineLookupTest, ARevisionIsSubmittedAndReplacesTheEntry) {
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), kDiscId,
                                              entry(QStringLiteral("Artist / Album"))));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  auto script = std::make_shared<DialogScript>();
  DiscoraHost host(script);
  configure(host);
  // CDDBMode TEST here is what makes the post carry Submit-Mode "test" below.
  host.put(id::CDDBMode, Variant::i4(TEST));
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);

  script->submitResult = writtenEntry(QStringLiteral("blues"), QStringLiteral("Fixed / Title"));
  // Revision runs on the entry the lookup just loaded.
  EXPECT_EQ(host.call(id::ReviseMediaEntry, {DiscoraHost::bstr(kToc)}).value,
            Variant::i4(MATCH_EXACT));
  // 6 = the stored revision 5 plus one, and the editor is prefilled from the current entry.
  EXPECT_EQ(script->submitRevision, 6);
  EXPECT_EQ(script->preset.album, QStringLiteral("Album"));
  EXPECT_EQ(script->preset.genre, QStringLiteral("Fusion"));
  EXPECT_EQ(host.text(id::GetAlbumName), QStringLiteral("Title"));
  EXPECT_EQ(host.text(id::GetAlbumCategory), QStringLiteral("blues"));
  // The values are read back from the written entry, which carries revision 0.
  EXPECT_EQ(host.text(id::GetAlbumRevision), QStringLiteral("0"));
  // Track 1 runs (15150 - 150) / 75 = 200 seconds.
  EXPECT_EQ(host.get(id::GetTrackTime, {DiscoraHost::i2(1)}).value, Variant::i2(200));
  ASSERT_EQ(submissions().size(), 1);
  EXPECT_EQ(testing_support::recordedHeader(submissions()[0], QStringLiteral("Submit-Mode")),
            QStringLiteral("test"));
}

TEST_F(OnlineLookupTest, TheServerListFillsTheChooserAndGivesTheHost) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  auto script = std::make_shared<DialogScript>();
  // Pick the second row of the server chooser.
  script->serverChoice = 2;
  DiscoraHost host(script);
  configure(host);
  // The server list has two sites.
  ASSERT_EQ(host.call(id::GetServerSites).value, Variant::i2(2));
  // Index 1 gives the first site's whole list line; index 0 gives the chosen site's host alone.
  EXPECT_EQ(host.text(id::GetServer, {DiscoraHost::i2(1)}),
            QStringLiteral("gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Main server"));
  EXPECT_EQ(host.text(id::GetServer, {DiscoraHost::i2(0)}), QStringLiteral("mirror.example.org"));
  ASSERT_EQ(script->serverRows.size(), 1);
  EXPECT_EQ(
      script->serverRows[0],
      (QStringList{QStringLiteral("gnudb.gnudb.org\tN000.00\tW000.00\t Main server"),
                   QStringLiteral("mirror.example.org\tN037.47\tW122.26\t Mirror, Second site")}));

  DiscoraHost plain;  // closed without a choice: the first site
  configure(plain);
  ASSERT_EQ(plain.call(id::GetServerSites).value, Variant::i2(2));
  // With no choice made, the host asked for here is the first site's.
  EXPECT_EQ(plain.text(id::GetServer, {DiscoraHost::i2(3)}), QStringLiteral("gnudb.gnudb.org"));
}

TEST_F(OnlineLookupTest, FailingServersAreOneProtocolErrorAndNoMatch) {
  // With an entry the read answer is a list too, which "cutlist" breaks.
  ASSERT_TRUE(testing_support::writeXmcdEntry(db.path(), QStringLiteral("rock"), kDiscId,
                                              entry(QStringLiteral("Artist / Album"))));
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  const struct {
    const char *mode;
    std::uint32_t number;  // 0: any number of the HTTP layer
  } cases[] = {
      {"slow", inet::ERROR_INTERNET_TIMEOUT},
      {"slowbody", inet::ERROR_INTERNET_TIMEOUT},
      {"garbage", 0},
      {"reset", 0},
      {"close", 0},
      {"http500", 0},
      {"cutlist", 0},
  };
  for (const auto &c : cases) {
    // A short limit for the rows that must time out, a generous one else;
    // the server's delay is far beyond both, so only our limit ends a slow row.
    const bool timesOut = c.number == inet::ERROR_INTERNET_TIMEOUT;
    inet::TransferLimits limits;
    limits.connectTimeoutMs = timesOut ? 3000 : 30000;
    limits.totalTimeoutMs = timesOut ? 3000 : 30000;
    // The limits are process-wide; the fixture's TearDown restores the saved ones.
    inet::setTransferLimits(limits);
    ASSERT_TRUE(server->setMode(QLatin1String(c.mode), 20)) << c.mode;
    auto script = std::make_shared<DialogScript>();
    DiscoraHost host(script);
    configure(host);
    EXPECT_EQ(host.lookup(kToc), MATCH_NONE) << c.mode;
    // Each failing mode yields exactly one reported error, whatever went wrong.
    ASSERT_EQ(host.errors.size(), 1u) << c.mode;
    // Only the timeout rows pin a number; the rest need just a positive number and a message.
    if (c.number) {
      EXPECT_EQ(host.errors[0].number, static_cast<qint32>(c.number)) << c.mode;
    }
    EXPECT_GT(host.errors[0].number, 0) << c.mode;
    EXPECT_FALSE(host.errors[0].message.isEmpty()) << c.mode;
    EXPECT_EQ(script->submitCalls, 0) << c.mode;  // no editor for a server that cannot answer
    // The media id still comes from the TOC after a failure.
    EXPECT_EQ(host.text(id::GetMediaID), kDiscId);
  }
}

TEST_F(OnlineLookupTest, ADownServerIsCannotConnect) {
  // Listen, take the port and close, so the address is one where nothing answers.
  QTcpServer reserve;
  ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost));
  const quint16 port = reserve.serverPort();
  reserve.close();  // nothing listens there now
  DiscoraHost host;
  configure(host);
  host.put(id::CDDBServer, Variant::bstr(QStringLiteral("127.0.0.1:%1").arg(port)));
  EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].number, static_cast<qint32>(inet::ERROR_INTERNET_CANNOT_CONNECT));
  // GetServerSites fails the same way and adds a second error.
  EXPECT_EQ(host.call(id::GetServerSites).value, Variant::i2(0));
  EXPECT_EQ(host.errors.size(), 2u);
}

// configure is skipped, so no e-mail address is put. Both calls fail with 8880, worded in French
// by CDDBLanguage, before any request is sent.
TEST_F(OnlineLookupTest, NoAddressIsProtocolError8880AndNoRequest) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  DiscoraHost host;
  host.put(id::CDDBServer, Variant::bstr(server->server()));
  host.put(id::CDDBLanguage, Variant::i4(FRENCH));
  EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
  EXPECT_EQ(host.call(id::GetServerSites).value, Variant::i2(0));
  ASSERT_EQ(host.errors.size(), 2u);
  for (const auto &e : host.errors) {
    EXPECT_EQ(e.number, 8880);
    EXPECT_EQ(e.message, QStringLiteral("E-Mail-Adresse absente ou incorrecte"));
  }
  EXPECT_TRUE(commands().isEmpty());
}

TEST_F(OnlineLookupTest, ALocalLookupWithAMissingFolderAsksNothingOfTheServer) {
  ASSERT_TRUE(startServer()) << server->error().toStdString();
  auto script = std::make_shared<DialogScript>();
  DiscoraHost host(script);
  configure(host);
  // With the local database on and its folder missing, the lookup fails with 8885. It never falls
  // back to the server or opens the editor.
  host.put(id::QueryLocalDatabase, Variant::boolean(true));
  host.put(id::CDDBFilePath, Variant::bstr(db.filePath(QStringLiteral("missing"))));
  EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].number, 8885);
  EXPECT_TRUE(commands().isEmpty());
  EXPECT_EQ(script->submitCalls, 0);
}

}  // namespace
}  // namespace varelune::discora
