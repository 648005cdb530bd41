// The curve window's mouse gestures on its per-column curves: drawing,
// erasing, the bump, zoom by click or band, panning, the right button's own
// mode, the wheel and the value readout.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effectui/curves/freehand_editor.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/hv_freehand_edit.h"
#include "effectui/curves/hv_freehand_ruler.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {
// Asks the keyboard state directly, for callers such as BeginEdit that get no key flags; the high
// bit means held down.
bool CtrlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }
// Lists the modes that do not draw, so a newly added mode counts as a pen until it is entered
// here. Erasing is left out too, and callers test for it separately.
bool DrawingMode(int mode) {
  return mode != HV_Freehand::kModeErase && mode != 4 && mode != 5 && mode != 6 && mode != 7 && mode != 8 &&
         mode != 9 && mode != 11;
}
}  // namespace

// The right bound is the number of points rather than the plot's edge, because BeginEdit uses x -
// plot_.left as an index into them.
bool HV_Freehand::InPlot(int x, int y) const {
  return x >= plot_.left && x < plot_.left + pointCount_ && y >= plot_.top && y < plot_.bottom;
}

RECT HV_Freehand::BandRect() const {
  // A negative x means that no band is open; the result is then an empty rectangle. Otherwise the
  // corners are put in order, so a band pulled from (50, 40) to (20, 90) gives 20, 40, 50, 90.
  if (bandStart_.x < 0 || bandEnd_.x < 0) return RECT{};
  return RECT{std::min(bandStart_.x, bandEnd_.x), std::min(bandStart_.y, bandEnd_.y),
              std::max(bandStart_.x, bandEnd_.x), std::max(bandStart_.y, bandEnd_.y)};
}

int HV_Freehand::SnapRow(int y) const {
  // Rows snap just for the line pen, with this value kind and with grid rows to snap to; in other
  // cases the row comes back unchanged.
  if (editMode_ != kModeLine || yValueKind_ != 3 || gridList_.Count() == 0) return y;
  int row = y;
  (void)gridList_.Nearest(y, &row);
  return row;
}

// Starts the gesture of the current mode and returns whether an edit is running. A call during an
// edit changes nothing, which is why the bump's timer clears editing_ before it calls again.
bool HV_Freehand::BeginEdit(int x, int y) {
  if (editing_ || !editAllowed_ || !InPlot(x, y)) return editing_;
  // The mode is copied for the length of the gesture, as ColumnMouse exchanges leftMode_ while the
  // right button is in use.
  editMode_ = leftMode_;
  const int mode = editMode_;
  if (mode == kModeBand || mode == kModeItemBand) {
    // The edge is asked for before the item, so it wins where both tests hit.
    if (HitTestItemEdge(x, y, mode)) {
      held_ = kHeldEdge;
    } else if (HitTestItem(x, y)) {
      held_ = kHeldItem;
    } else {
      if (mode == kModeItemBand) (void)BeginBand(x, y);
      bandStart_ = bandEnd_ = POINT{x, y};
      held_ = kHeldBand;
    }
    editing_ = true;
  } else if (mode == kModeZoom) {
    bandStart_ = bandEnd_ = POINT{x, y};
    editing_ = true;
  } else if (mode == kModePan) {
    panStart_ = POINT{x, y};
    // The ranges at the press are kept because TrackEdit works out a linear pan from them and not
    // from the previous step, so rounding does not add up.
    for (int a = 0; a < 2; ++a) panLo_[a] = axes_[a].lo, panHi_[a] = axes_[a].hi;
    editing_ = true;
  } else if (mode == kModeBump) {
    curves_[activeCurve_].loaded = true;
    FreehandBump(curves_[activeCurve_].points, x - plot_.left, y, PlotHeight(), CtrlHeld());
    editing_ = true;
    // The bump repeats while the button is held: first after a second, then every 100 ms from the
    // timer branch of ColumnMouse.
    if (GetSafeHwnd()) SetTimer(kBumpTimer, 1000);
  } else if (mode == kModeItemAlternate) {
    if (HitTestItemEdge(x, y, mode)) {
      held_ = kHeldEdge;
      editing_ = true;
    } else if (HitTestAlternate(x, y)) {
      held_ = kHeldAlternate;
      editing_ = true;
    }
  } else if (mode == kModeItemClick) {
    (void)ClickItem(x, y);
  } else if (!curves_[activeCurve_].points.empty()) {
    if (GetSafeHwnd()) ::SetCapture(m_hWnd);
    editing_ = true;
    // What the user draws is shown, whether or not the owner sent values.
    curves_[activeCurve_].loaded = true;
    y = SnapRow(y);
    FreehandPoint& p = curves_[activeCurve_].points[static_cast<size_t>(x - plot_.left)];
    // A protected column keeps its row and flags, yet the stroke still begins here and can run on
    // into its neighbours.
    if ((p.flags & kPointProtected) == 0) {
      if (mode == kModeErase) {
        p.flags |= kPointErased;
      } else {
        p.row = static_cast<float>(y);
        p.flags &= static_cast<uint8_t>(~kPointErased);
      }
      p.flags |= kPointValued;
    }
    last_ = POINT{x, y};
    // A negative anchor means that no straight line with Shift has been started.
    anchor_ = POINT{-1, -1};
  }
  // The outermost columns touched so far. TrackEdit widens them and EndEdit smooths between them.
  lowest_ = highest_ = x;
  if (editing_) RedrawAll();
  return editing_;
}

