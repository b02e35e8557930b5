#pragma once

#include <QString>

namespace varelune::discora {

// A text of the control's dialogs in its three languages.
struct LanguageText {
  const char16_t *english;
  const char16_t *german;
  const char16_t *french;
};

// The text for CurrentLanguage: 1 German, 2 French, any other value English.
inline QString inLanguage(const LanguageText &text, qint32 language) {
  const char16_t *chosen = language == 1 ? text.german : language == 2 ? text.french : text.english;
  return QString::fromUtf16(chosen);
}

}  // namespace varelune::discora
