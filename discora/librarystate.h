#pragma once

#include <cstdint>

#include <QString>

namespace varelune::discora {

// The values one thread's controls and dialogs share: setting the language
// or the interface on one instance changes it for every instance of the
// thread.
struct LibraryState {
  std::int32_t currentLanguage = 0;   // uCDDBLang
  std::int32_t currentInterface = 0;  // uCDDBIfc
  QString currentDrive;               // letter and colon
  std::int32_t popUpTop = 0;          // twips; 0 centres the dialogs
  std::int32_t popUpLeft = 0;
};

LibraryState &libraryState();

}  // namespace varelune::discora
