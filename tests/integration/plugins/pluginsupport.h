#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "tests/support/fixtures.h"

namespace plugins_testing {

enum class Signal { Tone, Noise, Silence, Square };

struct PcmSpec {
  int rate = 44100;
  int channels = 2;
  int bits = 16;  // 8 (unsigned) or 16
  int frames = 44100;
  Signal signal = Signal::Tone;
};

// The PCM bytes of a test signal (deterministic; stereo channels differ).
QByteArray makePcm(const PcmSpec &spec);
// A canonical 44-byte-header WAV around `pcm`; unknownSizes writes 0xFFFFFFFF as a
// stream of unknown length does.
QByteArray makeWav(const PcmSpec &spec, const QByteArray &pcm, bool unknownSizes = false);
// The sample bytes of a WAV file (after its data chunk header).
QByteArray wavData(const QByteArray &wav);
quint32 le32(const QByteArray &bytes, int offset);

// Decodes with ffmpeg to raw PCM of the spec's sample size (u8 or s16le).
QByteArray decodePcm(const QString &path, int bits);
using testing_support::decodeAll;

// Runs a program in a folder: the tests' own runner.
using testing_support::runIn;

QString plugin(const QString &name);
// The processes whose parent is `pid`, zombies included.
QList<qint64> childrenOf(qint64 pid);
// Names in `folder` other than `keep`: what a run left behind.
QStringList leftovers(const QString &folder, const QStringList &keep = {});

}  // namespace plugins_testing
