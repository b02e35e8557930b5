#pragma once

/* The encoder library (BassEnc.Dll): an outside encoder fed on its standard
   input from a stream, and the in-process WMA file encoder. */

#include "platform/audio/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef DWORD HENCODE;   /* an encoder on standard input: 0 = none */
typedef DWORD HWMENCODE; /* a WMA file encoder: 0 = none */

/* Called with what the program writes on its standard output. */
typedef void ENCODEPROC(HENCODE handle, DWORD channel, const void *buffer, DWORD length,
                        void *user);

/* BASS_Encode_Start flags */
#define BASS_ENCODE_NOHEAD 1 /* no RIFF/WAVE header before the data */

/* Starts argv[0] (an absolute path; argv is NULL-terminated and passed as it
   is, never through a shell) with a pipe on its standard input, writes a
   RIFF/WAVE header (exact sizes when the stream's length is exact, else
   0xFFFFFFFF) and then every block that BASS_ChannelGetData decodes from
   handle, with blocking writes. Standard output goes to proc when given,
   else with standard error to /dev/null. A program that cannot be started,
   or a handle of 0: 0. */
BASSDEF HENCODE BASS_Encode_Start(DWORD handle, const char *const *argv, DWORD flags,
                                  ENCODEPROC *proc, void *user);
/* handle: an encoder, or a stream (all its encoders). Tells the program that
   its input is whole (the commit token of our encoders), closes its input
   and waits for it to end: the output is kept once the program finishes it.
   Freeing the stream does the same: to keep nothing, abandon first. */
BASSDEF BOOL BASS_Encode_Stop(DWORD handle);
/* Ours. handle: an encoder, or a stream (all its encoders). Ends the program
   without the commit token: it stops, keeps no output, and an older file of
   the output's name stays byte for byte. Waits for the program to end; its
   exit code (not 0) stays for BASS_Encode_GetExitCode. */
BASSDEF BOOL VareluneBass_EncodeAbandon(DWORD handle);
/* BASS_ACTIVE_PLAYING while the program takes data, else BASS_ACTIVE_STOPPED
   (also once the program has died: further data is dropped). */
BASSDEF DWORD BASS_Encode_IsActive(DWORD handle);
/* TRUE once the encoder's program has ended and been waited for; *code is its
   exit status, or 128 + the signal that ended it. Kept after the stop. */
BASSDEF BOOL BASS_Encode_GetExitCode(HENCODE handle, int *code);

/* BASS_WMA_EncodeOpenFile flags */
#define BASS_WMA_ENCODE_TAGS 0x10000 /* tags are set before the first write */
/* The lowest bit rate the WMA encoder takes (FFmpeg's wmav2). */
#define BASS_WMA_ENCODE_MINRATE 24000

/* A WMA (wmav2 in ASF) file at path, freq Hz, chans channels (1 or 2), at
   bitrate bits per second (at least BASS_WMA_ENCODE_MINRATE, else 0 with
   BASS_ERROR_CODEC). flags: BASS_WMA_ENCODE_TAGS, BASS_SAMPLE_8BITS for
   8-bit input. Returns 0 when the file or the encoder cannot be made. */
BASSDEF HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate,
                                          const char *file);
/* The format of the data that BASS_WMA_EncodeWrite receives, when it is not
   the one the file was opened with (another rate, channel count, or
   BASS_SAMPLE_8BITS); it is converted. Before the first write. */
BASSDEF BOOL BASS_WMA_EncodeSetInput(HWMENCODE handle, DWORD freq, DWORD chans, DWORD flags);
/* tag: "Title", "Author", "WM/AlbumTitle", "WM/Year", "WM/Genre",
   "WM/TrackNumber", "Description", ... or any other name; text in the ANSI
   code page. An empty tag ends the tags. */
BASSDEF BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char *tag, const char *text);
/* 16-bit (or 8-bit) interleaved PCM; length in bytes. FALSE on failure. */
BASSDEF BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void *buffer, DWORD length);
/* Completes and closes the file. */
BASSDEF BOOL BASS_WMA_EncodeClose(HWMENCODE handle);

#ifdef __cplusplus
}
#endif
