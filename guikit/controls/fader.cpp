/*
 * Runs a slider control that turns mouse, wheel, timer and trackbar messages into an integer
 * position, paints it and reports changes. WindowProc hands input to the press, drag, page and
 * shuttle methods; they change pos_ through SetPosition or SetPosEx, and NotifyChange passes the
 * result to the owner window, observers and listeners. Drawing and hit testing work on
 * thumbPixel_, so CalcTrack and then ValueToPixel must run before either uses it. With
 * QVF_ZALVO_FADER a popup takes over during a press on the thumb: the pointer then sets a speed,
 * and timer ticks move the value.
 */
#include "guikit/controls/fader.h"

#include <algorithm>
#include <cmath>

#include "guikit/controls/control_defaults.h"
#include "guikit/controls/fader_value_popup.h"
#include "guikit/controls/gdi_helpers.h"
#include "guikit/framework/beauty_dialog.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
// GetKeyState gives the key state that belongs to the message being handled, with the top bit set
// while the key is down.
bool ShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

// ---- listener registry ---------------------------------------------------------

void CQV_FaderListenerAccu::FaderChanged(CQV_Sender* s, int value, BOOL sentAsHScroll) {
  // The senders below each pass their own event bit to Broadcast. Plain notices expect no answer,
  // so the lambda returns false and the result is dropped.
  Broadcast<CQV_FaderListener>(
      0x1, [&](CQV_FaderListener* l) { l->OnFaderChanged(s, value, sentAsHScroll); return false; }, nullptr, kBusy);
}

void CQV_FaderListenerAccu::FaderKeyDown(CQV_Sender* s, UINT key, UINT repeat, UINT flags) {
  Broadcast<CQV_FaderListener>(
      0x4, [&](CQV_FaderListener* l) { l->OnFaderKeyDown(s, key, repeat, flags); return false; }, nullptr, kBusy);
}

void CQV_FaderListenerAccu::FaderKeyUp(CQV_Sender* s, UINT key, UINT repeat, UINT flags) {
  Broadcast<CQV_FaderListener>(
      0x8, [&](CQV_FaderListener* l) { l->OnFaderKeyUp(s, key, repeat, flags); return false; }, nullptr, kBusy);
}

void CQV_FaderListenerAccu::FaderButton(CQV_Sender* s, int pressedOrReleased, int ctrlId) {
  Broadcast<CQV_FaderListener>(
      0x10, [&](CQV_FaderListener* l) { l->OnFaderButton(s, pressedOrReleased, ctrlId); return false; }, nullptr,
      kBusy);
}

// A listener that returns TRUE has drawn the middle of the popup itself; that answer travels back
// through OnLayeredWindowPaint to the popup's Paint.
BOOL CQV_FaderListenerAccu::DrawFaderPopup(CQV_Sender* s, CDC* dc, RECT* middle) {
  return Broadcast<CQV_FaderListener>(
             0x20, [&](CQV_FaderListener* l) { return l->OnDrawFaderPopup(s, dc, middle) != FALSE; }, nullptr, kBusy)
             ? TRUE
             : FALSE;
}

// The answer is inverted twice: a listener's FALSE becomes true for Broadcast, and a true from
// Broadcast becomes FALSE here. PageStep takes FALSE as a veto of the step.
BOOL CQV_FaderListenerAccu::FaderPageQuery(CQV_Sender* s, int step) {
  return Broadcast<CQV_FaderListener>(
             0x40, [&](CQV_FaderListener* l) { return l->OnFaderPageQuery(s, step) == FALSE; }, nullptr, kBusy)
             ? FALSE
             : TRUE;
}

void CQV_FaderListenerAccu::FaderPage(CQV_Sender* s, int step) {
  Broadcast<CQV_FaderListener>(
      0x80, [&](CQV_FaderListener* l) { l->OnFaderPage(s, step); return false; }, nullptr, kBusy);
}

// ---- the fader -------------------------------------------------------------------

CQV_Fader::CQV_Fader() {
  // Each slot gets an empty picture object, because the drawing code dereferences slots without a
  // null check and asks IsEmpty instead.
  for (auto& slot : slots_) slot = std::make_unique<CQV_DIB>();
}

CQV_Fader::~CQV_Fader() {
  // The popup window holds the fader as its painter: it goes first.
  popup_.reset();
}

// The bare write: no clamping, no repaint, no report. It also resets the popup's exact value to a
// whole number, so code that runs during a shuttle has to save and restore that value around it.
void CQV_Fader::SetPosition(int pos) {
  pos_ = pos;
  if (popup_ && (flags_ & QVF_ZALVO_FADER)) popup_->exactValue = pos;
}

// Creates the popup on first use and refreshes it from the thumb picture, range and position.
// NotifyChange passes null for both arguments.
BOOL CQV_Fader::UpdateValuePopup(const RECT* margins, const double* speedBase) {
  if (!(flags_ & QVF_ZALVO_FADER)) return FALSE;
  if (!popup_) {
    RECT client{};
    if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
    popup_ = std::make_unique<QVFaderValuePopup>(this, W(client));
    // If the window could not be created, the whole popup is dropped, so the rest of the class can
    // take a non-null popup_ as one with a window.
    if (!popup_->window || !popup_->window->GetSafeHwnd()) {
      popup_.reset();
      return FALSE;
    }
  }
  popup_->window->AddListener(static_cast<CQV_LayeredWindowListener*>(this), 0);
  // A running shuttle keeps its exact value: the tick's notification must
  // not cut away the fraction that slow speeds build up over many ticks.
  const double exact = popup_->exactValue;
  popup_->Update(slots_[QVF_SLOT_THUMB].get(), margins, speedBase, min_, max_, pos_);
  if (popup_->active) popup_->exactValue = exact;
  return TRUE;
}

