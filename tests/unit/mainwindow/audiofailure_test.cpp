// The audio library's codes: a source that fails its own check is damaged,
// a format without a decoder here says so.
#include "mainwindow/audiofailure.h"
#include "platform/audio/bass.h"

#include <gtest/gtest.h>

using varelune::encoding::Cause;
using varelune::mainwindow::causeOfAudioError;

namespace {

TEST(FailureNotice, AudioErrorsMapToTheirCause) {
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_DAMAGED), Cause::Damaged);
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_MIXED), Cause::Mixed);
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_NOTAVAIL), Cause::NoDecoder);
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_FORMAT), Cause::Unreadable);
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_FILEOPEN), Cause::Unreadable);
  EXPECT_EQ(causeOfAudioError(BASS_ERROR_UNKNOWN), Cause::Unknown);
}

}  // namespace
