#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/pendingfile.h"
#include "plugins/common/outputroad.h"
#include "plugins/common/text.h"

namespace varelune::plugins {

using base::PendingFile;

// What every adapter of the Plugins folder shares: its name and usage text
// for messages, and the one way of running the real program into an output.
class Adapter {
 public:
  Adapter(std::string name, std::string usage) : name_(std::move(name)), usage_(std::move(usage)) {}

  const std::string &name() const { return name_; }
  // A command line we do not accept: the usage text, exit status 2.
  int refuse(const std::string &why) const;
  // A failure of the work itself: the reason, exit status 1.
  int fail(const std::string &why) const;
  // A source whose data fails its format's own checks: the reason, exit
  // status base::kExitSourceDamaged.
  int damaged(const std::string &why) const;

  // Errors::Fail: the program (ffmpeg) may exit with 0 after a failed
  // write; any error it reports fails the run.
  enum class Errors { ByStatus, Fail };
  // What else decides whether the output is kept, once the program ended:
  // given its status, the status to end with (0 keeps the output).
  using Verdict = std::function<int(int status)>;
  // Runs the real program, whose arguments name its output as `road` wants
  // (output.path() by name), and keeps the output only when it is whole.
  // Returns the exit status.
  int runInto(const std::string &program, const std::vector<std::string> &arguments,
              base::PendingFile &output, Road road, Errors errors = Errors::ByStatus,
              const Verdict &verdict = {}) const;
  // Creates `output` for `finalPath`, refusing when it would replace `input`
  // itself. `suffix`: the extension the real program insists on.
  int prepare(base::PendingFile &output, const std::string &finalPath,
              const std::string &input = {}, const std::string &suffix = {}) const;
  // Keeps the finished output under its final name; an exit status.
  int commit(base::PendingFile &output) const;

 private:
  std::string name_;
  std::string usage_;
};

// The switches an adapter accepts: those with a value (and the values the
// option lists send) and plain flags.
struct SwitchTable {
  std::map<std::string, std::set<std::string>> valued;
  std::set<std::string> flags;
};

// Reads words[from..to) as switches of `table`, each at most once, into
// `switches`. An empty result, or the reason the line is refused.
std::string readSwitches(const std::vector<std::string> &words, size_t from, size_t to,
                         const SwitchTable &table, std::vector<std::string> &switches);

// A path as one argument that no real program can read as an option.
std::string optionSafe(const std::string &path);
// A path for ffmpeg, which would otherwise read "a:b" as a protocol.
std::string ffmpegPath(const std::string &path);
// The command-line words after argv[0].
std::vector<std::string> wordsOf(int argc, char **argv);

}  // namespace varelune::plugins
