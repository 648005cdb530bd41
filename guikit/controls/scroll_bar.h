#pragma once
// A scroll bar that can wear a skin: the platform bar keeps the scroll state
// and stays the window callers talk to, while up to five toolkit controls
// placed where it stands show it: a "less" and a "more" button, a fader with
// a gadget thumb between them (its length the page's share of the range)
// and two labels beyond the buttons. The sub-controls are siblings of the
// bar in its parent. The parent (or the owner set here) keeps getting
// WM_VSCROLL / WM_HSCROLL with the bar's window as lParam.
//
// User-interface thread only.
#include <memory>

#include "guikit/controls/fader.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

// Flags.
enum : UINT {
  QVSB_FLAG_NONE = 0,
  QVSB_FLAG_USEQVCONTROLS = 0x1,
  QVSB_FLAG_DYNAMICHIDE = 0x2,
  QVSB_FLAG_NOINTERNALUPDATE = 0x4,
  QVSB_FLAG_HORIZONTAL = 0x8,
  QVSB_FLAG_VERTICAL = 0x10,
  QVSB_FLAG_NO_MESSAGES = 0x20,
  QVSB_FLAG_NO_QVCONTROL_MESSAGES = 0x40,
};

// Apply mask of QVScrollBarInitData.
enum : UINT {
  QVSB_OPT_NONE = 0,
  QVSB_OPT_SUBCLASS = 0x1,
  QVSB_OPT_CREATE = 0x2,
  QVSB_OPT_MOVEWINDOW = 0x4,
  QVSB_OPT_INIT = 0x8,
  QVSB_OPT_CREATEQVCONTROLS = 0x10,
  QVSB_OPT_BUTTONLESS = 0x20,
  QVSB_OPT_BUTTONMORE = 0x40,
  QVSB_OPT_FADERSCROLL = 0x80,
  QVSB_OPT_STATICLESS = 0x100,
  QVSB_OPT_STATICMORE = 0x100,
};

// Sub-control kinds; 0 means all of them where a kind is optional.
enum : int {
  QVSB_SUB_ALL = 0,
  QVSB_SUB_BUTTONLESS = 1,
  QVSB_SUB_BUTTONMORE = 2,
  QVSB_SUB_FADER = 3,
  QVSB_SUB_STATICLESS = 4,
  QVSB_SUB_STATICMORE = 5,
  QVSB_SUB_COUNT = 5,
};

// One sub-control's description: its id, its own init record (the button's,
// the fader's or the static's by kind; null keeps that control's defaults;
// not owned), and what QVSB_OPT_CREATEQVCONTROLS makes its window with.
struct QVScrollBarSubControlData {
  int ctrlId = 0;
  const void* init = nullptr;
  UINT style = 0;
  UINT exStyle = 0;
  RECT rect{};
  RECT offset{};
};

struct QVScrollBarInitData {
  UINT mask = 0;
  UINT style = 0;
  RECT rect{};
  UINT flags = 0;
  // Less button, more button, fader, less label, more label.
  QVScrollBarSubControlData sub[QVSB_SUB_COUNT];
};

class CQV_ScrollBarListener : public CQV_Listener {
 public:
  virtual void OnScrollBarMoved(CQV_Sender*, SCROLLINFO*) {}
  virtual void OnScrollBarButton(CQV_Sender*, SCROLLINFO*, BOOL /*lessButton*/) {}
};

// Button step 0x1, moved 0x2.
class CQV_ScrollBarListenerAccu : public CQV_ListenerAccu {
 public:
  void BroadcastScrollBarButton(CQV_Sender* s, SCROLLINFO* info, BOOL lessButton);
  void BroadcastScrollBarMoved(CQV_Sender* s, SCROLLINFO* info);
};

