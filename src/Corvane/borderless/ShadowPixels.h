#pragma once
// The pixels of a drop shadow: a small template (a white square on black, blurred, its edge
// coloured with the shadow colour and premultiplied by its own alpha) and the blend image of a
// form, made from the template's corners and bands: the form's size plus 16 pixels on every
// side. Pure code: builds natively too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace borderless {

// Width of the shadow on every side of the form.
inline constexpr int kShadowWidth = 16;
// The template: the shadow of a 103 x 103 square, large enough that its corners (kCorner) and
// a straight band across its middle (kBandSource) are free of each other.
inline constexpr int kTemplateSize = 135;
inline constexpr int kCorner = 32;
inline constexpr int kBandSource = 65;
// The square's edges in the template (right and bottom exclusive).
inline constexpr int kSquareFrom = 16;
inline constexpr int kSquareTo = 119;
inline constexpr int kDefaultBlurPasses = 2;

// A 32-bit image: blue, green, red and alpha bytes per pixel, the top row first (the layout a
// layered window takes).
struct Bitmap32 {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  // Sets the size; the pixels become transparent black.
  void Resize(int w, int h);
  std::uint8_t* At(int x, int y) {
    return &bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  }
  const std::uint8_t* At(int x, int y) const {
    return &bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  }
};

// Mul[i][j] = i * j / 255 (rounded down): premultiplies a colour component by an alpha.
const std::array<std::array<std::uint8_t, 256>, 256>& MulTable();

// Blurs blue, green and red in place: pass k (1..passes) sets each pixel, row by row from the
// top and left to right, to the mean of the four pixels k away diagonally (coordinates clamped
// to the image). Alpha stays.
void Blur(Bitmap32& image, int passes);

// The template for `passes` blur passes and the shadow colour (its blue, green and red): every
// pixel outside the square gets its blurred brightness as alpha and the colour premultiplied by
// it; the pixels inside the square (which the form covers) are transparent black.
Bitmap32 BuildTemplate(int passes, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Draws the shadow of a form of `formWidth` x `formHeight` into `blend`, which must be
// (formWidth + 32) x (formHeight + 32): the template's four corners into the corners, its middle
// column along the top and bottom edges and its middle row along the left and right edges (an
// edge only when the image is long enough for it).
void DrawShadowBands(Bitmap32& blend, const Bitmap32& shadowTemplate);

// Makes the pixels of the rectangle transparent black; the part outside the image is left out.
void ClearRect(Bitmap32& image, int left, int top, int width, int height);

}  // namespace borderless
