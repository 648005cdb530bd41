#include "guikit/controls/date_time.h"

#include <cstdint>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

BOOL CQV_DateTimeCtrlListenerAccu::BroadcastCreateDropDownButton(CQV_Sender* s, CQV_UniButton* button,
                                                                 const QVButtonInitData* init) {
  return Broadcast<CQV_DateTimeCtrlListener>(
             kQVDTC_CreateDropDownButton,
             [&](CQV_DateTimeCtrlListener* l) { return l->OnCreateDropDownButton(s, button, init) != FALSE; },
             nullptr, kBusy)
             ? TRUE
             : FALSE;
}

BOOL CQV_DateTimeCtrlListenerAccu::BroadcastSubclassSpin(CQV_Sender* s, CQV_SpinButtonCtrl* spin,
                                                         const QVSpinInitData* init) {
  return Broadcast<CQV_DateTimeCtrlListener>(
             kQVDTC_SubclassSpin,
             [&](CQV_DateTimeCtrlListener* l) { return l->OnSubclassSpin(s, spin, init) != FALSE; }, nullptr,
             kBusy)
             ? TRUE
             : FALSE;
}

CQV_DateTimeCtrl::CQV_DateTimeCtrl() {
  button_.AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
}

CQV_DateTimeCtrl::~CQV_DateTimeCtrl() { button_.RemoveListener(static_cast<CQV_UniButtonListener*>(this)); }

BOOL CQV_DateTimeCtrl::InitFromData(const QVDateTimeInitData* init) {
  if (!init) return FALSE;
  const BYTE o = init->options;
  if (!GetSafeHwnd()) {
    RegisterStandardControls();
    if ((o & QVDTC_OPTION_CREATE) && !CreateEx(init->exStyle, kDateTimePickClass, "", init->style, init->rect,
                                               init->parent, init->id))
      return FALSE;
    if ((o & QVDTC_OPTION_SUBCLASS) && !GetSafeHwnd() && !(init->parent && SubclassDlgItem(init->id, init->parent)))
      return FALSE;
  }
  HWND h = GetSafeHwnd();
  if ((o & QVDTC_OPTION_MOVEWINDOW) && h)
    ::SetWindowPos(h, nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (o & QVDTC_OPTION_NONCLIENTEDGE) SetBorder(nullptr, &init->border);
  if (o & QVDTC_OPTION_INIT) CreateSubControls(init->flags, init->dropDown, init->spin);
  if (o & QVDTC_OPTION_SETFONT) SetFont(&init->font, FALSE);
  if (o & QVDTC_OPTION_BACKGROUND) (void)SetBackground(init->background, &init->backgroundDraw);
  return TRUE;
}

RECT CQV_DateTimeCtrl::ArrowArea() const {
  RECT c{};
  ::GetClientRect(GetSafeHwnd(), &c);
  return RECT{c.right - ::GetSystemMetrics(SM_CXVSCROLL), c.top, c.right, c.bottom};
}

BOOL CQV_DateTimeCtrl::CreateSubControls(UINT flags, const QVButtonInitData* buttonInit,
                                         const QVSpinInitData* spinInit) {
  flags_ = flags;
  HWND h = GetSafeHwnd();
  if (!h) return TRUE;
  CQV_Sender sender(this, reinterpret_cast<void*>(static_cast<uintptr_t>(GetDlgCtrlID())));
  if ((flags_ & QVDTC_FLAG_CUSTOMDROPDOWN) && !button_.GetSafeHwnd()) {
    const DWORD style = kQVDTCDropDownStyle | (::IsWindowEnabled(h) ? 0 : WS_DISABLED);
    const RECT arrow = ArrowArea();
    if (button_.Create("", style, &arrow, this, kQVDTCDropDownId)) {
      if (!BroadcastCreateDropDownButton(&sender, &button_, buttonInit) && buttonInit) {
        // The button exists already: the record styles it, it does not make
        // or take over another window.
        QVButtonInitData applied = *buttonInit;
        applied.options &= ~UINT(QVB_OPT_CREATE | QVB_OPT_SUBCLASS);
        (void)button_.Setup(this, kQVDTCDropDownId, &applied);
      }
    }
    ModifyStyle(0, WS_CLIPCHILDREN);
  }
  if ((flags_ & QVDTC_FLAG_CUSTOMSPIN) && !spin_.GetSafeHwnd()) {
    // The picker's up-down control, present only with DTS_UPDOWN: its first
    // child of its own, not the drop-down button made above.
    HWND upDown = (::GetWindowLongPtr(h, GWL_STYLE) & DTS_UPDOWN) ? ::GetWindow(h, GW_CHILD) : nullptr;
    if (upDown && upDown == button_.GetSafeHwnd()) upDown = ::GetWindow(upDown, GW_HWNDNEXT);
    if (upDown && spin_.SubclassWindow(upDown)) {
      if (!BroadcastSubclassSpin(&sender, &spin_, spinInit) && spinInit) {
        // Taken over already: the record's subclass and create steps would
        // look for or make another window.
        QVSpinInitData applied = *spinInit;
        applied.options &= BYTE(~(QVSP_OPT_SUBCLASS | QVSP_OPT_CREATE));
        (void)spin_.InitFromData(this, UINT(spin_.GetDlgCtrlID()), &applied);
      }
    }
  }
  return TRUE;
}

void CQV_DateTimeCtrl::SetFont(const LOGFONT* font, BOOL redraw) {
  font_.DeleteObject();
  if (!font || !font_.CreateFontIndirect(font)) return;
  if (GetSafeHwnd()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font_)), redraw);
}

