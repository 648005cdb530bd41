#include "guikit/skin/multi_tap.h"

#include <gtest/gtest.h>

#include "platform/ui/win/messages.h"

namespace rx {
namespace {

// A new state taps Ctrl; a sequence goes on while its steps come after its
// first step and less than 1500 ms after it, and ends at 1500.
TEST(MultiTapWindow, StepsCountUpTo1499MillisecondsAfterTheFirstTap) {
  const struct {
    uint32_t after;  // ms from the first tap to the letter
    uint32_t code;
  } cases[] = {{0, 0}, {1, 0x1000004D}, {1499, 0x1000004D}, {1500, 0}, {1501, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    MultiTapState st;  // the sequence key as it comes
    const uint32_t start = 1000;
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYDOWN, VK_CONTROL, 1, &st, start), 0u);
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYUP, VK_CONTROL, 1, &st, start), 0u);
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYDOWN, 'M', 1, &st, start + c.after), c.code);
  }
  // A second tap (with the letter) inside the window counts; at 1500 ms
  // it starts a sequence anew.
  for (const uint32_t second : {1497u, 1500u}) {
    SCOPED_TRACE(second);
    MultiTapState st;
    const uint32_t start = 1000;
    (void)TranslateMultiTapKey(WM_KEYDOWN, VK_CONTROL, 1, &st, start);
    (void)TranslateMultiTapKey(WM_KEYUP, VK_CONTROL, 1, &st, start + 10);
    (void)TranslateMultiTapKey(WM_KEYDOWN, VK_CONTROL, 1, &st, start + second);
    (void)TranslateMultiTapKey(WM_KEYUP, VK_CONTROL, 1, &st, start + second + 1);
    const uint32_t taps = second < 1500 ? 2 : 1;
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYDOWN, 'M', 1, &st, start + second + 2), (taps << 28) | 'M');
  }
}

}  // namespace
}  // namespace rx
