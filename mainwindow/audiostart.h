#pragma once

#include <QString>

#include <optional>

#include "platform/audio/bass.h"

namespace varelune::mainwindow {

// The audio library's part of the main window's load, begun ahead: while the
// window's controls are made, a thread of its own loads the libraries from
// the program folder and opens the output device, which waits on the sound
// server. It runs the load's own chain without its messages and stops where
// the load would stop: a library file missing, one that does not load, a
// version other than 2.1. The load then shows what the user sees, in its
// own order, and takes the device's answer instead of asking again.

// The library version the load accepts: MakeLong(2, 1).
bool acceptedBassVersion(DWORD version);

// Begins the chain for folder, the program folder, before anything uses
// the libraries; nothing while a begun chain is not finished.
void beginAudioStart(const QString &folder);

// Waits for a begun chain: from here the library table belongs to this
// thread again. The BASS_Init result when the chain got that far; none when
// nothing was begun or it stopped before the device.
std::optional<BOOL> finishAudioStart();

}  // namespace varelune::mainwindow
