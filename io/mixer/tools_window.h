#pragma once
// The tools window: a small skinned window (kind 1001) inside the main
// window with the four wizards (100), the six mouse modes of the
// arrangement (101), thirteen tool commands (106) and a close button
// (110), placed by the skin folder's "tools.ini". Its buttons post the
// main window's commands; the mouse-mode buttons show the arrangement's
// mode and the analyser button whether the analyser is open. The shell
// installs the hooks and keeps its placement ("ToolsWindow*" settings).
//
// User-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "platform/ui/win/winapi.h"

namespace rx {

struct SkinSectionEntry;

inline constexpr int kToolsWizardButton = 100, kToolsMouseModeButton = 101, kToolsCommandButton = 106,
                     kToolsCloseButton = 110;
inline constexpr int kToolsAnalyzerCommand = 33275, kToolsAudioIdCommand = 42223, kToolsMarkerMenuCommand = 39693;
inline constexpr int kToolsHelpTopic = 132022;

// The command of a button's column; 0 for none.
[[nodiscard]] int ToolsButtonCommand(int id, int column);
// The caption of tool button `column`: string 40350 + column, none for a
// "Reserved" text.
[[nodiscard]] std::string ToolsButtonCaption(int column);
// The mouse mode (column of 101) the arrangement's mouse-mode word shows:
// 0x200 zoom (1), 0x1000 cut (2), 0x4000 delete (3), 0x2000 resample (4),
// 0x20 draw volume (5), tested in this order, else move (0).
[[nodiscard]] int ToolsMouseModeColumn(uint32_t mouseModeWord);

// The section names "tools.ini" places the buttons by.
extern const SkinSectionEntry ToolsSectionTable[];

struct ToolsWindowHooks {
  std::function<void(int command)> postCommand;
  std::function<bool(int command)> blockedByModal;   // a modal operation runs and forbids it
  std::function<bool()> freeDbClientAvailable;
  std::function<void()> showCdTrackInfoMenu;         // POPUP_CDTRACKINFO at the cursor
  std::function<void()> showMarkerMenu;              // the project's marker menu
  std::function<void()> playOrStop;                  // Space
  std::function<void(int topic)> openHelp;           // F1
  std::function<uint32_t()> mouseModeWord;
  std::function<bool()> analyzerOpen;
  std::function<std::string(int command)> menuPath;  // "File > New" style, empty for none
  std::function<std::string(int command)> accelerator;
  std::function<void(const RECT& placement)> storePlacement;
};
void SetToolsWindowHooks(ToolsWindowHooks hooks);

// The window record and its buttons (no frame yet), laid out by
// "tools.ini" of `skinFolder` when it has one. False when it cannot be
// made.
bool CreateToolsWindow(const std::string& skinFolder);
void DestroyToolsWindow();
[[nodiscard]] SctrlWindow* GetToolsWindow();
// The button of id and column in the window; null without one.
[[nodiscard]] SctrlControl* FindToolsButton(int id, int column);

// A button pressed: wizard and mouse-mode commands are posted; a tool
// command unless the running modal operation forbids it (Audio ID shows
// its menu when the CD-database client is present, the marker command
// the marker menu); 110 closes the window.
void OnToolsButton(int id, int column);
// Space plays or stops, F1 opens help; true when handled.
bool OnToolsKey(UINT key);
// The tooltip of a button: the command's menu path, " [accelerator]",
// "\n\n" and the command's description; a control without a command its
// plain description.
[[nodiscard]] std::string ToolsTooltip(const SctrlControl* control);

// The mouse-mode buttons and the analyser button follow the program.
void UpdateToolsWindowState();

// Opens the frame inside `parent` (the MDI client) or closes it when open.
void ToggleToolsWindow(HWND parent);
[[nodiscard]] bool IsToolsWindowOpen();
// Open, or it was open when the program last closed it.
[[nodiscard]] bool WasToolsWindowOpen();
void SetToolsWindowWasOpen(bool open);
// The place the frame opens at (screen coordinates), as stored at the last
// close.
void SetToolsWindowPlacement(const RECT& placement);
// The main frame closes: the placement is stored through the hook.
void StoreToolsWindowPlacement();

}  // namespace rx
