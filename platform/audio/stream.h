#pragma once

#include "platform/audio/bass.h"
#include "platform/audio/decoder.h"
#include "platform/audio/fx.h"
#include "platform/audio/tap.h"

#include <memory>
#include <mutex>
#include <vector>

namespace varelune::audio {

struct Sync {
  HSYNC handle = 0;
  DWORD type = 0;  // without BASS_SYNC_ONETIME
  bool oneTime = false;
  QWORD param = 0;
  SYNCPROC *proc = nullptr;
  void *user = nullptr;
};

// One decode stream. Every member is guarded by mutex; it is recursive so
// that a sync callback may call back into the library on the same stream.
class Stream {
 public:
  enum class State { Active, Ended, Stopped, Freed };

  Stream(HSTREAM handle, DWORD flags, std::unique_ptr<Decoder> decoder);

  const HSTREAM handle;
  const DWORD flags;
  std::recursive_mutex mutex;

  State state = State::Active;
  std::unique_ptr<Decoder> decoder;
  QWORD position = 0;  // bytes delivered
  QWORD length = 0;    // bytes in all (estimate until the end)
  bool lengthExact = false;
  DWORD volume = 100;
  int pan = 0;
  std::vector<Sync> syncs;
  std::vector<VareluneBassTap> taps;
  // Highest priority first; equal priorities in the order they were set.
  std::vector<std::shared_ptr<ParamEq>> effects;

  bool autoFree() const { return (flags & BASS_STREAM_AUTOFREE) != 0; }
  const PcmFormat &format() const { return format_; }

  // Decodes into buffer, feeds the taps and fires the end syncs.
  DWORD read(void *buffer, DWORD length);
  // Exact: decodes again from the start when going back.
  bool seek(QWORD bytes, const std::string &path);
  // Fires (and removes one-time) syncs of a type; called with the lock held.
  void fireSyncs(DWORD type, DWORD data);

  std::string path;

 private:
  void runEffects(void *buffer, std::size_t bytes);

  PcmFormat format_;
  std::vector<float> scratch_;
  std::vector<ParamEq *> chain_;
};

// The live streams, by handle. Freed handles are gone for good: handle
// values are never reused.
namespace streams {

HSTREAM open(const char *path, DWORD flags);
std::shared_ptr<Stream> find(DWORD handle);
// Removes the stream, stops its encoders; false for an unknown handle.
bool free(DWORD handle);
void freeAll();
DWORD newHandle();

}  // namespace streams

// Effects by handle, across streams.
namespace effects {

HFX add(const std::shared_ptr<Stream> &stream, DWORD type, int priority);
bool remove(const std::shared_ptr<Stream> &stream, HFX fx);
std::shared_ptr<ParamEq> find(HFX fx);

}  // namespace effects

}  // namespace varelune::audio
