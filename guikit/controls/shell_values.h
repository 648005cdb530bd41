#pragma once
// What the older controls, menus and edits take from the application
// shell: colours, the UI font and the settings word "Flags4". The toolkit
// links nothing above it: the shell writes these at start and whenever the
// system colours or its settings change; until then they hold the start
// values below.
//
// User-interface thread only.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

struct QVShellValues {
  COLORREF buttonFaceColour = 0xC0C0C0;
  COLORREF dialogFaceColour = 0xC0C0C0;
  COLORREF windowColour = 0xFFFFFF;
  std::string uiFontFace = "Arial";
  int uiFontQuality = 5;  // ClearType
  UINT flags4 = 0;        // "Flags4" of section "Factors"
};

// Bits of "Flags4" the controls read.
inline constexpr UINT kQVFlags4ReplaceLightGrey = 0x40000000;
inline constexpr UINT kQVFlags4NoKnobAngleMode = 0x200;

[[nodiscard]] const QVShellValues& QVGetShellValues();
void QVSetShellValues(const QVShellValues& values);

}  // namespace rx
