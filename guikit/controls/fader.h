#pragma once
// The skinned slider: a track picture and a thumb picture (or a flat bar, or
// a fill between the default and the value) over an integer range. It
// reports each change as WM_VSCROLL/WM_HSCROLL to its owner dialog and to
// its listeners: code 4 after programmatic changes, steps, wheel and
// release, 5 while dragging inside the track, 6 at the minimum end and 7 at
// the maximum end.
//
// User-interface thread only.
#include <memory>

#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/listener.h"
#include "guikit/framework/small_interfaces.h"

namespace rx {

class CQV_BeautyDialog;
struct QVFaderValuePopup;

// Apply mask of QVFaderInitData, in the order the steps are taken.
enum : UINT {
  QVF_OPT_NONE = 0,
  QVF_OPT_SUBCLASS = 0x1,
  QVF_OPT_CREATE = 0x2,
  QVF_OPT_STYLEEX = 0x4,
  QVF_OPT_MOVEWINDOW = 0x8,
  QVF_OPT_PREGENERIC = 0x10,
  QVF_OPT_INIT = 0x40,
  QVF_OPT_SETRANGE = 0x80,
  QVF_OPT_BKGDIB = 0x100,
  QVF_OPT_BKGDEF = 0x200,
  QVF_OPT_THUMBDIB = 0x400,
  QVF_OPT_THUMBDEF = 0x800,
  QVF_OPT_THUMBDIS = 0x1000,
  QVF_OPT_THUMBMARGINS = 0x2000,
};

// Fader flags.
enum : UINT {
  QVF_HORIZONTAL = 0x1,
  QVF_SCAN_BACKGRND = 0x2,
  QVF_SIZEFROMBITMAP = 0x4,
  QVF_BACKBITMAPSIZE = 0x4,
  QVF_GADGETFADER = 0x8,
  QVF_DISABLE_USERINPUT = 0x10,
  QVF_SYNCHRONDRAWING = 0x20,
  QVF_WINDOWSBKG = 0x40,
  QVF_SMALLCONTROL = 0x80,
  QVF_HILITE_ZERO = 0x100,
  QVF_ALWAYS_VSCROLL = 0x200,
  QVF_SHIFTACCURACY = 0x800,
  QVF_SMART_CONTROL = 0x1000,
  QVF_INPUT_NOTIFICATION = 0x2000,
  QVF_DISABLE_MESSAGES = 0x4000,
  QVF_GENERIC_GRAPHICS = 0x8000,
  QVF_SEND_MESSAGES = 0x10000,
  QVF_ZALVO_FADER = 0x20000,
  QVF_ACCEPT_TBMESSAGES = 0x40000,
  QVF_ENABLE_RESIZE = 0x80000,
  QVF_TRANSPARENT_THUMB = 0x100000,
  QVF_INERT_FADER = 0x200000,
  QVF_GENERIC_DRAWING = 0x400000,
  QVF_NO_DEFAULT_VALUE_VIA_DBL_CLICK = 0x800000,
  QVF_DEFAULT_FLAGS = 0x1,
  QVF_VELDEFAULT_FLAGS = 0x24,
  QVF_TUNODEFAULT_FLAGS = 0x24,
};
enum : UINT { QVF_XFLG_NONE = 0, QVF_DEFAULT_XFLAGS = 0 };
enum : int {
  QVF_GENERIC_NONE = 0,
  QVF_GENERIC_VERTICAL = 1,
  QVF_GENERIC_VDEFAULT = 2,
  QVF_GENERIC_HORIZONTAL = 3,
  QVF_GENERIC_GENERATE = 4,
  QVF_GENERIC_GENERATETILED = 5,
};
// Bitmap slots.
enum : int {
  QVF_SLOT_BACKGROUND = 0,
  QVF_SLOT_DEFAULTMARK = 1,
  QVF_SLOT_THUMB = 2,
  QVF_SLOT_THUMBDEF = 3,
  QVF_SLOT_SPARE = 4,
  QVF_SLOT_THUMBDIS = 5,
  QVF_SLOT_COUNT = 6,
};

inline constexpr UINT WM_QVGUI_CTRLBUTTON = 0x9019;
inline constexpr UINT kQVFaderInertTimer = 1639;
inline constexpr UINT kQVFaderInertPeriodMs = 30;
inline constexpr int kQVFaderWheelStep = 10;
inline constexpr int kQVFaderMinGadgetThumb = 10;

using QVFaderPicture = QVPictureSection;

struct QVFaderInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  DWORD exStyle = 0;
  UINT flags = 0;
  UINT xflags = 0;
  int maximum = 0;
  int defaultValue = 0;
  int position = 0;
  RECT genericMargins{};
  int genericMode = 0;  // 0 keeps the fader's mode
  int rangeMinimum = 0;
  int rangeMaximum = 0;
  // Background, default mark, thumb, thumb at default, disabled thumb.
  QVFaderPicture background;
  QVFaderPicture defaultMark;
  QVFaderPicture thumb;
  QVFaderPicture thumbAtDefault;
  QVFaderPicture thumbDisabled;
  RECT thumbMargins{};
};

