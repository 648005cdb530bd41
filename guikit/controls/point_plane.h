#pragma once
// The two-dimensional point editor: draggable point pictures over a
// background, each point at a value position (x, y) mapped into a plotting
// rectangle (y grows upwards). Points are dragged with the mouse or a
// joystick, reset by double click and turned by the wheel; every change
// goes to the client, the listeners and the dialog.
//
// User-interface thread only.
#include <memory>
#include <utility>
#include <vector>

#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"
#include "guikit/framework/listener.h"
#include "guikit/framework/small_interfaces.h"

namespace rx::platform {
class JoystickDevice;
}

namespace rx {

enum : UINT {
  QVPF_OPT_NONE = 0,
  QVPF_OPT_SUBCLASS = 0x1,
  QVPF_OPT_CREATE = 0x2,
  QVPF_OPT_MOVEWINDOW = 0x4,
  QVPF_OPT_INIT = 0x8,
  QVPF_OPT_BKGDIB = 0x10,
  QVPF_OPT_CLIPPING = 0x20,
  QVPF_OPT_INITPICTURES = 0x40,
  QVPF_OPT_DRAGGABLERGN = 0x80,
};
// Point flags.
enum : UINT {
  QVPF_POINT_DRAWNUMBER = 0x1,
  QVPF_POINT_NOHIT = 0x2,
  QVPF_POINT_DRAGGABLE = 0x4,
  QVPF_POINT_JOYSTICK = 0x8,
};
// Options.
enum : UINT {
  QVPF_INFO_NOINFO = 0x2,
  QVPF_INFO_LINES1 = 0x4,
  QVPF_INFO_LINES2 = 0x8,
  QVPF_INFO_LINES3 = 0x10,
  QVPF_ENABLE_RIGHTCLICK = 0x20,
  QVPF_ENABLE_LEFTDBCLICK = 0x40,
  QVPF_ENABLE_LOCK_MOVE_X = 0x80,
  QVPF_ENABLE_LOCK_MOVE_Y = 0x100,
  QVPF_NO_BACKGROUND = 0x200,
  QVPF_ENABLE_JOYSTICK = 0x400,
  QVPF_DISABLE_MESSAGES = 0x800,
  QVPF_USE_MULTI_LAYER_MODEL = 0x1000,
};

inline constexpr UINT WM_QVPF_POINTCHANGED = 0x476;
inline constexpr UINT WM_QVPF_RBUTTON = 0x5400;
inline constexpr UINT kQVPointFieldJoystickTimer = 666;
inline constexpr UINT kQVPointFieldJoystickPeriodMs = 33;
// The z that asks for "minus the index": earlier points on top.
inline constexpr float kQVPointFieldDefaultZ = 666.0f;

struct QVPointFieldPoint {
  double x = 0, y = 0;
  double defaultX = 0, defaultY = 0;
  int image = 1;
  int hidden = 0;
  int wheel = 0;
  char name[64] = {};
  char label2[64] = {};
  char label3[64] = {};
  char value1[64] = {};
  char value2[64] = {};
  BYTE active = 0;
  UINT flags = 0;
  UINT weight = 1;
  float z = 0;
  int creationIndex = 0;
};

struct QVPointFieldInitData {
  UINT options = 0;  // the init flags QVPF_OPT_*
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;  // the field's options word
  CWnd* reference = nullptr;
  int value = 0;
  int pointAlpha = -1;
  const CQV_DIB* background = nullptr;
  RECT backgroundSection{};
  RECT clip{};
  CQV_DIB* const* images = nullptr;
  UINT imageCount = 0;
  RECT dragRect{};
};

class CQV_PointFieldListener : public CQV_Listener {
 public:
  virtual void OnButtonDown(CQV_Sender*, UINT /*flags*/, int /*x*/, int /*y*/, int /*index*/) {}
  virtual void OnRButtonDown(CQV_Sender*, UINT, int, int, int) {}
  virtual void OnButtonUp(CQV_Sender*, UINT, int, int) {}
  virtual void OnPointChanged(CQV_Sender*, int /*x*/, int /*y*/, int /*index*/) {}
  virtual void OnPaintPoint(CQV_Sender*, int /*creationIndex*/, POINT, HDC) {}
  virtual void OnPaintOverlay(CQV_Sender*, HDC) {}
  virtual void OnPaintBackground(CQV_Sender*, HDC) {}
  virtual bool CanMovePoint(CQV_Sender*, int /*index*/, const double /*newPos*/[2]) { return true; }
  virtual bool OnPointMoving(CQV_Sender*, int /*index*/) { return true; }
  virtual void OnPaintBeforePoints(CQV_Sender*, HDC) {}
};

// The point field's notifications, each to the entries whose mask admits
// its bit: button down 0x1, right button down 0x2, button up 0x4, point
// changed 0x8, point painted 0x10, overlay 0x20, before the points 0x40,
// background 0x80, move query 0x100, point moving 0x200.
class CQV_PointFieldListenerAccu : public CQV_ListenerAccu {
 public:
  void BroadcastButtonDown(CQV_Sender* s, UINT flags, int x, int y, int index);
  void BroadcastRButtonDown(CQV_Sender* s, UINT flags, int x, int y, int index);
  void BroadcastButtonUp(CQV_Sender* s, UINT flags, int x, int y);
  void BroadcastPointChanged(CQV_Sender* s, int x, int y, int index);
  void BroadcastPaintPoint(CQV_Sender* s, int creationIndex, POINT where, HDC dc);
  void BroadcastPaintOverlay(CQV_Sender* s, HDC dc);
  void BroadcastPaintBeforePoints(CQV_Sender* s, HDC dc);
  void BroadcastPaintBackground(CQV_Sender* s, HDC dc);
  void BroadcastPointMoving(CQV_Sender* s, int index);
  // Every listener is asked; false when one refuses or the query is already
  // running (a move asked about inside its own question is refused).
  [[nodiscard]] bool BroadcastCanMovePoint(CQV_Sender* s, int index, const double newPos[2]);
};

using QVPointFieldCallback = void (*)(CWnd* owner, HDC dc);

class CQV_PointField : public CBaseCtrl, public CQV_PointFieldListenerAccu {
 public:
  // The factory passes no owner, callback or client.
  CQV_PointField(CWnd* owner = nullptr, QVPointFieldCallback callback = nullptr,
                 CIQV_PointFieldInterface* client = nullptr);
  ~CQV_PointField() override;