bool CQV_Fader::Shuttling() const { return popup_ && popup_->active && (flags_ & QVF_ZALVO_FADER); }

// Requires popup_ and a window. The thumb's corner is stored in client coordinates, while
// Placement works in screen coordinates: with the client origin at screen x 300, a thumb at 40 is
// passed on as 340.
void CQV_Fader::PlacePopup(int pointerClientX, bool show) {
  const RECT thumb = CalcThumbRect();
  popup_->thumbLeft = thumb.left;
  popup_->thumbTop = thumb.top;
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  const RECT thumbScreen{thumb.left + origin.x, thumb.top + origin.y, thumb.right + origin.x,
                         thumb.bottom + origin.y};
  const RECT r = popup_->Placement(pointerClientX + origin.x, thumbScreen);
  // The popup must not take activation, since the fader took the focus in OnPress and goes on
  // tracking the mouse.
  UINT how = SWP_NOACTIVATE | SWP_NOZORDER;
  if (show) how |= SWP_SHOWWINDOW;
  ::SetWindowPos(popup_->window->GetSafeHwnd(), nullptr, r.left, r.top, std::max(1, W(r)), std::max(1, H(r)), how);
  popup_->window->Invalidate(TRUE);
}

// Moving the pointer changes the speed, not the value. The point is kept in last_ so that ticks
// can recompute the speed while the mouse rests.
void CQV_Fader::OnShuttleMove(POINT p) {
  CalcTrack();
  last_ = p;
  PlacePopup(p.x, true);
  popup_->ComputeSpeed(p.x);
}

// Moves the value by the time elapsed since the previous tick, then places the popup again,
// because the thumb has moved, and recomputes the speed from the last pointer point.
void CQV_Fader::OnShuttleTick() {
  const double seconds = popup_->TakeElapsed();
  const int value = popup_->Advance(seconds, min_, max_);
  const double exact = popup_->exactValue;
  // Force is needed because dragging_ is set during a shuttle and SetPosEx would otherwise return
  // at once. Notify is off because the tick sends its own SB_THUMBTRACK below. With pos_ 11, value
  // 12 and exact 12.4, this call leaves 12.0 in the popup, so the next line puts 12.4 back.
  SetPosEx(value, FALSE, TRUE);
  popup_->exactValue = exact;
  popup_->unitsPerPixel = popup_->trackWidth > 0 ? double(max_ - min_) / popup_->trackWidth : 0.0;
  PlacePopup(last_.x, false);
  popup_->ComputeSpeed(last_.x);
  NotifyChange(SB_THUMBTRACK);
}

