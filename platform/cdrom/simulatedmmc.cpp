/*
 * Emulates an MMC drive for a disc image behind the ScsiTransport interface. execute first serves
 * the commands that need no medium (INQUIRY, door lock, load and eject). It then maps the drive's
 * status to not-ready sense, and finally answers READ TOC by parsing the cue sheet on every call
 * and building the requested format. Answers are built as byte vectors whose two-byte length
 * putLength patches in last, then handed to transfer, which copies what fits.
 */
#include "platform/cdrom/simulatedmmc.h"

#include <algorithm>
#include <cstring>

#include "platform/cdrom/cdtextpacks.h"
#include "platform/cdrom/cuesheet.h"

namespace varelune::cdrom {

namespace {

constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kStartStopUnit = 0x1B;
constexpr std::uint8_t kPreventAllow = 0x1E;
constexpr std::uint8_t kReadToc = 0x43;
constexpr std::uint8_t kLeadOutTrack = 0xAA;

using Bytes = std::vector<std::uint8_t>;

ScsiOutcome good() {
  ScsiOutcome outcome;
  outcome.sent = true;
  return outcome;
}

ScsiOutcome checkCondition(int key, int asc, int ascq) {
  ScsiOutcome outcome;
  outcome.sent = true;
  outcome.scsiStatus = kScsiCheckCondition;
  // 18 bytes of sense: the key at byte 2, the additional length 10 at byte 7 (8 + 10 = 18), ASC at
  // byte 12 and ASCQ at byte 13.
  outcome.sense.assign(18, 0);
  outcome.sense[0] = 0x70;
  outcome.sense[2] = static_cast<std::uint8_t>(key);
  outcome.sense[7] = 10;
  outcome.sense[12] = static_cast<std::uint8_t>(asc);
  outcome.sense[13] = static_cast<std::uint8_t>(ascq);
  return outcome;
}

ScsiOutcome invalidField() {
  return checkCondition(sense::kIllegalRequest, sense::kInvalidFieldInCdb, 0);
}

// The data phase: as much of the answer as the allocation and the buffer take.
ScsiOutcome transfer(const ScsiCommand &command, const Bytes &answer, std::size_t allocation) {
  if (command.direction != DataDirection::In || !command.buffer) return invalidField();
  // Copies the shortest of the three; for example, a 20-byte TOC with allocation 4 and a 100-byte
  // buffer copies 4 bytes, enough for a caller to read the length field and ask again.
  const std::size_t count = std::min({answer.size(), allocation, command.length});
  std::memcpy(command.buffer, answer.data(), count);
  ScsiOutcome outcome = good();
  outcome.transferred = count;
  return outcome;
}

void putAddress(Bytes &out, std::uint32_t lba, bool msf) {
  if (msf) {
    // MSF addresses are offset by kLeadInFrames and split at 75 frames a second and 4500 a minute;
    // for example, 4650 frames give 1:02:00.
    const std::uint32_t frames = lba + kLeadInFrames;
    out.insert(out.end(), {0, std::uint8_t(frames / 4500), std::uint8_t(frames / 75 % 60),
                           std::uint8_t(frames % 75)});
  } else {
    out.insert(out.end(), {std::uint8_t(lba >> 24), std::uint8_t(lba >> 16), std::uint8_t(lba >> 8),
                           std::uint8_t(lba)});
  }
}

void putLength(Bytes &out) {
  // The length field counts the bytes after itself; a 4-byte header plus two 8-byte descriptors is
  // 20 bytes and gives a length of 18.
  const std::size_t length = out.size() - 2;
  out[0] = std::uint8_t(length >> 8);
  out[1] = std::uint8_t(length);
}

void putDescriptor(Bytes &out, int control, int track, std::uint32_t lba, bool msf) {
  // An 8-byte descriptor: a zero byte, 0x10 ORed with the control, the track number, a zero byte,
  // then the 4-byte address.
  out.insert(out.end(), {0, std::uint8_t(0x10 | control), std::uint8_t(track), 0});
  putAddress(out, lba, msf);
}

Bytes formattedToc(const CueSheet &sheet, bool msf, int fromTrack) {
  Bytes out{0, 0, std::uint8_t(sheet.firstTrack()), std::uint8_t(sheet.lastTrack())};
  // Only tracks numbered at or above fromTrack get a descriptor, so a fromTrack above every track
  // number leaves just the lead-out.
  for (const CueTrack &track : sheet.tracks)
    if (track.number >= fromTrack)
      putDescriptor(out, track.control(), track.number, track.start, msf);
  // The lead-out descriptor always follows and takes the control of the last track.
  putDescriptor(out, sheet.tracks.back().control(), kLeadOutTrack, sheet.leadOut, msf);
  putLength(out);
  return out;
}

Bytes sessionInfo(const CueSheet &sheet, bool msf) {
  // Reports the last session and the start of its first track; tracks.back() requires a non-empty
  // track list.
  const int last = sheet.tracks.back().session;
  const auto first = std::find_if(sheet.tracks.begin(), sheet.tracks.end(),
                                  [&](const CueTrack &t) { return t.session == last; });
  Bytes out{0, 0, 1, std::uint8_t(last)};
  putDescriptor(out, first->control(), first->number, first->start, msf);
  putLength(out);
  return out;
}

// The raw TOC: A0, A1, A2 and the tracks of every session, MSF addresses.
Bytes fullToc(const CueSheet &sheet) {
  const int lastSession = sheet.tracks.back().session;
  Bytes out{0, 0, 1, std::uint8_t(lastSession)};
  auto point = [&](int session, int control, int pointNo, std::uint8_t pm, std::uint8_t ps,
                   std::uint8_t pf) {
    // Each point is 11 bytes: session, 0x10 ORed with control, a zero byte, the point, four zero
    // bytes, then PMIN, PSEC and PFRAME.
    out.insert(out.end(), {std::uint8_t(session), std::uint8_t(0x10 | control), 0,
                           std::uint8_t(pointNo), 0, 0, 0, 0, pm, ps, pf});
  };
  for (int session = 1; session <= lastSession; ++session) {
    // Sessions run from 1 to the last track's session; a session number with no tracks adds no
    // points.
    std::vector<const CueTrack *> tracks;
    for (const CueTrack &t : sheet.tracks)
      if (t.session == session) tracks.push_back(&t);
    if (tracks.empty()) continue;
    const CueTrack &first = *tracks.front();
    const CueTrack &last = *tracks.back();
    // A0's PSEC is 0x20 only in a session after the first that holds a non-audio track; otherwise
    // it is 0.
    const bool mixed =
        std::any_of(tracks.begin(), tracks.end(), [](auto *t) { return !t->audio; }) && session > 1;
    point(session, first.control(), 0xA0, std::uint8_t(first.number), mixed ? 0x20 : 0x00, 0);
    point(session, last.control(), 0xA1, std::uint8_t(last.number), 0, 0);
    // A2 holds the session's end: the last track's start plus its frames, offset by kLeadInFrames
    // like the track points.
    const std::uint32_t end = last.start + last.frames + kLeadInFrames;
    point(session, last.control(), 0xA2, std::uint8_t(end / 4500), std::uint8_t(end / 75 % 60),
          std::uint8_t(end % 75));
    for (const CueTrack *t : tracks) {
      const std::uint32_t at = t->start + kLeadInFrames;
      point(session, t->control(), t->number, std::uint8_t(at / 4500), std::uint8_t(at / 75 % 60),
            std::uint8_t(at % 75));
    }
  }
  putLength(out);
  return out;
}

Bytes cdText(const CueSheet &sheet) {
  Bytes out{0, 0, 0, 0};
  for (const CdTextPack &pack : cdTextPacks(sheet)) out.insert(out.end(), pack.begin(), pack.end());
  putLength(out);
  return out;
}

void putPadded(Bytes &out, const std::string &text, std::size_t width) {
  // Text longer than width is cut, and shorter text is padded with spaces.
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' '));
}

}  // namespace

