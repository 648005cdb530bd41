#pragma once
// The toolkit's edit field: a single-line edit that keeps a numeric value
// with a range (a bound of 100000.0 is no bound), a step and a printf
// format. The user changes it by typing, arrow and page keys, the wheel and
// dragging vertically (10 pixels a step). Special values can show as words
// through a unit table. Every change goes to the listeners and, as
// WM_COMMAND/EN_CHANGE, to the parent, at once or merged 50 ms later.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "guikit/controls/scroll_bar.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

class CQV_ColorFrame;
class CQV_ScrollBar;
struct QVScrollBarInitData;

enum : UINT {
  QVE_OPT_NONE = 0,
  QVE_OPT_SUBCLASS = 0x1,
  QVE_OPT_CREATE = 0x2,
  QVE_OPT_MOVEWINDOW = 0x4,
  QVE_OPT_INIT = 0x8,
  QVE_OPT_INITFLAGS = 0x10,
  QVE_OPT_CUSTOMCOLORS = 0x20,
  QVE_OPT_COLORFRAME = 0x40,
  QVE_OPT_BORDERINDENT = 0x80,
  QVE_OPT_ACTIVEBORDER = 0x100,
  QVE_OPT_LEVELDISPLAY = 0x200,
  QVE_OPT_FORMATSTRING = 0x400,
  QVE_OPT_FONTINDIRECT = 0x800,
  QVE_OPT_HIDESCROLLBARS = 0x8000,
  QVE_OPT_CREATEQVSCROLLBARS = 0x20000,
  QVE_OPT_QVSCROLLBARH = 0x40000,
  QVE_OPT_QVSCROLLBARV = 0x80000,
  QVE_OPT_BACKGROUND = 0x200000,
};
enum : UINT {
  QVE_FLG_NONE = 0,
  QVE_DONT_SHOW_UNIT_BITMAP = 0x1,
  QVE_RADIX_MS = 0x2,
  QVE_RADIX_HZ = 0x4,
  QVE_FLG_TEMPEDIT = 0x8,
  QVE_NOTIFY_ENTER = 0x20,
  QVE_USE_TIMER_FOR_UPDATES = 0x40,
  QVE_SEND_KILLFOCUS_ON_CHANGE = 0x80,
  QVE_LIKE_STATIC = 0x100,
  QVE_DONT_HANDLE_SHIFT = 0x200,
  QVE_FLOAT_EDIT = 0x400,
  QVE_BORDER_OWNERDRAWN = 0x800,
  QVE_LEVELDISPLAY = 0x2000,
  QVE_STANDARD_EDIT = 0x4000,
  QVE_DISABLE_MESSAGES = 0x8000,
  QVE_ENTER_PRESSED = 0x10000,
  QVE_ESCAPE_PRESSED = 0x20000,
  QVE_BITMAPSIZE = 0x80000,
  QVE_ERASE_BKGND = 0x100000,
  QVE_LOSE_FOCUS_ON_ENTER = 0x200000,
  QVE_DONT_HANDLE_UP_DOWN = 0x400000,
  QVE_NO_NOTIFY_UP_DOWN = 0x800000,
  QVE_HIGH_PRECISION = 0x1000000,
  QVE_NOTIFY_LBUTTONUP = 0x2000000,
  QVE_VELBASIS_FLAGS = 0x400,
  QVE_VELDEFAULT_FLAGS = 0x4C0,
  QVE_VONARBASIS_FLAGS = 0x8,
};
enum : UINT {
  QVE_XFLG_ADDFLAGS = 0x1,
  QVE_XFLG_NOBORDERRESIZE = 0x4,
  QVE_XFLG_FORMATSETTEXT = 0x8,
  QVE_XFLG_USEQVSCROLLBARH = 0x10,
  QVE_XFLG_USEQVSCROLLBARV = 0x20,
  QVE_XFLG_USEQVSCROLLBARS = 0x30,
  QVE_XFLG_FIXSMEAREDCHARS = 0x40,
  QVE_XFLG_SELECTALLONFOCUS = 0x80,
};
// What caused the latest change; listeners test them as bit sets.
enum : UINT {
  QVE_ACTION_ENTER = 0x10000,
  QVE_ACTION_ESCAPE = 0x20000,
  QVE_ACTION_TYPED = 0x40000,
  QVE_ACTION_DRAG = 0x80000,
  QVE_ACTION_PAGE = 0x100000,
  QVE_ACTION_WHEEL = 0x200000,
  QVE_ACTION_UP = 0x500000,
  QVE_ACTION_DOWN = 0x900000,
  QVE_ACTION_LBUTTONUP = 0x1000000,
};

