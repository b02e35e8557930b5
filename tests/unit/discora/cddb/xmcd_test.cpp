/*
 * Tests the xmcd entry reader. parseEntryResponse fills a LookupResult from a server answer, and
 * isEntryAnswer and readAnswerKind judge whether an answer is a whole entry for the category and
 * disc id asked. encodeXmcdValue, decodeXmcdValue and the text codec handle escapes and decoding
 * of bytes. The helpers build answers the way a server sends them, so each table row lists only
 * its entry lines. Track lists are compared whole, so any gap must appear as an empty string.
 */
#include "discora/cddb/xmcd.h"

#include <gtest/gtest.h>

#include "discora/cddb/textcodec.h"
#include "platform/base/codepage.h"

using namespace varelune::cddb;

namespace {

// Wraps the entry lines in a 210 answer for category rock and disc id 0a0b0c0d, with CRLF line
// ends and the closing "." line.
QString readAnswer(const QStringList &lines) {
  return QStringLiteral("210 rock 0a0b0c0d CD database entry follows (until terminating `.')\r\n") +
         lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n.\r\n");
}

// Presets matchCode to Exact so a test can see whether the parse changes it: a 210 or 403 answer
// leaves it, and a 401 answer sets None.
LookupResult parsed(const QString &response) {
  LookupResult result;
  result.matchCode = MatchCode::Exact;
  parseEntryResponse(response, result);
  return result;
}

QStringList lines(std::initializer_list<const char *> texts) {
  QStringList list;
  for (const char *text : texts) list.append(QString::fromUtf8(text));
  return list;
}

// A list whose item n is the text given for n, empty between.
QStringList numbered(std::initializer_list<std::pair<int, const char *>> items) {
  QStringList list;
  for (const auto &[number, text] : items) {
    // Growing the list to number + 1 fills any gap with empty strings, so {{1, "first"}, {11,
    // "eleventh"}} gives 12 items with items 0 and 2 to 10 empty.
    if (list.size() <= number) list.resize(number + 1);
    list[number] = QString::fromUtf8(text);
  }
  return list;
}

}  // namespace

TEST(XmcdParser, TableOfEntries) {
  // The rows expect only the first two slash-separated parts of DTITLE to be used, and the value
  // to be split at the first "=" only, so "DTITLE=X / DYEAR=1" gives the album "DYEAR=1". An EXTT
  // key with an empty value is kept as an empty note, and an unknown escape such as \x is kept as
  // written.
  const struct {
    const char *what;
    QStringList entry;
    const char *artist;
    const char *album;
    QStringList names;
    QStringList notes;
    const char *albumNotes;
  } rows[] = {
      {"a whole entry with comments and ignored keys",
       lines({"# xmcd", "#", "# Track frame offsets:", "#   150", "#   15150", "#",
              "# Disc length: 402 seconds", "# Revision: 7", "DISCID=06019002",
              "DTITLE=Artist / Album", "DYEAR=2004", "DGENRE=Rock", "TTITLE0=One", "TTITLE1=Two",
              "EXTD=Notes", "EXTT0=first", "EXTT1=", "PLAYORDER="}),
       "Artist",
       "Album",
       {QStringLiteral("One"), QStringLiteral("Two")},
       {QStringLiteral("first"), QString()},
       "Notes"},
      {"more than one separator keeps the first two parts",
       lines({"DTITLE=Various / Hits / Vol 2"}),
       "Various",
       "Hits",
       {},
       {},
       ""},
      {"no separator gives the artist as album",
       lines({"DTITLE=Artist"}),
       "Artist",
       "Artist",
       {},
       {},
       ""},
      {"a title over two lines",
       lines({"DTITLE=A long artist name ", "DTITLE=/ Album"}),
       "A long artist name",
       "Album",
       {},
       {},
       ""},
      {"a track title over two lines",
       lines({"TTITLE3=Part one", "TTITLE3= and part two"}),
       "",
       "",
       {QString(), QString(), QString(), QStringLiteral("Part one and part two")},
       {},
       ""},
      {"escapes in titles and notes",
       lines({"DTITLE=AC\\\\DC / Tab\\there", "TTITLE0=a\\nb", "EXTT0=one\\ntwo", "EXTD=line\\",
              "EXTD=nnext \\x"}),
       "AC\\DC",
       "Tab\there",
       {QStringLiteral("a\r\nb")},
       {QStringLiteral("one\r\ntwo")},
       "line\r\nnext \\x"},
      {"a title holding the letters of a key is a title",
       lines({"TTITLE0=TextTool", "TTITLE1=my ttitle", "DTITLE=X / DYEAR=1"}),
       "X",
       "DYEAR=1",
       {QStringLiteral("TextTool"), QStringLiteral("my ttitle")},
       {},
       ""},
      {"keys differing in an earlier digit are two tracks",
       lines({"TTITLE1=first", "TTITLE11=eleventh"}),
       "",
       "",
       numbered({{1, "first"}, {11, "eleventh"}}),
       {},
       ""},
      {"keys in any letter case",
       lines({"dtitle=a / b", "ttitle0=x"}),
       "a",
       "b",
       {QStringLiteral("x")},
       {},
       ""},
      {"the closing line ends the parse",
       lines({"TTITLE0=in", ".", "TTITLE1=after"}),
       "",
       "",
       {QStringLiteral("in")},
       {},
       ""},
      {"garbage lines are skipped",
       lines({"garbage", "=", "TTITLE", "\x01\x02\x7f", "EXTT", "DTITLE", "TTITLE0=kept"}),
       "",
       "",
       {QStringLiteral("kept")},
       {},
       ""},
      {"an empty title gives empty names", lines({"DTITLE="}), "", "", {}, {}, ""},
  };
  // Continuation lines are joined before trimming and decoding: the two EXTD lines become
  // "line\nnext \x", so the escape split across them still becomes CR LF.
  for (const auto &row : rows) {
    const LookupResult result = parsed(readAnswer(row.entry));
    EXPECT_EQ(result.artistName.toStdString(), row.artist) << row.what;
    EXPECT_EQ(result.albumName.toStdString(), row.album) << row.what;
    EXPECT_EQ(result.trackNames, row.names) << row.what;
    EXPECT_EQ(result.trackNotes, row.notes) << row.what;
    EXPECT_EQ(result.albumNotes.toStdString(), row.albumNotes) << row.what;
    EXPECT_EQ(result.matchCode, MatchCode::Exact) << row.what;
  }
}

