// The entry points of Bass.Dll.

#include "platform/audio/bass.h"
#include "platform/audio/fft.h"
#include "platform/audio/lasterror.h"
#include "platform/audio/output.h"
#include "platform/audio/playback.h"
#include "platform/audio/programfeed.h"
#include "platform/audio/stream.h"
#include "platform/audio/tap.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace varelune::audio;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Memory streams are refused. Only a path is opened, as a char string, and the flags pass through
// to streams::open unchanged.
HSTREAM openFile(BOOL mem, const void *file, DWORD flags) {
  if (mem) return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});  // files only
  return streams::open(static_cast<const char *>(file), flags);
}

// An ended or stopped auto-free stream is freed once that is reported.
void reportEnd(const std::shared_ptr<Stream> &stream) {
  // Only auto-free streams are touched; any other stream stays in its ended or stopped state until
  // the caller frees it.
  if (stream->autoFree()) streams::free(stream->handle);
}

// 256 magnitudes: of what is being heard, or of the next 512 frames of a
// decode stream (which they use up, as any read does).
DWORD spectrumOf(const std::shared_ptr<Stream> &stream, float *out) {
  // The stream's lock is held across the check, the read and the transform, so no other call on
  // this stream moves its position in between.
  Lock lock(stream->mutex);
  // Only 16-bit PCM is transformed; any other width fails with BASS_ERROR_FORMAT before anything
  // is read.
  if (stream->format().bits != 16) return fail(BASS_ERROR_FORMAT, BASS_DWORD_ERROR);
  if (stream->decodeOnly()) {
    if (stream->state != Stream::State::Active) return fail(BASS_ERROR_ENDED, BASS_DWORD_ERROR);
    const int channels = stream->format().channels;
    // The buffer is zero-filled first, so a read that comes up short near the end leaves silence
    // in the tail. For stereo it holds kFftPoints × 2 samples, read as kFftPoints × 4 bytes.
    std::vector<std::int16_t> frames(kFftPoints * static_cast<std::size_t>(channels), 0);
    stream->read(frames.data(), static_cast<DWORD>(frames.size() * 2));
    float mono[kFftPoints];
    // Channels are folded into one signal before the transform, so a stereo stream yields one set
    // of magnitudes, not one per channel.
    mixToMono(frames.data(), channels, mono);
    fftMagnitudes(mono, out);
  } else if (!playback::spectrum(*stream, out)) {
    return fail(BASS_ERROR_ENDED, BASS_DWORD_ERROR);
  }
  // The result is the byte count written to out: kFftBins floats.
  return succeed(static_cast<DWORD>(kFftBins * sizeof(float)));
}

std::mutex hookMutex;
std::vector<void (*)(void)> &freeHooks() {
  // The vector is allocated once and never deleted, so no destructor runs at exit. Being a
  // function-local static, it is built on first use, so a hook registered from another file's
  // static initialiser finds it ready whatever the initialisation order.
  static auto *hooks = new std::vector<void (*)(void)>;
  return *hooks;
}

void runFreeHooks() {
  std::vector<void (*)(void)> hooks;
  {
    std::lock_guard lock(hookMutex);
    // The list is copied under the lock and the hooks run after the lock is released. A hook may
    // therefore call VareluneBass_OnFree itself without deadlocking on this non-recursive mutex; a
    // hook added that way first runs at the next BASS_Free.
    hooks = freeHooks();
  }
  for (auto hook : hooks) hook();
}

}  // namespace

extern "C" {

DWORD BASS_GetVersion(void) {
  return BASS_VERSION;
}

DWORD BASS_ErrorGetCode(void) {
  return lastError();
}

// The last three arguments are ignored; only device and rate reach output::init.
BOOL BASS_Init(int device, DWORD freq, DWORD, void *, const void *) {
  return output::init(device, freq) ? TRUE : FALSE;
}

BOOL BASS_Stop(void) {
  return output::stop() ? TRUE : FALSE;
}

BOOL BASS_Free(void) {
  // Streams are freed first, then playback is shut down, then the registered hooks run (the CD
  // library unlocks its doors there). Only the result of closing the output decides the return
  // value.
  streams::freeAll();
  playback::shutdown();
  runFreeHooks();
  return output::close() ? TRUE : FALSE;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD, QWORD, DWORD flags) {
  return openFile(mem, file, flags);
}

// The file-based create calls share openFile, so FLAC and WMA files take the same streams::open
// path as any other file.
HSTREAM BASS_FLAC_StreamCreateFile(BOOL mem, const void *file, QWORD, QWORD, DWORD flags) {
  return openFile(mem, file, flags);
}

HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void *file, QWORD, QWORD, DWORD flags) {
  return openFile(mem, file, flags);
}

