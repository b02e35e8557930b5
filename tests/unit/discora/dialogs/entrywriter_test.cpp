/*
 * Checks the pure text functions behind the submission editor. writeEntry turns EntryFields into
 * one xmcd entry with CRLF line ends, and checkEntry judges an EntryCheck, returning an
 * EntryVerdict of marks and a track to show. The dialog text helpers give captions per language,
 * and limitUserEdit decides what an edit may keep under a length limit. The tests parse the
 * written entry back with linesOf and valuesOf and count its lines, so user text that starts a new
 * line or a second key shows up as a wrong count.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/entrywriter.h"
#include "discora/dialogs/textlimit.h"

namespace varelune::discora {
namespace {

// A two-track disc: three TOC parts, two track titles with empty notes, and 100 letters of disc
// notes running a to z and wrapping, so the disc notes need two 80-character EXTD lines.
EntryFields workedExample() {
  EntryFields fields;
  fields.tocParts = {QStringLiteral("150"), QStringLiteral("15150"), QStringLiteral("30150")};
  fields.discId = QStringLiteral("06019002");
  fields.app = QStringLiteral("Tagger 1.0");
  fields.artist = QStringLiteral("Artist");
  fields.album = QStringLiteral("Album");
  fields.year = QStringLiteral("2004");
  fields.genre = QStringLiteral("Rock");
  fields.titles = {QStringLiteral("One"), QStringLiteral("Two")};
  fields.trackNotes = {QString(), QString()};
  for (int i = 0; i < 100; ++i) fields.discNotes += QChar(u'a' + i % 26);
  return fields;
}

// Splitting on CRLF leaves an empty element after the final line end, which is dropped; the entry
// must end with CRLF.
QStringList linesOf(const QString &entry) {
  EXPECT_TRUE(entry.endsWith(QStringLiteral("\r\n")));
  QStringList lines = entry.split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

// Collects the value of every line that starts with the key followed by '=', in order, so a key
// spread over several lines comes back as a list.
QStringList valuesOf(const QString &entry, const QString &key) {
  QStringList values;
  for (const QString &line : linesOf(entry)) {
    if (line.startsWith(key + u'=')) values.append(line.mid(key.size() + 1));
  }
  return values;
}

// Only the first two TOC parts are listed as offsets. The disc length matches the last part at 75
// per second: 30150 / 75 = 402. Comparing UTF-8 bytes also catches differences in line ends.
TEST(EntryWriter, WorkedExampleByteForByte) {
  const EntryFields fields = workedExample();
  const QString expected = QStringLiteral(
                               "# xmcd\r\n"
                               "#\r\n"
                               "# Track frame offsets:\r\n"
                               "#   150\r\n"
                               "#   15150\r\n"
                               "#\r\n"
                               "# Disc length: 402 seconds\r\n"
                               "#\r\n"
                               "# Revision: 0\r\n"
                               "# Submitted via: Tagger 1.0\r\n"
                               "#\r\n"
                               "DISCID=06019002\r\n"
                               "DTITLE=Artist / Album\r\n"
                               "DYEAR=2004\r\n"
                               "DGENRE=Rock\r\n"
                               "TTITLE0=One\r\n"
                               "TTITLE1=Two\r\n"
                               "EXTD=") +
                           fields.discNotes.left(80) + QStringLiteral("\r\nEXTD=") +
                           fields.discNotes.mid(80) +
                           QStringLiteral("\r\nEXTT0=\r\nEXTT1=\r\nPLAYORDER=\r\n");
  EXPECT_EQ(writeEntry(fields).toUtf8(), expected.toUtf8());
  // 11 comment lines plus 11 key lines.
  EXPECT_EQ(linesOf(writeEntry(fields)).size(), 22);
}

TEST(EntryWriter, NotesAreCutInto80CharacterLines) {
  struct Row {
    qsizetype length;
    QList<qsizetype> lines;
  };
  // Each note is cut into 80-character lines: an empty note still gives one empty line, 81
  // characters give 80 and 1, and 161 give 80, 80 and 1.
  const Row rows[] = {{0, {0}}, {80, {80}}, {81, {80, 1}}, {160, {80, 80}}, {161, {80, 80, 1}}};
  for (const Row &row : rows) {
    EntryFields fields = workedExample();
    fields.discNotes = QString(row.length, u'x');
    fields.trackNotes = {QString(row.length, u'y'), QString()};
    QList<qsizetype> disc, track;
    for (const QString &v : valuesOf(writeEntry(fields), QStringLiteral("EXTD"))) disc << v.size();
    for (const QString &v : valuesOf(writeEntry(fields), QStringLiteral("EXTT0")))
      track << v.size();
    EXPECT_EQ(disc, row.lines) << row.length;
    EXPECT_EQ(track, row.lines) << row.length;
  }
}

// Each line break form (CRLF, CR alone, LF alone) becomes the two characters backslash and n. The
// text after it therefore stays inside the value instead of starting a DISCID or comment line. The
// single DISCID and the count of 11 comment lines show no line was added.
TEST(EntryWriter, EveryLineBreakOfANoteBecomesBackslashN) {
  const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")};
  for (const QString &lineBreak : breaks) {
    EntryFields fields = workedExample();
    fields.discNotes = QStringLiteral("x") + lineBreak + QStringLiteral("DISCID=ffffffff");
    fields.trackNotes = {QStringLiteral("y") + lineBreak + QStringLiteral("# Revision: 9"),
                         QString()};
    const QString entry = writeEntry(fields);
    EXPECT_EQ(valuesOf(entry, QStringLiteral("EXTD")),
              QStringList{QStringLiteral("x\\nDISCID=ffffffff")});
    EXPECT_EQ(valuesOf(entry, QStringLiteral("EXTT0")),
              QStringList{QStringLiteral("y\\n# Revision: 9")});
    EXPECT_EQ(valuesOf(entry, QStringLiteral("DISCID")), QStringList{QStringLiteral("06019002")});
    const QStringList lines = linesOf(entry);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString &line) { return line.startsWith(u'#'); }),
              11);
  }
}

// In one-line fields each control character becomes one blank, so CRLF becomes two blanks and tab,
// ESC and DEL one each; DTITLE joins artist and album with " / ".
TEST(EntryWriter, ControlCharactersOfOneLineFieldsBecomeBlanks) {
  EntryFields fields = workedExample();
  fields.artist = QStringLiteral("A\r\nDISCID=ffffffff");
  fields.album = QStringLiteral("B\tC");
  fields.year = QStringLiteral("20\n4");
  fields.genre = QStringLiteral(
      "Ro\x1b"
      "ck");
  fields.titles = {QStringLiteral("One\rTTITLE1=x"), QStringLiteral("Two\x7f")};
  const QString entry = writeEntry(fields);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DTITLE")),
            QStringList{QStringLiteral("A  DISCID=ffffffff / B C")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DYEAR")), QStringList{QStringLiteral("20 4")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DGENRE")), QStringList{QStringLiteral("Ro ck")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("TTITLE0")),
            QStringList{QStringLiteral("One TTITLE1=x")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("TTITLE1")), QStringList{QStringLiteral("Two ")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DISCID")).size(), 1);
  // Still 22 lines, the same as the worked example.
  EXPECT_EQ(linesOf(entry).size(), 22);
}

// The TOC, the host's name and the disc id come from outside the editor: a
// line break there must not add lines either.
TEST(EntryWriter, TocHostAndDiscIdStayOnTheirLines) {
  struct Row {
    const char *name;
    void (*spoil)(EntryFields &);
    const char *line;
  };
  // Each spoil puts line breaks into a value that the header or the DISCID line prints. The
  // expected line shows every break as a blank in place. In a header line a backslash stays
  // single, unlike in data values.
  const Row rows[] = {
      {"toc", [](EntryFields &f) { f.tocParts[1] = QStringLiteral("15150\r\nDTITLE=x / y"); },
       "#   15150  DTITLE=x / y"},
      {"app",
       [](EntryFields &f) { f.app = QStringLiteral("Tagger\r\nDISCID=ffffffff\n# Revision: 9"); },
       "# Submitted via: Tagger  DISCID=ffffffff # Revision: 9"},
      {"app with a backslash", [](EntryFields &f) { f.app = QStringLiteral("C:\\Tagger\x01"); },
       "# Submitted via: C:\\Tagger "},
      {"disc id", [](EntryFields &f) { f.discId = QStringLiteral("06019002\rTTITLE0=x"); },
       "DISCID=06019002 TTITLE0=x"},
  };
  for (const Row &row : rows) {
    EntryFields fields = workedExample();
    row.spoil(fields);
    const QStringList lines = linesOf(writeEntry(fields));
    EXPECT_EQ(lines.size(), 22) << row.name;
    EXPECT_TRUE(lines.contains(QString::fromUtf8(row.line))) << row.name;
    // Exactly one line of each key and one revision line, so the injected text created no extra
    // keys.
    for (const char *key : {"DTITLE=", "DISCID=", "TTITLE0="}) {
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [key](const QString &l) { return l.startsWith(QLatin1String(key)); }),
                1)
          << row.name << " " << key;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString &l) { return l.startsWith(u"# Revision:"); }),
              1)
        << row.name;
  }
}

// A backslash in a data value is doubled, so "C:\new" cannot be read back as a line break, nor
// "a\tb" as a tab.
TEST(EntryWriter, BackslashesAreEscapedSoReadersGiveThemBack) {
  EntryFields fields = workedExample();
  fields.titles = {QStringLiteral("C:\\new"), QStringLiteral("Two")};
  fields.discNotes = QStringLiteral("a\\tb");
  const QString entry = writeEntry(fields);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("TTITLE0")), QStringList{QStringLiteral("C:\\\\new")});
  EXPECT_EQ(valuesOf(entry, QStringLiteral("EXTD")), QStringList{QStringLiteral("a\\\\tb")});
}

// Genre stops at 120 and titles at 240 characters, while DTITLE keeps all 200 artist characters
// plus " / " and "Album": 200 + 3 + 5 = 208.
TEST(EntryWriter, GenreAndTitlesAreCutButNotTheAlbumTitle) {
  EntryFields fields = workedExample();
  fields.genre = QString(130, u'g');
  fields.titles = {QString(300, u't'), QString(240, u'u')};
  fields.artist = QString(200, u'a');
  const QString entry = writeEntry(fields);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DGENRE")).value(0).size(), 120);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("TTITLE0")).value(0).size(), 240);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("TTITLE1")).value(0).size(), 240);
  EXPECT_EQ(valuesOf(entry, QStringLiteral("DTITLE")).value(0).size(), 200 + 3 + 5);
}

// Lengths count UTF-16 units. The clef takes units 80 and 81, so a cut at 80 would split it. The
// first line therefore keeps 79 units and the clef opens the second; leftChars does the same at
// 240.
TEST(EntryWriter, CutsNeverSplitACharacterOutsideTheBmp) {
  EntryFields fields = workedExample();
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // two UTF-16 units
  fields.discNotes = QString(79, u'x') + clef + QStringLiteral("end");
  const QStringList lines = valuesOf(writeEntry(fields), QStringLiteral("EXTD"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QString(79, u'x'));
  EXPECT_EQ(lines[1], clef + QStringLiteral("end"));
  EXPECT_EQ(leftChars(QString(239, u't') + clef, 240), QString(239, u't'));
}

// With one title, only TTITLE0 and EXTT0 appear. Disc length 23000 / 75 = 306.67, expected
// truncated to 306.
TEST(EntryWriter, RevisionAndDiscLengthLines) {
  EntryFields fields = workedExample();
  fields.revision = 3;
  fields.tocParts = {QStringLiteral("150"), QStringLiteral("23000")};
  fields.titles = {QStringLiteral("Only")};
  fields.trackNotes = {QString()};
  const QStringList lines = linesOf(writeEntry(fields));
  EXPECT_TRUE(lines.contains(QStringLiteral("# Revision: 3")));
  EXPECT_TRUE(lines.contains(QStringLiteral("# Disc length: 306 seconds")));
  EXPECT_FALSE(lines.contains(QStringLiteral("TTITLE1=")));
  EXPECT_TRUE(lines.contains(QStringLiteral("EXTT0=")));
}

// Every field valid with four titles; each test changes one thing from here.
EntryCheck validCheck() {
  EntryCheck check;
  check.artist = QStringLiteral("Artist");
  check.album = QStringLiteral("Album");
  check.category = QStringLiteral("rock");
  check.genre = QStringLiteral("Rock");
  check.year = QStringLiteral("2004");
  check.titles = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                  QStringLiteral("Four")};
  return check;
}

// Each row breaks or keeps one field and expects exactly that field's mark to equal !valid, with
// the title checks untouched.
TEST(EntryCheck, FieldsOfTheAlbum) {
  struct Row {
    const char *what;
    void (*change)(EntryCheck &);
    bool EntryVerdict::*mark;
    bool valid;
  };
  // Years from 1900 to 2100 pass and an empty year passes; "2E03" and "&H7D0" fail while "2003x"
  // passes. A separator is " / " with blanks, so "AC/DC" is accepted.
  const Row rows[] = {
      {"year 1900", [](EntryCheck &c) { c.year = QStringLiteral("1900"); }, &EntryVerdict::markYear,
       true},
      {"year 2100", [](EntryCheck &c) { c.year = QStringLiteral("2100"); }, &EntryVerdict::markYear,
       true},
      {"no year", [](EntryCheck &c) { c.year.clear(); }, &EntryVerdict::markYear, true},
      {"year 1899", [](EntryCheck &c) { c.year = QStringLiteral("1899"); }, &EntryVerdict::markYear,
       false},
      {"year 2101", [](EntryCheck &c) { c.year = QStringLiteral("2101"); }, &EntryVerdict::markYear,
       false},
      {"year of letters", [](EntryCheck &c) { c.year = QStringLiteral("abcd"); },
       &EntryVerdict::markYear, false},
      {"year 2E03", [](EntryCheck &c) { c.year = QStringLiteral("2E03"); }, &EntryVerdict::markYear,
       false},
      {"year &H7D0", [](EntryCheck &c) { c.year = QStringLiteral("&H7D0"); },
       &EntryVerdict::markYear, false},
      {"year 2003x", [](EntryCheck &c) { c.year = QStringLiteral("2003x"); },
       &EntryVerdict::markYear, true},
      {"artist empty", [](EntryCheck &c) { c.artist.clear(); }, &EntryVerdict::markArtist, false},
      {"artist with separator", [](EntryCheck &c) { c.artist = QStringLiteral("A / B"); },
       &EntryVerdict::markArtist, false},
      {"artist with a slash", [](EntryCheck &c) { c.artist = QStringLiteral("AC/DC"); },
       &EntryVerdict::markArtist, true},
      {"album with separator", [](EntryCheck &c) { c.album = QStringLiteral("x / y"); },
       &EntryVerdict::markAlbum, false},
      {"album empty", [](EntryCheck &c) { c.album.clear(); }, &EntryVerdict::markAlbum, false},
      {"no category", [](EntryCheck &c) { c.category.clear(); }, &EntryVerdict::markCategory,
       false},
      {"no genre", [](EntryCheck &c) { c.genre.clear(); }, &EntryVerdict::markGenre, false},
  };
  for (const Row &row : rows) {
    EntryCheck check = validCheck();
    row.change(check);
    const EntryVerdict verdict = checkEntry(check);
    EXPECT_EQ(verdict.valid, row.valid) << row.what;
    EXPECT_EQ(verdict.*row.mark, !row.valid) << row.what;
    EXPECT_FALSE(verdict.markList) << row.what;
    EXPECT_FALSE(verdict.secondSeparator) << row.what;
  }
}

// currentTrack and firstBlank count tracks from 1.
TEST(EntryCheck, TitlesOfTheTracks) {
  struct Row {
    const char *what;
    QStringList titles;
    qint32 language;
    bool valid;
    bool markList;
    int currentTrack;
    bool secondSeparator;
    bool ask;
    int firstBlank;
  };
  const QString one = QStringLiteral("One");
  // Two separators in title 2 make the entry invalid, mark the list and set currentTrack to 2. A
  // placeholder title is rejected only in the current language, so the English one passes under
  // language 1. All-blank titles fail at track 1 without a question. Some blanks keep the entry
  // valid but set blankSeen, with firstBlank at the first one, 2.
  const Row rows[] = {
      {"one separator", {one, QStringLiteral("A / B")}, 0, true, false, 0, false, false, 0},
      {"separator and slash", {QStringLiteral("A / B/C"), one}, 0, true, false, 0, false, false, 0},
      {"two separators",
       {one, QStringLiteral("A / B / C"), QString()},
       0,
       false,
       true,
       2,
       true,
       false,
       0},
      {"untitled placeholder",
       {one, QStringLiteral("untitled track 02")},
       0,
       false,
       true,
       2,
       false,
       false,
       0},
      {"German placeholder",
       {QStringLiteral("Lied 01: Ohne Namen"), one},
       1,
       false,
       true,
       1,
       false,
       false,
       0},
      {"English placeholder in German",
       {QStringLiteral("Untitled Track 01"), one},
       1,
       true,
       false,
       0,
       false,
       false,
       0},
      {"all blank", {QString(), QString()}, 0, false, true, 1, false, false, 0},
      {"titles 2 and 4 blank", {one, QString(), one, QString()}, 0, true, false, 0, false, true, 2},
  };
  for (const Row &row : rows) {
    EntryCheck check = validCheck();
    check.titles = row.titles;
    check.language = row.language;
    const EntryVerdict verdict = checkEntry(check);
    EXPECT_EQ(verdict.valid, row.valid) << row.what;
    EXPECT_EQ(verdict.markList, row.markList) << row.what;
    EXPECT_EQ(verdict.currentTrack, row.currentTrack) << row.what;
    EXPECT_EQ(verdict.secondSeparator, row.secondSeparator) << row.what;
    EXPECT_EQ(verdict.blankSeen, row.ask) << row.what;
    // firstBlank is compared only when blankSeen is expected.
    if (row.ask) {
      EXPECT_EQ(verdict.firstBlank, row.firstBlank) << row.what;
    }
  }
}

// An empty artist fails the album check, yet the single separator in the last title is not taken
// as a second separator, and lastRead equals the title count, 4.
TEST(EntryCheck, ArtistFaultWithOneSeparatorInTheLastTitleIsACorrection) {
  EntryCheck check = validCheck();
  check.artist.clear();
  check.titles.last() = QStringLiteral("Side / A");
  const EntryVerdict verdict = checkEntry(check);
  EXPECT_FALSE(verdict.valid);
  EXPECT_FALSE(verdict.secondSeparator);
  EXPECT_EQ(verdict.lastRead, 4);
}

// Language 1 gives German, 2 French and the others English. preparedTrackLabel and untitledItem
// pad the number to two digits and trackLabel does not; the English and French labels put two
// blanks around the number.
TEST(EditorTexts, ShowingDependentTexts) {
  EXPECT_EQ(tracksFrameCaption(12, 1), QStringLiteral("Lieder  1 bis 12"));
  EXPECT_EQ(tracksFrameCaption(2, 7), QStringLiteral("Tracks  1 to 2"));
  EXPECT_EQ(tracksFrameCaption(3, 2), QString::fromUtf8("Pistes  1 à 3"));
  EXPECT_EQ(preparedTrackLabel(1), QStringLiteral("Name von Lied 01:"));
  EXPECT_EQ(trackLabel(2, 1), QStringLiteral("Name von Lied 2:"));
  EXPECT_EQ(trackLabel(12, 0), QStringLiteral("Track  12  Name:"));
  EXPECT_EQ(trackLabel(3, 2), QStringLiteral("Piste  3  Nom:"));
  EXPECT_EQ(untitledItem(1, 1), QStringLiteral("Lied 01: Ohne Namen"));
  EXPECT_EQ(untitledItem(12, 0), QStringLiteral("Untitled Track 12"));
  EXPECT_EQ(untitledItem(7, 2), QStringLiteral("Piste sans nom 07"));
  EXPECT_EQ(categoryList().size(), 11);
  EXPECT_EQ(genreList().size(), 27);
}

// Text set by the program that already exceeds the limit is kept: a change that lengthens it is
// refused and one that shortens it is accepted.
TEST(TextLimit, TypingAndPastingStopAtTheLimit) {
  struct Row {
    const char *what;
    QString before;
    QString after;
    qsizetype limit;
    QString kept;
  };
  // A paste keeps only as much inserted text as fits beside the unchanged characters. "ab" to
  // "a12345b" with limit 4 leaves two places, giving "a12b"; replacing "bc" in "abcd" with "123"
  // likewise gives "a12d".
  const Row rows[] = {
      {"typing below the limit", QStringLiteral("abc"), QStringLiteral("abcd"), 4,
       QStringLiteral("abcd")},
      {"typing at the limit", QStringLiteral("abcd"), QStringLiteral("abcde"), 4,
       QStringLiteral("abcd")},
      {"paste cut to fit", QStringLiteral("ab"), QStringLiteral("a12345b"), 4,
       QStringLiteral("a12b")},
      {"paste over a selection", QStringLiteral("abcd"), QStringLiteral("a123d"), 4,
       QStringLiteral("a12d")},
      {"long program text, typing", QStringLiteral("123456"), QStringLiteral("1234567"), 4,
       QStringLiteral("123456")},
      {"long program text, deleting", QStringLiteral("123456"), QStringLiteral("12345"), 4,
       QStringLiteral("12345")},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(limitUserEdit(row.before, row.after, row.limit).text, row.kept) << row.what;
  }
}

}  // namespace
}  // namespace varelune::discora
