/*
 * Holds the exit paths that adapters share and the life of a pending output. prepare creates,
 * closes and guards the output. runInto runs the program onto it, then discards or commits it.
 * commit keeps it and releases the guard. Free helpers read switches and shape path arguments.
 */
#include "plugins/common/adapter.h"

#include <cstdio>

#include "platform/base/damagedsource.h"
#include "plugins/common/process.h"

namespace varelune::plugins {

int Adapter::refuse(const std::string &why) const {
  std::fprintf(stderr, "%s: %s\nusage:\n%s", name_.c_str(), why.c_str(), usage_.c_str());
  return 2;
}

int Adapter::fail(const std::string &why) const {
  std::fprintf(stderr, "%s: %s\n", name_.c_str(), why.c_str());
  return 1;
}

int Adapter::damaged(const std::string &why) const {
  std::fprintf(stderr, "%s: the source is damaged: %s\n", name_.c_str(), why.c_str());
  return base::kExitSourceDamaged;
}

int Adapter::prepare(PendingFile &output, const std::string &finalPath, const std::string &input,
                     const std::string &suffix) const {
  if (!input.empty() && base::isSameFile(input, finalPath))
    return fail("refusing to write over the input file " + input);
  if (const Status created = output.create(finalPath, suffix); !created)
    return fail(created.message);
  // The real program, or the road that carries its output, writes the
  // file by its name.
  if (const Status closed = output.close(); !closed) return fail(closed.message);
  guardOutput(output.path());
  return 0;
}

int Adapter::commit(PendingFile &output) const {
  const Status kept = output.commit();
  releaseOutputGuard();
  return kept ? 0 : fail(kept.message);
}

int Adapter::runInto(const std::string &program, const std::vector<std::string> &arguments,
                     PendingFile &output, Road road, Errors errors, const Verdict &verdict) const {
  RealProgram real(name_, program, arguments);
  if (errors == Errors::Fail) real.failOnReportedErrors();
  int status = runOnRoad(name_, real, road, output);
  // The verdict sees the program's status and may overrule it either way: returning 0 for a status
  // of 1 keeps the output.
  if (verdict) status = verdict(status);
  if (status != 0) {
    output.discard();
    releaseOutputGuard();
    return status;
  }
  return commit(output);
}

std::string readSwitches(const std::vector<std::string> &words, size_t from, size_t to,
                         const SwitchTable &table, std::vector<std::string> &switches) {
  std::set<std::string> seen;
  for (size_t i = from; i < to; ++i) {
    const std::string &word = words[i];
    // Only switch words enter the set, not the values consumed after them. The repeat check also
    // runs before the table lookup, so an unknown word given twice is reported as given twice.
    if (!seen.insert(word).second) return "switch given twice: " + word;
    if (table.flags.count(word)) {
      switches.push_back(word);
      continue;
    }
    const auto valued = table.valued.find(word);
    // A valued switch needs a following word inside the range and in its allowed set. With valued
    // {"-f": {"wav"}}, "-f wav" is accepted, while "-f mp3" or a trailing "-f" is refused.
    if (valued == table.valued.end() || i + 1 >= to || !valued->second.count(words[i + 1]))
      return "unexpected switch: " + word;
    switches.push_back(word);
    switches.push_back(words[++i]);
  }
  return {};
}

std::string optionSafe(const std::string &path) {
  // "-x.wav" becomes "./-x.wav"; an empty path stays empty.
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

std::string ffmpegPath(const std::string &path) {
  return "file:" + path;
}

std::vector<std::string> wordsOf(int argc, char **argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace varelune::plugins
