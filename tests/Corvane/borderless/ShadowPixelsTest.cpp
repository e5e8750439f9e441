// The drop shadow's pixels: the template's edge and its premultiplied colour, and the blend
// image of a form drawn from the template's corners and bands.
#include <gtest/gtest.h>

#include "borderless/ShadowPixels.h"

using namespace borderless;

namespace {

bool Premultiplied(const Bitmap32& image, int* badX = nullptr, int* badY = nullptr) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
        if (badX) *badX = x;
        if (badY) *badY = y;
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TEST(ShadowPixels, MulTableRoundsDown) {
  const auto& mul = MulTable();
  EXPECT_EQ(mul[255][255], 255);
  EXPECT_EQ(mul[255][128], 128);
  EXPECT_EQ(mul[128][128], 64);  // 16384 / 255 = 64.25
  EXPECT_EQ(mul[1][254], 0);
  EXPECT_EQ(mul[0][200], 0);
}

TEST(ShadowPixels, BlurAveragesTheDiagonalNeighboursInPlace) {
  Bitmap32 image;
  image.Resize(3, 3);
  image.At(1, 1)[0] = 200;
  image.At(1, 1)[3] = 77;
  Blur(image, 1);
  // (0,0) sees the centre at (1,1) once and its clamped self three times: 200 / 4.
  EXPECT_EQ(image.At(0, 0)[0], 50);
  // In place: (2,0) became (12 + 200) / 4 = 53 before the centre, which takes (50 + 53) / 4.
  EXPECT_EQ(image.At(2, 0)[0], 53);
  EXPECT_EQ(image.At(1, 1)[0], 25);
  EXPECT_EQ(image.At(1, 1)[3], 77);  // alpha stays
  EXPECT_EQ(image.At(1, 1)[1], 0);
}

TEST(ShadowPixels, TemplateIsPremultipliedAndFadesOutward) {
  struct Case {
    std::uint8_t b, g, r;
  };
  for (const Case c : {Case{0, 0, 0}, Case{255, 255, 255}, Case{10, 200, 90}}) {
    const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, c.b, c.g, c.r);
    ASSERT_EQ(t.width, kTemplateSize);
    int x = -1, y = -1;
    EXPECT_TRUE(Premultiplied(t, &x, &y)) << "pixel " << x << "," << y;
    // Darkest next to the square, clear at the template's edge; the inside is left clear.
    EXPECT_GT(t.At(kBandSource, kSquareFrom)[3], t.At(kBandSource, 8)[3]);
    EXPECT_EQ(t.At(kBandSource, 0)[3], 0);
    EXPECT_EQ(t.At(kBandSource, kBandSource)[3], 0);
    EXPECT_GT(t.At(kSquareTo, kBandSource)[3], 0);
  }
  // A coloured shadow carries its colour in proportion to the alpha.
  const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, 0, 0, 255);
  const std::uint8_t* p = t.At(kBandSource, kSquareFrom);
  EXPECT_EQ(p[2], p[3]);
  EXPECT_EQ(p[0], 0);
}

TEST(ShadowPixels, BlendOfA400x300FormIs432x332WithTheShadowAroundIt) {
  const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, 0, 0, 0);
  Bitmap32 blend;
  blend.Resize(400 + 2 * kShadowWidth, 300 + 2 * kShadowWidth);
  DrawShadowBands(blend, t);
  EXPECT_EQ(blend.width, 432);
  EXPECT_EQ(blend.height, 332);
  EXPECT_TRUE(Premultiplied(blend));
  // Each edge band holds the template's middle cut: the same alpha all along it.
  EXPECT_EQ(blend.At(100, 10)[3], t.At(kBandSource, 10)[3]);
  EXPECT_EQ(blend.At(300, 10)[3], t.At(kBandSource, 10)[3]);
  EXPECT_EQ(blend.At(10, 150)[3], t.At(10, kBandSource)[3]);
  EXPECT_EQ(blend.At(431 - 5, 150)[3], t.At(kTemplateSize - 1 - 5, kBandSource)[3]);
  EXPECT_EQ(blend.At(200, 331 - 3)[3], t.At(kBandSource, kTemplateSize - 1 - 3)[3]);
  // Corners are the template's corners.
  EXPECT_EQ(blend.At(431, 331)[3], t.At(kTemplateSize - 1, kTemplateSize - 1)[3]);
  EXPECT_EQ(blend.At(20, 20)[3], t.At(20, 20)[3]);
  // Under the form: clear.
  EXPECT_EQ(blend.At(216, 166)[3], 0);
}

TEST(ShadowPixels, SmallFormsGetCornersOnly) {
  const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, 0, 0, 0);
  Bitmap32 blend;
  blend.Resize(20 + 2 * kShadowWidth, 20 + 2 * kShadowWidth);  // 52 x 52: no room for bands
  DrawShadowBands(blend, t);
  EXPECT_TRUE(Premultiplied(blend));
  EXPECT_EQ(blend.At(0, 0)[3], t.At(0, 0)[3]);
  Bitmap32 tiny;
  tiny.Resize(10, 10);  // smaller than a corner: nothing drawn, nothing overrun
  DrawShadowBands(tiny, t);
  EXPECT_EQ(tiny.At(9, 9)[3], 0);
}
