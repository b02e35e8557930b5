#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace varelune::ape {

// The simple tag fields of an APE file, as texts.
struct TagFields {
  QString title;
  QString artist;
  QString album;
  QString year;
  QString comment;
  int track = 0;    // 0: none
  int genre = 255;  // ID3 version 1 genre number; 255: none
};

// Where the tags at the end of a file are: an APEv2 tag (UTF-8 items) and
// after it an ID3 version 1 tag, both optional.
struct TagPlacement {
  std::uint64_t audioEnd = 0;  // first byte of the first tag, or the file size
  bool hasApeTag = false;
  bool hasId3Tag = false;
};

// The codes are the library's. Reading prefers the APEv2 tag.
int readTags(const std::string &path, TagFields &fields);
// Replaces the file's tags by one APEv2 tag (or an ID3 version 1 tag when
// asked) holding the fields; the audio before the tags is not touched.
// Without clearFirst, other items of an existing APEv2 tag are kept.
int writeTags(const std::string &path, const TagFields &fields, bool clearFirst, bool useId3v1);
int removeTags(const std::string &path);

// The English name of an ID3 version 1 genre number (empty when unknown),
// and the number of a name or "(n)" text (255 when unknown).
QString genreName(int genre);
int genreNumber(const QString &text);

}  // namespace varelune::ape
