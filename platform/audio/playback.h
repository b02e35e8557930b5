#pragma once

#include "platform/audio/bass.h"

#include <memory>

namespace varelune::audio {
class Stream;
}

namespace varelune::audio::playback {

// The library's own thread feeds every playing stream to the sound server
// with about 200 ms of buffer, woken by the server's requests for more.
// Calls marked "locked" need the stream's lock.

// The thread's name, as /proc/<pid>/task/<tid>/comm shows it.
constexpr const char *kThreadName = "vl-playback";

// Starts (restart: from the beginning) or resumes a stream. Sets the error
// code; false when the device is missing or the server does not answer.
bool play(const std::shared_ptr<Stream> &stream, bool restart);
bool pause(const std::shared_ptr<Stream> &stream);
// Ends the stream's output and keeps its position at what was heard. When
// it returns, no sync of the stream is running or will run from this
// thread's point of view (unless called from a sync of the stream itself).
void stop(const std::shared_ptr<Stream> &stream);
// Locked: the bytes heard so far, or the stream's own position when it
// has no output.
QWORD position(Stream &stream);
// Locked: moves a playing or paused stream; false outside the stream.
bool seek(Stream &stream, QWORD bytes);
// Locked: the volume, the pan or the effects changed; what is written but
// not yet taken by the sink is worked again with them (on the library's
// thread), so that the change is heard within the sink's latency.
void retune(Stream &stream);
// Locked: paused by BASS_ChannelPause.
bool paused(const Stream &stream);
// Locked: the spectrum of the 512 frames heard last (kFftBins floats).
bool spectrum(Stream &stream, float *out);
// Stops the thread (BASS_Free), after every stream has been stopped.
void shutdown();

}  // namespace varelune::audio::playback
