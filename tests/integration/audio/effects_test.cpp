// The equaliser effects and the spectrum of Bass.Dll on decode streams of
// sine files made here.

#include "platform/audio/bass.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
// The centre in Hz of each of the ten equaliser bands, in band order.
constexpr float kCentres[10] = {100, 150, 250, 500, 1000, 2500, 3000, 5000, 8000, 12000};
constexpr float kRock[10] = {4, 2, -2, -4, -2, 2, 4, 6, 6, 6};  // "Rock": slider - 10

// A 16-bit stereo WAV file of a sine.
QString sineFile(const QTemporaryDir &folder, double frequency, double amplitude, double seconds) {
  // The name comes from the frequency, so two sines share a file only when their frequency is the
  // same.
  const QString path = folder.filePath(QStringLiteral("sine_%1.wav").arg(frequency));
  // The frame count is truncated: 0.1 s gives 4410 frames.
  const auto frames = static_cast<quint32>(seconds * kRate);
  QByteArray data(static_cast<qsizetype>(frames) * 4, '\0');
  auto *pcm = reinterpret_cast<qint16 *>(data.data());
  for (quint32 i = 0; i < frames; ++i) {
    const auto v = static_cast<qint16>(
        std::lrint(32767.0 * amplitude * std::sin(2 * std::numbers::pi * frequency * i / kRate)));
    // Both channels get the same sample.
    pcm[2 * i] = pcm[2 * i + 1] = v;
  }
  auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
  auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
  // A 44-byte header. The RIFF size is 36 plus the data size, and the byte rate is kRate × 4 for
  // 16-bit stereo.
  QByteArray header = "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) +
                      le32(kRate) + le32(kRate * 4) + le16(4) + le16(16) + "data" +
                      le32(data.size());
  QFile file(path);
  // An empty path is returned when writing fails, and opening an empty path then gives handle 0.
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(header + data);
  return path;
}

// Reads 16384-byte blocks until a read fails or returns 0. Only got / 2 samples are kept, so a
// short last block adds no stale data.
std::vector<qint16> readAll(HSTREAM stream) {
  std::vector<qint16> out;
  std::vector<qint16> block(8192);
  for (;;) {
    const DWORD got = BASS_ChannelGetData(stream, block.data(), DWORD(block.size() * 2));
    if (got == BASS_DWORD_ERROR || got == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + got / 2);
  }
  return out;
}

// Only the second half of the samples counts, leaving out whatever the filter does while it
// starts. An empty input divides 0 by 0 and gives NaN.
double rmsOfSecondHalf(const std::vector<qint16> &pcm) {
  double sum = 0;
  const std::size_t from = pcm.size() / 2;
  for (std::size_t i = from; i < pcm.size(); ++i) sum += double(pcm[i]) * pcm[i];
  return std::sqrt(sum / double(pcm.size() - from));
}

// The ten effects of the CD window on a stream, band b at gain, the rest 0 dB.
std::vector<HFX> tenBands(HSTREAM stream, int band, float gain) {
  // A band of -1 matches no b, so all ten effects sit at 0 dB. Each effect has bandwidth 18 and
  // priority 1.
  std::vector<HFX> fx;
  for (int b = 0; b < 10; ++b) {
    const HFX h = BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 1);
    // The fields in order are centre, bandwidth and gain.
    BASS_FXPARAMEQ p{kCentres[b], 18, b == band ? gain : 0};
    EXPECT_TRUE(BASS_FXSetParameters(h, &p));
    fx.push_back(h);
  }
  return fx;
}

class Effects : public ::testing::Test {
 protected:
  HSTREAM open(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    return BASS_StreamCreateFile(FALSE, file.constData(), 0, 0, BASS_STREAM_DECODE);
  }
  QTemporaryDir folder;
};

TEST_F(Effects, EachBandLiftsOrLowersItsCentreByItsGain) {
  for (int b = 0; b < 10; ++b) {
    SCOPED_TRACE(testing::Message() << "band " << b << " at " << kCentres[b] << " Hz");
    const QString path = sineFile(folder, kCentres[b], 0.25, 1.0);
    const HSTREAM plain = open(path);
    const HSTREAM shaped = open(path);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(shaped, 0u);
    tenBands(shaped, b, kRock[b]);
    const double gain =
        20 * std::log10(rmsOfSecondHalf(readAll(shaped)) / rmsOfSecondHalf(readAll(plain)));
    // Each band's centre must move by its Rock gain, to within 0.5 dB.
    EXPECT_NEAR(gain, kRock[b], 0.5);
    BASS_StreamFree(plain);
    BASS_StreamFree(shaped);
  }
}

