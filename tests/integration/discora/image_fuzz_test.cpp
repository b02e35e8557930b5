// A fixed-seed mutation loop over valid cue sheets and their CD-Text packs.
// Every mutated sheet is either refused by every reader or read the same by
// all of them: a TOC that rises from 150, the disc id of that TOC, and each
// CD-Text field on its own track. Run plain and in the sanitizer build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include <QTemporaryDir>

#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "discora/readers/mmisc.h"
#include "platform/base/codepage.h"
#include "platform/cdrom/cdtextpacks.h"
#include "platform/cdrom/cuesheet.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/discimage.h"
#include "tests/support/discorahost.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

using testing_support::DiscoraHost;
namespace id = dispid;

// Also sets the floors after the loop: with 400 inputs, more than 80 read, more than 80 refused
// and more than 40 with CD-Text.
constexpr int kSheetInputs = 400;
constexpr int kPackInputs = 10000;
// A fixed seed draws the same inputs on every run, so a failing input number names one sheet.
constexpr std::uint32_t kSeed = 20261216;
constexpr std::size_t kTextPacks = 253;  // 256 less the three size packs

// Each seed takes a different path: messages and songwriter lines, tracks from 5, two bin files
// with a postgap, a second session with a data track, and an untitled last track.
const char *const kSeeds[] = {
    "PERFORMER \"Band\"\nTITLE \"Album\"\nMESSAGE \"Disc note\"\nFILE \"a.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Singer\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    SONGWRITER \"Writer\"\n    INDEX 00 00:01:00\n"
    "    INDEX 01 00:01:50\n"
    "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    MESSAGE \"Track note\"\n    PREGAP 00:00:30\n"
    "    INDEX 01 00:03:00\n",
    "TITLE \"Later tracks\"\nFILE \"a.bin\" BINARY\n"
    "  TRACK 05 AUDIO\n    TITLE \"Five\"\n    INDEX 01 00:00:00\n"
    "  TRACK 06 AUDIO\n    TITLE \"Six\"\n    INDEX 01 00:02:00\n",
    "CATALOG 0000000000000\nREM GENRE Test\nFILE \"a.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"In a\"\n    INDEX 01 00:00:00\n    POSTGAP 00:01:00\n"
    "FILE \"b.bin\" BINARY\n  TRACK 02 AUDIO\n    TITLE \"In b\"\n    INDEX 01 00:00:00\n",
    "PERFORMER \"Mixed\"\nFILE \"a.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"Music\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:03:00\nREM SESSION 02\nFILE \"b.bin\" BINARY\n"
    "  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n",
    "TITLE \"D\"\nFILE \"a.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"A\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"B\"\n    INDEX 01 00:00:40\n"
    "  TRACK 03 AUDIO\n    TITLE \"C\"\n    INDEX 01 00:01:10\n"
    "  TRACK 04 AUDIO\n    TITLE \"E\"\n    INDEX 01 00:02:00\n"
    "  TRACK 05 AUDIO\n    INDEX 01 00:03:00\n",
};

// The valid sheets, one of them with a title too long for one block of
// packs: its packs fill the block to its last byte.
QList<QByteArray> seedSheets() {
  QList<QByteArray> seeds(std::begin(kSeeds), std::end(kSeeds));
  seeds
      << "PERFORMER \"Band\"\nTITLE \"" + QByteArray(3100, 'L') +
             "\"\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
             "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n";
  return seeds;
}

// Whole lines for insertion: pregaps big enough to pass the last address, session and data-track
// lines, a "|" that is the field separator, and bytes outside ASCII.
const char *const kLines[] = {
    "    PREGAP 99:00:00",   "REM SESSION 02",         "  TRACK 07 AUDIO",
    "    INDEX 01 00:00:10", "    TITLE \"Inserted\"", "    POSTGAP 00:01:00",
    "FILE \"b.bin\" BINARY", "    MESSAGE \"m\"",      "    PERFORMER \"|\"",
    "  TRACK 02 MODE1/2048", "    INDEX 00 00:00:05",  "TITLE \"Caf\xE9 \x81\"",
};
const char kBytes[] = {'\0', '"', '|', '\x81', '\xE9', ' ', '\n', '\r', ':', '0', '1', '5', '9'};

