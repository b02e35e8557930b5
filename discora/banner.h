#pragma once

#include <cstdint>
#include <vector>

namespace varelune::discora {

// The picture of Image1, the control's only visible content.
constexpr int kBannerWidth = 88;
constexpr int kBannerHeight = 31;

// The banner: kBannerWidth x kBannerHeight ARGB32 pixels, row by row. The
// same picture on every call.
const std::vector<std::uint32_t> &bannerPixels();

}  // namespace varelune::discora
