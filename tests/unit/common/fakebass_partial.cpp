// A stand-in for Bass.Dll that lacks BASS_ChannelGetData, to show that the
// binding module names the first missing symbol.

#include "platform/audio/bass.h"

// Exports each function with C linkage and default visibility, so its plain name is in the shared
// object's dynamic symbol table for lookup by name, even when the build hides symbols by default.
#define FAKE extern "C" __attribute__((visibility("default")))

FAKE DWORD BASS_GetVersion(void) {
  return 0x00010002;
}
FAKE DWORD BASS_ErrorGetCode(void) {
  return 0;
}
// Like every function here, it ignores its arguments and returns a fixed value: Init, Stop and
// Free report TRUE, each stream creator gives handle 0, and the calls after them give FALSE or 0.
FAKE BOOL BASS_Init(int, DWORD, DWORD, void *, const void *) {
  return TRUE;
}
FAKE BOOL BASS_Stop(void) {
  return TRUE;
}
FAKE BOOL BASS_Free(void) {
  return TRUE;
}
FAKE HSTREAM BASS_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_FLAC_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_WMA_StreamCreateFile(BOOL, const void *, QWORD, QWORD, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_OFR_StreamCreateFile(const char *, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_AAC_StreamCreateFile(const char *, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_MP4_StreamCreateFile(const char *, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_MPC_StreamCreateFile(const char *, DWORD) {
  return 0;
}
FAKE HSTREAM BASS_APE_StreamCreateFile(const char *, DWORD) {
  return 0;
}
FAKE BOOL BASS_StreamFree(HSTREAM) {
  return FALSE;
}
FAKE QWORD BASS_StreamGetLength(DWORD) {
  return 0;
}
FAKE BOOL BASS_ChannelGetInfo(DWORD, BASS_CHANNELINFO *) {
  return FALSE;
}
FAKE BOOL BASS_ChannelGetAttributes(DWORD, DWORD *, DWORD *, int *) {
  return FALSE;
}
FAKE BOOL BASS_ChannelSetAttributes(DWORD, int, int, int) {
  return FALSE;
}
FAKE DWORD BASS_ChannelIsActive(DWORD) {
  return 0;
}
// BASS_ChannelGetData is missing on purpose.
FAKE QWORD BASS_ChannelGetPosition(DWORD) {
  return 0;
}
