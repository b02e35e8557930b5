/*
 * Builds the CD-Text packs for a cue sheet. cdTextPacks works on a copy of the sheet: fitText
 * trims it so the text kinds fit in the packs left after the three size packs. Then packsOfKind
 * emits each kind in kKinds order while the packs of each type are counted, and the size packs are
 * appended. Last, every pack gets its sequence number and is sealed with cdTextCrc. A pack is 18
 * bytes: type, track, sequence number, character position, a 12-byte payload and a 2-byte CRC.
 */
#include "platform/cdrom/cdtextpacks.h"

#include <algorithm>
#include <string>

namespace varelune::cdrom {

namespace {

// 256 packs in all, three of them size packs, which leaves 253 for text.
constexpr std::size_t kMaxPacks = 256;
constexpr std::size_t kSizePacks = 3;
constexpr std::size_t kPayload = 12;
constexpr std::uint8_t kSizeInfo = 0x8F;
constexpr std::uint8_t kLanguageEnglish = 0x09;

using Field = std::string CdTextFields::*;
struct PackKind {
  std::uint8_t type;
  Field field;
};
// The order here fixes the order of the packs in the block, and type minus 0x80 indexes the
// per-type counts.
constexpr PackKind kKinds[] = {
    {0x80, &CdTextFields::title},      {0x81, &CdTextFields::performer},
    {0x82, &CdTextFields::songwriter}, {0x83, &CdTextFields::composer},
    {0x84, &CdTextFields::arranger},   {0x85, &CdTextFields::message},
};

void sealPack(CdTextPack &pack) {
  // The CRC covers bytes 0 to 15 and is stored high byte first in bytes 16 and 17, so it must be
  // computed after the sequence byte is set.
  const std::uint16_t crc = cdTextCrc(pack.data(), 16);
  pack[16] = static_cast<std::uint8_t>(crc >> 8);
  pack[17] = static_cast<std::uint8_t>(crc & 0xFF);
}

// The packs of one kind: disc and track strings, each ended by a zero byte,
// cut into 12-byte payloads.
std::vector<CdTextPack> packsOfKind(const CueSheet &sheet, const PackKind &kind) {
  struct Piece {
    int track;
    std::string text;
  };
  // The disc's own string comes first, as track 0.
  std::vector<Piece> pieces{{0, sheet.text.*kind.field}};
  for (const CueTrack &track : sheet.tracks)
    pieces.push_back({track.number, track.text.*kind.field});
  std::vector<CdTextPack> packs;
  CdTextPack pack{};
  std::size_t used = 0;
  for (const Piece &piece : pieces) {
    // Every string ends with a zero byte, so an empty one still takes one byte. For example, a
    // disc title "AB" and an empty track 1 fill bytes A, B, 0, 0 of one pack.
    const std::string bytes = piece.text + '\0';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (used == 0) {
        pack = CdTextPack{};
        pack[0] = kind.type;
        pack[1] = static_cast<std::uint8_t>(piece.track);
        // Position in its string of the pack's first byte, capped at 15: a pack that starts at
        // byte 20 of a string gets 15.
        pack[3] = static_cast<std::uint8_t>(std::min<std::size_t>(i, 15));
      }
      pack[4 + used++] = static_cast<std::uint8_t>(bytes[i]);
      // A pack is closed only when its 12 bytes are full, so the next string carries on in the
      // same pack.
      if (used == kPayload) {
        packs.push_back(pack);
        used = 0;
      }
    }
  }
  // The last pack of a kind may be partly filled; its unused payload bytes stay zero.
  if (used > 0) packs.push_back(pack);
  return packs;
}

bool kindHasText(const CueSheet &sheet, const PackKind &kind) {
  return !(sheet.text.*kind.field).empty() ||
         std::any_of(sheet.tracks.begin(), sheet.tracks.end(),
                     [&](const CueTrack &t) { return !(t.text.*kind.field).empty(); });
}

// The text packs the sheet needs: each kind with text holds every string of
// the disc and its tracks, zero byte included.
std::size_t textPacksNeeded(const CueSheet &sheet) {
  std::size_t packs = 0;
  for (const PackKind &kind : kKinds) {
    if (!kindHasText(sheet, kind)) continue;
    std::size_t bytes = (sheet.text.*kind.field).size() + 1;
    for (const CueTrack &track : sheet.tracks) bytes += (track.text.*kind.field).size() + 1;
    // Counts the same bytes packsOfKind emits, rounded up to whole packs: 30 bytes need 3 packs.
    packs += (bytes + kPayload - 1) / kPayload;
  }
  return packs;
}

// Cuts the longest strings by whole packs until the text fits, so that one
// long field cannot push the others out of the block.
void fitText(CueSheet &sheet, std::size_t maxPacks) {
  // Counts again after every cut, because the longest string may change between rounds.
  for (std::size_t needed = textPacksNeeded(sheet); needed > maxPacks;
       needed = textPacksNeeded(sheet)) {
    std::string *longest = nullptr;
    for (const PackKind &kind : kKinds) {
      std::string *disc = &(sheet.text.*kind.field);
      // The disc string is taken first, and on a tie the string found earlier is kept.
      if (!longest || disc->size() > longest->size()) longest = disc;
      for (CueTrack &track : sheet.tracks) {
        std::string *text = &(track.text.*kind.field);
        if (text->size() > longest->size()) longest = text;
      }
    }
    // Removes the whole excess from one string in 12-byte steps, or all of that string if it is
    // shorter. For example, 255 needed against 253 allowed cuts 24 bytes.
    const std::size_t cut = std::min(longest->size(), (needed - maxPacks) * kPayload);
    longest->resize(longest->size() - cut);
  }
}

}  // namespace