TEST_F(Effects, ZeroDecibelsLeavesEverySampleAsItWas) {
  const QString path = sineFile(folder, 997, 0.9, 0.5);
  const HSTREAM plain = open(path);
  const HSTREAM flat = open(path);
  const std::vector<HFX> fx = tenBands(flat, -1, 0);
  ASSERT_EQ(fx.size(), 10u);
  for (HFX h : fx) EXPECT_NE(h, 0u);
  // Lifted for a while, then switched back off: flat again from then on.
  const HSTREAM switched = open(path);
  const std::vector<HFX> rock = tenBands(switched, -1, 0);
  for (int b = 0; b < 10; ++b) {
    BASS_FXPARAMEQ p{kCentres[b], 18, kRock[b]};
    BASS_FXSetParameters(rock[b], &p);
  }
  std::vector<qint16> head(4096);
  // 4096 samples are read with the Rock gains, which is 8192 bytes or 2048 frames.
  BASS_ChannelGetData(switched, head.data(), DWORD(head.size() * 2));
  for (int b = 0; b < 10; ++b) {
    BASS_FXPARAMEQ p{};
    // Each effect hands back exactly what was set, before the gain is put back to 0.
    ASSERT_TRUE(BASS_FXGetParameters(rock[b], &p));
    EXPECT_EQ(p.fCenter, kCentres[b]);
    EXPECT_EQ(p.fGain, kRock[b]);
    p.fGain = 0;
    BASS_FXSetParameters(rock[b], &p);
  }
  const std::vector<qint16> expected = readAll(plain);
  EXPECT_TRUE(readAll(flat) == expected);
  const std::vector<qint16> tail = readAll(switched);
  ASSERT_EQ(tail.size() + head.size(), expected.size());
  // After the gains return to 0, every later sample equals the plain stream's from offset 4096.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected.begin() + long(head.size())));
  for (HSTREAM s : {plain, flat, switched}) BASS_StreamFree(s);
}

TEST_F(Effects, HandlesAndParametersAreChecked) {
  const HSTREAM stream = open(sineFile(folder, 440, 0.5, 0.1));
  // 3 is refused because only the parametric equaliser is accepted.
  EXPECT_EQ(BASS_ChannelSetFX(stream, 3, 1), 0u);  // only the parametric equaliser
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_ILLPARAM});
  EXPECT_EQ(BASS_ChannelSetFX(0, BASS_FX_PARAMEQ, 1), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  const HFX fx = BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 1);
  ASSERT_NE(fx, 0u);
  // These are refused: centre 0, centre 30000 (above the 22050 Hz Nyquist limit at 44.1 kHz), gain
  // 40 and a NaN bandwidth.
  const BASS_FXPARAMEQ wrong[] = {{0, 18, 0}, {30000, 18, 0}, {1000, 18, 40}, {1000, NAN, 0}};
  for (const BASS_FXPARAMEQ &p : wrong) EXPECT_FALSE(BASS_FXSetParameters(fx, &p));
  EXPECT_FALSE(BASS_FXSetParameters(fx, nullptr));
  EXPECT_TRUE(BASS_ChannelRemoveFX(stream, fx));
  BASS_FXPARAMEQ p{1000, 18, 0};
  // A removed effect no longer accepts parameters.
  EXPECT_FALSE(BASS_FXSetParameters(fx, &p));
  const HFX kept = BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 1);
  BASS_StreamFree(stream);
  EXPECT_FALSE(BASS_FXGetParameters(kept, &p));  // its stream is gone
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
}

TEST_F(Effects, ParametersAreReadWhole) {
  const HSTREAM stream = open(sineFile(folder, 440, 0.5, 3.0));
  const HFX fx = BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 1);
  const BASS_FXPARAMEQ a{100, 18, 4}, b{12000, 12, -6};
  ASSERT_TRUE(BASS_FXSetParameters(fx, &a));
  std::atomic<bool> done{false};
  // The writer alternates between a and b 200000 times while the main thread reads the parameters
  // back.
  std::thread writer([&] {
    for (int i = 0; i < 200000; ++i) BASS_FXSetParameters(fx, i % 2 ? &a : &b);
    done = true;
  });
  int torn = 0;
  std::vector<qint16> block(512);
  while (!done) {
    BASS_FXPARAMEQ p{};
    BASS_FXGetParameters(fx, &p);
    // A read that matches neither set counts as torn, a mix of a and b.
    if (std::memcmp(&p, &a, sizeof p) != 0 && std::memcmp(&p, &b, sizeof p) != 0) ++torn;
    // Each read also makes the filter use its parameters at the same time as the writer changes
    // them.
    BASS_ChannelGetData(stream, block.data(), DWORD(block.size() * 2));  // the filter reads them
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  BASS_StreamFree(stream);
}

TEST_F(Effects, ASineAtABinsCentrePeaksInThatBin) {
  for (int bin : {8, 47, 200}) {
    SCOPED_TRACE(bin);
    // The centre frequency of a bin is bin × 44100 / 512, so bin 8 is 689.0625 Hz.
    const double frequency = bin * double(kRate) / 512;
    const HSTREAM stream = open(sineFile(folder, frequency, 0.5, 0.1));
    ASSERT_NE(stream, 0u);
    float bins[513] = {};
    // BASS_DATA_FFT512 gives 256 floats, which is 1024 bytes.
    ASSERT_EQ(BASS_ChannelGetData(stream, bins, BASS_DATA_FFT512), 1024u);
    // The search runs over bins 1 to 255, leaving out bin 0.
    const int peak = int(std::max_element(bins + 1, bins + 256) - bins);
    EXPECT_EQ(peak, bin);
    EXPECT_NEAR(bins[bin], 0.25, 0.03);  // half the amplitude at the centre
    EXPECT_EQ(bins[256], 0.0f);          // 256 values, no more
    // The transform takes 512 frames, so the position moves on by 2048 bytes.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), QWORD(512 * 4));
    BASS_StreamFree(stream);
  }
}

}  // namespace
