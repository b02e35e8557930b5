#pragma once

/* The CD library (BassCD.Dll): the process's CD drives. Drives count from 0:
   the optical drives /dev/srN in order of N, then the disc images named in
   VARELUNE_CD_IMAGES. Tracks count from 0 and are those of the disc's table
   of contents. A drive without a disc answers at once. */

#include "platform/audio/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

/* BASS_CD_StreamCreate flags (with BASS_STREAM_AUTOFREE, BASS_STREAM_DECODE) */
#define BASS_CD_FREEOLD 0x10000 /* free the drive's previous stream */

/* BASS_CD_Door actions */
#define BASS_CD_DOOR_CLOSE 0
#define BASS_CD_DOOR_OPEN 1
#define BASS_CD_DOOR_LOCK 2
#define BASS_CD_DOOR_UNLOCK 3

/* "vendor model revision" in the ANSI code page; NULL past the last drive.
   The text stays valid for the life of the process. */
BASSDEF const char *BASS_CD_GetDriveDescription(DWORD drive);
/* 0 = A: drive i has the letter D + i, so 3 + i; BASS_DWORD_ERROR past the
   last drive. */
BASSDEF DWORD BASS_CD_GetDriveLetter(DWORD drive);
/* How many drives the table holds. */
BASSDEF DWORD BASS_CD_GetDriveCount(void);

/* Tracks on the disc; BASS_DWORD_ERROR with BASS_ERROR_NOCD when there is
   no readable disc (tray open, empty, not yet ready). */
BASSDEF DWORD BASS_CD_GetTracks(DWORD drive);
/* Bytes of 44100 Hz 16-bit stereo audio in the track; BASS_DWORD_ERROR for
   a data track (BASS_ERROR_CDTRACK) or no disc. The gap before a data track
   of a later session is not part of the audio track before it. */
BASSDEF DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track);
/* A stream of an audio track, 44100 Hz stereo 16-bit. flags: BASS_CD_FREEOLD,
   BASS_STREAM_AUTOFREE, BASS_STREAM_DECODE. A read error ends the stream
   and fires its BASS_SYNC_CD_ERROR syncs. 0 on failure. */
BASSDEF HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags);
/* BASS_CD_DOOR_OPEN, _CLOSE, _LOCK, _UNLOCK. A door this process locked is
   unlocked again at BASS_Free, at exit and on SIGTERM/SIGINT. */
BASSDEF BOOL BASS_CD_Door(DWORD drive, DWORD action);
/* TRUE when the tray is open; FALSE when closed or unknown. */
BASSDEF BOOL BASS_CD_DoorIsOpen(DWORD drive);
/* TRUE while this process holds the door locked. */
BASSDEF BOOL BASS_CD_DoorIsLocked(DWORD drive);

#ifdef __cplusplus
}
#endif
