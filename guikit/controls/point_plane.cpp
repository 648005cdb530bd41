#include "guikit/controls/point_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "guikit/controls/gdi_helpers.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/base/joystick.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Half away from zero.
double Round(double v) { return std::trunc(v >= 0 ? v + 0.5 : v - 0.5); }

int ToPixel(double v) {
  if (std::isnan(v)) return 0;
  return int(std::clamp(v, -1e9, 1e9));
}

void CopyText(char (&to)[64], const char* from) {
  std::snprintf(to, sizeof to, "%s", from ? from : "");
}

}  // namespace

CQV_PointField::CQV_PointField(CWnd* owner, QVPointFieldCallback callback, CIQV_PointFieldInterface* client)
    : owner_(owner), callback_(callback), client_(client), background_(std::make_unique<CQV_DIB>()) {}

CQV_PointField::~CQV_PointField() {
  if (joystick_) joystick_->Unacquire();
}

// ---- listener registry -------------------------------------------------------

void CQV_PointFieldListenerAccu::BroadcastButtonDown(CQV_Sender* s, UINT flags, int x, int y, int index) {
  Broadcast<CQV_PointFieldListener>(0x1, [&](CQV_PointFieldListener* l) {
    l->OnButtonDown(s, flags, x, y, index);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastRButtonDown(CQV_Sender* s, UINT flags, int x, int y, int index) {
  Broadcast<CQV_PointFieldListener>(0x2, [&](CQV_PointFieldListener* l) {
    l->OnRButtonDown(s, flags, x, y, index);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastButtonUp(CQV_Sender* s, UINT flags, int x, int y) {
  Broadcast<CQV_PointFieldListener>(0x4, [&](CQV_PointFieldListener* l) {
    l->OnButtonUp(s, flags, x, y);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPointChanged(CQV_Sender* s, int x, int y, int index) {
  Broadcast<CQV_PointFieldListener>(0x8, [&](CQV_PointFieldListener* l) {
    l->OnPointChanged(s, x, y, index);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPaintPoint(CQV_Sender* s, int creationIndex, POINT where, HDC dc) {
  Broadcast<CQV_PointFieldListener>(0x10, [&](CQV_PointFieldListener* l) {
    l->OnPaintPoint(s, creationIndex, where, dc);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPaintOverlay(CQV_Sender* s, HDC dc) {
  Broadcast<CQV_PointFieldListener>(0x20, [&](CQV_PointFieldListener* l) {
    l->OnPaintOverlay(s, dc);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPaintBeforePoints(CQV_Sender* s, HDC dc) {
  Broadcast<CQV_PointFieldListener>(0x40, [&](CQV_PointFieldListener* l) {
    l->OnPaintBeforePoints(s, dc);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPaintBackground(CQV_Sender* s, HDC dc) {
  Broadcast<CQV_PointFieldListener>(0x80, [&](CQV_PointFieldListener* l) {
    l->OnPaintBackground(s, dc);
    return false;
  });
}

void CQV_PointFieldListenerAccu::BroadcastPointMoving(CQV_Sender* s, int index) {
  Broadcast<CQV_PointFieldListener>(0x200, [&](CQV_PointFieldListener* l) {
    l->OnPointMoving(s, index);
    return false;
  });
}

bool CQV_PointFieldListenerAccu::BroadcastCanMovePoint(CQV_Sender* s, int index, const double newPos[2]) {
  bool agreed = true;
  bool reentered = false;
  Broadcast<CQV_PointFieldListener>(
      0x100,
      [&](CQV_PointFieldListener* l) {
        if (!l->CanMovePoint(s, index, newPos)) agreed = false;
        return false;
      },
      &reentered);
  return agreed && !reentered;
}

// ---- the point field -------------------------------------------------------------

BOOL CQV_PointField::ApplyInitData(CWnd* dialog, UINT id, const QVPointFieldInitData* init) {
  if (!dialog || !init) return FALSE;
  const UINT o = init->options;
  if (!AttachFromInit(dialog, id, o, init->style, init->rect, QVPF_OPT_MOVEWINDOW)) return FALSE;
  if (o & QVPF_OPT_INIT) Init(init->reference, init->value, init->flags, init->pointAlpha);
  if (o & QVPF_OPT_BKGDIB) SetBackgroundImage(init->background, &init->backgroundSection);
  if (o & QVPF_OPT_CLIPPING) {
    clip_ = init->clip;
    hasClip_ = true;
  }
  if ((o & QVPF_OPT_INITPICTURES) && init->images) SetPointImages(init->images, init->imageCount);
  if (o & QVPF_OPT_DRAGGABLERGN) SetDragRect(&init->dragRect);
  return TRUE;
}

void CQV_PointField::Init(CWnd* reference, int value, UINT options, int pointAlpha) {
  if (!reference || !reference->GetSafeHwnd() || !GetSafeHwnd()) return;
  RECT r{};
  reference->GetWindowRect(&r);
  ScreenToClient(&r);
  plot_ = dragRect_ = r;
  xMax_ = r.right - r.left;
  yMax_ = r.bottom - r.top;
  value_ = value;
  options_ = options;
  infoBox_ = !(options & QVPF_INFO_NOINFO);
  alpha_ = pointAlpha < 0 ? 255 : std::min(pointAlpha, 255);
  if (options & QVPF_ENABLE_JOYSTICK) SetUpJoystick();
  if (options & QVPF_USE_MULTI_LAYER_MODEL)
    for (CQVDCLayer& layer : layers_) layer.SetAlpha(255);
}

void CQV_PointField::SetUpJoystick() {
  joystick_.reset();
  if (!QVGUIUtils().GetUseJoystick() || !owner_) return;
  std::unique_ptr<platform::JoystickDevice> device = platform::OpenJoystick();
  if (!device) return;
  device->SetRanges(plot_.left, plot_.right, plot_.top, plot_.bottom);
  SetTimer(kQVPointFieldJoystickTimer, kQVPointFieldJoystickPeriodMs);
  device->Unacquire();
  device->Acquire();
  joystick_ = std::move(device);
}

void CQV_PointField::SetXRange(double minimum, double maximum, int mode, BOOL) {
  xMin_ = minimum;
  xMax_ = maximum;
  xMode_ = mode;
}

void CQV_PointField::SetYRange(double minimum, double maximum, int mode, BOOL) {
  yMin_ = minimum;
  yMax_ = maximum;
  yMode_ = mode;
}

BOOL CQV_PointField::SetPointImages(CQV_DIB* const* images, UINT count) {
  if (!images) return FALSE;
  const CQV_DIB* first = count ? images[0] : nullptr;
  for (UINT i = 0; i < count && first; ++i) {
    auto copy = std::make_unique<CQV_DIB>();
    if (images[i]) copy->CopySection(*images[i], RECT{0, 0, first->Width(), first->Height()});
    hotspots_.push_back(POINT{copy->Width() / 2, copy->Height() / 2});
    pointSize_ = std::max(copy->Width(), copy->Height());
    images_.push_back(std::move(copy));
  }
  return TRUE;
}

BOOL CQV_PointField::SetBackgroundImage(const CQV_DIB* image, const RECT* section) {
  if (!image) return FALSE;
  background_->Free();
  RECT s = section ? *section : RECT{0, 0, image->Width(), image->Height()};
  if (s.left < 0 || s.top < 0 || s.right > image->Width() || s.bottom > image->Height()) return FALSE;
  return background_->CopySection(*image, s) ? TRUE : FALSE;
}

void CQV_PointField::SetDragRect(const RECT* rect) {
  if (rect) dragRect_ = *rect;
}

int CQV_PointField::AddPoint(int imageNumber, const double pos[2], UINT flags, float z) {
  QVPointFieldPoint p;
  p.image = imageNumber;
  p.flags = flags | QVPF_POINT_DRAGGABLE;
  const int index = int(points_.size());
  p.creationIndex = index;
  p.z = z == kQVPointFieldDefaultZ ? float(-index) : z;
  points_.push_back(p);
  if (pos) SetPointPos(index, pos);
  return index;
}

void CQV_PointField::SetPointPos(int index, const double pos[2]) {
  if (!Valid(index) || !pos) return;
  // Above the maximum: the maximum; anything not at least the minimum
  // (not a number too): the minimum.
  auto clamp = [](double v, double lo, double hi) { return v > hi ? hi : (v >= lo ? v : lo); };
  points_[size_t(index)].x = clamp(pos[0], xMin_, xMax_);
  points_[size_t(index)].y = clamp(pos[1], yMin_, yMax_);
}

void CQV_PointField::GetPointPos(int index, double out[2]) {
  if (!out) return;
  if (!Valid(index)) {
    out[0] = out[1] = 0;
    return;
  }
  const double pos[2] = {points_[size_t(index)].x, points_[size_t(index)].y};
  SetPointPos(index, pos);
  out[0] = points_[size_t(index)].x;
  out[1] = points_[size_t(index)].y;
}

void CQV_PointField::SetPointDefaultPos(int index, const double pos[2]) {
  if (!Valid(index) || !pos) return;
  points_[size_t(index)].defaultX = pos[0];
  points_[size_t(index)].defaultY = pos[1];
}

void CQV_PointField::SetPointWheelValue(int index, int value) {
  if (Valid(index)) points_[size_t(index)].wheel = value;
}

int CQV_PointField::GetPointWheelValue(int index) const { return Valid(index) ? points_[size_t(index)].wheel : 0; }

void CQV_PointField::SetPointHidden(int index, BOOL hidden) {
  if (Valid(index)) points_[size_t(index)].hidden = hidden;
}

void CQV_PointField::SetPointImage(int index, UINT imageNumber) {
  if (Valid(index) && imageNumber >= 1 && imageNumber <= images_.size()) points_[size_t(index)].image = int(imageNumber);
}

void CQV_PointField::SetPointFlags(int index, UINT bits) {
  if (Valid(index)) points_[size_t(index)].flags |= bits;
}

void CQV_PointField::ClearPointFlags(int index, UINT bits) {
  if (Valid(index)) points_[size_t(index)].flags &= ~bits;
}

void CQV_PointField::EnablePointJoystick(UINT index, BOOL on) {
  if (on)
    SetPointFlags(int(index), QVPF_POINT_JOYSTICK);
  else
    ClearPointFlags(int(index), QVPF_POINT_JOYSTICK);
}

void CQV_PointField::SetPointHitWeight(UINT index, UINT weight) {
  if (Valid(int(index)) && weight != 0) points_[index].weight = weight;
}

void CQV_PointField::SetPointTexts(int index, const char* name, const char* label2, const char* label3,
                                   COLORREF box, COLORREF text) {
  if (!Valid(index)) return;
  QVPointFieldPoint& p = points_[size_t(index)];
  CopyText(p.name, name);
  CopyText(p.label2, label2);
  CopyText(p.label3, label3);
  boxColour_ = box;
  textColour_ = text;
}

void CQV_PointField::SetPointValueTexts(int index, double value1, double value2) {
  if (!Valid(index)) return;
  // "%.1f" of a huge number is longer than the 64 bytes it goes into.
  std::snprintf(points_[size_t(index)].value1, sizeof points_[size_t(index)].value1, "%.1f", value1);
  std::snprintf(points_[size_t(index)].value2, sizeof points_[size_t(index)].value2, "%.1f", value2);
}

const QVPointFieldPoint* CQV_PointField::Point(int index) const {
  return Valid(index) ? &points_[size_t(index)] : nullptr;
}

BOOL CQV_PointField::GrabPoint(int index, UINT excludedFlags, BOOL enable) {
  if (!enable || !Valid(index) || points_[size_t(index)].hidden || (points_[size_t(index)].flags & excludedFlags))
    return FALSE;
  drag_ = index;
  return TRUE;
}

void CQV_PointField::OnOwnerActivate(UINT state, CWnd*, BOOL minimized) {
  if (minimized || !joystick_) return;
  if (state != WA_INACTIVE)
    joystick_->Acquire();
  else
    joystick_->Unacquire();
}

void CQV_PointField::SetValue(float value, int index, int axis) {
  if (!Valid(index) || axis < 0 || axis > 1) return;
  (axis == 0 ? points_[size_t(index)].x : points_[size_t(index)].y) = value;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

float CQV_PointField::GetValue(int index, int axis) {
  if (!Valid(index) || axis < 0 || axis > 1) return 0;
  return float(axis == 0 ? points_[size_t(index)].x : points_[size_t(index)].y);
}

POINT CQV_PointField::ValueToPixel(double x, double y) const {
  if (yMode_ != 1) return POINT{0, 0};
  const RECT& r = plot_;
  // An axis without extent puts every value at its low edge.
  const double px = xMax_ != xMin_ ? Round((r.right - r.left) / (xMax_ - xMin_) * (x - xMin_)) + r.left : r.left;
  const double py = yMax_ != yMin_ ? Round((r.bottom - r.top) / (yMax_ - yMin_) * (yMax_ - y)) + r.top : r.bottom;
  return POINT{std::clamp(ToPixel(px), int(r.left), int(std::max(r.left, r.right))),
               std::clamp(ToPixel(py), int(r.top), int(std::max(r.top, r.bottom)))};
}

void CQV_PointField::PixelToValue(int px, int py, double out[2]) const {
  const RECT& r = plot_;
  out[0] = r.right != r.left ? xMin_ + (xMax_ - xMin_) / (r.right - r.left) * (px - r.left) : xMin_;
  out[1] = r.bottom != r.top ? yMax_ + (yMax_ - yMin_) / (r.bottom - r.top) * (r.top - py) : yMin_;
}

int CQV_PointField::HitTest(POINT* where) {
  drag_ = -1;
  const long long r = pointSize_;
  const long long limit = 2 * r * r;
  long long best = limit;
  int result = -1;
  for (size_t i = 0; i < points_.size(); ++i) {
    const QVPointFieldPoint& p = points_[i];
    if (p.hidden || (p.flags & QVPF_POINT_NOHIT)) continue;
    const POINT px = ValueToPixel(p.x, p.y);
    const long long dx = px.x - where->x, dy = px.y - where->y;
    const long long d2 = dx * dx + dy * dy;
    const long long w = d2 * (p.weight == 1 ? 1 : 0);
    if (w < best && d2 < limit) {
      best = w;
      result = int(i);
    }
  }
  if (result >= 0 && !joystickDriving_ && GetSafeHwnd()) {
    POINT screen = ValueToPixel(points_[size_t(result)].x, points_[size_t(result)].y);
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    *where = screen;
  }
  drag_ = result;
  return result;
}

CWnd* CQV_PointField::TopLevelParent() const {
  HWND h = GetSafeHwnd();
  while (h && (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return h && h != GetSafeHwnd() ? CWnd::FromHandle(h) : nullptr;
}

void CQV_PointField::Notify(int x, int y, int index, bool send) {
  if (!(options_ & QVPF_DISABLE_MESSAGES)) {
    if (CWnd* top = TopLevelParent()) {
      const WPARAM wp = index >= 0 ? WPARAM(index & 0xFFFF) : WPARAM(-1);
      if (send)
        top->SendMessage(WM_QVPF_POINTCHANGED, wp, 0);
      else
        top->PostMessage(WM_QVPF_POINTCHANGED, wp, 0);
    }
  }
  NotifyValueObservers(this, index, 0);
  NotifyValueObservers(this, index, 1);
  if (client_) client_->OnPointChanged(x, y, index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPointChanged, x, y, index);
}

bool CQV_PointField::MayMove(int index, const double pos[2]) {
  CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(GetDlgCtrlID())));
  const bool listeners = BroadcastCanMovePoint(&sender, index, pos);
  const bool client = !client_ || client_->CanMovePoint(drag_, pos);
  const bool own = CanMovePoint(drag_, pos) != FALSE;
  return listeners && client && own;
}

void CQV_PointField::MovePoint(int index, double pos[2]) {
  QVPointFieldPoint& p = points_[size_t(index)];
  if (options_ & QVPF_ENABLE_LOCK_MOVE_Y) pos[1] = p.y;
  if (options_ & QVPF_ENABLE_LOCK_MOVE_X) pos[0] = p.x;
  SetPointPos(index, pos);
  if (client_) client_->OnPointMoving(index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPointMoving, index);
  OnPointMove(index);
  Invalidate(FALSE);
  points_[size_t(index)].active = 1;
}

void CQV_PointField::OnButtonDown(UINT flags, POINT p) {
  SetFocus();
  if (GetCapture() != this) SetCapture();
  lastPointer_ = p;
  POINT where = p;
  const int index = HitTest(&where);
  if (index >= 0) points_[size_t(index)].active = 1;
  OnPointMove(-1);
  Invalidate(FALSE);
  if (client_) client_->OnLButtonDown(flags, p.x, p.y, index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastButtonDown, flags, p.x, p.y, index);
  if (!(options_ & QVPF_DISABLE_MESSAGES))
    if (CWnd* top = TopLevelParent()) top->PostMessage(WM_QVPF_POINTCHANGED, index >= 0 ? WPARAM(drag_ & 0xFFFF) : WPARAM(-1), 0);
}

void CQV_PointField::OnDrag(POINT p) {
  lastPointer_ = p;
  if (!Valid(drag_) || !(points_[size_t(drag_)].flags & QVPF_POINT_DRAGGABLE)) return;
  const int x = std::clamp(int(p.x), int(dragRect_.left), int(std::max(dragRect_.left, dragRect_.right)));
  const int y = std::clamp(int(p.y), int(dragRect_.top), int(std::max(dragRect_.top, dragRect_.bottom)));
  double pos[2];
  PixelToValue(x, y, pos);
  if (MayMove(drag_, pos)) MovePoint(drag_, pos);
  Notify(x, y, drag_, true);
}

void CQV_PointField::OnButtonUp(UINT flags, POINT p) {
  lastPointer_ = p;
  for (QVPointFieldPoint& point : points_) point.active = 0;
  OnPointMove(-2);
  Invalidate(FALSE);
  if (client_) client_->OnLButtonUp(flags, p.x, p.y);
  Tell(&CQV_PointFieldListenerAccu::BroadcastButtonUp, flags, p.x, p.y);
  const int index = drag_;
  drag_ = -1;
  Notify(p.x, p.y, index, false);
  if (GetCapture() == this) ::ReleaseCapture();
}

void CQV_PointField::OnCaptureLost() {
  if (drag_ < 0) return;
  for (QVPointFieldPoint& point : points_) point.active = 0;
  OnPointMove(-2);
  Invalidate(FALSE);
  const int index = drag_;
  drag_ = -1;
  // Where the pointer last was, not the field's corner: the owner reads the
  // position as the end of the drag.
  Notify(lastPointer_.x, lastPointer_.y, index, false);
}

void CQV_PointField::OnDoubleClick(POINT p) {
  if (!(options_ & QVPF_ENABLE_LEFTDBCLICK)) return;
  POINT where = p;
  const int index = HitTest(&where);
  if (index < 0) return;
  QVPointFieldPoint& point = points_[size_t(index)];
  const double pos[2] = {point.defaultX, point.defaultY};
  SetPointPos(index, pos);
  OnPointMove(index);
  if (client_) client_->OnPointMoving(index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPointMoving, index);
  Invalidate(FALSE);
  NotifyValueObservers(this, index, 0);
  NotifyValueObservers(this, index, 1);
  if (client_) client_->OnPointChanged(where.x, where.y, index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPointChanged, where.x, where.y, index);
  if (!(options_ & QVPF_DISABLE_MESSAGES))
    if (CWnd* top = TopLevelParent()) top->PostMessage(WM_QVPF_POINTCHANGED, WPARAM(index & 0xFFFF), 0);
}

void CQV_PointField::OnRightButton(UINT flags, POINT p) {
  if (!(options_ & QVPF_ENABLE_RIGHTCLICK)) return;
  POINT where = p;
  const int index = HitTest(&where);
  if (index < 0) return;
  if (!(options_ & QVPF_DISABLE_MESSAGES) && owner_ && owner_->GetSafeHwnd())
    owner_->PostMessage(WM_QVPF_RBUTTON, MAKELONG(where.x, where.y), index);
  if (client_) client_->OnRButtonDown(flags, where.x, where.y, index);
  Tell(&CQV_PointFieldListenerAccu::BroadcastRButtonDown, flags, where.x, where.y, index);
}

void CQV_PointField::OnWheel(int delta) {
  POINT p{};
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  POINT where = p;
  const int index = HitTest(&where);
  if (index >= 0) points_[size_t(index)].wheel += delta;
  Notify(p.x, p.y, index, false);
}

void CQV_PointField::OnJoystickTick() {
  if (!joystick_) return;
  platform::JoystickState state;
  platform::JoystickRead read = joystick_->Read(&state);
  if (read == platform::JoystickRead::kLost) {
    joystick_->Acquire();
    read = joystick_->Read(&state);
  }
  if (read != platform::JoystickRead::kOk) return;
  const int x = state.x, y = state.y;
  const bool unchanged = x == storedJoystick_.x && y == storedJoystick_.y && state.button == lastButton_;
  if (!unchanged) {
    const bool held = (state.button & 0x80) != 0, was = (lastButton_ & 0x80) != 0;
    if (held && !was) {
      joystickDriving_ = true;
      int index = drag_;
      if (drag_ < 0) {
        POINT where{x, y};
        index = HitTest(&where);
      }
      if (client_) client_->OnLButtonDown(0, x, y, index);
      Tell(&CQV_PointFieldListenerAccu::BroadcastButtonDown, 0, x, y, index);
    } else if (!held && was) {
      joystickDriving_ = false;
      for (QVPointFieldPoint& point : points_) point.active = 0;
      if (client_) client_->OnLButtonUp(0, x, y);
      Tell(&CQV_PointFieldListenerAccu::BroadcastButtonUp, 0, x, y);
      drag_ = -1;
    } else if (held && Valid(drag_)) {
      if (points_[size_t(drag_)].flags & QVPF_POINT_JOYSTICK) {
        double pos[2];
        PixelToValue(x, y, pos);
        if (MayMove(drag_, pos)) MovePoint(drag_, pos);
      }
      Notify(x, y, drag_, true);
    }
  }
  storedJoystick_ = lastJoystick_;
  lastJoystick_ = POINT{x, y};
  lastButton_ = state.button;
  Invalidate(FALSE);
}

BOOL CQV_PointField::DrawPointInfo(HDC dc) {
  int chosen = -1;
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].active) chosen = int(i);
  if (chosen < 0) return FALSE;
  const QVPointFieldPoint& p = points_[size_t(chosen)];
  const POINT px = ValueToPixel(p.x, p.y);
  const int left = std::max(0, int(px.x) - 85), top = std::max(0, int(px.y) - 50);
  const int height = (options_ & QVPF_INFO_LINES3) ? 39 : 25;
  RECT box{left, top, left + 85, top + height};
  QVFillSolid(dc, box, boxColour_);
  // The frame's colour is the box colour's value plus 100, carrying from
  // red into green as the number does.
  HPEN pen = ::CreatePen(PS_SOLID, 1, COLORREF(boxColour_ + 100));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::SetTextColor(dc, textColour_);
  ::SetBkColor(dc, boxColour_);
  ::TextOut(dc, left + 5, top + 1, p.name, int(std::strlen(p.name)));
  ::TextOut(dc, left + 5, top + 11, p.label2, int(std::strlen(p.label2)));
  ::TextOut(dc, left + 45, top + 11, p.value1, int(std::strlen(p.value1)));
  ::TextOut(dc, left + 5, top + 25, p.label3, int(std::strlen(p.label3)));
  ::TextOut(dc, left + 50, top + 25, p.value2, int(std::strlen(p.value2)));
  for (QVPointFieldPoint& point : points_) point.active = 0;
  return TRUE;
}

void CQV_PointField::PaintControl(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const bool layered = (options_ & QVPF_USE_MULTI_LAYER_MODEL) != 0;
  const RECT area = plot_.right > plot_.left && plot_.bottom > plot_.top ? plot_ : client;
  // In the multi-layer model each stage's picture becomes its layer and the
  // plotting area is refilled with the composition's key colour.
  auto capture = [&](int layer) {
    if (!layered) return;
    layers_[layer].Recreate(dc, area, layers_[layer].GetAlpha(), true);
    QVFillSolid(dc, RECT{0, 0, area.right, area.bottom}, kQVTransparent);
  };
  QVFillSolid(dc, client, fill_);
  ::SetBkMode(dc, TRANSPARENT);
  if (!background_->IsEmpty()) background_->Draw(dc, 0, 0);
  capture(0);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPaintBackground, dc);
  capture(1);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPaintBeforePoints, dc);
  capture(2);
  if (client_) {
    client_->PaintBackground(owner_, dc);
    capture(1);
    client_->PaintBeforePoints(owner_, dc);
    capture(2);
  } else if (callback_) {
    callback_(owner_, dc);
    capture(1);
  } else {
    PaintBackground(dc);
    capture(1);
    PaintBeforePoints(dc);
    capture(2);
  }
  // A translucent set of points without layers: the picture under them is
  // kept and the points are blended over it as one.
  const bool translucent = alpha_ != 255 && !layered;
  CQVDCLayer under;
  if (translucent) under.Recreate(dc, area, 255, true);
  std::vector<const QVPointFieldPoint*> order;
  for (const QVPointFieldPoint& p : points_) order.push_back(&p);
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->z < b->z; });
  if (reverse_) std::reverse(order.begin(), order.end());
  for (const QVPointFieldPoint* p : order) {
    if (p->hidden) continue;
    const POINT px = ValueToPixel(p->x, p->y);
    // An image number that names no image leaves the point unpainted.
    if (p->image >= 1 && size_t(p->image) <= images_.size()) {
      const POINT& hot = hotspots_[size_t(p->image - 1)];
      images_[size_t(p->image - 1)]->DrawTransparent(dc, px.x - hot.x, px.y - hot.y);
    }
    if (client_) client_->PaintPoint(p->creationIndex, px, dc);
    Tell(&CQV_PointFieldListenerAccu::BroadcastPaintPoint, p->creationIndex, px, dc);
  }
  if (translucent && under.IsValid()) {
    const CQVDCLayer points(dc, area, alpha_);
    under.Blend(points);
    under.Draw(dc, area);
  }
  if (layered) layers_[3].SetAlpha(alpha_);
  capture(3);
  if (infoBox_) DrawPointInfo(dc);
  Tell(&CQV_PointFieldListenerAccu::BroadcastPaintOverlay, dc);
  if (client_)
    client_->PaintOverlay(dc);
  else
    PaintOverlay(dc);
  capture(4);
  if (layered) Compose(dc, area);
  if (joystick_) {
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    const int x = lastJoystick_.x, y = lastJoystick_.y;
    ::MoveToEx(dc, x - 10, y, nullptr);
    ::LineTo(dc, x + 10, y);
    ::MoveToEx(dc, x, y - 10, nullptr);
    ::LineTo(dc, x, y + 10);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
}

void CQV_PointField::Compose(HDC dc, const RECT& area) {
  if (!layers_[0].IsValid()) return;
  CQVDCLayer result(layers_[0]);
  for (int i = 1; i < 5; ++i) {
    const CQVDCLayer& layer = layers_[i];
    if (!layer.IsValid()) continue;
    if (layer.GetAlpha() == 255) {
      result.DrawTransparentOnto(layer);
      continue;
    }
    // Keyed onto a copy of what is there, then blended in as a whole.
    CQVDCLayer keyed(result);
    keyed.DrawTransparentOnto(layer);
    keyed.SetAlpha(layer.GetAlpha());
    result.Blend(keyed);
  }
  result.Draw(dc, area);
}

LRESULT CQV_PointField::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
      OnButtonDown(UINT(wParam), p);
      return 0;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON)
        OnDrag(p);
      else if (drag_ >= 0)
        OnButtonUp(UINT(wParam), p);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(UINT(wParam), p);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(p);
      return 0;
    case WM_RBUTTONDOWN:
      OnRightButton(UINT(wParam), p);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureLost();
      return 0;
    case WM_QVGUI_MOUSEWHEEL:
      OnWheel(static_cast<short>(LOWORD(wParam)));
      return 1;
    case WM_TIMER:
      if (wParam == kQVPointFieldJoystickTimer) {
        OnJoystickTick();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (joystick_) KillTimer(kQVPointFieldJoystickTimer);
      break;
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