SimulatedMmcDrive::SimulatedMmcDrive(Drive drive) : drive_(std::move(drive)) {}

ScsiOutcome SimulatedMmcDrive::execute(const ScsiCommand &command) {
  if (command.cdb.empty()) return invalidField();
  const std::vector<std::uint8_t> &cdb = command.cdb;
  // Bytes past the CDB's end read as zero, so a short CDB acts as if its missing fields were zero.
  auto at = [&](std::size_t i) -> std::uint8_t { return i < cdb.size() ? cdb[i] : 0; };
  const std::uint8_t opcode = cdb[0];

  if (opcode == kInquiry) {
    Bytes out{0x05, 0x80, 0x05, 0x02, 31, 0, 0, 0};
    putPadded(out, drive_.vendor, 8);
    putPadded(out, drive_.model, 16);
    putPadded(out, drive_.revision, 4);
    return transfer(command, out, std::size_t(at(3)) << 8 | at(4));
  }
  if (opcode == kPreventAllow) {
    // Bit 0 of byte 4 asks for the lock; if setDoorLocked fails, the answer is CHECK CONDITION.
    return setDoorLocked(drive_, at(4) & 0x01) ? good() : checkCondition(0x04, 0x44, 0);
  }
  // Only START STOP UNIT with bit 1 of byte 4 set loads or ejects here, before the medium check,
  // so the tray moves even with no disc; without that bit the command falls through and succeeds
  // only when the drive is Ready.
  if (opcode == kStartStopUnit && (at(4) & 0x02)) {
    const bool load = at(4) & 0x01;
    if (!load && isDoorLocked(drive_))
      return checkCondition(sense::kIllegalRequest, sense::kRemovalPrevented, 2);
    return setTrayOpen(drive_, !load) ? good() : checkCondition(0x04, 0x44, 0);
  }

  // Everything else needs a readable medium.
  switch (driveStatus(drive_)) {
    case DriveStatus::TrayOpen:
      return checkCondition(sense::kNotReady, sense::kMediumNotPresent, 2);
    case DriveStatus::NoDisc:
      return checkCondition(sense::kNotReady, sense::kMediumNotPresent, 1);
    case DriveStatus::NotReady:
      return checkCondition(sense::kNotReady, sense::kCannotReadMedium, 2);
    case DriveStatus::Ready:
      break;
  }
  if (opcode == kTestUnitReady || opcode == kStartStopUnit) return good();
  if (opcode != kReadToc) return checkCondition(sense::kIllegalRequest, sense::kInvalidOpcode, 0);

  // A sheet that fails to parse is answered as an unreadable medium.
  const Result<CueSheet> sheet = parseCueSheet(drive_.device);
  if (!sheet) return checkCondition(sense::kNotReady, sense::kCannotReadMedium, 2);
  const bool msf = at(1) & 0x02;
  const int format = at(2) & 0x0F;
  const int track = at(6);
  const std::size_t allocation = std::size_t(at(7)) << 8 | at(8);
  switch (format) {
    case 0:
      // A starting track past the last track is refused unless it is the lead-out number 0xAA.
      if (track > sheet.value.lastTrack() && track != kLeadOutTrack) return invalidField();
      return transfer(command, formattedToc(sheet.value, msf, track), allocation);
    case 1:
      return transfer(command, sessionInfo(sheet.value, msf), allocation);
    case 2:
      return transfer(command, fullToc(sheet.value), allocation);
    case 5:
      if (!sheet.value.hasCdText()) return invalidField();
      return transfer(command, cdText(sheet.value), allocation);
    default:
      return invalidField();
  }
}

}  // namespace varelune::cdrom
