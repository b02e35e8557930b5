#include "platform/audio/stream.h"

#include "platform/audio/lasterror.h"

#include <atomic>
#include <unordered_map>

namespace varelune::audio {

Stream::Stream(HSTREAM handle_, DWORD flags_, std::unique_ptr<Decoder> decoder_)
    : handle(handle_), flags(flags_), decoder(std::move(decoder_)), format_(decoder->format()) {
  length = decoder->lengthBytes();
  lengthExact = decoder->lengthExact();
}

DWORD Stream::read(void *buffer, DWORD bytes) {
  const std::size_t got = decoder->read(static_cast<std::uint8_t *>(buffer), bytes);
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

}  // namespace varelune::audio
