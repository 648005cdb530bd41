#pragma once
// Key sequences of taps: the sequence key (option "MultiTapSequenceKey",
// Ctrl by default) tapped one to fifteen times and then a key gives one
// code, (taps << 28) | key; Shift, Ctrl, Alt pressed and released in turn
// and then a key gives key | 0x8000000. Each user of the translator keeps a
// state of its own. User-interface thread.
#include <cstdint>

#include "platform/ui/win/winapi.h"

namespace rx {

struct MultiTapState {
  uint32_t state = 0;
  uint32_t time = 0;  // stamp of the sequence's first step
  int tapKey = 17;    // the sequence key (virtual key); 0 switches sequences off
};

// Steps within 1500 ms of the stamp continue a sequence.
inline constexpr uint32_t kMultiTapWindowMs = 1500;

// One key message through the translator (WM_KEYDOWN, WM_KEYUP,
// WM_SYSKEYDOWN; `keyData` is the message's lParam, `time` its time in ms).
// The code of a completed sequence, else 0; messages of other kinds leave
// the state and answer it.
uint32_t TranslateMultiTapKey(UINT message, int key, uint32_t keyData, MultiTapState* state, uint32_t time);

}  // namespace rx
