// The decoders of Plugins/ (wvunpack, TtaEnc -d, Shortn32 -x) on damaged and tagged
// sources: a source whose data fails its own checks ends with the status
// that says so (3) and leaves no output, an older file untouched; a whole
// one with tags around its audio comes out sample for sample.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/damagedsource.h"
#include "tests/integration/plugins/pluginsupport.h"

using namespace plugins_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Converts a UTF-8 literal to a QString; every file name and argument below goes through it.
QString q(const char *text) {
  return QString::fromUtf8(text);
}

// One tone, made once: as WavPack by the real wavpack, as TTA by TtaEnc,
// as Shorten by Shortn32.
class Sources {
 public:
  // The function-local static is built on the first call and shared by every test case after it,
  // so the three encoders run once per test process, and only when a test first asks for a source.
  static const Sources &get() {
    static const Sources made;
    return made;
  }
  // Each encoded array stays empty when its encoder exits nonzero; the damaged-source test asserts
  // all three are nonempty before it runs any case.
  QByteArray pcm, wv, tta, shn;

 private:
  Sources() {
    // Three seconds of 16-bit stereo at 44100 Hz: 132300 frames, or 529200 PCM bytes.
    const PcmSpec spec{44100, 2, 16, 3 * 44100, Signal::Tone};
    pcm = makePcm(spec);
    const QString wav = folder_.filePath(q("tone.wav"));
    writeFile(wav, makeWav(spec, pcm));
    // wavpack is run by its bare name, not from the plugins folder, and writes tone.wv into
    // folder_.
    if (runIn(folder_.path(), q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), q("tone.wv")})
            .exitCode == 0)
      wv = readFile(folder_.filePath(q("tone.wv")));
    if (runIn(folder_.path(), plugin(q("TtaEnc")), {q("-e"), wav, q("-o"), q("tone.tta")})
            .exitCode == 0)
      tta = readFile(folder_.filePath(q("tone.tta")));
    // The "-" argument makes Shortn32 read the WAV from standard input, which is the last argument
    // to runIn.
    if (runIn(folder_.path(), plugin(q("Shortn32")), {q("-"), q("tone.shn")}, makeWav(spec, pcm))
            .exitCode == 0)
      shn = readFile(folder_.filePath(q("tone.shn")));
  }
  // Declared after the arrays but initialised before the constructor body runs, so its path is
  // usable there; it lives as long as the static Sources.
  QTemporaryDir folder_;
};

// Takes its own copy, so the shared source stays whole. XOR with the nonzero 0x5A changes the byte
// whatever its value, e.g. 0x00 becomes 0x5A.
QByteArray flip(QByteArray bytes, qsizetype at) {
  bytes[at] = char(bytes[at] ^ 0x5A);
  return bytes;
}

// Reads the little-endian size at block+4 and adds the 8 bytes it does not count, giving the next
// block's offset: a size of 1000 at offset 0 gives 1008. A short array reads 0, giving block+8.
qsizetype blockEnd(const QByteArray &wv, qsizetype block) {
  return block + 8 + qsizetype(le32(wv, int(block) + 4));
}

// 148 bytes: a 10-byte header, 128 zero bytes and a 10-byte trailer, placed before the audio.
QByteArray id3v2Tag() {
  return QByteArray("ID3\x04\x00\x10\x00\x00\x01\x00", 10) + QByteArray(128, '\0') +
         QByteArray("3DI\x04\x00\x10\x00\x00\x01\x00", 10);
}

// Each decoder reads its input from the test folder and writes out.Wav there.
struct Decoder {
  const char *name;
  const char *input;  // the source's name
  QStringList arguments;
};

const Decoder kWvunpack{"wvunpack", "in.wv", {q("-y"), q("in.wv"), q("out.Wav")}};
const Decoder kTtaDecoder{"TtaEnc", "in.tta", {q("-d"), q("in.tta"), q("-o"), q("out.Wav")}};
const Decoder kShnDecoder{"Shortn32", "in.shn", {q("-x"), q("in.shn"), q("out.Wav")}};

// The source is a function, so no bytes are built when the cases are listed, only when a case
// runs.
struct Damaged {
  std::string name;
  Decoder decoder;
  std::function<QByteArray()> source;
};

// Found by gtest through argument lookup, so a failing case prints its name rather than the bytes.
void PrintTo(const Damaged &d, std::ostream *out) {
  *out << d.name;
}