// May be called twice for one release: ReleaseCapture sends WM_CAPTURECHANGED, which ends the
// shuttle, and the later call from OnRelease then finds the popup inactive and returns.
void CQV_Fader::EndShuttle() {
  if (!popup_ || !popup_->active) return;
  KillTimer(kQVFaderShuttleTimer);
  popup_->End();
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CQV_Fader::OnLayeredWindowPaint(CQV_Sender*, HDC dc, const RECT* client) {
  if (!popup_ || !client) return;
  // The fader first, so that its thumb shows the split that the popup continues.
  if (GetSafeHwnd()) {
    // UpdateWindow makes the repaint happen now; Invalidate alone would leave it until after the
    // popup is drawn.
    Invalidate(TRUE);
    UpdateWindow();
  }
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  CDC* cdc = ui::win::DcFromHandle(dc);
  popup_->Paint(dc, *client, [&](RECT* middle) {
    return DrawFaderPopup(&sender, cdc, middle) != FALSE;
  });
}

// Applies the parts of the data that the option bits select. The order counts: Setup stores the
// flags that SetBitmap reads and resets the range to start at 0, so SetRange has to follow it; the
// thumb picture sets the thumb size, which SetThumbMargins may then shorten.
BOOL CQV_Fader::InitFromData(CWnd* parent, UINT id, const QVFaderInitData* init) {
  if (!parent || !init) return FALSE;
  const UINT o = init->options;
  if (!AttachFromInit(parent, id, o, init->style, init->rect, QVF_OPT_MOVEWINDOW)) return FALSE;
  if ((o & QVF_OPT_STYLEEX) && GetSafeHwnd()) ModifyStyleEx(0, init->exStyle);
  if (o & QVF_OPT_PREGENERIC) SetGenericMargins(&init->genericMargins, init->genericMode);
  if (o & QVF_OPT_INIT)
    Setup(int(id), init->maximum, init->defaultValue, init->position, parent, init->flags, init->xflags);
  if (o & QVF_OPT_SETRANGE) SetRange(init->rangeMinimum, init->rangeMaximum, init->defaultValue);
  if (o & QVF_OPT_BKGDIB) SetBitmap(QVF_SLOT_BACKGROUND, init->background.picture, &init->background.section);
  if (o & QVF_OPT_BKGDEF) SetBitmap(QVF_SLOT_DEFAULTMARK, init->defaultMark.picture, &init->defaultMark.section);
  if (o & QVF_OPT_THUMBDIB) SetBitmap(QVF_SLOT_THUMB, init->thumb.picture, &init->thumb.section);
  if (o & QVF_OPT_THUMBDEF)
    SetBitmap(QVF_SLOT_THUMBDEF, init->thumbAtDefault.picture, &init->thumbAtDefault.section);
  if (o & QVF_OPT_THUMBDIS) SetBitmap(QVF_SLOT_THUMBDIS, init->thumbDisabled.picture, &init->thumbDisabled.section);
  if (o & QVF_OPT_THUMBMARGINS) SetThumbMargins(&init->thumbMargins);
  return TRUE;
}

// Stores the values even without a window; the resizing, the timer and the client rectangle need
// one. The position is taken as given, without clamping, and also becomes the first alternate
// value for double clicks.
void CQV_Fader::Setup(int ctrlId, int maximum, int defaultValue, int pos, CWnd* owner, UINT flags, UINT xflags) {
  dialog_ = owner;
  ctrlId_ = ctrlId;
  // Comes before SetPosition, which looks at the flags to decide whether the popup must follow.
  SetFlags(flags, xflags);
  min_ = 0;
  max_ = maximum;
  alternate_ = pos;
  SetPosition(pos);
  default_ = defaultValue;
  page_ = 10;
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  // A small control keeps its place and width but is set to a height of 10 pixels. SetWindowPos
  // wants parent coordinates for a child, hence the conversion from screen coordinates.
  if (flags & QVF_SMALLCONTROL) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ScreenToClientOfParent(&r);
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, W(r), 10, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (flags & QVF_INERT_FADER)
    SetTimer(kQVFaderInertTimer, kQVFaderInertPeriodMs);
  else
    KillTimer(kQVFaderInertTimer);
  ::GetClientRect(hwnd, &client_);
}

void CQV_Fader::ScreenToClientOfParent(RECT* r) const {
  if (CWnd* parent = GetParent()) parent->ScreenToClient(r);
}

// Also overwrites the input state: an earlier EnableUserInput call is replaced by what
// QVF_DISABLE_USERINPUT says.
void CQV_Fader::SetFlags(UINT flags, UINT xflags) {
  flags_ = flags;
  xflags_ = xflags;
  inputDisabled_ = (flags & QVF_DISABLE_USERINPUT) != 0;
}

// Returns the previous colour. COLORREF(-1) as the new colour reads without changing, and as the
// result it reports an index outside 0 to 4.
COLORREF CQV_Fader::SetColor(int index, COLORREF colour) {
  if (index < 0 || index > 4) return COLORREF(-1);
  const COLORREF old = colours_[index];
  if (colour != COLORREF(-1)) colours_[index] = colour;
  return old;
}

// Copies a section of the source into the slot, so the slot holds its own picture. A null source
// just stores the section. A section reaching outside the source is refused and the old one
// restored: for a source 20 wide, right may be 20 but not 21.
BOOL CQV_Fader::SetBitmap(int slot, const CQV_DIB* source, const RECT* section) {
  if (slot < 0 || slot >= QVF_SLOT_COUNT || !section) return FALSE;
  const RECT old = sections_[slot];
  sections_[slot] = *section;
  if (!source) return TRUE;
  if (section->left < 0 || section->top < 0 || section->right > source->Width() ||
      section->bottom > source->Height()) {
    sections_[slot] = old;
    return FALSE;
  }
  slots_[slot]->Free();
  if (!slots_[slot]->CopySection(*source, *section)) return FALSE;
  HWND hwnd = GetSafeHwnd();
  if (slot == QVF_SLOT_BACKGROUND && (flags_ & QVF_SIZEFROMBITMAP) && hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ScreenToClientOfParent(&r);
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, slots_[slot]->Width(), slots_[slot]->Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetClientRect(hwnd, &client_);
  }
  // The thumb picture decides the thumb size, replacing any size set earlier.
  if (slot == QVF_SLOT_THUMB) SetThumbSize(slots_[slot]->Width(), slots_[slot]->Height());
  return TRUE;
}

const CQV_DIB* CQV_Fader::Bitmap(int slot) const {
  return slot >= 0 && slot < QVF_SLOT_COUNT ? slots_[slot].get() : nullptr;
}

void CQV_Fader::SetGenericMargins(const RECT* margins, int mode) {
  if (margins) genericMargins_ = *margins;
  if (mode != 0) genericMode_ = mode;
}

void CQV_Fader::SetThumbSize(int width, int height) {
  thumbWidth_ = width;
  thumbHeight_ = height;
}

// For a gadget fader the thumb is shortened if it no longer fits between the margins: a client 200
// wide with margins of 10 and 10 leaves 180, so a thumb of 190 becomes 180. A shorter thumb keeps
// its length.
void CQV_Fader::SetThumbMargins(const RECT* margins) {
  if (margins) thumbMargins_ = *margins;
  if (!Gadget()) return;
  int& length = Horizontal() ? thumbWidth_ : thumbHeight_;
  length = std::min(length, std::max(0, TrackRoom()));
}

// The length between the margins along the track, from the live client area if there is a window.
// It can be negative when the margins exceed the control, so callers must bound it.
int CQV_Fader::TrackRoom() const {
  RECT client = client_;
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  return Horizontal() ? W(client) - thumbMargins_.left - thumbMargins_.right
                      : H(client) - thumbMargins_.top - thumbMargins_.bottom;
}

// Returns the computed share, not the length used. With room for 180 pixels, 25 percent gives 45;
// 1 percent returns 1, while the thumb itself gets at least kQVFaderMinGadgetThumb.
int CQV_Fader::SetThumbSizePercent(float percent) {
  if (!Gadget()) return 0;
  // NaN is caught first because clamp would let it through, and converting it to int is undefined.
  thumbPercent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
  const int share = int(double(thumbPercent_) * double(TrackRoom()) / 100.0);
  const int length = std::max(share, kQVFaderMinGadgetThumb);
  RECT client = client_;
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  // Without a thumb picture nothing gave the thumb a thickness: it spans
  // the control, so that it can be seen and hit.
  const bool pictured = !slots_[QVF_SLOT_THUMB]->IsEmpty();
  if (Horizontal()) {
    thumbWidth_ = length;
    if (!pictured || thumbHeight_ <= 0) thumbHeight_ = H(client);
  } else {
    thumbHeight_ = length;
    if (!pictured || thumbWidth_ <= 0) thumbWidth_ = W(client);
  }
  return share;
}

void CQV_Fader::EnableUserInput(BOOL enable, BOOL redraw) {
  const bool disabled = !enable;
  if (disabled == inputDisabled_) return;
  inputDisabled_ = disabled;
  if (redraw && GetSafeHwnd()) Invalidate(TRUE);
}

// Accepts a reversed range, so the default is clamped between the smaller and larger bound: for 10
// to 0, a default of 15 becomes 10. The current position is left as it is.
void CQV_Fader::SetRange(int minimum, int maximum, int defaultValue) {
  min_ = minimum;
  max_ = maximum;
  default_ = std::clamp(defaultValue, std::min(minimum, maximum), std::max(minimum, maximum));
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CQV_Fader::SetRangeEx(int minimum, int maximum, int defaultValue, int alternate) {
  SetRange(minimum, maximum, defaultValue);
  alternate_ = std::clamp(alternate, std::min(minimum, maximum), std::max(minimum, maximum));
}

// Unlike SetRange, this refuses an empty or reversed range, and it leaves the default alone. The
// popup's scale depends on the range and is refreshed with it.
BOOL CQV_Fader::SetMinMax(int minimum, int maximum) {
  if (minimum >= maximum) return FALSE;
  min_ = minimum;
  max_ = maximum;
  if (popup_ && popup_->trackWidth > 0) popup_->unitsPerPixel = double(max_ - min_) / popup_->trackWidth;
  return TRUE;
}

BOOL CQV_Fader::SetDefaultValue(int value) {
  if (value < min_ || value > max_) return FALSE;
  if (value != default_ && !slots_[QVF_SLOT_DEFAULTMARK]->IsEmpty() && GetSafeHwnd()) Invalidate(TRUE);
  default_ = value;
  return TRUE;
}

// Clamps, stores and repaints. During a drag the call is ignored unless forced, so outside updates
// don't pull the thumb from under the mouse. An unchanged position returns early, without a
// report.
void CQV_Fader::SetPosEx(int pos, BOOL notify, BOOL force) {
  if (dragging_ && !force) return;
  pos = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
  if (pos == pos_) return;
  SetPosition(pos);
  CalcTrack();
  thumbPixel_ = ValueToPixel(pos_);
  if (GetSafeHwnd()) Invalidate(TRUE);
  if (notify) NotifyChange(SB_THUMBPOSITION);
}

int CQV_Fader::SetPageSize(int page) {
  const int old = page_;
  page_ = page;
  return old;
}

// Adds in 64 bits so that a position near the int limits cannot overflow. With a maximum of 100, a
// step of 10 from 95 stops at 100, and a further step reports nothing.
void CQV_Fader::StepBy(int delta) {
  const long long sum = std::clamp<long long>(static_cast<long long>(pos_) + delta, std::min(min_, max_),
                                              std::max(min_, max_));
  if (int(sum) != pos_) SetPosEx(int(sum), TRUE, FALSE);
}

// Stores the converted value without clamping it here and without notifying anyone.
void CQV_Fader::SetValue(float value, int, int) {
  SetPosition(QVValueToPosition(value));
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// Computes the range that the thumb's centre can take, or the whole length for bar-like faders. A
// client 200 wide, a thumb of 21 and margins of 5 give 5 + 10 = 15 and 200 - 11 - 5 = 184. The two
// halves round differently so that an odd thumb ends exactly at the margin: 184 - 10 + 21 = 195.
void CQV_Fader::CalcTrack() {
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client_);
  if (Barlike()) {
    trackStart_ = 0;
    trackEnd_ = Horizontal() ? W(client_) : H(client_);
    return;
  }
  if (Horizontal()) {
    trackStart_ = thumbMargins_.left + thumbWidth_ / 2;
    trackEnd_ = W(client_) - (thumbWidth_ + 1) / 2 - thumbMargins_.right;
  } else {
    trackStart_ = thumbMargins_.top + thumbHeight_ / 2;
    trackEnd_ = H(client_) - (thumbHeight_ + 1) / 2 - thumbMargins_.bottom;
  }
}

// Horizontal values grow from trackStart_, vertical ones upwards from trackEnd_. On a track from
// 15 to 184 with range 0 to 100, value 50 lies 84.5 along, cut to 84: pixel 99 horizontally, 100
// vertically. The subtraction is done in double because a full int range would overflow; an empty
// range would divide by zero and gives trackEnd_.
int CQV_Fader::ValueToPixel(int value) const {
  if (max_ == min_) return trackEnd_;
  const double along =
      std::trunc(double(trackEnd_ - trackStart_) / (double(max_) - min_) * (double(value) - min_));
  return Horizontal() ? trackStart_ + int(along) : trackEnd_ - int(along);
}

// Centres the thumb on thumbPixel_ along the track and on the control across it. Pixel 99 and
// width 21 span 89 to 110. Bar-like faders have no thumb and get an empty rectangle.
RECT CQV_Fader::CalcThumbRect() const {
  if (Barlike()) return RECT{};
  if (Horizontal()) {
    const int left = client_.left + thumbPixel_ - thumbWidth_ / 2;
    const int top = (H(client_) - thumbHeight_) / 2;
    return RECT{left, top, left + thumbWidth_, top + thumbHeight_};
  }
  const int top = client_.top + thumbPixel_ - thumbHeight_ / 2;
  const int left = (W(client_) - thumbWidth_) / 2;
  return RECT{left, top, left + thumbWidth_, top + thumbHeight_};
}

// Uses thumbPixel_ as it stands, so callers recompute it first.
bool CQV_Fader::HitThumb(POINT p) const {
  RECT r = CalcThumbRect();
  // Thin thumbs are hard to hit: they count 3 pixels wider on both sides.
  if (Horizontal() && thumbWidth_ < 7) ::InflateRect(&r, 3, 0);
  if (!Horizontal() && thumbHeight_ < 7) ::InflateRect(&r, 0, 3);
  return ::PtInRect(&r, p) != 0;
}

// Reports in a fixed order: scroll message, value observers, listeners, popup. Without dialog_
// none of them hears anything. A posted message reaches the owner after the listeners have run,
// one sent with QVF_SEND_MESSAGES before them.
void CQV_Fader::NotifyChange(int code) {
  if (!dialog_) return;
  const bool vertical = !Horizontal() || (flags_ & QVF_ALWAYS_VSCROLL);
  if (!(flags_ & QVF_DISABLE_MESSAGES) && dialog_->GetSafeHwnd()) {
    const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    // The message carries just the low 16 bits of the position: 70000 arrives as 4464. Listeners
    // get the whole int.
    const WPARAM wp = MAKEWPARAM(WORD(code), WORD(GetPos()));
    const LPARAM lp = reinterpret_cast<LPARAM>(GetSafeHwnd());
    if (flags_ & QVF_SEND_MESSAGES)
      dialog_->SendMessage(msg, wp, lp);
    else
      dialog_->PostMessage(msg, wp, lp);
  }
  NotifyValueObservers(this, GetPos(), 0);
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  // Read at this point, so that a change made by the message handler or an observer reaches the
  // listeners.
  const int value = GetPos();
  FaderChanged(&sender, value, vertical ? FALSE : TRUE);
  if (flags_ & QVF_ZALVO_FADER) UpdateValuePopup(nullptr, nullptr);
}

// Moves one page towards the pointer, or by 1 with Shift. On a vertical fader y grows downwards
// while the value grows upwards, so a press below the thumb steps down. thumbPixel_ must be
// current.
void CQV_Fader::PageStep(int x, int y) {
  const int step = ShiftHeld() ? 1 : page_;
  int signedStep = 0;
  if (Horizontal()) {
    if (x > thumbPixel_ + thumbWidth_ / 2) signedStep = step;
    if (x < thumbPixel_ - thumbWidth_ / 2) signedStep = -step;
  } else {
    if (y > thumbPixel_ + thumbHeight_ / 2) signedStep = -step;
    if (y < thumbPixel_ - thumbHeight_ / 2) signedStep = step;
  }
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  if (signedStep != 0) {
    if (FaderPageQuery(&sender, signedStep)) StepBy(signedStep);
  }
  // Listeners hear of every page press, also one that moved nothing; a
  // press beside the thumb across the track reports the positive page.
  const int reported = signedStep != 0 ? signedStep : step;
  FaderPage(&sender, reported);
}

// Works with movement since the last point, not with the pointer's position, so the thumb doesn't
// jump to the pointer. For bar-like faders movement across the track counts too: up acts like
// right.
void CQV_Fader::DragTo(UINT keyFlags, int x, int y) {
  double movement = Horizontal() ? x - last_.x : y - last_.y;
  if (Barlike()) movement += Horizontal() ? last_.y - y : last_.x - x;
  if ((flags_ & QVF_SHIFTACCURACY) && (keyFlags & MK_SHIFT)) movement *= 0.1;
  // Kept as a fraction and not clamped. With Shift, a move of 7 pixels adds 0.7 instead of being
  // lost, and a pointer that went 20 pixels past the end must come back 20 before the thumb moves.
  exactDrag_ += movement;
  last_ = POINT{x, y};
  CalcTrack();
  int code = SB_THUMBTRACK;
  double p = exactDrag_;
  if (exactDrag_ > trackEnd_) {
    p = trackEnd_;
    // In both directions 7 is sent when the drag passes the maximum end and 6 when it passes the
    // minimum; the vertical track has its minimum at trackEnd_, hence the swap.
    code = Horizontal() ? 7 : 6;
  } else if (exactDrag_ < trackStart_) {
    p = trackStart_;
    code = Horizontal() ? 6 : 7;
  }
  thumbPixel_ = int(p);
  int value = max_;
  if (trackEnd_ != trackStart_) {
    // The span of a full int range does not fit an int.
    const double span = (double(max_) - min_) * (p - trackStart_) / double(trackEnd_ - trackStart_);
    // The reverse of ValueToPixel. On a track from 15 to 184 with range 0 to 100, pixel 100 gives
    // 100 * 85 / 169 = 50.3, cut to 50.
    const double exact = Horizontal() ? std::trunc(min_ + span) : std::trunc(max_ - span);
    value = int(std::clamp(exact, double(std::min(min_, max_)), double(std::max(min_, max_))));
  }
  if (value != pos_) {
    if (flags_ & QVF_INERT_FADER) {
      // An inert fader takes the value as a goal that OnInertTick approaches. Meanwhile pos_ lags
      // behind, but the thumb stays with the mouse because painting uses thumbPixel_ during a
      // drag.
      inertTarget_ = value;
      if (Horizontal()) OnInertTick();
    } else {
      SetPosition(value);
    }
  }
  Repaint((flags_ & QVF_SYNCHRONDRAWING) != 0);
  NotifyChange(code);
}

// Covers a tenth of the remaining way on each call, so the movement slows down: from 0 to 100 it
// passes 10, 19, 27 and 34. The difference is 64 bits wide because two ints can lie further apart
// than an int holds.
void CQV_Fader::OnInertTick() {
  const long long d = static_cast<long long>(inertTarget_) - pos_;
  if (d == 0) return;
  // A tenth of a small difference truncates to nothing; the last steps go
  // one at a time so that the fader arrives and then falls silent.
  long long step = d / 10;
  if (step == 0) step = d > 0 ? 1 : -1;
  SetPosition(int(pos_ + step));
  if (GetSafeHwnd()) Invalidate(TRUE);
  NotifyChange(SB_THUMBPOSITION);
}

// Starts a drag on the thumb or bar, or pages when the press is beside it. The button message and
// listener call go out even if user input is disabled.
void CQV_Fader::OnPress(UINT, POINT p) {
  SetFocus();
  CalcTrack();
  thumbPixel_ = ValueToPixel(pos_);
  if (!inputDisabled_) {
    if (Barlike() || HitThumb(p)) {
      // The shuttle starts only if a popup already exists and its Start accepts the press. The
      // drag state below is set in either case; WindowProc checks for the shuttle first.
      if (popup_ && (flags_ & QVF_ZALVO_FADER) && !Barlike() && popup_->Start(p, CalcThumbRect()))
        SetTimer(kQVFaderShuttleTimer, kQVFaderShuttlePeriodMs);
      // Capture keeps moves and the release coming when the pointer leaves the control.
      SetCapture();
      dragging_ = true;
      last_ = p;
      // Starts from the thumb's centre, not the pointer, so pressing near the thumb's edge doesn't
      // shift it.
      exactDrag_ = thumbPixel_;
    } else {
      PageStep(p.x, p.y);
    }
  }
  if (dialog_ && !(flags_ & QVF_DISABLE_MESSAGES) && dialog_->GetSafeHwnd())
    dialog_->PostMessage(WM_QVGUI_CTRLBUTTON, 1, ctrlId_);
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  FaderButton(&sender, 1, ctrlId_);
}

void CQV_Fader::OnRelease() {
  if (dragging_ && !inputDisabled_) {
    // Cleared before the report, so that a handler can set the position through SetPosEx, which
    // ignores unforced calls during a drag.
    dragging_ = false;
    if (GetCapture() == this) ::ReleaseCapture();
    NotifyChange(SB_THUMBPOSITION);
  }
  dragging_ = false;
  if (flags_ & QVF_ZALVO_FADER) EndShuttle();
  if (dialog_ && !(flags_ & QVF_DISABLE_MESSAGES) && dialog_->GetSafeHwnd())
    dialog_->PostMessage(WM_QVGUI_CTRLBUTTON, 3, ctrlId_);
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  FaderButton(&sender, 3, ctrlId_);
}

// Windows sends this message in place of the second press of a quick pair, so a click beside the
// thumb pages here as well.
void CQV_Fader::OnDoubleClick(POINT p) {
  if (inputDisabled_) return;
  CalcTrack();
  thumbPixel_ = ValueToPixel(pos_);
  if (!Barlike() && !HitThumb(p)) {
    PageStep(p.x, p.y);
    return;
  }
  if (flags_ & QVF_NO_DEFAULT_VALUE_VIA_DBL_CLICK) return;
  int target = default_;
  // Toggles between the default and the last other value: with default 50 and position 80, the
  // first double click goes to 50 and remembers 80, the next returns to 80.
  if (pos_ == default_) {
    target = alternate_;
  } else {
    alternate_ = pos_;
  }
  SetPosEx(target, TRUE, FALSE);
}

// Forwards keys to the parent first and then to the listeners, but only with
// QVF_INPUT_NOTIFICATION. The fader's own position is not changed by keys here.
void CQV_Fader::OnKey(UINT msg, WPARAM key, LPARAM keyFlags) {
  const UINT repeat = LOWORD(static_cast<uintptr_t>(keyFlags));
  const UINT flags = HIWORD(static_cast<uintptr_t>(keyFlags));
  if (!(flags_ & QVF_INPUT_NOTIFICATION)) return;
  CWnd* parent = GetParent();
  if (parent && !(flags_ & QVF_DISABLE_MESSAGES)) parent->SendMessage(msg, key, MAKELPARAM(repeat, flags));
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(ctrlId_)));
  if (msg == WM_KEYDOWN)
    FaderKeyDown(&sender, UINT(key), repeat, flags);
  else
    FaderKeyUp(&sender, UINT(key), repeat, flags);
}