// Each title goes to the track its key names, whatever the order of the
// lines: a title on the wrong track is a wrong answer given as a right one.
TEST(XmcdParser, TitlesGoToTheTracksTheirKeysName) {
  // The expected lists come from numbered, so a missing TTITLE1 must show as an empty name at
  // index 1, and each list ends at the highest track given.
  const struct {
    const char *what;
    QStringList entry;
    QStringList names;
    QStringList notes;
  } rows[] = {
      {"lines in reverse order",
       lines({"TTITLE2=Three", "TTITLE1=Two", "TTITLE0=One"}),
       numbered({{0, "One"}, {1, "Two"}, {2, "Three"}}),
       {}},
      {"lines shuffled",
       lines({"TTITLE1=Two", "TTITLE3=Four", "TTITLE0=One", "TTITLE2=Three"}),
       numbered({{0, "One"}, {1, "Two"}, {2, "Three"}, {3, "Four"}}),
       {}},
      {"a line missing in the middle",
       lines({"TTITLE0=One", "TTITLE2=Three", "TTITLE3=Four"}),
       numbered({{0, "One"}, {2, "Three"}, {3, "Four"}}),
       {}},
      {"the first line missing",
       lines({"TTITLE1=Two", "TTITLE2=Three"}),
       numbered({{1, "Two"}, {2, "Three"}}),
       {}},
      {"continuation lines of a track out of order",
       lines({"TTITLE1=Second ", "TTITLE1=part", "TTITLE0=First ", "TTITLE0=part"}),
       numbered({{0, "First part"}, {1, "Second part"}}),
       {}},
      {"a continuation after another track's line",
       lines({"TTITLE0=A long ", "TTITLE1=Two", "TTITLE0=title"}),
       numbered({{0, "A long title"}, {1, "Two"}}),
       {}},
      {"an escape split over two lines",
       lines({"TTITLE0=a\\", "TTITLE0=tb"}),
       numbered({{0, "a\tb"}}),
       {}},
      {"keys of tracks 10 and up",
       lines({"TTITLE10=Eleven", "TTITLE9=Ten", "TTITLE1=Two", "TTITLE0=One"}),
       numbered({{0, "One"}, {1, "Two"}, {9, "Ten"}, {10, "Eleven"}}),
       {}},
      {"keys in any letter case",
       lines({"ttitle1=Two", "TTitle0=One"}),
       numbered({{0, "One"}, {1, "Two"}}),
       {}},
      {"keys that number no track are skipped",
       lines({"TTITLE=none", "TTITLEx=letters", "TTITLE-1=minus", "TTITLE 1=blank",
              "TTITLE99=past the last", "TTITLE4294967296=huge", "TTITLE1=Two"}),
       numbered({{1, "Two"}}),
       {}},
      {"the last track a disc can have", lines({"TTITLE98=Last"}), numbered({{98, "Last"}}), {}},
      {"notes by their numbers too",
       lines({"EXTT2=third", "EXTT0=first ", "EXTT0=line\\nnext", "TTITLE0=One"}),
       numbered({{0, "One"}}),
       {QStringLiteral("first line\r\nnext"), QString(), QStringLiteral("third")}},
  };
  // The rejected keys include a blank before the number, a minus sign, letters, 99 (past 98, the
  // last index accepted) and 4294967296, which is 2 to the 32nd. None of them may land on any
  // track, not even track 0.
  for (const auto &row : rows) {
    const LookupResult result = parsed(readAnswer(row.entry));
    EXPECT_EQ(result.trackNames, row.names) << row.what;
    EXPECT_EQ(result.trackNotes, row.notes) << row.what;
  }
}

