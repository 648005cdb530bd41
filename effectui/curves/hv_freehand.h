#pragma once
// The curve window that effect dialogs and rack modules embed: up to five
// curves over a value grid, kept as one point per plot column and resampled
// from the owner's arrays on every view change. The x axis is linear,
// logarithmic or on semitones, the y axis linear or in dB of the values.
// The user edits the active curve with the mouse; the window asks its owner
// for curve data and tells it of an edit with Notify (message 1279,
// WM_CURVE_DATA_REQUEST), and the owner answers with SetCurveData.
// User-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"
#include "effectui/curves/hv_freehand_axis.h"
#include "effectui/curves/hv_freehand_curve.h"
#include "effectui/curves/hv_freehand_grid.h"
#include "effectui/curves/hv_freehand_ruler.h"
#include "effectui/curves/hv_freehand_style.h"
#include "effectui/curves/hv_slider.h"
#include "guikit/controls/tooltip.h"
#include "guikit/dib/dib.h"

// wParam the curve window, lParam the curve (high word) and request kind
// (low word).
inline constexpr UINT WM_CURVE_DATA_REQUEST = 0x4FF;

class CHV_Freehand_EditableDialog;
namespace rx {
struct ProjektInfo;
}
using rx::ProjektInfo;

class HV_Freehand : public CStatic {
 public:
  static constexpr int kCurves = 5;
  // The notification code that asks the owner to send a curve (again).
  static constexpr int kRequestRefresh = 2;
  // Axis mode codes: linear (1 or 257), logarithmic (2), logarithmic with
  // note names on a semitone grid (130), dB of the values (4). They set the
  // axis' flag word (FreehandAxis::kFlag*).
  static constexpr int kAxisLinear = 257, kAxisLog = 2, kAxisNotes = 130, kAxisDb = 4;
  HV_Freehand();
  ~HV_Freehand() override;

