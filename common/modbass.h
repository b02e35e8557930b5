#pragma once

// The program's binding to the audio libraries: Bass.Dll, BassEnc.Dll and
// BassCD.Dll are loaded from the program folder (after the start-up check
// that they exist) and called through one table of function pointers:
//   varelune::bass().BASS_ChannelGetData(stream, buffer, length);
// plus the 32-bit helper routines and the CD window's sync callbacks.

#include "platform/audio/bass.h"
#include "platform/audio/basscd.h"
#include "platform/audio/bassenc.h"
#include "platform/base/result.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace varelune {

// The libraries in loading order.
enum class BassLibraryId { Bass, BassEnc, BassCD };

// Every symbol the program calls, each named once: X(library, symbol).
#define VARELUNE_BASS_SYMBOLS(X)         \
  X(Bass, BASS_GetVersion)               \
  X(Bass, BASS_ErrorGetCode)             \
  X(Bass, BASS_Init)                     \
  X(Bass, BASS_Stop)                     \
  X(Bass, BASS_Free)                     \
  X(Bass, BASS_StreamCreateFile)         \
  X(Bass, BASS_FLAC_StreamCreateFile)    \
  X(Bass, BASS_WMA_StreamCreateFile)     \
  X(Bass, BASS_OFR_StreamCreateFile)     \
  X(Bass, BASS_AAC_StreamCreateFile)     \
  X(Bass, BASS_MP4_StreamCreateFile)     \
  X(Bass, BASS_MPC_StreamCreateFile)     \
  X(Bass, BASS_APE_StreamCreateFile)     \
  X(Bass, BASS_StreamFree)               \
  X(Bass, BASS_StreamGetLength)          \
  X(Bass, BASS_ChannelGetInfo)           \
  X(Bass, BASS_ChannelGetAttributes)     \
  X(Bass, BASS_ChannelSetAttributes)     \
  X(Bass, BASS_ChannelIsActive)          \
  X(Bass, BASS_ChannelGetData)           \
  X(Bass, BASS_ChannelGetPosition)       \
  X(Bass, BASS_ChannelSetPosition)       \
  X(Bass, BASS_ChannelBytes2Seconds)     \
  X(Bass, BASS_ChannelSeconds2Bytes)     \
  X(Bass, BASS_ChannelStop)              \
  X(Bass, BASS_ChannelSetSync)           \
  X(Bass, BASS_ChannelRemoveSync)        \
  X(Bass, BASS_ChannelPlay)              \
  X(Bass, BASS_ChannelPause)             \
  X(Bass, BASS_ChannelSetFX)             \
  X(Bass, BASS_ChannelRemoveFX)          \
  X(Bass, BASS_FXSetParameters)          \
  X(Bass, BASS_FXGetParameters)          \
  X(Bass, VareluneBass_SetWaitProc)      \
  X(BassEnc, BASS_Encode_Start)          \
  X(BassEnc, BASS_Encode_Stop)           \
  X(BassEnc, VareluneBass_EncodeAbandon) \
  X(BassEnc, BASS_Encode_IsActive)       \
  X(BassEnc, BASS_Encode_GetExitCode)    \
  X(BassEnc, BASS_WMA_EncodeOpenFile)    \
  X(BassEnc, BASS_WMA_EncodeSetInput)    \
  X(BassEnc, BASS_WMA_EncodeSetTag)      \
  X(BassEnc, BASS_WMA_EncodeWrite)       \
  X(BassEnc, BASS_WMA_EncodeClose)       \
  X(BassCD, BASS_CD_GetDriveDescription) \
  X(BassCD, BASS_CD_GetDriveLetter)      \
  X(BassCD, BASS_CD_GetDriveCount)       \
  X(BassCD, BASS_CD_GetTracks)           \
  X(BassCD, BASS_CD_GetTrackLength)      \
  X(BassCD, BASS_CD_StreamCreate)        \
  X(BassCD, BASS_CD_Door)                \
  X(BassCD, BASS_CD_DoorIsOpen)          \
  X(BassCD, BASS_CD_DoorIsLocked)

// The function-pointer table; all null until loadBassLibraries succeeds.
struct BassFunctions {
#define VARELUNE_BASS_POINTER(library, symbol) decltype(&::symbol) symbol = nullptr;
  VARELUNE_BASS_SYMBOLS(VARELUNE_BASS_POINTER)
#undef VARELUNE_BASS_POINTER
};

// "Bass.Dll", "BassEnc.Dll", "BassCD.Dll".
const char *bassLibraryFileName(BassLibraryId library);

// Loads the three libraries from folder (the program folder when empty) and
// resolves every symbol. On failure nothing stays loaded and the message
// names the missing file or the first missing symbol and its library.
Status loadBassLibraries(const QString &folder = QString());
// Closes the libraries; the table is null again.
void unloadBassLibraries();
bool bassLibrariesLoaded();
// The table. Call only after loadBassLibraries succeeded.
const BassFunctions &bass();

// --- The designed helper routines (32-bit forms of 64-bit calls) ---------

// BASS_ChannelBytes2Seconds(handle, position, high half 0); -1 when the
// libraries are not loaded.
float BytesToSeconds(DWORD handle, DWORD position);
// BASS_ChannelSetPosition(handle, position, high half 0).
BOOL SetChannelPosition(DWORD handle, DWORD position);
// BASS_ChannelSetSync(handle, type, param with high half 0, proc, user).
HSYNC SetChannelSync(DWORD handle, DWORD type, DWORD param, SYNCPROC *proc, DWORD user);
// high * 65536 | (low & 0xFFFF); a high part outside -32768..32767 is an
// overflow error (code kOverflowError), as the product does not fit.
constexpr int kOverflowError = 6;
Result<std::int32_t> MakeLong(std::int32_t low, std::int32_t high);
// A NUL-terminated text in the ANSI code page; empty for null or "".
QString StringFromAnsiPointer(const char *address);

// BASS_Encode_Start(handle, argv, 0, no callback, 0) with an argument vector
// such as CommandLine::argv() gives (argv[0] the program's absolute path).
// 0 when the libraries are not loaded, argv is empty or the start failed.
HENCODE StartEncoder(DWORD handle, const std::vector<std::string> &argv);

// --- Sync callbacks of the CD window ------------------------------------

// What the CD window implements. Called on the main (window) thread, in the
// order in which the library fired the syncs, with the channel that fired,
// so that a notice of a stream already replaced can be ignored.
class CDSyncReceiver {
 public:
  virtual ~CDSyncReceiver() = default;
  // The playing track ended: play the next one.
  virtual void PlayNextTrack(DWORD channel) = 0;
  // The CD could not be read while playing.
  virtual void CDError(DWORD channel) = 0;
};

// The receiver of the callbacks (nullptr: notices are dropped). Set and
// cleared on the main thread; a notice already queued when the receiver is
// cleared is dropped.
void setCDSyncReceiver(CDSyncReceiver *receiver);
CDSyncReceiver *cdSyncReceiver();

// SYNCPROCs: they only queue the notice to the main thread and return.
void TrackEndSync(HSYNC handle, DWORD channel, DWORD data, void *user);
void CDErrorSync(HSYNC handle, DWORD channel, DWORD data, void *user);

}  // namespace varelune
