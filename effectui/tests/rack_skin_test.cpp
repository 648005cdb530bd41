// A rack module's face parts cut out of the two state pictures and stacked
// into one strip per state.
#include "effectui/services/rack_skin.h"

#include <gtest/gtest.h>

#include "guikit/framework/skin_data.h"
#include "guikit/dib/dib.h"
#include "guikit/tests/guikit_test_files.h"

namespace {

// The colour of a 24-bit pixel, rows counted from the top.
COLORREF PixelAt(const rx::CDIB& dib, int x, int y) {
  if (!dib.HasBitmap() || x < 0 || y < 0 || x >= dib.GetWidth() || y >= dib.GetHeight()) return 0xFFFFFFFF;
  const uint8_t* p = dib.Bits() + size_t(dib.GetHeight() - 1 - y) * size_t(dib.GetStride()) + size_t(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

// Row y of a state picture has a colour of its own, so a strip row tells
// which state row it was cut from.
rx::CDIB StatePicture(int width, int height, int state) {
  rx::CDIB p;
  EXPECT_TRUE(p.Create(width, height, 3));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* q = p.Bits() + size_t(height - 1 - y) * size_t(p.GetStride()) + size_t(x) * 3;
      q[0] = 100, q[1] = uint8_t(10 * state), q[2] = uint8_t(y);
    }
  return p;
}

TEST(RackSkin, PartsStackIntoOneStripPerStateAtTheStripsWidth) {
  rx::guikit_test::TempFolder folder;
  folder.Write("Surface.ini", "[Rack]\r\nHead=0,0,20,10\r\nBody=2,12,12,27\r\nBeyond=0,25,20,40\r\n");
  rx::SetSkinFolder(folder.Path(""));
  const rx::CDIB normal = StatePicture(20, 30, 1), second = StatePicture(20, 30, 2);
  // Strips start without a bitmap.
  rx::CDIB first, other, part;
  first.Free();
  other.Free();
  struct Step {
    const char* key;
    RECT result;
    POINT offset;
    int stripHeight;
    int stateRowOfResultTop;  // -1: nothing cut
  };
  // Head starts the strips; Body, narrower than they are, is cut at their
  // full width and goes below; a missing key and a rectangle beyond the
  // pictures change nothing.
  const Step steps[] = {{"Head", {0, 0, 20, 10}, {0, 0}, 10, 0},
                        {"Body", {0, 10, 20, 25}, {0, -2}, 25, 12},
                        {"Missing", {0, 0, 0, 0}, {7, 7}, 25, -1},
                        {"Beyond", {0, 0, 0, 0}, {7, 7}, 25, -1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    RECT out{-1, -1, -1, -1};
    POINT offset{7, 7};
    part.Free();
    EXPECT_EQ(rx::LoadRackSkinPart(&out, "Rack", s.key, normal, second, &first, &other, &part, &offset), &out);
    EXPECT_EQ(out.left, s.result.left);
    EXPECT_EQ(out.top, s.result.top);
    EXPECT_EQ(out.right, s.result.right);
    EXPECT_EQ(out.bottom, s.result.bottom);
    EXPECT_EQ(offset.x, s.offset.x);
    EXPECT_EQ(offset.y, s.offset.y);
    ASSERT_EQ(first.GetHeight(), s.stripHeight);
    ASSERT_EQ(other.GetHeight(), s.stripHeight);
    EXPECT_EQ(first.GetWidth(), 20);
    if (s.stateRowOfResultTop < 0) {
      EXPECT_FALSE(part.HasBitmap());
      continue;
    }
    ASSERT_TRUE(part.HasBitmap());
    EXPECT_EQ(part.GetWidth(), 20);
    EXPECT_EQ(part.GetHeight(), s.result.bottom - s.result.top);
    EXPECT_EQ(PixelAt(part, 5, 0), PixelAt(normal, 5, s.stateRowOfResultTop));
    EXPECT_EQ(PixelAt(first, 5, s.result.top), PixelAt(normal, 5, s.stateRowOfResultTop));
    EXPECT_EQ(PixelAt(other, 5, s.result.bottom - 1), PixelAt(second, 5, s.stateRowOfResultTop + part.GetHeight() - 1));
  }
  // The parts cut before stay where they were.
  EXPECT_EQ(PixelAt(first, 3, 0), PixelAt(normal, 3, 0));
  EXPECT_EQ(PixelAt(other, 3, 9), PixelAt(second, 3, 9));
  rx::SetSkinFolder(folder.Path("none"));
}

}  // namespace
