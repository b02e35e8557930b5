#pragma once

#include "drivers/conversionhost.h"

namespace varelune::drivers {

// The start command's entry: runs the driver of the source box's position
// (0 WAV ... 14 M4A) over the whole batch list. A position outside 0 to 14
// does nothing.
void runConversion(int sourcePosition, ConversionHost &host);

// The drivers by their designed names, one per source format.
void ConvertFromWav(ConversionHost &host);
void ConvertFromApe(ConversionHost &host);
void ConvertFromMpc(ConversionHost &host);
void ConvertFromOgg(ConversionHost &host);
void ConvertFromFlac(ConversionHost &host);
void ConvertFromAac(ConversionHost &host);
void ConvertFromWv(ConversionHost &host);
void ConvertFromMp3(ConversionHost &host);
void ConvertFromTta(ConversionHost &host);
void ConvertFromOfr(ConversionHost &host);
void ConvertFromWma(ConversionHost &host);
void ConvertFromShn(ConversionHost &host);
void ConvertFromPac(ConversionHost &host);
void ConvertFromMp4(ConversionHost &host);
void ConvertFromM4a(ConversionHost &host);

// The second stage of the outside-decoded sources (WV, TTA, SHN, PAC):
// encodes the temporary WAV files named by sub-item 1 and ends the run.
void ConvertFromTempWav(ConversionHost &host);

// The pre-decoding passes: when the target needs a WAV input, every row is
// decoded to a temporary WAV in the output folder, named in sub-item 1.
void DecodeApeListToWav(ConversionHost &host);
void DecodeMpcListToWav(ConversionHost &host);
void DecodeOggListToWav(ConversionHost &host);
void DecodeFlacListToWav(ConversionHost &host);
void DecodeAacListToWav(ConversionHost &host);
void DecodeMp3ListToWav(ConversionHost &host);
void DecodeOfrListToWav(ConversionHost &host);
void DecodeWmaListToWav(ConversionHost &host);
void DecodeMp4ListToWav(ConversionHost &host);
void DecodeM4aListToWav(ConversionHost &host);

}  // namespace varelune::drivers
