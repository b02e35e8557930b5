#include "common/process.h"

namespace varelune {

ExitStatus RunAndWait(const CommandLine &commandLine) {
  return runAndWait(commandLine, SpawnOptions{});
}

}  // namespace varelune