// Ten named cases plus 32 header-byte cases: 42 in all.
std::vector<Damaged> damagedCases() {
  std::vector<Damaged> cases = {
      {"wv_cut_at_its_start", kWvunpack,
       []() -> QByteArray { return Sources::get().wv.mid(blockEnd(Sources::get().wv, 0)); }},
      {"wv_cut_inside_its_first_block", kWvunpack,
       []() -> QByteArray { return Sources::get().wv.mid(700); }},
      {"wv_cut_by_one_byte", kWvunpack,
       []() -> QByteArray { return Sources::get().wv.left(Sources::get().wv.size() - 1); }},
      {"wv_a_middle_block_lost", kWvunpack,
       []() -> QByteArray {
         const QByteArray &wv = Sources::get().wv;
         // second is where the second block starts and third where the third starts; joining
         // around them drops the second block whole.
         const qsizetype second = blockEnd(wv, 0), third = blockEnd(wv, second);
         return wv.left(second) + wv.mid(third);
       }},
      {"wv_audio_byte", kWvunpack,
       []() -> QByteArray { return flip(Sources::get().wv, Sources::get().wv.size() / 2); }},
      {"tta_frame_byte", kTtaDecoder,
       []() -> QByteArray { return flip(Sources::get().tta, Sources::get().tta.size() / 2); }},
      {"tta_header_byte", kTtaDecoder, []() -> QByteArray { return flip(Sources::get().tta, 9); }},
      {"tta_seek_table_byte", kTtaDecoder,
       []() -> QByteArray { return flip(Sources::get().tta, 23); }},
      // Shorten has no CRC: the samples its stored WAV header states.
      {"shn_cut_in_its_blocks", kShnDecoder,
       []() -> QByteArray { return Sources::get().shn.left(Sources::get().shn.size() / 2); }},
      {"tta_cut_in_its_frames", kTtaDecoder,
       []() -> QByteArray { return Sources::get().tta.left(Sources::get().tta.size() / 2); }},
  };
  // Each byte of the first block's header, whatever it says.
  for (int at = 0; at < 32; ++at)
    cases.push_back({"wv_first_header_byte_" + std::to_string(at), kWvunpack,
                     [at]() -> QByteArray { return flip(Sources::get().wv, at); }});
  return cases;
}

class DamagedSource : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedSource, SaysSoAndLeavesNoOutput) {
  const Damaged &c = GetParam();
  // Without all three encodings, every case would run on an empty or partial source.
  ASSERT_FALSE(Sources::get().wv.isEmpty() || Sources::get().tta.isEmpty() ||
               Sources::get().shn.isEmpty());
  QTemporaryDir dir;
  const QString input = q(c.decoder.input);
  ASSERT_TRUE(writeFile(dir.filePath(input), c.source()));
  // An existing output lets the test see that a failing decoder neither overwrites nor removes it.
  ASSERT_TRUE(writeFile(dir.filePath(q("out.Wav")), "older output"));
  const auto run = runIn(dir.path(), plugin(q(c.decoder.name)), c.decoder.arguments);
  EXPECT_EQ(run.exitCode, varelune::base::kExitSourceDamaged) << run.err.toStdString();
  // Besides the exit status, standard error must carry the word "damaged".
  EXPECT_TRUE(run.err.contains("damaged")) << run.err.toStdString();
  EXPECT_TRUE(readFile(dir.filePath(q("out.Wav"))) == "older output");
  // Only the input and the untouched older output may remain, so no partial or temporary file is
  // left.
  EXPECT_EQ(leftovers(dir.path(), {input, q("out.Wav")}), QStringList());
}

// Case names become gtest test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Plugins, DamagedSource, ::testing::ValuesIn(damagedCases()),
                         [](const auto &info) { return info.param.name; });

struct Whole {
  std::string name;
  Decoder decoder;
  std::function<QByteArray()> source;
};

void PrintTo(const Whole &w, std::ostream *out) {
  *out << w.name;
}

// The trailing "TAG" plus 125 spaces makes a 128-byte block after the last WavPack block.
const Whole kWhole[] = {
    {"wv", kWvunpack, []() -> QByteArray { return Sources::get().wv; }},
    {"wv_after_an_id3v2_tag", kWvunpack,
     []() -> QByteArray { return id3v2Tag() + Sources::get().wv; }},
    {"wv_before_an_id3v1_tag", kWvunpack,
     []() -> QByteArray { return Sources::get().wv + "TAG" + QByteArray(125, ' '); }},
    {"wv_with_bytes_between_blocks", kWvunpack,
     []() -> QByteArray {
       const QByteArray &wv = Sources::get().wv;
       const qsizetype second = blockEnd(wv, 0);
       // 64 filler bytes go between the first and second blocks, at the offset blockEnd gives.
       return wv.left(second) + QByteArray(64, 'x') + wv.mid(second);
     }},
    {"shn", kShnDecoder, []() -> QByteArray { return Sources::get().shn; }},
    {"tta_after_an_id3v2_tag", kTtaDecoder,
     []() -> QByteArray { return id3v2Tag() + Sources::get().tta; }},
};

class WholeSource : public ::testing::TestWithParam<Whole> {};

TEST_P(WholeSource, ComesOutSampleForSample) {
  const Whole &c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath(q(c.decoder.input)), c.source()));
  const auto run = runIn(dir.path(), plugin(q(c.decoder.name)), c.decoder.arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Decoded to s16le by FFmpeg and compared byte for byte with the PCM fed to the encoders.
  EXPECT_TRUE(decodePcm(dir.filePath(q("out.Wav")), 16) == Sources::get().pcm);
}

INSTANTIATE_TEST_SUITE_P(Plugins, WholeSource, ::testing::ValuesIn(kWhole),
                         [](const auto &info) { return info.param.name; });

}  // namespace