BOOL CQV_DateTimeCtrl::SetBackground(const CQV_DIB* picture, const QVGenericDrawInfo* drawing) {
  if (!picture || picture->IsEmpty()) return FALSE;
  const QVGenericDrawInfo d = drawing ? *drawing : QVGenericDrawInfo{};
  CQV_DIB copy;
  if (!copy.CopySection(*picture, d.source)) return FALSE;
  drawing_ = d;
  background_ = copy;
  if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  return TRUE;
}

void CQV_DateTimeCtrl::SetBorder(RECT* oldOut, const RECT* border) {
  const RECT old = border_;
  if (oldOut) *oldOut = old;
  if (border) border_ = *border;
  HWND h = GetSafeHwnd();
  if (!h) return;
  const bool changed = old.left != border_.left || old.top != border_.top || old.right != border_.right ||
                       old.bottom != border_.bottom;
  if (::GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  else if (changed)
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CQV_DateTimeCtrl::DrawBackground(CDC* dc, const RECT* dest, const RECT* margins) {
  if (background_.IsEmpty() || !dc || !dest) return FALSE;
  const RECT m = margins ? *margins : RECT{};
  QVGenericDrawInfo d = drawing_;
  d.source = RECT{m.left, m.top, background_.Width() - m.right, background_.Height() - m.bottom};
  if (d.source.right <= d.source.left || d.source.bottom <= d.source.top) return FALSE;
  background_.DrawDescription(dc->GetSafeHdc(), *dest, d);
  return TRUE;
}

void CQV_DateTimeCtrl::ForwardToPicker(UINT msg, UINT keys, const POINT* p) {
  if (!GetSafeHwnd()) return;
  const RECT arrow = ArrowArea();
  const POINT q{(p ? p->x : 0) + arrow.left, (p ? p->y : 0) + arrow.top};
  SendMessage(msg, keys, MAKELPARAM(q.x, q.y));
}

void CQV_DateTimeCtrl::OnButtonDown(CQV_Sender*, UINT keys, POINT* p) { ForwardToPicker(WM_LBUTTONDOWN, keys, p); }
void CQV_DateTimeCtrl::OnButtonUp(CQV_Sender*, UINT keys, POINT* p) { ForwardToPicker(WM_LBUTTONUP, keys, p); }

void CQV_DateTimeCtrl::PaintBorder() {
  HWND h = GetSafeHwnd();
  RECT w{};
  ::GetWindowRect(h, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  HDC dc = ::GetWindowDC(h);
  if (!dc) return;
  ::ExcludeClipRect(dc, border_.left, border_.top, width - border_.right, height - border_.bottom);
  QVGenericDrawInfo whole = drawing_;
  whole.source = RECT{0, 0, background_.Width(), background_.Height()};
  background_.DrawDescription(dc, RECT{0, 0, width, height}, whole);
  ::ReleaseDC(h, dc);
}

LRESULT CQV_DateTimeCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  using Base = CQVGUIAllocer<CDateTimeCtrl, 15>;
  const bool hasBorder = border_.left || border_.top || border_.right || border_.bottom;
  switch (msg) {
    case WM_ERASEBKGND:
      if (!background_.IsEmpty()) {
        RECT client{};
        ::GetClientRect(GetSafeHwnd(), &client);
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        DrawBackground(dc, &client, &border_);
        return TRUE;
      }
      break;
    case WM_NCCALCSIZE:
      if (hasBorder && lParam) {
        auto* r = reinterpret_cast<RECT*>(lParam);
        r->left += border_.left;
        r->top += border_.top;
        r->right -= border_.right;
        r->bottom -= border_.bottom;
      }
      break;
    case WM_NCPAINT:
      if (hasBorder && !background_.IsEmpty()) PaintBorder();
      break;
    case WM_ENABLE: {
      const LRESULT r = Base::WindowProc(msg, wParam, lParam);
      if ((flags_ & QVDTC_FLAG_CUSTOMDROPDOWN) && button_.GetSafeHwnd()) button_.EnableWindow(BOOL(wParam));
      return r;
    }
    default:
      break;
  }
  return Base::WindowProc(msg, wParam, lParam);
}

BOOL CQV_DateTimeCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The parent decides the colours: the picker adds no brush of its own.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return FALSE;
  return CQVGUIAllocer<CDateTimeCtrl, 15>::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace rx
