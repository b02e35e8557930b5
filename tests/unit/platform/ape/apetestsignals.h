#pragma once

#include <QByteArray>
#include <QString>

// Audio made in the test itself, so every sample is known.
namespace ape_test {

// Plucked: plucked chords on a quiet noise floor with a burst of full-scale
// noise, a silent stretch and a stretch with one channel silent; made with
// integers only, so its samples are the same on every machine.
enum class Signal { Tones, Noise, Silence, DcPeaks, Plucked };

struct PcmFormat {
  int bits = 16;
  int channels = 2;
  int rate = 44100;
  int blockAlign() const { return bits / 8 * channels; }
};

// The data bytes of blocks blocks of a signal, as a WAV file holds them.
QByteArray makePcm(Signal signal, const PcmFormat &format, int blocks);
// A WAV file around the data; extraChunks adds a LIST chunk before the data
// and a trailing chunk after it.
QByteArray makeWav(const PcmFormat &format, const QByteArray &pcm, bool extraChunks = false);
// The data bytes of a WAV file (the chunk named "data").
QByteArray wavData(const QByteArray &wav);

QString signalName(Signal signal);

// Music-like material made with sox: plucked chords with reverb over quiet
// pink noise, 16-bit stereo, about the given length (at least 4 s).
bool makeMusic(const QString &folder, double seconds, QString *wavPath);

}  // namespace ape_test
