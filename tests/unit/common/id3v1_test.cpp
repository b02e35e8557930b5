/*
 * Tests the 128-byte ID3v1 tag. BuildID3v1Tag lays out the bytes; HasID3v1Tag reports 0 for no
 * tag, 1 for a tag, and 2 for a missing path or a folder; WriteID3v1Tag appends a tag or
 * overwrites the one at the end. Text is encoded in the ANSI code page, which the fixture fixes at
 * 950 and which, when reset to 0, is taken from the locale. Two tests run Python's mutagen and
 * eyeD3 to read back what was written.
 */
#include "common/id3v1.h"
#include "common/genres.h"
#include "platform/base/codepage.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varelune;
using namespace testing_support;

namespace {

QByteArray spaces(int count) {
  return QByteArray(count, ' ');
}

class Id3v1Test : public ::testing::Test {
 protected:
  void SetUp() override { setAnsiCodePage(950); }
  // Restores the default code page and drops the LC_ALL that the reader test sets, so later tests
  // inherit neither.
  void TearDown() override {
    setAnsiCodePage(0);
    qunsetenv("LC_ALL");
  }
  QString file(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(Id3v1Test, TheTagHasItsDesignedBytes) {
  const QByteArray tag =
      BuildID3v1Tag(QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Album"),
                    QStringLiteral("2005"), QStringLiteral("Comment"), 142);
  // The layout is 3 bytes of TAG, then title, artist and album of 30 bytes each, the 4-byte year,
  // a 30-byte comment and the genre byte: 3 + 90 + 4 + 30 + 1 = 128. Position 142 is Blues,
  // written as its number 0.
  const QByteArray expected = QByteArray("TAG") + "Title" + spaces(25) + "Artist" + spaces(24) +
                              "Album" + spaces(25) + "2005" + "Comment" + spaces(23) + '\0';
  ASSERT_EQ(tag.size(), 128);
  EXPECT_EQ(tag, expected);
}

TEST_F(Id3v1Test, FieldsArePaddedAndCutAtWholeCharacters) {
  const QString twenty = QString(20, QChar(u'音'));
  const QByteArray big5 = toAnsi(QStringLiteral("音"));
  // In code page 950 this character takes two bytes, which is the basis for the whole-character
  // cuts below.
  ASSERT_EQ(big5.size(), 2);
  // Worked cuts: 20 two-byte characters are 40 bytes, so 15 whole ones fill the 30-byte title.
  // Four Chinese year characters keep two, which is 4 bytes. x and one character take 3 bytes, the
  // next would straddle the field's end, so a space pads the fourth byte.
  const struct {
    const char *what;
    QString title;
    QString year;
    QByteArray titleBytes;
    QByteArray yearBytes;
  } rows[] = {
      {"empty", {}, {}, spaces(30), spaces(4)},
      {"40 ASCII", QString(40, QLatin1Char('x')), QStringLiteral("2005"), QByteArray(30, 'x'),
       "2005"},
      {"20 Chinese", twenty, QStringLiteral("05"), big5.repeated(15), "05  "},
      // The Chinese character would straddle the field's end: it is left out.
      {"29 ASCII + Chinese", QString(29, QLatin1Char('y')) + QChar(u'音'), QStringLiteral("20051"),
       QByteArray(29, 'y') + ' ', "2005"},
      {"Chinese year", QStringLiteral("a"), QStringLiteral("二零零五"), "a" + spaces(29),
       toAnsi(QStringLiteral("二零"))},
      {"odd Chinese year", QStringLiteral("a"), QStringLiteral("x二零"), "a" + spaces(29),
       toAnsi(QStringLiteral("x二")) + ' '},
  };
  for (const auto &row : rows) {
    const QByteArray tag = BuildID3v1Tag(row.title, {}, {}, row.year, {}, kNoGenre);
    ASSERT_EQ(tag.size(), 128) << row.what;
    // Offset 3 starts the title and offset 93 the year (3 + 30 + 30 + 30); kNoGenre writes byte
    // 255.
    EXPECT_EQ(tag.mid(3, 30), row.titleBytes) << row.what;
    EXPECT_EQ(tag.mid(93, 4), row.yearBytes) << row.what;
    EXPECT_EQ(static_cast<unsigned char>(tag.at(127)), 255) << row.what;
  }
}

TEST_F(Id3v1Test, GenreByteIsTheStandardNumber) {
  const struct {
    QString text;
    int byte;
  } rows[] = {{QStringLiteral("藍調 - Blues"), 0},
              {QStringLiteral("靈魂樂 - Soul"), 42},
              {QStringLiteral("Goa - Goa"), 126},
              {QStringLiteral("無"), 255},
              {QString(), 255},
              {QStringLiteral("goa - goa"), 255}};
  for (const auto &row : rows) {
    const QByteArray tag = BuildID3v1Tag({}, {}, {}, {}, {}, GenreIndex(row.text));
    EXPECT_EQ(static_cast<unsigned char>(tag.at(127)), row.byte) << row.text.toStdString();
  }
  // A position past the table also writes 255.
  EXPECT_EQ(static_cast<unsigned char>(BuildID3v1Tag({}, {}, {}, {}, {}, 200).at(127)), 255);
}

TEST_F(Id3v1Test, AppendsOnceThenOverwritesInPlace) {
  const QByteArray body(100, 'T');  // starts like a tag, but is not one
  const QString path = file(QStringLiteral("song.mp3"), body);
  EXPECT_EQ(HasID3v1Tag(path), 0);
  ASSERT_TRUE(WriteID3v1Tag(path, QStringLiteral("One"), {}, {}, {}, {}, 142));
  EXPECT_EQ(HasID3v1Tag(path), 1);
  QByteArray bytes = readFile(path);
  // 100 body bytes plus the 128-byte tag.
  ASSERT_EQ(bytes.size(), 228);
  EXPECT_EQ(bytes.left(100), body);
  EXPECT_EQ(bytes.mid(100), BuildID3v1Tag(QStringLiteral("One"), {}, {}, {}, {}, 142));

  ASSERT_TRUE(WriteID3v1Tag(path, QStringLiteral("Two"), {}, {}, {}, {}, kNoGenre));
  bytes = readFile(path);
  // The size is still 228 after the second write, so the tag at the end was overwritten in place,
  // not appended again.
  ASSERT_EQ(bytes.size(), 228);
  EXPECT_EQ(bytes.left(100), body);
  EXPECT_EQ(bytes.mid(100), BuildID3v1Tag(QStringLiteral("Two"), {}, {}, {}, {}, kNoGenre));
}

TEST_F(Id3v1Test, FilesThatCannotTakeATagAreLeftAlone) {
  const QString missing = dir.filePath(QStringLiteral("missing.mp3"));
  // A missing path reports 2, and writing fails without creating the file.
  EXPECT_EQ(HasID3v1Tag(missing), 2);
  EXPECT_FALSE(WriteID3v1Tag(missing, QStringLiteral("t"), {}, {}, {}, {}, 0));
  EXPECT_FALSE(QFile::exists(missing));

  const QByteArray body(300, 'a');
  const QString readOnly = file(QStringLiteral("readonly.mp3"), body);
  // With write permission removed, writing fails and the body stays byte for byte.
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
  EXPECT_FALSE(WriteID3v1Tag(readOnly, QStringLiteral("t"), {}, {}, {}, {}, 0));
  EXPECT_EQ(readFile(readOnly), body);

  EXPECT_EQ(HasID3v1Tag(dir.path()), 2);
  EXPECT_FALSE(WriteID3v1Tag(dir.path(), QStringLiteral("t"), {}, {}, {}, {}, 0));
  // A 3-byte file holding only TAG, shorter than the 128 bytes a tag needs, reports 0.
  EXPECT_EQ(HasID3v1Tag(file(QStringLiteral("short.mp3"), "TAG")), 0);
}

// Reads the tag back with mutagen and eyeD3 (both decode ID3v1 as Latin-1;
// the bytes are re-read in the code page the tag was written in).
QJsonObject readBack(const QString &path, const char *codec) {
  // fix turns each Latin-1 string back into its bytes and decodes them in the given codec. mutagen
  // shows the v1 fields under frame keys such as TIT2 and TCON, and eyeD3 is asked for the v1 tag
  // alone, giving -1 when there is no genre.
  static const char *script = R"(
import json, sys, eyed3, eyed3.id3, mutagen.id3
path, codec = sys.argv[1], sys.argv[2]
fix = lambda s: s.encode('latin-1').decode(codec) if s else ''
tag = mutagen.id3.ID3(path)
text = lambda key: fix(str(tag[key].text[0])) if key in tag else ''
out = dict(title=text('TIT2'), artist=text('TPE1'), album=text('TALB'), year=text('TDRC'),
           comment=fix(str(tag.getall('COMM')[0].text[0])) if tag.getall('COMM') else '',
           genre=tag['TCON'].genres[0] if 'TCON' in tag else '')
e = eyed3.load(path, tag_version=eyed3.id3.ID3_V1).tag
out.update(eyed3_title=fix(e.title), eyed3_artist=fix(e.artist),
           eyed3_genre=e.genre.id if e.genre else -1)
print(json.dumps(out))
)";
  const ProcessOutput out =
      run(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QString::fromUtf8(script), path, QString::fromLatin1(codec)});
  // A nonzero exit prints the script's error output, such as a missing Python module.
  EXPECT_EQ(out.exitCode, 0) << out.err.constData();
  return QJsonDocument::fromJson(out.out).object();
}

TEST_F(Id3v1Test, RealTagReadersReadTheTagBack) {
  const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
  ASSERT_TRUE(makeTone(mp3, {44100, 2, 16, 1.0, 440.0}));
  const qint64 length = QFileInfo(mp3).size();
  const struct {
    const char *locale;
    const char *codec;
    QString title, artist, album, year, comment, genre, english;
    int number;
  } rows[] = {
      {"en_US.UTF-8", "cp1252", QStringLiteral("Morning Tone"), QStringLiteral("Café Ensemble"),
       QStringLiteral("Tests"), QStringLiteral("2005"), QStringLiteral("made at test time"),
       QStringLiteral("藍調 - Blues"), QStringLiteral("Blues"), 0},
      {"zh_TW.UTF-8", "cp950", QStringLiteral("晨間的測試音"), QStringLiteral("測試樂團"),
       QStringLiteral("轉檔專輯"), QStringLiteral("2005"), QStringLiteral("中文備註"),
       QStringLiteral("靈魂樂 - Soul"), QStringLiteral("Soul"), 42},
  };
  for (const auto &row : rows) {
    // Code page 0 makes WriteID3v1Tag follow LC_ALL, so each row writes in the code page the
    // reader then decodes with: cp1252 for the US locale and cp950 for Taiwan.
    setAnsiCodePage(0);
    qputenv("LC_ALL", row.locale);  // the code page follows the user's locale
    ASSERT_TRUE(WriteID3v1Tag(mp3, row.title, row.artist, row.album, row.year, row.comment,
                              GenreIndex(row.genre)));
    // The second row writes to the same file and the size is still length + 128, so the first
    // row's tag was overwritten.
    EXPECT_EQ(QFileInfo(mp3).size(), length + 128);
    const QJsonObject tag = readBack(mp3, row.codec);
    EXPECT_EQ(tag.value(QStringLiteral("title")).toString(), row.title) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("artist")).toString(), row.artist) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("album")).toString(), row.album) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("year")).toString(), row.year) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("comment")).toString(), row.comment) << row.locale;
    // The genre comes back as the English half of the displayed name, and eyeD3 gives the standard
    // number: 0 for Blues and 42 for Soul.
    EXPECT_EQ(tag.value(QStringLiteral("genre")).toString(), row.english) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("eyed3_title")).toString(), row.title) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("eyed3_artist")).toString(), row.artist) << row.locale;
    EXPECT_EQ(tag.value(QStringLiteral("eyed3_genre")).toInt(), row.number) << row.locale;
  }
}

