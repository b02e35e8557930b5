#pragma once

/* The audio library as the program calls it (Bass.Dll): decode streams of
   audio files, their positions and syncs, and the output device. Our own
   declarations, served by FFmpeg and PulseAudio. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VARELUNE_BUILDING_AUDIO)
#define BASSDEF __attribute__((visibility("default")))
#else
#define BASSDEF
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef DWORD HSTREAM; /* a stream: 0 = none */
typedef DWORD HCHANNEL;
typedef DWORD HSYNC;
typedef DWORD HFX; /* an effect on a stream: 0 = none */

/* 2.1: high word 1, low word 2 */
#define BASS_VERSION 0x00010002

/* Error codes (BASS_ErrorGetCode), per thread, of the last call. */
#define BASS_OK 0
#define BASS_ERROR_UNKNOWN 1
#define BASS_ERROR_MEM 2
#define BASS_ERROR_FILEOPEN 3 /* the file cannot be opened */
#define BASS_ERROR_FORMAT 4   /* no decodable audio in the file */
#define BASS_ERROR_HANDLE 5   /* not a live handle of this kind */
#define BASS_ERROR_ILLPARAM 6
#define BASS_ERROR_POSITION 7 /* position outside the stream */
#define BASS_ERROR_NOTAVAIL 8 /* not available for this channel or build */
#define BASS_ERROR_ENDED 9    /* the stream has ended */
#define BASS_ERROR_DEVICE 10  /* no such output device */
#define BASS_ERROR_DRIVER 11  /* the sound server cannot be reached */
#define BASS_ERROR_ALREADY 12 /* already initialised */
#define BASS_ERROR_INIT 13    /* not initialised */
#define BASS_ERROR_CREATE 14  /* an output file or process cannot be made */
#define BASS_ERROR_CODEC 15   /* the encoder refused the parameters */
#define BASS_ERROR_WRITE 16   /* writing to the encoder failed */
#define BASS_ERROR_NOCD 17    /* no disc in the drive */
#define BASS_ERROR_CDTRACK 18 /* no such track, or not an audio track */
#define BASS_ERROR_START 19   /* the output could not be started */
#define BASS_ERROR_DECODE 20  /* not for decode streams */
#define BASS_ERROR_DAMAGED 21 /* the source's data failed its own check */
#define BASS_ERROR_MIXED 22   /* frames in another format than the source states */

/* Sample and stream flags. */
#define BASS_SAMPLE_8BITS 1          /* 8-bit unsigned samples */
#define BASS_STREAM_AUTOFREE 0x40000 /* freed once its end has been reported */
#define BASS_STREAM_DECODE 0x200000  /* decode only: read with BASS_ChannelGetData */
/* Ours, for decode streams: a source of lossless integer samples deeper than
   16 bits keeps every bit, as signed 24-bit (up to 24 bits) or 32-bit
   samples; any other source is decoded as without it. Ignored for playing
   streams. */
#define VARELUNE_STREAM_SOURCE_DEPTH 0x1000

/* BASS_ChannelIsActive */
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

/* Sync types (BASS_ChannelSetSync). Other types are accepted and kept;
   the streams of this library fire only these. */
#define BASS_SYNC_END 2              /* the stream reached its end */
#define BASS_SYNC_SLIDE 5            /* an attribute slide ended: none here, never fires */
#define BASS_SYNC_CD_ERROR 1000      /* a CD stream could not be read */
#define BASS_SYNC_ONETIME 0x80000000 /* removed once it has fired */

/* BASS_ChannelGetData: a length with this flag asks for FFT data: 256
   floats, the magnitudes of a 512-point FFT (bin 0 the constant part) of
   the samples being heard; a full-scale sine at a bin's centre gives
   about 0.5 there. */
#define BASS_DATA_FFT512 0x80000000

/* BASS_ChannelSetFX: a peaking filter, parameters BASS_FXPARAMEQ. */
#define BASS_FX_PARAMEQ 7

typedef struct BASS_FXPARAMEQ {
  float fCenter;    /* centre frequency in Hz */
  float fBandwidth; /* bandwidth in semitones */
  float fGain;      /* gain in dB, -15..15; 0 leaves the samples untouched */
} BASS_FXPARAMEQ;

/* Failure values of calls returning a count or a position. */
#define BASS_DWORD_ERROR ((DWORD)-1)
#define BASS_QWORD_ERROR ((QWORD)-1)

typedef struct BASS_CHANNELINFO {
  DWORD freq;    /* sample rate in Hz */
  DWORD chans;   /* channel count */
  DWORD flags;   /* BASS_SAMPLE_8BITS for 8-bit output, stream flags */
  DWORD origres; /* bits per sample of the source, 0 when it has none */
  DWORD bits;    /* ours: bits of each delivered sample, 8, 16, 24 or 32 */
} BASS_CHANNELINFO;

