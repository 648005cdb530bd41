/*
 * Gives a static window the shared behaviour of a skinned control: it records an owner when
 * created or attached, and its message handler relays keys to that owner before the static sees
 * them. Painting, background erasing and hit testing first ask the virtual hooks and fall back to
 * the static when these return false.
 */
#include "guikit/controls/base_ctrl.h"

#include "guikit/framework/dib.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

BOOL CBaseCtrl::Create(const char* text, DWORD style, const RECT* rect, CWnd* parent, UINT id) {
  owner_ = parent;
  return CStatic::Create(text, style, rect ? *rect : RECT{}, parent, id);
}

UINT CBaseCtrl::SetEnableMode(UINT mode) {
  enableModeSet_ = true;
  enableMode_ = mode;
  return mode;
}

void CBaseCtrl::AlignTo(CWnd* reference, UINT referenceEdges, UINT ownEdges, BOOL resize, const POINT* offset) {
  if (!reference || !GetSafeHwnd() || !reference->GetSafeHwnd()) return;
  QVGUIAlignWindowTo(GetSafeHwnd(), reference->GetSafeHwnd(), referenceEdges, ownEdges, resize, offset);
}

// Each call stretches from unscaledCopy, so a caller that swaps in a new picture must empty the
// copy first, or the next scaling brings the old image back. The picture is replaced only when
// both the creation and the stretch succeed. The result is 0 on every path.
int CBaseCtrl::ScaleDibToSize(CQV_DIB* unscaledCopy, CQV_DIB* picture, int cx, int cy, BOOL force) {
  if (!unscaledCopy || !picture || !force || picture->IsEmpty()) return 0;
  if (unscaledCopy->IsEmpty()) *unscaledCopy = *picture;
  CQV_DIB scaled;
  if (scaled.Create(cx, cy, unscaledCopy->BitCount()) && unscaledCopy->StretchTo(&scaled, 1)) *picture = scaled;
  return 0;
}

BOOL CBaseCtrl::AttachFromInit(CWnd* parent, UINT id, UINT options, DWORD style, const RECT& rect,
                                UINT moveOption) {
  if (!parent) return FALSE;
  if ((options & 0x1) && !SubclassDlgItem(id, parent)) return FALSE;
  if ((options & 0x2) && !Create("", style, &rect, parent, id)) return FALSE;
  // Create has set the owner already; a control that was only subclassed gets it here, and an
  // owner set earlier is kept.
  if (owner_ == nullptr) owner_ = parent;
  if ((options & moveOption) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CBaseCtrl::Show(int showCommand) {
  return GetSafeHwnd() ? ::ShowWindow(GetSafeHwnd(), showCommand) : FALSE;
}

LRESULT CBaseCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // The dialog hears every key a skinned control gets.
      if (owner_ && owner_->GetSafeHwnd())
        ::SendMessage(owner_->GetSafeHwnd(), msg, wParam, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_NCHITTEST:
      if (TakesMouse()) return HTCLIENT;
      break;
    case WM_ERASEBKGND:
      if (PaintsItself()) return 1;
      break;
    case WM_PAINT:
      if (PaintsItself()) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        PaintControl(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      break;
    case WM_ENABLE:
      // This is also the path when no mode was ever set.
      if (!(enableModeSet_ && (enableMode_ & 1))) return 0;
      break;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

LRESULT CBaseCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Focus and accelerator cues of a skinned control are its own.
  if (msg == WM_UPDATEUISTATE) return 1;
  return CStatic::DefWindowProc(msg, wParam, lParam);
}

}  // namespace rx
