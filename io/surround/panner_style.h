#pragma once
// The panner's looks from the dialog style file: its section "Vel-VavIdo"
// of "v8_style.ini" in the skin's bitmaps folder sets the two peak meters,
// the record button's picture and the field's colours; a key the file
// lacks (or a file that is not there) keeps the built-in value. The style's
// two button pictures must be in the folder; without them the panner says
// which folder lacks them and draws itself. User-interface thread.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr const char* kPannerStyleSection = "Vel-VavIdo";
inline constexpr const char* kPannerStyleBitmap = "v8_style_vavido.bmp";
inline constexpr const char* kPannerStylePressedBitmap = "v8_style_vavido_down.bmp";
inline constexpr const char* kPannerGraphicsMissingText = "Dialog graphics missing in: ";

struct PannerMeterStyle {
  RECT picture;  // the meter's part of the style picture: its size
  int offset, range, headBuffer, highPos, lowPos, highLevel, lowLevel;
};

struct PannerStyle {
  RECT recordButton{0, 232, 26, 246};
  PannerMeterStyle input{{0, 0, 40, 232}, 2, -60, 20, 84, 207, -10, -80};
  PannerMeterStyle output{{40, 0, 112, 232}, 22, -80, 20, 84, 207, -10, -80};
  int inputPeaks = 2, inputPeakThickness = 7, inputPeakDistance = 21;
  int peakMaxThickness = 5, peakMaxGap = 1;
  COLORREF peakMax = RGB(255, 0, 0);
  COLORREF dottedGrid = RGB(44, 59, 92);
  COLORREF legendText = RGB(196, 210, 223);
  COLORREF shadowGrid = RGB(34, 49, 82);
  COLORREF zeroGrid = RGB(64, 79, 112);
  COLORREF nameText = RGB(196, 210, 223);
  COLORREF nameTextDisabled = RGB(186, 186, 186);
  COLORREF volumeText = RGB(170, 197, 240);
  COLORREF delayText = RGB(255, 228, 0);
  COLORREF volumeBack = RGB(1, 0, 3);
  COLORREF delayBack = RGB(4, 0, 3);
};

// The style of the bitmaps folder `folder` (ending in a separator).
[[nodiscard]] PannerStyle ReadPannerStyle(const std::string& folder);
// Whether `folder` holds both of the style's button pictures.
[[nodiscard]] bool PannerGraphicsPresent(const std::string& folder);

}  // namespace rx
