#include "discora/readers/mmisc.h"

#include <QByteArray>

#include "discora/cddb/errors.h"
#include "platform/base/codepage.h"

namespace varelune::discora {

namespace {

constexpr int kMaxTracks = 99;
constexpr std::size_t kPackBytes = 18;
constexpr std::size_t kPackCount = 256;
constexpr std::uint8_t kPackTitle = 0x80;
constexpr std::uint8_t kPackPerformer = 0x81;
constexpr std::uint8_t kPackMessage = 0x85;
constexpr std::uint8_t kPackSizeInfo = 0x8F;

// What the walk over the packs keeps.
struct CdTextWalk {
  // The disc's first and last track; the strings after the disc's own go
  // to the first track, and title k of the text is the disc's k-th track.
  int firstTrack = 1;
  int lastTrack = 0;
  QString albumTitle;
  QString albumPerformer;
  QString message;
  std::array<QString, kMaxTracks + 1> titles;
  int highest = 0;  // the highest field with a pack or a title
  bool found = false;
  QByteArray collected;
  int counter = 0;

  // The field of a track number: 1 for the disc's first track.
  int fieldOf(int track) const { return track - firstTrack + 1; }
  void nextString() { counter = counter == 0 ? firstTrack : counter + 1; }

  void finishString(std::uint8_t type) {
    const QString text = fromAnsi(collected);
    collected.clear();
    if (type == kPackTitle) {
      // A title past track 99 is dropped instead of failing the whole read.
      if (counter == 0) albumTitle = text;
      const int field = fieldOf(counter);
      if (counter >= 1 && field >= 1 && field <= kMaxTracks) {
        titles[std::size_t(field)] = text;
        // The zero bytes that fill a pack are no titles.
        if (!text.isEmpty()) highest = std::max(highest, field);
      }
      nextString();
    } else if (type == kPackPerformer) {
      if (counter == 0) albumPerformer = text;
      nextString();
    } else if (type == kPackMessage) {
      message += text;
    }
  }
};

}  // namespace

std::optional<QString> TocToString(const TocData &toc) {
  const int first = toc[2];
  const int last = toc[3];
  if (last < first) return std::nullopt;
  if (first == 0 && last == 0) return QString();
  const int count = last - first + 1;
  if (count > kMaxTracks) return QString();
  QString text;
  bool valid = false;
  for (int i = 0; i <= count; ++i) {
    const std::uint8_t *descriptor = toc.data() + 4 + 8 * i;
    const int offset = descriptor[5] * 4500 + descriptor[6] * 75 + descriptor[7];
    text += u' ' + QString::number(offset);
    if (descriptor[1] & 0x10) valid = true;
  }
  return valid ? text.mid(1) : QString();
}

namespace {

// The first and last track of the first block's size information, when
// the packs carry it and it makes sense.
void readSizeInfo(const CdTextData &packs, CdTextWalk &walk) {
  for (std::size_t i = 0; i < kPackCount; ++i) {
    const std::uint8_t *pack = packs.data() + 4 + kPackBytes * i;
    if (pack[2] != i) return;
    if (pack[0] != kPackSizeInfo || pack[1] != 0) continue;
    const int first = pack[5];
    const int last = pack[6];
    if (first < 1 || last < first || last > kMaxTracks) return;
    walk.firstTrack = first;
    walk.lastTrack = last;
    return;
  }
}

}  // namespace

QString CdTextToString(const CdTextData &packs) {
  return CdTextFieldsToString(CdTextToFields(packs));
}

QString CdTextFieldsToString(const QStringList &fields) {
  QString text;
  for (const QString &field : fields) text += field + u'|';
  return text;
}

QStringList CdTextToFields(const CdTextData &packs) {
  CdTextWalk walk;
  readSizeInfo(packs, walk);
  for (std::size_t i = 0; i < kPackCount; ++i) {
    const std::uint8_t *pack = packs.data() + 4 + kPackBytes * i;
    if (pack[2] != i) break;
    const std::uint8_t type = pack[0];
    if (type < kPackTitle || type > kPackMessage) continue;
    // A track byte past 99 (the extension flag) is no track of this disc.
    if (pack[1] > kMaxTracks) continue;
    walk.found = true;
    if (pack[1] > 0) walk.highest = std::max(walk.highest, walk.fieldOf(pack[1]));
    walk.counter = pack[1];
    for (int b = 4; b < 16; ++b) {
      if (pack[b] != 0)
        walk.collected.append(char(pack[b]));
      else
        walk.finishString(type);
    }
  }
  if (!walk.found) return {};
  // Every track of the disc has its field, also one whose title begins and
  // ends inside an earlier track's pack.
  if (walk.lastTrack > 0) walk.highest = std::max(walk.highest, walk.fieldOf(walk.lastTrack));
  QStringList fields{walk.albumPerformer, walk.albumTitle, QString(), QString(), walk.message};
  for (int k = 1; k <= walk.highest; ++k) fields.append(walk.titles[std::size_t(k)]);
  return fields;
}

QString PadWithZeros(const QString &text, qint16 width) {
  if (text.size() >= width) return text;
  return QString(width - text.size(), u'0') + text;
}

QString GetInternetErrorText(qint32 errNo, qint32 language) {
  return cddb::errorDescription(errNo, language);
}

}  // namespace varelune::discora
