#pragma once
// The colour dialog of the program's colour choosers: the system colour
// chooser with a menu of colour palettes (".BAL16" files, see
// color_palette.h) that loads the 16 custom colours from a palette or saves
// them to a new one. A chosen palette or a save request ends the chooser
// with OK; DoModal then loads or saves and runs the chooser again.
//
// User-interface thread only.
#include "guikit/legacy/color_palette.h"
#include "platform/ui/dlg/choosers.h"

namespace rx {

inline constexpr UINT kPaletteMenuFirst = 34600;
inline constexpr UINT kPaletteSaveCommand = 42164;

class CPZColorDialog : public CColorDialog {
 public:
  enum Pending : int { kNone = 0, kPaletteLoaded = 10, kSaveRequested = 11 };

  CPZColorDialog() : CColorDialog(0, 0, nullptr) {}
  INT_PTR DoModal() override;
  // The palette menu: a title ("Color palettes"), one item per palette file
  // (commands 34600 + n, the folder made when missing), a separator and
  // "Save current user colors as..." (42164). The number of palettes.
  int BuildPaletteMenu(HMENU menu) const;
  // A command of that menu: a palette is read into the custom colours
  // (pending 10), the save command asks for a save (pending 11). TRUE when
  // the command was one of the menu's; the chooser then ends with OK.
  BOOL OnPaletteCommand(UINT command);
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  [[nodiscard]] int PendingAction() const { return pending_; }

 protected:
  // One run of the system chooser (the base DoModal); tests replace it.
  virtual INT_PTR RunChooser();
  // A right click in the chooser: the palette menu at the cursor; a palette
  // or the save command chosen ends the chooser with OK, the loaded colours
  // shown first so that the chooser keeps them.
  void OnChooserRightClick(HWND dialog, POINT screen) override;

 private:
  [[nodiscard]] std::vector<std::string> PaletteNames() const;

  int pending_ = kNone;
  bool expanded_ = false;
  COLORREF saved_[kPaletteColours] = {};
};

}  // namespace rx
