#include "platform/audio/playback.h"

#include "platform/audio/fft.h"
#include "platform/audio/lasterror.h"
#include "platform/audio/output.h"
#include "platform/audio/stream.h"
#include "platform/audio/voice.h"

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

#include <pthread.h>

namespace varelune::audio {

namespace playback {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using Clock = std::chrono::steady_clock;

// The server asks for more (the write callback) once a request's worth has
// played; the thread sleeps in between, and each request costs it about two
// wake-ups (the request, then the loop's lock, which the loop's thread holds
// while it runs the callback). The server keeps half of the buffer less two
// requests as the sink's latency (40 ms), so the queue never runs below
// 80 ms between two requests.
constexpr pa_usec_t kBufferUsec = 200 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRequestUsec = 60 * PA_USEC_PER_MSEC;
constexpr std::size_t kChunkBytes = 8192;
// Requests come at every request's worth of played sound, so none is
// missed; this only bounds the wait should one be lost anyway.
constexpr auto kIdleWake = std::chrono::milliseconds(250);
// The longest a drained stream is taken to need before its end is heard.
constexpr auto kHeardGrace = std::chrono::milliseconds(500);
// A change is worked into what the server holds from the first sample it
// has not yet handed to the sink, plus this much for the write's way there.
constexpr pa_usec_t kReworkMarginUsec = 10 * PA_USEC_PER_MSEC;
// The sink's latency before the server has told it.
constexpr pa_usec_t kAssumedSinkUsec = 50 * PA_USEC_PER_MSEC;

struct Engine {
  std::mutex mutex;  // guards the members below
  std::condition_variable wake;
  std::vector<std::shared_ptr<Stream>> playing;
  std::thread thread;
  bool quit = false;
  bool due = false;  // the server asked for data, a drain ended or a stream came
  // Held while syncs of playing streams run, so that stop can wait for them.
  std::mutex firing;
};

Engine &engine() {
  static auto *instance = new Engine;
  return *instance;
}

bool onEngineThread() {
  Engine &e = engine();
  std::lock_guard lock(e.mutex);
  return e.thread.joinable() && e.thread.get_id() == std::this_thread::get_id();
}

class LoopLock {
 public:
  LoopLock() : loop_(output::mainloop()) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock &) = delete;
  LoopLock &operator=(const LoopLock &) = delete;

