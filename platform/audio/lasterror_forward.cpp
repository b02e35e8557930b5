// The add-on libraries keep their error codes in Bass.Dll, so that
// BASS_ErrorGetCode reports the last call of any of them.

#include "platform/audio/lasterror.h"
#include "platform/audio/tap.h"

namespace varelune::audio {

void setLastError(DWORD code) {
  VareluneBass_SetError(code);
}
DWORD lastError() {
  return BASS_ErrorGetCode();
}

}  // namespace varelune::audio
