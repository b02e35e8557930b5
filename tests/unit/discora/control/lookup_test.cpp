/*
 * Exercises TOC parsing, local-database lookup, the match chooser, entry revision and the seconds
 * formatter through a hosted control that never uses HTTP. LocalDatabase writes xmcd-style range
 * files under a temporary folder, one 00to0f file per category, and useLocal points the control at
 * that folder. Each test drives the control through DiscoraHost calls such as lookup,
 * ReviseMediaEntry and the result getters. A DialogScript answers the chooser and submission
 * dialogs where a test needs them. Library state is reset around every test so no drive, language
 * or interface setting carries over.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "discora/librarystate.h"
#include "tests/support/discorahost.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

using com::Variant;
using testing_support::DialogScript;
using testing_support::DiscoraHost;
namespace id = dispid;

// Three frame offsets make two tracks. At 75 frames per second each track lasts (15150-150)/75 =
// 200 seconds, and the disc lasts 30150/75 = 402 seconds.
const QString kToc = QStringLiteral("150 15150 30150");  // disc id 06019002

// A local database in a temporary folder: range files per category.
class LocalDatabase {
 public:
  // Makes sure the temporary folder exists on disk before any category is added.
  LocalDatabase() { QDir(dir_.path()).mkpath(QStringLiteral(".")); }
  QString folder() const { return dir_.path(); }
  // Appends an entry to the category's only range file; every disc id goes into 00to0f whatever
  // its value.
  void addEntry(const QString &category, const QString &discId, const QStringList &lines) {
    QDir(dir_.path()).mkpath(category);
    const QString path = dir_.filePath(category + QStringLiteral("/00to0f"));
    QByteArray text = testing_support::readFile(path);
    // Only the first entry written to a file gets the #FILENAME header line; later entries are
    // appended to the text already there.
    if (text.isEmpty()) text = "#FILENAME=" + discId.toLatin1() + "\n";
    // Revision 3 is what the lookup reports as the album revision, and what a revision adds one
    // to.
    text += "# xmcd\n#\n# Revision: 3\nDISCID=" + discId.toLatin1() + "\n";
    for (const QString &line : lines) text += line.toUtf8() + "\n";
    // PLAYORDER= closes each entry.
    text += "PLAYORDER=\n";
    testing_support::writeFile(path, text);
  }

 private:
  QTemporaryDir dir_;
};

// The backslash-n in EXTD is written literally and is read back from GetAlbumNotes as CR LF. EXTT1
// is empty, so track two has no note.
const QStringList kEntry = {
    QStringLiteral("DTITLE=Some Artist / Some Album"),
    QStringLiteral("DYEAR=1999"),
    QStringLiteral("TTITLE0=First"),
    QStringLiteral("TTITLE1=Second"),
    QStringLiteral("EXTD=Notes\\nmore"),
    QStringLiteral("EXTT0=one"),
    QStringLiteral("EXTT1="),
};

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override { libraryState() = LibraryState{}; }
  void TearDown() override { libraryState() = LibraryState{}; }

  // A control that looks up in the local database (no HTTP at all).
  void useLocal(DiscoraHost &host) {
    // Both settings are needed: the local flag chooses the local database, and the path says where
    // it is.
    host.put(id::QueryLocalDatabase, Variant::boolean(true));
    host.put(id::CDDBFilePath, Variant::bstr(db.folder()));
  }
  LocalDatabase db;
};

TEST_F(LookupTest, TheTocGivesTracksTimesLengthAndDiscId) {
  // Each row traces frames to seconds. "150 23000" gives (23000-150)/75 = 304.67, cut to 304, and
  // 23000/75 = 306. Spaces around the offsets are ignored. In "150 x20 300" the token x20 counts
  // as 0, so track one is (0-150)/75 = -2 and track two is (300-0)/75 = 4, with length 300/75 = 4.
  const struct {
    QString toc;
    qint32 tracks;
    std::vector<qint16> times;
    qint32 length;
    const char *discId;
  } cases[] = {
      {kToc, 2, {200, 200}, 402, "06019002"},
      {QStringLiteral("150 23000"), 1, {304}, 306, "02013001"},
      {QStringLiteral("   150 15150 30150  "), 2, {200, 200}, 402, "06019002"},
      {QStringLiteral("150 x20 300"), 2, {-2, 4}, 4, "02000202"},
  };
  for (const auto &c : cases) {
    DiscoraHost host;
    useLocal(host);
    // The database is empty here, so every lookup reports MATCH_NONE without any ProtocolError,
    // yet the getters derived from the TOC are still filled.
    EXPECT_EQ(host.lookup(c.toc), MATCH_NONE) << c.toc.toStdString();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.number(id::GetAlbumTracks), c.tracks);
    EXPECT_EQ(host.number(id::GetAlbumLength), c.length);
    EXPECT_EQ(host.text(id::GetMediaID), QLatin1String(c.discId));
    for (size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_EQ(host.get(id::GetTrackTime, {DiscoraHost::i2(static_cast<qint16>(i + 1))}).value,
                Variant::i2(c.times[i]))
          << c.toc.toStdString() << " track " << i + 1;
    }
  }
}

TEST_F(LookupTest, ATocWithoutASpaceClearsTheResultButKeepsTheDiscId) {
  db.addEntry(QStringLiteral("jazz"), QStringLiteral("06019002"), kEntry);
  DiscoraHost host;
  useLocal(host);
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);
  // None of these holds two offsets. Each lookup clears the earlier match, while the disc id from
  // the earlier lookup stays.
  for (const QString &toc : {QString(), QStringLiteral("150"), QStringLiteral("   ")}) {
    EXPECT_EQ(host.lookup(toc), MATCH_NONE);
    EXPECT_EQ(host.text(id::GetMediaID), QStringLiteral("06019002"));
    EXPECT_EQ(host.text(id::GetArtistName), QString());
    EXPECT_EQ(host.text(id::GetAlbumCategory), QString());
    EXPECT_EQ(host.number(id::GetAlbumTracks), 0);
    EXPECT_EQ(host.number(id::GetAlbumLength), 0);
    EXPECT_EQ(host.trackName(1), QString());
    EXPECT_EQ(host.get(id::GetTrackTime, {DiscoraHost::i2(1)}).value, Variant::i2(0));
    // The revision getter falls back to the text "0", not to an empty string.
    EXPECT_EQ(host.text(id::GetAlbumRevision), QStringLiteral("0"));
  }
}

TEST_F(LookupTest, ALocalMatchFillsTheResultGetters) {
  db.addEntry(QStringLiteral("jazz"), QStringLiteral("06019002"), kEntry);
  DiscoraHost host;
  useLocal(host);
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);
  EXPECT_EQ(host.text(id::GetArtistName), QStringLiteral("Some Artist"));
  EXPECT_EQ(host.text(id::GetAlbumName), QStringLiteral("Some Album"));
  EXPECT_EQ(host.text(id::GetAlbumCategory), QStringLiteral("jazz"));
  EXPECT_EQ(host.text(id::GetAlbumGenre), QStringLiteral("jazz"));  // no DGENRE line
  EXPECT_EQ(host.text(id::GetAlbumYear), QStringLiteral("1999"));
  EXPECT_EQ(host.text(id::GetAlbumNotes), QStringLiteral("Notes\r\nmore"));
  // The first entry of a range file keeps its header comments.
  EXPECT_EQ(host.text(id::GetAlbumRevision), QStringLiteral("3"));
  EXPECT_EQ(host.trackName(1), QStringLiteral("First"));
  EXPECT_EQ(host.trackName(2), QStringLiteral("Second"));
  // Track numbers start at 1; 0, negative numbers and numbers past the last track all give an
  // empty name.
  for (qint16 outside : {0, -1, 3}) EXPECT_EQ(host.trackName(outside), QString()) << outside;
  EXPECT_EQ(host.text(id::GetTrackNotes, {DiscoraHost::i2(1)}), QStringLiteral("one"));
  // A two-track TOC has no track 3, so its time is 0.
  EXPECT_EQ(host.get(id::GetTrackTime, {DiscoraHost::i2(3)}).value, Variant::i2(0));
}

TEST_F(LookupTest, SeveralLocalCategoriesGoThroughTheMatchChooser) {
  QStringList rockEntry = kEntry;
  rockEntry[0] = QStringLiteral("DTITLE=Rock Artist / Rock Album");
  db.addEntry(QStringLiteral("rock"), QStringLiteral("06019002"), rockEntry);
  // Both categories hold the same disc id, so the local lookup finds two matches.
  db.addEntry(QStringLiteral("misc"), QStringLiteral("06019002"), kEntry);
  // With UseFirstMatch set, the first match is taken without showing the chooser, and the misc
  // entry is listed first. Otherwise choice 2 picks the second listed title, which is rock. Choice
  // 0 picks nothing, which leaves the result empty and returns MATCH_NONE.
  const struct {
    bool useFirst;
    int choice;
    qint32 code;
    const char *category;
    const char *artist;
  } cases[] = {
      {true, 0, MATCH_MULTIPLE, "misc", "Some Artist"},
      {false, 2, MATCH_MULTIPLE, "rock", "Rock Artist"},
      {false, 0, MATCH_NONE, "", ""},
  };
  for (const auto &c : cases) {
    auto script = std::make_shared<DialogScript>();
    script->matchChoice = c.choice;
    DiscoraHost host(script);
    useLocal(host);
    host.put(id::UseFirstMatch, Variant::boolean(c.useFirst));
    EXPECT_EQ(host.lookup(kToc), c.code) << c.choice;
    EXPECT_EQ(host.text(id::GetAlbumCategory), QLatin1String(c.category)) << c.choice;
    EXPECT_EQ(host.text(id::GetArtistName), QLatin1String(c.artist)) << c.choice;
    // The chooser is shown once when UseFirstMatch is off, and not at all when it is on.
    EXPECT_EQ(script->matchTitles.size(), c.useFirst ? 0 : 1);
    if (!c.useFirst) {
      EXPECT_EQ(script->matchTitles[0], (QStringList{QStringLiteral("Some Artist / Some Album"),
                                                     QStringLiteral("Rock Artist / Rock Album")}));
      EXPECT_EQ(script->submitEnabled[0], false);  // a local lookup offers no submission
    }
    // No case reaches a submission.
    EXPECT_EQ(script->submitCalls, 0);
  }
}

TEST_F(LookupTest, AMissingLocalFolderIsOneProtocolError) {
  for (const QString &folder : {QString(), QStringLiteral("/nonexistent/cddb")}) {
    DiscoraHost host;
    host.put(id::QueryLocalDatabase, Variant::boolean(true));
    host.put(id::CDDBFilePath, Variant::bstr(folder));
    // An empty path and a path that does not exist both give MATCH_NONE with exactly one
    // ProtocolError, number 8885.
    EXPECT_EQ(host.lookup(kToc), MATCH_NONE);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].number, 8885);
    EXPECT_EQ(host.errors[0].message,
              QStringLiteral("The folder for local database does not exist!"));
  }
}

TEST_F(LookupTest, ARevisionGoesOnlyFromTheLastMatchOfTheSameToc) {
  db.addEntry(QStringLiteral("jazz"), QStringLiteral("06019002"), kEntry);
  auto script = std::make_shared<DialogScript>();  // the editor is cancelled
  DiscoraHost host(script);
  useLocal(host);
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);
  // Calls ReviseMediaEntry with the TOC and returns its long result.
  const auto revise = [&](const QString &toc) {
    return host.call(id::ReviseMediaEntry, {DiscoraHost::bstr(toc)}).value.lVal();
  };
  // The last offset differs by one frame, so this is not the TOC of the last match and no editor
  // opens.
  EXPECT_EQ(revise(QStringLiteral("150 15150 30151")), MATCH_NONE);
  EXPECT_EQ(script->submitCalls, 0);
  host.put(id::AllowSubmission, Variant::boolean(false));
  // With AllowSubmission false, even the matching TOC is refused before the editor opens.
  EXPECT_EQ(revise(kToc), MATCH_NONE);
  EXPECT_EQ(script->submitCalls, 0);
  host.put(id::AllowSubmission, Variant::boolean(true));

  // Spaces around the TOC are trimmed before it is compared with the matched TOC, so this revision
  // goes ahead. The editor opens once and the result is MATCH_EXACT, even though the script
  // cancels it.
  EXPECT_EQ(revise(QStringLiteral("  ") + kToc + QStringLiteral(" ")), MATCH_EXACT);
  ASSERT_EQ(script->submitCalls, 1);
  EXPECT_TRUE(script->hadPreset);
  EXPECT_EQ(script->preset.artist, QStringLiteral("Some Artist"));
  EXPECT_EQ(script->preset.category, QStringLiteral("jazz"));
  EXPECT_EQ(script->preset.trackNames,
            (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
  EXPECT_EQ(script->preset.trackNotes, (QStringList{QStringLiteral("one"), QString()}));
  EXPECT_EQ(script->submitRevision, 4);  // the stored revision plus one
  EXPECT_EQ(script->submitDiscId, QStringLiteral("06019002"));
  EXPECT_EQ(script->submitToc, kToc);
  EXPECT_EQ(script->submitApp, QStringLiteral("Discora 1.6.2"));
  // Revising leaves the earlier lookup result in place.
  EXPECT_EQ(host.text(id::GetArtistName), QStringLiteral("Some Artist"));

  // A lookup that finds nothing replaces the last match, so revising that TOC afterwards does
  // nothing.
  ASSERT_EQ(host.lookup(QStringLiteral("150 23000")), MATCH_NONE);
  EXPECT_EQ(revise(QStringLiteral("150 23000")), MATCH_NONE);
  EXPECT_EQ(script->submitCalls, 1);
}

TEST_F(LookupTest, AnEntryWithTooFewTitlesCannotBeRevised) {
  QStringList shortEntry = kEntry;
  // With one TTITLE for a two-track TOC, revision is refused without opening the editor.
  shortEntry.removeAll(QStringLiteral("TTITLE1=Second"));
  db.addEntry(QStringLiteral("jazz"), QStringLiteral("06019002"), shortEntry);
  auto script = std::make_shared<DialogScript>();
  DiscoraHost host(script);
  useLocal(host);
  ASSERT_EQ(host.lookup(kToc), MATCH_EXACT);
  EXPECT_EQ(host.call(id::ReviseMediaEntry, {DiscoraHost::bstr(kToc)}).value,
            Variant::i4(MATCH_NONE));
  EXPECT_EQ(script->submitCalls, 0);
}

TEST_F(LookupTest, SecondsToTimeStringPadsOnlyTheSeconds) {
  DiscoraHost host;
  const struct {
    qint16 seconds;
    const char *text;
  } cases[] = {{0, "0:00"}, {59, "0:59"}, {65, "1:05"}, {600, "10:00"}, {3725, "62:05"}};
  for (const auto &c : cases) {
    EXPECT_EQ(host.call(id::SecondsToTimeString, {DiscoraHost::i2(c.seconds)}).value.bstrVal(),
              QLatin1String(c.text));
  }
}

}  // namespace
}  // namespace varelune::discora