TEST(XmcdParser, YearGenreAndRevision) {
  // Fractions round to the nearest integer, with halves going to the even one: 2.5 gives 2 and 3.5
  // gives 4. "Revision:9" needs no blank, and an empty DGENRE line after "Jazz" leaves "Jazz" in
  // place.
  const struct {
    QStringList entry;
    const char *year;
    const char *genre;
    qint16 revision;
  } rows[] = {
      {lines({"DYEAR=1999", "DGENRE=Jazz", "DGENRE=", "# Revision: 7"}), "1999", "Jazz", 7},
      {lines({"# Revision: x", "DTITLE=a / b"}), "", "", 5},
      {lines({"# Revision: 2.5"}), "", "", 2},
      {lines({"# Revision: 3.5"}), "", "", 4},
      {lines({"# Revision: 70000"}), "", "", 5},
      {lines({"# Revision:9"}), "", "", 9},
      {lines({"DYEAR="}), "", "", 5},
  };
  for (const auto &row : rows) {
    LookupResult result;
    // Each row starts from 5, so a row without a readable revision line, such as letters, 70000
    // (too large for qint16) or no revision line at all, must leave 5.
    result.albumRevision = 5;
    parseEntryResponse(readAnswer(row.entry), result);
    EXPECT_EQ(result.albumYear.toStdString(), row.year) << row.entry.join(u'|').toStdString();
    EXPECT_EQ(result.albumGenre.toStdString(), row.genre) << row.entry.join(u'|').toStdString();
    EXPECT_EQ(result.albumRevision, row.revision) << row.entry.join(u'|').toStdString();
  }
}

TEST(XmcdParser, StatusCodesOtherThan210) {
  // A 401 answer sets MatchCode::None and a 403 keeps the preset Exact, but both ignore the entry
  // lines after the status. Text with no status line gives no tracks.
  LookupResult missing =
      parsed(QStringLiteral("401 rock 0a0b0c0d No such CD entry in database.\r\nTTITLE0=x\r\n"));
  EXPECT_EQ(missing.matchCode, MatchCode::None);
  EXPECT_TRUE(missing.trackNames.isEmpty());
  const LookupResult corrupt =
      parsed(QStringLiteral("403 rock 0a0b0c0d CD database entry corrupt.\r\nTTITLE0=x\r\n"));
  EXPECT_EQ(corrupt.matchCode, MatchCode::Exact);
  EXPECT_TRUE(corrupt.trackNames.isEmpty());
  EXPECT_TRUE(parsed(QStringLiteral("TTITLE0=x")).trackNames.isEmpty());
  // A submitted entry comes as "210" followed directly by the entry.
  EXPECT_EQ(parsed(QStringLiteral("210# xmcd\r\nDTITLE=a / b\r\nTTITLE0=t\r\n")).trackNames,
            QStringList{QStringLiteral("t")});
}

