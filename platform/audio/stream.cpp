/*
 * Implements the read path of one stream and the handle tables for streams and effects. pull reads
 * from the Source, runs 16-bit PCM through the ParamEq chain, keeps length at least the position,
 * reports damage to the taps once, and hands the bytes to every tap. read adds the end or CD-error
 * syncs for decode streams. Streams live in a mutex-guarded map of shared_ptrs, so a stream handed
 * out by find outlives free. free takes it off the table first, then clears it under its own lock.
 * Effects are indexed by handle through weak_ptrs.
 */
#include "platform/audio/stream.h"

#include "platform/audio/lasterror.h"
#include "platform/audio/playback.h"
#include "platform/audio/voice.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace varelune::audio {

Stream::Stream(HSTREAM handle_, DWORD flags_, std::unique_ptr<Source> source_)
    : handle(handle_), flags(flags_), source(std::move(source_)), format_(source->format()) {
  length = source->lengthBytes();
  lengthExact = source->lengthExact();
}

Stream::~Stream() = default;

std::vector<ParamEq *> &Stream::effectChain() {
  // Rebuilt on each call from effects, so the raw pointers follow the current order; the returned
  // reference holds only until the next call.
  chain_.clear();
  for (const auto &effect : effects) chain_.push_back(effect.get());
  return chain_;
}

void Stream::runEffects(void *buffer, std::size_t bytes, EffectTrace *trace) {
  // Effects run only on 16-bit samples; other depths, and an empty read, pass through untouched.
  if (effects.empty() || format_.bits != 16 || bytes == 0) return;
  // Trailing bytes short of a frame are not counted: with 4-byte stereo frames, 4098 bytes make
  // 1024 frames.
  const std::size_t frames = bytes / static_cast<std::size_t>(format_.frameBytes());
  if (trace) {
    const auto *at = static_cast<const std::uint8_t *>(buffer);
    // Copied before the effects change the buffer, so it holds the samples as the source gave
    // them.
    trace->before.assign(at, at + bytes);
    trace->ran = true;
  }
  effectChain();
  applyEffects(chain_.data(), chain_.size(), static_cast<std::int16_t *>(buffer), frames,
               format_.channels, trace ? &trace->states : nullptr);
}

std::size_t Stream::pull(void *buffer, std::size_t bytes, EffectTrace *trace) {
  // Cleared first, so a read that returns early or runs no effect leaves ran false.
  if (trace) trace->ran = false;
  const std::size_t got = source->read(static_cast<std::uint8_t *>(buffer), bytes);
  if (source->damaged()) {
    // The read that meets the damage delivers nothing, and nothing of a
    // damaged source reaches an encoder that could keep it.
    if (!damageReported)
      for (const VareluneBassTap &tap : taps)
        if (tap.damaged) tap.damaged(tap.context);
    // Once damaged, every later read returns 0 and the taps are not told again.
    damageReported = true;
    return 0;
  }
  runEffects(buffer, got, trace);
  position += got;
  // A read past an estimated length stretches it, so position never exceeds length.
  if (position > length) length = position;
  // An end reached by a read error keeps the estimate; only a true end makes the length exact.
  if (source->atEnd() && !source->failed()) {
    length = position;
    lengthExact = true;
  }
  // Taps get the bytes after the effects ran.
  for (const VareluneBassTap &tap : taps)
    if (got > 0) tap.write(tap.context, buffer, static_cast<DWORD>(got));
  return got;
}

DWORD Stream::read(void *buffer, DWORD bytes) {
  const std::size_t got = pull(buffer, bytes);
  // State becomes Ended either way; a sync callback here may free the stream.
  if (source->atEnd()) {
    state = State::Ended;
    fireSyncs(source->failed() ? BASS_SYNC_CD_ERROR : BASS_SYNC_END, 0);
  }
  return static_cast<DWORD>(got);
}

bool Stream::seek(QWORD bytes) {
  const QWORD frameBytes = static_cast<QWORD>(format_.frameBytes());
  // Rounds down to a whole frame: with 4-byte frames, 1003 becomes 1000.
  bytes -= bytes % frameBytes;
  // Only an exact length refuses a target past it; with an estimate the source decides.
  if (lengthExact && bytes > length) return false;
  const bool reached = source->seek(bytes);
  // Taken from the source even when the seek falls short, so stream and source agree.
  position = source->position();
  state = source->atEnd() ? State::Ended : State::Active;
  return reached;
}

// Returns copies, so a callback may change syncs while they are fired.
std::vector<Sync> Stream::takeSyncs(DWORD type) {
  std::vector<Sync> due;
  for (auto it = syncs.begin(); it != syncs.end();) {
    if (it->type == type) {
      due.push_back(*it);
      if (it->oneTime) {
        // erase gives the next element, so the increment is skipped.
        it = syncs.erase(it);
        continue;
      }
    }
    ++it;
  }
  return due;
}

void Stream::fireSyncs(DWORD type, DWORD data) {
  for (const Sync &sync : takeSyncs(type)) {
    if (state == State::Freed) break;  // a callback freed the stream
    sync.proc(sync.handle, handle, data, sync.user);
  }
}