 private:
  pa_threaded_mainloop *loop_;
};

void signalLoop(pa_stream *, void *) {
  pa_threaded_mainloop_signal(output::mainloop(), 0);
}

// Any thread, also the loop's with its lock held: the loop lock is never
// taken while the engine's mutex is held, so this cannot deadlock.
void wakeEngine() {
  Engine &e = engine();
  {
    std::lock_guard lock(e.mutex);
    e.due = true;
  }
  e.wake.notify_all();
}

void writeRequested(pa_stream *, std::size_t bytes, void *data) {
  static_cast<Voice *>(data)->asked = bytes;
  wakeEngine();
}

void drainDone(pa_stream *pa, int, void *data) {
  auto *voice = static_cast<Voice *>(data);
  voice->drained = true;
  voice->drainedAt = Clock::now();
  // The server has taken the last bytes; the sink plays them within its latency.
  if (const pa_timing_info *timing = pa_stream_get_timing_info(pa))
    voice->drainedLatency = std::chrono::microseconds(timing->sink_usec + timing->transport_usec);
  wakeEngine();
}

pa_sample_spec specOf(const PcmFormat &format) {
  pa_sample_spec spec{};
  spec.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
  spec.rate = static_cast<std::uint32_t>(format.rate);
  spec.channels = static_cast<std::uint8_t>(format.channels);
  return spec;
}

// With the loop locked.
void closeConnection(Voice &voice) {
  if (voice.drain) {
    pa_operation_cancel(voice.drain);
    pa_operation_unref(voice.drain);
    voice.drain = nullptr;
  }
  if (voice.pa) {
    pa_stream_set_state_callback(voice.pa, nullptr, nullptr);
    pa_stream_set_write_callback(voice.pa, nullptr, nullptr);
    pa_stream_disconnect(voice.pa);
    pa_stream_unref(voice.pa);
    voice.pa = nullptr;
  }
}

// Locked: a new output from the stream's current position.
bool openVoice(Stream &stream, bool paused) {
  if (!output::mainloop()) return fail(BASS_ERROR_INIT, false);
  auto voice = std::make_unique<Voice>();
  voice->spec = specOf(stream.format());
  voice->base = stream.position;
  voice->paused = paused;
  const std::size_t frameBytes = static_cast<std::size_t>(stream.format().frameBytes());
  voice->history.assign(static_cast<std::size_t>(stream.format().rate) * frameBytes, 0);
  voice->unprocessed.assign(voice->history.size(), 0);
  {
    LoopLock loop;
    voice->pa = pa_stream_new(output::context(), "Varelune", &voice->spec, nullptr);
    if (!voice->pa) return fail(BASS_ERROR_START, false);
    pa_stream_set_state_callback(voice->pa, signalLoop, nullptr);
    pa_stream_set_write_callback(voice->pa, writeRequested, voice.get());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferUsec, &voice->spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUsec, &voice->spec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
        (paused ? PA_STREAM_START_CORKED : 0));
    pa_stream *pa = voice->pa;
    const bool ready =
        pa_stream_connect_playback(pa, nullptr, &attr, flags, nullptr, nullptr) == 0 &&
        output::waitUntil(
            output::mainloop(), output::context(),
            [pa] { return pa_stream_get_state(pa) != PA_STREAM_CREATING; },
            std::chrono::duration_cast<std::chrono::milliseconds>(output::kAnswerTimeout)) &&
        pa_stream_get_state(pa) == PA_STREAM_READY;
    if (!ready) {
      closeConnection(*voice);
      return fail(BASS_ERROR_START, false);
    }
  }
  stream.voice = std::move(voice);
  return true;
}

// Locked: bytes of this voice heard so far.
QWORD heardBytes(const Voice &voice) {
  pa_usec_t usec = 0;
  {
    LoopLock loop;
    if (!voice.pa || pa_stream_get_time(voice.pa, &usec) < 0) usec = 0;
  }
  const QWORD frame = pa_frame_size(&voice.spec);
  QWORD bytes = pa_usec_to_bytes(usec, &voice.spec);
  bytes -= bytes % frame;
  return std::min(bytes, voice.written);
}

// Locked: ends the output; rewind puts the stream back where it was heard.
void closeVoice(Stream &stream, bool rewind) {
  if (!stream.voice) return;
  const QWORD heard = stream.voice->base + heardBytes(*stream.voice);
  {
    LoopLock loop;
    closeConnection(*stream.voice);
  }
  stream.voice.reset();
  if (rewind && stream.position != heard) {
    const Stream::State state = stream.state;
    stream.seek(heard);
    stream.state = state;
  }
}

// Keeps the bytes written at `offset` of the voice in a ring of its last second.
void keepAt(std::vector<std::uint8_t> &ring, QWORD offset, const std::uint8_t *data,
            std::size_t bytes) {
  const std::size_t size = ring.size();
  if (size == 0) return;
  std::size_t at = static_cast<std::size_t>(offset % size);
  while (bytes > 0) {
    const std::size_t n = std::min(bytes, size - at);
    std::memcpy(ring.data() + at, data, n);
    data += n, bytes -= n, at = (at + n) % size;
  }
}

// The bytes kept at `offset` (inside the ring's last second).
void readAt(const std::vector<std::uint8_t> &ring, QWORD offset, std::uint8_t *data,
            std::size_t bytes) {
  const std::size_t size = ring.size();
  std::size_t at = static_cast<std::size_t>(offset % size);
  while (bytes > 0) {
    const std::size_t n = std::min(bytes, size - at);
    std::memcpy(data, ring.data() + at, n);
    data += n, bytes -= n, at = (at + n) % size;
  }
}