std::uint16_t cdTextCrc(const std::uint8_t *bytes, std::size_t length) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(crc << 1);
  }
  return static_cast<std::uint16_t>(~crc);
}

std::vector<CdTextPack> cdTextPacks(const CueSheet &original) {
  std::vector<CdTextPack> packs;
  // With no text at all, not even the size packs are emitted.
  if (!original.hasCdText()) return packs;
  CueSheet sheet = original;
  fitText(sheet, kMaxPacks - kSizePacks);
  std::array<std::uint8_t, 16> counts{};
  for (const PackKind &kind : kKinds) {
    if (!kindHasText(sheet, kind)) continue;
    for (const CdTextPack &pack : packsOfKind(sheet, kind)) {
      packs.push_back(pack);
      // Counts the packs of each type 0x80 to 0x8F at index 0 to 15.
      ++counts[kind.type - 0x80];
    }
  }
  // The size packs count themselves, at index 15 for type 0x8F.
  counts[kSizeInfo - 0x80] = kSizePacks;
  // The size information: character set, tracks, pack counts per kind, the
  // last sequence number and the language of each block.
  std::array<std::uint8_t, 36> size{};
  size[0] = 0x00;  // ISO 8859-1
  size[1] = static_cast<std::uint8_t>(sheet.firstTrack());
  size[2] = static_cast<std::uint8_t>(sheet.lastTrack());
  // Pack counts for the 16 types fill bytes 4 to 19 of the size information.
  std::copy(counts.begin(), counts.end(), size.begin() + 4);
  // Sequence number of the last pack, size packs included: 10 text packs give 12.
  size[20] = static_cast<std::uint8_t>(packs.size() + kSizePacks - 1);
  // Byte 28 is the language of block 0; the other block languages stay zero.
  size[28] = kLanguageEnglish;
  for (std::size_t i = 0; i < kSizePacks; ++i) {
    CdTextPack pack{};
    pack[0] = kSizeInfo;
    pack[1] = static_cast<std::uint8_t>(i);
    // The 36 bytes are split over the three size packs, 12 each, and pack[1] numbers them 0, 1 and
    // 2.
    std::copy_n(size.begin() + 12 * i, 12, pack.begin() + 4);
    packs.push_back(pack);
  }
  for (std::size_t i = 0; i < packs.size(); ++i) {
    // Sequence numbers run from 0 in output order, and they are set before sealing because byte 2
    // is covered by the CRC.
    packs[i][2] = static_cast<std::uint8_t>(i);
    sealPack(packs[i]);
  }
  return packs;
}

}  // namespace varelune::cdrom
