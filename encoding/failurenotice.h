#pragma once

#include "encoding/targetlimits.h"
#include "platform/shell/notifyicon.h"

#include <QString>

namespace varelune::encoding {

// Why an item was not made, for the notice that names it.
enum class Cause {
  Unknown,     // the designed notice alone, with the file
  Channels,    // more channels than the target holds
  Rate,        // a rate the target does not take
  Depth,       // deeper (or float) samples than the target holds exactly
  Damaged,     // the source's data failed its own check
  NoDecoder,   // no decoder of the source's format here
  NoEncoder,   // no encoder of the target's format here
  Unreadable,  // the source could not be opened or decoded
  Mixed,       // frames of the source in another format than it states
  // float samples that the decoding here would round to integers, for a
  // target that keeps them
  FloatNotDecoded,
};

struct Failure {
  Cause cause = Cause::Unknown;
  const char *target = nullptr;  // the target's name, for the limits and NoEncoder
  SourceShape source;            // for the limits
  const char *format = nullptr;  // the source's format, for NoDecoder
};

// The designed lead-in "Varelune 2005 在轉換檔案時發生錯誤..." of every refusal.
QString failureLeadIn();
// "Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...": a source
// (or its encoder) that could not be opened.
QString sourceReadLeadIn();
// "Varelune 2005 無法讀取來源裝置，請確定是否已經就緒...": the disc could not be read.
QString deviceReadLeadIn();

// The limit a source exceeds as a failure (Unknown when it fits).
Failure limitFailure(const TargetLimits &target, const SourceShape &source);

// The lead-in, then the file's name and the cause: one notice for each item
// that fails, in both windows.
QString failureNotice(const QString &file, const Failure &failure);

// sourceReadLeadIn(), then the file's name.
QString sourceReadNotice(const QString &file);

// A notice that tells of a file not made (it begins with one of the
// lead-ins above) is a failure; every other one a status.
NoticeKind noticeKind(const QString &message);

}  // namespace varelune::encoding
