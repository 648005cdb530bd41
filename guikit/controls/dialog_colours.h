#pragma once
// The program-wide colours of the plain (unskinned) effect dialogs: the
// face, the inverted captions and the edit fields, each with a brush made
// once for the program's life. The skin may replace them.
//
// User-interface thread only.
#include <span>

#include "platform/ui/wintypes.h"

namespace rx {

struct DialogColours {
  COLORREF background = 0xC0C0C0;  // light grey
  COLORREF captionText = 0xFFFFFF;
  COLORREF captionBackground = 0x7C7C7C;
  COLORREF editBackground = 0xFFFFFF;
  HBRUSH backgroundBrush = nullptr;
  HBRUSH captionBrush = nullptr;
  HBRUSH editBrush = nullptr;
};

// The colours in use, their brushes made on first use.
[[nodiscard]] const DialogColours& GetDialogColours();
// New colours (the brushes are made anew; the old ones are deleted).
void SetDialogColours(COLORREF background, COLORREF captionText, COLORREF captionBackground,
                      COLORREF editBackground);

// A plain dialog's answer to WM_CTLCOLOR* for `control`: edit fields on the
// edit colours, the controls named in `captions` on the caption colours,
// every other control on the dialog face. The brush to paint with.
HBRUSH PlainControlColours(HDC dc, HWND dialog, HWND control, std::span<const int> captions);

// The plain face of a dialog's window procedure: answers WM_CTLCOLOR* (list
// boxes keep their own) as `PlainControlColours` does and fills the client
// area on WM_ERASEBKGND. True, with the answer in `result`, when it took
// the message.
bool PlainDialogFace(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, std::span<const int> captions,
                     LRESULT& result);

}  // namespace rx
