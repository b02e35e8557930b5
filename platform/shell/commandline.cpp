/*
 * Builds a command line by appending each piece to both the display text and the argument list, so
 * the two stay in step; argv() puts the resolved program first and converts every argument to
 * UTF-8.
 */
#include "platform/shell/commandline.h"

#include "platform/shell/programfolder.h"

namespace varelune {

CommandLine::CommandLine(const QString &program) : program_(program), display_(program) {}

CommandLine &CommandLine::options(const QString &chunk) {
  display_ += QLatin1Char(' ') + chunk;
  // With SkipEmptyParts, "-V  2" is shown with both spaces but runs as "-V" and "2", and an empty
  // chunk adds no argument.
  arguments_ += chunk.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return *this;
}

CommandLine &CommandLine::word(const QString &text) {
  display_ += QLatin1Char(' ') + text;
  arguments_ += text;
  return *this;
}

CommandLine &CommandLine::quoted(const QString &text) {
  display_ += QStringLiteral(" \"") + text + QLatin1Char('"');
  arguments_ += text;
  return *this;
}

QString CommandLine::resolvedProgram() const {
  if (program_.startsWith(QLatin1Char('/'))) return program_;
  return programFolder() + QLatin1Char('/') + program_;
}

std::vector<std::string> CommandLine::argv() const {
  std::vector<std::string> result;
  result.reserve(static_cast<size_t>(arguments_.size()) + 1);
  result.push_back(resolvedProgram().toStdString());
  for (const QString &argument : arguments_) result.push_back(argument.toStdString());
  return result;
}

}  // namespace varelune