// Every choice comes from one mt19937, so the seed fixes the whole sequence of mutations.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng_(seed) {}
  // Returns 0 to n - 1; n must be at least 1, which the callers keep by guarding empty text and
  // because split always yields at least one line.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  QByteArray mutate(QByteArray text) {
    // One to three changes, each applied to the previous result.
    const int steps = 1 + below(3);
    for (int s = 0; s < steps; ++s) text = once(std::move(text));
    return text;
  }

 private:
  // One time in three any byte value, otherwise one from kBytes.
  char someByte() { return below(3) == 0 ? char(below(256)) : kBytes[below(int(sizeof kBytes))]; }
  QByteArray once(QByteArray text) {
    // Lines come from the text before this change; an empty text still splits into one empty line,
    // and at is then 0.
    QList<QByteArray> lines = text.split('\n');
    const int at = text.isEmpty() ? 0 : below(int(text.size()));
    // Values 0 to 2 change, insert or drop bytes; 3 to 5 duplicate, remove or swap lines; 6 a
    // two-digit number; 7 a time; 8 inserts a line from kLines.
    switch (below(9)) {
      case 0:
        if (!text.isEmpty()) text[at] = someByte();
        return text;
      case 1:
        return text.insert(at, someByte());
      case 2:
        return text.remove(at, 1 + below(6));
      case 3: {
        const int line = below(int(lines.size()));
        lines.insert(line, lines[line]);
        return lines.join('\n');
      }
      case 4:
        lines.removeAt(below(int(lines.size())));
        return lines.join('\n');
      case 5:
        lines.swapItemsAt(below(int(lines.size())), below(int(lines.size())));
        return lines.join('\n');
      case 6: {  // a track or index number
        // Up to eight tries to find two adjacent digits; text of two bytes or fewer, or no hit,
        // stays as it was.
        for (int tries = 0; tries < 8 && text.size() > 2; ++tries) {
          const int p = below(int(text.size()) - 1);
          if (std::isdigit(uchar(text[p])) && std::isdigit(uchar(text[p + 1]))) {
            const int value = below(100);
            text[p] = char('0' + value / 10);
            text[p + 1] = char('0' + value % 10);
            break;
          }
        }
        return text;
      }
      case 7: {  // a whole time
        const qsizetype colon = text.indexOf(':', at);
        // The eight bytes from two before the colon to five after must lie inside the text; the
        // new time stays under 100 minutes, 60 seconds and 75 frames.
        if (colon >= 2 && colon + 5 < text.size()) {
          const QByteArray time = QByteArray::number(below(100)).rightJustified(2, '0') + ':' +
                                  QByteArray::number(below(60)).rightJustified(2, '0') + ':' +
                                  QByteArray::number(below(75)).rightJustified(2, '0');
          text.replace(colon - 2, 8, time);
        }
        return text;
      }
      default:
        lines.insert(below(int(lines.size()) + 1), kLines[below(int(std::size(kLines)))]);
        return lines.join('\n');
    }
  }

  std::mt19937 rng_;
};

// Gives the readers' TOC format: {150, 250, 480} becomes "150 250 480".
QString tocText(const std::vector<std::uint32_t> &offsets) {
  QStringList parts;
  for (std::uint32_t offset : offsets) parts << QString::number(offset);
  return parts.join(u' ');
}

// Counts 12 text bytes a pack; a field with any non-empty string takes one NUL-ended string for
// the disc and one per track. Title D with tracks A, B, C, E and one untitled: 2 + 4 × 2 + 1 = 11
// bytes, one pack.
bool fitsTheBlock(const cdrom::CueSheet &sheet) {
  std::size_t packs = 0;
  for (auto field : {&cdrom::CdTextFields::title, &cdrom::CdTextFields::performer,
                     &cdrom::CdTextFields::songwriter, &cdrom::CdTextFields::composer,
                     &cdrom::CdTextFields::arranger, &cdrom::CdTextFields::message}) {
    std::size_t bytes = (sheet.text.*field).size() + 1;
    bool any = !(sheet.text.*field).empty();
    for (const cdrom::CueTrack &track : sheet.tracks) {
      bytes += (track.text.*field).size() + 1;
      any = any || !(track.text.*field).empty();
    }
    // Rounds up: 13 bytes need 2 packs.
    if (any) packs += (bytes + 11) / 12;
  }
  return packs <= kTextPacks;
}

