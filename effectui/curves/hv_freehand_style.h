#pragma once
// The curve window's skin keys: curve, background, scale and grid colours,
// the scale strips, the pen width of curve 0, the long legend and the help
// text colour, read from one skin section. User-interface thread only.
#include <functional>

#include "effectui/curves/hv_freehand_axis.h"
#include "effectui/curves/hv_freehand_curve.h"

struct FreehandLook {
  FreehandCurve* curves = nullptr;  // five
  FreehandAxis* axes = nullptr;     // two
  COLORREF background = RGB(0, 0, 0);
  COLORREF help = RGB(255, 255, 255);
  bool longLegend = false;
  // Set for an axis whose slider key was read (only looked up when
  // `sliderExists` says so): whether the slider shows.
  bool sliderExists[2] = {false, false};
  bool sliderKeyRead[2] = {false, false}, sliderVisible[2] = {false, false};
};

// Up to four integers of a key: 1 when it exists.
using FreehandSkinLookup = std::function<int(const char* key, int values[4])>;
// The lookup of a section of the program's skin description.
FreehandSkinLookup FreehandSkinSection(const char* section);

// Applies every key found; a missing key leaves its value. True only when
// every key looked up was found. Colours outside 0-255, or with a fourth
// number other than 0, are ignored.
bool LoadFreehandStyle(const FreehandSkinLookup& lookup, FreehandLook* look);
