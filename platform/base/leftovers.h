#pragma once

#include <cstddef>
#include <string>

namespace varelune::base {

// The program's own temporary files, and how their writers hold them.
//
// A temporary output (PendingFile) is a group of hidden names in the folder
// of its final path: the stem ".vl-" plus six letters or digits, made with
// O_EXCL; when the writer needs an extension, the data file is the stem plus
// that suffix (".wv"), made only once the stem is held; and an outside
// program may add names of its own of the form stem ".tmp" suffix while it
// writes (WavPack does, and renames it over the data file). The writer holds
// an flock on the stem for the group's whole life. The lock belongs to the
// open file, so it lasts while any process keeps the descriptor (an
// adapter's guard inherits it) and goes with the last one however it ends,
// SIGKILL included. A group whose stem nobody holds is what a hard end left.
//
// A name of that shape alone proves nothing (".vl-backup" may be the user's,
// or the older track an earlier version set aside under such a name): every
// file we make for a group carries a mark from the moment it is made, an
// extended attribute, and the sweep takes only what the mark vouches for.
// Where the file system keeps no such mark, nothing is swept. An outside
// program writes names of the group without the mark (it may replace the
// data file by a rename); the stem records each such name, by its suffix,
// before the program is started, and the sweep takes those exact names and
// no other unmarked one (a user's copy of a leftover named like its group).

inline constexpr char kTemporaryPrefix[] = ".vl-";
// ".vl-" and the six characters of mkstemp.
inline constexpr std::size_t kTemporaryStemLength = 10;

inline constexpr char kTemporaryMark[] = "user.varelune.temporary";
// On a stem: the suffixes of the names outside programs write in its group.
inline constexpr char kProgramNames[] = "user.varelune.names";

// Marks the file open on `fd` as one of our temporaries; false where the
// file system keeps no mark (it is then never swept).
bool markTemporary(int fd);
// Whether the file at `path` (not followed if a link) carries the mark.
bool isMarkedTemporary(const std::string &path);

// Records on the stem open on `fd` that an outside program writes the name
// stem + `suffix` (a temporary suffix, or ".tmp" and one); false where the
// file system keeps no record (nothing is swept there either).
bool recordProgramName(int fd, const std::string &suffix);

// A suffix a temporary may carry: "." and one to eight letters or digits.
bool isTemporarySuffix(const std::string &suffix);
// Whether a file name (no folder) is one of the names a temporary group has.
bool isTemporaryName(const std::string &name);
// The stem of a temporary's path; the path itself when it has no suffix.
std::string temporaryStem(const std::string &temporaryPath);

// Makes a new stem in `folder`, holds it for a writer and marks it: the
// descriptor (read and write, close-on-exec) and, in `stem`, its path. -1
// with errno set when the folder takes no new file.
int makeHeldTemporaryStem(const std::string &folder, std::string &stem);

// Removes from `folder` every temporary group that no live process holds:
// only names of that form, only regular files of this user, never a link,
// and only what the mark vouches for: each name's own mark, and the names a
// marked stem records for outside programs. Without its stem, a group loses
// only its marked names.
// It waits for nobody: a group being made or written is left as it is.
// Returns how many names were removed.
int removeLeftoverTemporaries(const std::string &folder);

}  // namespace varelune::base