void CQV_Fader::Repaint(bool now) {
  if (!GetSafeHwnd()) return;
  Invalidate(TRUE);
  if (now) UpdateWindow();
}

// Relies on the track and pixels that PaintControl has just computed. For a small control this
// draws the entire bar, and DrawThumb adds nothing.
void CQV_Fader::DrawBackground(HDC dc, const RECT& client) {
  if (flags_ & QVF_SMALLCONTROL) {
    if (!Horizontal()) return;
    const bool empty = thumbPixel_ <= 1 && (flags_ & QVF_HILITE_ZERO);
    const bool atDefault = pos_ == default_;
    // Colour 1 marks the default position; while it is unset, colour 0 serves there too. Colours 2
    // and 3 are the frame, the latter for an empty bar with QVF_HILITE_ZERO, and colour 4 is the
    // unfilled part.
    const COLORREF fill = atDefault && colours_[1] != COLORREF(-1) ? colours_[1] : colours_[0];
    auto fillRect = [dc](RECT r, COLORREF c) { QVFillSolid(dc, r, c); };
    fillRect(client, empty ? colours_[3] : colours_[2]);
    RECT inside = client;
    ::InflateRect(&inside, -1, -1);
    RECT left = inside, right = inside;
    // Clamped so that the fill stays inside the one-pixel frame at both ends.
    left.right = std::clamp(int(client.left + thumbPixel_), int(inside.left), int(inside.right));
    right.left = left.right;
    fillRect(left, fill);
    fillRect(right, colours_[4]);
    if (thumbPixel_ != 0 && !atDefault)
      fillRect(RECT{left.right, inside.top, left.right + 1, inside.bottom}, colours_[2]);
    return;
  }
  if (flags_ & QVF_WINDOWSBKG) {
    QVFillSolid(dc, client, ::GetSysColor(COLOR_BTNFACE));
    auto line = [dc](RECT r, int index) { QVFillSolid(dc, r, ::GetSysColor(index)); };
    if (Horizontal()) {
      const int y = H(client) / 2;
      // A shadow line with a highlight line next to it gives the look of a sunken groove.
      line(RECT{trackStart_, y, trackEnd_, y + 1}, COLOR_BTNSHADOW);
      line(RECT{trackStart_, y + 1, trackEnd_, y + 2}, COLOR_BTNHIGHLIGHT);
    } else {
      const int x = W(client) / 2;
      line(RECT{x, trackStart_, x + 1, trackEnd_}, COLOR_BTNSHADOW);
      line(RECT{x + 1, trackStart_, x + 2, trackEnd_}, COLOR_BTNHIGHLIGHT);
    }
  } else if (!slots_[QVF_SLOT_BACKGROUND]->IsEmpty()) {
    const CQV_DIB& bkg = *slots_[QVF_SLOT_BACKGROUND];
    bkg.DrawStretched(dc, 0, 0, W(client), H(client), RECT{0, 0, bkg.Width(), bkg.Height()}, SRCCOPY);
  }
  const CQV_DIB& mark = *slots_[QVF_SLOT_DEFAULTMARK];
  if (!mark.IsEmpty()) {
    if (Horizontal())
      mark.Draw(dc, defaultPixel_ - (mark.Width() + 1) / 2, (H(client) - mark.Height()) / 2);
    else
      mark.Draw(dc, (W(client) - mark.Width()) / 2, defaultPixel_ - (mark.Height() + 1) / 2);
  }
}

