// The curve window's per-column model: ranges and zoom with their
// notifications, the layout of plot and strips, the exchange of curves with
// the owner and the skin keys.
#include <algorithm>
#include <cmath>

#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/freehand_editor.h"
#include "effectui/curves/hv_freehand_exchange.h"
#include "effectui/curves/hv_freehand_layout.h"
#include "platform/ui/win/messages.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/win/winapi.h"

// The logarithmic mappings depend on both the ranges and the plot width, so this has to follow a
// change of either.
void HV_Freehand::UpdateLogMappings() {
  for (FreehandAxis& a : axes_) a.UpdateLogMapping(PlotWidth());
}

// A non-empty array becomes bound: Notify then exchanges curves with it directly instead of asking
// the owner. Only the pointer is kept, so the array must stay alive until another call replaces or
// clears it. Binding comes before SetViewRange because that call already requests the curves. The
// result tells whether an array is bound.
bool HV_Freehand::SetRanges(float* values, int count, double x1, double x2, double y1, double y2) {
  bound_ = count > 0 ? values : nullptr;
  boundCount_ = bound_ ? count : 0;
  axes_[0].zoom = axes_[1].zoom = 1;
  SetTotalRange(x1, x2, y1, y2);
  SetViewRange(x1, x2, y1, y2);
  setUp_ = true;
  return bound_ != nullptr;
}

// Accepts the ends in either order. The visible range is left as it was, so a caller that shrinks
// the total has to set that as well.
bool HV_Freehand::SetTotalRange(double x1, double x2, double y1, double y2) {
  axes_[0].min = std::min(x1, x2);
  axes_[0].max = std::max(x1, x2);
  axes_[1].min = std::min(y1, y2);
  axes_[1].max = std::max(y1, y2);
  UpdateLogMappings();
  return true;
}

void HV_Freehand::SetViewRange(double x1, double x2, double y1, double y2) {
  axes_[0].lo = std::min(x1, x2);
  axes_[0].hi = std::max(x1, x2);
  axes_[1].lo = std::min(y1, y2);
  axes_[1].hi = std::max(y1, y2);
  UpdateLogMappings();
  NotifyAll(kNotifyReload);
}

// Only a real move syncs the slider, tells the owner and repaints; any other outcome returns false
// without side effects here. `ask` requests new curve data, `announce` reports the new range.
bool HV_Freehand::SetVisibleRange(int axis, double lo, double hi, bool ask, bool announce) {
  if (axis != 0 && axis != 1) return false;
  const FreehandAxis::Change change = axes_[axis].SetVisibleRange(lo, hi);
  if (change != FreehandAxis::Change::Moved) return false;
  SyncSlider(axis);
  if (ask) NotifyAll(kNotifyReload);
  if (announce) Notify(0, kNotifyRange);
  RedrawAll();
  return true;
}

// Turns the zoom and position stored in both axes into visible ranges. Callers change those fields
// first and then call this, which reloads the curves and announces the range once for both axes.
void HV_Freehand::ApplyZoomAndPosition() {
  for (int axis = 0; axis < 2; ++axis) {
    axes_[axis].ApplyZoomAndPosition();
    SyncSlider(axis);
  }
  NotifyAll(kNotifyReload);
  Notify(0, kNotifyRange);
  RedrawAll();
}

// True means a further step in is still possible. False stands for a bad axis, a refused step or
// the limit just reached, so it does not mean that nothing changed.
bool HV_Freehand::ZoomInStep(int axis, bool keepCentre) {
  if (axis != 0 && axis != 1) return false;
  if (!axes_[axis].StepZoom(true, keepCentre)) return false;
  ApplyZoomAndPosition();
  return axes_[axis].zoom < FreehandAxis::kMaxZoomStep;
}

bool HV_Freehand::ZoomOutStep(int axis, bool keepCentre) {
  if (axis != 0 && axis != 1) return false;
  if (!axes_[axis].StepZoom(false, keepCentre)) return false;
  ApplyZoomAndPosition();
  return axes_[axis].zoom > 1;
}