// Decodes under the current code page, 1252 as SetUp sets it.
QString decoded(const std::string &bytes) {
  return fromAnsi(QByteArray::fromStdString(bytes));
}

// The CD-Text the SCSI readers must give for the sheet: the disc's
// performer and title, the messages joined, then one title per track.
QString expectedCdText(const cdrom::CueSheet &sheet) {
  // A sheet without CD-Text must give no text at all, not a row of empty fields.
  if (!sheet.hasCdText()) return {};
  std::string message = sheet.text.message;
  for (const cdrom::CueTrack &track : sheet.tracks) message += track.text.message;
  // Five fields precede the track titles, as in "|D||||A|B|C|"; disc and track messages are joined
  // with nothing between.
  QString text = decoded(sheet.text.performer) + u'|' + decoded(sheet.text.title) + u"|||" +
                 decoded(message) + u'|';
  for (const cdrom::CueTrack &track : sheet.tracks) text += decoded(track.text.title) + u'|';
  return text;
}

QList<int> asList(const std::vector<std::uint32_t> &values) {
  QList<int> list;
  for (std::uint32_t v : values) list << int(v);
  return list;
}

class ImageFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VARELUNE_CD_STATE", qPrintable(dir_.filePath(QStringLiteral("state"))), 1);
    // The bins the seeds name, written next to the cue.
    ASSERT_TRUE(testing_support::writeFile(dir_.filePath(QStringLiteral("a.bin")),
                                           QByteArray(300 * 2352, '\x22')));
    ASSERT_TRUE(testing_support::writeFile(dir_.filePath(QStringLiteral("b.bin")),
                                           QByteArray(120 * 2352, '\x33')));
    cuePath_ = dir_.filePath(QStringLiteral("fuzz.cue"));
    // A valid sheet must be in place for the rescan to give the image a drive; every input later
    // rewrites this same file, which that drive then reads.
    ASSERT_TRUE(testing_support::writeFile(cuePath_, kSeeds[0]));
    setenv("VARELUNE_CD_IMAGES", qPrintable(cuePath_), 1);
    cdrom::rescanDriveTable();
    libraryState() = LibraryState{};
    setDiscSource(nullptr);
    setAnsiCodePage(1252);
  }
  void TearDown() override {
    setAnsiCodePage(0);
    libraryState() = LibraryState{};
    unsetenv("VARELUNE_CD_IMAGES");
    cdrom::rescanDriveTable();
    unsetenv("VARELUNE_CD_STATE");
  }

  QTemporaryDir dir_;
  QTemporaryDir database_;
  QString cuePath_;
};

