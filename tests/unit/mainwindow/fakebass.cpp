// A stand-in for the three audio libraries, for the start-up checks: it
// reports the version in VARELUNE_FAKE_BASS_VERSION (default 2.1) and
// opens the device unless VARELUNE_FAKE_BASS_INIT is "0", counting the
// openings. Everything else does nothing.
#include <cstdlib>
#include <cstring>

#include "platform/audio/bass.h"
#include "platform/audio/basscd.h"
#include "platform/audio/bassenc.h"

extern "C" {

// Reads VARELUNE_FAKE_BASS_VERSION on every call; strtoul with base 0 takes decimal, 0x-prefixed
// hex or 0-prefixed octal, so "0x10" and "16" both give 16, and text that is not a number gives 0.
DWORD BASS_GetVersion(void) {
  const char *version = std::getenv("VARELUNE_FAKE_BASS_VERSION");
  return version ? static_cast<DWORD>(std::strtoul(version, nullptr, 0)) : BASS_VERSION;
}
// Always reports code 0, whatever call failed before it.
DWORD BASS_ErrorGetCode(void) {
  return 0;
}
// Each loaded copy of this library has its own counter, so it counts only the BASS_Init calls made
// through that copy; extern "C" keeps the name plain for dlsym.
int initCalls = 0;
// How often BASS_Init was called in this copy of the library.
int VareluneFake_InitCalls(void) {
  return initCalls;
}
// Counts every call, including those it fails. Only the exact text "0" makes it return FALSE;
// unset, "00" or "false" all succeed.
BOOL BASS_Init(int, DWORD, DWORD, void *, const void *) {
  ++initCalls;
  const char *init = std::getenv("VARELUNE_FAKE_BASS_INIT");
  return !(init && std::strcmp(init, "0") == 0);
}
// Stop and Free succeed so that shutdown paths run through, while the calls below report failure.
BOOL BASS_Stop(void) {
  return TRUE;
}
BOOL BASS_Free(void) {
  return TRUE;
}
// A 0 handle is the failure value, so every attempt to open a stream from a file fails.
HSTREAM BASS_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
HSTREAM BASS_FLAC_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
HSTREAM BASS_WMA_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
HSTREAM BASS_OFR_StreamCreateFile(const char *, DWORD) {
  return 0;
}
HSTREAM BASS_AAC_StreamCreateFile(const char *, DWORD) {
  return 0;
}
HSTREAM BASS_MP4_StreamCreateFile(const char *, DWORD) {
  return 0;
}
HSTREAM BASS_MPC_StreamCreateFile(const char *, DWORD) {
  return 0;
}
HSTREAM BASS_APE_StreamCreateFile(const char *, DWORD) {
  return 0;
}
BOOL BASS_StreamFree(HSTREAM) {
  return FALSE;
}
QWORD BASS_StreamGetLength(DWORD) {
  return 0;
}
BOOL BASS_ChannelGetInfo(DWORD, BASS_CHANNELINFO *) {
  return FALSE;
}
BOOL BASS_ChannelGetAttributes(DWORD, DWORD *, DWORD *, int *) {
  return FALSE;
}
BOOL BASS_ChannelSetAttributes(DWORD, int, int, int) {
  return FALSE;
}
DWORD BASS_ChannelIsActive(DWORD) {
  return 0;
}
// BASS_DWORD_ERROR rather than 0, so a caller reading data sees an error instead of an empty read.
DWORD BASS_ChannelGetData(DWORD, void *, DWORD) {
  return BASS_DWORD_ERROR;
}
QWORD BASS_ChannelGetPosition(DWORD) {
  return 0;
}
BOOL BASS_ChannelSetPosition(DWORD, QWORD) {
  return FALSE;
}
float BASS_ChannelBytes2Seconds(DWORD, QWORD) {
  return 0;
}
QWORD BASS_ChannelSeconds2Bytes(DWORD, float) {
  return 0;
}
BOOL BASS_ChannelStop(DWORD) {
  return FALSE;
}
HSYNC BASS_ChannelSetSync(DWORD, DWORD, QWORD, SYNCPROC *, void *) {
  return 0;
}
BOOL BASS_ChannelRemoveSync(DWORD, HSYNC) {
  return FALSE;
}
HENCODE BASS_Encode_Start(DWORD, const char *const *, DWORD, ENCODEPROC *, void *) {
  return 0;
}
BOOL BASS_Encode_Stop(DWORD) {
  return FALSE;
}
BOOL VareluneBass_EncodeAbandon(DWORD) {
  return FALSE;
}
DWORD BASS_Encode_IsActive(DWORD) {
  return 0;
}
BOOL BASS_Encode_GetExitCode(HENCODE, int *) {
  return FALSE;
}
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD, DWORD, DWORD, DWORD, const char *) {
  return 0;
}
BOOL BASS_WMA_EncodeSetInput(HWMENCODE, DWORD, DWORD, DWORD) {
  return FALSE;
}
BOOL BASS_WMA_EncodeSetTag(HWMENCODE, const char *, const char *) {
  return FALSE;
}
BOOL BASS_WMA_EncodeWrite(HWMENCODE, const void *, DWORD) {
  return FALSE;
}
BOOL BASS_WMA_EncodeClose(HWMENCODE) {
  return FALSE;
}
const char *BASS_CD_GetDriveDescription(DWORD) {
  return nullptr;
}
DWORD BASS_CD_GetDriveLetter(DWORD) {
  return 0;
}
// No drives, so any CD listing comes out empty; the per-drive calls below fail in case they are
// reached anyway.
DWORD BASS_CD_GetDriveCount(void) {
  return 0;
}
BOOL BASS_ChannelPlay(DWORD, BOOL) {
  return FALSE;
}
BOOL BASS_ChannelPause(DWORD) {
  return FALSE;
}
HFX BASS_ChannelSetFX(DWORD, DWORD, int) {
  return 0;
}
BOOL BASS_ChannelRemoveFX(DWORD, HFX) {
  return FALSE;
}
BOOL BASS_FXSetParameters(HFX, const void *) {
  return FALSE;
}
BOOL BASS_FXGetParameters(HFX, void *) {
  return FALSE;
}
// Takes the callback and drops it, so it is never called.
void VareluneBass_SetWaitProc(VARELUNE_WAITPROC *, void *) {}
DWORD BASS_CD_GetTracks(DWORD) {
  return BASS_DWORD_ERROR;
}
DWORD BASS_CD_GetTrackLength(DWORD, DWORD) {
  return BASS_DWORD_ERROR;
}
HSTREAM BASS_CD_StreamCreate(DWORD, DWORD, DWORD) {
  return 0;
}
BOOL BASS_CD_Door(DWORD, DWORD) {
  return FALSE;
}
BOOL BASS_CD_DoorIsOpen(DWORD) {
  return FALSE;
}
BOOL BASS_CD_DoorIsLocked(DWORD) {
  return FALSE;
}
}