  // Both ranges, total and visible, and the background: the picture's part
  // at `rect` (picture coordinates), kept as a copy. An empty range becomes
  // one unit wide.
  void Setup(int mode, int flags, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
             const rx::CDIB* background, const RECT& rect);
  // A curve's pen width, colour, value factor, short and long legend;
  // false outside 0-4.
  bool SetCurveLegend(int curve, int penWidth, COLORREF colour, float factor, const char* name,
                      const char* description);
  // A curve's pens: main width and colour, the outline drawn under it with
  // style bit 4, and the two selection colours. False outside 0-4.
  bool SetCurveColours(int curve, int penWidth, int outlineWidth, COLORREF colour, COLORREF outlineColour,
                       COLORREF selectionColour, COLORREF selectionOutlineColour);
  // Style bits of a curve: any of 1, 2, 4, 8 shows it; 2 dots instead of
  // lines, 4 the outline pen first, 8 steps (the columns between two values
  // hold the left one instead of the line between them). Curves at or above
  // the curve count keep theirs.
  static constexpr int kStyleLine = 1, kStyleDots = 2, kStyleOutline = 4, kStyleSteps = 8;
  void SetCurveStyle(int curve, int style);
  [[nodiscard]] int CurveStyle(int curve) const { return Valid(curve) ? curves_[curve].style : 0; }
  // How many curves the window keeps (1-5); data for a curve beyond raises it.
  void SetCurveCount(int count);
  [[nodiscard]] int CurveCount() const { return curveCount_; }
  // Fixed grid steps of the x and y axis (0: none).
  void SetGrid(double xStep, double yStep);
  // An automatic grid for one axis (0 x, 1 y): a step between minDivisions
  // and maxDivisions of the visible range (on a dB axis 1, 2 or 5 times a
  // power of ten; on a logarithmic axis the decades' steps, with note names
  // the semitones), the line at 0 in its own colour; `mode` is the axis
  // mode code the grid starts with.
  void SetGridStyle(int axis, int minDivisions, int maxDivisions, COLORREF colour, COLORREF zeroColour, int mode);
  // The values the axis' grid lines stand at for the present plot, in
  // drawing order.
  [[nodiscard]] std::vector<double> GridValues(int axis) const;
  // How many times the window was asked to repaint.
  [[nodiscard]] int Redraws() const { return redraws_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The drawing tools of the two mouse buttons (the mouse modes below).
  void SetLeftToolMode(int mode) { leftMode_ = mode; }
  void SetRightToolMode(int mode) { rightMode_ = mode; }
  [[nodiscard]] int LeftToolMode() const { return leftMode_; }
  [[nodiscard]] int RightToolMode() const { return rightMode_; }
  // Whether the value under the cursor is written into the graph.
  void SetValueReadout(bool inGraph) { readoutInGraph_ = inGraph; }
  [[nodiscard]] bool ValueReadout() const { return readoutInGraph_; }
  // Asks the owner for curve `curve` with code `mode` (Notify): sent when
  // `send`, else posted.
  void RefreshCurve(int curve, int mode, bool send = false) { (void)Notify(curve, mode, send); }
  // A gesture in progress ends here (the read-out lives in the graph).
  void DestroyPopupWindows();
  // Axis 0 (x) or 1 (y): its flag word from a mode code; every curve is
  // asked for again when `redraw`.
  void SetAxisMode(int axis, int mode, bool redraw = true);
  // The mode code the axis' flag word stands for.
  [[nodiscard]] int AxisMode(int axis) const;
  // The total ranges of both axes (an empty pair is left as it was); the
  // visible parts are kept inside, or become the whole range.
  void SetWholeRanges(double xMinimum, double xMaximum, double yMinimum, double yMaximum);
  void GetWholeRange(int axis, double* minimum, double* maximum) const;
  // The visible part of one axis inside its total range; an empty or
  // reversed range and a zoom beyond 1:10000 are refused (false). Every
  // curve is asked for again.
  bool SetVisibleRange(int axis, double minimum, double maximum);
  void GetVisibleRange(int axis, double* minimum, double* maximum) const;
  // Vertical magnification of one curve (its value factor); 0 and the
  // unchanged value are refused (false). The curve is asked for again.
  bool SetCurveScale(int curve, float factor);
  [[nodiscard]] float GetCurveScale(int curve) const { return GetCurveFactor(curve); }
  void RedrawAll();
  // The mouse wheel: with Ctrl it zooms the x axis, with Shift the y axis,
  // about the value under the pointer, by `step` of the range per notch;
  // without either it scrolls `axis` (with Alt the other one) by `step` of
  // the visible range.
  void SetWheelZoom(bool enabled, int axis, double step);
  // A sibling window (up to nine) that lies over the curve window: it is
  // kept in front of it in the z-order. False when it is not taken.
  bool AddFrontWindow(CWnd* window);
  [[nodiscard]] int FrontWindowCount() const { return static_cast<int>(frontWindows_.size()); }
  // Where an axis value lands in the window (client pixels) and back,
  // through the plot's mappings; ValueToPixelY gives the row an owner value
  // loads to with the value factor `factor` (a dB axis takes its dB).
  [[nodiscard]] double PixelToX(int px) const;
  [[nodiscard]] double PixelToY(int py) const;
  [[nodiscard]] int ValueToPixelY(double value, float factor) const;
  // The client column an owner's index of `count` values loads into, -1
  // outside the visible range.
  [[nodiscard]] int ColumnOfIndex(int index, int count) const;

  // A caption at the end of an axis: the x axis' in the plot's bottom right
  // corner, dx pixels in from the right and dy up from the bottom; the y
  // axis' in the top left corner, dx in from the left and dy down from the
  // top. `size` (1-10) gives its text height, 3 pixels each. A null or
  // empty text removes it.
  void SetAxisLabel(int axis, int dx, int dy, const char* text, int size);
  // The printf format ("%2.0f": one number conversion of f, g or e) of the
  // numbers at an axis' grid lines drawn inside the plot along its bottom
  // (x) and left (y) edge when the axis has no scale strip; a number that
  // would run into the one before it or a caption is left out. A
  // logarithmic x axis numbers its 1, 2 and 5 lines, a note axis names its
  // notes, a level axis in linear factors shows them with "%.3g". Null,
  // empty or another format shows no numbers.
  void SetAxisFormat(int axis, const char* format);
  // Where an axis' caption lay at the last paint (client pixels), empty
  // when none was drawn; and the texts of its in-plot numbers, left to
  // right or bottom to top.
  [[nodiscard]] RECT AxisLabelRect(int axis) const { return axis == 0 || axis == 1 ? captionRects_[axis] : RECT{}; }
  [[nodiscard]] std::vector<std::string> AxisNumbers(int axis) const;
  // The marker of a curve: kind 0 marks its highest column with a triangle
  // in the curve's colour pointing down at it, `size` times 7 pixels wide,
  // its tip `lift` pixels above the point, drawn while `shown`. False for
  // another curve or kind.
  bool AddCurveMarker(int curve, int kind, float size, int lift, int shown);
  // The point the marker pointed at in the last paint; false when none
  // was drawn.
  bool MarkerPoint(int curve, POINT* at) const;
  // The colour of the captions and in-plot numbers.
  static constexpr COLORREF kScaleTextColour = RGB(176, 196, 222);

  // ---- The per-column model: owners bind or send their arrays, the window
  // keeps one point per plot column and resamples on every view change.

  // Binds an owner array (none, or count 0, to unbind), sets both zoom
  // factors to 1 and both total and visible ranges; true when an array is
  // bound (every notification then runs the exchange with it directly).
  bool SetRanges(float* values, int count, double x1, double x2, double y1, double y2);
  // Total ranges (each pair in either order); then the visible ones, which
  // also ask for every curve again.
  bool SetTotalRange(double x1, double x2, double y1, double y2);
  void SetViewRange(double x1, double x2, double y1, double y2);
  // The visible part of an axis, clamped into its total range: a zero width
  // changes nothing (false); a zoom beyond 1:10000 resets the zoom factor
  // only. `ask` asks for every curve again, `announce` tells the owner of
  // the range change (code 0x4000).
  bool SetVisibleRange(int axis, double lo, double hi, bool ask, bool announce);
  // Zoom steps doubling or halving the zoom within 1..128; whether one more
  // step is possible.
  bool ZoomInStep(int axis, bool keepCentre);
  bool ZoomOutStep(int axis, bool keepCentre);
  // Zoom by 2 about a value (out: 3 times as wide); whether zoomed in.
  bool ZoomAt(int axis, double value, bool in);
  // A rectangle of plot pixels becomes the visible ranges.
  void ZoomToRect(int left, int top, int right, int bottom);
  void ApplyZoomAndPosition();
  // The axis' value at plot column/row `pixel` (from the plot's left or
  // top edge).
  [[nodiscard]] double PixelToValue(int axis, double pixel) const;
  [[nodiscard]] const FreehandAxis& Axis(int axis) const { return axes_[axis == 1 ? 1 : 0]; }
  FreehandAxis& AxisRecord(int axis) { return axes_[axis == 1 ? 1 : 0]; }
  // Flag word of an axis (FreehandAxis::kFlag*); with `ask` every curve is
  // asked for again.
  void SetAxisFlags(int axis, int flags, bool ask);
  // x: left and right strip; y: bottom and top strip.
  void SetScaleStrips(int axis, int first, int second, const char* firstText, const char* secondText, int cursor);
  // Places plot, strips and sliders in the client area and gives every
  // curve one point per plot column (their rows are gone until the owner
  // sends them again); true when curve 0 has points.
  bool Layout();
  // Layout, then every curve asked for again at once (sent); false without
  // a window.
  bool Refresh(bool fillBackground);
  [[nodiscard]] const RECT& PlotRect() const { return plot_; }
  [[nodiscard]] int PointCount() const { return pointCount_; }
  [[nodiscard]] const std::vector<FreehandPoint>& Points(int curve) const {
    return curves_[Valid(curve) ? curve : 0].points;
  }
  std::vector<FreehandPoint>& MutablePoints(int curve) { return curves_[Valid(curve) ? curve : 0].points; }
  // The exchange with the owner's array: a type with bit 0x02 or 0x20
  // loads, 1 reads the columns back into `values`, 4 resets the array and
  // loads it. Ignored for a load of the curve the user is drawing; passed
  // to the enlarged editor while it is open. 1 when values moved.
  virtual int SetCurveData(int curve, int type, float* values, int count);
  // The count of the last exchange (0 before any).
  [[nodiscard]] int LastCount() const { return lastCount_; }
  bool SetCurveFactor(int curve, float factor);
  [[nodiscard]] float GetCurveFactor(int curve) const { return Valid(curve) ? curves_[curve].factor : 1.0f; }
  // A peak follower for a live curve (hold count in calls, or a timed fall).
  void AttachPeakFollower(int curve, int size, int ignored, float holdCount, bool timeBased);
  FreehandPeakFollower* PeakFollower(int curve) { return Valid(curve) ? curves_[curve].follower.get() : nullptr; }
  // The skin keys of a section ("colFreeHand*", "scaleFreeHand*",
  // "widthFreeHandPen", "legendFreeHandLong"); true when every key was found.
  bool LoadStyle(const char* section);
  bool LoadStyle(const FreehandSkinLookup& lookup);
  [[nodiscard]] COLORREF BackgroundColour() const { return backgroundColour_; }
  [[nodiscard]] COLORREF HelpColour() const { return helpColour_; }
  [[nodiscard]] bool LongLegend() const { return longLegend_; }
  [[nodiscard]] const FreehandCurve& CurveRecord(int curve) const { return curves_[Valid(curve) ? curve : 0]; }

  // Tells the owner: the code in the low word, the curve in the high word.
  // With a bound array the exchange runs at once; else the callback when
  // set; else message 1279 to the parent, sent or posted. The result of
  // whichever ran (0 when nothing could be told).
  static constexpr int kNotifyChanged = 1, kNotifyReload = 2, kNotifyReset = 4, kNotifyInactiveClick = 16,
                       kNotifyRange = 0x4000;
  using NotifyCallback = std::function<LRESULT(HV_Freehand*, LPARAM)>;
  LRESULT Notify(int curve, int code, bool send = false);
  void NotifyAll(int code, bool send = false);
  void SetNotifyCallback(NotifyCallback callback) {
    callback_ = std::move(callback);
    useCallback_ = static_cast<bool>(callback_);
  }
  // Posts the reset of curve 0 (the editor's Reset button).
  void RequestReset() { Notify(0, kNotifyReset); }




  // ---- The enlarged editor. A window set as not editable opens it on a
  // click when enabled; the owner's exchanges reach its large window while
  // it is open.
  void EnableEditor(bool on) { editorEnabled_ = on; }
  void SetEditorTexts(const std::string& caption, const std::string& skinSection, const std::string& help) {
    editorCaption_ = caption;
    editorSection_ = skinSection;
    editorHelp_ = help;
  }
  // Gives `window` the editor caption when there is one.
  void SetEditorCaption(CWnd* window) const;
  // Takes over another window's look, ranges, legends, axes and strips.
  void CopySettings(const HV_Freehand& other);
  // CopySettings, the other's editor skin section and help text, and a
  // request for each of the other's curves; false without one.
  bool CopyFrom(HV_Freehand* other);
  // Opens the editor modally (as a click on a non-editable window does);
  // false when its template is missing.
  bool OpenEditor();
  [[nodiscard]] CHV_Freehand_EditableDialog* EditorDialog() { return editor_.get(); }
  [[nodiscard]] bool EditorOpen() const { return static_cast<bool>(forward_); }
  [[nodiscard]] const std::string& HelpText() const { return helpText_; }
  // ---- The zoom sliders of the two axes (x along the bottom, y along the
  // right edge). A slider drag sets the visible range; a range change moves
  // the slider.
  bool CreateSlider(int axis, bool visible);
  bool CreateOrientedSlider(int axis, bool visible);
  void DestroySliders();
  [[nodiscard]] HV_Slider* Slider(int axis) {
    return (axis == 0 || axis == 1) && axes_[axis].sliderId != 0 ? &sliders_[axis] : nullptr;
  }
  void SyncSlider(int axis);
  // ---- Painting of the per-column curves.
  // Five vertical markers at x values, drawn while on.
  bool SetMarker(int index, bool on, double value, COLORREF colour);
  // The playback position line: XOR-drawn straight onto the screen, moved
  // only when its column changes; a value outside the visible range takes
  // it away.
  void DrawPositionLine(double value, CDC* dc = nullptr);
  void ErasePositionLine(bool draw);
  [[nodiscard]] int PositionColumn() const { return positionColumn_; }
  [[nodiscard]] int PositionLinesDrawn() const { return positionDraws_; }
  void SetHelpText(const std::string& text) { helpText_ = text; }
  // The grid lines of the last paint (x: columns, y: rows).
  [[nodiscard]] const std::vector<FreehandGridLine>& DrawnGrid(int axis) const { return drawnGrid_[axis == 1 ? 1 : 0]; }
  // The automatic grid of an axis between minimum and maximum divisions
  // with its scale (labels) and zero colours.
  void SetAxisAutoScale(int axis, int minDivisions, int maxDivisions, COLORREF scale, COLORREF zero, int flags);
  void SetAxisScale(int axis, double step, COLORREF scale, COLORREF zero, int flags);
  void SetAxisNumberFormat(int axis, const char* format, int horizontal, int vertical, int margin);
  // A fixed step with four colours: grid, zero grid line, labels, zero label.
  void SetAxisScaleEx(int axis, double step, COLORREF grid, COLORREF grid0, COLORREF scale, COLORREF scale0,
                      int flags);
  void SetAxisGridLines(int axis, bool on);
  // The scroll position in percent of the free travel; whether above 0.
  bool SetScrollPosition(int axis, double percent);
  [[nodiscard]] bool IsInVisibleRange(int axis, double value) const;
  // The background colour, and with a picture its part at the rectangle
  // (picture pixels) shown under the plot.
  bool SetBackground(COLORREF colour, const rx::CDIB* picture, int left, int top, int right, int bottom);
  // Moves the window to a rectangle given relative to the owner's outer
  // window (less its frame and, with one, its caption), then lays it out.
  void PlaceWindow(int left, int top, int right, int bottom, bool repaint, bool ownerHasCaption);
  // ---- Mouse editing of the per-column curves.
  // Mouse modes: drawing (0, 1 straight-line free, 3 and any other), 2
  // erase, 4 and 11 band, 5 zoom, 6 pan, 7 bump, 8 and 9 item hooks of
  // derived windows. The right button works in its own mode for one gesture.
  static constexpr int kModeDraw = 0, kModeLine = 1, kModeErase = 2, kModeBand = 4, kModeZoom = 5, kModePan = 6,
                       kModeBump = 7;
  static constexpr UINT_PTR kBumpTimer = 4096;
  void SetMouseMode(int mode) { leftMode_ = mode; }
  void SetRightMouseMode(int mode) { rightMode_ = mode; }
  [[nodiscard]] int MouseMode() const { return leftMode_; }
  // Whether the user may edit in place, and whether a stroke is smoothed
  // when released.
  void SetEditingAllowed(bool on) { editAllowed_ = on; }
  void SetSmoothing(bool on) { smoothing_ = on; }
  // Live notifications: 1 loads the curve again after reading it back, 2
  // tells the owner of a change while the stroke goes on.
  void SetLiveFlags(int flags) { liveFlags_ = flags; }
  // The curve the mouse edits.
  void SetActiveCurve(int curve) { activeCurve_ = Valid(curve) ? curve : 0; }
  // The wheel: enabled, the axis it scrolls without keys, the share of the
  // range one notch moves or zooms.
  void SetWheel(bool enabled, int axis, float factor) { SetWheelZoom(enabled, axis, factor); }
  // The text shown for the value under the pointer: the callback writes at
  // most `size` bytes (with the terminating zero) for the x and y value.
  using ValueFormat = std::function<void(char* text, size_t size, double x, double y)>;
  void SetValueFormat(ValueFormat format) { valueFormat_ = std::move(format); }
  [[nodiscard]] const std::string& ReadoutText() const { return readout_; }
  // The readout tip shown while an edit goes on: its text (empty when none
  // is shown) and the client point it stands at.
  [[nodiscard]] const std::string& TipText() const { return tipText_; }
  [[nodiscard]] POINT TipPoint() const { return tipAt_; }
  // In status-text mode the value under the pointer is written at the
  // plot's bottom left, and goes 5 s after the pointer last moved.
  static constexpr UINT_PTR kStatusTimer = 8192, kStatusShownTimer = 16384;
  void SetStatusTextMode(bool on) { statusMode_ = on; }
  // 1 plain values; 3 plain values, and straight lines (mode 1) snap to the
  // y grid lines drawn last.
  void SetYValueKind(int kind) { yValueKind_ = kind; }
  [[nodiscard]] const std::string& StatusText() const { return statusText_; }
  // The zoom band being drawn (client pixels), empty when none.
  [[nodiscard]] RECT BandRect() const;
  // The gestures, in client pixels (the message handlers call them). A
  // derived window adds its own steps around these and reaches its items
  // through the hooks below: in modes 4 and 11 a press first asks for an
  // item's edge (then a move drags the edge), else for an item (a move
  // drags it), else in mode 11 for a new item, and otherwise starts a band.
  virtual bool BeginEdit(int x, int y);
  virtual bool TrackEdit(int x, int y);
  virtual bool EndEdit();
  static constexpr int kModeItemBand = 11, kModeItemAlternate = 8, kModeItemClick = 9;
  // What the press of the gesture under way took hold of: 0 an item, 1 an
  // item's edge, 2 the alternate item of mode 8, 3 the band.
  static constexpr int kHeldItem = 0, kHeldEdge = 1, kHeldAlternate = 2, kHeldBand = 3;
  [[nodiscard]] int HeldPart() const { return held_; }
  // The mode the gesture under way runs in.
  [[nodiscard]] int EditMode() const { return editMode_; }
  void ZoomOutAtPoint(int x, int y);
  // The project whose ruler the top strip shows with x flag 0x20 (none:
  // the mixer's).
  void SetProject(ProjektInfo* project) { project_ = project; }
  // A right press (or a Ctrl press in zoom mode) on the ruler strip: the
  // marker's menu over a marker, the grid menu over the grid area. Whether
  // the point lay in the ruler strip.
  bool RulerContextMenu(int x, int y);
  // A left press in the ruler strip drags on the project's ruler until the
  // release.
  [[nodiscard]] bool RulerDragging() const { return rulerDrag_; }
  // An edit by the mouse is under way on `curve`.
  [[nodiscard]] bool Editing() const { return editing_; }
  // The visible x range over the plot's columns, as the ruler strip shows it.
  [[nodiscard]] virtual FreehandRulerSpan RulerSpan() const;
  // The project's ruler in the top strip (x flag 0x20, a top strip, a
  // project and the drawing hook); false when nothing was drawn.
  bool DrawRulerStrip(HDC dc);

 protected:
  // ---- Item hooks of derived windows; this window has no items, so each
  // finds none and does nothing. Client pixels.
  // A press over an item's edge (modes 4, 8 and 11): true takes hold of it.
  virtual bool HitTestItemEdge(int /*x*/, int /*y*/, int /*mode*/) { return false; }
  // A press on an item (modes 4 and 11): true takes hold of it.
  virtual bool HitTestItem(int /*x*/, int /*y*/) { return false; }
  // A press off every item in mode 11: a new item begins there.
  virtual bool BeginBand(int /*x*/, int /*y*/) { return false; }
  // The moves of the item or edge held.
  virtual void DragItem(int /*x*/, int /*y*/) {}
  virtual void DragItemEdge(int /*x*/, int /*y*/) {}
  // A move of the band in mode 11: the new item follows; true when it did.
  virtual bool TrackBand(int /*x*/, int /*y*/) { return false; }
  // The release of the band in mode 11.
  virtual void EndBand() {}
  // Mode 8's second kind of item, and mode 9's click.
  virtual bool HitTestAlternate(int /*x*/, int /*y*/) { return false; }
  virtual void DragAlternate(int /*x*/, int /*y*/) {}
  virtual void EndAlternate() {}
  virtual bool ClickItem(int /*x*/, int /*y*/) { return false; }
  // A press and its release as the window's buttons handle them: the
  // ruler strip's, else the gesture of the mode (BeginEdit, EndEdit).
  void StartPress(int x, int y, uint32_t keys = 0);
  void FinishPress(int x = 0, int y = 0, uint32_t keys = 0);
  [[nodiscard]] bool InRulerStrip(int x, int y) const;
  // The project whose ruler the strip stands for (the window's, else the
  // mixer's), null for none.
  [[nodiscard]] ProjektInfo* RulerProject() const;
  // The value read-out tip of a derived window's own gesture: the value
  // format's text of (xValue, yValue) at the client point; and its end.
  void ShowReadoutTip(int x, int y, double xValue, double yValue);
  void HideReadoutTip() { CancelTip(); }
  // The window's tip with a text of its own at a client point.
  void ShowTipText(const std::string& text, int x, int y);

 private:
  struct Line : FreehandCurve {
    // The owner sent values since the last layout: before, the columns
    // hold no rows and the curve is not drawn.
    bool loaded = false;
    // The highest column's marker.
    bool markerShown = false;
    float markerSize = 1.0f;
    int markerLift = 0;
    POINT markerAt{-1, -1};  // where it pointed at the last paint, x -1 for nowhere
  };
  static bool Valid(int curve) { return curve >= 0 && curve < kCurves; }
  struct AxisCaption {
    std::string text;
    int dx = 0, dy = 0, size = 4;
  };
  AxisCaption captions_[2];
  std::string numberFormats_[2];
  RECT captionRects_[2] = {};
  std::vector<std::string> numbers_[2];  // drawn at the last paint
  CFont numberFont_, captionFonts_[2];
  int captionFontSize_[2] = {0, 0};
  void DrawColumnScales(CDC& dc);
  void DrawColumnPeakMarkers(CDC& dc);

  Line curves_[kCurves];
  rx::CDIB background_;
  FreehandAxis axes_[2];
  RECT client_{}, inner_{}, plot_{};
  int pointCount_ = 0;
  float* bound_ = nullptr;
  int boundCount_ = 0, lastCount_ = 0;
  bool editing_ = false;
  bool statusMode_ = false, statusShown_ = false;
  int yValueKind_ = 1;
  [[nodiscard]] int SnapRow(int y) const;
  std::string statusText_;
  void DrawStatusText(CDC& dc);
  ProjektInfo* project_ = nullptr;
  bool rulerDrag_ = false;
  // A row of this window as a row of the ruler, whose top the strip's top is.
  [[nodiscard]] int RulerRow(int y) const;
  // The ruler steps of a move; true when the move went to the ruler.
  bool RulerMove(int x, int y, uint32_t keys);
  bool editorEnabled_ = false, active_ = true;
  std::string editorCaption_, editorSection_, editorHelp_;
  std::unique_ptr<CHV_Freehand_EditableDialog> editor_;
  HV_Slider sliders_[2];
  bool slidersExist_ = false;
  void OnSliderRangeChanged(WPARAM code, HWND slider);
  struct Marker {
    bool on = false;
    double value = 0;
    COLORREF colour = RGB(255, 255, 255);
  };
  Marker markers_[5];
  int positionColumn_ = -1, positionDraws_ = 0;
  std::string helpText_;
  std::vector<FreehandGridLine> drawnGrid_[2];
  FreehandGridList gridList_;
  CFont scaleFont_;
  // Legend, help and status texts: Arial at the plot's height in tenths of
  // a point, 7 to 8.5 points.
  CFont legendFont_;
  int legendFontSize_ = 0;
  CFont* LegendFont(CDC& dc);
  // Lines of `text` (split at line feeds) from `at`: flag 1 left-aligned at
  // at.x, 2 ending there; 4 from at.y down, 8 ending at at.y.
  void DrawTextBlock(CDC& dc, const std::string& text, POINT at, int flags, COLORREF colour, int mode,
                     COLORREF back);
  std::vector<POINT> run_;  // a curve's polyline being drawn, kept between paints
  void PaintColumns(HDC dc);
  void DrawColumnGrid(CDC& dc);
  void DrawColumnCurves(CDC& dc);
  void DrawColumnMarkers(CDC& dc);
  void DrawColumnLegend(CDC& dc);
  void XorLine(CDC& dc, int column);
  bool editAllowed_ = true, smoothing_ = true;
  int savedMode_ = 0;
  POINT bandStart_{-1, -1}, bandEnd_{-1, -1}, last_{-1, -1}, anchor_{-1, -1}, panStart_{-1, -1};
  double panLo_[2] = {0, 0}, panHi_[2] = {0, 0};
  int lowest_ = -1, highest_ = -1;
  int editButton_ = 0;
  ValueFormat valueFormat_;
  std::string readout_;
  std::unique_ptr<rx::CQV_ToolTip> tip_;
  std::string tipText_;
  POINT tipAt_{-1, -1};
  void ShowTip(int x, int y);
  void CancelTip();
  bool ColumnMouse(UINT msg, WPARAM wParam, LPARAM lParam);
  int held_ = kHeldBand;
  [[nodiscard]] bool InPlot(int x, int y) const;
  void UpdateReadout(int x, int y);
  // The readout's text for a value, by the owner's format or "%.2f" of y.
  void SetReadoutText(double xValue, double yValue);
  void ColumnWheel(WPARAM wParam, LPARAM lParam);  // curves came through the per-column exchange
  int liveFlags_ = 0;
  // While the enlarged editor is open it takes the exchanges.
  std::function<int(int, int, float*, int)> forward_;
  int activeCurve_ = 0;
  int editMode_ = 0;
  NotifyCallback callback_;
  bool useCallback_ = false;
  COLORREF backgroundColour_ = RGB(0, 0, 0), helpColour_ = RGB(255, 255, 255);
  bool longLegend_ = false;
  [[nodiscard]] int PlotWidth() const { return plot_.right - plot_.left; }
  [[nodiscard]] int PlotHeight() const { return plot_.bottom - plot_.top; }
  void UpdateLogMappings();
  int leftMode_ = 0, rightMode_ = 5;
  bool readoutInGraph_ = false;
  bool wheel_ = false;
  int wheelAxis_ = 0;
  double wheelStep_ = 1.0;
  int redraws_ = 0;
  bool setUp_ = false;
  int curveCount_ = 1;
  std::vector<HWND> frontWindows_;
};
