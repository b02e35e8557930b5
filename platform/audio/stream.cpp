#include "platform/audio/stream.h"

#include "platform/audio/lasterror.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace varelune::audio {

Stream::Stream(HSTREAM handle_, DWORD flags_, std::unique_ptr<Decoder> decoder_)
    : handle(handle_), flags(flags_), decoder(std::move(decoder_)), format_(decoder->format()) {
  length = decoder->lengthBytes();
  lengthExact = decoder->lengthExact();
}

void Stream::runEffects(void *buffer, std::size_t bytes) {
  if (effects.empty() || format_.bits != 16 || bytes == 0) return;
  const std::size_t frames = bytes / static_cast<std::size_t>(format_.frameBytes());
  const std::size_t samples = frames * static_cast<std::size_t>(format_.channels);
  if (scratch_.size() < samples) scratch_.resize(samples);
  chain_.clear();
  for (const auto &effect : effects) chain_.push_back(effect.get());
  applyEffects(chain_.data(), chain_.size(), static_cast<std::int16_t *>(buffer), frames,
               format_.channels, scratch_.data());
}

DWORD Stream::read(void *buffer, DWORD bytes) {
  const std::size_t got = decoder->read(static_cast<std::uint8_t *>(buffer), bytes);
  runEffects(buffer, got);
  position += got;
  if (position > length) length = position;
  const bool ended = decoder->atEnd();
  if (ended) {
    state = State::Ended;
    length = position;
    lengthExact = true;
  }
  for (const VareluneBassTap &tap : taps)
    if (got > 0) tap.write(tap.context, buffer, static_cast<DWORD>(got));
  if (ended) fireSyncs(BASS_SYNC_END, 0);
  return static_cast<DWORD>(got);
}

bool Stream::seek(QWORD bytes, const std::string &source) {
  const QWORD frameBytes = static_cast<QWORD>(format_.frameBytes());
  bytes -= bytes % frameBytes;
  if (lengthExact && bytes > length) return false;
  if (bytes < position) {
    int error = 0;
    std::unique_ptr<Decoder> fresh = Decoder::open(source, &error);
    if (!fresh) return false;
    decoder = std::move(fresh);
    position = 0;
  }
  position += decoder->skip(bytes - position);
  state = decoder->atEnd() ? State::Ended : State::Active;
  return position == bytes;
}

void Stream::fireSyncs(DWORD type, DWORD data) {
  std::vector<Sync> due;
  for (auto it = syncs.begin(); it != syncs.end();) {
    if (it->type == type) {
      due.push_back(*it);
      if (it->oneTime) {
        it = syncs.erase(it);
        continue;
      }
    }
    ++it;
  }
  for (const Sync &sync : due) {
    if (state == State::Freed) break;  // a callback freed the stream
    sync.proc(sync.handle, handle, data, sync.user);
  }
}

namespace streams {

namespace {

std::mutex tableMutex;
std::unordered_map<DWORD, std::shared_ptr<Stream>> &table() {
  static auto *live = new std::unordered_map<DWORD, std::shared_ptr<Stream>>;
  return *live;
}
std::atomic<DWORD> nextHandle{1};

}  // namespace

DWORD newHandle() {
  DWORD handle = nextHandle.fetch_add(1);
  if (handle == 0) handle = nextHandle.fetch_add(1);
  return handle;
}

HSTREAM open(const char *path, DWORD flags) {
  if (!path || !*path) return fail(BASS_ERROR_FILEOPEN, HSTREAM{0});
  int error = 0;
  std::unique_ptr<Decoder> decoder = Decoder::open(path, &error);
  if (!decoder) return fail(static_cast<DWORD>(error), HSTREAM{0});
  const HSTREAM handle = newHandle();
  auto stream = std::make_shared<Stream>(handle, flags, std::move(decoder));
  stream->path = path;
  {
    std::lock_guard lock(tableMutex);
    table().emplace(handle, std::move(stream));
  }
  return succeed(handle);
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
    stream = std::move(it->second);
    table().erase(it);
  }
  std::vector<VareluneBassTap> taps;
  {
    std::lock_guard lock(stream->mutex);
    stream->state = Stream::State::Freed;
    taps.swap(stream->taps);
    stream->syncs.clear();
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
  auto &chain = stream->effects;
  const auto at = std::find_if(chain.begin(), chain.end(),
                               [priority](const auto &e) { return e->priority < priority; });
  chain.insert(at, effect);
  {
    std::lock_guard table(effectMutex);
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
    if (at == chain.end()) return false;
    chain.erase(at);
  }
  std::lock_guard table(effectMutex);
  return byHandle().erase(fx) > 0;
}

std::shared_ptr<ParamEq> find(HFX fx) {
  std::lock_guard table(effectMutex);
  const auto it = byHandle().find(fx);
  return it == byHandle().end() ? nullptr : it->second.lock();
}

}  // namespace effects

}  // namespace varelune::audio