TEST(XmcdParser, LinesEndedByLfAloneAreLines) {
  // Bare LF line ends are split the same as CRLF, so the status, entry and closing lines are all
  // found.
  const LookupResult result = parsed(
      QStringLiteral("210 rock 0a0b0c0d entry\nDTITLE=a / b\nTTITLE0=one\nTTITLE1=two\n.\n"));
  EXPECT_EQ(result.artistName, QStringLiteral("a"));
  EXPECT_EQ(result.trackNames, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST(XmcdParser, AnEntryTooLargeToReadWholeIsNoEntry) {
  QString huge = QStringLiteral("210 rock 0a0b0c0d entry\r\nDTITLE=a / b\r\n");
  // Each line is 210 characters with its CRLF, and lines are added until the answer reaches three
  // times kMaxEntryChars.
  const QString line = QStringLiteral("TTITLE0=") + QString(200, u'x') + QStringLiteral("\r\n");
  while (huge.size() < 3 * kMaxEntryChars) huge += line;
  huge += QStringLiteral(".\r\n");
  // Never a cut entry that passes for a whole one.
  const LookupResult result = parsed(huge);
  EXPECT_EQ(result.artistName, QString());
  EXPECT_TRUE(result.trackNames.isEmpty());
  // isEntryAnswer rejects the same oversized answer, even though it names rock and 0a0b0c0d and
  // ends with the closing line.
  EXPECT_FALSE(isEntryAnswer(huge, QStringLiteral("rock"), QStringLiteral("0a0b0c0d")));
}

TEST(XmcdParser, AnEntryAnswerNamesTheDiscAskedAndHasATitle) {
  // A whole answer needs a 210 status that names the category and disc id asked, a DTITLE with
  // text, and the closing line after that title.
  const QString whole = QStringLiteral("210 rock 0a0b0c0d entry\r\nDTITLE=a / b\r\n.\r\n");
  EXPECT_TRUE(isEntryAnswer(whole, QStringLiteral("rock"), QStringLiteral("0a0b0c0d")));
  EXPECT_TRUE(isEntryAnswer(QStringLiteral("210 rock 0a0b0c0d x\nDTITLE=a\n.\n"),
                            QStringLiteral("rock"), QStringLiteral("0a0b0c0d")));
  EXPECT_FALSE(isEntryAnswer(whole, QStringLiteral("jazz"), QStringLiteral("0a0b0c0d")));
  EXPECT_FALSE(isEntryAnswer(whole, QStringLiteral("rock"), QStringLiteral("0a0b0c0e")));
  // In order, these answers have no DTITLE, an empty DTITLE, the title after the closing line, no
  // closing line, a bare 210 without category and id, and a 401 status.
  for (const char *answer :
       {"210 rock 0a0b0c0d x\r\n.\r\n", "210 rock 0a0b0c0d x\r\nDTITLE=\r\n.\r\n",
        "210 rock 0a0b0c0d x\r\n.\r\nDTITLE=a\r\n", "210 rock 0a0b0c0d x\r\nDTITLE=a\r\n",
        "210\r\nDTITLE=a\r\n.\r\n", "401 rock 0a0b0c0d No such CD entry\r\n"}) {
    EXPECT_FALSE(isEntryAnswer(QString::fromLatin1(answer), QStringLiteral("rock"),
                               QStringLiteral("0a0b0c0d")))
        << answer;
  }
}

// A title of white space and "/" names nothing, whatever the white space;
// then only a named track makes the answer an entry.
TEST(XmcdParser, ATitleOfWhiteSpaceNamesNothing) {
  // Zero width space and the byte order mark count as white space here, and the escaped \t is
  // decoded to a TAB before the check. A title of white space with no slash stays no entry even
  // when TTITLE0 names a track, while a slash title with a named track is an entry.
  const struct {
    const char *what;
    QString title;
    QString track;
    bool entry;
  } rows[] = {
      {"blanks and a slash", QStringLiteral("  /  "), QString(), false},
      {"TAB", QStringLiteral("\t/\t"), QString(), false},
      {"VT and FF", QStringLiteral("\v / \f"), QString(), false},
      {"NBSP", QString::fromUtf8("\u00a0/\u00a0"), QString(), false},
      {"ideographic space", QString::fromUtf8("\u3000/\u3000"), QString(), false},
      {"em space and line separator", QString::fromUtf8("\u2003/\u2028"), QString(), false},
      {"zero width space", QString::fromUtf8("\u200b / \ufeff"), QString(), false},
      {"escaped TAB", QStringLiteral("\\t / \\t"), QString(), false},
      {"white space alone", QString::fromUtf8("\t\u3000"), QString(), false},
      {"a track of white space", QStringLiteral("\t/\t"), QString::fromUtf8("\u3000\t"), false},
      {"a slash, a track named", QString::fromUtf8("\u3000/\u3000"), QStringLiteral("One"), true},
      {"white space alone, a track named", QString::fromUtf8("\u3000\t"), QStringLiteral("One"),
       false},
      {"a title between white space", QString::fromUtf8("\u3000A\u3000/\tB"), QString(), true},
  };
  for (const auto &row : rows) {
    // Each row builds a full 210 answer with the title as DTITLE and the track as TTITLE0, so only
    // those two texts change the result.
    const QString answer = QStringLiteral("210 rock 0a0b0c0d entry\r\nDTITLE=") + row.title +
                           QStringLiteral("\r\nTTITLE0=") + row.track + QStringLiteral("\r\n.\r\n");
    EXPECT_EQ(isEntryAnswer(answer, QStringLiteral("rock"), QStringLiteral("0a0b0c0d")), row.entry)
        << row.what;
  }
}

// An entry whose title line names nothing has nothing in it (told as no
// entry); an answer without a title line, cut or of another disc is broken.
TEST(XmcdParser, AnEntryThatNamesNothingIsEmptyNotBroken) {
  // Empty covers a DTITLE that is empty, only white space (even with a named track), a slash
  // between blanks with a blank track, or an escaped TAB. Broken covers a missing DTITLE, a
  // missing closing line and a status that names another category.
  const struct {
    const char *answer;
    EntryAnswer kind;
  } rows[] = {
      {"210 rock 0a0b0c0d x\r\nDTITLE=a / b\r\n.\r\n", EntryAnswer::Whole},
      {"210 rock 0a0b0c0d x\r\nDTITLE=\r\n.\r\n", EntryAnswer::Empty},
      {"210 rock 0a0b0c0d x\r\nDTITLE=  \t \r\nTTITLE0=One\r\n.\r\n", EntryAnswer::Empty},
      {"210 rock 0a0b0c0d x\r\nDTITLE= / \r\nTTITLE0= \r\n.\r\n", EntryAnswer::Empty},
      {"210 rock 0a0b0c0d x\r\nDTITLE=\\t\r\n.\r\n", EntryAnswer::Empty},
      {"210 rock 0a0b0c0d x\r\nTTITLE0=One\r\n.\r\n", EntryAnswer::Broken},
      {"210 rock 0a0b0c0d x\r\n.\r\n", EntryAnswer::Broken},
      {"210 rock 0a0b0c0d x\r\nDTITLE= \r\n", EntryAnswer::Broken},
      {"210 jazz 0a0b0c0d x\r\nDTITLE= \r\n.\r\n", EntryAnswer::Broken},
  };
  for (const auto &row : rows)
    EXPECT_EQ(readAnswerKind(QString::fromUtf8(row.answer), QStringLiteral("rock"),
                             QStringLiteral("0a0b0c0d")),
              row.kind)
        << row.answer;
}

TEST(XmcdEscapes, EncodeAndDecode) {
  // Each row must round-trip: encoding the text gives the value, and decoding the value gives the
  // text back. A backslash is doubled so that a literal "\n" stays text, and non-Latin letters
  // pass through unchanged.
  const struct {
    QString text;
    QString value;
  } rows[] = {
      {QStringLiteral("a\r\nb"), QStringLiteral("a\\nb")},
      {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
      {QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
      {QStringLiteral("\\n literally"), QStringLiteral("\\\\n literally")},
      {QStringLiteral("測試 é"), QStringLiteral("測試 é")},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(encodeXmcdValue(row.text), row.value) << row.text.toStdString();
    EXPECT_EQ(decodeXmcdValue(row.value), row.text) << row.value.toStdString();
  }
  // Encoding cannot be undone for a lone LF or a lone CR, both written as the \n escape, or for
  // BEL, which is dropped. A trailing lone backslash decodes as itself.
  EXPECT_EQ(encodeXmcdValue(QStringLiteral("lone\ncr\rbell\x07")),
            QStringLiteral("lone\\ncr\\nbell"));
  EXPECT_EQ(decodeXmcdValue(QStringLiteral("end\\")), QStringLiteral("end\\"));
}

TEST(TextCodec, ProtocolAndLocalCharacterSets) {
  // decodeProtocolText expects UTF-8 and reads the bytes as Latin-1 when they are not valid UTF-8.
  // isValidUtf8 rejects a multi-byte sequence cut short after its lead byte.
  EXPECT_EQ(decodeProtocolText(QByteArray("caf\xc3\xa9")), QStringLiteral("café"));
  // A server that still sends Latin-1 is read as Latin-1.
  EXPECT_EQ(decodeProtocolText(QByteArray("caf\xe9")), QStringLiteral("café"));
  EXPECT_FALSE(isValidUtf8(QByteArray("\xc3")));
  EXPECT_TRUE(isValidUtf8(QByteArray("\xe6\xb8\xac")));
  // decodeLocalText must give the same text from bytes encoded with code page 950 and from UTF-8
  // bytes. The page is set back to 0 before the test ends so no later test runs with it.
  varelune::setAnsiCodePage(950);
  EXPECT_EQ(decodeLocalText(varelune::toAnsi(QStringLiteral("測試"))), QStringLiteral("測試"));
  EXPECT_EQ(decodeLocalText(QByteArray("\xe6\xb8\xac\xe8\xa9\xa6")), QStringLiteral("測試"));
  varelune::setAnsiCodePage(0);
}
