/*
 * Checks the text helpers the readers share: TocToString turns a raw READ TOC buffer into frame
 * numbers, CdTextToString and CdTextToFields turn raw CD-Text packs into fields, PadWithZeros pads
 * on the left, and GetInternetErrorText picks a message by number and language. tocOf and packsOf
 * build the raw buffers by hand, so each case names only the bytes it cares about. The CD-Text
 * tests set the ANSI code page first, because pack bytes are decoded through it, and reset it to 0
 * at the end.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QStringList>

#include "discora/readers/mmisc.h"
#include "platform/base/codepage.h"
#include "platform/inet/wininet.h"

namespace varelune::discora {
namespace {

// One TOC entry: adrControl goes to byte 1 of the 8-byte descriptor, where 0x10 is the bit the
// converter looks for, and minute, second and frame go to bytes 5 to 7.
struct Descriptor {
  int adrControl;
  int minute, second, frame;
};

// Fills a zeroed buffer with first and last track at bytes 2 and 3, then one descriptor per entry
// from byte 4; entries not given stay zero, so they read as 00:00:00 without the ADR bit.
TocData tocOf(int first, int last, std::initializer_list<Descriptor> descriptors) {
  TocData toc{};
  toc[2] = std::uint8_t(first);
  toc[3] = std::uint8_t(last);
  std::size_t at = 4;
  for (const Descriptor &d : descriptors) {
    toc[at + 1] = std::uint8_t(d.adrControl);
    toc[at + 5] = std::uint8_t(d.minute);
    toc[at + 6] = std::uint8_t(d.second);
    toc[at + 7] = std::uint8_t(d.frame);
    at += 8;
  }
  return toc;
}

// Frames are minute*4500 + second*75 + frame, so 0:02:00 gives 150 and 10:02:01 gives 45000 + 150
// + 1 = 45151. One entry with the ADR bit, even the lead-out alone, makes the table usable, and
// then every entry prints, zeros too: first 0 last 5 is six tracks plus lead-out, seven numbers.
// First 1 last 100 asks for 101 entries and gives an empty string, not a missing one.
TEST(TocToString, Table) {
  const struct {
    const char *name;
    TocData toc;
    const char *text;
  } cases[] = {
      {"one track", tocOf(1, 1, {{0x10, 0, 2, 0}, {0x10, 10, 2, 1}}), "150 45151"},
      {"no ADR bit", tocOf(1, 1, {{0x04, 0, 2, 0}, {0x00, 1, 0, 0}}), ""},
      {"lead-out alone marks valid", tocOf(1, 1, {{0x00, 0, 2, 0}, {0x14, 1, 0, 0}}), "150 4500"},
      {"empty header", tocOf(0, 0, {{0x10, 0, 2, 0}}), ""},
      {"first 0 last 5", tocOf(0, 5, {{0x10, 0, 2, 0}}), "150 0 0 0 0 0 0"},
      {"count 100", tocOf(1, 100, {{0x10, 0, 2, 0}}), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = TocToString(c.toc);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QLatin1String(c.text));
  }
  // First 1 last 99 is 99 tracks plus the lead-out, which fills all 100 descriptors.
  TocData full = tocOf(1, 99, {});
  for (int i = 0; i < 100; ++i) full[4 + 8 * i + 1] = 0x10;
  EXPECT_EQ(TocToString(full)->split(u' ').size(), 100);
}

TEST(TocToString, LastBelowFirstFailsCleanly) {
  // Unlike the empty strings above, last below first returns no value at all.
  EXPECT_FALSE(TocToString(tocOf(5, 2, {{0x10, 0, 2, 0}})).has_value());
}

// Packs written as the drive sends them: type, track, text bytes; the
// sequence numbers follow the order unless given.
struct Pack {
  // Type, track and sequence go to bytes 0 to 2 of the pack, text to bytes 4 to 15.
  int type;
  int track;
  std::string text;  // at most 12 bytes, "\0" for string ends
  // Below zero means the pack's position in the list.
  int sequence = -1;
};

// Packs follow a 4-byte header left zero and sit 18 bytes apart; text past 12 bytes is cut, and
// bytes 3, 16 and 17 of each pack stay zero.
CdTextData packsOf(std::initializer_list<Pack> packs) {
  CdTextData data{};
  std::size_t i = 0;
  for (const Pack &p : packs) {
    std::uint8_t *pack = data.data() + 4 + 18 * i;
    pack[0] = std::uint8_t(p.type);
    pack[1] = std::uint8_t(p.track);
    pack[2] = std::uint8_t(p.sequence < 0 ? int(i) : p.sequence);
    for (std::size_t b = 0; b < p.text.size() && b < 12; ++b) pack[4 + b] = std::uint8_t(p.text[b]);
    ++i;
  }
  // The rest carries a broken sequence, as zeros do.
  return data;
}

using namespace std::string_literals;

// Every field is followed by a bar: five disc fields, performer first and album title second, then
// one per track title. Strings run on across packs and each \0 ends one, so a track-0 pack can
// carry the album title and then track titles. Messages from disc and tracks end up joined in the
// fifth disc field.
TEST(CdTextToString, Table) {
  setAnsiCodePage(1252);
  // A 0x8F pack of track 0 holds first and last track in its text bytes 1 and 2: "\0\x05\x06"
  // sends the titles after the album's to tracks 5 and 6, and first 1 last 4 with one title leaves
  // three empty fields.
  const struct {
    const char *name;
    CdTextData packs;
    const char *text;
  } cases[] = {
      {"zeros", CdTextData{}, ""},
      {"album and track 1 in one pack", packsOf({{0x80, 0, "Album\0One\0"s}}), "|Album||||One|"},
      {"string over two packs", packsOf({{0x80, 0, "A long album"s}, {0x80, 0, " title\0Two\0"s}}),
       "|A long album title||||Two|"},
      {"album performer first", packsOf({{0x81, 0, "Band\0Singer\0"s}}), "Band|||||"},
      {"messages joined, writers dropped",
       packsOf({{0x82, 0, "Writer\0"s}, {0x85, 0, "Disc\0"s}, {0x85, 1, "Trk\0"s}}),
       "||||DiscTrk||"},
      {"tab is a character", packsOf({{0x80, 0, "a\tb\0"s}}), "|a\tb||||"},
      {"packs to track 12, titles to 10",
       packsOf({{0x80, 0, "\0T1\0T2\0T3\0"s},
                {0x80, 4, "T4\0T5\0T6\0T7\0"s},
                {0x80, 8, "T8\0T9\0T10\0"s},
                {0x81, 12, "\0"s}}),
       "|||||T1|T2|T3|T4|T5|T6|T7|T8|T9|T10|||"},
      {"second block ends the walk", packsOf({{0x80, 0, "Album\0"s}, {0x80, 0, "Zweite\0"s, 0}}),
       "|Album||||"},
      // A title ending inside a pack of an earlier track is kept.
      {"title ends in an earlier track's pack", packsOf({{0x80, 1, "One\0Two\0"s}}),
       "|||||One|Two|"},
      // Over 99: the pack is skipped, the rest of the text stands.
      {"track byte over 99", packsOf({{0x80, 0, "Album\0"s}, {0x80, 0x81, "X\0"s}}), "|Album||||"},
      // With the block's size information the strings after the disc's own
      // go to its first track, and every track up to its last has a field:
      // title k is the disc's k-th track, as the TOC counts them.
      {"first track five",
       packsOf({{0x80, 0, "Album\0Five\0S"s}, {0x80, 6, "ix\0"s}, {0x8F, 0, "\0\x05\x06"s}}),
       "|Album||||Five|Six|"},
      {"first track five, performers too",
       packsOf({{0x80, 0, "\0T5\0T6\0"s}, {0x81, 0, "Band\0Singer\0"s}, {0x8F, 0, "\0\x05\x06"s}}),
       "Band|||||T5|T6|"},
      {"titles inside the disc's pack",
       packsOf({{0x80, 0, "D\0A\0B\0C\0"s}, {0x8F, 0, "\0\x01\x03"s}}), "|D||||A|B|C|"},
      {"tracks past the last title", packsOf({{0x80, 0, "D\0A\0"s}, {0x8F, 0, "\0\x01\x04"s}}),
       "|D||||A||||"},
      {"a title over packs from track 3",
       packsOf({{0x80, 0, "\0Over two pa"s}, {0x80, 3, "cks\0Four\0"s}, {0x8F, 0, "\0\x03\x04"s}}),
       "|||||Over two packs|Four|"},
      // Size information that makes no sense is passed over.
      {"first track 0", packsOf({{0x80, 0, "D\0A\0"s}, {0x8F, 0, "\0\x00\x02"s}}), "|D||||A|"},
      {"last below first", packsOf({{0x80, 0, "D\0A\0"s}, {0x8F, 0, "\0\x05\x02"s}}), "|D||||A|"},
      {"last past 99", packsOf({{0x80, 0, "D\0A\0"s}, {0x8F, 0, "\0\x01\x64"s}}), "|D||||A|"},
      {"second size pack only", packsOf({{0x80, 0, "D\0A\0"s}, {0x8F, 1, "\0\x05\x06"s}}),
       "|D||||A|"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CdTextToString(c.packs), QString::fromUtf8(c.text));
  }
  // A title counter over 99: "Last" is title 99, "Extra" is dropped.
  const QString last = CdTextToString(packsOf({{0x80, 99, "Last\0Extra\0"s}}));
  // Five disc bars plus one per title, 99 in all, leave no field for Extra.
  EXPECT_EQ(last.count(u'|'), 5 + 99);
  EXPECT_TRUE(last.endsWith(QStringLiteral("|Last|")));
  // Resets the code page so later tests do not decode with 1252.
  setAnsiCodePage(0);
}

// The text form cannot tell a "|" of a title from a separator; the fields
// keep it inside the field it belongs to.
TEST(CdTextToFields, ABarStaysInsideItsField) {
  setAnsiCodePage(1252);
  const CdTextData packs = packsOf({{0x81, 0, "AC|DC\0"s},
                                    {0x80, 0, "Live|\0"s},
                                    {0x80, 1, "One|Two\0"s},
                                    {0x80, 2, "|Three|\0"s}});
  EXPECT_EQ(CdTextToFields(packs),
            (QStringList{QStringLiteral("AC|DC"), QStringLiteral("Live|"), QString(), QString(),
                         QString(), QStringLiteral("One|Two"), QStringLiteral("|Three|")}));
  EXPECT_EQ(CdTextToString(packs), QStringLiteral("AC|DC|Live|||||One|Two||Three||"));
  // Zeroed packs give no fields at all, where CdTextToString gives an empty string.
  EXPECT_EQ(CdTextToFields(CdTextData{}), QStringList());
  setAnsiCodePage(0);
}

TEST(CdTextToString, BytesAreInTheAnsiCodePage) {
  setAnsiCodePage(1252);
  EXPECT_EQ(CdTextToString(packsOf({{0x80, 0, "Caf\xE9\0"s}})), QStringLiteral("|Café||||"));
  // Under 950 the four bytes decode as two characters, so bytes are not read one per character.
  setAnsiCodePage(950);
  EXPECT_EQ(CdTextToString(packsOf({{0x80, 0, "\xA4\xA4\xA4\xE5\0"s}})),
            QStringLiteral("|中文||||"));
  setAnsiCodePage(0);
}

TEST(PadWithZeros, Table) {
  // Zeros go on the left up to the width; a longer string stays as it is and an empty one becomes
  // all zeros.
  EXPECT_EQ(PadWithZeros(QStringLiteral("1A"), 4), QStringLiteral("001A"));
  EXPECT_EQ(PadWithZeros(QStringLiteral("12345"), 4), QStringLiteral("12345"));
  EXPECT_EQ(PadWithZeros(QString(), 2), QStringLiteral("00"));
}

TEST(GetInternetErrorText, OwnTextsAndFallbacks) {
  for (const std::uint32_t number :
       {inet::ERROR_INTERNET_TIMEOUT, inet::ERROR_INTERNET_NAME_NOT_RESOLVED,
        inet::ERROR_INTERNET_CANNOT_CONNECT, inet::ERROR_INTERNET_CONNECTION_ABORTED,
        inet::ERROR_INTERNET_CONNECTION_RESET, inet::ERROR_HTTP_INVALID_SERVER_RESPONSE}) {
    // Each listed WinINet number has its own text; an unknown number gets a fallback chosen by the
    // second argument: 2 French, 1 German, 5 English.
    const QString text = GetInternetErrorText(qint32(number), 2);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_NE(text, QStringLiteral("Erreur Inconnue")) << number;
  }
  EXPECT_EQ(GetInternetErrorText(424242, 2), QStringLiteral("Erreur Inconnue"));
  EXPECT_EQ(GetInternetErrorText(424242, 1), QStringLiteral("Unbekannter Fehler"));
  EXPECT_EQ(GetInternetErrorText(424242, 5), QStringLiteral("UnKnown Error"));
}

}  // namespace
}  // namespace varelune::discora
