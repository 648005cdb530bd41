/*
 * Composes the control's picture in a memory bitmap and copies it to the window in one step:
 * background first, then the owner's paint callback, then the text. CreateSkinUserBitmapCtrl makes
 * and places the window and calls Setup, which stores the callbacks, text and image that Draw
 * later reads. Draw is reached from paint messages in WindowProc and directly from RedrawNow.
 * SetOwnerValue has to come before Setup, since Setup can already hand the owner value to the init
 * callback.
 */
#include "guikit/legacy/user_bitmap_ctrl.h"

#include <algorithm>

#include "guikit/framework/skin_data.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "platform/base/textcodec.h"
#include "platform/ui/bridge/ui_thread.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

CUserBitmapCtrl::CUserBitmapCtrl() : image_(static_cast<const CDIB*>(nullptr)) {}

CUserBitmapCtrl::~CUserBitmapCtrl() {
  if (captured_) DeleteObject(captured_);
  if (release_) release_(owner_);
}

void CUserBitmapCtrl::Setup(int id, const char* text, int fontHeight, COLORREF colour, int flags, const CDIB* image,
                            int left, int top, int right, int bottom, PaintCallback paint, OwnerCallback init,
                            OwnerCallback release, void* context) {
  id_ = id;
  // Until this store RedrawNow on another thread finds a null handle and does nothing, so the
  // window must exist before Setup is called.
  handle_.store(m_hWnd);
  paint_ = paint;
  context_ = context;
  if (init) {
    init_ = init;
    // init runs only when a release callback comes with it, so the destructor's release is matched
    // by an init that ran. An init given alone is stored but not called.
    if (release) {
      release_ = release;
      init_(owner_);
    }
  }
  fontHeight_ = fontHeight;
  colour_ = colour;
  flags_ = flags & 0xFF;
  // The image part is copied, so the caller's picture need not outlive this call. When the copy
  // fails, hasImage_ turns false and an image from an earlier Setup is no longer drawn.
  hasImage_ = image && CopySkinRect(&image_, image, left, top, right, bottom) == 1;
  text_ = text ? text : "";
  if (text_.empty() && (flags & kWindowText) && m_hWnd) {
    char window[256] = {};
    ::GetWindowText(m_hWnd, window, int(sizeof window));
    text_ = window;
  }
  text_.resize(platform::Utf8CutLength(text_, 255));
  font_.DeleteObject();
  font_.CreateFont(fontHeight, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
}

void CUserBitmapCtrl::RedrawNow() {
  if (!ui::IsUiThread()) {
    const HWND window = handle_.load();
    if (!window) return;
    // Windows belong to the user-interface thread: the redraw goes there,
    // by handle, so a window destroyed meanwhile is simply not found.
    ui::PostToUiThread([window] { ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
    return;
  }
  const HWND window = m_hWnd;
  if (!window) return;
  HDC dc = ::GetDC(window);
  Draw(dc);
  ::ReleaseDC(window, dc);
}

void CUserBitmapCtrl::Draw(HDC target) {
  if (reentry_ > 0) return;  // a redraw asked for while drawing is dropped
  ++reentry_;
  RECT c{};
  GetClientRect(&c);
  if (c.right > 0 && c.bottom > 0) {
    ++draws_;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP back = CreateCompatibleBitmap(target, c.right, c.bottom);
    HGDIOBJ old = SelectObject(memory, back);
    RECT inner{0, 0, c.right - 1, c.bottom - 1};
    // The parent's pixels are captured at the first transparent draw and reused by later ones
    // until the destructor deletes them.
    if ((flags_ & kTransparent) && !captured_) captured_ = CaptureParentPixels(m_hWnd, c.right, c.bottom);
    FillSkinBackground(memory, c,
                       SkinBackground{(flags_ & kTransparent) != 0, captured_, (flags_ & kBlack) != 0,
                                      (flags_ & kGrey) != 0, hasImage_ ? &image_ : nullptr});
    SetBkMode(memory, TRANSPARENT);
    if (drawFace_) {
      if (paint_) paint_(memory, &inner, context_);
      if (!text_.empty()) {
        HGDIOBJ oldFont = SelectObject(memory, font_.GetSafeHandle());
        const std::string text = ShortenToWidth(memory, text_, c.right);
        SIZE s{};
        GetTextExtentPoint32(memory, text.c_str(), int(text.size()), &s);
        const DWORD align = GetStyle() & 0x3;
        // x and y place the shadow; the coloured text goes one pixel further left and up. In a
        // client area 100 wide, text 40 wide starts at 31 when centred and at 58 when right
        // aligned; other styles start at 2.
        const int x = align == SS_CENTER ? c.right / 2 - s.cx / 2 + 1 : align == SS_RIGHT ? c.right - s.cx - 2 : 2;
        const int y = c.bottom / 2 - s.cy / 2 + 1;
        if (flags_ & kShadow) {
          ::SetTextColor(memory, 0xFFFFFF);
          TextOut(memory, x, y, text.c_str(), int(text.size()));
        }
        ::SetTextColor(memory, colour_);
        TextOut(memory, x - 1, y - 1, text.c_str(), int(text.size()));
        SelectObject(memory, oldFont);
      }
    }
    BitBlt(target, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(back);
    DeleteDC(memory);
  }
  --reentry_;
}

LRESULT CUserBitmapCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Draw(dc); }, &painted)) return painted;
  if (msg == WM_DESTROY) handle_.store(nullptr);
  if (msg == WM_SETTEXT) {
    text_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
    text_.resize(platform::Utf8CutLength(text_, 255));
    Invalidate(FALSE);
    return 1;
  }
  return CBitmapCtrl::WindowProc(msg, wParam, lParam);
}

void CreateSkinUserBitmapCtrl(CUserBitmapCtrl* control, const char* key, int id,
                              CUserBitmapCtrl::PaintCallback paint, CUserBitmapCtrl::OwnerCallback init,
                              CUserBitmapCtrl::OwnerCallback release, const char* text, int fontHeight,
                              COLORREF colour, DWORD style, int flags, CWnd* parent, const char* section,
                              const CDIB* image, const POINT* offset, void* context) {
  if (!control) return;
  if (!control->GetSafeHwnd() &&
      !control->Create("", WS_CHILD | WS_VISIBLE | 0x20 | style, RECT{0, 0, 1, 1}, parent, UINT(id)))
    return;
  RECT r{};
  // Without a rectangle the function stops here, leaving a newly created window at 1 x 1 and Setup
  // not called.
  if (ReadSkinControlRect(section, key, offset, &r) != 1) return;
  PlaceAtSkinRect(control, r, FALSE, FALSE);
  // The rectangle that placed the control also selects its part of image.
  control->Setup(id, text, fontHeight, colour, flags, image, r.left, r.top, r.right, r.bottom, paint, init, release,
                 context);
}

}  // namespace rx