TEST_F(ImageFuzz, MutatedSheetsAreRefusedOrReadAlikeByEveryReader) {
  const QList<QByteArray> seeds = seedSheets();
  // Every seed must parse, or a refused mutant would prove nothing.
  for (const QByteArray &seed : seeds) {
    ASSERT_TRUE(testing_support::writeFile(cuePath_, seed));
    const auto sheet = cdrom::parseCueSheet(cuePath_.toStdString());
    ASSERT_TRUE(sheet.ok()) << sheet.status.message << "\n" << seed.toStdString();
  }
  const QString drive = QChar::fromLatin1(cdrom::driveTable().front().letter) + u':';
  const struct {
    const char *name;
    qint32 kind;
  } readers[] = {{"SPTI", SPTI}, {"ASPI", ASPI}, {"MCI", MCI}, {"AUTO", AUTO}};
  Mutator mutator(kSeed);
  int accepted = 0, refused = 0, withText = 0;
  for (int n = 0; n < kSheetInputs; ++n) {
    // Each input mutates a seed afresh, never an earlier mutant.
    const QByteArray text = mutator.mutate(seeds[mutator.below(int(seeds.size()))]);
    ASSERT_TRUE(testing_support::writeFile(cuePath_, text));
    SCOPED_TRACE("input " + std::to_string(n) + ":\n" + text.toStdString());
    const auto sheet = cdrom::parseCueSheet(cuePath_.toStdString());
    QString toc, cdText;
    if (sheet.ok()) {
      ++accepted;
      const QList<int> offsets = asList(sheet.value.tocOffsets());
      // Accepted sheets need at least one track and the lead-out, a start at or past 150, strictly
      // rising offsets, a lead-out at most 255 × 4500 + 59 × 75 + 74 = 1151999, and track numbers
      // without a gap.
      ASSERT_GE(offsets.size(), 2);
      EXPECT_GE(offsets.front(), 150);
      for (qsizetype i = 1; i < offsets.size(); ++i) ASSERT_GT(offsets[i], offsets[i - 1]);
      EXPECT_LE(offsets.back(), 255 * 4500 + 59 * 75 + 74);
      EXPECT_EQ(sheet.value.lastTrack() - sheet.value.firstTrack() + 1,
                int(sheet.value.tracks.size()));
      toc = tocText(sheet.value.tocOffsets());
      // Fields too long for the block are cut, so cdText stays empty and below only a non-empty
      // read is required.
      if (fitsTheBlock(sheet.value)) cdText = expectedCdText(sheet.value);
      withText += !cdText.isEmpty();
    } else {
      ++refused;
      EXPECT_FALSE(sheet.status.message.empty());
    }
    for (const auto &reader : readers) {
      SCOPED_TRACE(reader.name);
      DiscoraHost host;
      host.put(id::CDDBInterface, DiscoraHost::i4(reader.kind));
      const QString read = host.call(id::GetMediaTOC, {DiscoraHost::bstr(drive)}).value.bstrVal();
      // The first disagreeing reader stops the test, its trace naming input and reader; a refused
      // sheet has every reader give an empty TOC.
      ASSERT_EQ(read, toc);
      const QString readText = host.text(id::GetCdText);
      if (reader.kind == MCI || !sheet.ok() || !sheet.value.hasCdText())
        EXPECT_EQ(readText, QString());
      else if (!cdText.isEmpty())
        EXPECT_EQ(readText, cdText);
      else
        EXPECT_FALSE(readText.isEmpty());  // a field was cut to fit the block
      // The disc id and lookup are checked through AUTO only, and only for a TOC that is not
      // empty.
      if (reader.kind != AUTO || toc.isEmpty()) continue;
      const QString discId = testing_support::cddbDiscId(asList(sheet.value.tocOffsets()));
      EXPECT_EQ(host.text(id::CalMediaID, {DiscoraHost::bstr(toc)}), discId);
      host.put(id::CDDBFilePath, DiscoraHost::bstr(database_.path()));
      host.put(id::QueryLocalDatabase, DiscoraHost::boolean(true));
      // The empty database gives no match, yet GetMediaID must still be the TOC's id.
      host.lookup(toc);
      EXPECT_EQ(host.text(id::GetMediaID), discId);
    }
    // Ends the loop on a fatal failure, so the failing input is the last one traced.
    if (HasFatalFailure()) return;
  }
  std::printf("%d inputs: %d read (%d with CD-Text), %d refused\n", kSheetInputs, accepted,
              withText, refused);
  // The loop saw both sides.
  EXPECT_GT(accepted, kSheetInputs / 5);
  EXPECT_GT(refused, kSheetInputs / 5);
  EXPECT_GT(withText, kSheetInputs / 10);
}

