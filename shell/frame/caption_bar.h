#pragma once
// The main window's skinned caption and menu bar, drawn by the program
// itself instead of the window system's: the caption strip (element 72)
// with the title and the three step buttons Import, Cleaning and Export
// (elements 104-106, commands 33938-33940), then the menu bar strip
// (element 73) with the top-level entries of menu 3, each opening its popup
// when clicked. A control bar docked at the top of the main frame, above
// the toolbars. User-interface thread.
#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/controlbar.h"

namespace rx {

// Registers a window class of that name with the default procedure, once:
// the frame's bars paint themselves through their message maps.
void EnsurePlainWindowClass(const char* name);

// The bar's id among the main frame's children.
inline constexpr UINT kCaptionBarId = 19390;
// The caption's window buttons (elements of the main window skin).
inline constexpr int kCaptionMinimise = 78, kCaptionClose = 79, kCaptionMaximise = 98;

class CSkinCaptionBar : public CControlBar {
 public:
  BOOL Create(CFrameWnd* frame, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;

  // Layout in the bar's client coordinates.
  [[nodiscard]] int CaptionHeight() const;
  [[nodiscard]] int MenuBarHeight() const;
  // The step button of index 0..2.
  [[nodiscard]] RECT StepButtonRect(int index, int barWidth) const;
  // The window buttons at the caption's right end: kCaptionMinimise,
  // kCaptionMaximise or kCaptionClose (empty for another element).
  [[nodiscard]] RECT WindowButtonRect(int element, int barWidth) const;
  // The caption element under a point: a step button (104-106), a window
  // button (79, 78, 98, tested in that order) or 0.
  [[nodiscard]] int HitTestCaption(POINT point, int barWidth) const;
  // Menu-bar entry of index, and the entry under x (-1 none).
  [[nodiscard]] RECT MenuEntryRect(int index) const;
  [[nodiscard]] int MenuEntryAt(int x) const;
  // The upper-case letters after "&" of the shown entries (Alt+letter).
  [[nodiscard]] const std::vector<char>& Mnemonics() const { return mnemonics_; }
  // Opens the popup of entry index (the frame carries out the chosen command):
  // the popup of the menu in force, else of menu 3 prepared afresh. Left and
  // Right in it go on to the neighbouring entries' popups, and so does the
  // mouse moved onto another entry.
  void OpenMenuBarPopup(int index);
  // The menu of the active project window (the frame owns it); null: the
  // frame's own menu, menu 3 as the resources hold it.
  void SetMenuInForce(HMENU menu) { inForce_ = menu; }
  [[nodiscard]] HMENU MenuInForce() const { return inForce_; }
  // Alt+letter: TRUE when an entry has this mnemonic (its popup was opened).
  BOOL OpenMenuBarByKey(char letter);
  // The entries prepared again from the menu (commands hidden or shown
  // since), and drawn.
  void ReloadMenu();
  // The heartbeat: the step buttons are drawn again when the effect
  // section switched to another step since they were drawn.
  void FollowRackWorkStep();

 protected:
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* other);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadEntries();
  // Opens one entry's popup; false when nothing was tracked. How the popup
  // ended goes to `exit`.
  bool TrackEntry(int index, ui::menu::BarExit* exit);
  // The next entry with a popup in `step` direction, wrapping; -1 none.
  [[nodiscard]] int NeighbourEntry(int index, int step) const;
  void SetTrackedEntry(int index);
  // A press on the caption outside its buttons moves the frame with the
  // pointer until the button is let go (there is no system caption to drag).
  void BeginCaptionDrag(CWnd* frame);
  struct CaptionDrag {
    bool active = false;
    POINT pressedAt{};  // the pointer at the press, screen coordinates
    POINT frameAt{};    // the frame's top left then
  };
  CaptionDrag drag_;
  ui::dlg::MenuResource menu_;
  std::vector<std::string> entries_;
  std::vector<char> mnemonics_;
  // The left edge of each entry, and the right edge of the last.
  std::vector<int> entryLefts_;
  // When the caption was last clicked outside its buttons (0 never): a
  // second click within the double-click time toggles the maximised mode.
  DWORD lastCaptionClick_ = 0;
  int paintedStep_ = -1;  // the step lit at the last paint
  HMENU inForce_ = nullptr;
  int tracked_ = -1;  // the entry whose popup is open
  int hovered_ = -1;  // the entry the mouse moved onto while a popup was open
};

// The main frame's bar (found by its id) prepares its menu again; nothing
// without one.
void ReloadCaptionBarMenu(HWND frame);

}  // namespace rx
