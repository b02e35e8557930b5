#pragma once

#include <string>
#include <vector>

namespace varelune::cdrom {

// One CD drive of the process: an optical drive (/dev/srN) or a disc image
// (a cue file) that stands in for one.
struct Drive {
  int index = 0;       // 0-based
  char letter = 'D';   // 'D' + index
  std::string device;  // /dev/srN, or the cue file's path
  bool image = false;
  // An image's: the name of its state files, from the cue's real path as the
  // scan found it (empty: worked out on each use).
  std::string stateKey;
  std::string vendor;
  std::string model;
  std::string revision;

  // "vendor model revision", empty parts left out.
  std::string description() const;
};

// Where the table is read from; tests point these at folders of their own.
struct DriveSources {
  std::string devFolder = "/dev";
  std::string sysBlockFolder = "/sys/class/block";
  std::string images;  // cue files separated by ":"
};

// The sources of the running system: /dev, sysfs and VARELUNE_CD_IMAGES.
DriveSources systemDriveSources();

// The optical drives srN in order of N, then the images in their order.
std::vector<Drive> scanDrives(const DriveSources &sources);

// The process's table, read once on first use.
const std::vector<Drive> &driveTable();
// Reads the table again (tests, and a later change of the images).
void rescanDriveTable();

}  // namespace varelune::cdrom
