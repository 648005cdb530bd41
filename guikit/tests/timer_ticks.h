#pragma once
// Window timers seen from outside: the ticks of one timer id that a window
// received, and the check that a timer started just now ticks first after
// exactly its period, then again after as long (or, killed at its first
// tick, never again), and never under another id.
#include <gtest/gtest.h>

#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx::guikit_test {

inline int TimerTicks(const ui::testing::MessageSpy& spy, UINT_PTR id) {
  int n = 0;
  for (const MSG& m : spy.messages())
    if (m.message == WM_TIMER && m.wParam == id) ++n;
  return n;
}

// Call right after the action that starts the timer.
inline void ExpectTicks(HWND hwnd, UINT_PTR id, UINT periodMs, bool repeats) {
  ui::testing::MessageSpy spy(hwnd);
  ui::testing::Advance(periodMs - 1);
  EXPECT_EQ(TimerTicks(spy, id), 0) << "timer " << id << " before its period of " << periodMs << " ms";
  ui::testing::Advance(1);
  EXPECT_EQ(TimerTicks(spy, id), 1) << "timer " << id << " after " << periodMs << " ms";
  ui::testing::Advance(repeats ? periodMs : 3 * periodMs);
  const int ticks = repeats ? 2 : 1;
  EXPECT_EQ(TimerTicks(spy, id), ticks) << "timer " << id << (repeats ? " after twice its period" : " once only");
  EXPECT_EQ(spy.Count(WM_TIMER), ticks) << "no tick under another id";
}

inline void ExpectTicksEvery(HWND hwnd, UINT_PTR id, UINT periodMs) { ExpectTicks(hwnd, id, periodMs, true); }
inline void ExpectOneTickAfter(HWND hwnd, UINT_PTR id, UINT delayMs) { ExpectTicks(hwnd, id, delayMs, false); }

}  // namespace rx::guikit_test
