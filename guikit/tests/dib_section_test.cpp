// The 32-bit top-down sections the toolkit paints into: made for any size
// of at least one pixel each way with its pixels to write, refused for an
// empty size with nothing handed back.
#include "guikit/framework/dib_section.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class DibSectionTest : public ui::testing::WindowTest {};

TEST_F(DibSectionTest, ASectionOfAnySizeGivesItsPixelsAndAnEmptyOneNothing) {
  const struct Case {
    int width, height;
    bool made;
  } cases[] = {{1, 1, true}, {4, 3, true}, {640, 2, true}, {0, 5, false}, {5, 0, false}, {-2, 3, false}};
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    uint32_t* pixels = reinterpret_cast<uint32_t*>(1);
    HBITMAP section = CreateTopDownSection32(dc, c.width, c.height, &pixels);
    EXPECT_EQ(section != nullptr, c.made);
    EXPECT_EQ(pixels != nullptr, c.made);
    if (section == nullptr) continue;
    // The first row comes first: the last pixel written is the bottom right.
    pixels[size_t(c.width) * c.height - 1] = 0x00112233u;
    pixels[0] = 0x00445566u;
    HGDIOBJ old = ::SelectObject(dc, section);
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(0x44, 0x55, 0x66));
    if (c.width * c.height > 1) {
      EXPECT_EQ(::GetPixel(dc, c.width - 1, c.height - 1), RGB(0x11, 0x22, 0x33));
    }
    ::SelectObject(dc, old);
    ::DeleteObject(section);
  }
  ::DeleteDC(dc);
}

}  // namespace
}  // namespace rx
