/*
 * The WMA bit-rate check and its notice, both measured against the encoder's lowest rate.
 */
#include "common/wmanotice.h"

#include "platform/audio/bassenc.h"

namespace varelune {

bool wmaEncodesBitRate(int bitRate) {
  return bitRate >= BASS_WMA_ENCODE_MINRATE;
}

QString wmaBitRateNotice(int bitRate) {
  // Both rates are shown in kbit by dividing by 1000, for example 8000 as 8; both %2 get the same
  // minimum.
  return QString::fromUtf8(
             "Varelune 2005 無法以 %1 kbit 編碼 WMA：WMA 編碼器最低只支援 %2 kbit，"
             "請改選 %2 kbit 以上的位元率...")
      .arg(bitRate / 1000)
      .arg(BASS_WMA_ENCODE_MINRATE / 1000);
}

}  // namespace varelune