// Locked: the samples of a read as the source gave them, and the effects'
// states where it began; marks older than the last second are dropped
// (the one the second begins in is kept).
void remember(Voice &voice, const EffectTrace &trace, const std::uint8_t *buffer,
              std::size_t bytes) {
  keepAt(voice.unprocessed, voice.written, trace.ran ? trace.before.data() : buffer, bytes);
  voice.marks.push_back({voice.written, trace.ran ? trace.states : std::vector<ParamEq::State>{}});
  const QWORD end = voice.written + bytes;
  const QWORD size = voice.unprocessed.size();
  while (voice.marks.size() > 1 && end > size && voice.marks[1].at <= end - size)
    voice.marks.pop_front();
}

// Volume and pan, after the effects; 100 and centre leave the bytes as they are.
void applyVolume(const Stream &stream, std::uint8_t *data, std::size_t bytes) {
  const int channels = stream.format().channels;
  if (stream.volume == 100 && (stream.pan == 0 || channels != 2)) return;
  const float volume = static_cast<float>(stream.volume) / 100.0f;
  float gains[2] = {volume, volume};
  if (channels == 2 && stream.pan > 0) gains[0] *= static_cast<float>(100 - stream.pan) / 100.0f;
  if (channels == 2 && stream.pan < 0) gains[1] *= static_cast<float>(100 + stream.pan) / 100.0f;
  if (stream.format().bits == 8) {
    for (std::size_t i = 0; i < bytes; ++i) {
      const float g = channels == 2 ? gains[i % 2] : volume;
      data[i] = static_cast<std::uint8_t>(std::lrint((data[i] - 128) * g) + 128);
    }
    return;
  }
  const std::size_t samples = bytes / 2;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t s;
    std::memcpy(&s, data + 2 * i, 2);
    const float g = channels == 2 ? gains[i % 2] : volume;
    s = static_cast<std::int16_t>(std::lrint(s * g));
    std::memcpy(data + 2 * i, &s, 2);
  }
}

// With the loop locked: what the server can take now.
std::size_t writableSize(const Voice &voice) {
  const std::size_t writable = pa_stream_writable_size(voice.pa);
  return writable == static_cast<std::size_t>(-1) ? 0 : writable;
}

// Locked: writes what the server can take. The loop's lock is taken once
// per chunk, after the chunk is read: woken by a request, the thread would
// otherwise wait at once for the loop's thread, which still holds the lock
// while it runs the callback.
void feed(Stream &stream, Voice &voice) {
  const std::size_t frame = static_cast<std::size_t>(stream.format().frameBytes());
  std::uint8_t buffer[kChunkBytes];
  EffectTrace trace;
  std::size_t writable = voice.asked.exchange(0);
  if (writable == 0) {
    LoopLock loop;
    writable = writableSize(voice);
  }
  for (;;) {
    writable = std::min(writable, sizeof buffer);
    writable -= writable % frame;
    if (writable == 0) return;
    const std::size_t got = stream.pull(buffer, writable, &trace);
    if (stream.source->atEnd()) {
      voice.sourceDone = true;
      voice.failed = stream.source->failed();
    }
    const std::size_t asked = writable;
    if (got > 0) {
      remember(voice, trace, buffer, got);
      keepAt(voice.history, voice.written, buffer, got);
      applyVolume(stream, buffer, got);
      LoopLock loop;
      pa_stream_write(voice.pa, buffer, got, nullptr, 0, PA_SEEK_RELATIVE);
      writable = writableSize(voice);
      voice.asked = 0;  // this is newer
    }
    voice.written += got;
    if (voice.sourceDone || got < asked) return;
  }
}

