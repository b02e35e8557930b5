/*
 * Reads, writes and removes the tags at the end of an APE file: an optional APEv2 tag followed by
 * an optional 128-byte ID3 version 1 tag. place() finds both by working backwards from the file
 * end, never below the end of the APE audio data, and yields audioEnd, the first byte of the tags.
 * readTags parses whichever tag was found, preferring APEv2. writeTags and removeTags truncate the
 * file at audioEnd and append the new tag bytes, if any. APEv2 items are held as raw key, value
 * and flags records, so items other than the seven simple fields survive a rewrite.
 */
#include "platform/ape/apetag.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <cstring>
#include <vector>

#include "platform/ape/apeformat.h"
#include "platform/ape/errors.h"
#include "platform/ape/fileio.h"
#include "platform/base/codepage.h"

namespace varelune::ape {
namespace {

constexpr int kId3Bytes = 128;
constexpr int kApeFooterBytes = 32;
constexpr std::uint32_t kApeTagVersion = 2000;
// Tag flags: bit 31 says a 32-byte header precedes the items; bit 29 marks a 32-byte block as that
// header rather than the footer.
constexpr std::uint32_t kFlagHasHeader = 1u << 31;
constexpr std::uint32_t kFlagIsHeader = 1u << 29;
// A tag larger than this is not believed.
constexpr std::uint32_t kMaximumApeTagBytes = 16u << 20;

// Indexed by ID3 version 1 genre number; genreName and genreNumber bound their lookups by the same
// count of 148, and genreNumber never matches the empty entry by name.
const char *const kGenres[148] = {"Blues",
                                  "Classic Rock",
                                  "Country",
                                  "Dance",
                                  "Disco",
                                  "Funk",
                                  "Grunge",
                                  "Hip-Hop",
                                  "Jazz",
                                  "Metal",
                                  "New Age",
                                  "Oldies",
                                  "Other",
                                  "Pop",
                                  "R&B",
                                  "Rap",
                                  "Reggae",
                                  "Rock",
                                  "Techno",
                                  "Industrial",
                                  "Alternative",
                                  "Ska",
                                  "Death Metal",
                                  "Pranks",
                                  "Soundtrack",
                                  "Euro-Techno",
                                  "Ambient",
                                  "Trip-Hop",
                                  "Vocal",
                                  "Jazz+Funk",
                                  "Fusion",
                                  "Trance",
                                  "Classical",
                                  "Instrumental",
                                  "Acid",
                                  "House",
                                  "Game",
                                  "Sound Clip",
                                  "Gospel",
                                  "Noise",
                                  "AlternRock",
                                  "Bass",
                                  "Soul",
                                  "Punk",
                                  "Space",
                                  "Meditative",
                                  "Instrumental Pop",
                                  "Instrumental Rock",
                                  "Ethnic",
                                  "Gothic",
                                  "Darkwave",
                                  "Techno-Industrial",
                                  "Electronic",
                                  "Pop-Folk",
                                  "Eurodance",
                                  "Dream",
                                  "Southern Rock",
                                  "Comedy",
                                  "Cult",
                                  "Gangsta",
                                  "Top 40",
                                  "Christian Rap",
                                  "Pop/Funk",
                                  "Jungle",
                                  "Native American",
                                  "Cabaret",
                                  "New Wave",
                                  "Psychadelic",
                                  "Rave",
                                  "Showtunes",
                                  "Trailer",
                                  "Lo-Fi",
                                  "Tribal",
                                  "Acid Punk",
                                  "Acid Jazz",
                                  "Polka",
                                  "Retro",
                                  "Musical",
                                  "Rock & Roll",
                                  "Hard Rock",
                                  "Folk",
                                  "Folk-Rock",
                                  "National Folk",
                                  "Swing",
                                  "Fast Fusion",
                                  "Bebob",
                                  "Latin",
                                  "Revival",
                                  "Celtic",
                                  "Bluegrass",
                                  "Avantgarde",
                                  "Gothic Rock",
                                  "Progressive Rock",
                                  "Psychedelic Rock",
                                  "Symphonic Rock",
                                  "Slow Rock",
                                  "Big Band",
                                  "Chorus",
                                  "Easy Listening",
                                  "Acoustic",
                                  "Humour",
                                  "Speech",
                                  "Chanson",
                                  "Opera",
                                  "Chamber Music",
                                  "Sonata",
                                  "Symphony",
                                  "Booty Bass",
                                  "Primus",
                                  "Porn Groove",
                                  "Satire",
                                  "Slow Jam",
                                  "Club",
                                  "Tango",
                                  "Samba",
                                  "Folklore",
                                  "Ballad",
                                  "Power Ballad",
                                  "Rhythmic Soul",
                                  "Freestyle",
                                  "Duet",
                                  "Punk Rock",
                                  "Drum Solo",
                                  "A capella",
                                  "Euro-House",
                                  "Dance Hall",
                                  "Goa",
                                  "Drum & Bass",
                                  "Club-House",
                                  "Hardcore",
                                  "Terror",
                                  "Indie",
                                  "BritPop",
                                  "",
                                  "Polsk Punk",
                                  "Beat",
                                  "Christian Gangsta Rap",
                                  "Heavy Metal",
                                  "Black Metal",
                                  "Crossover",
                                  "Contemporary Christian",
                                  "Christian Rock",
                                  "Merengue",
                                  "Salsa",
                                  "Thrash Metal",
                                  "Anime",
                                  "JPop",
                                  "Synthpop"};

// APEv2 stores its numbers little-endian, lowest byte first.
std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
// Appends v lowest byte first: 2000 becomes the bytes D0 07 00 00.
void put32(QByteArray &s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.append(char((v >> (8 * i)) & 0xFF));
}

// One APEv2 item. writeTags writes the flags of kept items back unchanged, and gives its own items
// flags 0.
struct Item {
  QByteArray key;
  QByteArray value;     // UTF-8 for text items
  std::uint32_t flags;  // kept for items that are not ours
};
using Items = QList<Item>;

// itemsStart is where the first item begins, after any header; itemsBytes excludes both the header
// and the footer.
struct ApeTagSpan {
  std::uint64_t start = 0;  // header, or first item when there is none
  std::uint64_t itemsStart = 0;
  std::uint32_t itemsBytes = 0;
  std::uint32_t itemCount = 0;
};

// Checks for an APEv2 footer in the 32 bytes before end. Its size field counts the items plus the
// footer but not the header. A size below 32 or above the cap, or a block flagged as a header, is
// rejected. Example: size 132 with the header flag and end 10000 gives start 9836, itemsStart 9868
// and itemsBytes 100.
bool findApeTag(const InputFile &file, std::uint64_t end, ApeTagSpan &span) {
  if (end < kApeFooterBytes) return false;
  std::uint8_t footer[kApeFooterBytes];
  if (!file.readAt(end - kApeFooterBytes, footer, sizeof footer)) return false;
  if (std::memcmp(footer, "APETAGEX", 8) != 0) return false;
  const std::uint32_t size = le32(footer + 12);  // items and footer
  const std::uint32_t flags = le32(footer + 20);
  if (size < kApeFooterBytes || size > kMaximumApeTagBytes || (flags & kFlagIsHeader) != 0) {
    return false;
  }
  const std::uint64_t withHeader = size + ((flags & kFlagHasHeader) ? kApeFooterBytes : 0);
  // A tag claiming more bytes than lie before end is rejected, which also keeps start from
  // wrapping below zero.
  if (withHeader > end) return false;
  span.start = end - withHeader;
  span.itemsStart = end - size;
  span.itemsBytes = size - kApeFooterBytes;
  span.itemCount = le32(footer + 16);
  return true;
}

// Each item is a value length, flags, a NUL-terminated key and then the value. Parsing stops early
// and keeps the items read so far when a key has no NUL or a value would run past the bytes. A
// failed read gives an empty list.
Items readItems(const InputFile &file, const ApeTagSpan &span) {
  Items items;
  std::vector<std::uint8_t> bytes(span.itemsBytes);
  if (!file.readAt(span.itemsStart, bytes.data(), bytes.size())) return items;
  std::size_t at = 0;
  // Requires room for both length words and at least one key byte before parsing another item.
  for (std::uint32_t i = 0; i < span.itemCount && at + 8 < bytes.size(); ++i) {
    const std::uint32_t valueBytes = le32(&bytes[at]);
    const std::uint32_t flags = le32(&bytes[at + 4]);
    std::size_t keyEnd = at + 8;
    while (keyEnd < bytes.size() && bytes[keyEnd] != 0) ++keyEnd;
    // The value size is checked against the bytes left after the key's NUL. It is written as a
    // subtraction, so a huge valueBytes cannot wrap the sum.
    if (keyEnd >= bytes.size() || valueBytes > bytes.size() - keyEnd - 1) break;
    const QByteArray key(reinterpret_cast<const char *>(&bytes[at + 8]), int(keyEnd - at - 8));
    const QByteArray value(reinterpret_cast<const char *>(&bytes[keyEnd + 1]), int(valueBytes));
    items.append({key, value, flags});
    at = keyEnd + 1 + valueBytes;
  }
  return items;
}

// Keys match without regard to case, and the first match wins. A missing key gives an empty array,
// which callers read as an empty field.
QByteArray valueOf(const Items &items, const char *key) {
  for (const auto &item : items) {
    if (item.key.compare(key, Qt::CaseInsensitive) == 0) return item.value;
  }
  return {};
}

// Walks backwards so that each removal leaves the indices still to be visited in place, and drops
// every case variant of the key. An empty text leaves the item deleted. A rewritten item moves to
// the end of the list.
void setItem(Items &items, const char *key, const QString &text) {
  for (int i = items.size() - 1; i >= 0; --i) {
    if (items[i].key.compare(key, Qt::CaseInsensitive) == 0) items.removeAt(i);
  }
  if (!text.isEmpty()) items.append({QByteArray(key), text.toUtf8(), 0});
}

// Writes a header, the items and a footer. The two 32-byte blocks differ only in the is-header
// flag. Both carry a size of body plus one block, which is what findApeTag expects, together with
// the item count and eight zero bytes.
QByteArray apeTagBytes(const Items &items) {
  QByteArray body;
  for (const auto &item : items) {
    put32(body, std::uint32_t(item.value.size()));
    put32(body, item.flags);
    body.append(item.key).append('\0').append(item.value);
  }
  auto frame = [&](std::uint32_t flags) {
    QByteArray f("APETAGEX");
    put32(f, kApeTagVersion);
    put32(f, std::uint32_t(body.size() + kApeFooterBytes));
    put32(f, std::uint32_t(items.size()));
    put32(f, flags);
    f.append(8, '\0');
    return f;
  };
  return frame(kFlagHasHeader | kFlagIsHeader) + body + frame(kFlagHasHeader);
}

// NUL-pads the code-page text up to width bytes, giving the fixed-width fields of the ID3 version
// 1 layout.
QByteArray ansiField(const QString &text, int width) {
  QByteArray field = toAnsi(text, width);
  field.append(width - field.size(), '\0');
  return field;
}

// The layout is 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1 = 128 bytes. A zero byte at offset 125
// followed by the track at 126 is the form readTags reads as carrying a track. Only the low byte
// of track and genre is kept, so track 300 is stored as 44.
QByteArray id3TagBytes(const TagFields &fields) {
  QByteArray tag("TAG");
  tag += ansiField(fields.title, 30);
  tag += ansiField(fields.artist, 30);
  tag += ansiField(fields.album, 30);
  tag += ansiField(fields.year, 4);
  tag += ansiField(fields.comment, 28);
  tag.append('\0');
  tag.append(char(fields.track & 0xFF));
  tag.append(char(fields.genre & 0xFF));
  return tag;
}

// Stops at the first NUL or after width bytes, then trims padding spaces from both ends.
QString textField(const std::uint8_t *p, int width) {
  int n = 0;
  while (n < width && p[n] != 0) ++n;
  return fromAnsi(QByteArray(reinterpret_cast<const char *>(p), n)).trimmed();
}

// The first byte that tags may occupy: the end of the APE data when the
// file is one, so that a tag search never reaches into the audio.
std::uint64_t audioFloor(const InputFile &file) {
  // A file that does not read as an APE layout gets floor 0, so tags may then be found anywhere.
  ApeFileLayout layout;
  if (readApeLayout(file, layout) != kSuccess) return 0;
  return layout.terminatingDataOffset() + layout.terminatingDataBytes;
}

// Works back from the file end: first the ID3 version 1 tag, which is last, then an APEv2 tag
// ending just before it, each accepted only at or above the floor. Example: size 10000, floor
// 5000, "TAG" at 9872, and an APEv2 tag starting at 9700 give audioEnd 9700. With no tags,
// audioEnd is the file size. Only a failed read of the three marker bytes is an error. apeSpan may
// be null.
int place(const InputFile &file, TagPlacement &placement, ApeTagSpan *apeSpan) {
  const std::uint64_t floor = audioFloor(file);
  std::uint64_t end = file.size();
  placement = {};
  if (end >= floor + kId3Bytes) {
    char head[3];
    if (!file.readAt(end - kId3Bytes, head, 3)) return kErrorIoRead;
    if (std::memcmp(head, "TAG", 3) == 0) {
      placement.hasId3Tag = true;
      end -= kId3Bytes;
    }
  }
  ApeTagSpan span;
  if (findApeTag(file, end, span) && span.start >= floor) {
    placement.hasApeTag = true;
    end = span.start;
    if (apeSpan != nullptr) *apeSpan = span;
  }
  placement.audioEnd = end;
  return kSuccess;
}

// Edits the file in place: it cuts the file at audioEnd, dropping the old tags, then writes the
// tag there, looping over partial writes; a zero-byte write counts as a failure. An empty tag only
// truncates. A failure after the truncation leaves the file cut at audioEnd.
int rewriteEnd(const std::string &path, std::uint64_t audioEnd, const QByteArray &tag) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return kErrorInvalidOutputFile;
  bool ok = ::ftruncate(fd, off_t(audioEnd)) == 0;
  std::uint64_t offset = audioEnd;
  const char *data = tag.constData();
  std::size_t left = std::size_t(tag.size());
  while (ok && left > 0) {
    const ssize_t n = ::pwrite(fd, data, left, off_t(offset));
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    offset += std::uint64_t(n);
    left -= std::size_t(n);
  }
  // close runs even after a failed write, and a failed close also fails the call.
  ok = ::close(fd) == 0 && ok;
  return ok ? kSuccess : kErrorIoWrite;
}

}  // namespace

