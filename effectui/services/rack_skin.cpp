/*
 * Cuts the parts of an effect module's face out of two skin state pictures, loads whole section
 * pictures, and reads menu looks and window regions from the skin description. LoadRackSkinPart
 * handles one part a call, and the two strips passed in carry the state between calls, so the
 * order of the calls is the order of the parts from top to bottom. The other functions depend on
 * no earlier call.
 */
#include "effectui/services/rack_skin.h"

#include <string>

#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/skin/skin_pictures.h"

namespace rx {

RECT* LoadRackSkinPart(RECT* out, const char* section, const char* key, const CDIB& firstState,
                       const CDIB& secondState, CDIB* firstStrip, CDIB* secondStrip, CDIB* part, POINT* offset) {
  RECT result{};
  RECT r{};
  // If just one strip has a bitmap, neither counts as filled and both are replaced by the new
  // part.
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
        // With strips 100 high and a part 30 high at skin top 40, the offset is (0, 60) and the
        // result spans 100 to 130; adding the offset to a skin position gives the place in the
        // strip.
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

namespace rx {

bool LoadSectionPictures(const char* prefix, std::unique_ptr<CDIB>* off, std::unique_ptr<CDIB>* on,
                         std::unique_ptr<CDIB>* highlight) {
  const std::string p = prefix != nullptr ? prefix : "FXSection";
  const bool plain = p == "FXSection";
  const std::string folder = GetBitmapsFolder();
  // For FXSection the _dn picture is loaded twice, as the on picture and as the highlight.
  const std::string names[3] = {p + (plain ? "_up" : "_off"), p + (plain ? "_dn" : "_on"), p + (plain ? "_dn" : "_hi")};
  std::unique_ptr<CDIB>* out[3] = {off, on, highlight};
  for (int i = 0; i < 3; ++i) {
    if (out[i] == nullptr) continue;
    // Emptied before loading, so a failed load cannot leave the previous skin's picture behind.
    out[i]->reset();
    std::unique_ptr<CDIB> picture;
    if (LoadSkinImage(names[i].c_str(), folder.c_str(), &picture) && picture && picture->HasBitmap())
      *out[i] = std::move(picture);
  }
  return off != nullptr && *off && on != nullptr && *on;
}

void ReadSectionMenuLook(const char* section, AudioFXMenuLook* look) {
  if (look == nullptr) return;
  auto height = [&](const char* key, int* into) {
    int v[4];
    if (GetSkinValues(section, key, v) == 1 && v[0] >= 6 && v[0] <= 100) *into = v[0];
  };
  auto colour = [&](const char* key, COLORREF* into) {
    int v[4];
    if (GetSkinValues(section, key, v) != 1) return;
    // All three components are checked before the colour is written: 255, 300, 0 leaves the old
    // colour whole.
    for (int i = 0; i < 3; ++i)
      if (v[i] < 0 || v[i] > 255) return;
    *into = RGB(v[0], v[1], v[2]);
  };
  height("MenuTxtHeight", &look->textHeight);
  colour("MenuBG", &look->background);
  colour("MenuFG", &look->text);
  height("MenuTxtHeightSel", &look->textHeightSelected);
  colour("MenuBGSel", &look->backgroundSelected);
  colour("MenuFGSel", &look->textSelected);
}

std::vector<POINT> ReadSectionRegion(const char* section) {
  std::vector<POINT> corners;
  int v[4];
  if (GetSkinValues(section, "NumPoints", v) != 1 || v[0] <= 3 || v[0] > 256) return corners;
  for (int i = 0; i < v[0]; ++i) {
    int p[4];
    const std::string key = "Point_" + std::to_string(i);
    // A corner that cannot be read becomes (0, 0), so the result still holds NumPoints corners.
    if (GetSkinValues(section, key.c_str(), p) != 1) p[0] = p[1] = 0;
    corners.push_back(POINT{p[0], p[1]});
  }
  return corners;
}

}  // namespace rx
