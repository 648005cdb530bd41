#pragma once
// The colour set-up: the 22 colours a user sets up for the views, the
// analysers and the time display, tried out while the dialog is open and
// taken back on Cancel; colour sets saved as ".col" files in the preset
// folder and loaded again. User-interface thread.
#include <array>
#include <cstdint>
#include <string>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "shell/services/preset_combo.h"
#include "shell/settings/settings_groups.h"

namespace rx {

inline constexpr unsigned kColourSetupDialog = 2159;

using ColorSlots = std::array<uint32_t, kColourSlotCount>;

// The program's colours in slot order, and back: writing them recolours
// the objects that had the old default colours and redraws what shows
// them.
[[nodiscard]] ColorSlots ReadColorSlots();
void ApplyColorSlots(const ColorSlots& slots);

// The name a colour file is saved and loaded under: its extension ".col".
[[nodiscard]] std::string ColourFilePath(const std::string& chosen);

class CColorSetup : public CBeautyDialog {
 public:
  enum : int {
    kAutomaticColours = 723, kFirstSlot = 724, kLastSlot = kFirstSlot + kColourSlotCount - 1,
    kApply = 115, kRestoreLast = 116, kRestoreOriginal = 117, kRestoreLastItem = 42065, kResetColours = 42066,
    kLoad = 114, kSave = 746, kColourFiles = 483, kDeleteColourFile = 194,
    kSystemColours = 214, kToolkitOption = 215,
    // The tab buttons of the settings pages; this page's own stays pressed.
    kThisPage = 661, kDrawingPage = 662, kFirstOtherPage = 657, kLastOtherPage = 664,
  };
  // The command a tab button leaves for the frame, 0 for none.
  [[nodiscard]] static unsigned PageCommand(int tabButton);

  explicit CColorSetup(CWnd* parent = nullptr);

  ColorSlots working{};
  ColorSlots lastSetup{};
  bool automaticColours = true;
  // Colours were pushed to the program while the dialog is open.
  bool applied = false;
  // Posted to the frame once the dialog is gone (another settings page).
  unsigned followUp = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void RepaintSlots();
  void LoadColourFile();
  void SaveColourFile();
  void FillColourFiles();
  void LoadChosenColourFile();
  void DeleteChosenColourFile();
  void TakeColoursFrom(const std::string& path);

  std::array<CColorButton, kColourSlotCount> slotButtons_;
  CColorButton apply_, restoreLast_, restoreOriginal_, load_, save_, delete_, ok_, cancel_;
  PresetNameArray colourFileNames_;
};

// Command 33815: the dialog over the present colours; OK keeps the edited
// set, Cancel takes back what was tried; a tab button's page is opened
// after it.
void ShowColorSetup();

}  // namespace rx
