#pragma once

#include <string>

namespace varelune::plugins {

// An output file written under a hidden temporary name beside its final
// path and renamed onto it only when the work succeeded: a failure leaves
// neither a partial file nor a damaged older one.
class PendingOutput {
 public:
  // requiredExtension: the real program insists on it (".wv"); the temporary
  // name gets it when the final name lacks it.
  explicit PendingOutput(std::string finalPath, std::string requiredExtension = {});
  ~PendingOutput();
  PendingOutput(const PendingOutput &) = delete;
  PendingOutput &operator=(const PendingOutput &) = delete;

  // Reserves the temporary name; false (with `error`) when the folder is
  // not writable.
  bool create(std::string &error);
  const std::string &path() const { return temporary_; }
  const std::string &finalPath() const { return final_; }
  // Renames the finished file onto the final path.
  bool commit(std::string &error);
  // Drops the temporary file now.
  void discard();

 private:
  std::string final_;
  std::string extension_;
  std::string temporary_;
  bool committed_ = false;
};

// True when both paths name one existing file.
bool sameFile(const std::string &a, const std::string &b);

}  // namespace varelune::plugins
