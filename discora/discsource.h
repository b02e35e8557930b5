#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QChar>
#include <QString>
#include <QStringList>

#include "discora/discoratypes.h"
#include "discora/readers/tocreader.h"

namespace varelune::discora {

struct VolumeInformation {
  std::uint32_t serialNumber = 0;
  QString fileSystemName;  // "CDFS" for an audio or data CD
};

// The drives and readers the control reads discs through. The base class
// stands for a system without drives or readers; the device layer installs
// the real one and tests a scripted one.
class DiscSource {
 public:
  virtual ~DiscSource() = default;
  // True when the drive of this lower-case letter is a CD-ROM drive.
  virtual bool isCdRom(QChar letter);
  // The volume of the disc in `drive` ("E:"), nothing when there is none.
  virtual std::optional<VolumeInformation> volumeInformation(const QString &drive);
  // A new reader of the interface (SPTI, ASPI or MCI); nullptr when this
  // system has no such reader, which counts as a reader that fails.
  virtual std::unique_ptr<TocReader> createReader(uCDDBIfc kind);
};

// The drives of the process's table (platform/cdrom) and the three readers
// over them: what the library installs for itself.
std::shared_ptr<DiscSource> systemDiscSource();

// The source every control of the process uses; nullptr returns to the
// system's.
void setDiscSource(std::shared_ptr<DiscSource> source);
std::shared_ptr<DiscSource> discSource();

}  // namespace varelune::discora
