#pragma once
// The older skinned slider of the rack modules and older dialogs: a track
// picture, a thumb that moves along it, optionally a fill between the
// default position and the thumb, drawn double-buffered. The owner hears
// scroll messages, 0x4CE / 0x4CF and WM_COMMAND codes JNBN_PUSHED and
// JNBN_RELEASED. The minimum is always 0. The scaled fader carries a skin
// scale from thumb positions to parameter values.
//
// User-interface thread only.
#include "guikit/legacy/scale.h"
#include "platform/ui/ctl/afxctl.h"
#include "guikit/dib/dib.h"

namespace rx {

inline constexpr UINT JNBN_PUSHED = 0x4D9;
inline constexpr UINT JNBN_RELEASED = 0x4DA;
inline constexpr UINT WM_JNFADER_HCHANGED = 0x4CE;
inline constexpr UINT WM_JNFADER_VCHANGED = 0x4CF;
inline constexpr UINT WM_SKINCTRL_RBUTTONUP = 0x4E1;

class JN_Fader : public CStatic {
 public:
  enum : int {
    kHorizontal = 0x1,
    kTransparent = 0x2,
    kPictureSize = 0x4,
    kThumbStretched = 0x8,
    kRepaintNow = 0x10,
    kThinTrack = 0x20,
    kRedAtLeft = 0x40,
    kResizeToTrack = 0x80,
    kNoEnableCall = 0x100,
    kVerticalMessages = 0x200,
    kRedMarker = 0x400,
    kSpring = 0x800,
  };
  // Scroll codes in the low word while dragging past an end.
  static constexpr int kAtMaximumEnd = 6;
  static constexpr int kAtMinimumEnd = 7;

  JN_Fader();
  ~JN_Fader() override;

  // Pictures from "BITMAP" resources (0 for none); a failed load ends the
  // setup at that picture.
  void Setup(int id, int maximum, int defaultValue, COLORREF fill, int value, CWnd* owner, UINT thumb,
             UINT thumbAtDefault, UINT track, int flags, UINT overlay, COLORREF fillAtDefault);
  // The track cut from trackSource at the rectangle; the thumb (and after it
  // the thumb at default and the alternate thumb) cut from the strip.
  void SetupFromPictures(int id, int maximum, int defaultValue, int value, CWnd* owner, const CDIB* trackSource,
                         const CDIB* thumbStrip, int flags, int left, int top, int right, int bottom, int thumbWidth,
                         int thumbHeight);
  void SetFillPicture(const CDIB* picture, const RECT* rect);
  void SetFill(BOOL on);
  // Ignored while dragging, above the maximum or at the current value.
  void SetPos(int value, BOOL notify);
  void SetPosQuiet(int value);
  void MoveBy(int delta);
  [[nodiscard]] int GetPos() const { return value_; }
  void SetDefaultValue(int value) { default_ = value; }
  void SetThumbSize(int width, int height);
  void Enable(BOOL on);
  void SetSnap(BOOL on, int step, int tolerance);

  // The thumb centre along the track for the current size and value.
  [[nodiscard]] int ThumbCentre() const;
  [[nodiscard]] RECT ThumbRect() const;
  [[nodiscard]] int TrackLength() const;
  [[nodiscard]] bool IsDragging() const { return dragging_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Called after every change of the value by the user.
  virtual void OnUserValue() {}

 private:
  struct Geometry {
    int half = 0, length = 0, centre = 0;
  };
  [[nodiscard]] Geometry Layout(int value) const;
  [[nodiscard]] int ValueFromCentre(double centre) const;
  void Notify(int code);
  void NotifyRelease();
  void Redraw();
  void Paint(HDC dc);
  void OnPress(POINT p, bool shift);
  void OnMove(POINT p, bool shift);
  void OnRelease();
  void OnDoubleClick(POINT p);
  [[nodiscard]] HWND OwnerWindow() const;

  int default_ = 0;
  int remembered_ = 0;
  COLORREF fillColour_ = 0x00FF00;
  COLORREF fillAtDefault_ = COLORREF(-1);
  int id_ = 0;
  CWnd* owner_ = nullptr;
  int flags_ = kHorizontal;
  int thumbW_ = 0, thumbH_ = 0;
  int pageStep_ = 0;
  RECT client_{};
  POINT last_{};
  double dragPos_ = 0;
  bool dragging_ = false;
  bool fillOn_ = false;
  bool enabled_ = true;
  bool alternate_ = false;
  bool snap_ = false;
  int snapStep_ = 0, snapTolerance_ = 0;
  int value_ = 0;
  int maximum_ = 0;
  CDIB track_, fill_, thumb_, thumbDefault_, overlay_, thumbAlternate_;
  HDC memoryDC_ = nullptr;
  HBITMAP memoryBitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
};

class CScaledFader : public JN_Fader, public CScale {
 public:
  // The value of the thumb's position through the scale (the position when
  // the scale is not prepared).
  [[nodiscard]] float GetValue() const;
};

}  // namespace rx
