/*
 * Implements the drive and reader source. The base class reports no CD-ROM drives, no volume and
 * no reader, while SystemDiscSource answers from the platform's drive table and creates the SPTI,
 * ASPI or MCI reader. One process-wide shared source sits behind a mutex: setDiscSource replaces
 * it and discSource hands out a shared reference to it.
 */
#include "discora/discsource.h"

#include <mutex>

#include "discora/readers/caspi.h"
#include "discora/readers/cmci.h"
#include "discora/readers/cspti.h"
#include "platform/cdrom/cuesheet.h"
#include "platform/cdrom/disctoc.h"
#include "platform/cdrom/scsi.h"

namespace varelune::discora {

bool DiscSource::isCdRom(QChar) {
  return false;
}

std::optional<VolumeInformation> DiscSource::volumeInformation(const QString &) {
  return std::nullopt;
}

std::unique_ptr<TocReader> DiscSource::createReader(uCDDBIfc) {
  return nullptr;
}

namespace {

// The serial number the system gives an audio CD's volume: the sum of the
// tracks' MSF addresses packed as minute << 16 | second << 8 | frame, plus
// the disc's length in frames when it has fewer than three tracks.
std::uint32_t audioDiscSerial(const cdrom::DiscToc &toc) {
  std::uint32_t serial = 0;
  for (const cdrom::TocEntry &track : toc.tracks) {
    const std::uint32_t frames = track.start + cdrom::kLeadInFrames;
    // Example: 4650 frames give 4650/4500 = 1 minute, 4650/75 % 60 = 2 seconds and 4650 % 75 = 0
    // frames, adding 0x010200.
    serial += (frames / 4500) << 16 | (frames / 75 % 60) << 8 | frames % 75;
  }
  if (toc.tracks.size() < 3 && !toc.tracks.empty())
    serial += toc.leadOut - toc.tracks.front().start;
  return serial;
}

class SystemDiscSource final : public DiscSource {
 public:
  bool isCdRom(QChar letter) override {
    for (const cdrom::Drive &drive : cdrom::driveTable())
      if (QChar::fromLatin1(drive.letter).toLower() == letter) return true;
    return false;
  }

  std::optional<VolumeInformation> volumeInformation(const QString &drive) override {
    const cdrom::Drive *found = cdrom::driveForDeviceName(drive.toStdString());
    if (!found) return std::nullopt;
    const Result<cdrom::DiscToc> toc = cdrom::readDiscToc(*found);
    if (!toc) return std::nullopt;
    // On success the file system name is always CDFS.
    return VolumeInformation{audioDiscSerial(toc.value), QStringLiteral("CDFS")};
  }

  std::unique_ptr<TocReader> createReader(uCDDBIfc kind) override {
    switch (kind) {
      case SPTI:
        return std::make_unique<cSPTI>();
      case ASPI:
        return std::make_unique<cASPI>();
      case MCI:
        return std::make_unique<cMCI>();
      // AUTO, and any value not listed above, gives no reader.
      default:
        return nullptr;
    }
  }
};

std::mutex sourceMutex;
std::shared_ptr<DiscSource> &sourceSlot() {
  // Created on first access, which always happens under sourceMutex because both callers lock it.
  static std::shared_ptr<DiscSource> source = systemDiscSource();
  return source;
}

}  // namespace

std::shared_ptr<DiscSource> systemDiscSource() {
  return std::make_shared<SystemDiscSource>();
}

void setDiscSource(std::shared_ptr<DiscSource> source) {
  std::lock_guard guard(sourceMutex);
  sourceSlot() = source ? std::move(source) : systemDiscSource();
}

std::shared_ptr<DiscSource> discSource() {
  std::lock_guard guard(sourceMutex);
  // Returns a copy, so a source that is replaced meanwhile lives on while a caller still holds it.
  return sourceSlot();
}

}  // namespace varelune::discora
