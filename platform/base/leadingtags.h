#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace varelune::base {

// The length of the ID3v2 tag that the 10 bytes of `header` begin: its
// header, the syncsafe size it states and the footer its flags announce.
// 0 when they begin no ID3v2 tag.
std::uint64_t id3v2TagLength(const std::uint8_t *header);

// Reads exactly `count` bytes at `offset`; false on an error or a short file.
using ReadAt = std::function<bool(std::uint64_t offset, void *buffer, std::size_t count)>;

// Where the audio of a file begins after the ID3v2 tags a tagger put in
// front of it (several may follow one another), as the readers of APE,
// WavPack and TTA files skip them; 0 when there is none. A tag that claims
// more than `fileSize` bytes is no tag.
std::uint64_t leadingId3v2Length(const ReadAt &readAt, std::uint64_t fileSize);
// The same for an open file.
std::uint64_t leadingId3v2Length(int fd);

}  // namespace varelune::base
