/*
 * Reads the look of the curve window key by key through a lookup function and writes each value
 * found straight into the caller's structures. A missing key leaves its target alone and only
 * turns the overall result false, so a partial skin section still applies.
 */
#include "effectui/curves/hv_freehand_style.h"

#include <algorithm>
#include <string>

#include "guikit/framework/skin_data.h"

FreehandSkinLookup FreehandSkinSection(const char* section) {
  // The returned lookup owns a copy of the name, so the caller's pointer need not outlive this
  // call.
  std::string s = section ? section : "";
  return [s](const char* key, int values[4]) { return rx::GetSkinValues(s.c_str(), key, values); };
}

namespace {

// Tells whether the key exists, not whether the colour was taken: 300, 0, 0 leaves `out` unchanged
// but still returns true.
bool Colour(const FreehandSkinLookup& lookup, const char* key, COLORREF* out) {
  int v[4] = {};
  if (!lookup(key, v)) return false;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return true;
  if (v[3] != 0) return true;
  *out = RGB(v[0], v[1], v[2]);
  return true;
}

}  // namespace

bool LoadFreehandStyle(const FreehandSkinLookup& lookup, FreehandLook* look) {
  if (!lookup || look == nullptr || look->curves == nullptr || look->axes == nullptr) return false;
  bool all = true;
  auto colour = [&](const char* key, COLORREF* out) {
    if (!Colour(lookup, key, out)) all = false;
  };
  // The unnumbered key wins; curve 0 counts as missing only when both keys are absent.
  if (!Colour(lookup, "colFreeHandLine", &look->curves[0].colour)) colour("colFreeHandLine0", &look->curves[0].colour);
  for (int c = 1; c < 5; ++c) colour(("colFreeHandLine" + std::to_string(c)).c_str(), &look->curves[c].colour);
  colour("colFreeHandBack", &look->background);
  const char* names[2] = {"X", "Y"};
  for (int a = 0; a < 2; ++a) {
    FreehandAxis& axis = look->axes[a];
    const std::string n = names[a];
    colour(("colFreeHandScale" + n).c_str(), &axis.scale);
    colour(("colFreeHandScale" + n + "0").c_str(), &axis.scale0);
    colour(("colFreeHandGrid" + n).c_str(), &axis.grid);
    colour(("colFreeHandGrid" + n + "0").c_str(), &axis.grid0);
  }
  int v[4] = {};
  if (lookup("scaleFreeHandBorders", v)) {
    // left, top, right, bottom
    auto strips = [](FreehandAxis& axis, int first, int second) {
      axis.strips[0].size = first;
      axis.strips[1].size = second;
      for (FreehandStrip& s : axis.strips) {
        s.text.clear();
        s.cursor = 4;
      }
    };
    // Values 30, 10, 20, 15 give the x axis strips of 30 and 20 and the y axis strips of 15 and
    // 10.
    strips(look->axes[0], v[0], v[2]);
    strips(look->axes[1], v[3], v[1]);
  } else {
    all = false;
  }
  const char* sliderKeys[2] = {"scaleFreeHandSliderX", "scaleFreeHandSliderY"};
  for (int a = 0; a < 2; ++a) {
    // The key of an absent slider is not looked up, so it cannot make the result false.
    if (!look->sliderExists[a]) continue;
    if (lookup(sliderKeys[a], v)) {
      look->sliderKeyRead[a] = true;
      // An empty rectangle, such as four zeros, hides the slider.
      look->sliderVisible[a] = v[2] > v[0] && v[3] > v[1];
    } else {
      all = false;
    }
  }
  if (lookup("widthFreeHandPen", v))
    look->curves[0].penWidth = std::min(v[0], 2);
  else
    all = false;
  if (lookup("legendFreeHandLong", v))
    look->longLegend = v[0] != 0;
  else
    all = false;
  colour("colFreeHandHelp", &look->help);
  return all;
}
