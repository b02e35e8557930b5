/*
 * Turns a BASS error code into the Cause a failure notice explains; any code not listed gives
 * Unknown, so the notice carries only its lead-in and the file.
 */
#include "mainwindow/audiofailure.h"

#include "platform/audio/bass.h"

namespace varelune::mainwindow {

encoding::Cause causeOfAudioError(int code) {
  using encoding::Cause;
  switch (code) {
    case BASS_ERROR_DAMAGED:
      return Cause::Damaged;
    case BASS_ERROR_MIXED:
      return Cause::Mixed;
    case BASS_ERROR_NOTAVAIL:
      return Cause::NoDecoder;
    case BASS_ERROR_FILEOPEN:
    case BASS_ERROR_FORMAT:
    case BASS_ERROR_ENDED:
      return Cause::Unreadable;
    default:
      return Cause::Unknown;
  }
}

}  // namespace varelune::mainwindow
