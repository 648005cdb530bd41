/*
 * Replaces a platform scroll bar by separate sub-controls, two buttons, a fader and two labels,
 * that stand beside it in the same parent. The platform bar is hidden but still holds range, page
 * and position. SetScrollInfo carries that state to the fader; presses and drags come back through
 * the listener callbacks, which send scroll messages to the owner or parent and then tell the
 * bar's own listeners. A vertical bar is mirrored on the way, because the fader's maximum is at
 * the top. SetFlags must run before sub-controls are made, since it destroys them.
 */
#include "guikit/controls/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "guikit/framework/toolkit_state.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

// Does nothing for a null control or one without a window, so callers need not check whether a
// window was made.
void Place(CWnd* wnd, int x, int y, int width, int height) {
  if (wnd && wnd->GetSafeHwnd())
    ::SetWindowPos(wnd->GetSafeHwnd(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window is destroyed while the object is still whole, so the messages sent during its
// destruction still reach the control's own class.
template <class Control>
void DestroyOne(std::unique_ptr<Control>& p) {
  if (p && p->GetSafeHwnd()) p->DestroyWindow();
  p.reset();
}

// A sub-control's own record, copied so that the caller's stays as it was
// (null: the control's defaults); told to make its window from the bar's
// description when the bar creates its sub-controls.
template <class Record>
Record SubRecord(const QVScrollBarSubControlData& sub, bool create, UINT createBits) {
  // The record arrives as an untyped pointer, so the caller has to name the Record type that
  // belongs to the sub-control's kind.
  Record data = sub.init ? *static_cast<const Record*>(sub.init) : Record{};
  if (create) {
    data.options |= createBits;
    data.style = sub.style;
    data.exStyle = sub.exStyle;
    data.rect = sub.rect;
  }
  return data;
}

}  // namespace

// Done in the body, while the bar is still whole: the buttons and the fader hold it as their
// listener.
CQV_ScrollBar::~CQV_ScrollBar() { DestroySubControls(QVSB_SUB_ALL); }

// One SCROLLINFO is handed to the listeners in turn, so what one of them writes into it the next
// one sees.
void CQV_ScrollBarListenerAccu::BroadcastScrollBarButton(CQV_Sender* s, SCROLLINFO* info, BOOL lessButton) {
  Broadcast<CQV_ScrollBarListener>(0x1, [&](CQV_ScrollBarListener* l) {
    l->OnScrollBarButton(s, info, lessButton);
    return false;
  });
}

void CQV_ScrollBarListenerAccu::BroadcastScrollBarMoved(CQV_Sender* s, SCROLLINFO* info) {
  Broadcast<CQV_ScrollBarListener>(0x2, [&](CQV_ScrollBarListener* l) {
    l->OnScrollBarMoved(s, info);
    return false;
  });
}

BOOL CQV_ScrollBar::InitFromData(CWnd* dialog, UINT id, const QVScrollBarInitData* init) {
  if (!dialog || !init) return FALSE;
  const UINT m = init->mask;
  if ((m & QVSB_OPT_SUBCLASS) && !SubclassDlgItem(id, dialog)) return FALSE;
  if ((m & QVSB_OPT_CREATE) && !Create(init->style, init->rect, dialog, id)) return FALSE;
  if ((m & QVSB_OPT_MOVEWINDOW) && GetSafeHwnd())
    Place(this, init->rect.left, init->rect.top, W(init->rect), H(init->rect));
  // Has to precede the loop below, as setting the flags of a skinned bar destroys its
  // sub-controls.
  if (m & QVSB_OPT_INIT) SetFlags(init->flags);

  const bool createWindows = (m & QVSB_OPT_CREATEQVCONTROLS) != 0;
  struct Step {
    UINT bit;
    int kind;
  };
  // The order matters: the fader is fitted between the buttons' edges and the labels are put next
  // to the buttons, so the buttons must have their windows first.
  static constexpr Step kSteps[] = {{QVSB_OPT_BUTTONLESS, QVSB_SUB_BUTTONLESS},
                                    {QVSB_OPT_BUTTONMORE, QVSB_SUB_BUTTONMORE},
                                    {QVSB_OPT_FADERSCROLL, QVSB_SUB_FADER},
                                    {QVSB_OPT_STATICLESS, QVSB_SUB_STATICLESS},
                                    {QVSB_OPT_STATICMORE, QVSB_SUB_STATICMORE}};
  for (const Step& step : kSteps) {
    if (!(m & step.bit)) continue;
    const QVScrollBarSubControlData& sub = init->sub[step.kind - 1];
    int ctrlId = sub.ctrlId;
    // Asked anew for each sub-control, as the ones made before it have taken their ids by then.
    if (createWindows) ctrlId = QVGUIUtils().GetFreeCtrlID(dialog->GetSafeHwnd());
    switch (step.kind) {
      case QVSB_SUB_BUTTONLESS:
      case QVSB_SUB_BUTTONMORE: {
        const auto data = SubRecord<QVButtonInitData>(sub, createWindows, QVB_OPT_CREATE | QVB_OPT_MOVEWINDOW |
                                                                                   QVB_OPT_STYLEEX);
        CreateSubControl(step.kind, ctrlId, &data, &sub.offset);
        break;
      }
      case QVSB_SUB_FADER: {
        auto data = SubRecord<QVFaderInitData>(sub, createWindows,
                                               QVF_OPT_CREATE | QVF_OPT_MOVEWINDOW | QVF_OPT_STYLEEX | QVF_OPT_INIT);
        if (createWindows) {
          // A start state of 0 to 100 with the thumb in the middle, which holds until
          // SetScrollInfo brings the real range.
          data.maximum = 100;
          data.defaultValue = 50;
          data.position = 50;
          data.flags |= QVF_NO_DEFAULT_VALUE_VIA_DBL_CLICK;
        }
        CreateSubControl(step.kind, ctrlId, &data, &sub.offset);
        break;
      }
      default: {
        const auto data = SubRecord<QVStaticInitData>(sub, createWindows, QVS_OPT_CREATE | QVS_OPT_MOVEWINDOW |
                                                                                   QVS_OPT_STYLEEX);
        CreateSubControl(step.kind, ctrlId, &data, &sub.offset);
        break;
      }
    }
  }
  return TRUE;
}

// A bar without a window counts as horizontal.
bool CQV_ScrollBar::Vertical() const {
  return GetSafeHwnd() && (::GetWindowLongPtr(GetSafeHwnd(), GWL_STYLE) & SBS_VERT) != 0;
}

void CQV_ScrollBar::SetFlags(UINT flags) {
  flags_ = flags;
  if (GetSafeHwnd()) {
    // With both direction flags set, vertical wins because it is applied last; with neither, the
    // window keeps the style it has.
    if (flags & QVSB_FLAG_HORIZONTAL) ModifyStyle(SBS_VERT, 0);
    if (flags & QVSB_FLAG_VERTICAL) ModifyStyle(0, SBS_VERT);
  }
  if (!Skinned()) return;
  // The platform bar only keeps the state from now on; the command it was
  // shown with stays for the sub-controls.
  if (GetSafeHwnd()) ::ShowWindow(GetSafeHwnd(), SW_HIDE);
  DestroySubControls(QVSB_SUB_ALL);
  // The reference point from which the next WM_MOVE works out how far to shift the sub-controls.
  lastPosition_ = PositionInParent();
}

// Converts to the client coordinates of the bar's parent, whichever window is passed. That suits
// the sub-controls because they are the bar's siblings. A null or windowless argument gives an
// empty rectangle at the origin.
RECT CQV_ScrollBar::RectInParent(const CWnd* wnd) const {
  RECT r{};
  if (!wnd || !wnd->GetSafeHwnd()) return r;
  ::GetWindowRect(wnd->GetSafeHwnd(), &r);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return r;
}

POINT CQV_ScrollBar::PositionInParent() const {
  // The pair -1, -1 stands for an unknown position, and the WM_MOVE handling tests for it.
  if (!GetSafeHwnd() || !GetParent()) return POINT{-1, -1};
  const RECT r = RectInParent(this);
  return POINT{r.left, r.top};
}

CWnd* CQV_ScrollBar::Sub(int kind) const {
  switch (kind) {
    case QVSB_SUB_BUTTONLESS: return less_.get();
    case QVSB_SUB_BUTTONMORE: return more_.get();
    case QVSB_SUB_FADER: return fader_.get();
    case QVSB_SUB_STATICLESS: return lessLabel_.get();
    case QVSB_SUB_STATICMORE: return moreLabel_.get();
    default: return nullptr;
  }
}

// With create set this makes the object only; its window comes from CreateSubControl. An existing
// object is returned even if it has no window.
CWnd* CQV_ScrollBar::GetSubControl(int kind, BOOL create) {
  if (CWnd* existing = Sub(kind); existing || !create) return existing;
  // The bar hears its buttons and its fader from the moment they exist.
  switch (kind) {
    case QVSB_SUB_BUTTONLESS:
      less_ = std::make_unique<CQV_UniButton>();
      less_->AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
      break;
    case QVSB_SUB_BUTTONMORE:
      more_ = std::make_unique<CQV_UniButton>();
      more_->AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
      break;
    case QVSB_SUB_FADER:
      fader_ = std::make_unique<CQV_Fader>();
      fader_->AddListener(static_cast<CQV_FaderListener*>(this), 0);
      break;
    case QVSB_SUB_STATICLESS: lessLabel_ = std::make_unique<CQV_Static>(); break;
    case QVSB_SUB_STATICMORE: moreLabel_ = std::make_unique<CQV_Static>(); break;
    default: return nullptr;
  }
  return Sub(kind);
}

void CQV_ScrollBar::DestroySubControls(int kind) {
  if (kind == QVSB_SUB_ALL || kind == QVSB_SUB_BUTTONLESS) DestroyOne(less_);
  if (kind == QVSB_SUB_ALL || kind == QVSB_SUB_BUTTONMORE) DestroyOne(more_);
  if (kind == QVSB_SUB_ALL || kind == QVSB_SUB_FADER) DestroyOne(fader_);
  if (kind == QVSB_SUB_ALL || kind == QVSB_SUB_STATICLESS) DestroyOne(lessLabel_);
  if (kind == QVSB_SUB_ALL || kind == QVSB_SUB_STATICMORE) DestroyOne(moreLabel_);
  // Worked out again from the sub-controls that are left, since removing one kind may leave others
  // showing.
  subControlsVisible_ = FALSE;
  for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k)
    if (CWnd* s = Sub(k); s && s->GetSafeHwnd() && s->IsWindowVisible()) subControlsVisible_ = TRUE;
}

// Replaces the sub-control of this kind and places it relative to the bar. The init pointer must
// be the record type of the kind: button, fader or static. Without a skinned bar, a window or a
// parent, or with an unknown kind, nothing happens and an existing sub-control stays.
void CQV_ScrollBar::CreateSubControl(int kind, int ctrlId, const void* init, const RECT* offset) {
  if (!Skinned() || !GetSafeHwnd() || kind < QVSB_SUB_BUTTONLESS || kind > QVSB_SUB_STATICMORE) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  const RECT bar = RectInParent(this);
  const RECT off = offset ? *offset : RECT{};
  const bool vertical = Vertical();
  DestroySubControls(kind);

  if (kind == QVSB_SUB_FADER) {
    // Between the buttons' facing edges, as thick as the bar.
    RECT r = bar;
    // A missing button leaves the bar's own edge as the limit. For a horizontal bar from 0 to 200
    // with buttons 17 wide, the fader runs from 17 to 183.
    if (less_ && less_->GetSafeHwnd()) {
      const RECT b = RectInParent(less_.get());
      (vertical ? r.top : r.left) = vertical ? b.bottom : b.right;
    }
    if (more_ && more_->GetSafeHwnd()) {
      const RECT b = RectInParent(more_.get());
      (vertical ? r.bottom : r.right) = vertical ? b.top : b.left;
    }
    // Here the offset moves each of the four edges by itself, so a right value of -5 shortens the
    // fader by 5. For buttons and labels below, only left and top count, as a shift.
    r.left += off.left;
    r.top += off.top;
    r.right += off.right;
    r.bottom += off.bottom;
    // No room between the buttons means no fader; the earlier one is already gone.
    if ((vertical ? H(r) : W(r)) <= 0) return;
    QVFaderInitData data = init ? *static_cast<const QVFaderInitData*>(init) : QVFaderInitData{};
    // The fader runs the bar's way, and it always learns its owner: without
    // one it would tell nobody of a change, the bar included.
    data.options |= QVF_OPT_INIT;
    data.flags = vertical ? (data.flags & ~QVF_HORIZONTAL) : (data.flags | QVF_HORIZONTAL);
    if (flags_ & QVSB_FLAG_NO_QVCONTROL_MESSAGES) data.flags |= QVF_DISABLE_MESSAGES;
    auto* fader = static_cast<CQV_Fader*>(GetSubControl(kind, TRUE));
    fader->InitFromData(parent, UINT(ctrlId), &data);
    // Overrides the rectangle in the record, which may have served only to create the window.
    Place(fader, r.left, r.top, W(r), H(r));
    return;
  }

  CWnd* made = nullptr;
  if (kind == QVSB_SUB_BUTTONLESS || kind == QVSB_SUB_BUTTONMORE) {
    const QVButtonInitData data = init ? *static_cast<const QVButtonInitData*>(init) : QVButtonInitData{};
    auto* button = static_cast<CQV_UniButton*>(GetSubControl(kind, TRUE));
    button->Setup(parent, UINT(ctrlId), &data);
    made = button;
  } else {
    const QVStaticInitData data = init ? *static_cast<const QVStaticInitData*>(init) : QVStaticInitData{};
    auto* label = static_cast<CQV_Static*>(GetSubControl(kind, TRUE));
    label->Setup(parent, UINT(ctrlId), &data);
    made = label;
  }
  if (!made->GetSafeHwnd()) return;
  // Read after the window exists: buttons and labels keep the size they came with, and only their
  // position is worked out here. A more button 17 high on a vertical bar from 0 to 200 goes to
  // 183.
  const RECT own = RectInParent(made);
  const int w = W(own), h = H(own);
  POINT at{bar.left, bar.top};
  switch (kind) {
    case QVSB_SUB_BUTTONMORE:
      at = vertical ? POINT{bar.left, bar.bottom - h} : POINT{bar.right - w, bar.top};
      break;
    case QVSB_SUB_STATICLESS: {
      // Just before the less button, or before the bar without one.
      const RECT ref = less_ && less_->GetSafeHwnd() ? RectInParent(less_.get()) : bar;
      at = vertical ? POINT{bar.left, ref.top - h} : POINT{ref.left - w, bar.top};
      break;
    }
    case QVSB_SUB_STATICMORE: {
      const RECT ref = more_ && more_->GetSafeHwnd() ? RectInParent(more_.get()) : bar;
      at = vertical ? POINT{bar.left, ref.bottom} : POINT{ref.right, bar.top};
      break;
    }
    default:
      break;
  }
  Place(made, at.x + off.left, at.y + off.top, w, h);
  if (made->IsWindowVisible()) subControlsVisible_ = TRUE;
}

BOOL CQV_ScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
  if (!info) return FALSE;
  const BOOL result = CScrollBar::SetScrollInfo(info, redraw);
  if (!Skinned() || !fader_) return result;
  // The platform bar's state after the call: fields outside the caller's
  // mask keep their values, and the bar has put a page beyond the range
  // and a position beyond the ends right.
  SCROLLINFO now{};
  now.cbSize = sizeof now;
  // The base class is named to read the platform bar's own state; the override would write the
  // fader's old position into nTrackPos.
  if (!CScrollBar::GetScrollInfo(&now, SIF_ALL)) return result;
  // Counted in 64 bits, because the span from the lowest to the highest int does not fit into an
  // int.
  const long long range = static_cast<long long>(now.nMax) - now.nMin + 1;
  // A page of 0 scrolls like a page of 1: the last position is nMax, and
  // the fader must not reach one beyond it.
  const long long page = std::max<long long>(now.nPage, 1);
  // The last position that still fills a page. Range 0 to 99 with page 10 gives 90; a page larger
  // than the range gives nMin, which leaves nothing to scroll.
  const int top = int(std::max<long long>(now.nMin, static_cast<long long>(now.nMax) - page + 1));
  fader_->SetRange(now.nMin, top, int(now.nMin + (static_cast<long long>(top) - now.nMin) / 2));
  // Upside down for a vertical bar: the scroll minimum is the fader's top,
  // which is its maximum.
  fader_->SetPosEx(Vertical() ? now.nMin + top - now.nPos : now.nPos, FALSE, FALSE);
  if (now.nPage != 0 && range > 0) {
    // For page 10 in a range of 100 the thumb takes 10 percent. With a page of 0 the thumb keeps
    // its size.
    SetThumbPercent(float(double(now.nPage) * 100.0 / double(range)));
    fader_->SetPageSize(int(now.nPage));
  }
  return result;
}