/* channel: the stream; data: 0; user: as given to BASS_ChannelSetSync.
   Called on the thread that reads the stream (the caller of
   BASS_ChannelGetData for decode streams, the library's own thread for
   playing streams); never after the stream has been freed. */
typedef void SYNCPROC(HSYNC handle, DWORD channel, DWORD data, void *user);

BASSDEF DWORD BASS_GetVersion(void);
BASSDEF DWORD BASS_ErrorGetCode(void);

/* device 1 (or -1): the default PulseAudio sink; device 0: no sound.
   Fails when no sound server answers. Decode streams need no device. */
BASSDEF BOOL BASS_Init(int device, DWORD freq, DWORD flags, void *win, const void *clsid);
BASSDEF BOOL BASS_Stop(void);
/* Frees every stream and closes the device. */
BASSDEF BOOL BASS_Free(void);

/* file: a path (its own bytes, NUL-terminated); mem must be FALSE, offset
   and length 0. Every opener decodes what FFmpeg reads. */
BASSDEF HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length,
                                      DWORD flags);
BASSDEF HSTREAM BASS_FLAC_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length,
                                           DWORD flags);
BASSDEF HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length,
                                          DWORD flags);
/* No OptimFROG decoder here: always 0 (BASS_ERROR_NOTAVAIL). */
BASSDEF HSTREAM BASS_OFR_StreamCreateFile(const char *file, DWORD flags);
BASSDEF HSTREAM BASS_AAC_StreamCreateFile(const char *file, DWORD flags);
BASSDEF HSTREAM BASS_MP4_StreamCreateFile(const char *file, DWORD flags);
BASSDEF HSTREAM BASS_MPC_StreamCreateFile(const char *file, DWORD flags);
BASSDEF HSTREAM BASS_APE_StreamCreateFile(const char *file, DWORD flags);

/* Frees a stream and stops its encoders; a freed or foreign handle: FALSE. */
BASSDEF BOOL BASS_StreamFree(HSTREAM handle);
/* Bytes of decoded output in all: exact where the container knows it, an
   estimate otherwise, and exact once the end has been reached. */
BASSDEF QWORD BASS_StreamGetLength(DWORD handle);

BASSDEF BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info);
/* volume 0..100, pan -100..100; any pointer may be NULL. */
BASSDEF BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD *freq, DWORD *volume, int *pan);
/* -1 (freq, volume) and -101 (pan) leave a value as it is. */
BASSDEF BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
/* BASS_ACTIVE_STOPPED once the stream has ended, been stopped or freed.
   An auto-free stream whose end this reports is freed by it. */
BASSDEF DWORD BASS_ChannelIsActive(DWORD handle);
/* Decodes up to length bytes (whole frames) into buffer; fills the whole
   request except at the end. The call that delivers the last bytes marks
   the stream ended. Attached encoders receive the same bytes. Returns the
   byte count, or BASS_DWORD_ERROR (ended, stopped, freed). */
BASSDEF DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length);
/* Bytes delivered so far. */
BASSDEF QWORD BASS_ChannelGetPosition(DWORD handle);
BASSDEF BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
BASSDEF float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
BASSDEF QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float seconds);
/* Stops the stream (an auto-free stream is freed). */
BASSDEF BOOL BASS_ChannelStop(DWORD handle);
/* type: BASS_SYNC_END or BASS_SYNC_CD_ERROR, optionally with
   BASS_SYNC_ONETIME. Returns the sync, 0 on failure. */
BASSDEF HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc,
                                  void *user);
BASSDEF BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);

/* Playback on the device of BASS_Init(1): restart TRUE plays from the
   start, FALSE resumes (or starts) where it stands. Not for decode streams
   (BASS_ERROR_DECODE) or without a device (BASS_ERROR_INIT). */
BASSDEF BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BASSDEF BOOL BASS_ChannelPause(DWORD handle);

/* Effects run in order of priority (higher first), after decoding and
   before volume and pan. Returns the effect, 0 on failure. */
BASSDEF HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BASSDEF BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
/* params: the effect's parameter record (BASS_FXPARAMEQ). */
BASSDEF BOOL BASS_FXSetParameters(HFX handle, const void *params);
BASSDEF BOOL BASS_FXGetParameters(HFX handle, void *params);

/* Ours: while a call made on this thread waits for an outside program that
   decodes a source (a FLAC deeper than 24 bits, through the flac program),
   proc is called on this thread about every 10 ms; when it returns FALSE
   the wait is given up and the program ended: the opening fails, or the
   stream ends there, failed. Other threads are not affected; proc NULL:
   such waits serve nothing. */
typedef BOOL VARELUNE_WAITPROC(void *user);
BASSDEF void VareluneBass_SetWaitProc(VARELUNE_WAITPROC *proc, void *user);

#ifdef __cplusplus
}
#endif
