// The control's banner, drawn once from its parts: a framed blue field, a
// disc at the left and two lines of pixel letters. No picture file: the
// library carries no resources of its own.
#include "discora/banner.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace varelune::discora {
namespace {

constexpr std::uint32_t kFrame = 0xFF0A1A33;
constexpr std::uint32_t kTitle = 0xFFFFFFFF;
constexpr std::uint32_t kSubtitle = 0xFFFFD54F;
constexpr std::uint32_t kDiscEdge = 0xFF8A96A3;
constexpr std::uint32_t kDisc = 0xFFD5DCE4;
constexpr std::uint32_t kDiscShine = 0xFFF4F7FA;
constexpr std::uint32_t kHub = 0xFF9AA6B2;

// 5 x 7 letters, one row a string, '#' a lit pixel.
struct Glyph {
  char letter;
  std::array<std::string_view, 7> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
};

const Glyph *glyphOf(char letter) {
  for (const Glyph &glyph : kGlyphs)
    if (glyph.letter == letter) return &glyph;
  return nullptr;  // a space
}

class Canvas {
 public:
  Canvas() : pixels_(std::size_t(kBannerWidth) * kBannerHeight, 0) {}
  void set(int x, int y, std::uint32_t argb) {
    if (x >= 0 && y >= 0 && x < kBannerWidth && y < kBannerHeight)
      pixels_[std::size_t(y) * kBannerWidth + std::size_t(x)] = argb;
  }
  // Letters 6 pixels apart, the first one's top-left corner at (x, y).
  void text(int x, int y, std::string_view letters, std::uint32_t argb) {
    for (char letter : letters) {
      if (const Glyph *glyph = glyphOf(letter)) {
        for (int row = 0; row < 7; ++row)
          for (int column = 0; column < 5; ++column)
            if (glyph->rows[std::size_t(row)][std::size_t(column)] == '#')
              set(x + column, y + row, argb);
      }
      x += 6;
    }
  }
  std::vector<std::uint32_t> take() { return std::move(pixels_); }

 private:
  std::vector<std::uint32_t> pixels_;
};

// From a lighter blue at the top to a darker one at the bottom.
std::uint32_t fieldColour(int y) {
  const int shade = 140 - (y * 80) / (kBannerHeight - 1);
  return 0xFF000000u | std::uint32_t(shade / 5) << 16 | std::uint32_t(shade * 2 / 3) << 8 |
         std::uint32_t(shade);
}

std::vector<std::uint32_t> drawBanner() {
  Canvas canvas;
  for (int y = 0; y < kBannerHeight; ++y)
    for (int x = 0; x < kBannerWidth; ++x)
      canvas.set(x, y,
                 x == 0 || y == 0 || x == kBannerWidth - 1 || y == kBannerHeight - 1
                     ? kFrame
                     : fieldColour(y));
  // The disc: rim, face with a band of shine, hub and hole.
  constexpr int cx = 15, cy = 15;
  for (int y = 2; y < kBannerHeight - 2; ++y) {
    for (int x = 2; x < 30; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 > 12 * 12) continue;
      std::uint32_t colour = kDisc;
      if (d2 > 11 * 11)
        colour = kDiscEdge;
      else if (d2 <= 2 * 2)
        colour = fieldColour(y);  // the hole shows the field
      else if (d2 <= 4 * 4)
        colour = kHub;
      else if (std::abs((x - cx) - (y - cy)) <= 2)
        colour = kDiscShine;
      canvas.set(x, y, colour);
    }
  }
  canvas.text(34, 5, "DISCORA", kTitle);
  canvas.text(32, 18, "CD LOOKUP", kSubtitle);
  return canvas.take();
}

}  // namespace

const std::vector<std::uint32_t> &bannerPixels() {
  static const std::vector<std::uint32_t> banner = drawBanner();
  return banner;
}

}  // namespace varelune::discora
