#pragma once

/* The CD library (BassCD.Dll): the process's CD drives. Drives count from 0:
   the optical drives /dev/srN in order of N, then the disc images named in
   VARELUNE_CD_IMAGES. */

#include "platform/audio/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "vendor model revision" in the ANSI code page; NULL past the last drive.
   The text stays valid for the life of the process. */
BASSDEF const char *BASS_CD_GetDriveDescription(DWORD drive);
/* 0 = A: drive i has the letter D + i, so 3 + i; BASS_DWORD_ERROR past the
   last drive. */
BASSDEF DWORD BASS_CD_GetDriveLetter(DWORD drive);
/* How many drives the table holds. */
BASSDEF DWORD BASS_CD_GetDriveCount(void);

#ifdef __cplusplus
}
#endif
