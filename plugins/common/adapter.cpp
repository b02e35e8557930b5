#include "plugins/common/adapter.h"

#include <cstdio>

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

int Adapter::prepare(PendingOutput &output, const std::string &input) const {
  if (!input.empty() && sameFile(input, output.finalPath()))
    return fail("refusing to write over the input file " + input);
  std::string error;
  if (!output.create(error)) return fail(error);
  return 0;
}

int Adapter::runInto(const std::string &program, const std::vector<std::string> &arguments,
                     PendingOutput &output) const {
  const int status = runProgram(name_, program, arguments);
  if (status != 0) {
    output.discard();
    return status;
  }
  std::string error;
  if (!output.commit(error)) return fail(error);
  return 0;
}

std::string optionSafe(const std::string &path) {
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

std::string ffmpegPath(const std::string &path) {
  return "file:" + path;
}

bool oneOf(const std::string &value, std::initializer_list<const char *> allowed) {
  for (const char *candidate : allowed)
    if (value == candidate) return true;
  return false;
}

std::vector<std::string> wordsOf(int argc, char **argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace varelune::plugins