bool HV_Freehand::ZoomAt(int axis, double value, bool in) {
  if (axis != 0 && axis != 1) return false;
  double lo = 0, hi = 0;
  axes_[axis].ZoomAtTarget(value, in, &lo, &hi);
  SetVisibleRange(axis, lo, hi, true, true);
  // Tells whether the axis is still zoomed in, not whether this call moved it.
  return axes_[axis].zoom > 1;
}

// Corners are client pixels, with x1, y1 at the top left. X is applied first, and if it does not
// move, y is left alone too.
void HV_Freehand::ZoomToRect(int x1, int y1, int x2, int y2) {
  const int w = PlotWidth(), h = PlotHeight();
  FreehandAxis& x = axes_[0];
  FreehandAxis& y = axes_[1];
  if (x.Width() == 0 || w <= 0) return;
  double lo, hi;
  if (x.Logarithmic()) {
    x.UpdateLogMapping(w);
    lo = x.view.PixelToValue(x1 - plot_.left);
    hi = x.view.PixelToValue(x2 - plot_.left);
  } else {
    const double span = x.Width();
    // Each end is measured from its own plot edge. For a plot from 100 to 500 showing 0 to 1000,
    // pixels 200 and 300 give 250 and 1000 - 500 = 500.
    lo = x.lo + span * (x1 - plot_.left) / w;
    hi = x.hi + span * (x2 - plot_.right) / w;
  }
  if (x.SetVisibleRange(lo, hi) != FreehandAxis::Change::Moved) return;
  x.UpdateLogMapping(w);
  if (y.Width() == 0 || h <= 0) return;
  const double span = y.Width();
  // Rows grow downwards while values grow upwards, so the lower edge y2 yields the low end.
  lo = y.lo - span * (y2 - plot_.bottom) / h;
  hi = y.hi - span * (y1 - plot_.top) / h;
  if (y.SetVisibleRange(lo, hi) != FreehandAxis::Change::Moved) return;
  NotifyAll(kNotifyReload);
  RedrawAll();
}

double HV_Freehand::PixelToValue(int axis, double pixel) const {
  if (axis == 1) {
    const int h = PlotHeight();
    // Pixel 0 is the top of the plot. With height 200 and a range of -60 to 0, pixel 50 gives -60
    // + 150 / 200 * 60 = -15.
    return h > 0 ? axes_[1].lo + (h - pixel) / h * axes_[1].Width() : axes_[1].lo;
  }
  return axes_[0].PixelToValue(pixel, PlotWidth());
}

void HV_Freehand::SetAxisFlags(int axis, int flags, bool ask) {
  if (axis != 0 && axis != 1) return;
  axes_[axis].flags = flags;
  if (ask) NotifyAll(kNotifyReload);
}

// Only stores the settings; no layout or repaint is started here. Null texts become empty and
// longer ones are cut to 14 characters.
void HV_Freehand::SetScaleStrips(int axis, int first, int second, const char* firstText, const char* secondText,
                                 int cursor) {
  if (axis != 0 && axis != 1) return;
  FreehandStrip* s = axes_[axis].strips;
  s[0].size = first;
  s[1].size = second;
  s[0].text = std::string(firstText ? firstText : "").substr(0, 14);
  s[1].text = std::string(secondText ? secondText : "").substr(0, 14);
  s[0].cursor = s[1].cursor = cursor;
}

