/*
 * Computes a form's shadow as plain pixels in memory. BuildTemplate paints a white square, has
 * Blur soften it, then takes the brightness as alpha and premultiplies the colour through
 * MulTable. DrawShadowBands spreads that template over an image of the form's size by copying the
 * corners and repeating one column and one row. The copy helpers and At check no bounds, so
 * callers must keep coordinates inside the image.
 */
#include "borderless/ShadowPixels.h"

#include <algorithm>
#include <cstring>

namespace borderless {
namespace {

// An edge band is drawn only when the image is longer than the two corners and a gap.
constexpr int kMinBandWidth = 63;
constexpr int kMinBandHeight = 62;

void CopyPixel(Bitmap32& to, int tx, int ty, const Bitmap32& from, int fx, int fy) {
  std::memcpy(to.At(tx, ty), from.At(fx, fy), 4);
}

void CopyBlock(Bitmap32& to, int tx, int ty, const Bitmap32& from, int fx, int fy, int w, int h) {
  for (int y = 0; y < h; ++y)
    std::memcpy(to.At(tx, ty + y), from.At(fx, fy + y), std::size_t(w) * 4);
}

}  // namespace

void Bitmap32::Resize(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  // assign also wipes the old pixels when the size stays the same. The limits above keep a
  // negative size from turning into a huge unsigned count.
  bgra.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

const std::array<std::array<std::uint8_t, 256>, 256>& MulTable() {
  static const auto table = [] {
    std::array<std::array<std::uint8_t, 256>, 256> t{};
    for (int i = 0; i < 256; ++i)
      for (int j = 0; j < 256; ++j) t[std::size_t(i)][std::size_t(j)] = std::uint8_t(i * j / 255);
    return t;
  }();
  return table;
}

void Blur(Bitmap32& image, int passes) {
  const int w = image.width, h = image.height;
  // clamp needs a non-empty range, and an empty image has no pixel for At to address.
  if (w == 0 || h == 0) return;
  auto cx = [w](int x) { return std::clamp(x, 0, w - 1); };
  auto cy = [h](int y) { return std::clamp(y, 0, h - 1); };
  for (int k = 1; k <= passes; ++k) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* a = image.At(cx(x - k), cy(y - k));
        const std::uint8_t* b = image.At(cx(x + k), cy(y - k));
        const std::uint8_t* c = image.At(cx(x - k), cy(y + k));
        const std::uint8_t* d = image.At(cx(x + k), cy(y + k));
        std::uint8_t* p = image.At(x, y);
        // The two upper pixels were already changed in this pass, so the blur trails downwards. In
        // pass 1 over the template's square, at a middle column, row 15 becomes (0 + 0 + 255 +
        // 255) >> 2 = 127 and row 14 stays 0, while rows 118, 119 and 120 become 127, 63 and 31. A
        // scratch copy or another loop order would change the shadow.
        for (int i = 0; i < 3; ++i) p[i] = std::uint8_t((a[i] + b[i] + c[i] + d[i]) >> 2);
      }
    }
  }
}

Bitmap32 BuildTemplate(int passes, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  Bitmap32 t;
  t.Resize(kTemplateSize, kTemplateSize);
  for (int y = kSquareFrom; y < kSquareTo; ++y)
    for (int x = kSquareFrom; x < kSquareTo; ++x) std::memset(t.At(x, y), 0xFF, 3);
  Blur(t, passes);
  const auto& mul = MulTable();
  for (int y = 0; y < kTemplateSize; ++y) {
    for (int x = 0; x < kTemplateSize; ++x) {
      std::uint8_t* p = t.At(x, y);
      // Row 16 counts as edge but column 16 does not, matching the bands: the top one copies rows
      // 0..16, the left one columns 0..15.
      const bool edge = x < kSquareFrom || x >= kSquareTo || y <= kSquareFrom || y >= kSquareTo;
      if (!edge) {
        // Covered by the form: left transparent, so the image is premultiplied everywhere.
        std::memset(p, 0, 4);
        continue;
      }
      // Blue, green and red are still equal here, so one byte gives the brightness; it must be
      // read before p[0] is overwritten. With a = 127, a component of 200 becomes 200 * 127 / 255
      // = 99.
      const std::uint8_t a = p[0];
      p[3] = a;
      p[0] = mul[blue][a];
      p[1] = mul[green][a];
      p[2] = mul[red][a];
    }
  }
  return t;
}

// Pixels between the bands are not written, so the caller must have cleared them.
void DrawShadowBands(Bitmap32& blend, const Bitmap32& t) {
  const int W = blend.width, H = blend.height, T = t.width;
  if (W < kCorner || H < kCorner || T != kTemplateSize || t.height != kTemplateSize) return;
  CopyBlock(blend, 0, 0, t, 0, 0, kCorner, kCorner);
  CopyBlock(blend, W - kCorner, 0, t, T - kCorner, 0, kCorner, kCorner);
  CopyBlock(blend, 0, H - kCorner, t, 0, T - kCorner, kCorner, kCorner);
  CopyBlock(blend, W - kCorner, H - kCorner, t, T - kCorner, T - kCorner, kCorner, kCorner);
  const int rows = kShadowWidth + 1;  // the template's edge rows: 0..16 and its last 17
  if (W > kMinBandWidth) {
    // For a form 100 pixels wide W is 132: x runs from 31 to 99 and the right corner starts at
    // 100.
    for (int x = kCorner - 1; x <= W - kCorner - 1; ++x) {
      for (int y = 0; y < rows; ++y) {
        CopyPixel(blend, x, y, t, kBandSource, y);
        CopyPixel(blend, x, H - rows + y, t, kBandSource, T - rows + y);
      }
    }
  }
  if (H > kMinBandHeight) {
    for (int y = kCorner - 2; y <= H - kCorner - 1; ++y)
      for (int x = 0; x < kShadowWidth; ++x) CopyPixel(blend, x, y, t, x, kBandSource);
    for (int y = kCorner - 1; y <= H - kCorner - 1; ++y)
      for (int x = 0; x < rows; ++x)
        CopyPixel(blend, W - rows + x, y, t, T - rows + x, kBandSource);
  }
}

void ClearRect(Bitmap32& image, int left, int top, int width, int height) {
  const int x0 = std::max(left, 0), x1 = std::min(left + std::max(width, 0), image.width);
  const int y0 = std::max(top, 0), y1 = std::min(top + std::max(height, 0), image.height);
  // A negative difference would become a huge byte count in memset.
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) std::memset(image.At(x0, y), 0, std::size_t(x1 - x0) * 4);
}

}  // namespace borderless
