#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace drivers_test {

inline QString q(const char *text) {
  return QString::fromUtf8(text);
}

inline QStringList list(std::initializer_list<const char *> items) {
  QStringList result;
  for (const char *item : items) result << q(item);
  return result;
}

// Target positions.
enum { kMp3, kApe, kMpc, kOgg, kFlac, kAac, kWv, kTta, kOfr, kWma, kMp4, kM4a, kShn, kPac, kWav };

inline const QString kFailure =
    q("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");

// The failure notice of one item: the designed lead-in, then its file.
inline QString failureFor(const char *file) {
  return kFailure + q("\n檔案：") + q(file);
}

}  // namespace drivers_test
