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

// Shift, the sequence key and Alt in turn, then a key pressed or let go,
// give the key with the modifier mark; a key let go after a plain tap of
// the sequence key gives nothing.
TEST(MultiTapWindow, ShiftTheSequenceKeyAndAltThenAKeyGiveItsModifierCode) {
  for (const UINT last : {UINT(WM_KEYDOWN), UINT(WM_KEYUP)}) {
    SCOPED_TRACE(last);
    MultiTapState st;
    const uint32_t start = 1000;
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYDOWN, VK_SHIFT, 1, &st, start), 0u);
    EXPECT_EQ(TranslateMultiTapKey(WM_KEYDOWN, VK_CONTROL, 1, &st, start + 10), 0u);
    EXPECT_EQ(TranslateMultiTapKey(WM_SYSKEYDOWN, VK_MENU, 1, &st, start + 20), 0u);
    EXPECT_EQ(TranslateMultiTapKey(last, 'M', 1, &st, start + 30), 0x8000000u | 'M');
    EXPECT_EQ(st.state, 0u) << "the sequence is over";
  }
  MultiTapState st;
  (void)TranslateMultiTapKey(WM_KEYDOWN, VK_CONTROL, 1, &st, 1000);
  (void)TranslateMultiTapKey(WM_KEYUP, VK_CONTROL, 1, &st, 1010);
  EXPECT_EQ(TranslateMultiTapKey(WM_KEYUP, 'M', 1, &st, 1020), 0u);
  EXPECT_EQ(st.state, 0u);
}

}  // namespace
}  // namespace rx
