#pragma once
// The colour set-up: the 22 colours a user sets up for the views, the
// analysers and the time display, tried out while the dialog is open and
// taken back on Cancel; colour sets saved as ".col" files in the preset
// folder and loaded again. User-interface thread.
#include <array>
#include <cstdint>
#include <iterator>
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

// A settings page's tab: a skinned push button that reads as ticked while
// it shows its page, so that the page's own tab stays pressed.
class CPageTabButton : public CColorButton {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class CColorSetup : public CBeautyDialog {
 public:
  enum : int {
    kAutomaticColours = 723, kFirstSlot = 724, kLastSlot = kFirstSlot + kColourSlotCount - 1,
    kApply = 115, kRestoreLast = 116, kRestoreOriginal = 117, kRestoreLastItem = 42065, kResetColours = 42066,
    kLoad = 114, kSave = 746, kColourFiles = 483, kDeleteColourFile = 194,
    kSystemColours = 214, kToolkitOption = 215,
    // The tab buttons of the settings pages; this page's own stays pressed.
    kThisPage = 661, kDrawingPage = 662, kFirstOtherPage = 657, kLastOtherPage = 664,
    kHelp = 57670,
    // Every object of the arrangement in the mixer takes the default colours.
    kDefaultColoursToObjects = 42067,
    // Shown only where a view draws them: the crossfade editor's background
    // and a spare label.
    kCrossfadeSlot = 733, kSpareLabel = 4615,
    // The labels of the two bottom colours of the background gradients.
    kObjectBottomLabel = 4173, kSelectedBottomLabel = 4174,
  };
  // The group titles and the coloured frames around the groups.
  static constexpr int kGroupTitles[] = {1184, 1185, 1186, 1187, 1193, 1196};
  static constexpr int kGroupFrames[] = {1188, 1189, 1190, 1191, 1192, 1194, 1195};
  // The tab buttons in the order of the settings pages, and the pictures
  // they would show up and down (none ship with this version).
  static constexpr int kPageTabs[] = {658, 657, 659, 664, 663, 660, 662, 661};
  static constexpr const char* kPageTabTexts[] = {"Record", "Playback", "Effects", "Plug-ins",
                                                  "Files", "System", "Drawing", "Colors"};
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
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void RepaintSlots();
  void LoadColourFile();
  void SaveColourFile();
  void FillColourFiles();
  void LoadChosenColourFile();
  void DeleteChosenColourFile();
  void TakeColoursFrom(const std::string& path);
  void ResetColours();
  [[nodiscard]] LRESULT OnCtlColor(HDC dc, HWND control) const;

  std::array<CColorButton, kColourSlotCount> slotButtons_;
  CColorButton apply_, restoreLast_, restoreOriginal_, load_, save_, delete_, ok_, cancel_, help_;
  std::array<CPageTabButton, std::size(kPageTabs)> tabs_;
  std::array<CColoredFrame, std::size(kGroupFrames)> frames_;
  PresetNameArray colourFileNames_;
};

// Command 33815: the dialog over the present colours; OK keeps the edited
// set, Cancel takes back what was tried; a tab button's page is opened
// after it.
void ShowColorSetup();

}  // namespace rx