// Returns true when the caller should repaint. Without a BeginEdit before it, it does nothing.
bool HV_Freehand::TrackEdit(int x, int y) {
  if (!editing_) return false;
  // Beyond the right or bottom edge the move is dropped; beyond the left or top it is pulled to
  // the edge, so the column index does not go below 0.
  if (x >= plot_.left + pointCount_ || y >= plot_.bottom) return false;
  x = std::max<int>(x, plot_.left);
  y = std::max<int>(y, plot_.top);
  const int mode = editMode_;
  if (mode == kModeBand || mode == kModeItemBand) {
    if (held_ == kHeldItem) {
      DragItem(x, y);
    } else if (held_ == kHeldEdge) {
      DragItemEdge(x, y);
    } else {
      if (mode == kModeItemBand) (void)TrackBand(x, y);
      bandEnd_ = POINT{x, y};
    }
    return true;
  }
  if (mode == kModeItemAlternate) {
    if (held_ == kHeldAlternate)
      DragAlternate(x, y);
    else if (held_ == kHeldEdge)
      DragItemEdge(x, y);
    else
      return false;
    return true;
  }
  if (mode == kModeZoom) {
    bandEnd_ = POINT{x, y};
    return true;
  }
  if (mode == kModePan) {
    FreehandAxis& ax = axes_[0];
    const int w = PlotWidth(), h = PlotHeight();
    if (ax.Logarithmic()) {
      // Both ends are shifted by the same number of columns, which on a logarithmic axis keeps
      // their ratio and not their difference. A step that would bring either end to the limit of
      // the range is not taken.
      const double p0 = ax.view.ValueToPixel(ax.lo), p1 = ax.view.ValueToPixel(ax.hi);
      const double lo = ax.view.PixelToValue(panStart_.x - x + p0), hi = ax.view.PixelToValue(panStart_.x - x + p1);
      if (lo > ax.min && hi < ax.max && (lo != ax.lo || hi != ax.hi)) {
        // This branch measures from the current range, so the start must follow the pointer; the
        // linear branch leaves it in place and measures from the press.
        panStart_.x = x;
        SetVisibleRange(0, lo, hi, false, false);
      }
    } else if (w > 0) {
      const double span = panHi_[0] - panLo_[0];
      const double hi = std::min(panHi_[0] + static_cast<double>(panStart_.x - x) / w * span, ax.max);
      // The shift that the upper end was allowed is applied to the lower one, and the upper end is
      // then set from what the lower was allowed, so the width survives at both limits. With 20 to
      // 60 at the press, a plot 400 wide and a limit of 0, pulling right by 300 gives -10, held at
      // 0, and the range 0 to 40.
      const double lo = std::max(panLo_[0] + (hi - panHi_[0]), ax.min);
      SetVisibleRange(0, lo, panHi_[0] + (lo - panLo_[0]), false, false);
    }
    FreehandAxis& ay = axes_[1];
    if (h > 0) {
      const double span = panHi_[1] - panLo_[1];
      // The sign is opposite to that of x because rows count downwards: pulling down brings higher
      // values into view.
      const double hi = std::min(panHi_[1] + static_cast<double>(y - panStart_.y) / h * span, ay.max);
      const double lo = std::max(panLo_[1] + (hi - panHi_[1]), ay.min);
      SetVisibleRange(1, lo, panHi_[1] + (lo - panLo_[1]), true, false);
    }
    return false;
  }
  // Moving the pointer does not bump; the timer does that at the pointer's current place.
  if (mode == kModeBump) return true;
  if (!DrawingMode(mode) && mode != kModeErase) return false;
  auto& pts = curves_[activeCurve_].points;
  if (pts.empty()) return false;
  y = SnapRow(y);
  const bool erase = mode == kModeErase;
  // Joins the last position to this one, so a fast move leaves no columns out.
  FreehandStroke(pts, last_.x - plot_.left, static_cast<float>(last_.y), x - plot_.left, static_cast<float>(y), erase);
  if (!erase) {
    // The first move with Shift held sets the anchor. Later ones lay a straight line from it to
    // the pointer over what was just drawn, and letting go of Shift drops it.
    if (ShiftHeld()) {
      if (anchor_.x < 0) {
        anchor_ = POINT{x, y};
      } else {
        FreehandStroke(pts, anchor_.x - plot_.left, static_cast<float>(anchor_.y), x - plot_.left,
                       static_cast<float>(y), false);
        // The line reaches back to the anchor, so its columns belong to the stretch to be
        // smoothed.
        lowest_ = std::min<int>(lowest_, anchor_.x);
        highest_ = std::max<int>(highest_, anchor_.x);
      }
    } else {
      anchor_ = POINT{-1, -1};
    }
  }
  lowest_ = std::min({lowest_, static_cast<int>(last_.x), x});
  highest_ = std::max({highest_, static_cast<int>(last_.x), x});
  last_ = POINT{x, y};
  // With this flag the owner hears of the change during the stroke and not just at its end.
  if ((liveFlags_ & 2) != 0) Notify(activeCurve_, kNotifyChanged);
  return true;
}

