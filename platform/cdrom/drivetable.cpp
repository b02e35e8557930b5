/*
 * Builds the process's table of CD drives: /dev/srN optical drives, sorted by N with identity read
 * from sysfs, followed by the disc images listed in a colon-separated string. Each drive gets a
 * 0-based index and a letter from 'D'. driveTable builds the table once on first use.
 * rescanDriveTable builds a new one and moves it into the same vector, so a reference already
 * returned by driveTable keeps naming the current table.
 */
#include "platform/cdrom/drivetable.h"

#include "platform/cdrom/drivestate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace varelune::cdrom {

namespace {

// What disc images report as their drive's identity.
constexpr const char *kImageVendor = "Varelune";
constexpr const char *kImageRevision = "1.0";
// Image models are cut to this many bytes.
constexpr std::size_t kModelBytes = 16;  // the width of an INQUIRY product field

// Text made only of whitespace gives an empty string.
std::string trimmed(const std::string &text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A missing or unreadable file gives an empty string, so a drive with no sysfs entry just has
// blank identity fields.
std::string readLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return trimmed(line);
}

// N of a name "srN", or -1.
long opticalNumber(const std::string &name) {
  // "sr0" gives 0 and "sr12" gives 12. "sr", "sda" and "sr1a" each give -1.
  if (name.size() < 3 || name.compare(0, 2, "sr") != 0) return -1;
  if (!std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::strtol(name.c_str() + 2, nullptr, 10);
}

std::vector<long> opticalDrives(const std::string &devFolder) {
  std::vector<long> numbers;
  DIR *dir = opendir(devFolder.c_str());
  if (!dir) return numbers;
  while (const dirent *entry = readdir(dir)) {
    const long n = opticalNumber(entry->d_name);
    if (n >= 0) numbers.push_back(n);
  }
  closedir(dir);
  // The order of the directory listing is not relied on; sorting puts sr2 before sr10.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string baseName(const std::string &path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // Only the last extension is dropped: "/x/Album.Disc.cue" gives "Album.Disc". A leading dot is
  // kept, so ".cue" stays ".cue".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Cut to at most bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

std::mutex tableMutex;
// Allocated on first use and never freed, so references to it stay valid until the process ends.
std::vector<Drive> *table = nullptr;

}  // namespace

// For example "Varelune Album 1.0", or "Varelune 1.0" when the model is empty.
std::string Drive::description() const {
  std::string text;
  for (const std::string *part : {&vendor, &model, &revision}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  return text;
}

DriveSources systemDriveSources() {
  DriveSources sources;
  // An unset variable leaves the image list empty.
  if (const char *images = std::getenv("VARELUNE_CD_IMAGES")) sources.images = images;
  return sources;
}

std::vector<Drive> scanDrives(const DriveSources &sources) {
  std::vector<Drive> drives;
  for (long n : opticalDrives(sources.devFolder)) {
    Drive drive;
    const std::string name = "sr" + std::to_string(n);
    drive.device = sources.devFolder + "/" + name;
    // Vendor, model and revision come from the sysfs device folder of srN.
    const std::string info = sources.sysBlockFolder + "/" + name + "/device/";
    drive.vendor = readLine(info + "vendor");
    drive.model = readLine(info + "model");
    drive.revision = readLine(info + "rev");
    drives.push_back(std::move(drive));
  }
  std::size_t start = 0;
  const std::string &images = sources.images;
  // The <= condition also processes the piece after the last ':'. "a.cue::b.cue" yields "a.cue",
  // "" and "b.cue"; the empty piece is skipped.
  while (start <= images.size()) {
    std::size_t end = images.find(':', start);
    if (end == std::string::npos) end = images.size();
    const std::string path = images.substr(start, end - start);
    start = end + 1;
    struct stat info {};
    // Entries that are empty, missing or not regular files are dropped without error.
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    Drive drive;
    drive.device = path;
    drive.image = true;
    // The key is worked out once here, so later state lookups skip resolving the path.
    drive.stateKey = imageStateKey(path);
    drive.vendor = kImageVendor;
    drive.model = cutUtf8(baseName(path), kModelBytes);
    drive.revision = kImageRevision;
    drives.push_back(std::move(drive));
  }
  for (std::size_t i = 0; i < drives.size(); ++i) {
    drives[i].index = static_cast<int>(i);
    // Letters are clamped at 'Z', so indexes 22 and above all get 'Z'.
    drives[i].letter = static_cast<char>('D' + std::min<std::size_t>(i, 'Z' - 'D'));
  }
  return drives;
}

const std::vector<Drive> &driveTable() {
  std::lock_guard lock(tableMutex);
  // The scan runs under the mutex, so concurrent first calls scan only once.
  if (!table) table = new std::vector<Drive>(scanDrives(systemDriveSources()));
  return *table;
}

void rescanDriveTable() {
  // The scan runs before the mutex is taken, so callers of driveTable are not blocked while the
  // file system is read.
  std::vector<Drive> fresh = scanDrives(systemDriveSources());
  std::lock_guard lock(tableMutex);
  if (!table)
    table = new std::vector<Drive>(std::move(fresh));
  else
    *table = std::move(fresh);
}

}  // namespace varelune::cdrom
