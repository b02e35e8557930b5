/*
 * Encoder launching: spawn with a commit token, then allow the commit only once the child really
 * started.
 */
#include "common/process.h"

namespace varelune {

ExitStatus RunAndWait(const CommandLine &commandLine) {
  return runAndWait(commandLine, SpawnOptions{});
}

ChildProcess startFileEncoder(const CommandLine &commandLine, ExitStatus *failure) {
  SpawnOptions options;
  options.commitToken = true;
  ChildProcess child = spawnProcess(commandLine, options, failure);
  // An invalid child is handed back untouched, with failure already set by spawnProcess.
  if (child.valid()) child.allowCommit();
  return child;
}

ExitStatus runFileEncoderAndWait(const CommandLine &commandLine) {
  ExitStatus failure;
  ChildProcess child = startFileEncoder(commandLine, &failure);
  // When the start failed, the status spawnProcess wrote is returned without waiting.
  return child.valid() ? child.waitForExit() : failure;
}

}  // namespace varelune