// Finishes by the mode noted at the press. The mouse is released even when no edit was running, in
// which case the result is false and nobody is notified.
bool HV_Freehand::EndEdit() {
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  const bool was = editing_;
  // Cleared before the notifications below, so an owner that calls back finds no edit in progress.
  editing_ = false;
  if (!was) return false;
  const int mode = editMode_;
  if (mode == kModeBand || mode == kModeItemBand || mode == kModeItemAlternate) {
    bandStart_ = bandEnd_ = POINT{-1, -1};
    if (mode == kModeItemBand && held_ == kHeldBand) EndBand();
    if (mode == kModeItemAlternate) EndAlternate();
    NotifyAll(kNotifyReload);
  } else if (mode == kModeZoom) {
    if (bandStart_.x >= 0 && bandEnd_.x >= 0) {
      const RECT b = BandRect();
      // A band less than 2 pixels wide or high counts as a click.
      if (b.right - b.left < 2 || b.bottom - b.top < 2) {
        // A click: twice the zoom about the point.
        const int px = b.left - plot_.left, w = PlotWidth();
        FreehandAxis& ax = axes_[0];
        double lo, hi;
        if (ax.Logarithmic()) {
          // Halves the distance to each end in columns, so the point stays under the pointer: in a
          // plot 400 wide, a click at column 100 takes columns 50 to 250, and 100 again lies a
          // quarter of the way in.
          lo = ax.view.PixelToValue(px / 2.0);
          hi = ax.view.PixelToValue(px + (w - px) / 2.0);
        } else {
          const double v = ax.PixelToValue(px, w);
          lo = ax.lo + (v - ax.lo) / 2;
          hi = ax.hi + (v - ax.hi) / 2;
        }
        SetVisibleRange(0, std::clamp<double>(lo, ax.min, ax.max), std::clamp<double>(hi, ax.min, ax.max), true, true);
        FreehandAxis& ay = axes_[1];
        const double v = PixelToValue(1, b.top - plot_.top);
        SetVisibleRange(1, std::clamp<double>(ay.lo + (v - ay.lo) / 2, ay.min, ay.max),
                        std::clamp<double>(ay.hi + (v - ay.hi) / 2, ay.min, ay.max), true, true);
      } else {
        ZoomToRect(b.left, b.top, b.right, b.bottom);
      }
    }
    bandStart_ = bandEnd_ = POINT{-1, -1};
    NotifyAll(kNotifyReload);
    Notify(0, kNotifyRange);
  } else if (mode == kModePan) {
    Notify(0, kNotifyRange);
  } else if (mode == kModeBump) {
    // Stopped here, or the bump would go on after the release.
    if (GetSafeHwnd()) KillTimer(kBumpTimer);
    Notify(activeCurve_, kNotifyChanged);
  } else {
    auto& pts = curves_[activeCurve_].points;
    // The line pen keeps exactly what was drawn. With radius 3, a stroke of fewer than six columns
    // also stays as it is: SmoothPointRange shrinks the radius to 0 there.
    if (mode != kModeLine && smoothing_ && highest_ >= lowest_ && lowest_ >= 0 && !pts.empty())
      SmoothPointRange(static_cast<int>(pts.size()), pts.data(), lowest_ - plot_.left, highest_ - lowest_ + 1, 3);
    Notify(activeCurve_, kNotifyChanged);
  }
  RedrawAll();
  return true;
}