BOOL CQV_ScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) {
  if (!info) return FALSE;
  const BOOL result = CScrollBar::GetScrollInfo(info, mask);
  if (Skinned() && fader_) {
    const int pos = fader_->GetPos();
    // The hidden platform bar is not the one being dragged, so the track position comes from the
    // fader, mirrored back for a vertical bar: 0 + 90 - 70 gives 20. It is filled in whatever the
    // mask asks for, while nPos stays the platform bar's.
    info->nTrackPos = Vertical() ? fader_->GetMin() + fader_->GetMax() - pos : pos;
  }
  return result;
}

void CQV_ScrollBar::SetThumbPercent(float percent) {
  if (fader_) fader_->SetThumbSizePercent(percent);
  if (flags_ & QVSB_FLAG_DYNAMICHIDE) {
    // A page that shows everything leaves nothing to scroll: no bar at all.
    // Coming back, the sub-controls take the command the bar was last
    // shown with.
    ApplyShowCommand(percent >= 100.0f ? SW_HIDE : showCommand_);
  }
  if (fader_ && fader_->GetSafeHwnd()) fader_->Invalidate(TRUE);
}

void CQV_ScrollBar::ApplyShowCommand(int showCommand) {
  subControlsVisible_ = FALSE;
  for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k) {
    CWnd* s = Sub(k);
    if (!s || !s->GetSafeHwnd()) continue;
    ::ShowWindow(s->GetSafeHwnd(), showCommand);
    // Asked of the window, not taken from the command: IsWindowVisible is also false while a
    // parent is hidden, so a shown sub-control in a hidden dialog does not count as visible.
    if (s->IsWindowVisible()) subControlsVisible_ = TRUE;
  }
}

