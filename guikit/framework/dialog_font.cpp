/*
 * Holds one program-wide font record in a function-local static and decides from its mode and the
 * system language whether dialogs take it.
 */
#include "guikit/framework/dialog_font.h"

#include <QFontDatabase>
#include <QLocale>

namespace rx {
namespace {
QVGUIDialogFont& State() {
  static QVGUIDialogFont font;
  return font;
}
}  // namespace

const QVGUIDialogFont& QVGUIGetDialogFont() { return State(); }

int QVGUIGetLanguageClass() {
  switch (QLocale::system().language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
      return 2;
    default:
      return 1;
  }
}

int QVGUISetDialogFontMode(int mode) {
  const int previous = State().mode;
  State().mode = mode;
  return previous;
}

void QVGUISetDialogFont(const char* face, int pointSize) {
  State().face = face ? face : "";
  State().pointSize = pointSize;
}

bool QVGUIDialogFontApplies() {
  const QVGUIDialogFont& f = State();
  if (f.mode == -1) return false;
  // With the default mask 2, a Korean system gives 2 & 2 and applies; a French one gives 1 & 2,
  // which is 0, and does not.
  if (f.mode == 0) return (QVGUIGetLanguageClass() & f.languageMask) != 0;
  return true;
}

bool QVGUIIsFontUsable(const char* face) {
  return face && *face && QFontDatabase::hasFamily(QString::fromUtf8(face));
}

}  // namespace rx
