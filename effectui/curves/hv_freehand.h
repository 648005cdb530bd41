#pragma once
// The curve window the rack modules and the FFT processor show spectra in:
// up to five curves of values spread evenly over the x range, drawn over a
// background cut from a skin picture between the y range's ends (values
// outside stop at the edge). The x axis is linear or logarithmic, the y axis
// linear or in dB of the values; a visible part of each axis may be shown.
// The user draws curve 0 with the mouse; the window asks its owner for
// curve data with WM_CURVE_DATA_REQUEST and tells it of a drawn curve the
// same way (request kind 4). User-interface thread only.
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"
#include "effectui/curves/hv_freehand_axis.h"
#include "effectui/curves/hv_freehand_curve.h"
#include "guikit/dib/dib.h"

// wParam the curve window, lParam the curve (high word) and request kind
// (low word).
inline constexpr UINT WM_CURVE_DATA_REQUEST = 0x4FF;

class HV_Freehand : public CStatic {
 public:
  static constexpr int kCurves = 5;
  // Request kinds: refresh the curve from its owner; the user drew it.
  static constexpr int kRequestRefresh = 2;
  static constexpr int kRequestDrawn = 4;
  // Axis mode codes: linear (1 or 257), logarithmic (2), logarithmic with
  // note names (130), dB of the values (4).
  static constexpr int kAxisLinear = 257, kAxisLog = 2, kAxisNotes = 130, kAxisDb = 4;
  HV_Freehand() = default;
  ~HV_Freehand() override = default;

