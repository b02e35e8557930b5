/*
 * Supplies the user-facing error texts: three fixed messages in English, German or French, and the
 * inet layer's text for a numbered transfer failure, which falls back to the localized
 * unknown-error message.
 */
#include "discora/cddb/errors.h"

#include "platform/inet/wininet.h"

namespace varelune::cddb {
namespace {

// Any language value other than German or French gives English. The strings are decoded as UTF-8
// so their accented letters survive.
QString byLanguage(qint32 language, const char *english, const char *german, const char *french) {
  switch (language) {
    case kLanguageGerman:
      return QString::fromUtf8(german);
    case kLanguageFrench:
      return QString::fromUtf8(french);
    default:
      return QString::fromUtf8(english);
  }
}

}  // namespace

QString unknownErrorText(qint32 language) {
  return byLanguage(language, "UnKnown Error", "Unbekannter Fehler", "Erreur Inconnue");
}

QString emailMissingText(qint32 language) {
  return byLanguage(language, "Missing or Malformed Email address",
                    "E-Mail-Adresse fehlt oder ist falsch", "E-Mail-Adresse absente ou incorrecte");
}

QString localFolderMissingText(qint32 language) {
  return byLanguage(language, "The folder for local database does not exist!",
                    "Der angegebene Ordner für die lokale Datenbank existiert nicht!",
                    "Le répertoire de la base de donnée locale n'existe pas!");
}

QString errorDescription(qint32 number, qint32 language) {
  // Zero, negative numbers and numbers for which internetErrorText returns an empty string all get
  // the unknown-error text of the language.
  if (number > 0) {
    const std::string text = inet::internetErrorText(static_cast<std::uint32_t>(number));
    if (!text.empty()) return QString::fromUtf8(text.c_str());
  }
  return unknownErrorText(language);
}

}  // namespace varelune::cddb