// Locked: works the volume, the pan and the effects as they are now into
// what the server holds and the sink has not taken yet, written over it in
// place. The effects go on from the states they had at that sample. The end
// of a track (the source read to its end) is left as it was.
void rework(Stream &stream, Voice &voice) {
  if (voice.sourceDone || voice.marks.empty()) return;
  const QWORD frame = static_cast<QWORD>(stream.format().frameBytes());
  pa_usec_t ahead = kReworkMarginUsec;
  {
    LoopLock loop;
    const pa_timing_info *timing = pa_stream_get_timing_info(voice.pa);
    ahead += timing ? timing->sink_usec + timing->transport_usec : kAssumedSinkUsec;
  }
  QWORD from = heardBytes(voice) + pa_usec_to_bytes(ahead, &voice.spec);
  from -= from % frame;
  if (from >= voice.written) return;
  auto mark = voice.marks.end();
  while (mark != voice.marks.begin() && (mark - 1)->at > from) --mark;
  if (mark == voice.marks.begin()) return;
  --mark;
  if (voice.written - mark->at > voice.unprocessed.size()) return;
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(voice.written - mark->at));
  readAt(voice.unprocessed, mark->at, samples.data(), samples.size());
  const auto skip = static_cast<std::size_t>(from - mark->at);
  const std::size_t bytes = samples.size() - skip;
  Voice::Mark reworked{from, {}};
  if (stream.format().bits == 16) {
    const int channels = stream.format().channels;
    auto *pcm = reinterpret_cast<std::int16_t *>(samples.data());
    // The chain as it was up to `from`, to learn where each filter stood there.
    std::vector<ParamEq::State> before = mark->effects;
    replayEffects(before, pcm, skip / frame, channels);
    std::vector<ParamEq *> &chain = stream.effectChain();
    for (ParamEq *effect : chain) {
      effect->transparent();
      const auto at = std::find_if(before.begin(), before.end(), [effect](const auto &state) {
        return state.handle == effect->handle;
      });
      effect->continueFrom(at == before.end() ? nullptr : &*at);
    }
    applyEffects(chain.data(), chain.size(), pcm + skip / 2, bytes / frame, channels,
                 &reworked.effects);
  }
  voice.marks.erase(mark + 1, voice.marks.end());
  if (mark->at == from) voice.marks.pop_back();
  voice.marks.push_back(std::move(reworked));
  std::uint8_t *data = samples.data() + skip;
  keepAt(voice.history, from, data, bytes);
  applyVolume(stream, data, bytes);
  LoopLock loop;
  pa_stream_write(voice.pa, data, bytes, nullptr, -static_cast<std::int64_t>(bytes),
                  PA_SEEK_RELATIVE);
}

// Locked: once everything is written, asks to be told when it has played.
void drainWhenDone(Voice &voice) {
  if (!voice.sourceDone || voice.failed || voice.drain || voice.drained) return;
  LoopLock loop;
  voice.drain = pa_stream_drain(voice.pa, drainDone, &voice);
  if (pa_operation *trigger = pa_stream_trigger(voice.pa, nullptr, nullptr))
    pa_operation_unref(trigger);
  if (!voice.drain) {
    voice.drained = true;
    voice.drainedAt = Clock::now();
    voice.drainedLatency = kHeardGrace;
  }
}

// Locked: the sync type due on this stream, 0 while it plays on; wakeBy is
// brought forward to the moment a drained end will be heard.
DWORD dueSync(Stream &stream, Clock::time_point &wakeBy) {
  Voice &voice = *stream.voice;
  if (voice.failed) return BASS_SYNC_CD_ERROR;
  // No drain asked for: nothing the loop's thread sets, so no need of its
  // lock (which it may hold now, woken by what was just written).
  if (!voice.drain && !voice.drained) return 0;
  bool drained = false;
  Clock::time_point drainedAt;
  std::chrono::microseconds drainedLatency{};
  {
    LoopLock loop;
    drained = voice.drained;
    drainedAt = voice.drainedAt;
    drainedLatency = voice.drainedLatency;
  }
  if (!drained) return 0;
  // Once drained the server's clock stops short of the end by the sink's
  // latency, so the end counts as heard when that latency has passed.
  const auto playedOut = std::min<Clock::duration>(drainedLatency, kHeardGrace);
  if (heardBytes(voice) >= voice.written || Clock::now() - drainedAt >= playedOut)
    return BASS_SYNC_END;
  wakeBy = std::min(wakeBy, drainedAt + playedOut);
  return 0;
}

