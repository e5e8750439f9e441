// The drop shadow's pixels: the template's edge and its premultiplied colour, and the blend
// image of a form drawn from the template's corners and bands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  // The alpha values themselves (the blur works in place, so the sides differ); the square's
  // first row is coloured, its first column is not.
  const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, 0, 0, 0);
  struct Alpha {
    int x, y;
    int alpha;
  };
  for (const Alpha a :
       {Alpha{65, 16, 167}, Alpha{65, 15, 143}, Alpha{65, 14, 95}, Alpha{65, 13, 63},
        Alpha{65, 12, 0}, Alpha{15, 65, 116}, Alpha{14, 65, 77}, Alpha{119, 65, 116},
        Alpha{120, 65, 77}, Alpha{118, 65, 0}, Alpha{65, 119, 86}, Alpha{65, 118, 0},
        Alpha{16, 16, 90}, Alpha{16, 17, 0}, Alpha{24, 13, 63}, Alpha{0, 0, 0}})
    EXPECT_EQ(t.At(a.x, a.y)[3], a.alpha) << a.x << "," << a.y;
  unsigned long sum = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) sum += t.At(x, y)[3];
  EXPECT_EQ(sum, 139181u) << "the template's alpha digest";
  // A coloured shadow carries its colour in proportion to the alpha.
  const Bitmap32 red = BuildTemplate(kDefaultBlurPasses, 0, 0, 255);
  const std::uint8_t* p = red.At(kBandSource, kSquareFrom);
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
  constexpr int T = kTemplateSize;
  // Blend pixels and the template pixel each is taken from.
  struct From {
    int x, y, tx, ty;
  };
  for (const From f :
       {// The top band: the template's middle column, from column 31 to column 399; its
        // 17th row is the square's first.
        From{100, 10, kBandSource, 10}, From{300, 10, kBandSource, 10},
        From{32, 16, kBandSource, 16}, From{399, 13, kBandSource, 13},
        // The bottom band from the template's last 17 rows, the sides from its middle row.
        From{200, 331 - 3, kBandSource, T - 1 - 3}, From{200, 316, kBandSource, 119},
        From{200, 315, kBandSource, 118}, From{10, 150, 10, kBandSource},
        From{15, 30, 15, kBandSource}, From{431 - 5, 150, T - 1 - 5, kBandSource},
        From{416, 100, 119, kBandSource}, From{415, 100, 118, kBandSource},
        // Corners.
        From{24, 13, 24, 13}, From{410, 16, 113, 16}, From{431, 331, T - 1, T - 1},
        From{20, 20, 20, 20}})
    EXPECT_EQ(blend.At(f.x, f.y)[3], t.At(f.tx, f.ty)[3]) << f.x << "," << f.y;
  // Each whole corner is the template's.
  for (const int cx : {0, 1})
    for (const int cy : {0, 1})
      for (int y = 0; y < kCorner; ++y)
        for (int x = 0; x < kCorner; ++x)
          EXPECT_EQ(std::memcmp(blend.At(cx * (432 - kCorner) + x, cy * (332 - kCorner) + y),
                                t.At(cx * (T - kCorner) + x, cy * (T - kCorner) + y), 4),
                    0)
              << "corner " << cx << "," << cy << " at " << x << "," << y;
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

// A form at most 16 pixels wide or high: its corners meet or overlap (the right and bottom ones
// lie over the others), no band runs along its short sides, its long sides get their bands, and
// where the form lies the shadow is cleared.
TEST(ShadowPixels, TheShadowOfAFormAtMostSixteenPixelsWideOrHigh) {
  const Bitmap32 t = BuildTemplate(kDefaultBlurPasses, 0, 0, 0);
  constexpr int T = kTemplateSize;
  struct Case {
    int w, h;
    unsigned long alphaSum;  // the whole blend's alpha, cleared centre included
  };
  for (const Case c :
       {Case{16, 100, 70527}, Case{100, 16, 67484}, Case{16, 16, 19277}, Case{1, 1, 9082}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Bitmap32 blend;
    blend.Resize(c.w + 2 * kShadowWidth, c.h + 2 * kShadowWidth);
    DrawShadowBands(blend, t);
    ClearRect(blend, kShadowWidth, kShadowWidth, c.w, c.h);
    const int W = blend.width, H = blend.height;
    EXPECT_TRUE(Premultiplied(blend));
    // Outside the form, every pixel of the corner rows and columns is the template's corner
    // pixel nearest to its own edge: the right (bottom) corner where the two overlap.
    auto fromTemplate = [&](int x, int y) {
      const int tx = x < W - kCorner ? x : T - (W - x);
      const int ty = y < H - kCorner ? y : T - (H - y);
      return t.At(tx, ty)[3];
    };
    int differing = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool underForm = x >= kShadowWidth && x < kShadowWidth + c.w && y >= kShadowWidth &&
                               y < kShadowWidth + c.h;
        const bool cornerArea =
            (x < kCorner || x >= W - kCorner) && (y < kCorner || y >= H - kCorner);
        if (underForm) {
          differing += blend.At(x, y)[3] != 0;
        } else if (cornerArea) {
          differing += blend.At(x, y)[3] != fromTemplate(x, y);
        }
      }
    }
    EXPECT_EQ(differing, 0);
    // The long sides' bands: the template's middle row (left) and its last 17 columns (right).
    if (H > 62) {
      EXPECT_EQ(blend.At(14, H / 2)[3], t.At(14, kBandSource)[3]);
      EXPECT_EQ(blend.At(W - 17 + 2, H / 2)[3], t.At(T - 17 + 2, kBandSource)[3]);
    }
    if (W > 63) {
      EXPECT_EQ(blend.At(W / 2, 15)[3], t.At(kBandSource, 15)[3]);
      EXPECT_EQ(blend.At(W / 2, H - 17 + 2)[3], t.At(kBandSource, T - 17 + 2)[3]);
    }
    unsigned long sum = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) sum += blend.At(x, y)[3];
    EXPECT_EQ(sum, c.alphaSum);
  }
}

TEST(ShadowPixels, ClearRectLeavesOutWhatLiesOutsideTheImage) {
  Bitmap32 image;
  image.Resize(4, 3);
  for (std::uint8_t& b : image.bgra) b = 0xFF;
  ClearRect(image, -2, 1, 4, 9);   // columns 0 and 1 of rows 1 and 2
  ClearRect(image, 3, -5, 10, 6);  // column 3 of row 0
  int cleared = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) cleared += image.At(x, y)[3] == 0;
  EXPECT_EQ(cleared, 5);
  EXPECT_EQ(image.At(0, 1)[3], 0);
  EXPECT_EQ(image.At(3, 0)[3], 0);
  EXPECT_EQ(image.At(2, 2)[3], 0xFF);
}