// The first matching style wins: small, smart, popup slices, gadget, then a plain picture. Among
// the plain ones the disabled picture goes before the one for the default position.
void CQV_Fader::DrawThumb(HDC dc, const RECT& client) {
  if (flags_ & QVF_SMALLCONTROL) return;
  const CQV_DIB& thumb = *slots_[QVF_SLOT_THUMB];
  if (flags_ & QVF_SMART_CONTROL) {
    if (thumb.IsEmpty() || thumbPixel_ == defaultPixel_) return;
    // Shows the strip between the default and the current position, taken from the same place in
    // the picture. Pixels 50 and 80 draw columns 50 to 79; at the default there is nothing to
    // draw.
    const int a = std::min(thumbPixel_, defaultPixel_), b = std::max(thumbPixel_, defaultPixel_);
    if (Horizontal())
      thumb.DrawSection(dc, a, 0, b - a, H(client), a, 0);
    else
      thumb.DrawSection(dc, 0, a, W(client), b - a, 0, a);
    return;
  }
  const RECT r = CalcThumbRect();
  if (popup_ && (flags_ & QVF_ZALVO_FADER)) {
    // The thumb in its three slices; while the shuttle runs, the slice on
    // the popup's side is shown by the popup instead.
    const QVFaderValuePopup& v = *popup_;
    const bool hideLeft = v.active && v.sideLeft, hideRight = v.active && !v.sideLeft;
    int x = r.left;
    if (!v.leftSlice.IsEmpty()) {
      if (!hideLeft) v.leftSlice.Draw(dc, x, r.top);
      // Advances even if the left slice is hidden, so the middle slice keeps its place.
      x += v.leftSlice.Width();
    }
    if (!v.middleSlice.IsEmpty()) v.middleSlice.Draw(dc, x, r.top);
    if (!v.rightSlice.IsEmpty() && !hideRight) v.rightSlice.Draw(dc, r.right - v.rightSlice.Width(), r.top);
    return;
  }
  if (Gadget()) {
    DrawGadgetThumb(dc, r);
    return;
  }
  const CQV_DIB* picture = &thumb;
  if (inputDisabled_ && !slots_[QVF_SLOT_THUMBDIS]->IsEmpty()) {
    slots_[QVF_SLOT_THUMBDIS]->DrawTransparent(dc, r.left, r.top);
    return;
  }
  // Without a thumb-at-default picture no thumb shows at the default.
  if (pos_ == default_) picture = slots_[QVF_SLOT_THUMBDEF].get();
  if (picture->IsEmpty()) return;
  if (flags_ & QVF_TRANSPARENT_THUMB)
    picture->DrawTransparent(dc, r.left, r.top);
  else
    picture->Draw(dc, r.left, r.top);
}