// Also serves the release of a right press, so it tests leftMode_, where ColumnMouse keeps the
// right button's mode until the release is dealt with.
void HV_Freehand::ZoomOutAtPoint(int x, int y) {
  CancelTip();
  // The release of a press that opened a ruler menu ends that press only.
  if (rulerDrag_) {
    FinishPress(x, y);
    return;
  }
  if (leftMode_ != kModeZoom || !InPlot(x, y)) return;
  const int w = PlotWidth(), h = PlotHeight();
  for (int a = 0; a < 2; ++a) {
    FreehandAxis& ax = axes_[a];
    if (!(ax.Width() > 0) || (a == 0 ? w : h) <= 0) continue;
    double lo, hi;
    if (a == 0 && ax.Logarithmic()) {
      // Three times as wide in octaves about the point, so that the old
      // range stays inside and the point keeps its value.
      const double v = std::max(ax.PixelToValue(x - plot_.left, w), 1.0);
      // Values below 1 count as 1 to keep the logarithms at 0 or more. For 100 to 1600 about 400,
      // the lower end becomes 100 / 16 = 6.25 and the upper 1600 * 16 = 25600, before both are
      // clamped to the whole range.
      const double l = std::log(std::max(ax.lo, 1.0)), r = std::log(std::max(ax.hi, 1.0)), m = std::log(v);
      lo = std::exp(l - 2 * (m - l));
      hi = std::exp(r + 2 * (r - m));
    } else {
      const double v = a == 0 ? ax.PixelToValue(x - plot_.left, w) : PixelToValue(1, y - plot_.top);
      // For 40 to 60 about 50 this gives 20 to 80.
      lo = ax.lo - 2 * (v - ax.lo);
      hi = ax.hi + 2 * (ax.hi - v);
    }
    SetVisibleRange(a, std::clamp<double>(lo, ax.min, ax.max), std::clamp<double>(hi, ax.min, ax.max), true, true);
  }
}

FreehandRulerSpan HV_Freehand::RulerSpan() const {
  FreehandRulerSpan span;
  span.left = plot_.left;
  span.width = PlotWidth();
  span.first = std::llround(axes_[0].lo);
  span.last = std::llround(axes_[0].hi);
  return span;
}

// False means that nothing was drawn. The switch for the ruler is a flag of the x axis, while the
// strip it fills belongs to the y axis.
bool HV_Freehand::DrawRulerStrip(HDC dc) {
  if ((axes_[0].flags & FreehandAxis::kFlagRuler) == 0 || axes_[1].strips[1].size <= 0 || dc == nullptr) return false;
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  ProjektInfo* project = RulerProject();
  const FreehandRulerSpan span = RulerSpan();
  if (project == nullptr || !hooks.draw || span.width <= 0 || span.last <= span.first) return false;
  hooks.draw(project, dc, axes_[1].strips[1].rect, span);
  return true;
}

