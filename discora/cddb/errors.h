#pragma once

// Failure reporting of the lookup code: the control turns each call of
// ErrorSink::protocolError into its ProtocolError event. Numbers are the
// WinINet-style numbers of platform/inet or the library's own below.

#include <QString>
#include <QtGlobal>

namespace varelune::cddb {

constexpr qint32 kErrorEmailMissing = 8880;        // no e-mail address set
constexpr qint32 kErrorLocalFolderMissing = 8885;  // local database folder missing
constexpr qint32 kErrorUnknown = 8888;             // unexpected failure in a transfer

// Values of the control's language property (uCDDBLang); any other value
// gives English.
constexpr qint32 kLanguageEnglish = 0;
constexpr qint32 kLanguageGerman = 1;
constexpr qint32 kLanguageFrench = 2;

class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void protocolError(qint32 number, const QString &message) = 0;
};

// "UnKnown Error" in the language.
QString unknownErrorText(qint32 language);
// "Missing or Malformed Email address" in the language.
QString emailMissingText(qint32 language);
// "The folder for local database does not exist!" in the language.
QString localFolderMissingText(qint32 language);
// The message for a failure number of the HTTP layer (English), or the
// unknown-error text of the language when the number is not one of its own.
QString errorDescription(qint32 number, qint32 language);

}  // namespace varelune::cddb
