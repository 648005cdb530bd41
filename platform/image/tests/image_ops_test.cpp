/*
 * Checks the pixel operations on tiny pictures whose results can be worked out by hand. The cases
 * cover colour conversion both ways, dilation in place, and remapping with positions inside and
 * outside the source. Two of them also check that row padding keeps its bytes.
 */
#include "platform/image/image_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace rx::platform {
namespace {

TEST(ImageOpsTest, HlsOfKnownColoursAndBack) {
  struct Case {
    uint8_t bgr[3];
    uint8_t hls[3];
  } cases[] = {
      {{0, 0, 255}, {0, 128, 255}},     // red
      {{0, 255, 0}, {60, 128, 255}},    // green
      {{255, 0, 0}, {120, 128, 255}},   // blue
      {{0, 255, 255}, {30, 128, 255}},  // yellow
      {{128, 128, 128}, {0, 128, 0}},   // grey
      {{255, 255, 255}, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    uint8_t hls[3], back[3];
    RgbToHlsPixel(c.bgr, hls);
    EXPECT_EQ(hls[0], c.hls[0]);
    EXPECT_EQ(hls[1], c.hls[1]);
    EXPECT_EQ(hls[2], c.hls[2]);
    HlsToRgbPixel(hls, back);
    // Lightness is rounded to a byte, so pure red, stored with lightness 128, returns with 1 in
    // blue and green.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], c.bgr[k], 1);
  }
}

TEST(ImageOpsTest, DilationSpreadsOnePixelAndLeavesPaddingAlone) {
  const int w = 5, h = 3, stride = Stride24(w);
  // Five pixels take 15 bytes, leaving one padding byte per row at offset 15.
  ASSERT_EQ(stride, 16);
  std::vector<uint8_t> px(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y) px[size_t(y) * stride + 15] = 0xAB;  // padding byte
  px[size_t(1) * stride + 2 * 3 + 1] = 200;                      // green at (2, 1)
  Dilate3x3_24(px.data(), px.data(), w, h);
  // The lit pixel is in the middle of three rows, so every row is reached and only the column
  // decides.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(px[size_t(y) * stride + x * 3 + 1], (x >= 1 && x <= 3) ? 200 : 0);
  for (int y = 0; y < h; ++y) EXPECT_EQ(px[size_t(y) * stride + 15], 0xAB);
}

TEST(ImageOpsTest, IdentityMapCopiesAndOutsideKeepsTheTarget) {
  const int w = 3, h = 2, stride = Stride24(w);
  // The fill value 7 cannot be mistaken for a copied byte, as the source holds only multiples of
  // 5.
  std::vector<uint8_t> src(size_t(stride) * h), dst(size_t(stride) * h, 7);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 5);
  std::vector<float> mx(w * h), my(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mx[y * w + x] = float(x), my[y * w + x] = float(y);
  mx[0] = -1.0f;  // outside: pixel (0, 0) stays
  mx[1] = 0.5f;   // half way between (0, 0) and (1, 0)
  RemapLinear24(src.data(), mx.data(), my.data(), dst.data(), w, h);
  EXPECT_EQ(dst[0], 7);
  // Bytes 0 and 15 average 7.5, which rounds up to 8 both here and in the fixed-point sum.
  EXPECT_EQ(dst[3], uint8_t((src[0] + src[3] + 1) / 2));
  for (int k = 6; k < 9; ++k) EXPECT_EQ(dst[k], src[k]);
  EXPECT_EQ(dst[9], 7);  // padding untouched
}

}  // namespace
}  // namespace rx::platform