void forget(const std::shared_ptr<Stream> &stream) {
  Engine &e = engine();
  std::lock_guard lock(e.mutex);
  std::erase(e.playing, stream);
}

// The end was heard, or a read error: ends the output and runs the syncs.
void finish(const std::shared_ptr<Stream> &stream, DWORD type) {
  Engine &e = engine();
  {
    std::lock_guard firing(e.firing);
    std::vector<Sync> due;
    {
      Lock lock(stream->mutex);
      if (!stream->voice || stream->state != Stream::State::Active) return;
      stream->state = Stream::State::Ended;
      closeVoice(*stream, false);
      due = stream->takeSyncs(type);
    }
    for (const Sync &sync : due) {
      {
        Lock lock(stream->mutex);
        if (stream->state == Stream::State::Freed) break;  // a callback freed it
      }
      sync.proc(sync.handle, stream->handle, 0, sync.user);
    }
  }
  forget(stream);
  if (stream->autoFree()) streams::free(stream->handle);
}

void service(const std::shared_ptr<Stream> &stream, Clock::time_point &wakeBy) {
  DWORD type = 0;
  {
    Lock lock(stream->mutex);
    if (!stream->voice || stream->state != Stream::State::Active) return;
    Voice &voice = *stream->voice;
    if (voice.retune.exchange(false)) rework(*stream, voice);
    if (voice.paused) return;
    if (!voice.sourceDone) feed(*stream, voice);
    drainWhenDone(voice);
    type = dueSync(*stream, wakeBy);
  }
  if (type) finish(stream, type);
}

// Sleeps until the server asks for data, a drain ends, a stream comes or
// the moment a drained end will have been heard.
void run() {
  Engine &e = engine();
  std::vector<std::shared_ptr<Stream>> snapshot;  // kept: no allocation per round
  for (;;) {
    {
      std::unique_lock lock(e.mutex);
      if (e.quit) return;
      snapshot = e.playing;
      // Cleared before the streams are looked at: a request that comes
      // while they are serviced brings another round.
      e.due = false;
    }
    auto wakeBy = Clock::now() + kIdleWake;
    for (const auto &stream : snapshot) service(stream, wakeBy);
    const bool idle = snapshot.empty();
    snapshot.clear();
    std::unique_lock lock(e.mutex);
    if (e.quit) return;
    const auto woken = [&e] { return e.quit || e.due; };
    if (idle)
      e.wake.wait(lock, woken);
    else
      e.wake.wait_until(lock, wakeBy, woken);
  }
}

void enlist(const std::shared_ptr<Stream> &stream) {
  Engine &e = engine();
  std::lock_guard lock(e.mutex);
  if (std::find(e.playing.begin(), e.playing.end(), stream) == e.playing.end())
    e.playing.push_back(stream);
  if (!e.thread.joinable()) {
    e.quit = false;
    e.thread = std::thread(run);
    // Named before play returns, so that it can be found in /proc at once.
    pthread_setname_np(e.thread.native_handle(), kThreadName);
  }
  e.due = true;
  e.wake.notify_all();
}

}  // namespace

