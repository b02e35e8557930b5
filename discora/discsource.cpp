#include "discora/discsource.h"

#include <mutex>

namespace varelune::discora {

bool DiscSource::isCdRom(QChar) {
  return false;
}

std::optional<VolumeInformation> DiscSource::volumeInformation(const QString &) {
  return std::nullopt;
}

std::unique_ptr<TocReader> DiscSource::createReader(uCDDBIfc) {
  return nullptr;
}

namespace {
std::mutex sourceMutex;
std::shared_ptr<DiscSource> &sourceSlot() {
  static std::shared_ptr<DiscSource> source = std::make_shared<DiscSource>();
  return source;
}
}  // namespace

void setDiscSource(std::shared_ptr<DiscSource> source) {
  std::lock_guard guard(sourceMutex);
  sourceSlot() = source ? std::move(source) : std::make_shared<DiscSource>();
}

std::shared_ptr<DiscSource> discSource() {
  std::lock_guard guard(sourceMutex);
  return sourceSlot();
}

}  // namespace varelune::discora
