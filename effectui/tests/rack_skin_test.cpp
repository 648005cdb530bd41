// A rack module's face parts cut out of the two state pictures and stacked
// into one strip per state.
#include "effectui/services/rack_skin.h"

#include <gtest/gtest.h>

#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"

namespace {

// Row y of a state picture has a colour of its own, so a strip row tells
// which state row it was cut from.
rx::CQV_DIB StatePicture(int width, int height, int state) {
  rx::CQV_DIB p;
  EXPECT_TRUE(p.Create(width, height, 24));
  for (int y = 0; y < height; ++y) p.FillRect(RECT{0, y, width, y + 1}, RGB(y, 10 * state, 100));
  return p;
}

TEST(RackSkin, PartsStackIntoOneStripPerStateAtTheStripsWidth) {
  rx::guikit_test::TempFolder folder;
  folder.Write("Surface.ini", "[Rack]\r\nHead=0,0,20,10\r\nBody=2,12,12,27\r\nBeyond=0,25,20,40\r\n");
  rx::SetSkinFolder(folder.Path(""));
  const rx::CQV_DIB normal = StatePicture(20, 30, 1), second = StatePicture(20, 30, 2);
  rx::CQV_DIB first, other, part;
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
    ASSERT_EQ(first.Height(), s.stripHeight);
    ASSERT_EQ(other.Height(), s.stripHeight);
    EXPECT_EQ(first.Width(), 20);
    if (s.stateRowOfResultTop < 0) {
      EXPECT_TRUE(part.IsEmpty());
      continue;
    }
    ASSERT_FALSE(part.IsEmpty());
    EXPECT_EQ(part.Width(), 20);
    EXPECT_EQ(part.Height(), s.result.bottom - s.result.top);
    EXPECT_EQ(part.GetPixel(5, 0), normal.GetPixel(5, s.stateRowOfResultTop));
    EXPECT_EQ(first.GetPixel(5, s.result.top), normal.GetPixel(5, s.stateRowOfResultTop));
    EXPECT_EQ(other.GetPixel(5, s.result.bottom - 1), second.GetPixel(5, s.stateRowOfResultTop + part.Height() - 1));
  }
  // The parts cut before stay where they were.
  EXPECT_EQ(first.GetPixel(3, 0), normal.GetPixel(3, 0));
  EXPECT_EQ(other.GetPixel(3, 9), second.GetPixel(3, 9));
  rx::SetSkinFolder(folder.Path("none"));
}

}  // namespace
