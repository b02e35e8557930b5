/*
 * Builds the text of a failure notice: a fixed lead-in, then the file's name, then one sentence
 * for the Cause. limitFailure turns exceededLimit's answer into a Cause and keeps the target's
 * name and the source's shape. limitText later uses that name to look the target's row up again
 * and fills in its numbers. noticeKind sorts any message by whether it begins with one of the
 * three lead-ins, so every notice built here counts as a failure.
 */
#include "encoding/failurenotice.h"

#include <QFileInfo>

namespace varelune::encoding {

namespace {

QString u(const char *utf8) {
  return QString::fromUtf8(utf8);
}

QString rateList(const TargetLimits &target) {
  QStringList rates;
  // Joins the listed rates with an ideographic comma; for the MPC row this gives
  // "32000、37800、44100、48000".
  for (std::uint32_t rate : target.rates) rates << QString::number(rate);
  return rates.join(u("、"));
}

QString rateText(const Failure &failure, const TargetLimits &target) {
  const QString head =
      u("%1 格式無法保存 %2 Hz 的取樣率").arg(QLatin1String(target.name)).arg(failure.source.rate);
  // A target with a fixed rate list names those rates; otherwise the text quotes mostRate, e.g.
  // 200000 for an Ogg target given a 256000 Hz source.
  if (!target.rates.empty()) return head + u("（只支援 %1 Hz）。").arg(rateList(target));
  return head + u("（最高 %1 Hz）。").arg(target.mostRate);
}

QString depthText(const Failure &failure, const TargetLimits &target) {
  const QString name = QLatin1String(target.name);
  // A float source gets its own sentence, because its bits field does not describe the samples the
  // target would have to keep.
  if (failure.source.floatSamples)
    return u("%1 格式無法完整保存來源的浮點數樣本（最多 %2 位元整數）。")
        .arg(name)
        .arg(target.mostBits);
  return u("%1 格式最多只能保存 %2 位元的樣本，來源是 %3 位元。")
      .arg(name)
      .arg(target.mostBits)
      .arg(failure.source.bits);
}

QString limitText(const Failure &failure) {
  const TargetLimits *target = targetLimits(failure.target);
  // The name is looked up again without regard to case; a null or unknown name gives empty text,
  // so the notice has no cause line.
  if (!target) return {};
  switch (failure.cause) {
    case Cause::Channels:
      return u("%1 格式最多只能保存 %2 個聲道，來源有 %3 個聲道。")
          .arg(QLatin1String(target->name))
          .arg(target->mostChannels)
          .arg(failure.source.channels);
    case Cause::Rate:
      return rateText(failure, *target);
    case Cause::Depth:
      return depthText(failure, *target);
    default:
      return {};
  }
}

QString causeText(const Failure &failure) {
  switch (failure.cause) {
    case Cause::Unknown:
      return {};
    case Cause::Channels:
    case Cause::Rate:
    case Cause::Depth:
      return limitText(failure);
    case Cause::Damaged:
      return u("來源檔案的資料未通過其本身的檢查，檔案已經毀損。");
    case Cause::NoDecoder:
      return u("此系統沒有 %1 格式的解碼器。")
          .arg(QLatin1String(failure.format ? failure.format : "?"));
    case Cause::NoEncoder:
      return u("此系統沒有 %1 格式的編碼器。")
          .arg(QLatin1String(failure.target ? failure.target : "?"));
    case Cause::Unreadable:
      return u("無法讀取或解碼來源檔案。");
    case Cause::Mixed:
      return u(
          "來源檔案的格式在檔案中途改變，或與檔頭所述不符（聲道數、取樣率或位元數），無法正確轉換"
          "。");
    case Cause::FloatNotDecoded:
      return u("此系統無法完整解碼來源的浮點數樣本。");
  }
  // Reached only for a value outside the declared enumerators.
  return {};
}

QString fileLine(const QString &file) {
  // Only the file's name is shown, not its folder; an empty path adds no line at all.
  return file.isEmpty() ? QString() : u("\n檔案：") + QFileInfo(file).fileName();
}

}  // namespace

QString failureLeadIn() {
  return u("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");
}

QString sourceReadLeadIn() {
  return u("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...");
}

QString deviceReadLeadIn() {
  return u("Varelune 2005 無法讀取來源裝置，請確定是否已經就緒...");
}

Failure limitFailure(const TargetLimits &target, const SourceShape &source) {
  Failure failure;
  failure.target = target.name;
  failure.source = source;
  // When the source fits, the cause stays Unknown, and failureNotice shows only the lead-in and
  // the file.
  if (const std::optional<Limit> limit = exceededLimit(target, source)) {
    switch (*limit) {
      case Limit::Channels:
        failure.cause = Cause::Channels;
        break;
      case Limit::Rate:
        failure.cause = Cause::Rate;
        break;
      case Limit::Depth:
        failure.cause = Cause::Depth;
        break;
    }
  }
  return failure;
}

QString failureNotice(const QString &file, const Failure &failure) {
  QString notice = failureLeadIn() + fileLine(file);
  const QString cause = causeText(failure);
  // An Unknown cause, or a limit cause whose target has no row, yields empty text and no cause
  // line.
  if (!cause.isEmpty()) notice += u("\n原因：") + cause;
  return notice;
}

QString sourceReadNotice(const QString &file) {
  return sourceReadLeadIn() + fileLine(file);
}

NoticeKind noticeKind(const QString &message) {
  // Matching is by prefix, so the texts of failureNotice and sourceReadNotice, which begin with a
  // lead-in, count as failures.
  for (const QString &leadIn : {failureLeadIn(), sourceReadLeadIn(), deviceReadLeadIn()})
    if (message.startsWith(leadIn)) return NoticeKind::Failure;
  return NoticeKind::Status;
}

}  // namespace varelune::encoding