bool HV_Freehand::InRulerStrip(int x, int y) const {
  const RECT& strip = axes_[1].strips[1].rect;
  if ((axes_[0].flags & FreehandAxis::kFlagRuler) == 0 || axes_[1].strips[1].size <= 0) return false;
  return x >= strip.left && x < strip.right && y >= strip.top && y < strip.bottom;
}

// The window's own project goes before the mixer's. The result can be null, and callers test for
// that.
ProjektInfo* HV_Freehand::RulerProject() const {
  if (project_) return project_;
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  return hooks.mixerProject ? hooks.mixerProject() : nullptr;
}

// The ruler's gestures take points of a project pane, whose ruler lies
// just above row 0: the strip's bottom row is the pane's row -1.
int HV_Freehand::RulerRow(int y) const {
  const RECT& strip = axes_[1].strips[1].rect;
  // For a strip from 0 to 20, y = 19 gives -1 and y = 0 gives -20.
  return y + strip.top - strip.bottom;
}

// Returns true when the ruler has used the move, and ColumnMouse then leaves the plot's gestures
// alone. Without a press that is so over a marker edge; over a movable range edge just the pointer
// shape changes.
bool HV_Freehand::RulerMove(int x, int y, uint32_t keys) {
  if ((axes_[0].flags & FreehandAxis::kFlagRuler) == 0) return false;
  ProjektInfo* project = RulerProject();
  if (project == nullptr) return false;
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  const int row = RulerRow(y);
  if (rulerDrag_ && hooks.track) hooks.track(project, x, row, keys, RulerSpan());
  const int hit = hooks.hitTest ? hooks.hitTest(project, x, row, RulerSpan()) : -1;
  const bool sizing = hit == kRulerMarkerEdge ||
                      (hit == kRulerRangeEdge && hooks.rangeEdgesMovable && hooks.rangeEdgesMovable(project));
  if (sizing) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
  if (hit == kRulerMarkerEdge && !rulerDrag_) return true;
  if (!rulerDrag_) return false;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return true;
}

// Returns true for any place in the strip, even when no menu could be opened, so that a right
// press there does not start the right button's mode.
bool HV_Freehand::RulerContextMenu(int x, int y) {
  if (!InRulerStrip(x, y)) return false;
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  ProjektInfo* project = RulerProject();
  if (hooks.stripMenu && project != nullptr) {
    POINT screen{x, y};
    if (GetSafeHwnd()) ::ClientToScreen(m_hWnd, &screen);
    (void)hooks.stripMenu(project, POINT{x, RulerRow(y)}, screen, RulerSpan());
    // The menu ran to its end: no press of the strip is left to finish.
    NotifyAll(kNotifyReload);
    return true;
  }
  // Without a menu for the strip itself, the ruler's own window is used, and the point is carried
  // into its coordinates by way of the screen.
  CWnd* ruler = hooks.rulerWindow && project ? hooks.rulerWindow(project) : nullptr;
  if (ruler == nullptr || ruler->GetSafeHwnd() == nullptr) return true;
  POINT at{x, y};
  if (GetSafeHwnd()) {
    ::ClientToScreen(m_hWnd, &at);
    ::ScreenToClient(ruler->GetSafeHwnd(), &at);
  }
  const int marker = hooks.hitMarker ? hooks.hitMarker(project, at) : 0;
  // hitMarker counts from 1 with 0 for none, while the menu takes an index from 0: a hit of 3
  // opens the menu of marker 2.
  if (marker > 0) {
    if (hooks.showMarkerMenu) hooks.showMarkerMenu(project, ruler, at, marker - 1);
  } else if (hooks.hitGridArea && hooks.hitGridArea(project, at) && hooks.showNamedMenu) {
    hooks.showNamedMenu(project, ruler, at, kFreehandGridMenu, 2);
  }
  // Marks the press as the ruler's, so that the release still to come ends it and does not zoom or
  // draw.
  rulerDrag_ = true;
  NotifyAll(kNotifyReload);
  return true;
}

