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
#include "guikit/framework/control_identification.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

class CQV_ColorFrame;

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
  // The looks a template file gives: the frame's picture part, flags and
  // margins, border indents, non-client edges, a nine-grid background and
  // skinned scroll bars.
  const CQV_DIB* framePicture = nullptr;
  const CQV_DIB* backgroundPicture = nullptr;
  RECT borderIndent{};
  UINT frameFlags = 0;
  RECT framePlacement{};
  RECT frameMargins{};
  RECT nonClientEdge{};
  QVGenericDrawInfo background;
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

class CQV_EditListenerAccu : public CQV_ListenerAccu {};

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
  void SetActiveBorder(const QVEditActiveBorder& border) { activeBorder_ = border; }
  void SetLevelDisplay(const QVEditLevelDisplay& level) { level_ = level; }
  void SetFontIndirect(const LOGFONT* font);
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
  template <class Call>
  void Tell(UINT bit, Call call);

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
  std::unique_ptr<CFont> font_;
  const QVEditUnitTable* units_ = nullptr;
};

}  // namespace rx
