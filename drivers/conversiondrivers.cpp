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

void convert(ConversionHost &host, int position) {
  RunGuard guard;
  if (!guard.owner()) return;
  ConversionRun(host, sourceFormat(position)).convert();
}

void preDecode(ConversionHost &host, int position) {
  ConversionRun run(host, sourceFormat(position));
  run.prepare();
  run.preDecode();
}

}  // namespace

void runConversion(int sourcePosition, ConversionHost &host) {
  convert(host, sourcePosition);
}

void ConvertFromWav(ConversionHost &host) {
  convert(host, kWav);
}
void ConvertFromApe(ConversionHost &host) {
  convert(host, kApe);
}
void ConvertFromMpc(ConversionHost &host) {
  convert(host, kMpc);
}
void ConvertFromOgg(ConversionHost &host) {
  convert(host, kOgg);
}
void ConvertFromFlac(ConversionHost &host) {
  convert(host, kFlac);
}
void ConvertFromAac(ConversionHost &host) {
  convert(host, kAac);
}
void ConvertFromWv(ConversionHost &host) {
  convert(host, kWv);
}
void ConvertFromMp3(ConversionHost &host) {
  convert(host, kMp3);
}
void ConvertFromTta(ConversionHost &host) {
  convert(host, kTta);
}
void ConvertFromOfr(ConversionHost &host) {
  convert(host, kOfr);
}
void ConvertFromWma(ConversionHost &host) {
  convert(host, kWma);
}
void ConvertFromShn(ConversionHost &host) {
  convert(host, kShn);
}
void ConvertFromPac(ConversionHost &host) {
  convert(host, kPac);
}
void ConvertFromMp4(ConversionHost &host) {
  convert(host, kMp4);
}
void ConvertFromM4a(ConversionHost &host) {
  convert(host, kM4a);
}

void ConvertFromTempWav(ConversionHost &host) {
  RunGuard guard;
  if (!guard.owner()) return;
  ConversionRun run(host, nullptr);
  run.prepare();
  run.adoptTemporaryWavs();
  run.secondStage();
}

void DecodeApeListToWav(ConversionHost &host) {
  preDecode(host, kApe);
}
void DecodeMpcListToWav(ConversionHost &host) {
  preDecode(host, kMpc);
}
void DecodeOggListToWav(ConversionHost &host) {
  preDecode(host, kOgg);
}
void DecodeFlacListToWav(ConversionHost &host) {
  preDecode(host, kFlac);
}
void DecodeAacListToWav(ConversionHost &host) {
  preDecode(host, kAac);
}
void DecodeMp3ListToWav(ConversionHost &host) {
  preDecode(host, kMp3);
}
void DecodeOfrListToWav(ConversionHost &host) {
  preDecode(host, kOfr);
}
void DecodeWmaListToWav(ConversionHost &host) {
  preDecode(host, kWma);
}
void DecodeMp4ListToWav(ConversionHost &host) {
  preDecode(host, kMp4);
}
void DecodeM4aListToWav(ConversionHost &host) {
  preDecode(host, kM4a);
}

}  // namespace varelune::drivers
