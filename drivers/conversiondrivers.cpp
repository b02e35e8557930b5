/*
 * Maps each source format to a conversion driver. Every entry point passes its position in the
 * Source enum, whose order follows the source box (0 WAV to 14 M4A), to convert or preDecode, and
 * these build a ConversionRun for that format. Full conversions and the temporary-WAV second stage
 * hold a thread-local guard, so a start that arrives while a run is pumping messages returns at
 * once. The pre-decoding passes take no guard.
 */
#include "drivers/conversiondrivers.h"

#include "drivers/conversionrun.h"

namespace varelune::drivers {

namespace {

// A run pumps window messages; a start that arrives meanwhile (the stop
// command has already enabled the start button again) must wait for the
// running driver to return, so it is ignored.
thread_local bool runActive = false;

class RunGuard {
 public:
  // Only the outermost guard owns the flag; a nested one sees it already set and leaves it set
  // when destroyed.
  RunGuard() : owner_(!runActive) { runActive = true; }
  ~RunGuard() {
    if (owner_) runActive = false;
  }
  bool owner() const { return owner_; }

 private:
  bool owner_;
};

enum Source {
  kWav,
  kApe,
  kMpc,
  kOgg,
  kFlac,
  kAac,
  kWv,
  kMp3,
  kTta,
  kOfr,
  kWma,
  kShn,
  kPac,
  kMp4,
  kM4a
};

void convert(const RunContext &context, int position) {
  RunGuard guard;
  // A start during a running conversion does nothing rather than run inside it.
  if (!guard.owner()) return;
  ConversionRun(context, sourceFormat(position)).convert();
}

void preDecode(const RunContext &context, int position) {
  ConversionRun run(context, sourceFormat(position));
  // prepare builds the output planner and row states, and preDecode does nothing without the
  // planner.
  run.prepare();
  run.preDecode();
}

}  // namespace

void runConversion(int sourcePosition, const RunContext &context) {
  convert(context, sourcePosition);
}

void ConvertFromWav(const RunContext &context) {
  convert(context, kWav);
}
void ConvertFromApe(const RunContext &context) {
  convert(context, kApe);
}
void ConvertFromMpc(const RunContext &context) {
  convert(context, kMpc);
}
void ConvertFromOgg(const RunContext &context) {
  convert(context, kOgg);
}
void ConvertFromFlac(const RunContext &context) {
  convert(context, kFlac);
}
void ConvertFromAac(const RunContext &context) {
  convert(context, kAac);
}
void ConvertFromWv(const RunContext &context) {
  convert(context, kWv);
}
void ConvertFromMp3(const RunContext &context) {
  convert(context, kMp3);
}
void ConvertFromTta(const RunContext &context) {
  convert(context, kTta);
}
void ConvertFromOfr(const RunContext &context) {
  convert(context, kOfr);
}
void ConvertFromWma(const RunContext &context) {
  convert(context, kWma);
}
void ConvertFromShn(const RunContext &context) {
  convert(context, kShn);
}
void ConvertFromPac(const RunContext &context) {
  convert(context, kPac);
}
void ConvertFromMp4(const RunContext &context) {
  convert(context, kMp4);
}
void ConvertFromM4a(const RunContext &context) {
  convert(context, kM4a);
}

void ConvertFromTempWav(const RunContext &context) {
  RunGuard guard;
  if (!guard.owner()) return;
  // With no source format, the run works only from the WAV paths already stored in sub-item 1.
  ConversionRun run(context, nullptr);
  run.prepare();
  // Adopting needs the planner from prepare, and secondStage needs the adopted paths, so the order
  // is fixed.
  run.adoptTemporaryWavs();
  run.secondStage();
}

void DecodeApeListToWav(const RunContext &context) {
  preDecode(context, kApe);
}
void DecodeMpcListToWav(const RunContext &context) {
  preDecode(context, kMpc);
}
void DecodeOggListToWav(const RunContext &context) {
  preDecode(context, kOgg);
}
void DecodeFlacListToWav(const RunContext &context) {
  preDecode(context, kFlac);
}
void DecodeAacListToWav(const RunContext &context) {
  preDecode(context, kAac);
}
void DecodeMp3ListToWav(const RunContext &context) {
  preDecode(context, kMp3);
}
void DecodeOfrListToWav(const RunContext &context) {
  preDecode(context, kOfr);
}
void DecodeWmaListToWav(const RunContext &context) {
  preDecode(context, kWma);
}
void DecodeMp4ListToWav(const RunContext &context) {
  preDecode(context, kMp4);
}
void DecodeM4aListToWav(const RunContext &context) {
  preDecode(context, kM4a);
}

}  // namespace varelune::drivers