  // The axes and the background: the picture's part at `rect` (picture
  // coordinates), kept as a copy.
  void Setup(int mode, int flags, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
             const rx::CDIB* background, const RECT& rect);
  // A curve's pen width, colour, scale factor (values are multiplied by
  // it) and name.
  void SetCurveLegend(int curve, int penWidth, COLORREF colour, float factor, const char* name,
                      const char* description);
  // A curve's pens: main width and colour, the outline drawn under it with
  // style bit 4, and the two selection colours. False outside 0-4.
  bool SetCurveColours(int curve, int penWidth, int outlineWidth, COLORREF colour, COLORREF outlineColour,
                       COLORREF selectionColour, COLORREF selectionOutlineColour);
  // Style bits of a curve: any of 1, 2, 4, 8 shows it; 2 dots instead of
  // lines, 4 the outline pen first, 8 steps (a value holds until the next
  // one instead of being interpolated). Curves at or above the curve count
  // keep theirs.
  static constexpr int kStyleLine = 1, kStyleDots = 2, kStyleOutline = 4, kStyleSteps = 8;
  void SetCurveStyle(int curve, int style);
  [[nodiscard]] int CurveStyle(int curve) const { return Valid(curve) ? curves_[curve].style : 0; }
  // How many curves the window keeps (1-5); data for a curve beyond raises it.
  void SetCurveCount(int count);
  [[nodiscard]] int CurveCount() const { return curveCount_; }
  // Grid steps of the x and y axis (0: none).
  void SetGrid(double xStep, double yStep);
  // An automatic grid for one axis (0 x, 1 y): a step between minDivisions
  // and maxDivisions of the visible range (on a dB axis 1, 2 or 5 times a
  // power of ten; on a logarithmic axis the decades' 1..9 steps, with note
  // names the semitones), the line at 0 in its own colour. `mode` is the
  // axis mode code the grid starts with.
  void SetGridStyle(int axis, int minDivisions, int maxDivisions, COLORREF colour, COLORREF zeroColour, int mode);
  // The values the axis' grid lines stand at now, in drawing order.
  [[nodiscard]] std::vector<double> GridValues(int axis) const;
  // Request 1 copies the curve into `values` (up to count); a request with
  // bit 0x02 or 0x20 makes the first `count` values the curve and repaints
  // it; other requests move nothing. The number of values moved.
  int CurveData(int curve, int request, float* values, int count);
  [[nodiscard]] const std::vector<float>& Curve(int curve) const { return curves_[Valid(curve) ? curve : 0].values; }
  [[nodiscard]] int Redraws() const { return redraws_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The drawing tools of the two mouse buttons (0 and 7 freehand, 1 a
  // straight line from press to release, 5 and 6 freehand too).
  void SetLeftToolMode(int mode) { leftMode_ = mode; }
  void SetRightToolMode(int mode) { rightMode_ = mode; }
  [[nodiscard]] int LeftToolMode() const { return leftMode_; }
  [[nodiscard]] int RightToolMode() const { return rightMode_; }
  // Whether the value under the cursor is written into the graph.
  void SetValueReadout(bool inGraph) { readoutInGraph_ = inGraph; }
  [[nodiscard]] bool ValueReadout() const { return readoutInGraph_; }
  // Asks the owner for curve `curve` (WM_CURVE_DATA_REQUEST with `mode` as
  // request kind): sent when `send`, else posted.
  void RefreshCurve(int curve, int mode, bool send = false);
  // The read-out and the value pop-up go away.
  void DestroyPopupWindows();
  // Axis 0 (x) or 1 (y); redraws when asked.
  void SetAxisMode(int axis, int mode, bool redraw = true);
  [[nodiscard]] int AxisMode(int axis) const { return axis == 0 ? xMode_ : yMode_; }
  // The scrollable ranges of both axes; the visible parts are kept inside.
  void SetWholeRanges(double xMinimum, double xMaximum, double yMinimum, double yMaximum);
  void GetWholeRange(int axis, double* minimum, double* maximum) const;
  // The visible part of one axis inside its whole range; an empty or
  // reversed range is refused (false).
  bool SetVisibleRange(int axis, double minimum, double maximum);
  void GetVisibleRange(int axis, double* minimum, double* maximum) const;
  // Vertical magnification of one curve; 0 and the unchanged value are
  // refused (false).
  bool SetCurveScale(int curve, float factor);
  [[nodiscard]] float GetCurveScale(int curve) const { return Valid(curve) ? curves_[curve].scale : 1.0f; }
  void RedrawAll();
  // The mouse wheel: with Ctrl it zooms the x axis, with Shift the y axis,
  // about the value under the pointer, by `step` of the range per notch;
  // without either it scrolls `axis` (with Alt the other one) by `step` of
  // the visible range.
  void SetWheelZoom(bool enabled, int axis, double step);
  // The visible range of an axis moved by a fraction of its width, or
  // widened (factor > 0) or narrowed about a pivot; both stay in the whole
  // range.
  void ScrollAxis(int axis, double fraction);
  void ZoomAxisAround(int axis, double factor, double pivot);
  // A sibling window (up to nine) that lies over the curve window: it is
  // kept in front of it in the z-order. False when it is not taken.
  bool AddFrontWindow(CWnd* window);
  [[nodiscard]] int FrontWindowCount() const { return static_cast<int>(frontWindows_.size()); }
  // Where a curve value and an axis value land in the window (pixels of the
  // client area), and back; for painting, drawing and tooltips.
  [[nodiscard]] double PixelToX(int px) const;
  [[nodiscard]] double PixelToY(int py) const;
  [[nodiscard]] int ValueToPixelY(double value, float scale) const;

  // The scale strips. A caption at the end of an axis: the x axis' in the
  // bottom right corner, dx pixels in from the right and dy up from the
  // bottom; the y axis' in the top left corner, dx in from the left and dy
  // down from the top. `size` (1-10) gives its text height, 3 pixels each.
  // A null or empty text removes it.
  void SetAxisLabel(int axis, int dx, int dy, const char* text, int size);
  // The printf format ("%2.0f": one number conversion of f, g or e) of the
  // numbers at an axis' grid lines, drawn inside the plot along its bottom
  // (x) and left (y) edge, under the curves; a number that would run into
  // the one before it or a caption is left out. A logarithmic x axis numbers
  // its 1, 2 and 5 lines, a note axis names its notes, a level axis in
  // linear factors shows them with "%g". Null, empty or another format
  // shows no numbers.
  void SetAxisFormat(int axis, const char* format);
  // Where an axis' caption lay at the last paint (client pixels), empty
  // when none was drawn; and the texts of its numbers, left to right or
  // bottom to top.
  [[nodiscard]] RECT AxisLabelRect(int axis) const { return axis == 0 || axis == 1 ? captionRects_[axis] : RECT{}; }
  [[nodiscard]] std::vector<std::string> AxisNumbers(int axis) const;
  // The marker of a curve: kind 0 marks its highest value with a triangle
  // in the curve's colour pointing down at it, `size` times 7 pixels wide,
  // its tip `lift` pixels above the point, drawn while `shown`. False for
  // another curve or kind.
  bool AddCurveMarker(int curve, int kind, float size, int lift, int shown);
  // The point the marker pointed at in the last paint; false when none
  // was drawn.
  bool MarkerPoint(int curve, POINT* at) const;
  // The colour of the captions and numbers.
  static constexpr COLORREF kScaleTextColour = RGB(176, 196, 222);

 private:
  struct Line : FreehandCurve {
    Line() { colour = RGB(255, 255, 255); }
    std::string name;
    std::vector<float> values;
    float scale = 1.0f;
    // The highest value's marker.
    bool markerShown = false;
    float markerSize = 1.0f;
    int markerLift = 0;
    POINT markerAt{-1, -1};  // where it pointed at the last paint, x -1 for nowhere
  };
  static bool Valid(int curve) { return curve >= 0 && curve < kCurves; }
  void Paint(HDC dc);
  [[nodiscard]] int XToPixel(double x) const;
  [[nodiscard]] int AxisToPixelY(double axisValue) const;
  [[nodiscard]] int IndexAtPixel(int px, int n) const;
  // The fractional place of a column among n values (0..n-1).
  [[nodiscard]] double PlaceAtPixel(int px, int n) const;
  // The columns' value indices (and, between values, the weight of the
  // next one) for n values drawn with or without steps, kept per paint.
  void MapColumns(int w, int n, bool steps);
  void DrawCurve(CDC& dc, const Line& line, int w);
  void DrawScales(CDC& dc, int w, int h);
  void DrawMarker(CDC& dc, Line& line, int w, int h);
  struct AxisCaption {
    std::string text;
    int dx = 0, dy = 0, size = 4;
  };
  AxisCaption captions_[2];
  std::string formats_[2];
  RECT captionRects_[2] = {};
  std::vector<std::string> numbers_[2];  // drawn at the last paint
  CFont numberFont_, captionFonts_[2];
  int captionFontSize_[2] = {0, 0};
  [[nodiscard]] int ClientWidth() const;
  [[nodiscard]] int ClientHeight() const;
  bool Mouse(UINT msg, LPARAM lParam);
  void Wheel(WPARAM wParam, LPARAM lParam);
  void DrawTo(int px, int py);

  Line curves_[kCurves];
  rx::CDIB background_;
  FreehandAxis axes_[2];
  double xStep_ = 0, yStep_ = 0;
  struct AutoGrid {
    int minDivisions = 0, maxDivisions = 0;
    COLORREF colour = RGB(40, 70, 100), zeroColour = RGB(40, 70, 100);
  };
  AutoGrid grids_[2];
  [[nodiscard]] double AutoStep(int axis) const;
  int xMode_ = 1, yMode_ = 1;
  int leftMode_ = 0, rightMode_ = 5;
  bool readoutInGraph_ = false;
  bool wheel_ = false;
  int wheelAxis_ = 0;
  double wheelStep_ = 1.0;
  int drawing_ = 0;  // the mouse button that draws (WM_LBUTTONDOWN or WM_RBUTTONDOWN), 0 none
  int lastPx_ = -1, lastPy_ = -1, startPx_ = -1, startPy_ = -1;
  int redraws_ = 0;
  bool setUp_ = false;
  int paintW_ = -1, paintH_ = -1;  // the client size while a paint runs
  std::vector<POINT> points_;       // a curve's polyline, kept between paints
  std::vector<int> columnIndex_;    // the value each column shows, for indexCount_ values
  std::vector<float> columnWeight_; // between two values: the share of the next one
  int indexCount_ = -1;
  int indexSteps_ = -1;
  int curveCount_ = 1;
  std::vector<HWND> frontWindows_;
};
