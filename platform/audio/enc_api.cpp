// The entry points of BassEnc.Dll: encoders on standard input and WMA files.

#include "platform/audio/bassenc.h"
#include "platform/audio/lasterror.h"
#include "platform/audio/pipeencoder.h"
#include "platform/audio/tap.h"
#include "platform/audio/waveheader.h"
#include "platform/audio/wmaencoder.h"

#include <cerrno>
#include <map>
#include <unordered_map>

using namespace varelune::audio;

namespace {

using PipeRef = std::shared_ptr<PipeEncoder>;

// Exit codes of finished encoders, kept for a while after the stop.
constexpr std::size_t kKeptExitCodes = 1024;

// Guards the live encoder table and the kept exit codes. Every caller in this file lets it go
// before calling a pipe's finish or active, or the stream's RemoveTap, so a slow encoder never
// holds up the table.
std::mutex tableMutex;
// Also guards wmaEncoders(). Because withWma keeps it for the whole operation, work on any WMA
// encoder waits for work on every other one.
std::mutex wmaMutex;  // WMA encoders: held while a block is encoded
// The tables are allocated once and never deleted, so no destructor runs on them at exit and they
// stay usable while other static objects are torn down.
std::unordered_map<HENCODE, PipeRef> &pipes() {
  static auto *live = new std::unordered_map<HENCODE, PipeRef>;
  return *live;
}
// Ordered by handle: trimming erases begin(), so once more than kKeptExitCodes codes are kept, the
// lowest handles are dropped first.
std::map<HENCODE, int> &exitCodes() {
  static auto *kept = new std::map<HENCODE, int>;
  return *kept;
}
std::unordered_map<HWMENCODE, std::unique_ptr<WmaEncoder>> &wmaEncoders() {
  static auto *live = new std::unordered_map<HWMENCODE, std::unique_ptr<WmaEncoder>>;
  return *live;
}

// Removes the handle's entry under the lock and hands back its reference. A second taker of the
// same handle gets nullptr, as does an unknown handle.
PipeRef takePipe(HENCODE handle) {
  std::lock_guard lock(tableMutex);
  const auto it = pipes().find(handle);
  if (it == pipes().end()) return nullptr;
  PipeRef pipe = std::move(it->second);
  pipes().erase(it);
  return pipe;
}

// The encoder is finished outside the lock, and only then is its exit code stored under its handle
// for BASS_Encode_GetExitCode.
void finishPipe(const PipeRef &pipe, bool keep) {
  const int code = pipe->finish(keep);
  std::lock_guard lock(tableMutex);
  exitCodes()[pipe->handle] = code;
  while (exitCodes().size() > kKeptExitCodes) exitCodes().erase(exitCodes().begin());
}

// The stream's side of an encoder: a strong reference per tap.
void tapWrite(void *context, const void *data, DWORD length) {
  (*static_cast<PipeRef *>(context))->write(data, length);
}
// The stream has ended: the reference is copied first so the encoder outlives the tap's own
// reference. It leaves the table and is finished with its output kept.
void tapEnd(void *context) {
  const PipeRef pipe = *static_cast<PipeRef *>(context);
  takePipe(pipe->handle);
  finishPipe(pipe, true);
}
// Frees the heap reference that BASS_Encode_Start handed to the tap; the encoder itself lives on
// while the table or a caller still holds it.
void tapRelease(void *context) {
  delete static_cast<PipeRef *>(context);
}
// Passes the stream's report of damaged input on to the encoder.
void tapDamaged(void *context) {
  (*static_cast<PipeRef *>(context))->inputDamaged();
}

// The tap is removed from the stream before the encoder is finished. keep is true from
// BASS_Encode_Stop and false from VareluneBass_EncodeAbandon.
void stopPipe(const PipeRef &pipe, bool keep) {
  VareluneBass_RemoveTap(pipe->channel, pipe->handle);
  finishPipe(pipe, keep);
}

// Moves every encoder of the channel out of the table under one lock; erase hands back the next
// iterator, so the walk continues past removed entries.
std::vector<PipeRef> takePipesOf(DWORD channel) {
  std::vector<PipeRef> found;
  std::lock_guard lock(tableMutex);
  for (auto it = pipes().begin(); it != pipes().end();) {
    if (it->second->channel == channel) {
      found.push_back(std::move(it->second));
      it = pipes().erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

// An encoder by its handle, or every encoder of a stream.
BOOL endPipes(DWORD handle, bool keep) {
  // The handle is tried as an encoder first. Only when no encoder has it is it taken as a stream,
  // and all of that stream's encoders stop. For example, stream 7 with two encoders stops both and
  // returns TRUE; stream 7 with none fails with BASS_ERROR_HANDLE.
  if (const PipeRef pipe = takePipe(handle)) {
    stopPipe(pipe, keep);
    return succeed(TRUE);
  }
  const std::vector<PipeRef> ofChannel = takePipesOf(handle);
  for (const PipeRef &pipe : ofChannel) stopPipe(pipe, keep);
  return ofChannel.empty() ? fail(BASS_ERROR_HANDLE, FALSE) : succeed(TRUE);
}

}  // namespace

extern "C" {

// Steps run in this order: check the stream, copy the arguments, start the process, write the WAV
// header, enter the encoder in the table, then attach the tap. From that point the stream feeds
// it.
HENCODE BASS_Encode_Start(DWORD handle, const char *const *argv, DWORD flags, ENCODEPROC *proc,
                          void *user) {
  VareluneStreamFormat format{};
  if (handle == 0 || !VareluneBass_GetFormat(handle, &format))
    return fail(BASS_ERROR_HANDLE, HENCODE{0});
  // argv is a list ended by a null pointer whose first entry, the program, must be non-empty.
  if (!argv || !argv[0] || !argv[0][0]) return fail(BASS_ERROR_ILLPARAM, HENCODE{0});
  std::vector<std::string> arguments;
  for (const char *const *arg = argv; *arg; ++arg) arguments.emplace_back(*arg);

  const HENCODE encoder = VareluneBass_NewHandle();
  auto pipe = std::make_shared<PipeEncoder>(encoder, handle);
  if (!pipe->start(arguments, proc, user)) return fail(BASS_ERROR_CREATE, HENCODE{0});
  // Unless BASS_ENCODE_NOHEAD is given, the encoder first receives a WAV header built from the
  // stream's rate, channels, depth and remaining length.
  if (!(flags & BASS_ENCODE_NOHEAD)) {
    const auto header =
        makeWaveHeader(format.freq, format.chans, format.bits, format.remaining, format.exact);
    pipe->write(header.data(), header.size());
  }
  {
    // Entered before the tap exists, so a tapEnd or a Stop that comes as soon as the tap is live
    // already finds it in the table.
    std::lock_guard lock(tableMutex);
    pipes().emplace(encoder, pipe);
  }
  // The tap's context is its own heap copy of the reference, which tapRelease deletes.
  const VareluneBassTap tap{encoder, new PipeRef(pipe), tapWrite, tapEnd, tapRelease, tapDamaged};
  // The tap never took the context, so it is released here. The encoder then leaves the table and
  // is finished without keeping its output.
  if (!VareluneBass_AddTap(handle, &tap)) {  // the stream went meanwhile
    tapRelease(tap.context);
    takePipe(encoder);
    finishPipe(pipe, false);
    return fail(BASS_ERROR_HANDLE, HENCODE{0});
  }
  return succeed(encoder);
}

BOOL BASS_Encode_Stop(DWORD handle) {
  return endPipes(handle, true);
}

BOOL VareluneBass_EncodeAbandon(DWORD handle) {
  return endPipes(handle, false);
}

// Candidates are gathered under the lock, and active() is asked outside it. An unknown handle is
// not an error; it reports stopped.
DWORD BASS_Encode_IsActive(DWORD handle) {
  std::vector<PipeRef> candidates;
  {
    std::lock_guard lock(tableMutex);
    for (const auto &entry : pipes())
      if (entry.first == handle || entry.second->channel == handle)
        candidates.push_back(entry.second);
  }
  for (const PipeRef &pipe : candidates)
    if (pipe->active()) return succeed(DWORD{BASS_ACTIVE_PLAYING});
  return succeed(DWORD{BASS_ACTIVE_STOPPED});
}

// Only encoders that have been finished have a code here, and only until trimming drops them. code
// may be null to test the handle alone.
BOOL BASS_Encode_GetExitCode(HENCODE handle, int *code) {
  std::lock_guard lock(tableMutex);
  const auto it = exitCodes().find(handle);
  if (it == exitCodes().end()) return fail(BASS_ERROR_HANDLE, FALSE);
  if (code) *code = it->second;
  return succeed(TRUE);
}

// An empty or null path fails before any encoder is made; otherwise the error WmaEncoder::open
// reports is passed on unchanged.
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate,
                                  const char *file) {
  if (!file || !*file) return fail(BASS_ERROR_FILEOPEN, HWMENCODE{0});
  DWORD error = 0;
  std::unique_ptr<WmaEncoder> encoder = WmaEncoder::open(freq, chans, flags, bitrate, file, &error);
  if (!encoder) return fail(error, HWMENCODE{0});
  const HWMENCODE handle = VareluneBass_NewHandle();
  std::lock_guard lock(wmaMutex);
  wmaEncoders().emplace(handle, std::move(encoder));
  return succeed(handle);
}

}  // extern "C"

namespace {

// Runs an operation on a live WMA encoder; a stale or foreign handle fails.
template <typename Operation>
BOOL withWma(HWMENCODE handle, Operation operation) {
  // The lock is held for the whole operation, so an encoder cannot be closed while it encodes. A
  // false result from the operation becomes BASS_ERROR_WRITE.
  std::lock_guard lock(wmaMutex);
  const auto it = wmaEncoders().find(handle);
  if (it == wmaEncoders().end()) return fail(BASS_ERROR_HANDLE, FALSE);
  return operation(*it->second) ? succeed(TRUE) : fail(BASS_ERROR_WRITE, FALSE);
}

}  // namespace

extern "C" {

BOOL BASS_WMA_EncodeSetInput(HWMENCODE handle, DWORD freq, DWORD chans, DWORD flags) {
  return withWma(handle, [&](WmaEncoder &e) { return e.setInput(freq, chans, flags); });
}

BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char *tag, const char *text) {
  return withWma(handle, [&](WmaEncoder &e) { return e.setTag(tag, text); });
}

BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void *buffer, DWORD length) {
  // A null buffer is allowed only with a length of zero.
  if (!buffer && length) return fail(BASS_ERROR_ILLPARAM, FALSE);
  return withWma(handle, [&](WmaEncoder &e) { return e.write(buffer, length); });
}

// The encoder leaves the table under the lock but is closed outside it. The handle is therefore
// gone even when close fails, and close does not hold up other WMA calls.
BOOL BASS_WMA_EncodeClose(HWMENCODE handle) {
  std::unique_ptr<WmaEncoder> encoder;
  {
    std::lock_guard lock(wmaMutex);
    const auto it = wmaEncoders().find(handle);
    if (it == wmaEncoders().end()) return fail(BASS_ERROR_HANDLE, FALSE);
    encoder = std::move(it->second);
    wmaEncoders().erase(it);
  }
  return encoder->close() ? succeed(TRUE) : fail(BASS_ERROR_WRITE, FALSE);
}

}  // extern "C"