// Recomputes the rectangles from the client area and places the sliders. With a positive plot
// width it also blanks the points of every curve, even if the width is unchanged, so the curves
// have to be requested again afterwards, as Refresh and CopyFrom do.
bool HV_Freehand::Layout() {
  RECT c{};
  if (GetSafeHwnd()) ::GetClientRect(m_hWnd, &c);
  const bool exist[2] = {slidersExist_ && axes_[0].sliderId != 0, slidersExist_ && axes_[1].sliderId != 0};
  const FreehandLayout l = LayOutFreehand(c, axes_, exist);
  for (int axis = 0; axis < 2; ++axis) {
    if (!exist[axis]) continue;
    HV_Slider& s = sliders_[axis];
    const RECT& r = l.sliders[axis];
    if (axes_[axis].sliderVisible) s.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The first layout after creation hands the start fractions to the slider; SyncSlider below
    // then moves it to the real visible range.
    if (axes_[axis].sliderNeedsInit) {
      axes_[axis].sliderNeedsInit = false;
      const double* f = axes_[axis].sliderFractions;
      s.SetRange(f[0], f[1]);
      s.SetWindow(f[2], f[3]);
      s.SetZoomFactor(0.5f);
      s.SetVertical(axis == 1);
    }
    s.ShowWindow(axes_[axis].sliderVisible ? SW_SHOW : SW_HIDE);
    s.EnableWindow(axes_[axis].sliderVisible);
  }
  client_ = l.client;
  inner_ = l.inner;
  plot_ = l.plot;
  const int w = PlotWidth();
  // Without any width the old points and their count are kept.
  if (w > 0) {
    for (Line& line : curves_) {
      line.points.assign(static_cast<size_t>(w), FreehandPoint{});
      line.loaded = false;
    }
    pointCount_ = w;
  }
  // The mappings need the new plot width, and the sliders need the mappings, hence this order.
  UpdateLogMappings();
  SyncSlider(0);
  SyncSlider(1);
  return !curves_[0].points.empty();
}

bool HV_Freehand::Refresh(bool fillBackground) {
  if (!GetSafeHwnd()) return false;
  (void)fillBackground;  // the double-buffered paint fills it anyway
  Layout();
  // Sent rather than posted, so an owner reached by message has handled the requests before this
  // returns.
  NotifyAll(kNotifyReload, true);
  return true;
}

// Moves one curve between `values` and the column points, in the direction given by `type`, and
// returns what the exchange reports, or 0 if nothing was done. An installed forward_ takes over
// the whole call.
int HV_Freehand::SetCurveData(int curve, int type, float* values, int count) {
  if (!Valid(curve)) return 0;
  // A reload must not undo the stroke the user is drawing; zoom and pan
  // strokes want the reloads.
  if (editing_ && curve == activeCurve_ && (type & 0x02) != 0 && editMode_ != 5 && editMode_ != 6) return 0;
  if (forward_) return forward_(curve, type, values, count);
  Line& line = curves_[curve];
  if (line.points.empty()) Layout();
  // The curve counts from here on even if no values came, so NotifyAll includes it in later
  // requests.
  curveCount_ = std::max(curveCount_, curve + 1);
  if (values == nullptr || count <= 0 || line.points.empty()) return 0;
  axes_[0].UpdateLogMapping(PlotWidth());
  const int moved = ExchangeFreehandCurve(line, axes_[0], axes_[1], plot_, type, values, count);
  if (moved == 0) return 0;
  // OnSliderRangeChanged uses this count to refuse an x range that shows too few values.
  lastCount_ = count;
  if (type != kExchangeRead) line.loaded = true;
  // With this flag a read is followed by a load of the same array, so the points show the curve as
  // the values now represent it.
  if (type == kExchangeRead && (liveFlags_ & 1) != 0) {
    const bool was = editing_;
    editing_ = false;
    ExchangeFreehandCurve(line, axes_[0], axes_[1], plot_, kExchangeLoad, values, count);
    editing_ = was;
  }
  RedrawAll();
  return moved;
}

// A factor of 0 is refused; false also means that the factor was already set.
bool HV_Freehand::SetCurveFactor(int curve, float factor) {
  if (!Valid(curve) || factor == curves_[curve].factor || factor == 0) return false;
  curves_[curve].factor = factor;
  return true;
}

void HV_Freehand::AttachPeakFollower(int curve, int size, int ignored, float holdCount, bool timeBased) {
  if (!Valid(curve)) return;
  auto f = std::make_unique<FreehandPeakFollower>();
  const bool db = (axes_[1].flags & FreehandAxis::kFlagDb) != 0;
  // With the decibel flag the low end becomes an amplitude: -60 gives 10 to the power of -3, or
  // 0.001.
  f->Init(curve, size, static_cast<float>(db ? std::pow(10.0, axes_[1].lo / 20) : axes_[1].lo));
  // Has to follow Init, which resets the hold count to 25.
  f->SetHold(ignored, holdCount, timeBased);
  curves_[curve].follower = std::move(f);
}