void CQV_Fader::DrawGadgetThumb(HDC dc, const RECT& r) const {
  // The thumb picture in two halves, its ends kept and its middle cut away,
  // so a thumb of any length keeps the picture's caps.
  const CQV_DIB& thumb = *slots_[QVF_SLOT_THUMB];
  if (thumb.IsEmpty() || ::IsRectEmpty(&r)) return;
  const bool transparent = (flags_ & QVF_TRANSPARENT_THUMB) != 0;
  auto part = [&](int x, int y, int w, int h, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    if (transparent)
      thumb.DrawTransparentSection(dc, x, y, sx, sy, w, h, kQVTransparent);
    else
      thumb.DrawSection(dc, x, y, w, h, sx, sy);
  };
  if (Horizontal()) {
    // The second half takes the odd pixel and is cut from the picture's far end. For a thumb of 21
    // and a picture of 40, columns 0 to 9 are followed by columns 29 to 39.
    const int first = std::min(W(r) / 2, thumb.Width()), second = std::min(W(r) - first, thumb.Width());
    part(r.left, r.top, first, H(r), 0, 0);
    part(r.left + first, r.top, second, H(r), thumb.Width() - second, 0);
  } else {
    const int first = std::min(H(r) / 2, thumb.Height()), second = std::min(H(r) - first, thumb.Height());
    part(r.left, r.top, W(r), first, 0, 0);
    part(r.left, r.top + first, W(r), second, 0, thumb.Height() - second);
  }
}

