/*
 * Holds every caption, label and message of the chooser and submission dialogs as LanguageText
 * constants, each giving the English, German and French wording in that order. It also declares
 * the functions that build the category and genre lists and the track texts that depend on a
 * number. An ampersand in a caption marks its mnemonic letter. Two texts have one wording only and
 * are plain UTF-16 arrays rather than LanguageText.
 */
#pragma once

// The texts of the control's three dialogs. English is the design text; a
// German or French one replaces it by CurrentLanguage.

#include <QString>
#include <QStringList>

#include "discora/dialogs/languagetext.h"

namespace varelune::discora::texts {

// The server and match choosers.
inline constexpr LanguageText kServerCaption{
    u"Please select freedb server to use...",
    u"Wählen Sie aus, welchen freedb server Sie nutzen möchten...",
    u"Sélectionner le serveur Freedb à Utiliser..."};
inline constexpr LanguageText kMatchCaption{u"Please select from the following matches...",
                                            u"Wählen Sie einen Eintrag aus...",
                                            u"Sélectionner parmis les résultat..."};
// The German and French captions each carry an ampersand before their mnemonic letter; the English
// caption has none.
inline constexpr LanguageText kSelect{u"Select", u"Aus&wählen", u"&Sélectionner"};
// Only the German text has a mnemonic; the French one has the same bracketed form as the English.
inline constexpr LanguageText kNoMatch{u"No Match (Submit)", u"&Keine Übereinstimmung",
                                       u"Non Valide (Envoyer)"};

// The submission editor.
inline constexpr LanguageText kSubmitCaption{u"Submit Disc / Track Information",
                                             u"CD-Informationen an FreeDB übertragen",
                                             u"Envoyer les informations à FreeDB"};
// The album field labels, in the order artist, album, category, year, then the notes label below.
inline constexpr LanguageText kArtistLabel{u"Artist Name:", u"Interpret:", u"Nom Artiste:"};
inline constexpr LanguageText kAlbumLabel{u"Album Name:", u"CD-Titel:", u"Nom Album:"};
inline constexpr LanguageText kCategoryLabel{u"Category:", u"Kategorie:", u"Catégorie:"};
inline constexpr LanguageText kYearLabel{u"Year:", u"Jahr:", u"Année:"};
inline constexpr LanguageText kNotesLabel{u"Extended Disk Info:", u"Erweiterte CD-Daten:",
                                          u"Informations Suplèmentaires:"};
// kTrackListOption and kTrackNotesOption are the two choices between the list of titles and the
// notes of the current track.
inline constexpr LanguageText kTrackListOption{u"Track List:", u"Liederliste:", u"Liste Pistes:"};
inline constexpr LanguageText kTrackNotesOption{
    u"Extended Track Info:", u"Erweiterte Lied Informationen:", u"Infos Piste Suplèmentaires:"};
// The same text sits in all three slots, so this button reads alike in every language.
inline constexpr LanguageText kCdTextButton{u"CD-Text", u"CD-Text", u"CD-Text"};
inline constexpr LanguageText kSubmitButton{u"Submit", u"&Übertragen", u"&Envoyer"};
inline constexpr LanguageText kCancelButton{u"Cancel", u"&Abbrechen", u"&Annuler"};
// A tooltip text, not a caption, so none of its three wordings has a mnemonic.
inline constexpr LanguageText kCdTextTip{u"Read media for CD-Text info...",
                                         u"CD-Text von CD auslesen...",
                                         u"Lecture des informations CD-Text..."};
// Plain arrays with a single wording and no German or French form.
inline constexpr char16_t kGenreLabel[] = u"Genre:";
inline constexpr char16_t kAlbumFrame[] = u"Album";

// Messages of the input check and the blank-title question.
inline constexpr LanguageText kSeparatorMessage{u"Only one ' / ' separator permitted...",
                                                u"Es ist nur ein ' / ' als Trennzeichen erlaubt...",
                                                u"Seulement un ' / ' autorisé..."};
// The general message for fields that fail the input check. kSeparatorMessage above covers the
// case of a second ' / ' in a title.
inline constexpr LanguageText kCorrectionMessage{
    u"Please correct the highlited information...",
    u"Korrigieren Sie bitte die markierten Informationen...",
    u"SVP Corriger l'information en surbrillance"};
// kBlankTitleMessage asks for titles and a new submit. It differs from kBlankQuestion, which asks
// whether blank titles may go as they are.
inline constexpr LanguageText kBlankTitleMessage{
    u"Please enter track info, then re-submit...",
    u"Geben Sie die Liedtitel ein und übertragen Sie erneut...",
    u"SVP Saisir les information de(s) Piste(s), puis renvoyer..."};
// The confirmation asked when an entry passes the check but has an empty title
// (EntryVerdict.blankSeen). kBlankQuestionTitle is its window title.
inline constexpr LanguageText kBlankQuestion{
    u"Blank tracks are entered, Ok to Submit?",
    u"Es gibt Lieder ohne Namen! Klicken Sie auf OK, um trotzdem zu übertragen!",
    u"Piste(s) sans Nom saisie(s), Envoyer?"};
inline constexpr LanguageText kBlankQuestionTitle{u"Confirm", u"Bestätigen", u"Confirmation"};

// Messages of the CD-Text import.
inline constexpr LanguageText kNoCdTextOnDisc{u"CD-Text not available on disc...",
                                              u"Auf der CD ist kein CD-Text vorhanden...",
                                              u"CD-Text non valide sur ce disque..."};
// Its English and French texts match kNoCdTextOnDisc word for word; only the German wording
// differs.
inline constexpr LanguageText kNoCdTextImported{u"CD-Text not available on disc...",
                                                u"Auf der CD ist kein CD-Text verfügbar...",
                                                u"CD-Text non valide sur ce disque..."};
// The one CD-Text message that reports success rather than an absence.
inline constexpr LanguageText kCdTextImported{u"CD-Text imported successfully...",
                                              u"CD-Text wurde ordnungsgemäß importiert...",
                                              u"CD-Text importé avec succés..."};

}  // namespace varelune::discora::texts

namespace varelune::discora {

// The eleven CDDB categories and the 27 genres of the editor, in list order.
QStringList categoryList();
// The genres are display names with spaces and punctuation, unlike the single-word, lower-case
// categories.
QStringList genreList();

// Texts that depend on the showing.
QString tracksFrameCaption(int trackCount, qint32 language);
// Also gives the German label with a zero-padded "01", unlike trackLabel.
QString preparedTrackLabel(qint32 language);  // track 1 when the editor is prepared
// Builds the label from the track number at run time; see trackLabel in the source for each
// language's form.
QString trackLabel(int track, qint32 language);
// The default title of a track without a name, with the track number padded to two digits.
QString untitledItem(int track, qint32 language);
// A part of untitledItem's text in the same language, used to spot untouched default titles.
QString untitledMarker(qint32 language);

}  // namespace varelune::discora
