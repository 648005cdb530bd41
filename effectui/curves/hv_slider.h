#pragma once
// A range slider: a total range shown as a track and a window inside it as
// a body with a handle at each end. The user drags a handle or the body,
// double-clicks the body to toggle between the whole range and the window,
// steps with the arrow keys or narrows and widens the window with the zoom
// buttons; every change is sent to the parent with the registered message
// of HV_Slider::RangeChangedMessage (wParam the code, lParam the slider's
// handle). An inverted slider keeps every value negated with each pair
// swapped, so that a vertical slider grows upwards. User-interface thread
// only.
#include <memory>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/win/cwnd.h"

class HV_Slider : public CWnd {
 public:
  static constexpr const char* kClassName = "MFCHV_Slider";
  static constexpr const char* kRangeChangedName = "RANGE_CHANGED{1F251388-43BA-36b1-D983-628392D5A23F}HV_Slider";
  // Codes: the start moved, the end moved, both moved, a drag has ended.
  static constexpr int kStartMoved = 0, kEndMoved = 1, kBothMoved = 2, kDragEnded = 3;
  static constexpr UINT kZoomPlusH = 41900, kZoomMinusH = 41901, kZoomPlusV = 41902, kZoomMinusV = 41903;
  static UINT RangeChangedMessage();
  static bool RegisterWindowClass();

  HV_Slider();
  HV_Slider(bool arrows, bool focusRect, bool edges3d, bool keyboard, bool mirrored);
  // A visible child of `parent` of the slider's class.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  void SetRange(double a, double b);
  void SetWindow(double start, double end);
  void SetMark(double start, double end);
  void ShowMark(bool on);
  void SetVertical(bool vertical);
  void SetInverted(bool on);
  void SetMirrored(bool on) { mirrored_ = on; }
  void SetKeyboard(bool on) { keyboard_ = on; }
  void SetZoomFactor(float factor) { zoomFactor_ = factor; }
  void SetColors(COLORREF body, COLORREF arrow, COLORREF face, COLORREF background);
  // Loads the button pictures and creates the zoom buttons hidden; false
  // when the pictures are missing (the slider keeps the geometry of one
  // with buttons).
  bool CreateZoomButtons();

  [[nodiscard]] double Minimum() const { return min_; }
  [[nodiscard]] double Maximum() const { return max_; }
  [[nodiscard]] double Start() const { return start_; }
  [[nodiscard]] double End() const { return end_; }
  [[nodiscard]] double MarkStart() const { return markStart_; }
  [[nodiscard]] double MarkEnd() const { return markEnd_; }
  [[nodiscard]] bool Inverted() const { return inverted_; }
  [[nodiscard]] bool Horizontal() const { return horizontal_; }
  // Geometry of the current client size: handle width, step count, the
  // pixel of a value.
  [[nodiscard]] int HandleWidth() const;
  [[nodiscard]] int StepCount() const;
  [[nodiscard]] int PixelOf(double v) const;
  // The zoom buttons' commands (plus narrows, minus widens).
  void Zoom(bool plus);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ClampWindow();
  void ClampMark();
  void Notify(int code);
  void Repaint();
  void Paint(HDC dc);
  [[nodiscard]] int Length() const;    // along the track
  [[nodiscard]] int Thickness() const;  // across it
  void Press(int along, int across);
  void Move(int along);
  void Release();
  void DoubleClick(int along, int across);
  void Key(int vk);

  double min_ = 0, max_ = 1, start_ = 0, end_ = 1, markStart_ = 0, markEnd_ = 0;
  double dragCentre_ = 0, savedStart_ = 0, savedEnd_ = 1;
  bool wholeShown_ = false;
  float zoomFactor_ = 1.0f;
  bool buttons_ = false;
  std::unique_ptr<CButton> zoomButtons_[4];
  bool horizontal_ = true, markShown_ = false, inverted_ = false;
  bool arrows_ = false, focusRect_ = false, edges3d_ = false, keyboard_ = false, mirrored_ = false;
  COLORREF body_ = 0xF0F0F0, arrow_ = 0x000000, face_ = 0xD0D0D0, background_ = 0xA0A0A0;
  bool dragging_ = false;
  int part_ = 0, grab_ = 0;
};
