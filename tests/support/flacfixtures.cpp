#include "tests/support/flacfixtures.h"

#include "tests/support/fixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdint>

namespace testing_support::flac {

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// STREAMINFO's body: after "fLaC" and its block's four-byte header.
constexpr int kInfo = 8;

// Unsigned, so shifts and comparisons with 0xFF hold where char is signed.
unsigned char at(const QByteArray &bytes, qsizetype offset) {
  return static_cast<unsigned char>(bytes[offset]);
}

// The frame CRC (x^16 + x^15 + x^2 + 1), bit by bit.
std::uint16_t crc16(const QByteArray &bytes, qsizetype from, qsizetype to) {
  std::uint16_t crc = 0;
  for (qsizetype i = from; i < to; ++i) {
    crc ^= static_cast<std::uint16_t>(at(bytes, i) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

bool syncAt(const QByteArray &bytes, qsizetype offset) {
  return offset + 1 < bytes.size() && at(bytes, offset) == 0xFF &&
         (at(bytes, offset + 1) & 0xFE) == 0xF8;
}

}  // namespace

bool make(const QString &wav, const QString &flac, const Tone &tone) {
  // '|' separates aevalsrc's channels: 997 Hz, then 441 Hz, then 200+50c Hz for channel index c
  // (c=2: 300 Hz).
  QString expression = q("0.6*sin(2*PI*997*t)");
  if (tone.channels >= 2) expression += q("|0.45*sin(2*PI*441*t+0.3)");
  for (int c = 2; c < tone.channels; ++c) expression += q("|0.3*sin(2*PI*%1*t)").arg(200 + 50 * c);
  const QString source =
      q("aevalsrc=%1:s=%2:d=%3").arg(expression).arg(tone.rate).arg(tone.seconds);
  const QString codec = QStringLiteral("pcm_s%1le").arg(tone.bits);
  // A failed ffmpeg run stops here, before flac reads the WAV.
  if (run(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"), source,
                        q("-c:a"), codec, wav})
          .exitCode != 0)
    return false;
  return run(q("flac"), {q("-s"), q("-f"), q("-o"), flac, wav}).exitCode == 0;
}

const Tones &Tones::get() {
  static const Tones made;
  return made;
}

Tones::Tones() {
  for (int bits : {16, 24, 32}) {
    Tone tone;
    tone.bits = bits;
    // Only depths with both files made get an entry, which made(bits) checks.
    if (make(wav(bits), flac(bits), tone)) made_[bits] = true;
  }
}

QString Tones::wav(int bits) const {
  return folder_.path() + QStringLiteral("/tone%1.wav").arg(bits);
}

QString Tones::flac(int bits) const {
  return folder_.path() + QStringLiteral("/tone%1.flac").arg(bits);
}

quint64 statedSamples(const QByteArray &file) {
  // 36 bits: byte 13's low nibble, then bytes 14 to 17, big-endian; 44100 (0xAC44) reads as 0, 00
  // 00 AC 44.
  quint64 samples = at(file, kInfo + 13) & 0x0F;
  for (int i = 14; i < 18; ++i) samples = (samples << 8) | at(file, kInfo + i);
  return samples;
}

void setStatedSamples(QByteArray &file, quint64 samples) {
  // Keeps byte 13's high nibble, which holds the bit depth's low bits; bits of samples above 36
  // are dropped.
  file[kInfo + 13] = static_cast<char>((at(file, kInfo + 13) & 0xF0) | ((samples >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) file[kInfo + 17 - i] = static_cast<char>(samples >> (8 * i));
}

void setStatedRate(QByteArray &file, int rate) {
  // 20 bits over bytes 10 and 11 and byte 12's high nibble: 48000 (0xBB80) gives 0x0B, 0xB8 and 0,
  // the casts dropping the higher bits.
  file[kInfo + 10] = static_cast<char>(rate >> 12);
  file[kInfo + 11] = static_cast<char>(rate >> 4);
  file[kInfo + 12] = static_cast<char>(((rate & 0x0F) << 4) | (at(file, kInfo + 12) & 0x0F));
}

void setStatedChannels(QByteArray &file, int channels) {
  // Bits 1 to 3 of byte 12 hold channels-1, so 1 to 8 fit; the mask keeps the rate nibble and the
  // bit depth's top bit.
  file[kInfo + 12] = static_cast<char>((at(file, kInfo + 12) & 0xF1) | ((channels - 1) << 1));
}

void setStatedBits(QByteArray &file, int bits) {
  // bits-1 in five bits: 24 gives 23 (10111), so bit 0 of byte 12 is set and byte 13's high nibble
  // is 7.
  const int coded = bits - 1;
  file[kInfo + 12] = static_cast<char>((at(file, kInfo + 12) & 0xFE) | (coded >> 4));
  file[kInfo + 13] = static_cast<char>(((coded & 0x0F) << 4) | (at(file, kInfo + 13) & 0x0F));
}

void clearSignature(QByteArray &file) {
  // Body bytes 18 to 33 hold the MD5.
  for (int i = 18; i < 34; ++i) file[kInfo + i] = 0;
}

void spoilSignature(QByteArray &file) {
  file[kInfo + 20] = static_cast<char>(at(file, kInfo + 20) ^ 0x01);
}

QByteArray frames(const QByteArray &file) {
  // Each block header is a last-block flag in the top bit, then a 24-bit length; a header past the
  // file's end gives empty bytes.
  int offset = 4;
  for (;;) {
    if (offset + 4 > file.size()) return {};
    const bool last = at(file, offset) & 0x80;
    const int size =
        (at(file, offset + 1) << 16) | (at(file, offset + 2) << 8) | at(file, offset + 3);
    offset += 4 + size;
    if (last) return file.mid(offset);
  }
}

std::vector<qsizetype> frameBounds(const QByteArray &file) {
  const QByteArray audio = frames(file);
  qsizetype start = file.size() - audio.size();
  std::vector<qsizetype> bounds;
  while (syncAt(file, start)) {
    bounds.push_back(start);
    qsizetype end = start + 2;
    while (end < file.size() && !(syncAt(file, end) && crc16(file, start, end) == 0)) ++end;
    // Reaching the end with a nonzero CRC means no clean split, so no bounds at all.
    if (end == file.size() && crc16(file, start, end) != 0) return {};
    start = end;
  }
  bounds.push_back(start);
  return bounds;
}

QByteArray id3v1Tag() {
  // Fields are NUL-padded; with "TAG" and the genre byte the tag is 128 bytes.
  const auto field = [](const char *text, int width) {
    QByteArray bytes(text);
    bytes.resize(width, '\0');
    return bytes;
  };
  QByteArray tag = "TAG";
  tag += field("A Song", 30) + field("An Artist", 30) + field("An Album", 30) + field("2024", 4) +
         field("tagged after the audio", 30);
  tag += char(12);
  return tag;
}

QByteArray apeTag() {
  const auto le32 = [](quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  QByteArray items;
  for (const auto &[key, value] : {std::pair{"Title", "A Song"}, std::pair{"Artist", "An Artist"}})
    items += le32(quint32(qstrlen(value))) + le32(0) + QByteArray(key) + '\0' + QByteArray(value);
  const auto frame = [&](quint32 flags) -> QByteArray {
    // 32 bytes; the size counts the items and one 32-byte frame, and the item count is 2.
    return QByteArray("APETAGEX") + le32(2000) + le32(quint32(items.size() + 32)) + le32(2) +
           le32(flags) + QByteArray(8, '\0');
  };
  // A header, the items, a footer: the footer's flags say so.
  return frame(0xA0000000u) + items + frame(0x80000000u);
}

QByteArray zeroPadding() {
  return QByteArray(8192, '\0');
}

QByteArray tagHoldingAFrameHeader() {
  // Sync, 4096 samples at 48 kHz, two channels of 16 bits, frame 0.
  QByteArray header("\xFF\xF8\xCA\x18\x00", 5);
  // CRC-8 (polynomial 0x07) of the five bytes, appended so the header passes its own check.
  std::uint8_t crc = 0;
  for (char byte : header) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  header += static_cast<char>(crc);
  QByteArray picture = "\xFF\xD8\xFF\xE0";
  // The filler puts the header 2132 bytes into the tag.
  for (int i = 0; i < 2000; ++i) picture += static_cast<char>((i * 7919 + 13) & 0xFF);
  picture += header;
  for (int i = 0; i < 3000; ++i) picture += static_cast<char>((i * 104729 + 7) & 0xFF);
  return QByteArray("TAG") + QByteArray(125, ' ') + picture;
}

std::span<const Tail> tails() {
  static const Tail all[] = {{"Id3v1", &id3v1Tag},
                             {"ApeTag", &apeTag},
                             {"ZeroPadding", &zeroPadding},
                             {"FrameHeaderInATag", &tagHoldingAFrameHeader}};
  return all;
}

QString pidFile(const QString &standIn) {
  return standIn + q(".pid");
}

QString writeHangingDecoder(const QString &folder, qint64 bytes) {
  const QString path = folder + q("/hanging-flac");
  // exec sleep keeps the shell's pid ($$), so the recorded pid is the process that waits with its
  // output open; with bytes 0 flac never runs.
  QByteArray script = "#!/bin/sh\necho $$ > \"$0.pid\"\n";
  if (bytes > 0) script += "flac \"$@\" | head -c " + QByteArray::number(bytes) + "\n";
  script += "exec sleep 600\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script) != script.size())
    return {};
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A stale pid file is removed so standInPid waits for this run's.
  QFile::remove(pidFile(path));
  return path;
}

QString writeEndingDecoder(const QString &folder, qint64 bytes, int lingerMs) {
  const QString path = folder + q("/ending-flac");
  QByteArray script = "#!/bin/sh\n";
  script += bytes < 0 ? QByteArray("flac \"$@\"\n")
                      : "flac \"$@\" | head -c " + QByteArray::number(bytes) + "\n";
  // Closing standard output lets the reader see its end while the process lives on; 1500 ms
  // becomes sleep 1.5.
  script += "exec >&-\nsleep " + QByteArray::number(lingerMs / 1000.0) + "\nexit 0\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script) != script.size())
    return {};
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

qint64 standInPid(const QString &standIn) {
  // Polls every 5 ms; trimmed drops echo's newline.
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    const QByteArray text = readFile(pidFile(standIn)).trimmed();
    if (!text.isEmpty()) return text.toLongLong();
    QThread::msleep(5);
  }
  return -1;
}

bool running(qint64 pid) {
  const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
  // The state letter follows the last ')', as the command name may hold one; an empty read counts
  // as not running.
  return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

}  // namespace testing_support::flac