bool HV_Freehand::LoadStyle(const char* section) { return LoadStyle(FreehandSkinSection(section)); }

// The loader expects a plain array of FreehandCurve, while curves_ holds the larger Line records,
// so colours and pen widths travel through copies. The axes are passed directly and change in
// place. sliderExists stays false, so the slider keys are not read here.
bool HV_Freehand::LoadStyle(const FreehandSkinLookup& lookup) {
  FreehandCurve* records[kCurves];
  FreehandCurve copies[kCurves];
  for (int c = 0; c < kCurves; ++c) {
    records[c] = &curves_[c];
    copies[c].colour = curves_[c].colour;
    copies[c].penWidth = curves_[c].penWidth;
  }
  FreehandLook look;
  look.curves = copies;
  look.axes = axes_;
  look.background = backgroundColour_;
  look.help = helpColour_;
  look.longLegend = longLegend_;
  const bool all = LoadFreehandStyle(lookup, &look);
  for (int c = 0; c < kCurves; ++c) {
    records[c]->colour = copies[c].colour;
    records[c]->penWidth = copies[c].penWidth;
  }
  backgroundColour_ = look.background;
  helpColour_ = look.help;
  longLegend_ = look.longLegend;
  RedrawAll();
  return all;
}

// Tries three routes in order: the bound array, the callback, then a window message to the parent.
// The last two need a parent window; without one the result is 0.
LRESULT HV_Freehand::Notify(int curve, int code, bool send) {
  if (bound_ != nullptr && boundCount_ > 0) return SetCurveData(curve, code, bound_, boundCount_);
  // The code sits in the low word and the curve in the high word: curve 2 with code 1 gives
  // 0x00020001.
  const LPARAM packed = MAKELPARAM(static_cast<WORD>(code), static_cast<WORD>(curve));
  // A window without parent has nobody to tell, callback or not.
  CWnd* owner = GetSafeHwnd() ? GetParent() : nullptr;
  if (owner == nullptr || owner->GetSafeHwnd() == nullptr) return 0;
  if (useCallback_) return callback_ ? callback_(this, packed) : packed;
  // The window handle, as the owners' handlers of the request read it.
  const auto w = reinterpret_cast<WPARAM>(m_hWnd);
  if (send) return ::SendMessage(owner->GetSafeHwnd(), WM_CURVE_DATA_REQUEST, w, packed);
  ::PostMessage(owner->GetSafeHwnd(), WM_CURVE_DATA_REQUEST, w, packed);
  // A posted request has no answer yet, so 1 only says that it was handed on.
  return 1;
}

void HV_Freehand::NotifyAll(int code, bool send) {
  for (int c = 0; c < curveCount_; ++c) Notify(c, code, send);
}

HV_Freehand::HV_Freehand() = default;
HV_Freehand::~HV_Freehand() = default;

void HV_Freehand::SetEditorCaption(CWnd* window) const {
  if (window != nullptr && window->GetSafeHwnd() && !editorCaption_.empty())
    window->SetWindowText(editorCaption_.c_str());
}

