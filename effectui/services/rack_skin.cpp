#include "effectui/services/rack_skin.h"

#include "guikit/legacy/skin_description.h"

namespace rx {

RECT* LoadRackSkinPart(RECT* out, const char* section, const char* key, const CDIB& firstState,
                       const CDIB& secondState, CDIB* firstStrip, CDIB* secondStrip, CDIB* part, POINT* offset) {
  RECT result{};
  RECT r{};
  const bool haveStrips = firstStrip && secondStrip && firstStrip->HasBitmap() && secondStrip->HasBitmap();
  if (firstStrip && secondStrip && GetSkinRect(section, key, &r)) {
    // Parts always span the strip, whatever width the description gives.
    if (haveStrips && r.right - r.left != firstStrip->GetWidth()) {
      r.left = 0;
      r.right = firstStrip->GetWidth();
    }
    CDIB first, second;
    if (CopySkinRect(&first, &firstState, r.left, r.top, r.right, r.bottom) &&
        CopySkinRect(&second, &secondState, r.left, r.top, r.right, r.bottom)) {
      const int top = haveStrips ? firstStrip->GetHeight() : 0;
      bool appended = false;
      if (haveStrips) {
        // Both strips grow or neither does, so their parts stay in step. They
        // grow in place (a rack stacks many parts; copying the strips for
        // every part cost more than cutting them): when the second cannot
        // grow, the first is cut back to what it was.
        const int height = firstStrip->GetHeight();
        appended = firstStrip->Append(&first);
        if (appended && !secondStrip->Append(&second)) {
          CDIB before;
          if (CopySkinRect(&before, firstStrip, 0, 0, firstStrip->GetWidth(), height)) *firstStrip = before;
          appended = false;
        }
      } else {
        *firstStrip = first;
        *secondStrip = second;
        appended = true;
      }
      if (appended) {
        if (offset) *offset = POINT{0, top - r.top};
        result = RECT{0, top, first.GetWidth(), top + first.GetHeight()};
        if (part) *part = first;
      }
    }
  }
  if (out) *out = result;
  return out;
}

}  // namespace rx