// Draws into a memory bitmap and copies it in one go, so half-drawn states don't flicker on
// screen. If the bitmap cannot be made, nothing is painted.
void CQV_Fader::PaintControl(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (W(client) <= 0 || H(client) <= 0) return;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, W(client), H(client)) : nullptr;
  if (!bitmap) {
    if (memory) ::DeleteDC(memory);
    return;
  }
  // The old bitmap must be selected back before cleanup, because GDI does not delete a bitmap that
  // is still selected into a device context.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  CalcTrack();
  // During a drag the pixel set by DragTo is kept; recomputing it from the whole-number value
  // would make the thumb hop in steps on a coarse range.
  thumbPixel_ = dragging_ ? thumbPixel_ : ValueToPixel(pos_);
  defaultPixel_ = ValueToPixel(default_);
  DrawBackground(memory, client);
  DrawThumb(memory, client);
  ::BitBlt(dc, 0, 0, W(client), H(client), memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

LRESULT CQV_Fader::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The macros keep the sign, which matters under capture: a pointer left of the control gives a
  // negative x. For messages other than mouse ones the point has no meaning.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
      OnPress(UINT(wParam), p);
      break;
    case WM_LBUTTONUP:
      OnRelease();
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(p);
      return 0;
    case WM_MOUSEMOVE:
      // Tested before dragging_, which is also set during a shuttle; otherwise the move would drag
      // the thumb directly.
      if (Shuttling()) {
        OnShuttleMove(p);
      } else if (dragging_ && !inputDisabled_) {
        DragTo(UINT(wParam), p.x, p.y);
      } else if (!dragging_ && dialog_ && QVGetMouseMoveReporting() && dialog_->GetSafeHwnd()) {
        dialog_->PostMessage(WM_QVGUI_CTRLMOUSEMOVE, ctrlId_, MAKELPARAM(p.y, p.x));
      }
      return 0;
    // Arrives when another window takes the capture and also from the ReleaseCapture in OnRelease.
    // A drag cut off by another window ends without a final SB_THUMBPOSITION.
    case WM_CAPTURECHANGED:
      dragging_ = false;
      EndShuttle();
      return 0;
    case WM_QVGUI_MOUSEWHEEL: {
      const int step = ShiftHeld() ? 1 : kQVFaderWheelStep;
      // Only the sign of the delta counts, so a fast turn reported in one message still makes one
      // step.
      const short delta = static_cast<short>(LOWORD(wParam));
      if (delta > 0) StepBy(step);
      if (delta < 0) StepBy(-step);
      return 1;
    }
    case WM_TIMER:
      if (wParam == kQVFaderInertTimer) {
        OnInertTick();
        return 0;
      }
      if (wParam == kQVFaderShuttleTimer) {
        // KillTimer does not remove a timer message already in the queue, so a late tick can
        // arrive after the shuttle has ended and must be dropped.
        if (Shuttling()) OnShuttleTick();
        return 0;
      }
      break;
    case WM_ENABLE:
      EnableUserInput(BOOL(wParam), TRUE);
      break;
    case WM_KEYDOWN:
      // A held key's repeats are dropped entirely.
      if ((flags_ & QVF_INPUT_NOTIFICATION) && (HIWORD(static_cast<uintptr_t>(lParam)) & 0x4000)) return 0;
      OnKey(msg, wParam, lParam);
      break;
    case WM_KEYUP:
      OnKey(msg, wParam, lParam);
      break;
    case TBM_GETPOS:
    case TBM_GETRANGEMIN:
    case TBM_GETRANGEMAX:
    case TBM_SETPOS:
    case TBM_SETRANGE:
    case TBM_SETPAGESIZE:
    case TBM_GETPAGESIZE:
      // Without QVF_ACCEPT_TBMESSAGES these trackbar messages go to the base class like unknown
      // ones.
      if (!(flags_ & QVF_ACCEPT_TBMESSAGES)) break;
      switch (msg) {
        case TBM_GETPOS: return pos_;
        case TBM_GETRANGEMIN: return min_;
        case TBM_GETRANGEMAX: return max_;
        // Notifies like a user's change, and has no effect while the user is dragging.
        case TBM_SETPOS: SetPosEx(int(lParam), TRUE, FALSE); return 1;
        case TBM_SETRANGE:
          // Both bounds travel as signed 16-bit halves of lParam, so this message can set limits
          // from -32768 to 32767; wider ranges need SetMinMax or SetRange directly.
          SetMinMax(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
          return 1;
        case TBM_SETPAGESIZE: page_ = int(lParam); return 1;
        // TBM_GETPAGESIZE is the one message left for this branch.
        default: return page_;
      }
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
