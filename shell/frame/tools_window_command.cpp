/*
 * Connects the tools window to the main frame, the transport and the settings, and runs its menu
 * command. InstallToolsWindow comes first: it sets the hooks, makes the window and hands it the
 * stored placement. OpenFrame then serves both the start-up opening and the menu item. At exit the
 * placement and open state go into the settings before RemoveToolsWindow destroys the window.
 */
#include "shell/frame/tools_window_command.h"

#include <string>

#include "effectui/services/visualisation_opening.h"
#include "engine/core/runtime.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "guikit/skin/skin_pictures.h"
#include "io/mixer/tools_window.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/messages.h"
#include "shell/menus/menu_commands.h"
#include "shell/settings/program_settings.h"
#include "shell/view/mouse_gesture.h"

namespace rx {
namespace {

HWND MainFrame() {
  CWnd* frame = AfxGetMainWnd();
  return frame != nullptr ? frame->GetSafeHwnd() : nullptr;
}

// A stored rectangle is one the user could have left the window at: all
// four keys written (-1 is the "never stored" value) and not empty.
bool StoredPlacement(RECT* r) {
  const ProgramSettings& s = Settings();
  *r = RECT{s.ToolsWindowLeft, s.ToolsWindowTop, s.ToolsWindowRight, s.ToolsWindowBottom};
  // Only four values of -1 together mean "never stored": -1, 40, 300, 200 is a valid place with
  // its left edge just off the screen's origin.
  const bool unset = s.ToolsWindowLeft == -1 && s.ToolsWindowTop == -1 && s.ToolsWindowRight == -1 &&
                     s.ToolsWindowBottom == -1;
  return !unset && r->right > r->left && r->bottom > r->top;
}

void KeepPlacement(const RECT& r) {
  ProgramSettings& s = Settings();
  s.ToolsWindowLeft = r.left;
  s.ToolsWindowTop = r.top;
  s.ToolsWindowRight = r.right;
  s.ToolsWindowBottom = r.bottom;
}

ToolsWindowHooks MakeHooks() {
  ToolsWindowHooks h;
  h.postCommand = [](int command) {
    // Posted, not sent, so the caller returns before the command runs; without a main window the
    // command is dropped.
    if (HWND frame = MainFrame()) (void)::PostMessage(frame, WM_COMMAND, WPARAM(command), 0);
  };
  // A running modal operation owns the program until it ends.
  h.blockedByModal = [](int) { return GetModalGuardKind() != 0; };
  h.freeDbClientAvailable = [] { return false; };
  h.playOrStop = [] { MySpace(GetActiveProject()); };
  h.mouseModeWord = [] { return uint32_t(GetMouseMode(GetActiveProject())); };
  h.analyzerOpen = [] { return FindVisualisationDialog(0, 0) != nullptr; };
  h.menuPath = [](int command) {
    std::string path;
    return GetMenuPathOfCommand(&path, uint32_t(command), false) ? path : std::string();
  };
  h.storePlacement = &KeepPlacement;
  return h;
}

// Opens the frame; the first time, without a stored place, it stands at the
// top left of the main window's client area, under the menu bar.
void OpenFrame() {
  RECT stored{};
  // Must be read before the toggle, which changes the open state. A window that is about to close
  // also counts as placed, so it is not moved.
  const bool placed = IsToolsWindowOpen() || StoredPlacement(&stored);
  ToggleToolsWindow(MainFrame());
  SctrlWindow* w = GetToolsWindow();
  if (placed || w == nullptr || w->sw_hwnd == nullptr) return;
  auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  HWND client = frame != nullptr ? frame->m_hWndMDIClient : nullptr;
  POINT origin{0, 0};
  RECT own{};
  // Turns the client area's corner into screen coordinates; the move below keeps the window's own
  // size.
  if (client == nullptr || !::ClientToScreen(client, &origin) || !::GetWindowRect(w->sw_hwnd, &own)) return;
  (void)::MoveWindow(w->sw_hwnd, origin.x, origin.y, own.right - own.left, own.bottom - own.top, TRUE);
}

std::string ToolsSkinFolder() {
  std::string folder = GetBitmapsFolder();
  // An empty folder stays empty; adding the slash would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool InstallToolsWindow() {
  // The hooks go in before the window is made, and they stay installed if making it fails.
  SetToolsWindowHooks(MakeHooks());
  if (!CreateToolsWindow(ToolsSkinFolder())) return false;
  RECT r{};
  if (StoredPlacement(&r)) SetToolsWindowPlacement(r);
  return true;
}

void OpenToolsWindowAtStart() {
  // OpenFrame toggles, so calling it on an open window would close it.
  if ((Settings().ToolsFlags & 1) != 0 && !IsToolsWindowOpen()) OpenFrame();
}

void StoreToolsWindowAtClose() {
  StoreToolsWindowPlacement();
  ProgramSettings& s = Settings();
  // Only bit 0 records the open state; the other bits are kept.
  s.ToolsFlags = WasToolsWindowOpen() ? (s.ToolsFlags | 1) : (s.ToolsFlags & ~1);
}

void RemoveToolsWindow() {
  // The window goes while its hooks are still set, so a hook it calls on the way out is still
  // there.
  DestroyToolsWindow();
  SetToolsWindowHooks({});
}

bool IsToolsWindowCommand(unsigned id) { return id == kCmdToolsWindow; }

BOOL RunToolsWindowCommand(unsigned id) {
  if (!IsToolsWindowCommand(id)) return FALSE;
  OpenFrame();
  return TRUE;
}

BOOL UpdateToolsWindowCommand(unsigned id, CCmdUI* update) {
  if (!IsToolsWindowCommand(id) || update == nullptr) return FALSE;
  // The item is greyed when the window object could not be made.
  update->Enable(GetToolsWindow() != nullptr ? TRUE : FALSE);
  update->SetCheck(IsToolsWindowOpen() ? 1 : 0);
  return TRUE;
}

}  // namespace rx
