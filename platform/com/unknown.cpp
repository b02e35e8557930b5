/*
 * Keeps process-wide atomic counts of live objects and server locks, raised and lowered by
 * ObjectCounter's lifetime and by lockServer.
 */
#include "platform/com/unknown.h"

namespace varelune::com {

namespace {
std::atomic<long> objects{0};
std::atomic<long> locks{0};
}  // namespace

long liveObjectCount() {
  return objects.load();
}
long serverLockCount() {
  return locks.load();
}
void lockServer(bool lock) {
  if (lock) {
    ++locks;
  } else if (locks.load() > 0) {
    --locks;
  }
}

ObjectCounter::ObjectCounter() {
  ++objects;
}
ObjectCounter::~ObjectCounter() {
  --objects;
}

}  // namespace varelune::com
