#pragma once
// The main frame's toolbars: four CUniToolBar (main 59392, position 19394,
// range 19398 and mouse-mode 19399) and the fixed CTextToolBar. Each is a
// toolbar of the platform layer with its buttons from the bar's button
// table; tooltips name the shortcut ("text [Ctrl+S]"). The layout of the
// bars is kept in the bar-layout file beside the program ini.
// User-interface thread.
#include <string>
#include <vector>

#include "platform/ui/win/toolbar.h"

namespace rx {

inline constexpr unsigned kBarMain = 59392, kBarPosition = 19394, kBarRange = 19398, kBarMouseMode = 19399;
inline constexpr unsigned kBarText = 19395;

class CUniToolBar : public CToolBar {
 public:
  ~CUniToolBar() override;
  // Creates the bar docked at the top of the frame with the buttons of its
  // resource (2, 3, 165 or 258); FALSE when the window cannot be made.
  BOOL CreateBar(CFrameWnd* frame, unsigned barId, unsigned resourceId);
  [[nodiscard]] unsigned ResourceId() const { return resourceId_; }
  // The buttons of the bar's resource again, in their first order.
  BOOL ResetToolbarButtons();
  // The buttons' pictures side by side (owned by the bar).
  [[nodiscard]] HBITMAP StripPicture() const { return strip_; }

 protected:
  // A button's tooltip request: the command's tip with its shortcut.
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL SetImages(int count);
  unsigned resourceId_ = 0;
  HBITMAP strip_ = nullptr;
  std::string tip_;  // the text of the tip on show
};

// The text bar: the buttons of toolbar resource 166 (one per processing
// step of the effect rack).
class CTextToolBar : public CUniToolBar {
 public:
  BOOL CreateBar(CFrameWnd* frame);
  // Always 380 pixels wide; 28 high in the new toolbar style ("Flags2" bit
  // 0x8), 35 without.
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
};

// The commands of a toolbar resource (ID_SEPARATOR between groups).
[[nodiscard]] const std::vector<unsigned>& ToolbarButtons(unsigned resourceId);

// A tooltip with its shortcut: "text [shortcut]", the text alone without one.
[[nodiscard]] std::string TooltipWithShortcut(const std::string& text, const std::string& shortcut);

// The tip of a toolbar button: the tooltip part of the command's string
// (after its line break, else the whole text) with its shortcut.
[[nodiscard]] std::string ToolbarTipText(unsigned command);

// The bar layout "General" of the frame in the bar-layout file.
void SaveToolbarLayout(CFrameWnd* frame, const std::string& toolbarIni);
void LoadToolbarLayout(CFrameWnd* frame, const std::string& toolbarIni);

}  // namespace rx