int CQV_ScrollBar::ShowScrollBar(int showCommand) {
  const int previous = showCommand_;
  // Remembered before anything is shown, because dynamic hiding uses it to bring the sub-controls
  // back. The previous command is returned.
  showCommand_ = showCommand;
  if (!Skinned()) {
    if (GetSafeHwnd()) ::ShowWindow(GetSafeHwnd(), showCommand);
    return previous;
  }
  ApplyShowCommand(showCommand);
  return previous;
}

BOOL CQV_ScrollBar::IsVisible() const {
  // The platform window of a skinned bar is hidden, so its own visibility would say nothing about
  // what the user sees.
  if (Skinned()) return subControlsVisible_;
  return GetSafeHwnd() && IsWindowVisible() ? TRUE : FALSE;
}

POINT CQV_ScrollBar::SetLineSteps(POINT steps) {
  const POINT old = lineSteps_;
  lineSteps_ = steps;
  return old;
}

// The owner set for the bar takes precedence over the parent; the rich edit uses this to hear its
// own bars.
CWnd* CQV_ScrollBar::MessageTarget() const { return owner_ ? owner_ : GetParent(); }

void CQV_ScrollBar::SendScroll(WORD code, WORD pos) {
  CWnd* target = MessageTarget();
  if (!target || !target->GetSafeHwnd()) return;
  // The message carries the position in 16 bits, so 70000 arrives as 4464. The bar's window in
  // lParam tells the receiver which bar is scrolling.
  target->SendMessage(Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// One press of a button. With internal updating the fader is moved by the line step and its report
// comes back through OnFaderChanged. With QVSB_FLAG_NOINTERNALUPDATE the fader stays put and the
// target gets a line message, from which it is expected to scroll and set the new position itself.
void CQV_ScrollBar::ButtonStep(bool less) {
  const bool internal = !(flags_ & QVSB_FLAG_NOINTERNALUPDATE);
  CQV_Fader* f = fader_.get();
  if (Vertical()) {
    // The fader's maximum is the top: the less button raises it.
    if (less) {
      if (!internal) {
        // At the top there is no line left to go, so no message is sent. Without a fader the end
        // is unknown and the message goes out.
        if ((!f || f->GetPos() < f->GetMax()) && MessagesAllowed()) SendScroll(SB_LINEUP, 0);
      } else if (f) {
        f->SetPosEx(f->GetPos() + lineSteps_.y, TRUE, FALSE);
      }
    } else {
      if (!internal) {
        if ((!f || f->GetPos() > f->GetMin()) && MessagesAllowed()) SendScroll(SB_LINEDOWN, 0);
      } else if (f) {
        f->SetPosEx(f->GetPos() - lineSteps_.y, TRUE, FALSE);
      }
    }
  } else if (less) {
    if (!internal) {
      if (MessagesAllowed()) SendScroll(SB_LINELEFT, 0);
    } else if (f) {
      f->SetPosEx(f->GetPos() - lineSteps_.x, TRUE, FALSE);
    }
  } else {
    if (!internal) {
      if ((!f || f->GetPos() < f->GetMax()) && MessagesAllowed()) SendScroll(SB_LINERIGHT, 0);
    } else if (f) {
      f->SetPosEx(f->GetPos() + lineSteps_.x, TRUE, FALSE);
    }
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // Read after the step, so nTrackPos has the fader's position as it is now. The listeners are
  // told even when the step moved nothing or messages are not allowed.
  GetScrollInfo(&info, SIF_ALL);
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(GetSafeHwnd() ? GetDlgCtrlID() : 0)));
  BroadcastScrollBarButton(&sender, &info, less ? TRUE : FALSE);
}

void CQV_ScrollBar::OnButtonDown(CQV_Sender* sender, UINT, POINT*) {
  if (!sender) return;
  // The source's address tells which button was pressed, as both report to this one method.
  if (sender->Source() == static_cast<void*>(less_.get())) ButtonStep(true);
  if (sender->Source() == static_cast<void*>(more_.get())) ButtonStep(false);
}

// Windows reports the second of two quick presses as a double click, so it counts as a further
// step; otherwise fast clicking would lose steps.
void CQV_ScrollBar::OnButtonDblClk(CQV_Sender* sender, UINT keys, POINT* p) { OnButtonDown(sender, keys, p); }

void CQV_ScrollBar::OnFaderChanged(CQV_Sender* sender, int value, BOOL) {
  if (!fader_ || !sender || sender->Source() != static_cast<void*>(fader_.get())) return;
  const int pos = Vertical() ? fader_->GetMin() + fader_->GetMax() - value : value;
  // Whatever the fader reported (tracking, an end), the parent hears the
  // position, on every step of a drag too.
  if (MessagesAllowed()) SendScroll(SB_THUMBPOSITION, WORD(pos));
  // Follows the message, so a receiver that reads the platform bar inside its handler still finds
  // the old nPos. The base call brings the platform bar into line without setting the fader again.
  CScrollBar::SetScrollPos(pos, TRUE);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  GetScrollInfo(&info, SIF_ALL);
  CQV_Sender own(this, reinterpret_cast<void*>(intptr_t(GetSafeHwnd() ? GetDlgCtrlID() : 0)));
  BroadcastScrollBarMoved(&own, &info);
}

BOOL CQV_ScrollBar::OnFaderPageQuery(CQV_Sender* sender, int step) {
  if (!fader_ || !sender || sender->Source() != static_cast<void*>(fader_.get())) return TRUE;
  // When the bar updates itself, or may not send messages, the fader takes its own page step and
  // OnFaderChanged reports the result.
  if (!(flags_ & QVSB_FLAG_NOINTERNALUPDATE) || !MessagesAllowed()) return TRUE;
  // The owner scrolls itself: it gets the page message and the fader stays
  // put. At an end nothing is sent and the fader's own clamped step goes on.
  const int pos = fader_->GetPos();
  WORD code = 0;
  if (Vertical()) {
    // A falling fader value means moving down on a vertical bar: a step of -10 from fader position
    // 70 in 0 to 90, scroll position 20, sends a page down.
    if (step < 1) {
      if (pos <= fader_->GetMin()) return TRUE;
      code = SB_PAGEDOWN;
    } else {
      if (pos >= fader_->GetMax()) return TRUE;
      code = SB_PAGEUP;
    }
  } else if (step < 0) {
    code = SB_PAGELEFT;
  } else {
    if (pos >= fader_->GetMax()) return TRUE;
    code = SB_PAGERIGHT;
  }
  SendScroll(code, 0);
  return FALSE;
}

LRESULT CQV_ScrollBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOVE && Skinned()) {
    const POINT now = PositionInParent();
    // With no earlier position known there is no distance to shift by, so the new one is just
    // recorded.
    if (lastPosition_.x != -1 || lastPosition_.y != -1) {
      const int dx = now.x - lastPosition_.x, dy = now.y - lastPosition_.y;
      for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k) {
        CWnd* s = Sub(k);
        if (!s || !s->GetSafeHwnd()) continue;
        // The sub-controls are siblings of the bar and do not move with it. Shifting each by the
        // bar's own distance keeps the offsets they were created with.
        const RECT r = RectInParent(s);
        Place(s, r.left + dx, r.top + dy, W(r), H(r));
      }
    }
    lastPosition_ = now;
  } else if (msg == WM_SIZE && Skinned() && less_ && more_ && fader_ && less_->GetSafeHwnd() &&
             more_->GetSafeHwnd() && fader_->GetSafeHwnd()) {
    // The less button and the fader's start stay where they are; the fader's length and the more
    // button follow the new size. A vertical bar at 0 that grows to 300 with buttons 17 high gets
    // a fader of 266 and its more button at 283.
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    const RECT bar = RectInParent(this);
    const RECT lessRect = RectInParent(less_.get());
    const RECT moreRect = RectInParent(more_.get());
    const RECT faderRect = RectInParent(fader_.get());
    if (Vertical()) {
      Place(fader_.get(), faderRect.left, faderRect.top, W(faderRect), H(client) - H(lessRect) - H(moreRect));
      Place(more_.get(), moreRect.left, bar.bottom - H(moreRect), W(moreRect), H(moreRect));
    } else {
      Place(fader_.get(), faderRect.left, faderRect.top, W(client) - W(lessRect) - W(moreRect), H(faderRect));
      Place(more_.get(), bar.right - W(moreRect), moreRect.top, W(moreRect), H(moreRect));
    }
    // Setting the same percentage again repaints the fader at its new length and applies dynamic
    // hiding once more. A negative percentage is left alone.
    if (fader_->GetThumbSizePercent() >= 0) SetThumbPercent(fader_->GetThumbSizePercent());
  }
  return CQVGUIAllocer<CScrollBar, 19>::WindowProc(msg, wParam, lParam);
}