// Run-time state bits.
enum : UINT {
  QVE_RUNTIME_MOUSE_ON_EDIT = 0x1,
  QVE_RUNTIME_MOUSE_SELECT = 0x2,
  QVE_RUNTIME_HAS_EDITFRAME = 0x10,
  QVE_RUNTIME_HAS_ACTIVEFRAME = 0x20,
};

inline constexpr UINT kQVEditNotifyTimer = 61291;
inline constexpr UINT kQVEditNotifyDelayMs = 50;
inline constexpr float kQVEditNoBound = 100000.0f;
inline constexpr int kQVEditDragPixelsPerStep = 10;

struct QVEditActiveBorder {
  RECT indent{};
  int edgeX = 5;
  int edgeY = 5;
  unsigned short width = 1;
  COLORREF colour = 0x0000FF;
};

struct QVEditLevelDisplay {
  COLORREF colour = 0;
  COLORREF background = 0xFFFFFF;
  unsigned short offset = 5;  // the level area's height
  unsigned short width = 2;   // the bar's height
};

struct QVEditInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  UINT xflags = 0;
  float step = 1;
  float maximum = 0;
  float minimum = 0;
  COLORREF backgroundColour = COLORREF(-1);
  COLORREF textColour = COLORREF(-1);
  COLORREF surroundColour = COLORREF(-1);
  CQV_ColorFrame* frame = nullptr;
  QVEditActiveBorder activeBorder;
  QVEditLevelDisplay level;
  std::string format;
  LOGFONT font{};
  const CQV_DIB* background = nullptr;
  QVGenericDrawInfo backgroundDraw;
  RECT backgroundSection{};  // empty: the whole picture
  // The toolkit scroll bars, horizontal then vertical: their init blocks
  // (null: a plain bar with the style bits), flags, and the offsets that
  // move them from their place next to the client area.
  const QVScrollBarInitData* scrollBar[2] = {nullptr, nullptr};
  DWORD scrollBarStyle[2] = {0, 0};
  UINT scrollBarFlags[2] = {0, 0};
  RECT scrollBarOffset[2] = {};
  // The looks a template file gives beside the ones above: the frame's
  // picture part, flags and margins, border indents, non-client edges and
  // the skinned scroll bars' templates.
  const CQV_DIB* framePicture = nullptr;
  RECT borderIndent{};
  UINT frameFlags = 0;
  RECT framePlacement{};
  RECT frameMargins{};
  RECT nonClientEdge{};
  SIZE scrollBarSize{};
  QVScrollBarSubControlData scrollBarH;
  QVScrollBarSubControlData scrollBarV;
};

// Words for special values: "<VAL>" in the template becomes the value
// printed with the value format, "<STR>" the entry's text.
struct QVEditUnitEntry {
  double value = 0;
  std::string text;
};
struct QVEditUnitTable {
  std::vector<QVEditUnitEntry> entries;
  std::string templateText = "<STR>";
  std::string valueFormat = "%.2f";
};

// A format of one %f, %e or %g conversion (flags, width and precision
// allowed, "%%" elsewhere) of at most 19 characters; anything else, which
// printf could not be trusted with, becomes "%.2f".
[[nodiscard]] std::string QVSafeValueFormat(const char* format);

class CQV_EditListener : public CQV_Listener {
 public:
  virtual void ValueChanged(CQV_Sender*) {}
  virtual void TextSet(CQV_Sender*) {}
  virtual void SetFocus(CQV_Sender*) {}
  virtual void Enable(CQV_Sender*, BOOL) {}
  virtual void Destroy(CQV_Sender*) {}
  virtual void KillFocus(CQV_Sender*) {}
};

