#pragma once

// Reading an xmcd entry (the answer of the read command, a local database
// entry, or "210" followed by an entry just submitted) into the lookup result.

#include <QString>

#include "discora/cddb/lookupresult.h"

namespace varelune::cddb {

// The largest answer that is parsed; a larger one is no entry at all, never
// a cut one.
constexpr qsizetype kMaxEntryChars = 1 << 20;
// A disc has at most 99 tracks: keys TTITLE0 to TTITLE98 (EXTT alike).
constexpr int kMaxEntryTracks = 99;

// Status 210: fills the entry fields; the value of TTITLEn (EXTTn) becomes
// item n of trackNames (trackNotes), whatever the order of the lines, the
// list growing to the highest number given (the caller clears it first; a
// number the entry leaves out stays empty). A key without a number, or with
// one of kMaxEntryTracks or more, is skipped. Status 401 with " No such CD
// entry" sets matchCode None. Any other answer, or one over kMaxEntryChars,
// changes nothing.
void parseEntryResponse(const QString &response, LookupResult &result);

// What a read answer is. Whole: an entry of the disc asked (status 210
// naming that category and disc id, within kMaxEntryChars, closed by its
// "." line) whose title (DTITLE) names something. A title of white space
// alone (blanks, TAB, NBSP, U+3000, any other) names nothing; one of white
// space and "/" names nothing unless a track title (TTITLEn) does. Empty:
// such an entry with a title that names nothing, an answer with no data in
// it, as when the server has no such entry. Broken: anything else.
enum class EntryAnswer { Whole, Empty, Broken };
EntryAnswer readAnswerKind(const QString &answer, const QString &category, const QString &discId);
// readAnswerKind is Whole.
bool isEntryAnswer(const QString &answer, const QString &category, const QString &discId);

// The value of an xmcd field with its escapes decoded: "\n" -> CR LF,
// "\t" -> TAB, "\\" -> "\"; any other backslash stays as written.
QString decodeXmcdValue(const QString &value);
// The reverse, for writing an entry: CR LF, CR or LF -> "\n", TAB -> "\t",
// "\" -> "\\"; other control characters are dropped.
QString encodeXmcdValue(const QString &text);

}  // namespace varelune::cddb
