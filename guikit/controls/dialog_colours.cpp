/*
 * Holds one process-wide set of dialog colours and brushes and answers a plain dialog's colour and
 * erase messages from it. PlainDialogFace takes the window message, PlainControlColours picks
 * colours and brush by control, and both read the set through GetDialogColours, which makes the
 * brushes on first use. The set keeps ownership of the brushes, so callers paint with them but
 * must not delete them.
 */
#include "guikit/controls/dialog_colours.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

DialogColours& Colours() {
  static DialogColours colours;
  return colours;
}

void MakeBrushes(DialogColours& c) {
  // The old brushes go first, so repeated colour changes do not pile up GDI objects. A brush
  // handle fetched before SetDialogColours is therefore dead afterwards.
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

HBRUSH PlainControlColours(HDC dc, HWND dialog, HWND control, std::span<const int> captions) {
  const DialogColours& c = GetDialogColours();
  char cls[32] = {};
  if (control != nullptr) (void)::GetClassName(control, cls, sizeof cls);
  // Only the first letter is compared without case: "Edit" and "edit" match, "EDIT" does not.
  if (std::string_view(cls).size() == 4 && std::tolower(static_cast<unsigned char>(cls[0])) == 'e' &&
      std::string_view(cls + 1) == "dit") {
    ::SetBkColor(dc, c.editBackground);
    return c.editBrush;
  }
  // The dialog itself and a null control count as id 0, so they get the face colours unless
  // `captions` lists 0.
  const int id = control != nullptr && control != dialog ? ::GetDlgCtrlID(control) : 0;
  if (std::find(captions.begin(), captions.end(), id) != captions.end()) {
    ::SetTextColor(dc, c.captionText);
    ::SetBkColor(dc, c.captionBackground);
    return c.captionBrush;
  }
  ::SetBkColor(dc, c.background);
  return c.backgroundBrush;
}

bool PlainDialogFace(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, std::span<const int> captions,
                     LRESULT& result) {
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && msg != WM_CTLCOLORLISTBOX) {
    result = reinterpret_cast<LRESULT>(
        PlainControlColours(reinterpret_cast<HDC>(wParam), dialog, reinterpret_cast<HWND>(lParam), captions));
    return true;
  }
  if (msg == WM_ERASEBKGND) {
    RECT client{};
    ::GetClientRect(dialog, &client);
    ::FillRect(reinterpret_cast<HDC>(wParam), &client, GetDialogColours().backgroundBrush);
    // A nonzero answer tells Windows that the background is already erased.
    result = TRUE;
    return true;
  }
  return false;
}

}  // namespace rx
