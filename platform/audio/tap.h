#pragma once

/* Between Bass.Dll and BassEnc.Dll only: how an encoder receives the bytes
   that BASS_ChannelGetData decodes from a stream, and learns the stream's
   format. Not part of the program's interface. */

#include "platform/audio/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VareluneBassTap {
  DWORD id; /* the encoder's handle, to remove the tap again */
  void *context;
  /* Every block delivered, on the reading thread, under the stream's lock. */
  void (*write)(void *context, const void *data, DWORD length);
  /* The stream is being freed: finish the encoder. Outside the lock. */
  void (*end)(void *context);
  /* The tap is gone (removed or after end): drop the context. */
  void (*release)(void *context);
  /* The source's data failed its checks: what was written is not the
     source, so nothing made of it may be kept. Under the stream's lock. */
  void (*damaged)(void *context);
} VareluneBassTap;

typedef struct VareluneStreamFormat {
  DWORD freq;
  DWORD chans;
  DWORD bits;      /* 8, 16, 24 or 32 */
  QWORD remaining; /* bytes from the current position to the end */
  BOOL exact;      /* remaining is exact */
} VareluneStreamFormat;

/* Sets the code that BASS_ErrorGetCode reports on this thread. */
BASSDEF void VareluneBass_SetError(DWORD code);
/* A handle value never given out before, for any kind of object. */
BASSDEF DWORD VareluneBass_NewHandle(void);
BASSDEF BOOL VareluneBass_AddTap(DWORD channel, const VareluneBassTap *tap);
/* Removes the tap with this id; release is called. FALSE if there is none. */
BASSDEF BOOL VareluneBass_RemoveTap(DWORD channel, DWORD id);
BASSDEF BOOL VareluneBass_GetFormat(DWORD channel, VareluneStreamFormat *format);
/* Called by BASS_Free after the streams are freed (BassCD.Dll: the doors). */
BASSDEF void VareluneBass_OnFree(void (*hook)(void));

#ifdef __cplusplus
}
#endif
