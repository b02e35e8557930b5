#pragma once

// The WMA bit-rate list as both windows show it (ComWav1 of the CD window,
// ComWav3 of the main window): the rates the encoder here cannot take (8
// and 16 kbit) end with a notice that names the rate; the lowest it takes
// encodes.
namespace testing_support {

struct WmaRateRow {
  int position;        // in the WMA list
  const char *notice;  // UTF-8; nullptr where the rate encodes
};

inline constexpr WmaRateRow kWmaRateRows[] = {
    {1,
     "Varelune 2005 無法以 8 kbit 編碼 WMA：WMA 編碼器最低只支援 24 kbit，"
     "請改選 24 kbit 以上的位元率..."},
    {2,
     "Varelune 2005 無法以 16 kbit 編碼 WMA：WMA 編碼器最低只支援 24 kbit，"
     "請改選 24 kbit 以上的位元率..."},
    {3, nullptr},
};

}  // namespace testing_support
