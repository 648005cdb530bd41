#pragma once
// The older rotary knob of the rack modules and several effect dialogs:
// drawn on a skin picture, a skin element of the mixer skin library or a
// film strip of rendered frames; turned by dragging (relative, or by angle
// when the settings allow), by the arrow zones, the wheel and double
// clicks. The owner hears WM_JONKNOB_CHANGED on every change by the user.
//
// User-interface thread only.
#include <string>

#include "platform/ui/ctl/afxctl.h"
#include "guikit/dib/dib.h"

namespace rx {

inline constexpr UINT WM_JONKNOB_CHANGED = 0x4DF;
inline constexpr UINT WM_JONKNOB_RBUTTONUP = 0x4E1;

class CJonKnob : public CStatic {
 public:
  enum : int {
    kKeyed = 0x1,
    kEndless = 0x2,
    kRepaintNow = 0x4,
    kAngle = 0x10,
    kLength6 = 0x20,
    kLength3 = 0x40,
    kLengthFull = 0x80,
    kKeepWindowState = 0x100,
    kArrowZones = 0x200,
    kFilmstrip = 0x400,
  };
  static constexpr COLORREF kOwnBackground = 0xFF00FF;

  CJonKnob();
  virtual void Setup(int id, short maximum, short defaultValue, int marker, short value, CWnd* owner, int flags);
  virtual int SetupFromDIB(int id, short maximum, short defaultValue, const CDIB* source, short value, CWnd* owner,
                           int flags, int left, int top, int right, int bottom);
  virtual int SetupFilmstrip(int id, short maximum, short defaultValue, const char* bitmapName, short value,
                             CWnd* owner, int flags, int columns, int rows);
  void SetPos(int value);
  [[nodiscard]] int GetPos() const { return value_; }
  void SetSkinElement(int id) { element_ = id; }
  void SetColours(COLORREF pointer, COLORREF atDefault);
  void Enable(BOOL on);
  void Step(int delta);

  // Where the pointer points, in degrees (0 straight down, clockwise):
  // 30..330 for a knob, 0..360 for an endless one; 0 without a range.
  [[nodiscard]] double PointerDegrees() const;
  // The film-strip frame the value shows.
  [[nodiscard]] int FilmFrame() const;
  [[nodiscard]] COLORREF PointerColour() const { return pointer_; }
  [[nodiscard]] COLORREF DefaultColour() const { return atDefault_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Changed();
  void Paint(HDC dc);
  void OnPress(POINT p);
  void OnDrag(POINT p, WPARAM keys);
  [[nodiscard]] int PointerLength(int radius) const;

  int id_ = 0;
  int maximum_ = 0;
  int value_ = 0;
  int default_ = 0;
  int previous_ = 0;
  int marker_ = 0;
  CWnd* owner_ = nullptr;
  int flags_ = 0;
  bool film_ = false;
  int frames_ = 0, columns_ = 1, rows_ = 1;
  bool enabled_ = true;
  bool arrows_ = false;
  bool keepState_ = false;
  int phase_ = 0;
  int element_ = 0;
  UINT interval_ = 1000;
  bool stepDown_ = false;
  bool dragging_ = false;
  CDIB background_;
  CDIB strip_;
  COLORREF pointer_ = 0xFFFFFF;
  COLORREF atDefault_ = 0x646464;
};

// The pointer colours from "<prefix>Color" and "<prefix>ColorDefPos" of the
// section, each only when its three values lie in 0..255.
void ApplySkinKnobColours(CJonKnob* knob, const char* section, const char* prefix, COLORREF pointer,
                          COLORREF atDefault);

}  // namespace rx
