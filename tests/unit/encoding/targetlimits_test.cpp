// The limits table against the sources users bring, and the notices that
// name a failed item's file and cause.
#include "encoding/targetlimits.h"
#include "encoding/failurenotice.h"

#include <gtest/gtest.h>

#include <optional>

using namespace varelune::encoding;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// An empty expected means the source fits the target.
struct LimitCase {
  const char *target;
  SourceShape source;
  std::optional<Limit> expected;
};

// The shape fields are channels, rate, bits and float samples, in that order. A TTA source of 32
// integer bits exceeds Depth, while FLAC takes 32 integer bits but not float, and FLAC's ninth
// channel exceeds Channels. The lowercase wav row shows that the lookup accepts lowercase names.
const LimitCase kCases[] = {
    {"TTA", {2, 44100, 24, false}, std::nullopt},
    {"TTA", {2, 44100, 32, false}, Limit::Depth},
    {"TTA", {2, 44100, 32, true}, Limit::Depth},
    {"WV", {2, 44100, 32, true}, std::nullopt},
    {"WV", {6, 192000, 32, false}, std::nullopt},
    {"FLAC", {2, 44100, 32, false}, std::nullopt},
    {"FLAC", {2, 44100, 32, true}, Limit::Depth},
    {"FLAC", {8, 44100, 8, false}, std::nullopt},
    {"FLAC", {9, 44100, 16, false}, Limit::Channels},
    // FLAC's header holds rates up to 655,350 Hz; studio rates go beyond.
    {"FLAC", {2, 655350, 16, false}, std::nullopt},
    {"FLAC", {2, 705600, 24, false}, Limit::Rate},
    {"FLAC", {2, 768000, 24, false}, Limit::Rate},
    {"APE", {2, 44100, 24, false}, std::nullopt},
    {"APE", {6, 44100, 16, false}, Limit::Channels},
    {"APE", {2, 44100, 32, false}, Limit::Depth},
    {"SHN", {2, 44100, 16, false}, std::nullopt},
    {"SHN", {2, 44100, 24, false}, Limit::Depth},
    {"SHN", {8, 44100, 16, false}, std::nullopt},
    {"SHN", {9, 44100, 16, false}, Limit::Channels},
    {"MP3", {6, 44100, 16, false}, Limit::Channels},
    // A lossy target reads the designed 16 bits: depth is no limit of it.
    {"MP3", {2, 44100, 32, true}, std::nullopt},
    {"MPC", {2, 96000, 16, false}, Limit::Rate},
    {"MPC", {2, 37800, 16, false}, std::nullopt},
    {"MPC", {1, 32000, 16, false}, std::nullopt},
    {"OGG", {2, 250000, 16, false}, Limit::Rate},
    // The WAV target keeps a float source's samples as they are.
    {"WAV", {2, 44100, 32, true}, std::nullopt},
    {"wav", {2, 44100, 32, false}, std::nullopt},
};

TEST(TargetLimits, EachSourceAgainstItsTarget) {
  for (const LimitCase &c : kCases) {
    // The ASSERT ends the test at an unknown name before the null pointer could be dereferenced.
    const TargetLimits *limits = targetLimits(c.target);
    ASSERT_NE(limits, nullptr) << c.target;
    EXPECT_EQ(exceededLimit(*limits, c.source), c.expected)
        << c.target << " " << c.source.channels << "ch " << c.source.rate << " Hz " << c.source.bits
        << (c.source.floatSamples ? " float" : "");
  }
}

TEST(TargetLimits, EveryTargetHasOneRow) {
  // Every name has a row and the table holds exactly 15, while an unknown name or a null pointer
  // gives nullptr.
  for (const char *name : {"MP3", "APE", "MPC", "OGG", "FLAC", "AAC", "WV", "TTA", "OFR", "WMA",
                           "MP4", "M4A", "SHN", "PAC", "WAV"})
    EXPECT_NE(targetLimits(name), nullptr) << name;
  EXPECT_EQ(allTargetLimits().size(), 15u);
  EXPECT_EQ(targetLimits("XYZ"), nullptr);
  EXPECT_EQ(targetLimits(nullptr), nullptr);
}

struct NoticeCase {
  Failure failure;
  // Cases that give no cause line leave this null.
  const char *cause;  // nullptr: no cause line
};

