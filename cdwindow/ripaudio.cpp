#include "cdwindow/ripaudio.h"

#include <QFile>
#include <QFileInfo>

#include "common/cmacaudiosimple.h"
#include "common/modbass.h"
#include "common/process.h"
#include "platform/shell/commandline.h"

namespace varelune::cdwindow {

namespace {
constexpr DWORD kRipFlags = 0x210000;  // decode-only, free-old
constexpr DWORD kWmaTags = 0x10000;
}  // namespace

std::uint32_t BassRipAudio::open(int drive, int track) {
  if (drive < 0 || track < 0) return 0;
  return bass().BASS_CD_StreamCreate(static_cast<DWORD>(drive), static_cast<DWORD>(track),
                                     kRipFlags);
}

bool BassRipAudio::format(std::uint32_t stream, int &channels, bool &eightBit) {
  BASS_CHANNELINFO info{};
  if (!bass().BASS_ChannelGetInfo(stream, &info)) return false;
  channels = static_cast<int>(info.chans);
  eightBit = (info.flags & BASS_SAMPLE_8BITS) != 0;
  return true;
}

bool BassRipAudio::active(std::uint32_t stream) {
  return bass().BASS_ChannelIsActive(stream) != 0;
}

std::uint32_t BassRipAudio::read(std::uint32_t stream, char *buffer, std::uint32_t length) {
  return bass().BASS_ChannelGetData(stream, buffer, length);
}

std::uint64_t BassRipAudio::position(std::uint32_t stream) {
  return bass().BASS_ChannelGetPosition(stream);
}

std::uint64_t BassRipAudio::length(std::uint32_t stream) {
  return bass().BASS_StreamGetLength(stream);
}

void BassRipAudio::free(std::uint32_t stream) {
  // The driver decided already: an encoder still there keeps what it got
  // (a stream freed before its end would otherwise abandon it).
  bass().BASS_Encode_Stop(stream);
  bass().BASS_StreamFree(stream);
}

std::uint32_t BassRipAudio::startPiped(std::uint32_t stream, const CommandLine &line) {
  return StartEncoder(stream, line.argv());
}

void BassRipAudio::abandonPiped(std::uint32_t, std::uint32_t encoder) {
  // The adapter discards its temporary: nothing takes the output's name.
  bass().VareluneBass_EncodeAbandon(encoder);
}

bool BassRipAudio::pipedSucceeded(std::uint32_t encoder) {
  int code = -1;
  return bass().BASS_Encode_GetExitCode(encoder, &code) && code == 0;
}

ExitStatus BassRipAudio::runAndWait(const CommandLine &line) {
  // The WAV file it reads is whole; a rip that dies meanwhile keeps nothing.
  return runFileEncoderAndWait(line);
}

bool BassRipAudio::programPresent(const CommandLine &line) {
  return QFileInfo(line.resolvedProgram()).isExecutable();
}

bool BassRipAudio::compressApe(const QString &wav, const QString &ape, int level) {
  ape_.setCompressionLevel(level);
  ape_.setWavFileName(wav);
  ape_.setApeFileName(ape);
  // An older track file stays until the whole new one takes its name.
  ape_.setReplaceExistingOutput(true);
  return ape_.Compress();
}

std::uint32_t BassRipAudio::openWma(int bitRate, const QString &path) {
  auto file = std::make_unique<base::PendingFile>();
  if (!file->create(QFile::encodeName(path).toStdString()) || !file->close()) return 0;
  const HWMENCODE encoder = bass().BASS_WMA_EncodeOpenFile(
      44100, 2, kWmaTags, static_cast<DWORD>(bitRate), file->path().c_str());
  if (!encoder) return 0;
  // One empty tag, before any audio: no tag of the window's goes in.
  bass().BASS_WMA_EncodeSetTag(encoder, "", "");
  wmaFiles_[encoder] = std::move(file);
  return encoder;
}

bool BassRipAudio::writeWma(std::uint32_t encoder, const char *buffer, std::uint32_t length) {
  return bass().BASS_WMA_EncodeWrite(encoder, buffer, length) != 0;
}

bool BassRipAudio::closeWma(std::uint32_t encoder) {
  const bool closed = bass().BASS_WMA_EncodeClose(encoder) != 0;
  const auto file = wmaFiles_.extract(encoder);
  return closed && !file.empty() && file.mapped()->commit();
}

void BassRipAudio::abandonWma(std::uint32_t encoder) {
  bass().BASS_WMA_EncodeClose(encoder);
  // The temporary goes with the pending file.
  wmaFiles_.erase(encoder);
}

}  // namespace varelune::cdwindow
