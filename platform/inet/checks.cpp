/*
 * Validates and rewrites URL text, host names and HTTP header lines before a request is built.
 * encodeUrlText and splitHeaderLines return nothing on bad input, not a partly cleaned result.
 * splitHeaderLines builds on isToken, isHeaderValue and the blank trimming here.
 */
#include "platform/inet/checks.h"

#include <cctype>
#include <cstdio>

namespace varelune::inet {
namespace {

bool isControl(unsigned char c) {
  // Bytes 0x00 through 0x1F and DEL.
  return c < 0x20 || c == 0x7F;
}

bool isTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

std::string trimmed(const std::string &text) {
  // Only spaces and tabs count as blanks; an all-blank string becomes empty.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> encodeUrlText(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isControl(c)) return std::nullopt;
    // A space becomes "%20"; '%' and other printable ASCII pass through unchanged, so escapes
    // already present are kept as they are.
    if (c == ' ' || c >= 0x80) {
      // Room for '%', two hex digits and the terminating NUL.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool isValidHostName(const std::string &host) {
  if (host.empty() || host.size() > 255) return false;
  if (host.front() == '[') {
    // At least one character must sit between the brackets, and inside only hex digits, ':' and
    // '.' are allowed, so "[::1]" passes.
    if (host.size() < 3 || host.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < host.size(); ++i) {
      const unsigned char c = host[i];
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
    return true;
  }
  if (host.front() == '-' || host.front() == '.') return false;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

bool isToken(const std::string &text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

bool isHeaderValue(const std::string &text) {
  for (unsigned char c : text) {
    if (isControl(c) && c != '\t') return false;
  }
  return true;
}

std::optional<std::vector<std::string>> splitHeaderLines(const std::string &block) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < block.size()) {
    auto end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    // Skips the CR LF; after a last line without one this steps past size, which ends the loop.
    start = end + 2;
    // Empty lines, as from a doubled CR LF, are skipped.
    if (line.empty()) continue;
    // The first colon splits name from value, so "Host: a:80" keeps "a:80" as the value.
    const auto colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string name = line.substr(0, colon);
    const std::string value = line.substr(colon + 1);
    if (!isToken(name) || !isHeaderValue(value)) return std::nullopt;
    // libcurl drops a header written "Name:"; "Name;" sends it empty.
    const std::string text = trimmed(value);
    // E.g. "X-Id:  7 " becomes "X-Id: 7".
    lines.push_back(text.empty() ? name + ";" : name + ": " + text);
  }
  return lines;
}

}  // namespace varelune::inet