// The edit's notifications, each to the entries whose mask admits its bit:
// value changed 0x1, text set 0x2, focus gained 0x4, enabled 0x8, destroyed
// 0x10, focus lost 0x20.
class CQV_EditListenerAccu : public CQV_ListenerAccu {
 public:
  void BroadcastValueChanged(CQV_Sender* s);
  void BroadcastTextSet(CQV_Sender* s);
  void BroadcastSetFocus(CQV_Sender* s);
  void BroadcastEnable(CQV_Sender* s, BOOL enabled);
  void BroadcastDestroy(CQV_Sender* s);
  void BroadcastKillFocus(CQV_Sender* s);
};

class CQV_Edit : public CQVGUIAllocer<CEdit, 17>, public CQV_EditListenerAccu, public CIQV_ControlIdentification {
 public:
  CQV_Edit(CWnd* owner = nullptr, UINT flags = 0, UINT xflags = 0);
  ~CQV_Edit() override;

  // Window steps, then the groups of the record in their order.
  BOOL InitFromData(CWnd* dialog, UINT id, const QVEditInitData* init);
  void SetValueRange(float step, float maximum, float minimum, UINT flags, CFont* font, UINT xflags);
  void SetFlags(UINT flags, UINT xflags);
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  void SetStep(float step) { step_ = step; }
  void SetMaximum(float maximum) { maximum_ = maximum; }
  void SetMinimum(float minimum) { minimum_ = minimum; }
  [[nodiscard]] float GetMaximum() const { return maximum_; }
  [[nodiscard]] float GetMinimum() const { return minimum_; }
  // The length of the format kept, plus one.
  int SetFormat(const char* format);
  [[nodiscard]] const std::string& GetFormat() const { return format_; }
  void SetColors(COLORREF background, COLORREF text, COLORREF likeStaticBackground, COLORREF likeStaticText);
  // The corner marks' look, then its indent as the border margins.
  void SetActiveBorder(const QVEditActiveBorder& border);
  // With QVE_BORDER_OWNERDRAWN the window grows by the change of the
  // margins (QVE_XFLG_NOBORDERRESIZE: only the frame is recalculated), so
  // that the client rectangle keeps its place and size.
  void SetBorderMargins(const RECT* margins);
  // The red corner marks of the active field of a fader group.
  void ShowActiveFrame(BOOL on);
  // A fresh border painter: a copy of the template's look, or the plain
  // edit-field border.
  CQV_ColorFrame* CreateColorFrame(const CQV_ColorFrame* tmpl);
  [[nodiscard]] CQV_ColorFrame* GetColorFrame() const { return frame_.get(); }
  [[nodiscard]] UINT GetRuntimeState() const { return runtime_; }
  void SetLevelDisplay(const QVEditLevelDisplay& level) { level_ = level; }
  // The level bar's value and the full scale it is drawn against: a range
  // above 0 replaces the scale, one below 0 drops it (the bar then follows
  // the shown value between minimum and maximum), exactly 0 keeps it. The
  // level is always stored; the bar is redrawn.
  void SetLevel(float level, float range);
  [[nodiscard]] float GetLevel() const { return levelValue_; }
  [[nodiscard]] float GetLevelRange() const { return levelRange_; }
  void SetFontIndirect(const LOGFONT* font);
  // The picture behind the field: drawn over the frame where the window has
  // non-client margins, its inner part the text background. FALSE without
  // a picture, with a section outside it, or with apply other than 1.
  BOOL SetBackgroundDib(BOOL apply, const CQV_DIB* dib, const RECT* section, const QVGenericDrawInfo* info);
  // Cursor ids shown while dragging the value: plain, with Ctrl, with
  // Shift (-1: the present cursor stays). New edits take the toolkit-wide
  // ones.
  void SetDragCursors(short plain, short withCtrl, short withShift);
  void SetCursors(short plain, short withCtrl, short withShift) { SetDragCursors(plain, withCtrl, withShift); }
  // Toolkit scroll bars showing the field's own scroll state (which: 0
  // horizontal, 1 vertical; 3 both where allowed). They send their scroll
  // messages to the edit.
  CQV_ScrollBar* GetScrollBar(int which, BOOL create);
  // The bar is made when missing: from the init block, or as a visible
  // child of the parent with the style bits over the non-client part right
  // of (vertical) or below (horizontal) the client area.
  CQV_ScrollBar* CreateScrollBar(int which, const QVScrollBarInitData* init, DWORD style, UINT flags);
  void SyncScrollBars(int which);
  void DestroyScrollBars(int which);
  // The previous table; not owned.
  const QVEditUnitTable* SetUnitTable(const QVEditUnitTable* table);