  BOOL ApplyInitData(CWnd* dialog, UINT id, const QVPointFieldInitData* init);
  BOOL InitFromData(CWnd* dialog, UINT id, const QVPointFieldInitData* init) { return ApplyInitData(dialog, id, init); }
  void Init(CWnd* reference, int value, UINT options, int pointAlpha);
  void SetXRange(double minimum, double maximum, int mode, BOOL option);
  void SetYRange(double minimum, double maximum, int mode, BOOL option);
  BOOL SetPointImages(CQV_DIB* const* images, UINT count);
  BOOL SetBackgroundImage(const CQV_DIB* image, const RECT* section);
  void SetDragRect(const RECT* rect);
  void SetReverseDrawOrder(BOOL reverse) { reverse_ = reverse != FALSE; }
  [[nodiscard]] UINT GetOptions() const { return options_; }
  [[nodiscard]] const RECT& PlotRect() const { return plot_; }

  int AddPoint(int imageNumber, const double pos[2], UINT flags, float z);
  void SetPointPos(int index, const double pos[2]);
  void GetPointPos(int index, double out[2]);
  void SetPointDefaultPos(int index, const double pos[2]);
  void SetPointWheelValue(int index, int value);
  [[nodiscard]] int GetPointWheelValue(int index) const;
  void SetPointHidden(int index, BOOL hidden);
  void SetPointImage(int index, UINT imageNumber);
  void SetPointFlags(int index, UINT bits);
  void ClearPointFlags(int index, UINT bits);
  void EnablePointJoystick(UINT index, BOOL on);
  void SetPointHitWeight(UINT index, UINT weight);
  void SetPointTexts(int index, const char* name, const char* label2, const char* label3, COLORREF box,
                     COLORREF text);
  void SetPointValueTexts(int index, double value1, double value2);
  [[nodiscard]] const QVPointFieldPoint* Point(int index) const;
  BOOL GrabPoint(int index, UINT excludedFlags, BOOL enable);
  [[nodiscard]] int GrabbedPoint() const { return drag_; }
  void OnOwnerActivate(UINT state, CWnd* other, BOOL minimized);

