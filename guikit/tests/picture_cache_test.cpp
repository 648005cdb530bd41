/*
 * Tests a picture cache, the toolkit's timer object and nine-patch drawing. The cache test writes
 * tiny one-colour bitmaps to a temporary folder and follows the cache through returned pointers
 * and its size. The nine-patch test draws a four-colour picture on a memory canvas and reads
 * single pixels back, so a colour tells which tile landed there.
 */
#include <gtest/gtest.h>

#include <string>

#include "guikit/framework/dib.h"
#include "guikit/framework/dib_list.h"
#include "guikit/framework/nine_patch.h"
#include "guikit/framework/timer_object.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

// A w x h 24-bit BMP whose every pixel is (r, g, b).
std::string PlainBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // BMP rows are padded to a multiple of 4 bytes: for w = 2, 79 / 32 = 2, times 4 gives 8 bytes, 6
  // of pixels and 2 of padding.
  const int row = ((w * 24 + 31) / 32) * 4;
  std::string rows;
  for (int y = 0; y < h; ++y) {
    std::string line;
    for (int x = 0; x < w; ++x) line += std::string{char(b), char(g), char(r)};
    line.resize(size_t(row), '\0');
    rows += line;
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](int v) { return std::string{char(v), char(v >> 8)}; };
  // Pixel data starts at 54, after a 14-byte file header and a 40-byte info header. A positive
  // height means bottom-up rows, which makes no difference here because the rows are identical.
  return "BM" + u32(54 + uint32_t(rows.size())) + u32(0) + u32(54) + u32(40) + u32(uint32_t(w)) + u32(uint32_t(h)) +
         u16(1) + u16(24) + u32(0) + u32(uint32_t(rows.size())) + u32(0) + u32(0) + u32(0) + u32(0) + rows;
}

TEST(PictureCache, OnePathOnePictureFreedAfterItsLastRelease) {
  guikit_test::TempFolder dir;
  dir.Write("a.bmp", PlainBmp(2, 2, 1, 2, 3));
  dir.Write("A.bmp", PlainBmp(2, 2, 4, 5, 6));
  CQV_DIBList cache;
  const std::string a = dir.Path("a.bmp");
  CQV_DIB* first = cache.Acquire(a.c_str(), false);
  CQV_DIB* second = cache.Acquire(a.c_str(), true);  // keep counts only the first time
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  CQV_DIB* other = cache.Acquire(dir.Path("A.bmp").c_str(), false);
  EXPECT_NE(other, first);  // case counts
  EXPECT_EQ(cache.Size(), 2u);
  // Release nulls the caller's pointer, so repeating it through the same variable fails and cannot
  // use up the reference that second still holds.
  EXPECT_TRUE(cache.Release(&first));
  EXPECT_EQ(first, nullptr);
  EXPECT_FALSE(cache.Release(&first));
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_TRUE(cache.Release(&second));
  EXPECT_EQ(cache.Size(), 1u);  // freed after two releases

  // A failed load returns null and must not leave an entry behind; A.bmp is the one still counted.
  EXPECT_EQ(cache.Acquire(dir.Path("missing.bmp").c_str(), false), nullptr);
  EXPECT_EQ(cache.Acquire(std::string(300, 'x').c_str(), false), nullptr);
  EXPECT_EQ(cache.Size(), 1u);

  // The entry for a.bmp is gone by now, so this is a first acquire again and its keep flag takes
  // effect.
  CQV_DIB* kept = cache.Acquire(a.c_str(), true);
  CQV_DIB* keptCopy = kept;
  EXPECT_TRUE(cache.Release(&kept));
  EXPECT_EQ(cache.Acquire(a.c_str(), false), keptCopy);  // kept at use count 0
  CQV_DIB stranger;
  CQV_DIB* strangerPtr = &stranger;
  EXPECT_FALSE(cache.Release(&strangerPtr));
  EXPECT_EQ(strangerPtr, &stranger);
}

TEST(TimerObject, OnlyOneLives) {
  // An instance has to exist already for the construction below to throw.
  ASSERT_NE(QVGUIUtils().Timer(), nullptr);
  try {
    CQVTimerObject second;
    FAIL() << "a second timer object was made";
  } catch (const CQVTextException& e) {
    EXPECT_EQ(e.Text(), "CQVTimerObject::CQVTimerObject (): More than one instance requested. \n");
  }
  EXPECT_EQ(CQVTimerObject::RegisteredTimers(), 0u);
  const CQVTextException longText("%s", std::string(600, 'x').c_str());
  EXPECT_EQ(longText.Text().size(), 511u);
}

class NinePatchTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // 4 x 4: each 2 x 2 quarter its own colour.
    picture_.Create(4, 4, 24);
    picture_.FillRect(RECT{0, 0, 2, 2}, RGB(200, 0, 0));
    picture_.FillRect(RECT{2, 0, 4, 2}, RGB(0, 200, 0));
    picture_.FillRect(RECT{0, 2, 2, 4}, RGB(0, 0, 200));
    picture_.FillRect(RECT{2, 2, 4, 4}, RGB(90, 90, 90));
  }
  COLORREF At(int x, int y) { return canvas_.At(x, y); }
  // Must stay declared before dc_, whose initialiser calls it; members are initialised in
  // declaration order.
  guikit_test::MemoryCanvas canvas_{40, 30, RGB(1, 1, 1)};
  HDC dc_ = canvas_.dc();
  CQV_DIB picture_;
};

TEST_F(NinePatchTest, InsetsDecideTheTiles) {
  const RECT target{0, 0, 40, 30};
  QVGenericDrawInfo cut;
  CQVNinePatch patch;
  patch.Build(cut, &picture_, dc_);  // insets 0: only the centre, never drawn
  EXPECT_TRUE(patch.HasTile(CQVNinePatch::kCentre));
  EXPECT_FALSE(patch.HasTile(CQVNinePatch::kTopLeft));
  patch.Draw(&target, dc_);
  EXPECT_EQ(At(20, 15), RGB(1, 1, 1));

  cut.borders = RECT{2, 2, 2, 2};
  patch.Build(cut, &picture_, dc_);
  patch.Draw(&target, dc_);
  EXPECT_EQ(At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(At(39, 0), RGB(0, 200, 0));
  EXPECT_EQ(At(0, 29), RGB(0, 0, 200));
  EXPECT_EQ(At(39, 29), RGB(90, 90, 90));
  cut.centerColor = RGB(5, 6, 7);
  patch.Build(cut, &picture_, dc_);
  patch.Draw(&target, dc_);
  EXPECT_EQ(At(20, 15), RGB(5, 6, 7));

  // Right inset 0: only top-left, bottom-left and the left edge.
  canvas_.Fill(RGB(1, 1, 1));
  // Left 2, top 1, right 0, bottom 1. centerColor is not reset, yet the centre must stay
  // unpainted.
  cut.borders = RECT{2, 1, 0, 1};
  patch.Build(cut, &picture_, dc_);
  patch.Draw(&target, dc_);
  EXPECT_EQ(At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(At(0, 29), RGB(0, 0, 200));
  // This tile comes from picture rows 1 (red) and 2 (blue), so the check asks only that something
  // was painted.
  EXPECT_NE(At(1, 15), RGB(1, 1, 1));  // left edge
  EXPECT_EQ(At(20, 15), RGB(1, 1, 1));
  EXPECT_EQ(At(20, 0), RGB(1, 1, 1));
  EXPECT_EQ(At(39, 29), RGB(1, 1, 1));
}

}  // namespace
}  // namespace rx
