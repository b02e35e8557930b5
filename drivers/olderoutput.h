#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>
#include <utility>

namespace varelune::drivers {

// What a path named before a writer ran. Every writer puts a whole new file
// in place by renaming it onto the name, and the older file stays under its
// name until then, so a driver removes only a file the writer made and
// never the one that was there: a failed encode leaves an older output as
// it was. Both windows' drivers use it.
class OlderOutput {
 public:
  explicit OlderOutput(const QString &path);

  // A regular file had the name when this was made.
  bool existed() const { return before_.has_value(); }

  // A regular file has the name now and it is not the one from before.
  bool isNew() const;
  // Removes the file at the path unless it is the one from before.
  void removeNew() const;

 private:
  QByteArray path_;
  std::optional<std::pair<dev_t, ino_t>> before_;
};

}  // namespace varelune::drivers
