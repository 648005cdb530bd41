/*
 * Draws an icon button and keeps its toggle state. A mouse press or the space key passes through
 * WindowProc into Flip, which may change `down` and asks for a repaint; DrawItem then picks the
 * face from `down` and the item state it is handed. The layout and colour fields are read while
 * drawing, so a direct change to them shows only after the next repaint. The picture handles
 * belong to the button, which releases them in SetIcon and in the destructor.
 */
#include "shell/dialogs/bit_button.h"

#include <algorithm>
#include <string>

#include "platform/base/timing.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/gdi/icon_disabled.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void Inset(RECT* r, int by) {
  r->left += by;
  r->top += by;
  r->right -= by;
  r->bottom -= by;
}

// The face of a held-down toggle: grey with every second pixel white,
// shifted by one on each row.
void Checker(HDC dc, const RECT& r) {
  Fill(dc, r, 0xC0C0C0);
  // One call is made for each white pixel, so a face of 20 x 20 takes 200 calls.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left + ((y - r.top) & 1); x < r.right; x += 2) ::SetPixel(dc, x, y, 0xFFFFFF);
}

// An owned copy of a shared resource icon: the button deletes its own.
HICON OwnedCopy(HICON shared) {
  ICONINFO ii{};
  if (shared == nullptr || !::GetIconInfo(shared, &ii)) return nullptr;
  // CreateIconIndirect copies the two bitmaps that GetIconInfo made for the caller, so both have
  // to be deleted here or each load would leak them. A monochrome icon has no colour bitmap.
  HICON copy = ::CreateIconIndirect(&ii);
  ::DeleteObject(ii.hbmMask);
  if (ii.hbmColor != nullptr) ::DeleteObject(ii.hbmColor);
  return copy;
}

}  // namespace

CBitButton::CBitButton() {
  textColour = 0;
  faceColour = ButtonFaceColour();
  checkedFaceColour = ButtonFaceColour();
  spareColour = 0xA0A0A0;
  bevelWidth = ::GetSystemMetrics(SM_CXEDGE);
  edgeWidth = bevelWidth;
  checked = false;
}

CBitButton::~CBitButton() {
  // The window goes first, while its messages still reach this class and the pictures still exist.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  DropPictures();
}

void CBitButton::DropPictures() {
  if (icon != nullptr) ::DestroyIcon(icon);
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  if (disabledBitmap != nullptr) ::DeleteObject(disabledBitmap);
  // Cleared so that a second call, such as the destructor's after SetIcon, deletes nothing twice.
  icon = nullptr;
  bitmap = disabledBitmap = nullptr;
}

BOOL CBitButton::Attach(UINT ctrlId, UINT iconId, CWnd* dialog, int iconWidth, int iconHeight, int newGap,
                        UINT flags) {
  // When the control cannot be taken over, gap, flags and picture stay as they were. A missing
  // icon also gives FALSE, but by then the control is already attached.
  if (!CColorButton::Attach(ctrlId, dialog, faceColour, textColour, spareColour, edgeWidth)) return FALSE;
  gap = newGap;
  noToggle = (flags & kBitButtonNoToggle) != 0;
  return SetIcon(iconId, iconWidth, iconHeight);
}

BOOL CBitButton::SetIcon(UINT iconId, int width, int height) {
  HICON loaded = OwnedCopy(::LoadIcon(nullptr, iconId));
  DropPictures();
  icon = loaded;
  // The size plays no part in loading: DrawIconEx stretches the icon to it when drawing.
  imageWidth = loaded != nullptr ? width : 0;
  imageHeight = loaded != nullptr ? height : 0;
  if (m_hWnd != nullptr) Invalidate();
  return loaded != nullptr ? TRUE : FALSE;
}

int CBitButton::SetGap(int newGap) {
  const int old = gap;
  gap = newGap;
  // From here on imagePos and captionPos are ignored.
  autoLayout = true;
  if (m_hWnd != nullptr) Invalidate();
  return old;
}

void CBitButton::Flip() {
  // The press shows a moment before the state flips under it.
  platform::SleepMs(50);
  if (!noToggle) down = !down;
  Invalidate();
}

LRESULT CBitButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    // Windows sends a double click in place of the second press, so two quick clicks flip twice
    // and end in the state they began with.
    case WM_LBUTTONDBLCLK:
      Flip();
      // The ordinary press: a double click is one more click, not the
      // colour button's command.
      return CBitmapButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        // A negative key state means the button is held: space is then swallowed, so that one
        // press cannot flip twice.
        if (::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0) return 0;
        Flip();
      }
      break;
    default:
      break;
  }
  return CColorButton::WindowProc(msg, wParam, lParam);
}