// The packs of valid sheets with bytes changed: never a read past the
// buffer, and text bytes changed into other text bytes leave every field
// where it was, as long as it was.
TEST_F(ImageFuzz, MutatedCdTextPacksKeepTheirFields) {
  std::vector<cdrom::CueSheet> sheets;
  bool fullBlock = false;
  for (const QByteArray &seed : seedSheets()) {
    const auto sheet = cdrom::parseCueText(seed.toStdString(), dir_.path().toStdString());
    ASSERT_TRUE(sheet.ok()) << sheet.status.message;
    // Only seeds with CD-Text give packs to mutate.
    if (sheet.value.hasCdText()) sheets.push_back(sheet.value);
  }
  ASSERT_FALSE(sheets.empty());
  // The buffer stands alone, so a read past its end is one past the object.
  const auto fill = [](CdTextData &data, const std::vector<cdrom::CdTextPack> &packs) {
    data = {};
    // Pack i starts at 4 + 18 × i after the 4-byte header: pack 0 at 4, pack 1 at 22.
    for (std::size_t i = 0; i < packs.size(); ++i)
      std::copy(packs[i].begin(), packs[i].end(), data.begin() + 4 + 18 * std::ptrdiff_t(i));
  };
  // Unchanged packs give the sheet's text, a field cut where it did not fit.
  std::vector<std::vector<cdrom::CdTextPack>> blocks;
  std::vector<QString> texts;
  for (const cdrom::CueSheet &sheet : sheets) {
    blocks.push_back(cdrom::cdTextPacks(sheet));
    CdTextData data;
    fill(data, blocks.back());
    texts.push_back(CdTextToString(data));
    // Unmutated packs of a sheet whose fields fit must give exactly its expected text; texts then
    // serve as the reference for mutated blocks.
    if (fitsTheBlock(sheet)) {
      EXPECT_EQ(texts.back(), expectedCdText(sheet));
    }
    // The long-title seed must fill all 256 packs, so mutations reach the buffer's last pack.
    fullBlock = fullBlock || blocks.back().size() == 256;
  }
  ASSERT_TRUE(fullBlock);
  Mutator mutator(kSeed + 1);
  for (int n = 0; n < kPackInputs; ++n) {
    const std::size_t chosen = std::size_t(mutator.below(int(sheets.size())));
    const std::size_t count = blocks[chosen].size();
    CdTextData data;
    fill(data, blocks[chosen]);
    const QString &expected = texts[chosen];
    SCOPED_TRACE("input " + std::to_string(n));
    if (n % 2 == 0) {
      // Text bytes only, never a zero or a "|": the fields keep their lengths.
      for (int k = 1 + mutator.below(8); k > 0; --k) {
        // Text bytes are pack + 4 to pack + 15, after the pack's four header bytes.
        const std::size_t pack = 4 + 18 * std::size_t(mutator.below(int(count)));
        const std::size_t at = pack + 4 + std::size_t(mutator.below(12));
        // Zero bytes end or pad a field and are left as they are; packs of type 0x8F, the size
        // packs, are skipped.
        if (data[at] == 0 || data[pack] == 0x8F) continue;
        char c;
        // Any value from 1 to 255 but '|', so no field ends early or gains a separator.
        do c = char(1 + mutator.below(255));
        while (c == '|');
        data[at] = std::uint8_t(c);
      }
      const QString text = CdTextToString(data);
      // Each field must keep its count and length in characters.
      ASSERT_EQ(text.split(u'|').size(), expected.split(u'|').size()) << text.toStdString();
      for (qsizetype f = 0; f < text.split(u'|').size(); ++f)
        EXPECT_EQ(text.split(u'|')[f].size(), expected.split(u'|')[f].size()) << f;
    } else {
      // Any byte anywhere, the header and the rest of the buffer too.
      for (int k = 1 + mutator.below(12); k > 0; --k)
        data[std::size_t(mutator.below(int(data.size())))] = std::uint8_t(mutator.below(256));
      const QString text = CdTextToString(data);
      // Random bytes may give no text; any text given must end in '|' and keep the disc's five
      // separators.
      if (!text.isEmpty()) {
        EXPECT_TRUE(text.endsWith(u'|'));
        EXPECT_GE(text.count(u'|'), 5);
      }
    }
  }
}

}  // namespace
}  // namespace varelune::discora