// Letters and digits only, lower-cased: readers differ in spaces and marks.
QString loose(const QString &name) {
  QString out;
  for (const QChar c : name)
    if (c.isLetterOrNumber()) out += c.toLower();
  return out;
}

TEST_F(Id3v1Test, EveryGenreReadsBackAsItsEnglishName) {
  // English halves spelled otherwise than eyeD3's list spells that genre.
  const QMap<QString, QString> readerSpelling = {
      {QStringLiteral("Alternative Rock"), QStringLiteral("AlternRock")},
      {QStringLiteral("Trash Metal"), QStringLiteral("Thrash Metal")},
      {QStringLiteral("Rhytmic Soul"), QStringLiteral("Rhythmic Soul")},
      {QStringLiteral("Psychadelic"), QStringLiteral("Psychedelic")}};
  // One tag per position, concatenated, so the script can read each genre byte at offset 127 of
  // every 128-byte block.
  QByteArray tags;
  for (int i = 0; i < kGenreCount; ++i)
    tags += BuildID3v1Tag({}, {}, {}, {}, {}, static_cast<std::uint8_t>(i));
  const QString path = file(QStringLiteral("genres.bin"), tags);
  const char *script = R"(
import sys, eyed3.id3
data = open(sys.argv[1], 'rb').read()
for i in range(0, len(data), 128):
    print(eyed3.id3.genres[data[i + 127]])
)";
  const ProcessOutput out = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QString::fromUtf8(script), path});
  ASSERT_EQ(out.exitCode, 0) << out.err.constData();
  const QStringList names = QString::fromUtf8(out.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(names.size(), kGenreCount);
  for (int i = 0; i < kGenreCount; ++i) {
    // The English half is the text after the first " - ", such as Goa from Goa - Goa.
    const QString english =
        GenreName(static_cast<std::uint8_t>(i)).section(QStringLiteral(" - "), 1);
    // readerSpelling swaps in eyeD3's spelling where the table spells a genre differently, and
    // loose drops spacing and marks before comparing.
    EXPECT_EQ(loose(names[i]), loose(readerSpelling.value(english, english)))
        << i << " " << english.toStdString();
  }
}

}  // namespace