class CQV_FaderListener : public CQV_Listener {
 public:
  virtual void OnFaderChanged(CQV_Sender*, int /*value*/, BOOL /*sentAsHScroll*/) {}
  virtual void OnFaderSlot2(CQV_Sender*, int, int) {}
  virtual void OnFaderKeyDown(CQV_Sender*, UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
  virtual void OnFaderKeyUp(CQV_Sender*, UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
  virtual void OnFaderButton(CQV_Sender*, int /*pressedOrReleased*/, int /*ctrlId*/) {}
  virtual BOOL OnDrawFaderPopup(CQV_Sender*, CDC*, RECT*) { return FALSE; }
  virtual BOOL OnFaderPageQuery(CQV_Sender*, int /*step*/) { return TRUE; }
  virtual void OnFaderPage(CQV_Sender*, int /*step*/) {}
};

// The fader's notifications, each to the entries whose mask admits its bit
// (changed 0x1, key down 0x4, key up 0x8, button 0x10, popup drawing 0x20,
// page query 0x40, page 0x80). They never nest: while one runs, every other
// of the same fader is dropped.
class CQV_FaderListenerAccu : public CQV_ListenerAccu {
 public:
  void FaderChanged(CQV_Sender* s, int value, BOOL sentAsHScroll);
  void FaderKeyDown(CQV_Sender* s, UINT key, UINT repeat, UINT flags);
  void FaderKeyUp(CQV_Sender* s, UINT key, UINT repeat, UINT flags);
  void FaderButton(CQV_Sender* s, int pressedOrReleased, int ctrlId);
  // TRUE when a listener drew the popup's middle (the walk ends there).
  [[nodiscard]] BOOL DrawFaderPopup(CQV_Sender* s, CDC* dc, RECT* middle);
  // FALSE when a listener refuses the step (the walk ends there); TRUE also
  // without listeners.
  [[nodiscard]] BOOL FaderPageQuery(CQV_Sender* s, int step);
  void FaderPage(CQV_Sender* s, int step);

 private:
  static constexpr UINT kBusy = 0x80000000u;
};

// With QVF_ZALVO_FADER the fader owns a value popup: made at the first
// change notification, it lets a press on the thumb's side strips run the
// value as a shuttle while the popup shows the pull.
class CQV_Fader : public CBaseCtrl, public CQV_FaderListenerAccu, public CQV_LayeredWindowListener {
 public:
  CQV_Fader();
  ~CQV_Fader() override;

  BOOL InitFromData(CWnd* parent, UINT id, const QVFaderInitData* init);
  void Setup(int ctrlId, int maximum, int defaultValue, int pos, CWnd* owner, UINT flags, UINT xflags);
  void SetFlags(UINT flags, UINT xflags);
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  [[nodiscard]] UINT GetXFlags() const { return xflags_; }
  // Index 0..4; the old colour, -1 for a bad index; colour -1 only reads.
  COLORREF SetColor(int index, COLORREF colour);
  // FALSE for a section outside the source or a failed copy.
  BOOL SetBitmap(int slot, const CQV_DIB* source, const RECT* section);
  [[nodiscard]] const CQV_DIB* Bitmap(int slot) const;
  void SetGenericMargins(const RECT* margins, int mode);
  [[nodiscard]] const RECT& GenericMargins() const { return genericMargins_; }
  [[nodiscard]] int GenericMode() const { return genericMode_; }
  void SetThumbSize(int width, int height);
  // For gadget faders the thumb length is cut to the room between the margins.
  void SetThumbMargins(const RECT* margins);
  [[nodiscard]] const RECT& ThumbMargins() const { return thumbMargins_; }
  // Gadget faders only (else 0 and no change): the percent, forced into
  // 0..100 (NaN as 0), sets the thumb length along the track to that share
  // of the room between the margins, at least kQVFaderMinGadgetThumb pixels.
  // Returns the share in pixels before that minimum. A thumb without a
  // picture spans the control across the track.
  int SetThumbSizePercent(float percent);
  // -1 until set.
  [[nodiscard]] float GetThumbSizePercent() const { return thumbPercent_; }
  [[nodiscard]] int ThumbWidth() const { return thumbWidth_; }
  [[nodiscard]] int ThumbHeight() const { return thumbHeight_; }
  void EnableUserInput(BOOL enable, BOOL redraw);

  void SetRange(int minimum, int maximum, int defaultValue);
  void SetRangeEx(int minimum, int maximum, int defaultValue, int alternate);
  BOOL SetMinMax(int minimum, int maximum);
  BOOL SetDefaultValue(int value);
  void SetPosEx(int pos, BOOL notify, BOOL force);
  void SetPos(int pos, BOOL ignoreWhileDragging, BOOL notify) { SetPosEx(pos, notify, !ignoreWhileDragging); }
  [[nodiscard]] int GetPos() const { return pos_; }
  [[nodiscard]] int GetMin() const { return min_; }
  [[nodiscard]] int GetMax() const { return max_; }
  [[nodiscard]] int GetDefaultValue() const { return default_; }
  int SetPageSize(int page);
  void StepBy(int delta);
  // Stores the position without check or notification; the value popup's
  // exact value follows it.
  virtual void SetPosition(int pos);

  // Called after every change notification of a fader with
  // QVF_ZALVO_FADER (two nulls there): makes the value popup on first use,
  // stores the given margins and speed base, cuts the thumb slices and
  // takes the range and position. FALSE without the option or when the
  // popup could not be made.
  BOOL UpdateValuePopup(const RECT* margins, const double* speedBase);
  // Null until the first notification of a fader with QVF_ZALVO_FADER.
  [[nodiscard]] QVFaderValuePopup* ValuePopup() const { return popup_.get(); }
  // The popup window paints through the fader.
  void OnLayeredWindowPaint(CQV_Sender* sender, HDC dc, const RECT* client) override;

  void SetValue(float value, int, int) override;
  float GetValue(int, int) override { return float(pos_); }

  // Track geometry in client pixels along the track, as painted.
  void CalcTrack();
  [[nodiscard]] int ValueToPixel(int value) const;
  [[nodiscard]] int TrackStart() const { return trackStart_; }
  [[nodiscard]] int TrackEnd() const { return trackEnd_; }
  [[nodiscard]] RECT CalcThumbRect() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool PaintsItself() const override { return true; }
  void PaintControl(HDC dc) override;
  [[nodiscard]] bool TakesMouse() const override { return true; }
  virtual void NotifyChange(int code);
  void PageStep(int x, int y);
  void DragTo(UINT keyFlags, int x, int y);

 private:
  [[nodiscard]] bool HitThumb(POINT p) const;
  [[nodiscard]] bool Horizontal() const { return (flags_ & QVF_HORIZONTAL) != 0; }
  [[nodiscard]] bool Gadget() const { return (flags_ & QVF_GADGETFADER) != 0; }
  [[nodiscard]] int TrackRoom() const;
  void DrawGadgetThumb(HDC dc, const RECT& r) const;
  [[nodiscard]] bool Barlike() const { return (flags_ & (QVF_SMALLCONTROL | QVF_SMART_CONTROL)) != 0; }
  void OnPress(UINT keyFlags, POINT p);
  void OnRelease();
  void OnDoubleClick(POINT p);
  void OnKey(UINT msg, WPARAM key, LPARAM keyFlags);
  void OnInertTick();
  [[nodiscard]] bool Shuttling() const;
  void PlacePopup(int pointerClientX, bool show);
  void OnShuttleMove(POINT p);
  void OnShuttleTick();
  void EndShuttle();
  void ScreenToClientOfParent(RECT* r) const;
  void Repaint(bool now);
  void DrawBackground(HDC dc, const RECT& client);
  void DrawThumb(HDC dc, const RECT& client);

  int ctrlId_ = 0;
  CWnd* dialog_ = nullptr;  // gets the scroll messages; none: no notifications
  UINT flags_ = QVF_DEFAULT_FLAGS;
  UINT xflags_ = 0;
  bool inputDisabled_ = false;
  bool dragging_ = false;
  int inertTarget_ = 0;
  POINT last_{};
  double exactDrag_ = 0;
  int pos_ = 0, max_ = 0, min_ = 0, default_ = 0, alternate_ = 0;
  int thumbPixel_ = 0, trackEnd_ = 0, trackStart_ = 0, defaultPixel_ = 0;
  RECT client_{};
  RECT thumbMargins_{};
  int thumbHeight_ = 0, thumbWidth_ = 0, page_ = 0;
  float thumbPercent_ = -1.0f;
  std::unique_ptr<CQV_DIB> slots_[QVF_SLOT_COUNT];
  RECT sections_[QVF_SLOT_COUNT]{};
  COLORREF colours_[5] = {RGB(13, 13, 128), RGB(50, 50, 50), RGB(50, 50, 50), RGB(240, 13, 13),
                          RGB(190, 190, 190)};
  RECT genericMargins_{10, 0, 10, 0};
  int genericMode_ = QVF_GENERIC_HORIZONTAL;
  std::unique_ptr<QVFaderValuePopup> popup_;
};

}  // namespace rx
