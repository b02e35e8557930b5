/*
 * Implements the C-style library entry points: each one checks its arguments and hands the work to
 * the compress, decode, verify, tag and info functions. Each entry point that takes a path rejects
 * a null or empty path with the invalid-parameter code before any other work. The long operations
 * wrap percentDone, callback and killFlag into one ProgressReporter and pass it down. The tag
 * functions convert between ANSI bytes and QString through the code-page helpers.
 */
#include "platform/ape/macdll.h"

#include <QByteArray>

#include <cstring>

#include "platform/ape/apecompress.h"
#include "platform/ape/apedecode.h"
#include "platform/ape/apeinfo.h"
#include "platform/ape/apetag.h"
#include "platform/ape/errors.h"
#include "platform/base/codepage.h"

using namespace varelune::ape;

namespace macdll {
namespace {

constexpr int kVersionNumber = 3990;

// A null pointer and an empty string both count as no argument.
bool given(const char *text) {
  return text != nullptr && text[0] != 0;
}

// A null text becomes an empty field; any other text is read in the ANSI code page and trimmed of
// leading and trailing white space.
QString ansiText(const char *text) {
  return text == nullptr ? QString() : varelune::fromAnsi(QByteArray(text)).trimmed();
}

void putField(std::uint8_t *record, int offset, int width, const QString &text) {
  const QByteArray bytes = varelune::toAnsi(text, width);
  // The whole field width is zeroed first, so a text shorter than the field is followed by zero
  // bytes, as the fixed-width record expects.
  std::memset(record + offset, 0, std::size_t(width));
  std::memcpy(record + offset, bytes.constData(), std::size_t(bytes.size()));
}

// Only an explicit Replace lets the output be overwritten; Refuse maps to Never.
OutputFile::Replace replaceRule(ExistingOutput existing) {
  return existing == ExistingOutput::Replace ? OutputFile::Replace::Allowed
                                             : OutputFile::Replace::Never;
}

}  // namespace

int CompressFile(const char *wavPath, const char *apePath, std::int32_t compressionLevel,
                 std::int32_t *percentDone, APE_PROGRESS_CALLBACK callback, std::int32_t *killFlag,
                 ExistingOutput existing) {
  // Both paths are checked before the reporter is built, so a bad call returns before the progress
  // arguments are handed anywhere.
  if (!given(wavPath) || !given(apePath)) return kErrorInvalidFunctionParameter;
  ProgressReporter progress(percentDone, callback, killFlag);
  return compressWavFile(wavPath, apePath, compressionLevel, progress, replaceRule(existing));
}

int DecompressFile(const char *apePath, const char *wavPath, std::int32_t *percentDone,
                   APE_PROGRESS_CALLBACK callback, std::int32_t *killFlag,
                   ExistingOutput existing) {
  if (!given(wavPath) || !given(apePath)) return kErrorInvalidFunctionParameter;
  ProgressReporter progress(percentDone, callback, killFlag);
  return decompressApeFile(apePath, wavPath, progress, replaceRule(existing));
}

int VerifyFile(const char *apePath, std::int32_t *percentDone, APE_PROGRESS_CALLBACK callback,
               std::int32_t *killFlag) {
  if (!given(apePath)) return kErrorInvalidFunctionParameter;
  ProgressReporter progress(percentDone, callback, killFlag);
  return verifyApeFile(apePath, progress);
}

int GetID3Tag(const char *apePath, void *id3Record) {
  if (!given(apePath) || id3Record == nullptr) return kErrorInvalidFunctionParameter;
  TagFields fields;
  // If reading the tags fails, its code is returned and the caller's 128-byte buffer is left
  // untouched.
  if (const int code = readTags(apePath, fields); code != kSuccess) return code;
  auto *record = static_cast<std::uint8_t *>(id3Record);
  std::memcpy(record, "TAG", 3);
  putField(record, 3, 30, fields.title);
  putField(record, 33, 30, fields.artist);
  putField(record, 63, 30, fields.album);
  putField(record, 93, 4, fields.year);
  // The comment gets 29 bytes so that byte 126 is free for the track; track and genre keep only
  // their low byte.
  putField(record, 97, 29, fields.comment);
  record[126] = std::uint8_t(fields.track);
  record[127] = std::uint8_t(fields.genre);
  return kSuccess;
}

int TagFileSimple(const char *apePath, const char *artist, const char *album, const char *title,
                  const char *comment, const std::uint8_t *genre, const char *year,
                  const std::uint8_t *track, int clearFirst, int useOldID3) {
  if (!given(apePath)) return kErrorInvalidFunctionParameter;
  TagFields fields;
  fields.artist = ansiText(artist);
  fields.album = ansiText(album);
  fields.title = ansiText(title);
  fields.comment = ansiText(comment);
  fields.year = ansiText(year);
  // A missing genre byte becomes 255 and a missing track 0; null text pointers give empty fields.
  fields.genre = genre != nullptr ? *genre : 255;
  fields.track = track != nullptr ? *track : 0;
  return writeTags(apePath, fields, clearFirst != 0, useOldID3 != 0);
}

int RemoveTag(const char *apePath) {
  if (!given(apePath)) return kErrorInvalidFunctionParameter;
  return removeTags(apePath);
}

int ShowFileInfoDialog(const char *apePath, std::uintptr_t ownerWindow) {
  if (!given(apePath)) return kErrorInvalidFunctionParameter;
  ApeFileDetails details;
  // The details are read before a presenter is looked for, so an unreadable file reports its own
  // code even when no presenter is available.
  if (const int code = readApeDetails(apePath, details); code != kSuccess) return code;
  InfoDialogPresenter *presenter = infoDialogPresenter();
  // Without a presenter, the call returns kErrorUndefined and shows no dialog.
  if (presenter == nullptr) return kErrorUndefined;
  presenter->showInfo(details, ownerWindow);
  return kSuccess;
}

int GetVersionNumber() {
  return kVersionNumber;
}

}  // namespace macdll
