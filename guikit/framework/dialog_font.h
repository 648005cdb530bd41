#pragma once
// The program-wide dialog font override: East-Asian systems get dialogs in a
// face that shows their script. Set up at start from the toolkit settings.
#include <string>

namespace rx {

struct QVGUIDialogFont {
  std::string face = "Tahoma";
  int pointSize = 8;
  int languageMask = 2;
  // -1 never override; 0 only when the language class shares a bit with the
  // mask; anything else always.
  int mode = 0;
};

const QVGUIDialogFont& QVGUIGetDialogFont();
// 2 for a Chinese, Japanese or Korean default locale, 1 otherwise.
int QVGUIGetLanguageClass();
// The previous mode.
int QVGUISetDialogFontMode(int mode);
void QVGUISetDialogFont(const char* face, int pointSize);
// Whether dialogs take the override face now.
bool QVGUIDialogFontApplies();

}  // namespace rx

namespace rx {
// Whether a face can be drawn: asked of the font database of the system.
bool QVGUIIsFontUsable(const char* face);
}  // namespace rx
