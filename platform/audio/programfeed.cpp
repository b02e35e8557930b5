#include "platform/audio/programfeed.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace varelune::audio {

namespace {

struct WaitProc {
  VARELUNE_WAITPROC *proc = nullptr;
  void *user = nullptr;
};
// Per thread: the window's thread serves its events, the library's own
// playback thread simply waits.
thread_local WaitProc t_wait;

// How often a wait calls the wait proc.
constexpr std::chrono::milliseconds kWaitStep{10};

// What the WAV stream's header may take before its samples.
constexpr std::size_t kMostHeaderBytes = 1 << 16;

// The pipe's buffer: the program writes on while a large block is read.
constexpr int kPipeBytes = 1 << 20;

// The flac program; the environment may name another (a test's stand-in).
std::string flacProgram() {
  const char *named = std::getenv("VARELUNE_FLAC_DECODER");
  return named && *named ? named : VARELUNE_FLAC_PROGRAM;
}

std::uint32_t le32(const std::uint8_t *bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}
std::uint16_t le16(const std::uint8_t *bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Serves the thread's wait proc at most every kWaitStep: false when it
// gives the wait up.
class Waiter {
 public:
  bool serve(bool timedOut) {
    if (!t_wait.proc) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!timedOut && now - last_ < kWaitStep) return true;
    last_ = now;
    return t_wait.proc(t_wait.user) != FALSE;
  }
  int timeoutMs() const { return t_wait.proc ? static_cast<int>(kWaitStep.count()) : -1; }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

void setWaitProc(VARELUNE_WAITPROC *proc, void *user) {
  t_wait = {proc, user};
}

ProgramSource::ProgramSource(std::string path, const FlacStreamInfo &info, Depth depth)
    : path_(std::move(path)), info_(info), depth_(depth) {
  format_.rate = info.rate;
  format_.channels = info.channels;
  format_.sourceBits = info.bits;
  // Deeper samples arrive left-aligned in 32 bits, as FFmpeg gives them.
  format_.bits = depth == Depth::Source ? 32 : 16;
  lengthBytes_ = info.samples * static_cast<std::uint64_t>(format_.frameBytes());
}

ProgramSource::~ProgramSource() {
  stop();
}

std::unique_ptr<ProgramSource> ProgramSource::open(const std::string &path,
                                                   const FlacStreamInfo &info, Depth depth,
                                                   int *error) {
  *error = BASS_ERROR_FORMAT;
  if (info.rate <= 0 || info.channels <= 0 || info.bits <= 24) return nullptr;
  std::unique_ptr<ProgramSource> source(new ProgramSource(path, info, depth));
  if (!source->start(error)) return nullptr;
  *error = BASS_OK;
  return source;
}

bool ProgramSource::start(int *error) {
  // A name that begins with "-" must not be read as a switch.
  const std::string file = !path_.empty() && path_[0] == '-' ? "./" + path_ : path_;
  SpawnOptions options;
  options.output = SpawnOptions::Output::Pipe;
  child_ = spawnProcess({flacProgram(), "-d", "-c", "-s", file}, options);
  if (!child_.valid()) {
    *error = BASS_ERROR_FILEOPEN;
    return false;
  }
  ::fcntl(child_.outputFd(), F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only costs time
  signature_ = signing_ ? FlacSignature::of(info_) : nullptr;
  deliveredFrames_ = 0;
  position_ = 0;
  ended_ = damaged_ = abandoned_ = false;
  if (readHeader(error)) return true;
  stop();
  return false;
}

// RIFF/WAVE, then chunks up to "data": its "fmt " must be the file's own
// format, as 32-bit integer samples.
bool ProgramSource::readHeader(int *error) {
  std::uint8_t head[12];
  const std::size_t got = readFully(head, sizeof head);
  if (abandoned_) {
    *error = BASS_ERROR_FILEOPEN;
    return false;
  }
  if (got == 0) {
    // A FLAC whose first frame fails, or that the program refuses.
    *error = BASS_ERROR_DAMAGED;
    return false;
  }
  if (got < sizeof head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4))
    return false;
  bool formatSeen = false;
  std::size_t taken = sizeof head;
  while (taken < kMostHeaderBytes) {
    std::uint8_t chunk[8];
    if (readFully(chunk, sizeof chunk) < sizeof chunk) return false;
    const std::uint32_t size = le32(chunk + 4);
    taken += sizeof chunk;
    if (std::memcmp(chunk, "data", 4) == 0) return formatSeen;
    const std::size_t body = size + (size & 1);
    if (body > kMostHeaderBytes - taken) return false;
    std::vector<std::uint8_t> bytes(body);
    if (readFully(bytes.data(), body) < body) return false;
    taken += body;
    if (std::memcmp(chunk, "fmt ", 4) != 0) continue;
    if (size < 16) return false;
    const std::uint16_t tag = le16(bytes.data());
    formatSeen = (tag == 1 || tag == 0xFFFE) && le16(bytes.data() + 2) == info_.channels &&
                 static_cast<int>(le32(bytes.data() + 4)) == info_.rate &&
                 le16(bytes.data() + 14) == 32;
    if (!formatSeen) return false;
  }
  return false;
}

long ProgramSource::readSome(std::uint8_t *out, std::size_t size) {
  const int fd = child_.outputFd();
  Waiter waiter;
  // Nothing to serve: the read itself waits.
  while (!t_wait.proc) {
    const ssize_t got = ::read(fd, out, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, waiter.timeoutMs());
    if (polled < 0 && errno != EINTR) return -1;
    if (!waiter.serve(polled == 0)) {
      giveUp();
      return -1;
    }
    if (polled <= 0) continue;
    const ssize_t got = ::read(fd, out, size);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

std::size_t ProgramSource::readFully(std::uint8_t *out, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const long got = readSome(out + filled, size - filled);
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::size_t ProgramSource::read(std::uint8_t *out, std::size_t bytes) {
  const std::size_t frameBytes = static_cast<std::size_t>(format_.frameBytes());
  std::size_t frames = bytes / frameBytes;
  if (info_.samples > 0) frames = std::min<std::uint64_t>(frames, info_.samples - deliveredFrames_);
  if (ended_ || frames == 0) return 0;
  const std::size_t samples = frames * static_cast<std::size_t>(format_.channels);
  // The program's 32-bit samples: into the caller's buffer, or on their
  // way to 16 bits.
  std::uint8_t *wide = out;
  if (format_.bits == 16) {
    if (wide_.size() < samples * 4) wide_.resize(samples * 4);
    wide = wide_.data();
  }
  const std::size_t got = readFully(wide, samples * 4);
  if (abandoned_) return 0;
  const std::size_t whole = got / (static_cast<std::size_t>(format_.channels) * 4);
  const auto *values = reinterpret_cast<const std::int32_t *>(wide);
  if (signature_) signature_->addLeftAligned(values, whole * format_.channels);
  if (format_.bits == 16) {
    auto *narrow = reinterpret_cast<std::int16_t *>(out);
    for (std::size_t i = 0; i < whole * format_.channels; ++i)
      narrow[i] = static_cast<std::int16_t>(values[i] >> 16);
  }
  deliveredFrames_ += whole;
  // Part of a frame at the end: the output was cut.
  if (got != whole * static_cast<std::size_t>(format_.channels) * 4) {
    stop();
    markDamaged();
  }
  if (got < samples * 4 || deliveredFrames_ == info_.samples) finish();
  if (damaged_) return 0;
  position_ += whole * frameBytes;
  return whole * frameBytes;
}

void ProgramSource::finish() {
  if (ended_) return;
  ended_ = true;
  // More than the file states is no more its audio.
  std::uint8_t scratch[4096];
  bool more = false;
  for (long got; (got = readSome(scratch, sizeof scratch)) > 0;) more = true;
  if (abandoned_) return;
  // The program's end, the window served meanwhile.
  std::optional<ExitStatus> status;
  Waiter waiter;
  while (!(status = child_.pollExit())) {
    if (!waiter.serve(false)) {
      giveUp();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool counted = info_.samples > 0;
  bool whole = !more && (!counted || deliveredFrames_ == info_.samples);
  if (whole && signing_) {
    whole = signature_ ? signature_->matches() : info_.hasMd5();
  } else if (whole && !status->succeeded()) {
    // The program failed after the last stated sample: at what follows the
    // audio (a tag), or at its signature. It stops before a frame that
    // fails its check, so the count is whole; the signature decides.
    whole = counted && (!info_.hasMd5() || signatureHolds());
  }
  if (abandoned_) return;
  if (!whole) markDamaged();
}

bool ProgramSource::signatureHolds() {
  ProgramSource pass(path_, info_, Depth::Source);
  pass.signing_ = true;
  int error = 0;
  bool whole = pass.start(&error);
  std::vector<std::uint8_t> block(1 << 18);
  while (whole && !pass.atEnd()) pass.read(block.data(), block.size());
  whole = whole && !pass.failed();
  if (pass.abandoned_) giveUp();
  return whole;
}

void ProgramSource::markDamaged() {
  damaged_ = true;
  ended_ = true;
}

void ProgramSource::giveUp() {
  abandoned_ = true;
  ended_ = true;
  stop();
}

void ProgramSource::stop() {
  // A decoder writes no file: it may simply be ended.
  if (child_.valid() && !child_.pollExit()) ::kill(child_.pid(), SIGKILL);
  child_ = ChildProcess();
}

bool ProgramSource::seek(std::uint64_t bytes) {
  if (bytes < position_) {
    stop();
    int error = 0;
    if (!start(&error)) {
      ended_ = true;
      return false;
    }
  }
  std::vector<std::uint8_t> scratch(1 << 16);
  while (position_ < bytes && !ended_) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes - position_, scratch.size()));
    if (read(scratch.data(), want) == 0) break;
  }
  return position_ == bytes;
}

}  // namespace varelune::audio