// The order decides who gets the press: the ruler strip first, then an edit already running, then
// the editor window if drawing here is not allowed, and last the gesture of the current mode. A
// strip without a project lets the press through.
void HV_Freehand::StartPress(int x, int y, uint32_t keys) {
  if (InRulerStrip(x, y)) {
    if (ProjektInfo* project = RulerProject()) {
      if (GetSafeHwnd()) ::SetCapture(m_hWnd);
      const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
      if (hooks.press) (void)hooks.press(project, x, RulerRow(y), keys, RulerSpan());
      rulerDrag_ = true;
      NotifyAll(kNotifyReload);
      return;
    }
  }
  if (!active_) Notify(0, kNotifyInactiveClick);
  if (editing_) return;
  if (!editAllowed_ && editorEnabled_) {
    OpenEditor();
    return;
  }
  if (BeginEdit(x, y) && GetSafeHwnd()) ::SetCapture(m_hWnd);
}

// The dialog is created on first use and kept for later ones. False means that its template is not
// available; otherwise the call returns once the dialog has been closed.
bool HV_Freehand::OpenEditor() {
  if (!editor_) {
    if (!CHV_Freehand_EditableDialog::TemplateAvailable()) return false;
    editor_ = std::make_unique<CHV_Freehand_EditableDialog>(this);
  }
  active_ = false;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    // Paints the inactive look at once, before the dialog takes over.
    UpdateWindow();
  }
  // Curve data goes to the dialog while it is open. The link is cut as soon as DoModal returns,
  // and the reload after it brings the owner's data back into this window.
  forward_ = [this](int curve, int type, float* values, int count) {
    return editor_->ForwardCurveData(curve, type, values, count);
  };
  editor_->DoModal();
  forward_ = nullptr;
  active_ = true;
  NotifyAll(kNotifyReload);
  RedrawAll();
  return true;
}

// Ends whatever StartPress began. A press of the ruler is handed back to the ruler and does not
// touch the plot's edit.
void HV_Freehand::FinishPress(int x, int y, uint32_t keys) {
  CancelTip();
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (rulerDrag_) {
    const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
    if (ProjektInfo* project = RulerProject(); project && hooks.release) hooks.release(project, x, RulerRow(y), keys, RulerSpan());
    // Left set, the flag would swallow the next right release, and with it
    // the end of that gesture and the left button's own mode.
    rulerDrag_ = false;
    NotifyAll(kNotifyReload);
    return;
  }
  if (editing_) EndEdit();
}

void HV_Freehand::UpdateReadout(int x, int y) {
  const int w = PlotWidth(), h = PlotHeight();
  const double xv = axes_[0].PixelToValue(x - plot_.left, w);
  // Measured up from the bottom edge, since rows count downwards; a plot without height reads the
  // lower end.
  double yv = h > 0 ? axes_[1].lo + static_cast<double>(plot_.bottom - y) / h * axes_[1].Width() : axes_[1].lo;
  // Values of 0 or less have no logarithm and stay linear; 0.5 reads as about -6.02.
  if ((axes_[1].flags & FreehandAxis::kFlagReadoutDb) != 0 && yv > 0) yv = 20 * std::log10(yv);
  // A pan tells no value: the view moves under the pointer.
  if (editMode_ == kModePan && editing_) {
    // ColumnMouse shows a tip just for a text that is not empty, so clearing it keeps the tip
    // away.
    readout_.clear();
    return;
  }
  // Drawing tells the value the curve itself takes: the window shows it
  // scaled, and the line pen draws whole numbers.
  if (editing_ && (DrawingMode(editMode_) || editMode_ == kModeErase) && !curves_[activeCurve_].points.empty()) {
    // A curve with factor 2 drawn at a displayed 10 takes the value 5, and 5 is what is shown.
    if (curves_[activeCurve_].FactorInUse()) yv /= curves_[activeCurve_].factor;
    if (editMode_ == kModeLine) yv = std::round(yv);
  }
  SetReadoutText(xv, yv);
}