// Copies ranges, looks and mouse modes but no curve points. The visible range is written field by
// field instead of through SetViewRange, which would request curves halfway through the copy.
void HV_Freehand::CopySettings(const HV_Freehand& other) {
  backgroundColour_ = other.backgroundColour_;
  SetTotalRange(other.axes_[0].min, other.axes_[0].max, other.axes_[1].min, other.axes_[1].max);
  axes_[0].lo = other.axes_[0].lo, axes_[0].hi = other.axes_[0].hi;
  axes_[1].lo = other.axes_[1].lo, axes_[1].hi = other.axes_[1].hi;
  for (int a = 0; a < 2; ++a) {
    axes_[a].zoom = other.axes_[a].zoom;
    axes_[a].position = other.axes_[a].position;
  }
  // Needed because lo and hi were changed after SetTotalRange had updated the mappings.
  UpdateLogMappings();
  for (int c = 0; c < kCurves; ++c) {
    Line& mine = curves_[c];
    const Line& theirs = other.curves_[c];
    mine.penWidth = theirs.penWidth;
    mine.colour = theirs.colour;
    mine.factor = theirs.factor;
    mine.style = theirs.style;
    mine.shortLegend = theirs.shortLegend;
    mine.longLegend = theirs.longLegend;
  }
  curveCount_ = other.curveCount_;
  for (int a = 0; a < 2; ++a) {
    const FreehandAxis& o = other.axes_[a];
    FreehandAxis& m = axes_[a];
    m.step = o.step;
    m.autoStep = o.autoStep;
    m.minDivisions = o.minDivisions;
    m.maxDivisions = o.maxDivisions;
    m.scale = o.scale, m.scale0 = o.scale0, m.grid = o.grid, m.grid0 = o.grid0;
    m.flags = o.flags;
    m.format = o.format;
    m.strips[0].size = o.strips[0].size;
    m.strips[1].size = o.strips[1].size;
    // The strip sizes are taken over, but their texts are not, and the cursor is set to a fixed 4.
    m.strips[0].cursor = m.strips[1].cursor = 4;
    // The numbers and the caption of the axis, as the other shows them.
    numberFormats_[a] = other.numberFormats_[a];
    captions_[a] = other.captions_[a];
  }
  leftMode_ = other.leftMode_;
  rightMode_ = other.rightMode_;
  wheel_ = other.wheel_;
  wheelAxis_ = other.wheelAxis_;
  wheelStep_ = other.wheelStep_;
  setUp_ = true;
}

bool HV_Freehand::CopyFrom(HV_Freehand* other) {
  if (other == nullptr) return false;
  CopySettings(*other);
  // Comes after CopySettings so that the colours of the section win over the copied ones.
  if (!other->editorSection_.empty()) LoadStyle(other->editorSection_.c_str());
  helpText_ = other->editorHelp_;
  // Layout blanks the points, so it has to run before the curves are requested.
  Layout();
  for (int c = 0; c < other->curveCount_; ++c) Notify(c, kNotifyReload);
  return true;
}

bool HV_Freehand::SetScrollPosition(int axis, double percent) {
  if (axis != 0 && axis != 1) return false;
  axes_[axis].position = std::clamp(percent, 0.0, 100.0);
  ApplyZoomAndPosition();
  // Read after the zoom was applied, so it reports the position the axis ended up with.
  return axes_[axis].position > 0;
}

// Both ends count as visible.
bool HV_Freehand::IsInVisibleRange(int axis, double value) const {
  const FreehandAxis& a = Axis(axis);
  return a.lo <= value && value <= a.hi;
}

bool HV_Freehand::SetBackground(COLORREF colour, const rx::CDIB* picture, int left, int top, int right, int bottom) {
  backgroundColour_ = colour;
  // A null picture keeps the present one and changes only the colour; a failed copy removes the
  // picture.
  if (picture != nullptr && !rx::CopySkinRect(&background_, picture, left, top, right, bottom)) background_.Free();
  RedrawAll();
  return true;
}

// Shifts the window up and left by the frame and caption sizes, without adding them to its size.
// With a frame of 3 and a caption of 19, a target of 100, 100 puts the window at 97, 78. The
// numbers 3 and 19 also stand in when the system reports 0.
void HV_Freehand::PlaceWindow(int left, int top, int right, int bottom, bool repaint, bool ownerHasCaption) {
  int frame = ::GetSystemMetrics(SM_CXDLGFRAME);
  if (frame == 0) frame = 3;
  int caption = 0;
  if (ownerHasCaption) {
    caption = ::GetSystemMetrics(SM_CYCAPTION);
    if (caption == 0) caption = 19;
  }
  if (GetSafeHwnd())
    MoveWindow(left - frame, top - frame - caption, right - left, bottom - top, repaint ? TRUE : FALSE);
  Layout();
}