class CQV_ScrollBar : public CQVGUIAllocer<CScrollBar, 19>,
                      public CQV_UniButtonListener,
                      public CQV_FaderListener,
                      public CIQV_ControlIdentification,
                      public CQV_ScrollBarListenerAccu {
 public:
  CQV_ScrollBar() = default;
  ~CQV_ScrollBar() override;

  // FALSE for a null dialog or record, or a failed subclassing or creation;
  // the sub-control steps do not change the result.
  BOOL InitFromData(CWnd* dialog, UINT id, const QVScrollBarInitData* init);
  void SetFlags(UINT flags);
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  // Builds one sub-control beside the bar (kind 1..5) from a copy of `init`
  // (typed by kind, null for defaults). Nothing without
  // QVSB_FLAG_USEQVCONTROLS, without a parent, or for a fader without room
  // between the buttons.
  void CreateSubControl(int kind, int ctrlId, const void* init, const RECT* offset);
  void DestroySubControls(int kind);
  // Null for a bad kind; with create an empty object is made when missing.
  CWnd* GetSubControl(int kind, BOOL create);
  [[nodiscard]] CQV_UniButton* LessButton() const { return less_.get(); }
  [[nodiscard]] CQV_UniButton* MoreButton() const { return more_.get(); }
  [[nodiscard]] CQV_Fader* Fader() const { return fader_.get(); }
  [[nodiscard]] CQV_Static* LessLabel() const { return lessLabel_.get(); }
  [[nodiscard]] CQV_Static* MoreLabel() const { return moreLabel_.get(); }

  // The platform calls, mapped onto the fader when there is one; a vertical
  // fader runs upside down, so that the top is the scroll minimum.
  BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL);
  void SetThumbPercent(float percent);
  // The previous command.
  int ShowScrollBar(int showCommand);
  [[nodiscard]] BOOL IsVisible() const;
  // The old steps.
  POINT SetLineSteps(POINT steps);
  // The window that gets the scroll messages instead of the parent.
  void SetOwner(CWnd* owner) { owner_ = owner; }
  [[nodiscard]] CWnd* Owner() const { return owner_; }
  [[nodiscard]] bool Vertical() const;

  // Sub-control notifications.
  void OnButtonDown(CQV_Sender* sender, UINT keys, POINT* p) override;
  void OnButtonDblClk(CQV_Sender* sender, UINT keys, POINT* p) override;
  void OnFaderChanged(CQV_Sender* sender, int value, BOOL sentAsHScroll) override;
  BOOL OnFaderPageQuery(CQV_Sender* sender, int step) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] bool Skinned() const { return (flags_ & QVSB_FLAG_USEQVCONTROLS) != 0; }
  [[nodiscard]] bool MessagesAllowed() const { return (flags_ & QVSB_FLAG_NO_MESSAGES) == 0; }
  [[nodiscard]] CWnd* MessageTarget() const;
  void SendScroll(WORD code, WORD pos);
  [[nodiscard]] RECT RectInParent(const CWnd* wnd) const;
  [[nodiscard]] POINT PositionInParent() const;
  void ButtonStep(bool less);
  [[nodiscard]] CWnd* Sub(int kind) const;
  void ApplyShowCommand(int showCommand);

  UINT flags_ = QVSB_FLAG_NONE;
  std::unique_ptr<CQV_UniButton> less_;
  std::unique_ptr<CQV_UniButton> more_;
  std::unique_ptr<CQV_Fader> fader_;
  std::unique_ptr<CQV_Static> lessLabel_;
  std::unique_ptr<CQV_Static> moreLabel_;
  int showCommand_ = 1;
  BOOL subControlsVisible_ = FALSE;
  POINT lastPosition_{-1, -1};
  POINT lineSteps_{1, 1};
  CWnd* owner_ = nullptr;
};

// For windows that carry skinned bars in place of their own: a region of
// the client area grown by the margins, keeping the client height for
// which 0 (horizontal bar replaced), the client width for 1 (vertical) and
// both for 3.
void QVClipNativeScrollBars(CWnd* wnd, int which, const RECT* margins);
// Resizes without moving to 2 x window - client - size in each dimension
// (sizes: width, height), the room the platform bars took handed on to the
// skinned ones; a zero size leaves that dimension.
void QVResizeForScrollBars(CWnd* wnd, const int sizes[2]);

}  // namespace rx
