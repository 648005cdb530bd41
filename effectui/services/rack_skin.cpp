#include "effectui/services/rack_skin.h"

#include "guikit/framework/skin_data.h"

namespace rx {

RECT* LoadRackSkinPart(RECT* out, const char* section, const char* key, const CDIB& firstState,
                       const CDIB& secondState, CDIB* firstStrip, CDIB* secondStrip, CDIB* part, POINT* offset) {
  RECT result{};
  RECT r{};
  const bool haveStrips = firstStrip && secondStrip && !firstStrip->IsEmpty() && !secondStrip->IsEmpty();
  if (firstStrip && secondStrip && GetSkinRect(section, key, &r)) {
    // Parts always span the strip, whatever width the description gives.
    if (haveStrips && r.right - r.left != firstStrip->Width()) {
      r.left = 0;
      r.right = firstStrip->Width();
    }
    CDIB first, second;
    if (CropDIB(&first, firstState, r.left, r.top, r.right, r.bottom) &&
        CropDIB(&second, secondState, r.left, r.top, r.right, r.bottom)) {
      const int top = haveStrips ? firstStrip->Height() : 0;
      bool appended = false;
      if (haveStrips) {
        // Both strips grow or neither does, so their parts stay in step.
        CDIB grownFirst(*firstStrip), grownSecond(*secondStrip);
        appended = grownFirst.AppendBelow(first) && grownSecond.AppendBelow(second);
        if (appended) {
          *firstStrip = grownFirst;
          *secondStrip = grownSecond;
        }
      } else {
        *firstStrip = first;
        *secondStrip = second;
        appended = true;
      }
      if (appended) {
        if (offset) *offset = POINT{0, top - r.top};
        result = RECT{0, top, first.Width(), top + first.Height()};
        if (part) *part = first;
      }
    }
  }
  if (out) *out = result;
  return out;
}

}  // namespace rx
