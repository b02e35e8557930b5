#pragma once

#include <QByteArray>
#include <QString>

namespace varelune {

// Tells whether another instance of the program runs for this user. The
// first instance listens on a per-user local socket; a later one finds it
// listening. A socket left by a crashed instance answers nobody, is removed
// and taken over.
class SingleInstanceGuard {
 public:
  // name: the socket's name; the default is the program's own, per user.
  explicit SingleInstanceGuard(const QString &name = defaultName());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard &) = delete;
  SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

  // True exactly when another live instance held the name when this guard
  // was made; this guard then holds nothing.
  bool anotherInstanceRunning() const { return another_; }
  // True when this guard holds the name (it is the first instance).
  bool holdsName() const;

  static QString defaultName();

 private:
  int listener_ = -1;
  QByteArray path_;
  bool another_ = false;
};

}  // namespace varelune