// Numbers outside the table, including 255, give empty text, and so does the table's empty entry.
QString genreName(int genre) {
  if (genre < 0 || genre >= 148) return {};
  return QString::fromLatin1(kGenres[genre]);
}

// Accepts a bare number, "(n)" or a name in any case, with surrounding spaces trimmed. "(17)" and
// " rock " both give 17, "(300)" gives 255, and 200 is returned as it is although it has no name.
int genreNumber(const QString &text) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) t = t.mid(1, t.size() - 2);
  bool numeric = false;
  const int n = t.toInt(&numeric);
  if (numeric) return n >= 0 && n <= 255 ? n : 255;
  for (int i = 0; i < 148; ++i) {
    if (kGenres[i][0] != 0 && t.compare(QLatin1String(kGenres[i]), Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return 255;
}

// fields is cleared first, so items that are absent end up empty. All APEv2 text is read as UTF-8,
// and a Track value that is not numeric gives 0. When neither tag exists, fields stays cleared and
// kErrorInvalidInputFile is returned.
int readTags(const std::string &path, TagFields &fields) {
  InputFile file;
  if (!file.open(path)) return kErrorInvalidInputFile;
  TagPlacement placement;
  ApeTagSpan span;
  if (const int code = place(file, placement, &span); code != kSuccess) return code;
  fields = {};
  if (placement.hasApeTag) {
    const Items items = readItems(file, span);
    fields.title = QString::fromUtf8(valueOf(items, "Title"));
    fields.artist = QString::fromUtf8(valueOf(items, "Artist"));
    fields.album = QString::fromUtf8(valueOf(items, "Album"));
    fields.year = QString::fromUtf8(valueOf(items, "Year"));
    fields.comment = QString::fromUtf8(valueOf(items, "Comment"));
    // "3/12" counts as track 3.
    fields.track =
        QString::fromUtf8(valueOf(items, "Track")).section(QLatin1Char('/'), 0, 0).toInt();
    const QByteArray genre = valueOf(items, "Genre");
    // A missing Genre item means none (255), and so does text that genreNumber cannot resolve.
    fields.genre = genre.isEmpty() ? 255 : genreNumber(QString::fromUtf8(genre));
    return kSuccess;
  }
  if (placement.hasId3Tag) {
    std::uint8_t tag[kId3Bytes];
    // place found the ID3 tag only as the last 128 bytes of the file.
    if (!file.readAt(file.size() - kId3Bytes, tag, sizeof tag)) return kErrorIoRead;
    fields.title = textField(tag + 3, 30);
    fields.artist = textField(tag + 33, 30);
    fields.album = textField(tag + 63, 30);
    fields.year = textField(tag + 93, 4);
    // With byte 125 zero, the comment is 28 bytes and byte 126 is the track. Otherwise the comment
    // takes all 30 bytes and there is no track.
    fields.comment = textField(tag + 97, tag[125] == 0 ? 28 : 30);
    fields.track = tag[125] == 0 ? tag[126] : 0;
    fields.genre = tag[127];
    return kSuccess;
  }
  return kErrorInvalidInputFile;
}

// Both paths rewrite everything from audioEnd, so writing one kind of tag drops the other. With
// useId3v1, clearFirst has no effect.
int writeTags(const std::string &path, const TagFields &fields, bool clearFirst, bool useId3v1) {
  InputFile file;
  if (!file.open(path)) return kErrorInvalidInputFile;
  TagPlacement placement;
  ApeTagSpan span;
  if (const int code = place(file, placement, &span); code != kSuccess) return code;
  if (useId3v1) return rewriteEnd(path, placement.audioEnd, id3TagBytes(fields));

  Items items;
  if (!clearFirst && placement.hasApeTag) items = readItems(file, span);
  setItem(items, "Title", fields.title);
  setItem(items, "Artist", fields.artist);
  setItem(items, "Album", fields.album);
  setItem(items, "Year", fields.year);
  setItem(items, "Comment", fields.comment);
  // A track of 0 or below removes the Track item.
  setItem(items, "Track", fields.track > 0 ? QString::number(fields.track) : QString());
  const QString genre = genreName(fields.genre);
  // A named genre is written by name, and 255 gives empty text, which removes the item. A number
  // without a name, such as 200, is written as "(200)", which genreNumber reads back as 200.
  setItem(
      items, "Genre",
      !genre.isEmpty() || fields.genre == 255 ? genre : QStringLiteral("(%1)").arg(fields.genre));
  return rewriteEnd(path, placement.audioEnd, apeTagBytes(items));
}

// An untagged file is left untouched; otherwise the file is cut at audioEnd.
int removeTags(const std::string &path) {
  InputFile file;
  if (!file.open(path)) return kErrorInvalidInputFile;
  TagPlacement placement;
  if (const int code = place(file, placement, nullptr); code != kSuccess) return code;
  if (!placement.hasApeTag && !placement.hasId3Tag) return kSuccess;
  return rewriteEnd(path, placement.audioEnd, {});
}

}  // namespace varelune::ape