TEST(FailureNotice, LeadInThenFileThenCause) {
  // A Failure lists the cause, the target's name, the source shape, then a format name set here
  // only for NoDecoder; Unknown gives no cause line.
  const NoticeCase cases[] = {
      {{Cause::Unknown, nullptr, {}, nullptr}, nullptr},
      {{Cause::Depth, "TTA", {2, 44100, 32, false}, nullptr},
       "TTA 格式最多只能保存 24 位元的樣本，來源是 32 位元。"},
      {{Cause::Depth, "FLAC", {2, 44100, 32, true}, nullptr},
       "FLAC 格式無法完整保存來源的浮點數樣本（最多 32 位元整數）。"},
      {{Cause::Channels, "MP3", {6, 44100, 16, false}, nullptr},
       "MP3 格式最多只能保存 2 個聲道，來源有 6 個聲道。"},
      {{Cause::Rate, "MPC", {2, 96000, 16, false}, nullptr},
       "MPC 格式無法保存 96000 Hz 的取樣率（只支援 32000、37800、44100、48000 Hz）。"},
      {{Cause::Rate, "OGG", {2, 384000, 16, false}, nullptr},
       "OGG 格式無法保存 384000 Hz 的取樣率（最高 200000 Hz）。"},
      {{Cause::Damaged, nullptr, {}, nullptr}, "來源檔案的資料未通過其本身的檢查，檔案已經毀損。"},
      {{Cause::Mixed, nullptr, {}, nullptr},
       "來源檔案的格式在檔案中途改變，或與檔頭所述不符（聲道數、取樣率或位元數），無法正確轉換。"},
      {{Cause::NoDecoder, nullptr, {}, "OptimFROG (OFR)"},
       "此系統沒有 OptimFROG (OFR) 格式的解碼器。"},
      {{Cause::NoEncoder, "PAC", {}, nullptr}, "此系統沒有 PAC 格式的編碼器。"},
      {{Cause::Rate, "FLAC", {2, 705600, 24, false}, nullptr},
       "FLAC 格式無法保存 705600 Hz 的取樣率（最高 655350 Hz）。"},
      {{Cause::Channels, "SHN", {9, 44100, 16, false}, nullptr},
       "SHN 格式最多只能保存 8 個聲道，來源有 9 個聲道。"},
  };
  for (const NoticeCase &c : cases) {
    // The file line shows the base name only: /music/in/song 1.wav becomes song 1.wav, blank kept.
    QString expected = failureLeadIn() + q("\n檔案：song 1.wav");
    if (c.cause) expected += q("\n原因：") + q(c.cause);
    EXPECT_EQ(failureNotice(q("/music/in/song 1.wav"), c.failure), expected);
  }
  EXPECT_EQ(failureLeadIn(), q("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損..."));
}

// Failures stay on the desktop; every other notice replaces the one before.
TEST(FailureNotice, WhatTellsOfAFileNotMadeIsAFailure) {
  using varelune::NoticeKind;
  // noticeKind classifies by message text: the failure notice, the read notice and the device-read
  // lead-in are failures, and the other messages are status.
  const struct {
    QString message;
    NoticeKind kind;
  } rows[] = {
      {failureNotice(q("a.wav"), {}), NoticeKind::Failure},
      {sourceReadNotice(q("/in/a.wav")), NoticeKind::Failure},
      {deviceReadLeadIn(), NoticeKind::Failure},
      {q("轉檔中..請稍後...轉換時請勿強制終止程式，不然程式會無法正常運作！"), NoticeKind::Status},
      {q("檔案轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！"), NoticeKind::Status},
      {q("很抱歉，清單並沒有音樂可供轉換！"), NoticeKind::Status},
  };
  for (const auto &row : rows)
    EXPECT_EQ(noticeKind(row.message), row.kind) << row.message.toStdString();
  // The read notice also ends with the base name of the source.
  EXPECT_EQ(sourceReadNotice(q("/in/a b.wav")),
            q("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...\n檔案：a b.wav"));
}

// limitFailure turns the exceeded limit into the matching cause; a source that fits, such as
// 24-bit audio for FLAC, gives Unknown.
TEST(FailureNotice, TheLimitExceededBecomesTheCause) {
  EXPECT_EQ(limitFailure(*targetLimits("TTA"), {2, 44100, 32, false}).cause, Cause::Depth);
  EXPECT_EQ(limitFailure(*targetLimits("APE"), {6, 44100, 16, false}).cause, Cause::Channels);
  EXPECT_EQ(limitFailure(*targetLimits("MPC"), {2, 96000, 16, false}).cause, Cause::Rate);
  EXPECT_EQ(limitFailure(*targetLimits("FLAC"), {2, 44100, 24, false}).cause, Cause::Unknown);
}

}  // namespace