HSTREAM BASS_OFR_StreamCreateFile(const char *, DWORD) {
  return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});  // no OptimFROG decoder on this system
}

// These format-specific openers take a path directly and have no memory mode, so they skip
// openFile's check.
HSTREAM BASS_AAC_StreamCreateFile(const char *file, DWORD flags) {
  return streams::open(file, flags);
}

HSTREAM BASS_MP4_StreamCreateFile(const char *file, DWORD flags) {
  return streams::open(file, flags);
}

HSTREAM BASS_MPC_StreamCreateFile(const char *file, DWORD flags) {
  return streams::open(file, flags);
}

HSTREAM BASS_APE_StreamCreateFile(const char *file, DWORD flags) {
  return streams::open(file, flags);
}

BOOL BASS_StreamFree(HSTREAM handle) {
  return streams::free(handle) ? succeed(TRUE) : fail(BASS_ERROR_HANDLE, FALSE);
}

QWORD BASS_StreamGetLength(DWORD handle) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, BASS_QWORD_ERROR);
  Lock lock(stream->mutex);
  return succeed(stream->length);
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  if (!info) return fail(BASS_ERROR_ILLPARAM, FALSE);
  const PcmFormat &format = stream->format();
  info->freq = static_cast<DWORD>(format.rate);
  info->chans = static_cast<DWORD>(format.channels);
  // The stored flags' 8-bit bit is replaced by the decoded format's. A stream created with
  // BASS_SAMPLE_8BITS whose format has 16 bits reports the bit cleared; an 8-bit format reports it
  // set either way.
  info->flags = (stream->flags & ~DWORD{BASS_SAMPLE_8BITS}) |
                (format.bits == 8 ? DWORD{BASS_SAMPLE_8BITS} : 0);
  // origres is the source's own resolution, which can differ from bits, the resolution actually
  // delivered.
  info->origres = static_cast<DWORD>(format.sourceBits);
  info->bits = static_cast<DWORD>(format.bits);
  return succeed(TRUE);
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD *freq, DWORD *volume, int *pan) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  // Each out pointer may be null; only those given are filled, and freq always reports the
  // format's rate.
  if (freq) *freq = static_cast<DWORD>(stream->format().rate);
  if (volume) *volume = stream->volume;
  if (pan) *pan = stream->pan;
  return succeed(TRUE);
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  // The rate of a decode stream is the source's: only -1 (keep) or that rate.
  if (freq != -1 && freq != 0 && freq != stream->format().rate)
    return fail(BASS_ERROR_NOTAVAIL, FALSE);
  // A freq of 0 also passes the check above. Volume -1 and pan -101 mean keep the current value.
  // Otherwise volume must lie in 0..100 and pan in -100..100, all checked before the lock, so a
  // rejected call changes nothing.
  if (volume != -1 && (volume < 0 || volume > 100)) return fail(BASS_ERROR_ILLPARAM, FALSE);
  if (pan != -101 && (pan < -100 || pan > 100)) return fail(BASS_ERROR_ILLPARAM, FALSE);
  Lock lock(stream->mutex);
  const DWORD oldVolume = stream->volume;
  const int oldPan = stream->pan;
  if (volume != -1) stream->volume = static_cast<DWORD>(volume);
  if (pan != -101) stream->pan = pan;
  // Retuning happens only on a real change. Volume 50 on a stream already at 50, with pan -101,
  // does no retune.
  if (stream->volume != oldVolume || stream->pan != oldPan) playback::retune(*stream);
  return succeed(TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  const auto stream = streams::find(handle);
  // An unknown handle is not an error: it answers BASS_ACTIVE_STOPPED with success, as an
  // auto-freed stream also does once its end was reported.
  if (!stream) return succeed(DWORD{BASS_ACTIVE_STOPPED});
  bool ended = false;
  {
    Lock lock(stream->mutex);
    if (!stream->decodeOnly()) {
      // A playing stream counts as active only while its state is Active and it has a voice;
      // paused or playing is then asked of playback.
      if (stream->state != Stream::State::Active || !stream->voice)
        return succeed(DWORD{BASS_ACTIVE_STOPPED});
      return succeed(playback::paused(*stream) ? DWORD{BASS_ACTIVE_PAUSED}
                                               : DWORD{BASS_ACTIVE_PLAYING});
    }
    if (stream->state == Stream::State::Active) return succeed(DWORD{BASS_ACTIVE_PLAYING});
    // A decode stream that stopped or ran out has its end reported; one already Freed does not, so
    // it is not freed a second time.
    ended = stream->state != Stream::State::Freed;
  }
  // This runs after the lock scope, so for an auto-free stream this very query frees it.
  if (ended) reportEnd(stream);
  return succeed(DWORD{BASS_ACTIVE_STOPPED});
}

DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, BASS_DWORD_ERROR);
  if (!buffer) return fail(BASS_ERROR_ILLPARAM, BASS_DWORD_ERROR);
  // The FFT flag in length is honoured for playing and decode streams alike; any other request
  // needs a decode stream.
  if (length & BASS_DATA_FFT512) return spectrumOf(stream, static_cast<float *>(buffer));
  if (!stream->decodeOnly()) return fail(BASS_ERROR_NOTAVAIL, BASS_DWORD_ERROR);
  {
    Lock lock(stream->mutex);
    if (stream->state == Stream::State::Active) {
      const DWORD got = stream->read(buffer, length);
      // The read that meets the damage says so; the stream has ended.
      if (stream->source->damaged()) return fail(stream->source->damageError(), BASS_DWORD_ERROR);
      return succeed(got);
    }
    // A Freed stream answers BASS_ERROR_HANDLE. A Stopped one falls through, has its end reported
    // and answers BASS_ERROR_ENDED; an auto-free stream is then gone for later calls.
    if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, BASS_DWORD_ERROR);
  }
  reportEnd(stream);
  return fail(BASS_ERROR_ENDED, BASS_DWORD_ERROR);
}

QWORD BASS_ChannelGetPosition(DWORD handle) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, BASS_QWORD_ERROR);
  Lock lock(stream->mutex);
  return succeed(stream->decodeOnly() ? stream->position : playback::position(*stream));
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  // A stream that is still found but already Freed is treated like an unknown handle.
  if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, FALSE);
  const bool reached = stream->decodeOnly() ? stream->seek(pos) : playback::seek(*stream, pos);
  return reached ? succeed(TRUE) : fail(BASS_ERROR_POSITION, FALSE);
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, -1.0f);
  const PcmFormat &format = stream->format();
  // Example: 44100 Hz with a 4-byte frame (16-bit stereo) gives 176400 bytes per second, so pos
  // 352800 is 2.0 s. pos is not checked against the length.
  const double perSecond = static_cast<double>(format.rate) * format.frameBytes();
  return succeed(static_cast<float>(static_cast<double>(pos) / perSecond));
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float seconds) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, BASS_QWORD_ERROR);
  // The negated test rejects negative values and NaN alike, since any comparison with NaN is
  // false.
  if (!(seconds >= 0)) return fail(BASS_ERROR_ILLPARAM, BASS_QWORD_ERROR);
  const PcmFormat &format = stream->format();
  // The result is always whole frames. 1.5 s at 44100 Hz is 66150 frames, times a 4-byte frame
  // gives 264600 bytes; 0.00001 s floors to 0.
  const auto frames = static_cast<QWORD>(std::floor(static_cast<double>(seconds) * format.rate));
  return succeed(frames * static_cast<QWORD>(format.frameBytes()));
}

BOOL BASS_ChannelStop(DWORD handle) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  {
    Lock lock(stream->mutex);
    if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, FALSE);
    // Only Active moves to Stopped; a stream already Stopped stays so, and the call still
    // succeeds.
    if (stream->state == Stream::State::Active) stream->state = Stream::State::Stopped;
  }
  // Both steps run after the lock is released; stopping an auto-free stream frees it.
  playback::stop(stream);
  reportEnd(stream);
  return succeed(TRUE);
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, HSYNC{0});
  if (!proc) return fail(BASS_ERROR_ILLPARAM, HSYNC{0});
  Lock lock(stream->mutex);
  if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, HSYNC{0});
  Sync sync;
  sync.handle = streams::newHandle();
  // The one-time bit is split off into oneTime, so type keeps only the sync kind.
  sync.type = type & ~DWORD{BASS_SYNC_ONETIME};
  sync.oneTime = (type & BASS_SYNC_ONETIME) != 0;
  sync.param = param;
  sync.proc = proc;
  sync.user = user;
  stream->syncs.push_back(sync);
  return succeed(sync.handle);
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  auto &syncs = stream->syncs;
  // Only this stream's syncs are searched; a sync handle belonging to another stream fails with
  // BASS_ERROR_HANDLE.
  for (auto it = syncs.begin(); it != syncs.end(); ++it) {
    if (it->handle == sync) {
      syncs.erase(it);
      return succeed(TRUE);
    }
  }
  return fail(BASS_ERROR_HANDLE, FALSE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  if (stream->decodeOnly()) return fail(BASS_ERROR_DECODE, FALSE);
  // Decode streams are refused before the output is checked, so they get BASS_ERROR_DECODE even
  // when BASS_Init was never called.
  if (!output::initialised()) return fail(BASS_ERROR_INIT, FALSE);
  return playback::play(stream, restart != FALSE) ? TRUE : FALSE;
}