  void SetValue(double value, const char* fixedText, BOOL notify);
  [[nodiscard]] double GetValue() const { return value_; }
  void SetText(const char* text);
  [[nodiscard]] std::string GetText() const;
  [[nodiscard]] UINT LastAction() const { return lastAction_; }

  void SetValue(float value, int, int) override { SetValue(double(value), nullptr, FALSE); }
  float GetValue(int, int) override;

  void NotifyValueChanged();
  void NotifyValueChangedDeferred();

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] bool Float() const { return (flags_ & QVE_FLOAT_EDIT) != 0; }
  [[nodiscard]] double Clamp(double v) const;
  [[nodiscard]] std::string Print(double v) const;
  [[nodiscard]] double ModifiedStep() const;
  [[nodiscard]] double CoarseStep() const { return double(step_) * coarse_; }
  std::string Step(const std::string& text, double step, bool up);
  std::string DragValue(POINT p);
  [[nodiscard]] std::string Expand(const std::string& text) const;
  [[nodiscard]] std::string Normalize(const std::string& text) const;
  void CommitText();
  bool HandleKey(UINT key);
  void OnWheel(int delta);
  void OnSetFocus();
  void OnKillFocus();
  void OnButtonDown(POINT p);
  void OnMouseMove(POINT p);
  void OnButtonUp();
  // The brush for the text background (the reflected colour request).
  HBRUSH CtlColor(HDC dc);
  void PaintNonClient();
  // The whole background picture over the window, the client left out.
  void PaintDibBorder();
  // Like-static fields show their frame only while the mouse is over them
  // or they have the focus.
  void UpdateEditFrame();
  void DrawLevelBar(HDC dc, const RECT& window);
  // The background picture's inner part as a client-sized pattern brush.
  HBRUSH BitmapBrush();
  void FreeBitmapBrush();
  // Where a new toolkit bar stands in the parent.
  [[nodiscard]] RECT ScrollBarPlace(int which) const;
  // The drag cursor for the held modifier keys; false: not dragging.
  bool UpdateDragCursor();
  // Moves the window's edges out by d (negative values move them in).
  void GrowWindow(const RECT& d);
  // The sender of this field's notifications (its control id as context).
  [[nodiscard]] CQV_Sender OwnSender();

  CWnd* owner_;
  UINT flags_;
  UINT xflags_;
  bool mouseDown_ = false;
  bool focused_ = false;
  bool mouseSelect_ = false;
  bool settingText_ = false;
  bool notifying_ = false;
  UINT pendingTimer_ = 0;
  UINT handledKeys_ = 0xFF;
  double value_ = 0;
  float step_ = 1, maximum_ = 0, minimum_ = 0;
  int coarse_ = 10, fine_ = 10;
  std::string format_ = "%.2f";
  std::string dragStartText_, fixedText_;
  bool hasFixedText_ = false;
  UINT lastAction_ = 0;
  POINT dragStart_{}, dragPoint_{};
  COLORREF background_ = COLORREF(-1), text_ = COLORREF(-1);
  COLORREF likeStaticBackground_ = COLORREF(-1), likeStaticText_ = COLORREF(-1);
  QVEditActiveBorder activeBorder_;
  QVEditLevelDisplay level_;
  float levelRange_ = 0;   // 0: the bar follows the shown value
  float levelValue_ = -1;
  std::unique_ptr<CFont> font_;
  const QVEditUnitTable* units_ = nullptr;
  std::unique_ptr<CQV_ColorFrame> frame_;
  RECT borderMargins_{};
  RECT ncMargins_{};  // window rectangle less client rectangle, each side
  UINT runtime_ = QVE_RUNTIME_HAS_EDITFRAME;
  HBRUSH backgroundBrush_ = nullptr, likeStaticBrush_ = nullptr;
  HBRUSH bitmapBrush_ = nullptr;
  HBITMAP bitmapBrushBitmap_ = nullptr;
  CQV_DIB backgroundDib_;
  QVGenericDrawInfo backgroundDraw_;
  short cursors_[3] = {-1, -1, -1};
  std::unique_ptr<CQV_ScrollBar> scrollBars_[2];
};

}  // namespace rx