// Hides native scroll bars by giving the window a region that leaves them out. The values 0 and 3
// hold top and bottom to the client area, which cuts off a horizontal bar; 1 and 3 do the same for
// left and right and a vertical bar. Sides not held this way reach beyond the client area by their
// margin.
void QVClipNativeScrollBars(CWnd* wnd, int which, const RECT* margins) {
  if (!wnd || !wnd->GetSafeHwnd()) return;
  HWND hwnd = wnd->GetSafeHwnd();
  RECT client{}, window{};
  ::GetClientRect(hwnd, &client);
  ::GetWindowRect(hwnd, &window);
  // The client area in window coordinates, where a region lives.
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  ::OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  const RECT m = margins ? *margins : RECT{};
  RECT r{client.left - m.left, client.top - m.top, client.right + m.right, client.bottom + m.bottom};
  if (which == 0 || which == 3) {
    r.top = client.top;
    r.bottom = client.bottom;
  }
  if (which == 1 || which == 3) {
    r.left = client.left;
    r.right = client.right;
  }
  // The system owns the region once it is set, so it must not be deleted or used again here.
  wnd->SetWindowRgn(::CreateRectRgn(r.left, r.top, r.right, r.bottom), TRUE);
}

// Sizes the window so that its client area plus a bar of the given size fills the old window
// extent. For a window 200 wide with a client area of 183 and a bar of 12, the width becomes 400 -
// 183 - 12 = 205; the client area is then 188, and 188 + 12 is 200 again. A size of 0 leaves that
// direction unchanged.
void QVResizeForScrollBars(CWnd* wnd, const int sizes[2]) {
  if (!wnd || !wnd->GetSafeHwnd() || !sizes) return;
  HWND hwnd = wnd->GetSafeHwnd();
  RECT client{}, window{};
  ::GetClientRect(hwnd, &client);
  ::GetWindowRect(hwnd, &window);
  const int width = sizes[0] != 0 ? 2 * W(window) - W(client) - sizes[0] : W(window);
  const int height = sizes[1] != 0 ? 2 * H(window) - H(client) - sizes[1] : H(window);
  ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace rx
