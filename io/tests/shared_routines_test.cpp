// The small shared routines: quoted texts read out of list lines (an
// unclosed quote stops at the terminator) and the 3-D button face by pixel.
#include <gtest/gtest.h>

#include <string>

#include "io/sctrl/button_face.h"
#include "io/sctrl/quoted_string.h"
#include "io/tests/sctrl_test_util.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using namespace sctrltest;

TEST(ReadQuotedString, CopiesTheQuotedTextAndStopsAtTheTerminator) {
  struct Case {
    const char* text;
    // The size counts the terminator: 5 leaves room for "long" and 1 for nothing, yet the returned
    // position still passes the whole quoted text (11 and 3).
    int size;
    const char* expected;
    // In the first case the closing quote is at index 10 and 12 is expected, so the comma after it
    // is skipped too; at the end of the text the position stays on the terminator.
    int next;
  };
  const Case cases[] = {{"name=\"Bass\",1", 16, "Bass", 12},
                        {"no quotes", 16, "", 9},
                        {"\"unclosed", 16, "unclosed", 9},
                        {"\"ends\"", 16, "ends", 6},
                        {"\"long text\"", 5, "long", 11},
                        {"\"x\"", 1, "", 3},
                        {"", 4, "", 0}};
  for (const Case& c : cases) {
    // Starting from "junk" shows that an empty result is really written.
    char buffer[16] = "junk";
    EXPECT_EQ(ReadQuotedString(c.text, buffer, c.size), c.next) << c.text;
    EXPECT_STREQ(buffer, c.expected) << c.text;
  }
}

class ButtonFaceTest : public ui::testing::WindowTest {};

TEST_F(ButtonFaceTest, ASmallRaisedFaceHasItsLightAndShadowPixels) {
  // The fill colour marks pixels the drawing must leave untouched.
  Canvas canvas(8, 8, RGB(1, 2, 3));
  // Right and bottom are exclusive, so the frame leaves only pixels 1 and 2 each way, all taken by
  // light or shadow.
  Draw3DButtonFace(canvas.dc(), RECT{0, 0, 4, 4}, false, 0xFFFFFFFFu, nullptr);
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3)) << "open corner";
  EXPECT_EQ(canvas.At(3, 3), RGB(1, 2, 3)) << "open corner";
  EXPECT_EQ(canvas.At(1, 0), frame);
  EXPECT_EQ(canvas.At(0, 2), frame);
  EXPECT_EQ(canvas.At(1, 1), light);
  EXPECT_EQ(canvas.At(2, 1), shadow);
  EXPECT_EQ(canvas.At(1, 2), shadow);
  EXPECT_EQ(canvas.At(2, 2), shadow);
  Canvas pressed(8, 8, RGB(1, 2, 3));
  // Six pixels a side leave room for the face colour inside the edges.
  Draw3DButtonFace(pressed.dc(), RECT{0, 0, 6, 6}, true, RGB(9, 9, 9), nullptr);
  EXPECT_EQ(pressed.At(1, 1), shadow);
  EXPECT_EQ(pressed.At(1, 4), shadow);
  EXPECT_EQ(pressed.At(3, 3), RGB(9, 9, 9)) << "the face colour given";
}

}  // namespace
}  // namespace rx
