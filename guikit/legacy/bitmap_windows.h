#pragma once
// The older skinned windows that paint frame and background from one skin
// picture (the rack window and pages, the welcome dialog), the X/Y sensor
// area of several rack modules, and the placement of child windows at
// rectangles of the skin description (measured from the outer corner of a
// framed window).
//
// User-interface thread only. Pictures are held by pointer; their creator
// frees them after the window.
#include "guikit/framework/wheel_message.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/win/cwnd.h"
#include "guikit/dib/dib.h"

namespace rx {

// The border of framed skin pictures (1 for page pictures) and the caption
// band below it.
inline constexpr int kSkinFrame = 3;
inline constexpr int kSkinPageFrame = 1;
inline constexpr int kSkinCaption = 19;
inline constexpr UINT WM_DUALRING_CHANGED = 0x4FF;

// Moves the window to the skin rectangle moved by (-3, -3), or by
// (-3, -3 - 19) when the parent has a caption.
void PlaceAtSkinRect(CWnd* window, const RECT& rect, BOOL repaint, BOOL hasCaption);
// The same with the system's dialog frame width and caption height (3 and
// 19 when the system reports 0).
void PlaceAtSkinRectMetrics(CWnd* window, const RECT& rect, BOOL repaint, BOOL hasCaption);
// Meters: moved by (-3, -3).
void PlaceMeterAtSkinRect(CWnd* window, const RECT& rect, BOOL repaint);

// The base of the user-drawn bitmap control.
class CBitmapCtrl : public CStatic {
 public:
  ~CBitmapCtrl() override { CWnd::DestroyWindow(); }
};

// Dragging and wheel forwarding shared by the two bitmap windows.
class CSkinDragState {
 public:
  // True when the message was taken.
  bool Handle(CWnd* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL draggable = FALSE;
  BOOL dragging = FALSE;
  POINT start{};
};

class CBitmapDialog : public CDialog {
 public:
  CBitmapDialog(UINT templateId, CWnd* parent);
  ~CBitmapDialog() override;
  // Modeless, from the template.
  BOOL Create();
  // 1; draggable = flags bit 0.
  int SetPictures(CDIB* frame, CDIB* second, int flags);
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] CDIB* FramePicture() const { return frame_; }

 protected:
  int ownsPictures_ = 0;
  CDIB* frame_ = nullptr;
  CDIB* second_ = nullptr;
  UINT templateId_;
  CWnd* parent_;
  CSkinDragState drag_;
};

class CBitmapWnd : public CWnd {
 public:
  enum : int { kDraggable = 0x1, kNoFrame = 0x2, kSystemFrame = 0x4 };
  BOOL Create(const char* name, const RECT& rect, CWnd* parent, int showCommand, DWORD style);
  // 1; draggable = flags bit 0; flags 2: no frame painted, 4: the system's.
  int SetPictures(CDIB* picture, CDIB* second, int flags);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  CDIB* picture_ = nullptr;
  CDIB* second_ = nullptr;
  CWnd* parent_ = nullptr;
  DWORD style_ = 0;
  int flags_ = 0;
  CSkinDragState drag_;
};

// The six stretched strips of a framed window's picture (top edge, caption
// band left and right, bottom, left and right edge): frame width f and
// caption height k on the window, border b and caption g in the picture.
void PaintSkinFrame(HDC dc, CDIB& picture, int width, int height, int f, int k, int b, int g);

// A crosshair inside the client area sets X (left to right) and Y (bottom
// to top); the background is a blend of two 24-bit pictures that follows
// the two values. The parent hears WM_DUALRING_CHANGED (wParam the
// control) after every change by the mouse and after a reset.
class CDualRingCtrl : public CWnd {
 public:
  CDualRingCtrl();
  ~CDualRingCtrl() override;
  // Pictures of a whole module; the control shows their source rectangle.
  void Setup(CDIB* base, CDIB* overlay, int left, int top, int right, int bottom, COLORREF crosshair, int mode);
  void SetXRange(int minimum, int maximum, int defaultValue);
  void SetYRange(int minimum, int maximum, int defaultValue);
  void SetXValue(int value);
  void SetYValue(int value);
  void Hide();
  void Show();
  void Recalc();
  [[nodiscard]] int GetXValue() const { return x_.value; }
  [[nodiscard]] int GetYValue() const { return y_.value; }
  [[nodiscard]] POINT Crosshair() const { return cross_; }
  [[nodiscard]] const CDIB& Display() const { return display_; }
  [[nodiscard]] float XFraction() const { return fx_; }
  [[nodiscard]] float YFraction() const { return fy_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Axis {
    int minimum = 0, maximum = 1, defaultValue = 0, value = 0;
  };
  void ValuesFromPosition();
  void Blend();
  void Paint(HDC dc);

  RECT source_{};
  CDIB* overlay_ = nullptr;
  CDIB* base_ = nullptr;
  CDIB display_;
  float fx_ = 0, fy_ = 0;
  Axis x_, y_;
  RECT area_{};
  POINT cross_{};
  BOOL dragging_ = FALSE;
  HPEN pen_ = nullptr;
  bool visible_ = true;
  int mode_ = 0;
};

}  // namespace rx
