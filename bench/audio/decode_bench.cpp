// Decoding speed of Bass.Dll against FFmpeg's own command-line decoder, on
// ten-minute FLAC and MP3 files made here. Prints each time and the ratio
// (layer / ffmpeg); below 1.10 is the goal. Not a test: run it by hand.
//   bench_audio_decode [folder for the files]

#include "platform/audio/bass.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with stdout (and stderr) on /dev/null; its exit status.
int run(const std::vector<std::string> &argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool makeFile(const std::string &path, const std::vector<std::string> &codec) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && info.st_size > 0) return true;
  std::vector<std::string> argv = {"ffmpeg",
                                   "-v",
                                   "error",
                                   "-y",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "anoisesrc=d=600:c=pink:r=44100:a=0.2",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "sine=f=440:d=600:r=44100",
                                   "-filter_complex",
                                   "[0][1]amix=inputs=2,aformat=channel_layouts=stereo"};
  argv.insert(argv.end(), codec.begin(), codec.end());
  argv.push_back(path);
  return run(argv) == 0;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double layerDecode(const std::string &path, unsigned long long *bytes) {
  std::vector<char> buffer(262144);
  const auto start = Clock::now();
  const HSTREAM stream =
      BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!stream) return -1;
  *bytes = 0;
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == BASS_DWORD_ERROR) break;
    *bytes += got;
  }
  return seconds(Clock::now() - start);
}

double ffmpegDecode(const std::string &path) {
  const auto start = Clock::now();
  if (run({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"}) != 0) return -1;
  return seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const struct {
    const char *name;
    std::vector<std::string> codec;
  } files[] = {{"varelune-bench-10min.flac", {"-c:a", "flac"}},
               {"varelune-bench-10min.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}}};
  int worst = 0;
  for (const auto &f : files) {
    const std::string path = folder + "/" + f.name;
    if (!makeFile(path, f.codec)) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      return 2;
    }
    double layer = 1e9, reference = 1e9;
    unsigned long long bytes = 0;
    for (int round = 0; round < 3; ++round) {  // best of three, alternating
      const double l = layerDecode(path, &bytes);
      const double r = ffmpegDecode(path);
      if (l < 0 || r < 0) return 2;
      layer = std::min(layer, l);
      reference = std::min(reference, r);
    }
    const double ratio = layer / reference;
    std::printf("%-28s %12llu bytes  layer %.3f s  ffmpeg %.3f s  ratio %.2f\n", f.name, bytes,
                layer, reference, ratio);
    if (ratio > 1.10) worst = 1;
  }
  return worst;
}