void HV_Freehand::SetReadoutText(double xValue, double yValue) {
  // The callback gets the buffer's size: a format that would run past it is
  // cut, never written beyond.
  char text[400] = {};
  if (valueFormat_)
    valueFormat_(text, sizeof text, xValue, yValue);
  else
    std::snprintf(text, sizeof text, "%.2f", yValue);
  // Ends the text even when the callback has filled the whole buffer.
  text[sizeof text - 1] = '\0';
  readout_ = text;
}

void HV_Freehand::ShowReadoutTip(int x, int y, double xValue, double yValue) {
  SetReadoutText(xValue, yValue);
  if (!readout_.empty()) ShowTip(x, y);
}

void HV_Freehand::ShowTip(int x, int y) { ShowTipText(readout_, x, y); }

void HV_Freehand::ShowTipText(const std::string& text, int x, int y) {
  // Text and place are noted before the window is tested, so they are up to date even when no tip
  // can be shown.
  tipText_ = text;
  tipAt_ = POINT{x, y};
  if (!GetSafeHwnd()) return;
  if (!tip_) {
    auto tip = std::make_unique<rx::CQV_ToolTip>();
    // The tip is stored after it was created successfully, so a failure leaves tip_ empty and the
    // next call tries again.
    if (!tip->Create(this, 0x1803, nullptr)) return;
    tip_ = std::move(tip);
  }
  POINT at{x, y};
  ::ClientToScreen(m_hWnd, &at);
  // A tip under the pointer would take its moves: it goes first.
  if (tip_->GetSafeHwnd() && ::IsWindowVisible(tip_->GetSafeHwnd())) {
    RECT r{};
    ::GetWindowRect(tip_->GetSafeHwnd(), &r);
    ::InflateRect(&r, 3, 3);
    if (::PtInRect(&r, at)) tip_->Hide();
  }
  (void)tip_->ShowText(tipText_.c_str(), &at, 0);
}

void HV_Freehand::CancelTip() {
  tipText_.clear();
  tipAt_ = POINT{-1, -1};
  if (tip_ && tip_->GetSafeHwnd()) tip_->Hide();
}

