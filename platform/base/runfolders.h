#pragma once

#include <string>
#include <vector>

namespace varelune::base {

// The output folders of the last run of each window, so that the next start
// sweeps what a hard end left there (platform/base/leftovers.h) without
// waiting for the next run into that folder. One small file in the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share): varelune/last-run-folders,
// a line per window.
enum class RunWindow { Main, Rip };

// The file's path; empty when there is no home to keep it in.
std::string runFoldersFile();
// Remembers `folder` (made absolute) as the one `window` last ran into;
// best effort: a folder that cannot be remembered is swept by its next run.
void rememberRunFolder(RunWindow window, const std::string &folder);
// The folders remembered, without repeats.
std::vector<std::string> rememberedRunFolders();
// Sweeps every remembered folder now; how many names were removed.
int sweepRememberedRunFolders();
// The same on a thread of its own, the file read there too, so that the
// start waits for none of it.
void sweepRememberedRunFoldersInBackground();

}  // namespace varelune::base