void CBitButton::DrawItem(DRAWITEMSTRUCT* dis) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  HDC dc = dis->hDC;
  const UINT state = dis->itemState;
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool focused = (state & ODS_FOCUS) != 0;
  RECT face = dis->rcItem;
  if (drawFrame) {
    ::FrameRect(dc, &face, reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    Inset(&face, 1);
  }
  int shift = (state & ODS_SELECTED) != 0 ? 1 : 0;
  // A focus-only action skips face, picture and caption, and just the focus rectangle below is
  // handled.
  if (dis->itemAction != ODA_FOCUS) {
    const COLORREF colour = useAltFace ? altFaceColour : faceColour;
    Fill(dc, face, colour);
    DrawBevel(dc, face, edgeWidth);
    const auto pressedFace = [&] {
      Fill(dc, face, colour);
      if (down) Checker(dc, face);
      DrawBevel(dc, face, -1);
      shift = 1;
    };
    // A selected button without the focus keeps the face drawn above, though its content still
    // moves by the one pixel of `shift`.
    if ((state & ODS_SELECTED) != 0 && focused) pressedFace();
    else if (down) pressedFace();

    char text[512] = {};
    GetWindowText(text, sizeof text);
    const bool hasCaption = text[0] != '\0';
    const bool hasImage = icon != nullptr || bitmap != nullptr;
    const int width = face.right - face.left, height = face.bottom - face.top;
    if (hasImage) {
      int x, y;
      if (autoLayout) {
        x = hasCaption ? face.left + gap : face.left + (width - imageWidth) / 2;
        y = face.top + (height - imageHeight) / 2;
      } else {
        // Each axis is centred on its own when it is -1; other values are coordinates of the
        // device context, not offsets from the face.
        x = imagePos.x == -1 ? face.left + (width - imageWidth) / 2 : imagePos.x;
        y = imagePos.y == -1 ? face.top + (height - imageHeight) / 2 : imagePos.y;
      }
      x += shift;
      y += shift;
      if (icon != nullptr) {
        if (disabled) ui::gdi::DrawIconDisabled(dc, x, y, icon, 0xFFFFFF, 0x808080);
        else ::DrawIconEx(dc, x, y, icon, imageWidth, imageHeight, 0, nullptr, DI_NORMAL);
      } else {
        HBITMAP shown = disabled && disabledBitmap != nullptr ? disabledBitmap : bitmap;
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, shown);
        ::BitBlt(dc, x, y, imageWidth, imageHeight, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
      }
    }
    if (hasCaption) {
      RECT measured{0, 0, 0, 0};
      ::DrawText(dc, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
      const int cw = measured.right - measured.left, ch = measured.bottom - measured.top;
      int x, y;
      if (autoLayout) {
        const int client = dis->rcItem.right - dis->rcItem.left;
        // The caption is centred in the room right of the picture. With a client width of 100,
        // margin 8, image 16, gap 4 and a caption of 40, 32 pixels are spare, so it starts at 8 +
        // 16 + 16 + 4 = 44. When nothing is spare it starts at 28 and runs out to the right.
        x = hasImage ? margin + std::max(0, client - margin - imageWidth - gap - cw) / 2 + imageWidth + gap
                     : face.left + (width - cw) / 2;
        y = face.top + (height - ch) / 2 - 1;
      } else {
        x = captionPos.x == -1 ? face.left + (width - cw) / 2 : captionPos.x;
        y = captionPos.y == -1 ? face.top + (height - ch) / 2 - 1 : captionPos.y;
      }
      ::SetBkMode(dc, TRANSPARENT);
      const auto Caption = [&](int dx, int dy, COLORREF colour) {
        const COLORREF old = ::SetTextColor(dc, colour);
        RECT at{x + shift + dx, y + shift + dy, x + shift + dx + cw + 1, y + shift + dy + ch};
        ::DrawText(dc, text, -1, &at, DT_SINGLELINE | DT_LEFT | DT_TOP);
        ::SetTextColor(dc, old);
      };
      if (disabled) {
        // The white copy, one pixel down and right, must come first: the grey one over it gives
        // the engraved look.
        Caption(1, 1, 0xFFFFFF);
        Caption(0, 0, 0x808080);
      } else {
        Caption(0, 0, textColour);
      }
    }
  }
  const bool focusChanged = (state & ODS_FOCUS) != (lastState & ODS_FOCUS);
  // DrawFocusRect inverts pixels, so a second call at the same place erases the first. A focus
  // change alone thus draws or removes it with one call, while a full repaint has wiped it and
  // draws it again for a focused button.
  if (!disabled && (focusChanged || (focused && dis->itemAction != ODA_FOCUS))) {
    const RECT& item = dis->rcItem;
    const int smaller = std::min(item.right - item.left, item.bottom - item.top);
    // Small buttons get a smaller inset, so that the rectangle does not collapse: a side of 8
    // gives 2, one of 40 gives 3.
    const int inset = smaller <= 15 ? smaller / 4 : 3;
    RECT f = item;
    Inset(&f, inset);
    ::DrawFocusRect(dc, &f);
  }
  lastAction = dis->itemAction;
  // Stored last, since the focus comparison above needs the state of the previous call.
  lastState = state;
}

}  // namespace rx
