#pragma once

#include <map>

#include "cdwindow/cdequaliser_logic.h"

// Effects as the audio library keeps them: one handle per effect with its
// stream and parameters; stream 0 takes none, unknown handles are refused.
class FakeEqualiserAudio : public varelune::cdwindow::EqualiserAudio {
 public:
  std::map<std::uint32_t, std::uint32_t> streamOf;
  std::map<std::uint32_t, varelune::cdwindow::EqParameters> parameters;
  std::uint32_t next = 100;

  std::uint32_t addEffect(std::uint32_t stream) override {
    if (stream == 0) return 0;
    streamOf[next] = stream;
    parameters[next] = {};
    return next++;
  }
  bool getParameters(std::uint32_t fx, varelune::cdwindow::EqParameters *out) override {
    auto it = parameters.find(fx);
    if (it == parameters.end()) return false;
    *out = it->second;
    return true;
  }
  bool setParameters(std::uint32_t fx, const varelune::cdwindow::EqParameters &in) override {
    auto it = parameters.find(fx);
    if (it == parameters.end()) return false;
    it->second = in;
    return true;
  }
  int effectsOn(std::uint32_t stream) const {
    int n = 0;
    for (const auto &entry : streamOf) n += entry.second == stream ? 1 : 0;
    return n;
  }
};
