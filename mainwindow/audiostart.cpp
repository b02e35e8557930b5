#include "mainwindow/audiostart.h"

#include <future>
#include <system_error>

#include "common/modbass.h"

namespace varelune::mainwindow {
namespace {

std::future<std::optional<BOOL>> &pending() {
  static std::future<std::optional<BOOL>> result;
  return result;
}

std::optional<BOOL> runChain(const QString &folder) {
  // A missing library file fails the load; the window's load names it.
  if (!loadBassLibraries(folder).ok()) return std::nullopt;
  if (!acceptedBassVersion(bass().BASS_GetVersion())) return std::nullopt;
  // The owner window is not made yet; the library keeps no use for it.
  return bass().BASS_Init(1, 44100, 0, nullptr, nullptr);
}

}  // namespace

bool acceptedBassVersion(DWORD version) {
  return version == static_cast<DWORD>(MakeLong(2, 1).value);
}

void beginAudioStart(const QString &folder) {
  if (pending().valid()) return;
  try {
    pending() = std::async(std::launch::async, runChain, folder);
  } catch (const std::system_error &) {
    // No thread to be had: the load does it all itself.
  }
}

std::optional<BOOL> finishAudioStart() {
  std::future<std::optional<BOOL>> &result = pending();
  if (!result.valid()) return std::nullopt;
  return result.get();
}

}  // namespace varelune::mainwindow
