#pragma once

#include <string>

#include "platform/cdrom/scsi.h"

namespace varelune::cdrom {

// The system calls the SG_IO transport makes, so that tests can stand in
// for the kernel.
class SgIoSystem {
 public:
  virtual ~SgIoSystem() = default;
  virtual int open(const char *path, int flags);
  virtual int ioctl(int fd, unsigned long request, void *argument);
  virtual int close(int fd);
  static SgIoSystem &real();
};

// SCSI commands through the SG_IO ioctl of the drive's device, opened
// read-only with O_NONBLOCK for each command (so that an empty drive does
// not block the open) and closed after it.
class SgIoTransport : public ScsiTransport {
 public:
  explicit SgIoTransport(std::string device, SgIoSystem &system = SgIoSystem::real());
  ScsiOutcome execute(const ScsiCommand &command) override;

 private:
  std::string device_;
  SgIoSystem &system_;
};

}  // namespace varelune::cdrom
