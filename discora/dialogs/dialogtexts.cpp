/*
 * Builds the editor's fixed category and genre lists and the track texts whose wording depends on
 * a track number and on the language code. trackLabel and untitledItem test the code directly: 1
 * gives German, 2 gives French, and any other value gives English. The other functions pick their
 * text from a LanguageText through inLanguage. The untitled item and the untitled marker form a
 * pair: each language's marker is part of that language's item, and that is how an untitled title
 * is recognised later.
 */
#include "discora/dialogs/dialogtexts.h"

namespace varelune::discora {
namespace {

QString number(int value) {
  return QString::number(value);
}

// At least two digits.
QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

}  // namespace

QStringList categoryList() {
  return {QStringLiteral("rock"),    QStringLiteral("jazz"),      QStringLiteral("blues"),
          QStringLiteral("country"), QStringLiteral("classical"), QStringLiteral("soundtrack"),
          QStringLiteral("folk"),    QStringLiteral("newage"),    QStringLiteral("reggae"),
          QStringLiteral("misc"),    QStringLiteral("data")};
}

QStringList genreList() {
  return {QStringLiteral("Alternative"),
          QStringLiteral("Blues"),
          QStringLiteral("Books & Spoken"),
          QStringLiteral("Children's Music"),
          QStringLiteral("Classical"),
          QStringLiteral("Country"),
          QStringLiteral("Dance"),
          QStringLiteral("Data"),
          QStringLiteral("Disco"),
          QStringLiteral("Easy Listening"),
          QStringLiteral("Electronic"),
          QStringLiteral("Folk"),
          QStringLiteral("Gospel & Religious"),
          QStringLiteral("Hip Hop"),
          QStringLiteral("Holiday"),
          QStringLiteral("Industrial"),
          QStringLiteral("Jazz"),
          QStringLiteral("Latin"),
          QStringLiteral("Metal"),
          QStringLiteral("New Age"),
          QStringLiteral("Pop"),
          QStringLiteral("R & B"),
          QStringLiteral("Rap"),
          QStringLiteral("Reggae"),
          QStringLiteral("Rock"),
          QStringLiteral("Soundtrack"),
          QStringLiteral("UnClassifiable")};
}

// The count goes straight after the prefix, so 12 tracks give "Tracks  1 to 12" with the English
// text.
QString tracksFrameCaption(int trackCount, qint32 language) {
  const LanguageText prefix{u"Tracks  1 to ", u"Lieder  1 bis ", u"Pistes  1 à "};
  return inLanguage(prefix, language) + number(trackCount);
}

QString preparedTrackLabel(qint32 language) {
  const LanguageText label{u"Track  1  Name:", u"Name von Lied 01:", u"Piste  1  Nom:"};
  return inLanguage(label, language);
}

QString trackLabel(int track, qint32 language) {
  // The German label puts the number unpadded after "Name von Lied ", so track 1 gives "Name von
  // Lied 1:".
  if (language == 1) return QStringLiteral("Name von Lied ") + number(track) + u':';
  if (language == 2) return QStringLiteral("Piste  ") + number(track) + QStringLiteral("  Nom:");
  return QStringLiteral("Track  ") + number(track) + QStringLiteral("  Name:");
}

// Example: track 3 in German gives "Lied 03: Ohne Namen". That item contains the German marker ":
// Ohne Namen", so a later check finds it.
QString untitledItem(int track, qint32 language) {
  if (language == 1)
    return QStringLiteral("Lied ") + twoDigits(track) + QStringLiteral(": Ohne Namen");
  if (language == 2) return QStringLiteral("Piste sans nom ") + twoDigits(track);
  return QStringLiteral("Untitled Track ") + twoDigits(track);
}

// The marker is part of the item untitledItem makes in the same language, so a case-insensitive
// search for it finds every untouched default title.
QString untitledMarker(qint32 language) {
  const LanguageText marker{u"Untitled Track", u": Ohne Namen", u"Piste sans nom"};
  return inLanguage(marker, language);
}

}  // namespace varelune::discora
