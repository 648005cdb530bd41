/*
 * Turns key messages into sequence codes with a small state machine kept in the caller's
 * MultiTapState. During taps the low 16 bits of the state hold 17 and the top 4 bits the number of
 * finished taps; pressing the sequence key starts or continues a tap and its release counts it.
 * The stamp is set at the first step and not moved by later ones, so the whole sequence has to fit
 * in the window.
 */
#include "guikit/skin/multi_tap.h"

#include <algorithm>

#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr uint32_t kShiftState = 16;
constexpr uint32_t kTapLow = 17;
constexpr uint32_t kAfterShiftTap = 0x4000011;  // Shift, then the tap key
constexpr uint32_t kAltState = 18;               // Shift, tap key, Alt
constexpr uint32_t kModifierCode = 0x8000000;
constexpr UINT kRepeatBit = 0x40000000;

bool Held(int vk) { return GetAsyncKeyState(vk) < 0; }
bool NoModifierHeld() { return !Held(VK_SHIFT) && !Held(VK_CONTROL) && !Held(VK_MENU); }
bool TapState(uint32_t s) { return (s & 0xFFFF) == kTapLow; }

}  // namespace

uint32_t TranslateMultiTapKey(UINT message, int key, uint32_t keyData, MultiTapState* st, uint32_t now) {
  if (st == nullptr) return 0;
  if (st->tapKey == 0) {
    st->state = 0;
    return 0;
  }
  const bool within = now > st->time && now - st->time < kMultiTapWindowMs;
  const uint32_t s = st->state;
  switch (message) {
    case WM_KEYDOWN: {
      if (keyData & kRepeatBit) return 0;  // a held key steps nothing
      if (key == VK_SHIFT) {
        st->state = kShiftState;
        st->time = now;
        return 0;
      }
      if (key == st->tapKey) {
        if (s == kShiftState && within && !Held(VK_SHIFT)) {
          st->state = kAfterShiftTap;
        } else if (!(TapState(s) && within && !Held(VK_SHIFT))) {
          st->state = kTapLow;
          st->time = now;
        }
        return 0;
      }
      if (s == kAltState && NoModifierHeld() && within) {
        st->state = 0;
        return static_cast<uint32_t>(key) | kModifierCode;
      }
      if (TapState(s) && !Held(st->tapKey) && !Held(VK_SHIFT) && !Held(VK_MENU) && within) {
        st->state = 0;
        // Two taps leave 0x20000011, and M (0x4D) then gives 0x2000004D. A count of 0, as after
        // Shift and the sequence key, is taken as one tap.
        const uint32_t taps = (s >> 28) != 0 ? (s >> 28) : 1;
        return (taps << 28) | static_cast<uint32_t>(key);
      }
      st->state = 0;
      return 0;
    }
    case WM_KEYUP:
      if (key == VK_SHIFT) return 0;
      if (key == st->tapKey) {
        // kAfterShiftTap also has 17 in its low half; counting it here would make it 0x10000011,
        // and the Alt step would no longer recognise it.
        if (TapState(s) && s != kAfterShiftTap && within && !Held(VK_SHIFT)) {
          // Fifteen is the most the top 4 bits can hold.
          const uint32_t taps = std::min<uint32_t>((s >> 28) + 1, 15);
          st->state = (taps << 28) | kTapLow;
        }
        return 0;
      }
      if (s == kAltState && NoModifierHeld() && within) {
        st->state = 0;
        return static_cast<uint32_t>(key) | kModifierCode;
      }
      st->state = 0;
      return 0;
    case WM_SYSKEYDOWN:
      if (key == VK_MENU && s == kAfterShiftTap && within && !Held(VK_CONTROL)) {
        st->state = kAltState;
        return 0;
      }
      st->state = 0;
      return 0;
    default:
      return st->state;
  }
}

}  // namespace rx
