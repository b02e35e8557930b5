#pragma once

#include "drivers/runseams.h"

namespace varelune::drivers {

// The start command's entry: runs the driver of the source box's position
// (0 WAV ... 14 M4A) over the whole batch list. A position outside 0 to 14
// does nothing.
void runConversion(int sourcePosition, const RunContext &context);

// The drivers by their designed names, one per source format.
void ConvertFromWav(const RunContext &context);
void ConvertFromApe(const RunContext &context);
void ConvertFromMpc(const RunContext &context);
void ConvertFromOgg(const RunContext &context);
void ConvertFromFlac(const RunContext &context);
void ConvertFromAac(const RunContext &context);
void ConvertFromWv(const RunContext &context);
void ConvertFromMp3(const RunContext &context);
void ConvertFromTta(const RunContext &context);
void ConvertFromOfr(const RunContext &context);
void ConvertFromWma(const RunContext &context);
void ConvertFromShn(const RunContext &context);
void ConvertFromPac(const RunContext &context);
void ConvertFromMp4(const RunContext &context);
void ConvertFromM4a(const RunContext &context);

// The second stage of the outside-decoded sources (WV, TTA, SHN, PAC):
// encodes the temporary WAV files named by sub-item 1 and ends the run.
void ConvertFromTempWav(const RunContext &context);

// The pre-decoding passes: when the target needs a WAV input, every row is
// decoded to a temporary WAV in the output folder, named in sub-item 1.
void DecodeApeListToWav(const RunContext &context);
void DecodeMpcListToWav(const RunContext &context);
void DecodeOggListToWav(const RunContext &context);
void DecodeFlacListToWav(const RunContext &context);
void DecodeAacListToWav(const RunContext &context);
void DecodeMp3ListToWav(const RunContext &context);
void DecodeOfrListToWav(const RunContext &context);
void DecodeWmaListToWav(const RunContext &context);
void DecodeMp4ListToWav(const RunContext &context);
void DecodeM4aListToWav(const RunContext &context);

}  // namespace varelune::drivers