namespace streams {

namespace {

std::mutex tableMutex;
std::unordered_map<DWORD, std::shared_ptr<Stream>> &table() {
  // Allocated once and never deleted, so the table stays usable during static destruction.
  static auto *live = new std::unordered_map<DWORD, std::shared_ptr<Stream>>;
  return *live;
}
std::atomic<DWORD> nextHandle{1};

}  // namespace

// Streams and effects share one counter; 0 is skipped after wraparound because 0 is what a failed
// open or add returns.
DWORD newHandle() {
  DWORD handle = nextHandle.fetch_add(1);
  if (handle == 0) handle = nextHandle.fetch_add(1);
  return handle;
}

HSTREAM adopt(std::unique_ptr<Source> source, DWORD flags) {
  const HSTREAM handle = newHandle();
  auto stream = std::make_shared<Stream>(handle, flags, std::move(source));
  {
    std::lock_guard lock(tableMutex);
    table().emplace(handle, std::move(stream));
  }
  return succeed(handle);
}

HSTREAM open(const char *path, DWORD flags) {
  if (!path || !*path) return fail(BASS_ERROR_FILEOPEN, HSTREAM{0});
  int error = 0;
  // Source depth only for decode streams that ask for it; playing streams always use Designed.
  const bool deep = (flags & BASS_STREAM_DECODE) && (flags & VARELUNE_STREAM_SOURCE_DEPTH);
  std::unique_ptr<Source> source =
      openFileSource(path, &error, deep ? Depth::Source : Depth::Designed);
  if (!source) return fail(static_cast<DWORD>(error), HSTREAM{0});
  return adopt(std::move(source), flags);
}

std::shared_ptr<Stream> find(DWORD handle) {
  std::lock_guard lock(tableMutex);
  const auto it = table().find(handle);
  return it == table().end() ? nullptr : it->second;
}

bool free(DWORD handle) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(tableMutex);
    const auto it = table().find(handle);
    if (it == table().end()) return false;
    // Off the table before teardown, so find no longer returns it; the local shared_ptr keeps it
    // alive.
    stream = std::move(it->second);
    table().erase(it);
  }
  playback::stop(stream);
  std::vector<VareluneBassTap> taps;
  {
    std::lock_guard lock(stream->mutex);
    // fireSyncs and effects::add check Freed, so a callback running now stops firing and no effect
    // is added.
    stream->state = Stream::State::Freed;
    taps.swap(stream->taps);
    stream->syncs.clear();
    // A null stream skips the chain, cleared next, and only drops the handle from the effect
    // index.
    for (const auto &effect : stream->effects) effects::remove(nullptr, effect->handle);
    stream->effects.clear();
  }
  // Encoders finish outside the lock: that waits for their programs.
  for (const VareluneBassTap &tap : taps) {
    tap.end(tap.context);
    tap.release(tap.context);
  }
  return true;
}

void freeAll() {
  std::vector<DWORD> handles;
  {
    std::lock_guard lock(tableMutex);
    // Handles are copied first because free takes tableMutex itself and erases entries.
    for (const auto &entry : table()) handles.push_back(entry.first);
  }
  for (DWORD handle : handles) free(handle);
}

}  // namespace streams

namespace effects {

namespace {

std::mutex effectMutex;
std::unordered_map<HFX, std::weak_ptr<ParamEq>> &byHandle() {
  static auto *live = new std::unordered_map<HFX, std::weak_ptr<ParamEq>>;
  return *live;
}

}  // namespace

HFX add(const std::shared_ptr<Stream> &stream, DWORD type, int priority) {
  if (type != BASS_FX_PARAMEQ) return fail(BASS_ERROR_ILLPARAM, HFX{0});
  std::lock_guard lock(stream->mutex);
  if (stream->state == Stream::State::Freed) return fail(BASS_ERROR_HANDLE, HFX{0});
  const PcmFormat &format = stream->format();
  if (format.bits != 16 || format.channels > ParamEq::kMaxChannels)
    return fail(BASS_ERROR_FORMAT, HFX{0});
  const HFX handle = streams::newHandle();
  auto effect = std::make_shared<ParamEq>(handle, priority, format.rate, format.channels);
  effect->channel = stream->handle;
  auto &chain = stream->effects;
  // Inserted before the first lower priority: with priorities 5, 3, 1, a new 3 lands after the
  // existing 3, before the 1.
  const auto at = std::find_if(chain.begin(), chain.end(),
                               [priority](const auto &e) { return e->priority < priority; });
  chain.insert(at, effect);
  {
    std::lock_guard table(effectMutex);
    // A weak_ptr, so the index does not keep an effect alive once its stream lets go.
    byHandle().emplace(handle, effect);
  }
  return succeed(handle);
}

bool remove(const std::shared_ptr<Stream> &stream, HFX fx) {
  if (stream) {
    std::lock_guard lock(stream->mutex);
    auto &chain = stream->effects;
    const auto at =
        std::find_if(chain.begin(), chain.end(), [fx](const auto &e) { return e->handle == fx; });
    // An effect not in this stream's chain stays in the index, and false is returned.
    if (at == chain.end()) return false;
    chain.erase(at);
  }
  std::lock_guard table(effectMutex);
  return byHandle().erase(fx) > 0;
}

std::shared_ptr<ParamEq> find(HFX fx) {
  std::lock_guard table(effectMutex);
  const auto it = byHandle().find(fx);
  // nullptr also when no stream still holds the effect.
  return it == byHandle().end() ? nullptr : it->second.lock();
}

}  // namespace effects

}  // namespace varelune::audio