BOOL BASS_ChannelPause(DWORD handle) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  if (stream->decodeOnly()) return fail(BASS_ERROR_DECODE, FALSE);
  return playback::pause(stream) ? TRUE : FALSE;
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, HFX{0});
  return effects::add(stream, type, priority);
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) {
  const auto stream = streams::find(handle);
  if (!stream) return fail(BASS_ERROR_HANDLE, FALSE);
  if (!effects::remove(stream, fx)) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  // After removal the stream is retuned under its lock, so the change reaches playback.
  playback::retune(*stream);
  return succeed(TRUE);
}

BOOL BASS_FXSetParameters(HFX fx, const void *params) {
  const auto effect = effects::find(fx);
  if (!effect) return fail(BASS_ERROR_HANDLE, FALSE);
  if (!params) return fail(BASS_ERROR_ILLPARAM, FALSE);
  BASS_FXPARAMEQ values;
  // Exactly sizeof(BASS_FXPARAMEQ) bytes are copied from params whatever the effect, so the
  // caller's block must be at least that large.
  std::memcpy(&values, params, sizeof values);
  if (!effect->setParameters(values)) return fail(BASS_ERROR_ILLPARAM, FALSE);
  // The effect may outlive its channel. The retune happens only if the stream is still found, and
  // the call succeeds either way.
  if (const auto stream = streams::find(effect->channel)) {
    Lock lock(stream->mutex);
    playback::retune(*stream);
  }
  return succeed(TRUE);
}

BOOL BASS_FXGetParameters(HFX fx, void *params) {
  const auto effect = effects::find(fx);
  if (!effect) return fail(BASS_ERROR_HANDLE, FALSE);
  if (!params) return fail(BASS_ERROR_ILLPARAM, FALSE);
  const BASS_FXPARAMEQ values = effect->parameters();
  // The same fixed size is copied back, so params must have room for a whole BASS_FXPARAMEQ.
  std::memcpy(params, &values, sizeof values);
  return succeed(TRUE);
}

// --- For BassEnc.Dll and BassCD.Dll -----------------------------------------------------

DWORD VareluneBass_NewHandle(void) {
  // Lets the other libraries number their objects from the same counter that sync handles come
  // from.
  return streams::newHandle();
}

void VareluneBass_SetError(DWORD code) {
  setLastError(code);
}

BOOL VareluneBass_AddTap(DWORD channel, const VareluneBassTap *tap) {
  const auto stream = streams::find(channel);
  // A null tap is reported as BASS_ERROR_HANDLE, the same as an unknown channel.
  if (!stream || !tap) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, FALSE);
  stream->taps.push_back(*tap);
  // A tap added after the stream already reported damage is told at once, still under the stream's
  // lock, so a late tap does not miss it.
  if (stream->damageReported && tap->damaged) tap->damaged(tap->context);
  return succeed(TRUE);
}

BOOL VareluneBass_RemoveTap(DWORD channel, DWORD id) {
  const auto stream = streams::find(channel);
  if (!stream) return FALSE;
  VareluneBassTap removed{};
  {
    Lock lock(stream->mutex);
    auto &taps = stream->taps;
    auto it = taps.begin();
    while (it != taps.end() && it->id != id) ++it;
    if (it == taps.end()) return FALSE;
    // The tap is copied out before erase, and release runs after the lock scope, so it never runs
    // with the stream's mutex held. No error code is set on any path.
    removed = *it;
    taps.erase(it);
  }
  removed.release(removed.context);
  return TRUE;
}

BOOL VareluneBass_GetFormat(DWORD channel, VareluneStreamFormat *format) {
  const auto stream = streams::find(channel);
  if (!stream || !format) return fail(BASS_ERROR_HANDLE, FALSE);
  Lock lock(stream->mutex);
  const PcmFormat &pcm = stream->format();
  format->freq = static_cast<DWORD>(pcm.rate);
  format->chans = static_cast<DWORD>(pcm.channels);
  format->bits = static_cast<DWORD>(pcm.bits);
  // Remaining bytes clamp to 0 once position reaches or passes length, so the unsigned subtraction
  // never wraps: length 1000 and position 1200 give 0.
  format->remaining = stream->length > stream->position ? stream->length - stream->position : 0;
  format->exact = stream->lengthExact ? TRUE : FALSE;
  return succeed(TRUE);
}

void VareluneBass_SetWaitProc(VARELUNE_WAITPROC *proc, void *user) {
  setWaitProc(proc, user);
}

void VareluneBass_OnFree(void (*hook)(void)) {
  std::lock_guard lock(hookMutex);
  // Hooks run at every BASS_Free in the order added; one added twice runs twice.
  freeHooks().push_back(hook);
}

}  // extern "C"