  void SetValue(float value, int index, int axis) override;
  float GetValue(int index, int axis) override;

  // Value position to client pixels and back.
  [[nodiscard]] POINT ValueToPixel(double x, double y) const;
  void PixelToValue(int px, int py, double out[2]) const;
  // The nearest point within reach, or -1; grabs it. May move the pointer.
  int HitTest(POINT* where);
  [[nodiscard]] bool JoystickReady() const { return joystick_ != nullptr; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool PaintsItself() const override { return true; }
  void PaintControl(HDC dc) override;
  [[nodiscard]] bool TakesMouse() const override { return true; }
  virtual BOOL PaintOverlay(HDC) { return FALSE; }
  virtual BOOL PaintBackground(HDC) { return FALSE; }
  virtual BOOL PaintBeforePoints(HDC) { return FALSE; }
  virtual BOOL CanMovePoint(int, const double[2]) { return TRUE; }
  virtual BOOL OnPointMove(int) { return TRUE; }
  virtual BOOL DrawPointInfo(HDC dc);

 private:
  [[nodiscard]] bool Valid(int index) const { return index >= 0 && index < int(points_.size()); }
  bool MayMove(int index, const double pos[2]);
  void MovePoint(int index, double pos[2]);
  void Notify(int x, int y, int index, bool send);
  void OnButtonDown(UINT flags, POINT p);
  void OnDrag(POINT p);
  void OnButtonUp(UINT flags, POINT p);
  void OnCaptureLost();
  void OnDoubleClick(POINT p);
  void OnRightButton(UINT flags, POINT p);
  void OnWheel(int delta);
  void OnJoystickTick();
  // The five layers put over each other, the result copied to the DC.
  void Compose(HDC dc, const RECT& area);
  void SetUpJoystick();
  // One notification with this field as its sender (its control id as
  // context).
  template <class... Params, class... Args>
  void Tell(void (CQV_PointFieldListenerAccu::*broadcast)(CQV_Sender*, Params...), Args&&... args) {
    CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(GetSafeHwnd() ? GetDlgCtrlID() : 0)));
    (this->*broadcast)(&sender, std::forward<Args>(args)...);
  }
  [[nodiscard]] CWnd* TopLevelParent() const;

  CWnd* owner_;
  QVPointFieldCallback callback_;
  CIQV_PointFieldInterface* client_;
  COLORREF fill_ = 0;
  int pointSize_ = 100;
  POINT lastJoystick_{}, storedJoystick_{};
  BYTE lastButton_ = 0;
  bool joystickDriving_ = false;
  bool reverse_ = false;
  RECT clip_{};
  bool hasClip_ = false;
  RECT dragRect_{};
  std::unique_ptr<CQV_DIB> background_;
  std::vector<QVPointFieldPoint> points_;
  RECT plot_{};
  std::vector<std::unique_ptr<CQV_DIB>> images_;
  std::vector<POINT> hotspots_;
  int value_ = 0;
  int drag_ = -1;
  double xMin_ = 0, xMax_ = 100, yMin_ = 0, yMax_ = 100;
  int xMode_ = 1, yMode_ = 1;
  UINT options_ = 0;
  bool infoBox_ = false;
  COLORREF boxColour_ = 0xFFFFFF, textColour_ = 0xFFFFFF;
  int alpha_ = 255;
  // The multi-layer model's pictures: background, background paint,
  // before-points, points, overlay.
  CQVDCLayer layers_[5];
  POINT lastPointer_{};  // where the mouse last was over the field
  std::unique_ptr<platform::JoystickDevice> joystick_;
};

}  // namespace rx
