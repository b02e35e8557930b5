#pragma once

#include <cstdint>

// The APE codec library as the program calls it: C-style functions taking
// NUL-ended paths (the file names' own bytes) and returning the library's
// codes (platform/ape/errors.h). Progress: the value behind percentDone goes
// from 0 to 100000 and the callback gets each new value; the operation stops
// with 4000 once the value behind killFlag is not 0. Callbacks come only on
// the calling thread, before the call returns.
namespace macdll {

using APE_PROGRESS_CALLBACK = void (*)(std::int32_t percentDone);

// What CompressFile and DecompressFile do with an existing output file: as
// the library was designed, refuse it (1003); or, for the program's own
// drivers, leave it under its name until the whole new file is renamed
// over it (a failed or stopped operation leaves it as it was).
enum class ExistingOutput { Refuse, Replace };

int CompressFile(const char *wavPath, const char *apePath, std::int32_t compressionLevel,
                 std::int32_t *percentDone, APE_PROGRESS_CALLBACK callback, std::int32_t *killFlag,
                 ExistingOutput existing = ExistingOutput::Refuse);
int DecompressFile(const char *apePath, const char *wavPath, std::int32_t *percentDone,
                   APE_PROGRESS_CALLBACK callback, std::int32_t *killFlag,
                   ExistingOutput existing = ExistingOutput::Refuse);
int VerifyFile(const char *apePath, std::int32_t *percentDone, APE_PROGRESS_CALLBACK callback,
               std::int32_t *killFlag);

// Fills a 128-byte ID3 version 1 record (texts in the ANSI code page) from
// the file's tag; 0 when a tag was read.
int GetID3Tag(const char *apePath, void *id3Record);
// Tags the file with the given ANSI texts and the genre and track bytes:
// an APEv2 tag, or an ID3 version 1 tag with useOldID3; clearFirst drops
// every other item of an existing tag.
int TagFileSimple(const char *apePath, const char *artist, const char *album, const char *title,
                  const char *comment, const std::uint8_t *genre, const char *year,
                  const std::uint8_t *track, int clearFirst, int useOldID3);
int RemoveTag(const char *apePath);
// ownerWindow: the native id of the owning window, 0 for none.
int ShowFileInfoDialog(const char *apePath, std::uintptr_t ownerWindow);
int GetVersionNumber();

}  // namespace macdll
