/*
 * Answers and changes a drive's tray and door state, for both real optical drives and disc images.
 * Real drives are asked through ioctls on a briefly opened, non-blocking descriptor. An image
 * keeps its state as two files, ".tray" and ".lock", in a per-user state folder, named by a hash
 * of the cue's real path. Every lock this process takes is recorded in a fixed table guarded by
 * heldMutex, and releaseHeldLocks empties that table at exit. The public functions taking an index
 * resolve it through the drive table first.
 */
#include "platform/cdrom/drivestate.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/exitcleanup.h"
#include "platform/cdrom/cuesheet.h"

namespace varelune::cdrom {

namespace {

// The doors this process locked, kept where a signal handler can reach them
// without allocating: the device's descriptor (the kernel only lets the
// descriptor that holds the only open unlock) or the image's lock file.
struct HeldLock {
  // Set last when an entry is filled and cleared when it is freed; a reader skips every entry
  // whose flag is false.
  std::atomic<bool> used{false};
  int fd = -1;
  char lockFile[PATH_MAX] = {};
  char device[PATH_MAX] = {};
};
constexpr std::size_t kMaxHeldLocks = 32;
// A fixed table of 32 entries. Once all are in use, holdLock fails and the caller's lock attempt
// reports false.
std::array<HeldLock, kMaxHeldLocks> heldLocks;
std::mutex heldMutex;

// Unlocks and closes each held descriptor, then deletes each held lock file, so an image's door
// reads as unlocked afterwards.
void releaseHeldLocks() {
  for (HeldLock &held : heldLocks) {
    if (!held.used.load()) continue;
    if (held.fd >= 0) {
      ioctl(held.fd, CDROM_LOCKDOOR, 0);
      close(held.fd);
      held.fd = -1;
    }
    if (held.lockFile[0]) unlink(held.lockFile);
    held.used.store(false);
  }
}

// A program that ends by any means leaves no door locked.
void installReleaseHandlers() {
  base::addExitCleanup(releaseHeldLocks);
}

// Matches on the device string exactly, so two different paths to the same cue get separate
// entries. Callers hold heldMutex.
HeldLock *findHeld(const std::string &device) {
  for (HeldLock &held : heldLocks)
    if (held.used.load() && device == held.device) return &held;
  return nullptr;
}

// Fails rather than truncating: a 4096-byte limit takes at most 4095 characters plus the
// terminator.
bool copyInto(char (&target)[PATH_MAX], const std::string &text) {
  if (text.size() >= PATH_MAX) return false;
  std::memcpy(target, text.c_str(), text.size() + 1);
  return true;
}

// Keeps a lock for release at exit; false when the table is full.
bool holdLock(const std::string &device, int fd, const std::string &lockFile) {
  // Registers the exit cleanup on every call, before any entry is taken.
  installReleaseHandlers();
  for (HeldLock &held : heldLocks) {
    if (held.used.load()) continue;
    held.fd = fd;
    held.lockFile[0] = '\0';
    // An empty lockFile leaves the field as "", which releaseHeldLocks reads as nothing to delete.
    if (!copyInto(held.device, device) || (!lockFile.empty() && !copyInto(held.lockFile, lockFile)))
      return false;
    held.used.store(true);
    return true;
  }
  return false;
}

const Drive *driveAt(int index) {
  const std::vector<Drive> &table = driveTable();
  // Negative indexes and indexes at or past the table size give nullptr, which the index-based
  // wrappers turn into NoDisc or false.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(index)];
}

int openDevice(const std::string &device) {
  return open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// --- disc images: the state lives in two marker files per image ---

std::string stateFile(const Drive &drive, const char *suffix) {
  // Falls back to hashing the path on each call when the scan left no key.
  const std::string key = drive.stateKey.empty() ? imageStateKey(drive.device) : drive.stateKey;
  return imageStateFolder() + "/" + key + suffix;
}

bool exists(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool makeStateFolder() {
  const std::string folder = imageStateFolder();
  // An existing folder counts as success, so repeated writes need no prior check.
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return false;
}

bool touch(const std::string &path, const std::string &content) {
  if (!makeStateFolder()) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write counts as failure; the file is truncated and rewritten on every call.
  const bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  close(fd);
  return ok;
}

// The start time of a process in clock ticks since boot (field 22 of
// /proc/<pid>/stat); 0 when it is gone or only a zombie.
unsigned long long processStart(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  // The name in parentheses may hold anything; the fields follow the last ')'.
  const char *at = std::strrchr(text, ')');
  if (!at) return 0;
  // Field 3 is the state, field 22 the start time.
  char state = 0;
  unsigned long long start = 0;
  // Field numbering resumes after the name. The first token after ')' is field 3, the state, and
  // the scan stops once field 22 is reached.
  int field = 2;
  for (const char *p = at + 1; *p && field < 22;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    ++field;
    if (field == 3) state = *p;
    if (field == 22) start = std::strtoull(p, nullptr, 10);
    while (*p && *p != ' ') ++p;
  }
  // A zombie ('Z') or dead ('X') process is reported as gone, the same as a missing /proc entry.
  if (state == 'Z' || state == 'X') return 0;
  return start;
}

std::string lockOwner() {
  const pid_t pid = getpid();
  // Writes "<pid> <start>\n", for example "4711 123456\n". The start time makes the lock belong to
  // one process, not just to a process number.
  return std::to_string(pid) + " " + std::to_string(processStart(pid)) + "\n";
}

// A lock file names the process that holds it; a lock whose process is gone
// (killed, crashed) or whose number now belongs to another process is none.
bool imageLockHeld(const std::string &lockFile) {
  const int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[64];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  long long pid = 0;
  unsigned long long start = 0;
  const int fields = std::sscanf(text, "%lld %llu", &pid, &start);
  if (fields < 1 || pid <= 0 || pid > INT_MAX) return false;
  // Without /proc only the number can be asked after.
  if (access("/proc/self/stat", R_OK) != 0)
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  // With /proc present, a process number that no longer exists means no lock.
  const unsigned long long running = processStart(static_cast<pid_t>(pid));
  if (running == 0) return false;
  // A file without a start time, or with 0, accepts any live process with that number. Otherwise
  // the start times must match: a reused pid with a different start means no lock.
  return fields < 2 || start == 0 || start == running;
}

// Written under a temporary name and renamed, so that a reader never sees a
// lock file without its owner.
bool writeLockFile(const std::string &lockFile) {
  // The process number in the temporary name keeps two processes from writing the same temporary
  // file.
  const std::string temporary = lockFile + "." + std::to_string(getpid());
  if (!touch(temporary, lockOwner())) return false;
  // rename replaces an existing lock file in one step. On failure the temporary file is removed so
  // none is left behind.
  if (rename(temporary.c_str(), lockFile.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

DriveStatus imageStatus(const Drive &drive) {
  // An open tray wins over everything else, even a missing cue file.
  if (exists(stateFile(drive, ".tray"))) return DriveStatus::TrayOpen;
  struct stat info {};
  // A missing path, a non-regular file or an empty file all read as NoDisc.
  if (stat(drive.device.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
    return DriveStatus::NoDisc;
  // Only a cue that parses is Ready; any parse failure gives NotReady.
  return parseCueSheet(drive.device) ? DriveStatus::Ready : DriveStatus::NotReady;
}

bool setImageLocked(const Drive &drive, bool locked) {
  const std::string lockFile = stateFile(drive, ".lock");
  // One guard covers both the table lookup and the file change, so two threads cannot both add an
  // entry for the same device.
  std::lock_guard guard(heldMutex);
  HeldLock *held = findHeld(drive.device);
  // Unlocking deletes the lock file even when another process wrote it, and clears this process's
  // entry first.
  if (!locked) {
    if (held) {
      held->lockFile[0] = '\0';
      held->used.store(false);
    }
    // A lock file that is already missing counts as unlocked.
    return unlink(lockFile.c_str()) == 0 || errno == ENOENT;
  }
  // The file is rewritten even when already held, which refreshes the owner recorded in it.
  if (!writeLockFile(lockFile)) return false;
  // An existing entry is reused, so locking twice takes only one table slot.
  return held || holdLock(drive.device, -1, lockFile);
}

bool setImageTrayOpen(const Drive &drive, bool open) {
  const std::string trayFile = stateFile(drive, ".tray");
  // Closing is never refused and succeeds when no tray file exists.
  if (!open) return unlink(trayFile.c_str()) == 0 || errno == ENOENT;
  // Opening is refused while any live process holds the lock, this process included.
  if (imageLockHeld(stateFile(drive, ".lock"))) return false;
  return touch(trayFile, "open\n");
}

// --- optical drives ---

DriveStatus deviceStatus(const Drive &drive) {
  const int fd = openDevice(drive.device);
  // A device that cannot be opened reads as NoDisc.
  if (fd < 0) return DriveStatus::NoDisc;
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  close(fd);
  switch (status) {
    case CDS_TRAY_OPEN:
      return DriveStatus::TrayOpen;
    case CDS_DRIVE_NOT_READY:
      return DriveStatus::NotReady;
    case CDS_DISC_OK:
    case CDS_NO_INFO:  // the driver cannot tell; a read will
      return DriveStatus::Ready;
    default:
      return DriveStatus::NoDisc;
  }
}

bool setDeviceLocked(const Drive &drive, bool locked) {
  std::lock_guard guard(heldMutex);
  HeldLock *held = findHeld(drive.device);
  if (!locked) {
    // Without an entry of its own, this process tries the unlock on a freshly opened descriptor.
    if (!held) {
      const int fd = openDevice(drive.device);
      if (fd < 0) return false;
      const bool ok = ioctl(fd, CDROM_LOCKDOOR, 0) == 0;
      close(fd);
      return ok;
    }
    // The unlock result is returned, but the descriptor is closed and the entry freed even when
    // the ioctl fails.
    const bool ok = ioctl(held->fd, CDROM_LOCKDOOR, 0) == 0;
    close(held->fd);
    held->fd = -1;
    held->used.store(false);
    return ok;
  }
  // Locking again goes through the descriptor already held, so no second entry is created.
  if (held) return ioctl(held->fd, CDROM_LOCKDOOR, 1) == 0;
  const int fd = openDevice(drive.device);
  if (fd < 0) return false;
  // The descriptor stays open in the table to keep the door locked. It is closed here if the ioctl
  // fails or no slot is free.
  if (ioctl(fd, CDROM_LOCKDOOR, 1) != 0 || !holdLock(drive.device, fd, {})) {
    close(fd);
    return false;
  }
  return true;
}

bool setDeviceTrayOpen(const Drive &drive, bool open) {
  std::lock_guard guard(heldMutex);
  // Ejecting is refused only for doors this process locked, because only those are known; closing
  // is always attempted.
  if (open && findHeld(drive.device)) return false;
  const int fd = openDevice(drive.device);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string imageStateKey(const std::string &cuePath) {
  // Resolving symlinks and relative parts makes "a/../x.cue" and "x.cue" give one key. An
  // unresolvable path is hashed as given.
  char *real = realpath(cuePath.c_str(), nullptr);
  const std::string path = real ? real : cuePath;
  std::free(real);
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  // Sixteen zero-padded hex digits of the 64-bit hash, for example "00000000000000ff".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string imageStateFolder() {
  if (const char *folder = std::getenv("VARELUNE_CD_STATE"); folder && *folder) return folder;
  if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/varelune-cd";
  return "/tmp/varelune-cd-" + std::to_string(getuid());
}

DriveStatus driveStatus(const Drive &drive) {
  return drive.image ? imageStatus(drive) : deviceStatus(drive);
}

bool setDoorLocked(const Drive &drive, bool locked) {
  return drive.image ? setImageLocked(drive, locked) : setDeviceLocked(drive, locked);
}

bool isDoorLocked(const Drive &drive) {
  // An image's answer comes from the lock file, so a lock held by another live process also reads
  // as locked.
  if (drive.image) return imageLockHeld(stateFile(drive, ".lock"));
  std::lock_guard guard(heldMutex);
  // A real drive reads as locked only when this process holds an entry for it.
  return findHeld(drive.device) != nullptr;
}

bool isTrayOpen(const Drive &drive) {
  if (drive.image) return exists(stateFile(drive, ".tray"));
  // For a real drive this opens the device and asks for its status.
  return deviceStatus(drive) == DriveStatus::TrayOpen;
}

bool setTrayOpen(const Drive &drive, bool open) {
  return drive.image ? setImageTrayOpen(drive, open) : setDeviceTrayOpen(drive, open);
}

DriveStatus driveStatus(int index) {
  const Drive *drive = driveAt(index);
  return drive ? driveStatus(*drive) : DriveStatus::NoDisc;
}

bool setDoorLocked(int index, bool locked) {
  const Drive *drive = driveAt(index);
  return drive && setDoorLocked(*drive, locked);
}

bool isDoorLocked(int index) {
  const Drive *drive = driveAt(index);
  return drive && isDoorLocked(*drive);
}

bool setTrayOpen(int index, bool open) {
  const Drive *drive = driveAt(index);
  return drive && setTrayOpen(*drive, open);
}

}  // namespace varelune::cdrom