// Turns button, move and timer messages into gestures; false leaves the message to the caller.
// Coordinates are signed because a captured mouse can be left of or above the window.
bool HV_Freehand::ColumnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const bool ctrl = (wParam & MK_CONTROL) != 0;
  const auto keys = static_cast<uint32_t>(wParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      // In zoom mode, Ctrl makes the left button do the right one's work: the ruler's menu on the
      // press and zooming out on the release.
      if (ctrl && leftMode_ == kModeZoom)
        RulerContextMenu(x, y);
      else
        StartPress(x, y, keys);
      return true;
    case WM_LBUTTONUP:
      if (ctrl && leftMode_ == kModeZoom)
        ZoomOutAtPoint(x, y);
      else
        FinishPress(x, y, keys);
      return true;
    // The second press of a double click comes as this message and not as a button press, so it is
    // played as a complete press and release.
    case WM_LBUTTONDBLCLK:
      StartPress(x, y, keys);
      FinishPress(x, y, keys);
      return true;
    case WM_RBUTTONDOWN:
      // The ruler strip has its own menus.
      if (RulerContextMenu(x, y)) return true;
      // With zoom on both buttons the press does nothing and the release zooms out.
      if (rightMode_ == kModeZoom && leftMode_ == kModeZoom) {
        savedMode_ = kModeZoom;
        return true;
      }
      // BeginEdit reads leftMode_, so the right button's mode is lent to it until the release, and
      // the left button's own mode is kept aside.
      savedMode_ = leftMode_;
      leftMode_ = rightMode_;
      if (!(leftMode_ == kModeZoom && ctrl)) StartPress(x, y, keys);
      return true;
    case WM_RBUTTONUP:
      // Comes first because the strip's press returned before any modes were exchanged, so there
      // is nothing to put back.
      if (rulerDrag_) {
        ZoomOutAtPoint(x, y);
        return true;
      }
      if (leftMode_ == kModeZoom) {
        if (rightMode_ != kModeZoom) {
          FinishPress(x, y, keys);
          leftMode_ = savedMode_;
          return true;
        }
        if (savedMode_ == kModeZoom) {
          ZoomOutAtPoint(x, y);
          return true;
        }
      }
      // A press with Ctrl started no gesture, so its release zooms out.
      if (rightMode_ == kModeZoom && ctrl)
        ZoomOutAtPoint(x, y);
      else
        FinishPress(x, y, keys);
      // Put back after the calls above, since ZoomOutAtPoint still needs the lent mode.
      leftMode_ = savedMode_;
      return true;
    case WM_MOUSEMOVE:
      if (RulerMove(x, y, keys)) return true;
      if (TrackEdit(x, y)) RedrawAll();
      // Follows TrackEdit, so that during a gesture the value is read from the axes as they are
      // after this move.
      if (editing_ || statusMode_) UpdateReadout(x, y);
      if (statusMode_ && !editing_) {
        if (InPlot(x, y)) {
          statusText_ = readout_;
          // Restarted with each move in the plot, so the text goes away five seconds after the
          // last one.
          KillTimer(kStatusTimer);
          SetTimer(kStatusTimer, 5000);
          RedrawAll();
        }
      } else if (editing_ && !readout_.empty()) {
        ShowTip(x, y);
      }
      return true;
    case WM_TIMER:
      if (wParam == kStatusTimer) {
        KillTimer(kStatusTimer);
        KillTimer(kStatusShownTimer);
        statusText_.clear();
        statusShown_ = false;
        RedrawAll();
        return true;
      }
      if (wParam == kStatusShownTimer) {
        KillTimer(kStatusShownTimer);
        statusShown_ = false;
        return true;
      }
      if (wParam != kBumpTimer) return false;
      KillTimer(kBumpTimer);
      if (editing_) {
        // A timer message has no position, so the pointer is asked for.
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        // BeginEdit refuses while an edit runs. It also starts its own one-second timer, which the
        // shorter one then replaces.
        editing_ = false;
        BeginEdit(p.x, p.y);
        KillTimer(kBumpTimer);
        SetTimer(kBumpTimer, 100);
        if ((liveFlags_ & 2) != 0) Notify(activeCurve_, kNotifyChanged);
      }
      return true;
    default: return false;
  }
}

// Zooms or scrolls like Wheel, but measures within the plot and takes the new range from the axis.
// With Ctrl and Shift together both axes are zoomed.
void HV_Freehand::ColumnWheel(WPARAM wParam, LPARAM lParam) {
  if (!wheel_) return;
  const double c = GET_WHEEL_DELTA_WPARAM(wParam) * wheelStep_ * (-1.0 / 120.0);
  const WPARAM keys = LOWORD(wParam);
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ::ScreenToClient(m_hWnd, &p);
  if (ctrl || shift) {
    const int w = PlotWidth(), h = PlotHeight();
    double lo, hi;
    if (ctrl) {
      // The value under the pointer, which the zoom keeps in place. A logarithmic axis needs its
      // mapping for this, while a linear one takes the fraction of the plot width.
      const double pivot = axes_[0].Logarithmic()
                               ? axes_[0].view.PixelToValue(p.x - plot_.left)
                               : axes_[0].lo + (w >= 1 ? static_cast<double>(p.x - plot_.left) / w : 0) * axes_[0].Width();
      axes_[0].ZoomAroundTarget(c, pivot, &lo, &hi);
      SetVisibleRange(0, lo, hi, true, true);
    }
    if (shift) {
      // The fraction counted from the bottom, where the y axis has its lower end: 0 there and 1 at
      // the top.
      const double d = h >= 1 ? 1 - static_cast<double>(p.y - plot_.top) / h : 0;
      axes_[1].ZoomAroundTarget(c, axes_[1].lo + d * axes_[1].Width(), &lo, &hi);
      SetVisibleRange(1, lo, hi, true, true);
    }
    return;
  }
  const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
  // Alt swaps the two axes, so the other one can be scrolled without changing the setting.
  const int axis = alt ? 1 - wheelAxis_ : wheelAxis_;
  double lo, hi;
  axes_[axis].ScrollTarget(axis == 1 ? -c : c, &lo, &hi);
  SetVisibleRange(axis, lo, hi, true, true);
}
