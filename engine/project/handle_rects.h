#pragma once
// The rectangles of an object's handles in one pane, in window pixels, as
// the view lays them out and keeps them in the object's extension record.
// The mouse code gets them from the view (ObjectMouseHooks::handleRects)
// and grabs what lies under the pointer. Any thread may copy one.
#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// The kinds in the order of the extension record's rectangles.
inline constexpr int kHandleVolume = 0;
inline constexpr int kHandleFadeIn = 1;
inline constexpr int kHandleFadeOut = 2;
inline constexpr int kHandleTrimStart = 3;
inline constexpr int kHandleTrimEnd = 4;
inline constexpr int kHandleFadeInBottom = 5;
inline constexpr int kHandleFadeOutBottom = 6;
inline constexpr int kHandleNeverSet = 7;
inline constexpr int kHandleEffectIcon = 8;
static_assert(kObjectHandleKinds == 9 && kObjectHandlePanes == 3);

// Right and bottom lie outside, as with every RECT; all -1 is no handle.
struct ObjectHandles {
  RECT rects[kObjectHandleKinds]{
      {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
      {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
  [[nodiscard]] const RECT& At(int kind) const { return rects[kind]; }
  [[nodiscard]] static bool Exists(const RECT& r) { return !(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1); }
  [[nodiscard]] bool Has(int kind) const { return Exists(rects[kind]); }
  [[nodiscard]] bool Contains(int kind, int32_t x, int32_t y) const {
    const RECT& r = rects[kind];
    return Exists(r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  [[nodiscard]] bool any() const {
    for (const RECT& r : rects) {
      if (Exists(r)) return true;
    }
    return false;
  }
};

}  // namespace rx
