#include "guikit/controls/dialog_colours.h"

#include "platform/ui/gdi/gdi.h"

namespace rx {
namespace {

DialogColours& Colours() {
  static DialogColours colours;
  return colours;
}

void MakeBrushes(DialogColours& c) {
  for (HBRUSH* b : {&c.backgroundBrush, &c.captionBrush, &c.editBrush})
    if (*b != nullptr) DeleteObject(*b), *b = nullptr;
  c.backgroundBrush = CreateSolidBrush(c.background);
  c.captionBrush = CreateSolidBrush(c.captionBackground);
  c.editBrush = CreateSolidBrush(c.editBackground);
}

}  // namespace

const DialogColours& GetDialogColours() {
  DialogColours& c = Colours();
  if (c.backgroundBrush == nullptr) MakeBrushes(c);
  return c;
}

void SetDialogColours(COLORREF background, COLORREF captionText, COLORREF captionBackground,
                      COLORREF editBackground) {
  DialogColours& c = Colours();
  c.background = background;
  c.captionText = captionText;
  c.captionBackground = captionBackground;
  c.editBackground = editBackground;
  MakeBrushes(c);
}

}  // namespace rx
