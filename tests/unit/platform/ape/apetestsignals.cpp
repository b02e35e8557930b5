/*
 * Generates test audio whose samples are fixed by the format alone: makePcm synthesizes signals
 * from seeded generators, makeWav wraps the bytes in a RIFF/WAVE file, and wavData pulls the data
 * chunk back out. Plucked chords come from an integer-only Karplus-Strong model driven by a seeded
 * linear congruential generator. makeMusic instead runs four sox steps that write files into a
 * folder, and it stops at the first failing step.
 */
#include "apetestsignals.h"

#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ape_test {
namespace {

// 8-bit WAV samples are unsigned, so v is offset by 128 (-128 becomes 0). Wider samples are
// written as the low bits/8 bytes of v's two's complement, least significant first, so -1 at 24
// bits gives FF FF FF.
void putSample(QByteArray &out, int bits, std::int32_t v) {
  if (bits == 8) {
    out.append(char(std::uint8_t(v + 128)));
    return;
  }
  for (int i = 0; i < bits / 8; ++i) out.append(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
void put16(QByteArray &out, std::uint16_t v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

// True only when sox finishes within 120 seconds, was not killed and exits with 0; if sox cannot
// be started, waitForFinished fails and the result is false.
bool runSox(const QStringList &args) {
  QProcess sox;
  sox.start(QStringLiteral("sox"), args);
  return sox.waitForFinished(120000) && sox.exitStatus() == QProcess::NormalExit &&
         sox.exitCode() == 0;
}

// A 32-bit linear congruential generator: the same numbers everywhere.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  // A value in [-2^(bits-1), 2^(bits-1)).
  std::int32_t next(int bits) {
    // The value comes from the top bits, because the low bits of a power-of-two-modulus generator
    // like this one repeat with short periods.
    state_ = state_ * 1664525u + 1013904223u;
    // The top bits bits give 0 to 2^bits - 1, and subtracting 2^(bits-1) centres them: for bits
    // 16, 0..65535 becomes -32768..32767.
    return std::int32_t(state_ >> (32 - bits)) - (std::int32_t(1) << (bits - 1));
  }

 private:
  std::uint32_t state_;
};

// One string of a plucked chord (Karplus-Strong): a delay line of one
// period, each pass averaged with its neighbour and slightly damped.
class PluckedString {
 public:
  explicit PluckedString(int period) : line_(std::size_t(period), 0) {}
  void pluck(Lcg &random, int amplitudeBits) {
    // Filling the whole delay line with noise is the pluck; amplitudeBits sets how loud it starts.
    for (std::int32_t &v : line_) v = random.next(amplitudeBits);
  }
  std::int32_t step() {
    const std::size_t next = (at_ + 1) % line_.size();
    const std::int32_t out = line_[at_];
    // Replaces the value just played with the average of it and the next one, scaled by 127/128:
    // (a + b) * 127 >> 8. So 1000 and 1000 become 992, and the tone decays a little on every pass.
    line_[at_] = std::int32_t((std::int64_t(out) + line_[next]) * 127 >> 8);
    at_ = next;
    return out;
  }

 private:
  std::vector<std::int32_t> line_;
  std::size_t at_ = 0;
};

QByteArray makePlucked(const PcmFormat &format, int blocks) {
  // Periods at 44.1 kHz of C3 E3 G3 C4, A2 C3 E3 A3, F2 A2 C3 F3, G2 B2 D3 G3.
  static constexpr int kPeriods[4][4] = {
      {337, 267, 225, 169}, {401, 337, 267, 200}, {505, 401, 337, 253}, {450, 357, 300, 225}};
  // 11025 blocks is a quarter second at 44.1 kHz. Each new chord throws away the old strings and
  // plucks four new ones from the next row, cycling through the four rows.
  constexpr int kChordBlocks = 11025;
  const std::int32_t maximum = (1 << (format.bits - 1)) - 1;
  const std::int32_t minimum = -maximum - 1;
  // The seed depends on bits and channels, so each format gets its own noise, and the same noise
  // every run.
  Lcg random(2024u + unsigned(format.bits * 10 + format.channels));
  std::vector<PluckedString> strings;
  QByteArray out;
  out.reserve(blocks * format.blockAlign());
  for (int t = 0; t < blocks; ++t) {
    if (t % kChordBlocks == 0) {
      strings.clear();
      for (int period : kPeriods[(t / kChordBlocks) % 4]) {
        strings.emplace_back(period);
        // Plucking at bits - 1 keeps each string within half of full scale; the weighted sums
        // below can still exceed full scale and are clamped.
        strings.back().pluck(random, format.bits - 1);
      }
    }
    std::int32_t notes[4];
    for (int k = 0; k < 4; ++k) notes[k] = strings[std::size_t(k)].step();
    for (int c = 0; c < format.channels; ++c) {
      // The channels hear the strings with different weights.
      std::int32_t v = c == 0 ? notes[0] + notes[1] / 2 + notes[2] / 4 + notes[3] / 2
                              : notes[0] / 2 + notes[1] + notes[2] / 2 + notes[3] / 4;
      // Adds a quiet noise floor of bits - 9 bits, at least 2: at 16 bits, values in -64..63.
      v += random.next(std::max(2, format.bits - 9));
      // Fixed stretches replace the sample with a full-scale burst, full silence, and silence in
      // channel 1 only; signals shorter than 150000, 200000 or 250000 blocks never reach them.
      if (t >= 150000 && t < 152000) v = random.next(format.bits);
      if (t >= 200000 && t < 205000) v = 0;
      if (t >= 250000 && t < 252000 && c == 1) v = 0;
      putSample(out, format.bits, std::clamp(v, minimum, maximum));
    }
  }
  return out;
}

}  // namespace

bool makeMusic(const QString &folder, double seconds, QString *wavPath) {
  const QString chords = folder + QStringLiteral("/chords.wav");
  const QString room = folder + QStringLiteral("/room.wav");
  const QString noise = folder + QStringLiteral("/noise.wav");
  *wavPath = folder + QStringLiteral("/music.wav");
  const QStringList format = {QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"),
                              QStringLiteral("16"), QStringLiteral("-c"),    QStringLiteral("2")};
  const QString synth = QStringLiteral(
      "synth 0.5 pluck C3 pluck E3 pluck G3 pluck C4 : synth 0.5 pluck A2 pluck C3 pluck E3 "
      "pluck A3 : synth 0.5 pluck F2 pluck A2 pluck C3 pluck F3 : synth 0.5 pluck G2 pluck B2 "
      "pluck D3 pluck G3 remix 1,3 2,4");
  // The chord sequence is repeated to reach about the requested length: half the seconds less one,
  // never below 1, so 10 s gives 4.
  const int repeats = std::max(1, int(seconds / 2.0) - 1);
  // The steps run in order, each reading the file the previous one wrote: synthesize chords,
  // repeat them with reverb into room.wav, make pink noise at -28 dB into noise.wav, then mix room
  // and noise into the output.
  return runSox(QStringList{QStringLiteral("-n")} + format + QStringList{chords} +
                synth.split(QLatin1Char(' '))) &&
         runSox({chords, room, QStringLiteral("repeat"), QString::number(repeats),
                 QStringLiteral("reverb"), QStringLiteral("50")}) &&
         runSox(QStringList{QStringLiteral("-n")} + format +
                QStringList{noise, QStringLiteral("synth"), QString::number(seconds),
                            QStringLiteral("pinknoise"), QStringLiteral("pinknoise"),
                            QStringLiteral("gain"), QStringLiteral("-28")}) &&
         runSox({QStringLiteral("-m"), room, noise, *wavPath});
}

// A value outside the enum gives an empty string.
QString signalName(Signal signal) {
  switch (signal) {
    case Signal::Tones:
      return QStringLiteral("tones");
    case Signal::Noise:
      return QStringLiteral("noise");
    case Signal::Silence:
      return QStringLiteral("silence");
    case Signal::DcPeaks:
      return QStringLiteral("dcpeaks");
    case Signal::Plucked:
      return QStringLiteral("plucked");
  }
  return {};
}

QByteArray makePcm(Signal signal, const PcmFormat &format, int blocks) {
  // Plucked goes to its own generator, which keeps its string state from block to block.
  if (signal == Signal::Plucked) return makePlucked(format, blocks);
  const std::int32_t maximum = (1 << (format.bits - 1)) - 1;
  const std::int32_t minimum = -maximum - 1;
  // Seeded per format, like the plucked generator, so the same format always gives the same noise.
  std::mt19937 random(12345u + unsigned(format.bits * 10 + format.channels));
  std::uniform_int_distribution<std::int32_t> full(minimum, maximum);
  QByteArray out;
  out.reserve(blocks * format.blockAlign());
  for (int t = 0; t < blocks; ++t) {
    for (int c = 0; c < format.channels; ++c) {
      std::int32_t v = 0;
      const double time = double(t) / format.rate;
      switch (signal) {
        case Signal::Tones:
          // The two sines peak at 0.45 + 0.3 = 0.75 of full scale, so tones never clip. Channel c
          // has its own first frequency, 440 + 110c Hz, and a phase of c radians on the second.
          v = std::int32_t(maximum * (0.45 * std::sin(2 * M_PI * (440.0 + 110 * c) * time) +
                                      0.3 * std::sin(2 * M_PI * 1230.0 * time + c)));
          break;
        case Signal::Noise:
          v = full(random);
          break;
        case Signal::Silence:
        case Signal::Plucked:
          v = 0;
          break;
        case Signal::DcPeaks: {
          // A DC offset of a quarter of full scale, a quiet tone on it, and
          // every 500 blocks a burst at both rails.
          v = maximum / 4 + std::int32_t(maximum * 0.1 * std::sin(2 * M_PI * 97.0 * time));
          const int phase = t % 500;
          // The first 8 blocks of each 500 alternate rails: phases 0, 2, 4 and 6 at maximum, and
          // 1, 3, 5 and 7 at minimum.
          if (phase < 8) v = (phase % 2 == 0) ? maximum : minimum;
          break;
        }
      }
      putSample(out, format.bits, std::clamp(v, minimum, maximum));
    }
  }
  return out;
}

QByteArray makeWav(const PcmFormat &format, const QByteArray &pcm, bool extraChunks) {
  // The fmt chunk is the 16-byte PCM form with format tag 1. Its byte rate is rate times block
  // size, e.g. 44100 * 4 = 176400 for 16-bit stereo.
  QByteArray fmt;
  put16(fmt, 1);
  put16(fmt, std::uint16_t(format.channels));
  put32(fmt, std::uint32_t(format.rate));
  put32(fmt, std::uint32_t(format.rate * format.blockAlign()));
  put16(fmt, std::uint16_t(format.blockAlign()));
  put16(fmt, std::uint16_t(format.bits));
  QByteArray body = "WAVEfmt ";
  put32(body, std::uint32_t(fmt.size()));
  body += fmt;
  if (extraChunks) {
    static const char kInfo[] = "INFOISFT\x06\0\0\0tests\0";
    // sizeof minus one drops only the literal's terminating zero; the embedded zeros stay, so the
    // chunk holds INFO and one ISFT entry of 6 bytes.
    const QByteArray info(kInfo, sizeof kInfo - 1);
    body += "LIST";
    put32(body, std::uint32_t(info.size()));
    body += info;
  }
  body += "data";
  put32(body, std::uint32_t(pcm.size()));
  body += pcm;
  // Chunks must start at even offsets, so odd-sized data gets a pad byte that the data size does
  // not count; wavData skips it the same way.
  if (pcm.size() % 2 != 0) body.append('\0');
  // The trailing chunk comes after the pad, so a reader has to skip a chunk that follows the data.
  if (extraChunks) {
    body += "junk";
    put32(body, 6);
    body += QByteArray("after!");
  }
  QByteArray wav = "RIFF";
  // The RIFF size counts everything after the 8-byte RIFF header, including "WAVE".
  put32(wav, std::uint32_t(body.size()));
  return wav + body;
}

QByteArray wavData(const QByteArray &wav) {
  // Starts past "RIFF", its size and "WAVE". Each step reads an 8-byte chunk header, then skips
  // the body plus the pad byte of an odd size.
  int at = 12;
  while (at + 8 <= wav.size()) {
    const auto size = qFromLittleEndian<std::uint32_t>(wav.constData() + at + 4);
    if (wav.mid(at, 4) == "data") return wav.mid(at + 8, int(size));
    at += 8 + int(size) + int(size & 1);
  }
  // Without a data chunk the result is empty; a size larger than the file is cut short by mid.
  return {};
}

}  // namespace ape_test
