/*
 * Puts skinned scroll bars over the strips that a rich edit's own bars take. InitFromData gets the
 * window first, then sets the skin flags, then makes the bars, and each stage relies on the one
 * before. Scrolling runs in a circle: a skinned bar sends its scroll messages to the rich edit,
 * the rich edit scrolls and reports an update, and SyncBars copies the platform's scroll state
 * back into the bars.
 */
#include "guikit/controls/rich_edit.h"

#include "guikit/framework/toolkit_state.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {
constexpr UINT kAutoUrlDetect = WM_USER + 91;
constexpr DWORD kRequestResize = 0x00040000;
}  // namespace

CQV_RichEditCtrlEx::~CQV_RichEditCtrlEx() = default;

// Without a window the request is dropped, not remembered for later.
void CQV_RichEditCtrlEx::SetAutoUrlDetect(BOOL on) {
  if (GetSafeHwnd()) SendMessage(kAutoUrlDetect, WPARAM(on), 0);
}

BOOL CQV_RichEditCtrlEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window layer registers the rich edit class with the standard controls.
  return CWnd::Create(kRichEditClass, "", style, rect, parent, id);
}

BOOL CQV_RichEditCtrlEx::InitFromData(CWnd* dialog, UINT id, const QVRichEditInitData* init) {
  if (!dialog || !init) return FALSE;
  const BYTE o = init->options;
  if ((o & QVRE_OPT_SUBCLASS) && !SubclassDlgItem(id, dialog)) return FALSE;
  if ((o & QVRE_OPT_CREATE) && !Create(init->style, init->rect, dialog, id)) return FALSE;
  if ((o & QVRE_OPT_MOVEWINDOW) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // A wParam of 0 makes the control take the colour from lParam instead of the system's window
  // colour.
  if ((o & QVRE_OPT_BACKGROUNDCOLOR) && GetSafeHwnd()) SendMessage(EM_SETBKGNDCOLOR, 0, LPARAM(init->background));
  // Must come before the bars: MakeBar reads flags_, and SetSkinFlags drops the bars that exist. A
  // bar that cannot be made does not fail the call.
  if (o & QVRE_OPT_INIT) SetSkinFlags(init->flags, init->barSizes);
  if (o & QVRE_OPT_QVSCROLLBARH) (void)MakeBar(FALSE, init);
  if (o & QVRE_OPT_QVSCROLLBARV) (void)MakeBar(TRUE, init);
  return TRUE;
}

void CQV_RichEditCtrlEx::SetSkinFlags(UINT flags, const int sizes[2]) {
  flags_ = flags;
  if (!GetSafeHwnd()) return;
  // Resizing comes before clipping, because the clip region is worked out from the window's size
  // at that moment.
  if (sizes && (sizes[0] || sizes[1])) QVResizeForScrollBars(this, sizes);
  if (flags_ & QVRE_FLAG_USEQVSCROLLBARS) {
    const RECT none{};
    // With no margins the region is just the client area, so the native bars remain but are not
    // seen.
    QVClipNativeScrollBars(this, 3, &none);
    hBar_.reset();
    vBar_.reset();
    const DWORD mask = DWORD(SendMessage(EM_GETEVENTMASK, 0, 0));
    // The new bits are added to the current mask so that events already asked for keep coming.
    // ENM_UPDATE is what brings the EN_UPDATE that OnChildNotify waits for.
    SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask | ENM_UPDATE | kRequestResize));
  }
}

BOOL CQV_RichEditCtrlEx::MakeBar(BOOL vertical, const QVRichEditInitData* init) {
  const QVRichEditBarInit& b = init->bars[vertical ? 1 : 0];
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  // A bar without its record is not made: nothing would say how it looks.
  if (!(flags_ & QVRE_FLAG_USEQVSCROLLBARS) || !parent || !b.init) return FALSE;
  // Changed below, so the caller's record is copied first.
  QVScrollBarInitData copy = *b.init;
  int id = b.ctrlId;
  if (init->options & QVRE_OPT_CREATEQVSCROLLBARS) {
    RECT w{}, c{};
    ::GetWindowRect(GetSafeHwnd(), &w);
    ::ScreenToClient(parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w.left));
    ::ScreenToClient(parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w.right));
    ::GetClientRect(GetSafeHwnd(), &c);
    copy.mask |= QVSB_OPT_CREATE;
    // The strip between client area and window edge, in the parent's coordinates. For a window
    // from (10, 20) to (210, 120) with a client area of 183 by 83, the vertical bar gets (193, 20)
    // to (210, 103) and the horizontal one (10, 103) to (193, 120).
    copy.rect = vertical ? RECT{w.left + c.right, w.top, w.right, w.top + c.bottom}
                         : RECT{w.left, w.top + c.bottom, w.left + c.right, w.bottom};
    copy.style = b.style | (vertical ? SBS_VERT : 0);
    // The bar's buttons then send messages instead of moving the fader, as the rich edit does the
    // scrolling itself.
    copy.flags |= QVSB_FLAG_NOINTERNALUPDATE;
    id = QVGUIUtils().GetFreeCtrlID(parent->GetSafeHwnd());
  }
  auto bar = std::make_unique<CQV_ScrollBar>();
  if (!bar->InitFromData(parent, UINT(id), &copy)) return FALSE;
  bar->SetOwner(this);  // its scroll messages come to the rich edit
  (vertical ? vBar_ : hBar_) = std::move(bar);
  // Gives the new bar its range and position at once, without waiting for the next update.
  SyncBars();
  return TRUE;
}

void CQV_RichEditCtrlEx::SyncBars() {
  if (!GetSafeHwnd()) return;
  for (int vertical = 0; vertical < 2; ++vertical) {
    CQV_ScrollBar* bar = (vertical ? vBar_ : hBar_).get();
    if (!bar) continue;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Where the platform has no information for a direction, the skinned bar keeps what it shows.
    if (::GetScrollInfo(GetSafeHwnd(), vertical ? SB_VERT : SB_HORZ, &si)) bar->SetScrollInfo(&si, TRUE);
  }
}

BOOL CQV_RichEditCtrlEx::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && (flags_ & QVRE_FLAG_USEQVSCROLLBARS)) SyncBars();
  return CQVGUIAllocer<CRichEditCtrl, 31>::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace rx
