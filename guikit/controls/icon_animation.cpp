/*
 * Shows one frame of a picture strip in a control's window and steps through a range of frames on
 * a window timer. The control forwards its setters to an icon object created on first use, and
 * that object calls back to its host for the area, the repaint and the timer. A tick passes from
 * OnIconTimer to StepIconAnimation, which moves the index and invalidates the area; the host's
 * paint then reaches Draw through DrawIcon.
 */
#include "guikit/controls/icon_animation.h"

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace rx {

BOOL CQVAnimatedIcon::SetIconDIB(const CQV_DIB* source, const RECT* section, UINT frames) {
  if (!source || !section || frames == 0) return FALSE;
  auto strip = std::make_unique<CQV_DIB>();
  // Copied into a new strip first, so the old one stays whole until the outcome is known. A failed
  // copy drops the old strip, whereas bad arguments leave it in place.
  if (!strip->CopySection(*source, *section)) {
    strip_.reset();
    return FALSE;
  }
  strip_ = std::move(strip);
  frames_ = frames;
  return TRUE;
}

RECT CQVAnimatedIcon::SetIconOffset(const RECT* offset) {
  const RECT old = offset_;
  if (offset) offset_ = *offset;
  return old;
}

int CQVAnimatedIcon::SetIconIndex(int index) {
  const int old = index_;
  index_ = index;
  return old;
}

void CQVAnimatedIcon::Draw(CDC* dc) {
  if (!host_ || !strip_ || !dc || frames_ == 0 || index_ < 0 || UINT(index_) >= frames_) return;
  RECT area;
  if (!host_->GetIconArea(&area)) return;
  // Rounds down: a strip 100 wide with 3 frames gives 33 per frame, and the last column is never
  // shown.
  const int frameWidth = strip_->Width() / int(frames_);
  strip_->DrawTransparentSection(dc->GetSafeHdc(), area.left, area.top, frameWidth * index_, 0, frameWidth,
                                 strip_->Height(), kQVTransparent);
}

BOOL CQVAnimatedIcon::SetIconAnimation(const QVIconAnimation* a) {
  // With no picture set, frames_ is 0 and every range is refused, so the picture has to come
  // first.
  if (!a || a->last < a->first || a->first < 0 || UINT(a->first) >= frames_ || UINT(a->last) >= frames_)
    return FALSE;
  animation_ = *a;
  return TRUE;
}

int CQVAnimatedIcon::StartIconAnimation() {
  if (!host_) return 0;
  // A running animation goes on without rewinding. A new period therefore takes effect only after
  // a stop and a start.
  if (timerId_) return timerId_;
  loopsDone_ = 0;
  index_ = animation_.first;
  timerId_ = host_->SetIconTimer(kTimerId, UINT(animation_.periodMs));
  return timerId_;
}

void CQVAnimatedIcon::StopIconAnimation(CDC* dc) {
  if (!host_) return;
  if (timerId_) host_->KillIconTimer(UINT(timerId_));
  timerId_ = 0;
  // dc serves only as a flag here: non-null rewinds to the first frame and repaints, null keeps
  // the current frame.
  if (dc) {
    index_ = animation_.first;
    host_->InvalidateIcon();
  }
}

void CQVAnimatedIcon::StepIconAnimation() {
  int next = index_ + 1;
  // Counts finished passes: first 2, last 4 and loops 2 show 2, 3, 4, 2, 3, 4 and then stop. With
  // noWrap set this is skipped, and the timer runs until StopIconAnimation.
  if (!animation_.noWrap && next > animation_.last) {
    ++loopsDone_;
    if (animation_.loops != 0 && loopsDone_ >= animation_.loops) {
      StopIconAnimation(nullptr);  // stays on the last frame
      return;
    }
    next = animation_.first;
  }
  index_ = next;
  if (host_) host_->InvalidateIcon();
}

IQVAnimatedIcon* CQVAnimatedIconControl::EnsureIcon() {
  if (!icon_) icon_ = CreateAnimatedIcon();
  return icon_.get();
}

std::unique_ptr<IQVAnimatedIcon> CQVAnimatedIconControl::CreateAnimatedIcon() {
  return std::make_unique<CQVAnimatedIcon>(this);
}

HWND CQVAnimatedIconControl::IconWindow() const {
  // A cross-cast from the mix-in to the window class. It yields null for a host that is no CWnd,
  // which then has no icon area and no timer.
  const auto* wnd = dynamic_cast<const CWnd*>(this);
  return wnd ? wnd->GetSafeHwnd() : nullptr;
}

BOOL CQVAnimatedIconControl::SetIconDIB(const CQV_DIB* source, const RECT* section, UINT frames) {
  return EnsureIcon()->SetIconDIB(source, section, frames);
}
RECT CQVAnimatedIconControl::SetIconOffset(const RECT* offset) { return EnsureIcon()->SetIconOffset(offset); }
int CQVAnimatedIconControl::SetIconIndex(int index) { return EnsureIcon()->SetIconIndex(index); }
BOOL CQVAnimatedIconControl::SetIconAnimation(const QVIconAnimation* a) { return EnsureIcon()->SetIconAnimation(a); }
int CQVAnimatedIconControl::StartIconAnimation() { return EnsureIcon()->StartIconAnimation(); }
void CQVAnimatedIconControl::StopIconAnimation(CDC* dc) { EnsureIcon()->StopIconAnimation(dc); }

void CQVAnimatedIconControl::ApplyIconInit(const QVIconInitData& init, bool picture, bool index, bool offset,
                                           bool animation, bool start) {
  // The order matters: the animation range is checked against the picture's frame count, and
  // starting reads the first frame and period. A group that fails does not hold back the later
  // ones.
  if (picture) SetIconDIB(init.picture, &init.section, init.frames);
  if (index) SetIconIndex(init.index);
  if (offset) SetIconOffset(&init.offset);
  if (animation) SetIconAnimation(&init.animation);
  if (start) StartIconAnimation();
}

BOOL CQVAnimatedIconControl::GetIconArea(RECT* out) const {
  HWND hwnd = IconWindow();
  if (!out || !hwnd || !icon_) return FALSE;
  RECT client;
  GetClientRect(hwnd, &client);
  // The offset holds four margins, not a shift: a 100 x 40 client area with {4, 2, 6, 3} gives {4,
  // 2, 94, 37}.
  const RECT o = icon_->GetIconOffset();
  *out = RECT{client.left + o.left, client.top + o.top, client.right - o.right, client.bottom - o.bottom};
  return TRUE;
}

void CQVAnimatedIconControl::InvalidateIcon() {
  RECT area;
  // The background is not erased, so the host's paint must cover the previous frame where the new
  // one is transparent.
  if (GetIconArea(&area)) InvalidateRect(IconWindow(), &area, FALSE);
}

int CQVAnimatedIconControl::SetIconTimer(UINT id, UINT periodMs) {
  HWND hwnd = IconWindow();
  return hwnd ? int(SetTimer(hwnd, id, periodMs, nullptr)) : 0;
}

void CQVAnimatedIconControl::KillIconTimer(UINT id) {
  if (HWND hwnd = IconWindow()) KillTimer(hwnd, id);
}

void CQVAnimatedIconControl::DrawIcon(CDC* dc) {
  if (icon_) icon_->Draw(dc);
}

void CQVAnimatedIconControl::OnIconTimer(int id) {
  // The host's other timers are filtered out by id. A tick still queued after a stop is ignored,
  // as the stored id is 0 by then.
  if (icon_ && id != 0 && id == icon_->GetTimerId()) icon_->StepIconAnimation();
}

}  // namespace rx
