/*
 * Tests whether text ends with tail, ignoring letter case; an empty tail always matches.
 */
#pragma once

#include <strings.h>
#include <string>

namespace varelune::plugins {

inline bool endsWithNoCase(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

}  // namespace varelune::plugins
