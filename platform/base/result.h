#pragma once

#include <string>
#include <utility>

namespace varelune {

// What crosses a module or platform boundary: a code (0 = success) and a
// message for the caller to show or log. No exceptions cross the line.
struct Status {
  int code = 0;
  std::string message;

  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }
  static Status success() { return {}; }
  static Status failure(int code, std::string message) { return {code, std::move(message)}; }
};

// A value or the reason there is none.
template <typename T>
struct Result {
  T value{};
  Status status;

  bool ok() const { return status.ok(); }
  explicit operator bool() const { return ok(); }
  static Result of(T value) { return {std::move(value), {}}; }
  static Result failure(int code, std::string message) {
    return {T{}, Status::failure(code, std::move(message))};
  }
};

}  // namespace varelune