bool play(const std::shared_ptr<Stream> &stream, bool restart) {
  {
    Lock lock(stream->mutex);
    if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, false);
    if (stream->voice && !restart) {
      if (stream->voice->paused) {
        LoopLock loop;
        if (pa_operation *op = pa_stream_cork(stream->voice->pa, 0, nullptr, nullptr))
          pa_operation_unref(op);
        stream->voice->paused = false;
      }
      // What the server asked for while it was paused is still to be written.
      wakeEngine();
      return succeed(true);
    }
    closeVoice(*stream, false);
    if (restart || stream->state == Stream::State::Ended) {
      if (!stream->seek(0)) return fail(BASS_ERROR_POSITION, false);
    }
    stream->state = Stream::State::Active;
    if (!openVoice(*stream, false)) return false;
  }
  enlist(stream);
  return succeed(true);
}

bool pause(const std::shared_ptr<Stream> &stream) {
  Lock lock(stream->mutex);
  if (!stream->voice || stream->state != Stream::State::Active)
    return fail(BASS_ERROR_ENDED, false);
  if (!stream->voice->paused) {
    LoopLock loop;
    if (pa_operation *op = pa_stream_cork(stream->voice->pa, 1, nullptr, nullptr))
      pa_operation_unref(op);
    stream->voice->paused = true;
  }
  return succeed(true);
}

void stop(const std::shared_ptr<Stream> &stream) {
  {
    Lock lock(stream->mutex);
    if (!stream->voice) return;
    closeVoice(*stream, true);
  }
  forget(stream);
  // A sync of this stream that is running now finishes before we return.
  if (!onEngineThread()) std::lock_guard wait(engine().firing);
}

QWORD position(Stream &stream) {
  if (!stream.voice) return stream.position;
  return stream.voice->base + heardBytes(*stream.voice);
}

bool seek(Stream &stream, QWORD bytes) {
  if (!stream.voice) return stream.seek(bytes);
  const bool wasPaused = stream.voice->paused;
  closeVoice(stream, false);
  const bool reached = stream.seek(bytes);
  stream.state = Stream::State::Active;
  if (!openVoice(stream, wasPaused)) {
    stream.state = Stream::State::Stopped;
    return false;
  }
  wakeEngine();
  return reached;
}

void retune(Stream &stream) {
  if (!stream.voice) return;
  stream.voice->retune = true;
  wakeEngine();
}

bool paused(const Stream &stream) {
  return stream.voice && stream.voice->paused;
}

bool spectrum(Stream &stream, float *out) {
  if (!stream.voice || stream.format().bits != 16) return false;
  Voice &voice = *stream.voice;
  const int channels = stream.format().channels;
  const std::size_t frame = static_cast<std::size_t>(stream.format().frameBytes());
  const std::size_t size = voice.history.size();
  const QWORD heard = heardBytes(voice);
  // The 512 frames that end at what is heard now (before the start,
  // silence), mixed down as they are read.
  float mono[kFftPoints];
  const float scale = 1.0f / (32768.0f * static_cast<float>(channels));
  for (std::size_t i = 0; i < kFftPoints; ++i) {
    const QWORD back = (kFftPoints - i) * frame;
    int sum = 0;
    if (back <= heard && voice.written - (heard - back) <= size) {
      const std::uint8_t *at = voice.history.data() + (heard - back) % size;
      for (int c = 0; c < channels; ++c) {
        std::int16_t sample;
        std::memcpy(&sample, at + 2 * c, 2);
        sum += sample;
      }
    }
    mono[i] = static_cast<float>(sum) * scale;
  }
  fftMagnitudes(mono, out);
  return true;
}

void shutdown() {
  Engine &e = engine();
  std::thread thread;
  {
    std::lock_guard lock(e.mutex);
    e.quit = true;
    e.playing.clear();
    e.wake.notify_all();
    if (!e.thread.joinable()) return;
    if (e.thread.get_id() == std::this_thread::get_id()) {
      e.thread.detach();  // called from a sync: the thread ends after it
      return;
    }
    thread = std::move(e.thread);
  }
  thread.join();
}

}  // namespace playback

}  // namespace varelune::audio
