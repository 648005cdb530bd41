#pragma once
// A window rolling down out of a horizontal line, as if pulled out of a
// slot, and back up into it: each tick of the window's timer moves it by
// at most `step` pixels, and a window region keeps only the part below the
// line visible. The owner keeps the record as a member, calls Step on
// every tick of the timer it named and resets the record before a new
// roll. User-interface thread only.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

struct WindowRollAnimation {
  static constexpr int kIdle = 0, kRollIn = 1, kRollOut = 2;
  HWND window = nullptr;
  int32_t timerId = 0;
  int32_t line = -1;  // the screen y of the line; -1 before the first start
  int32_t mode = kIdle;
  uint32_t endMessage = 0;  // posted to the window once the roll arrived
  int32_t step = 0;

  // 1 when the roll started (or one already runs: it goes on unchanged);
  // 0 without a window or for another mode.
  int Start(HWND w, int rollMode, int timer, uint32_t periodMs, int stepPixels, uint32_t endMsg);
  // One tick: 1 while rolling in, 2 while rolling out; -mode once arrived
  // (end message posted, timer killed); 0 when idle.
  int Step(HWND w);
  // Back to idle for the next roll.
  void Reset() { *this = WindowRollAnimation{}; }
};

}  // namespace rx
