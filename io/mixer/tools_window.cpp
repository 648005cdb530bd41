/*
 * Keeps one window record with its buttons in a static state and turns presses, keys and tooltip
 * requests into calls on the hooks the shell installs. The record and its frame live apart:
 * creation builds and skins the record, toggling opens a frame over it, and closing that frame
 * leaves the record ready for the next one. A press arrives as an id and a column, which one
 * lookup maps to a command number, and the number decides the hook. An empty hook is skipped.
 */
#include "io/mixer/tools_window.h"

#include <memory>
#include <utility>

#include "engine/services/strings.h"
#include "io/mixer/control_descriptions.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"
#include "io/sctrl/skin_sections.h"
#include "platform/ui/win/messages.h"

namespace rx {

// The second number of rows 100, 101 and 106 (4, 6, 13) equals the count of columns
// CreateToolsWindow makes, so a new button means changing the row, the loop there and the command
// array together.
const SkinSectionEntry ToolsSectionTable[] = {
    {0, 1, "", "", 0, "", "", 0, nullptr},
    {100, 4, "WIZARD_BUTTON", "Wizards", 0, "", "", 0, nullptr},
    {101, 6, "MOUSEMODE_BUTTON", "Mouse mode", 0, "", "", 0, nullptr},
    {106, 13, "TOOL_BUTTON", "Tools", 0, "", "", 0, nullptr},
    {110, 1, "CLOSE_BUTTON", "Close the tools window", 0, "", "", 0, nullptr},
    {0, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr},
};

namespace {

constexpr int kWizards[4] = {33759, 33760, 33761, 33762};
constexpr int kMouseModes[6] = {33013, 33302, 33578, 33758, 33740, 33137};
// The index is the button's column. 33275 has to stay at column 6, because UpdateToolsWindowState
// lights the analyser button by that column; DefaultCaption goes by column as well.
constexpr int kTools[13] = {32907, 32983, 57603, 33183, 33204, 33195, 33275,
                            33150, 39693, 42024, 42223, 32968, 32969};
constexpr int kCaptionBase = 40350;

struct ToolsState {
  SctrlWindow* window = nullptr;  // allocated by the engine, freed by SctrlDestroyControl
  SctrlWindowEntry entry;
  bool wasOpen = false;
  RECT placement{};
  bool hasPlacement = false;
};

ToolsState& State() {
  static ToolsState s;
  return s;
}

ToolsWindowHooks& Hooks() {
  static ToolsWindowHooks h;
  return h;
}

const char* DefaultCaption(int column) {
  switch (column) {
    case 5: return "Editor";
    case 6: return "Analyzer";
    case 7: return "Marker";
    case 10: return "Track info";
    default: return "Reserved";
  }
}

void ButtonPressed(SctrlControl* control, ProjektInfo*, int, int column, float) {
  if (control) OnToolsButton(control->sc_id, column);
}

// Clears the handles but keeps the record, which is what lets ToggleToolsWindow open another frame
// later. The rectangle is read while the frame still exists; one without width is dropped and the
// last placement stays.
LRESULT ToolsDestroyed(HWND frame, UINT, WPARAM, LPARAM) {
  ToolsState& s = State();
  RECT r{};
  if (GetWindowRect(frame, &r) && r.right > r.left) {
    s.placement = r;
    s.hasPlacement = true;
    if (Hooks().storePlacement) Hooks().storePlacement(r);
  }
  if (s.window) s.window->sw_hwnd = nullptr;
  s.entry.frame = nullptr;
  return 0;
}

bool ToolsKey(HWND, UINT message, WPARAM key, LPARAM) {
  return message == WM_KEYDOWN && OnToolsKey(static_cast<UINT>(key));
}

// The tool buttons start on one shared rectangle until the skin file places them. An empty caption
// leaves the text unset.
void AddButton(SctrlWindow* w, int id, int column, bool momentary, const std::string& caption) {
  SctrlControl* b = SctrlCreateControl(w, SCTRL_BUTTON, 160, 31, 49, 29);
  if (!b) return;
  SctrlSetId(b, id, kSctrlNoTrack, column);
  if (!caption.empty()) SctrlSetText(b, caption.c_str(), -1, -1);
  if (momentary) {
    if (SctrlButton* button = SctrlAsButton(b)) button->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
  }
  b->sc_on_change = ButtonPressed;
}

}  // namespace

// The column is checked against its array's length: id 101 with column 2 gives 33578, with column
// 6 it gives 0, which the callers take as no command.
int ToolsButtonCommand(int id, int column) {
  switch (id) {
    case kToolsWizardButton: return column >= 0 && column < 4 ? kWizards[column] : 0;
    case kToolsMouseModeButton: return column >= 0 && column < 6 ? kMouseModes[column] : 0;
    case kToolsCommandButton: return column >= 0 && column < 13 ? kTools[column] : 0;
    default: return 0;
  }
}

std::string ToolsButtonCaption(int column) {
  const std::string text = ResString(kCaptionBase + column, DefaultCaption(column));
  return text == "Reserved" ? std::string() : text;
}

// A word with several bits takes the first match: 0x4020 gives 3, not 5.
int ToolsMouseModeColumn(uint32_t word) {
  if (word & 0x200) return 1;
  if (word & 0x1000) return 2;
  if (word & 0x4000) return 3;
  if (word & 0x2000) return 4;
  if (word & 0x20) return 5;
  return 0;
}

void SetToolsWindowHooks(ToolsWindowHooks hooks) { Hooks() = std::move(hooks); }

bool CreateToolsWindow(const std::string& folder) {
  ToolsState& s = State();
  // An earlier window goes first, frame included, so a second call replaces it. If the allocation
  // then fails, no tools window is left.
  DestroyToolsWindow();
  auto* w = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
  if (!w) return false;
  SctrlInitControl(w, SCTRL_WINDOW, 0, 0, 10, 10);
  w->sc_text_colour = 0x96FFFF;
  for (int c = 0; c < 4; ++c) AddButton(w, kToolsWizardButton, c, true, "");
  for (int c = 0; c < 6; ++c) AddButton(w, kToolsMouseModeButton, c, false, "");
  // The analyser button alone is not momentary among these, since it has to hold the lit state
  // UpdateToolsWindowState gives it.
  for (int c = 0; c < 13; ++c)
    AddButton(w, kToolsCommandButton, c, ToolsButtonCommand(kToolsCommandButton, c) != kToolsAnalyzerCommand,
              ToolsButtonCaption(c));
  if (SctrlControl* close = SctrlCreateControl(w, SCTRL_BUTTON, 360, 4, 14, 14)) {
    SctrlSetId(close, kToolsCloseButton, kSctrlNoTrack, 0);
    close->sc_on_change = ButtonPressed;
  }
  InitSctrl(folder.c_str());
  // The entry is static and outlives a window, so the pictures of an earlier creation are released
  // before the new folder's list is set up.
  SctrlFreePictureList(&s.entry.pictures);
  RegisterSctrlWindow(&s.entry, 5, w);
  SctrlInitPictureList(&s.entry.pictures, folder.c_str());
  w->sw_pictures = &s.entry.pictures;
  s.entry.windowTable = ToolsSectionTable;
  s.entry.onDestroy = ToolsDestroyed;
  s.entry.onKey = ToolsKey;
  s.entry.onDescribe = [](SctrlWindowEntry*, SctrlControl* c) { return ToolsTooltip(c); };
  // A missing file leaves the built-in placeholders.
  (void)LoadSkinDescription(w, folder.c_str(), "tools.ini", ToolsSectionTable, 0);
  // Set last, so GetToolsWindow gives null until the record is complete.
  s.window = w;
  return true;
}

void DestroyToolsWindow() {
  ToolsState& s = State();
  // The frame goes before the record: DestroyWindow finishes the frame's teardown before it
  // returns, so nothing of the frame is left using the record when it is freed below.
  if (s.entry.frame && IsWindow(s.entry.frame)) DestroyWindow(s.entry.frame);
  s.entry.frame = nullptr;
  if (s.window) {
    UnregisterSctrlWindow(&s.entry);
    SctrlDestroyControl(s.window);
    s.window = nullptr;
  }
}

SctrlWindow* GetToolsWindow() { return State().window; }

SctrlControl* FindToolsButton(int id, int column) {
  return SctrlFindControl(GetToolsWindow(), id, kSctrlNoTrack, column);
}

void OnToolsButton(int id, int column) {
  const ToolsWindowHooks& h = Hooks();
  const int command = ToolsButtonCommand(id, column);
  switch (id) {
    case kToolsWizardButton:
    case kToolsMouseModeButton:
      if (command && h.postCommand) h.postCommand(command);
      return;
    case kToolsCommandButton:
      if (!command || (h.blockedByModal && h.blockedByModal(command))) return;
      // Without a client, or without the hook that asks for one, Audio ID goes on to the plain
      // post below. The marker command is never posted, even when its menu hook is empty.
      if (command == kToolsAudioIdCommand && h.freeDbClientAvailable && h.freeDbClientAvailable()) {
        if (h.showCdTrackInfoMenu) h.showCdTrackInfoMenu();
        return;
      }
      if (command == kToolsMarkerMenuCommand) {
        if (h.showMarkerMenu) h.showMarkerMenu();
        return;
      }
      if (h.postCommand) h.postCommand(command);
      return;
    case kToolsCloseButton:
      // Posted, not sent: the press is still being handled inside this window, and the close waits
      // until that handler has returned.
      if (State().entry.frame) (void)PostMessage(State().entry.frame, WM_CLOSE, 0, 0);
      return;
    default: return;
  }
}

// Space and F1 count as handled even when their hook is empty.
bool OnToolsKey(UINT key) {
  if (key == VK_SPACE) {
    if (Hooks().playOrStop) Hooks().playOrStop();
    return true;
  }
  if (key == VK_F1) {
    if (Hooks().openHelp) Hooks().openHelp(kToolsHelpTopic);
    return true;
  }
  return false;
}

// The limit of 1024 applies to the menu path alone, before the accelerator is added. "File > New"
// with "Ctrl+N" becomes "File > New [Ctrl+N]", an empty line, then the description.
std::string ToolsTooltip(const SctrlControl* control) {
  if (!control) return {};
  const int command = ToolsButtonCommand(control->sc_id, control->sc_column);
  if (command == 0) return DescribeSctrlControl(control, ToolsSectionTable);
  std::string text = Hooks().menuPath ? Hooks().menuPath(command) : std::string();
  if (text.size() > 1024) text.resize(1024);
  const std::string accel = Hooks().accelerator ? Hooks().accelerator(command) : std::string();
  if (!accel.empty()) text += " [" + accel + "]";
  text += "\n\n" + ResString(command, "");
  return text;
}

// With no mouse-mode hook the word counts as 0, so column 0 (move) is lit; one of the six buttons
// gets 1.0 and the others 0.0.
void UpdateToolsWindowState() {
  const int mode = ToolsMouseModeColumn(Hooks().mouseModeWord ? Hooks().mouseModeWord() : 0);
  for (int c = 0; c < 6; ++c)
    if (SctrlControl* b = FindToolsButton(kToolsMouseModeButton, c)) SctrlSetValue(b, c == mode ? 1.0 : 0.0, 0);
  const bool analyzer = Hooks().analyzerOpen && Hooks().analyzerOpen();
  if (SctrlControl* b = FindToolsButton(kToolsCommandButton, 6)) SctrlSetValue(b, analyzer ? 1.0 : 0.0, 0);
}

void ToggleToolsWindow(HWND parent) {
  ToolsState& s = State();
  if (s.entry.frame && IsWindow(s.entry.frame)) {
    (void)PostMessage(s.entry.frame, WM_CLOSE, 0, 0);
    // The close is only posted, so the window still counts as open when this returns.
    return;
  }
  if (!s.window) return;
  HWND frame = CreateSctrlFrame(s.window, false, false, "Tools Window", parent);
  if (!frame) return;
  if (s.hasPlacement)
    MoveWindow(frame, s.placement.left, s.placement.top, s.placement.right - s.placement.left,
               s.placement.bottom - s.placement.top, FALSE);
  // The buttons take their state before the frame is shown, so it does not appear with old lamps.
  UpdateToolsWindowState();
  ShowWindow(frame, SW_SHOWNORMAL);
  s.wasOpen = true;
}

bool IsToolsWindowOpen() { return State().entry.frame != nullptr && IsWindow(State().entry.frame); }

bool WasToolsWindowOpen() { return IsToolsWindowOpen() || State().wasOpen; }

void SetToolsWindowWasOpen(bool open) { State().wasOpen = open; }

// A rectangle without width or height is kept but not used: the frame then opens where
// CreateSctrlFrame puts it.
void SetToolsWindowPlacement(const RECT& placement) {
  State().placement = placement;
  State().hasPlacement = placement.right > placement.left && placement.bottom > placement.top;
}

// Has to run while the frame still exists; called after its destruction it would record the window
// as closed. This is also where a window the user closed earlier loses its wasOpen mark.
void StoreToolsWindowPlacement() {
  ToolsState& s = State();
  if (!IsToolsWindowOpen()) {
    s.wasOpen = false;
    return;
  }
  RECT r{};
  if (GetWindowRect(s.entry.frame, &r) && Hooks().storePlacement) Hooks().storePlacement(r);
  s.wasOpen = true;
}

}  // namespace rx
