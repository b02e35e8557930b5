#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace varelune {

// An outside program's command line kept in two forms built from the same
// pieces: the display text (as the program has always written it, compared
// by tests) and the argument vector that is actually run. Paths are always
// one argument; nothing is ever re-split or passed through a shell.
class CommandLine {
 public:
  CommandLine() = default;
  // program: absolute, or relative to the program folder ("Plugins/LAME").
  explicit CommandLine(const QString &program);

  // A chunk of our own option text ("-V 2 --vbr-new"): shown as written,
  // run as its space-separated words. An empty chunk adds only its space.
  CommandLine &options(const QString &chunk);
  // One argument shown bare ("-", "-y", a number).
  CommandLine &word(const QString &text);
  // One argument shown in double quotes (a path, a tag text).
  CommandLine &quoted(const QString &text);

  const QString &program() const { return program_; }
  // The program as an absolute path, resolved under the program folder.
  QString resolvedProgram() const;
  const QStringList &arguments() const { return arguments_; }
  const QString &display() const { return display_; }
  // argv for exec: resolved program first, then the arguments, as UTF-8 bytes.
  std::vector<std::string> argv() const;
  bool empty() const { return program_.isEmpty(); }

 private:
  QString program_;
  QStringList arguments_;
  QString display_;
};

}  // namespace varelune
