#pragma once

#include "platform/audio/bass.h"
#include "platform/audio/fx.h"
#include "platform/audio/source.h"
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

struct Voice;  // the output of a playing stream (playback.cpp)

// What one read went through, for playback to work it again: the samples as
// the source gave them and the effects' states as they began. `ran` is false
// when no effect ran (the samples are the source's).
struct EffectTrace {
  std::vector<std::uint8_t> before;
  std::vector<ParamEq::State> states;
  bool ran = false;
};

// One stream. Every member is guarded by mutex; it is recursive so that a
// sync callback may call back into the library on the same stream.
class Stream {
 public:
  // Active: there is more to read (a playing stream also while it waits to
  // be played). Ended: the end was reached (for a playing stream: heard).
  enum class State { Active, Ended, Stopped, Freed };

  Stream(HSTREAM handle, DWORD flags, std::unique_ptr<Source> source);
  ~Stream();

  const HSTREAM handle;
  const DWORD flags;
  std::recursive_mutex mutex;

  State state = State::Active;
  std::unique_ptr<Source> source;
  QWORD position = 0;  // bytes delivered by the source
  QWORD length = 0;    // bytes in all (estimate until the end)
  bool lengthExact = false;
  DWORD volume = 100;
  int pan = 0;
  std::vector<Sync> syncs;
  std::vector<VareluneBassTap> taps;
  // Highest priority first; equal priorities in the order they were set.
  std::vector<std::shared_ptr<ParamEq>> effects;
  std::unique_ptr<Voice> voice;  // while it plays or is paused
  bool damageReported = false;   // the taps were told

  bool autoFree() const { return (flags & BASS_STREAM_AUTOFREE) != 0; }
  bool decodeOnly() const { return (flags & BASS_STREAM_DECODE) != 0; }
  const PcmFormat &format() const { return format_; }

  // Decode streams: decodes into buffer, feeds the taps and fires the end
  // (or read error) syncs.
  DWORD read(void *buffer, DWORD length);
  // Reads from the source through the effects and taps; no syncs. `trace`
  // gets what the effects began from.
  std::size_t pull(void *buffer, std::size_t length, EffectTrace *trace = nullptr);
  // The effects in chain order, for the caller to run (locked).
  std::vector<ParamEq *> &effectChain();
  // Exact; false outside the stream.
  bool seek(QWORD bytes);
  // Takes (and removes one-time) syncs of a type, for the caller to fire.
  std::vector<Sync> takeSyncs(DWORD type);
  // Fires syncs of a type; called with the lock held.
  void fireSyncs(DWORD type, DWORD data);

 private:
  void runEffects(void *buffer, std::size_t bytes, EffectTrace *trace);

  PcmFormat format_;
  std::vector<ParamEq *> chain_;
};

// The live streams, by handle. Freed handles are gone for good: handle
// values are never reused.
namespace streams {

HSTREAM open(const char *path, DWORD flags);
// Takes a source of another library (a CD track) as a new stream.
BASSDEF HSTREAM adopt(std::unique_ptr<Source> source, DWORD flags);
std::shared_ptr<Stream> find(DWORD handle);
// Removes the stream, stops its output and encoders; false for an unknown
// handle.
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
