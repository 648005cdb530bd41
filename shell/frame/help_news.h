#pragma once
// What the main window carries out for the help-assistant panel and the
// news panel it hosts: an item clicked (1178) runs its action from the
// panel's "helpwizard.ini", the mouse resting on an item (1179) shows its
// help text once, a click on the frame (1186) or 1436 hides the panel, and
// the news panel's events (2068, 2069) count clicks, open addresses and
// help topics. Addresses and file names come from files the program does
// not control: only what RunAssistantAction accepts is opened. Until the
// panels exist the frame has none, and every handler that needs one does
// nothing. User-interface thread.
#include <cstdint>
#include <string>

#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

class CToolTip;
class CQV_NewsFeedControl;
class CHelpWizardCtrl;
class CQV_ToolTip;

inline constexpr int kNewsButtonId = 5665;

inline constexpr unsigned kMsgHelpItemClicked = 1178;
inline constexpr unsigned kMsgHelpItemHover = 1179;
inline constexpr unsigned kMsgFrameClicked = 1186;
inline constexpr unsigned kMsgHideHelpAssistant = 1436;
inline constexpr unsigned kMsgNewsEvent = 2068;
inline constexpr unsigned kMsgNewsRefresh = 2069;
inline constexpr unsigned kCmdHelpTasks = 42023;

// Where the panel opens at `at`: moved left to end at the work area's
// right edge; downwards (style 1, below the point) when the point lies
// more than 300 pixels above the area's bottom, else upwards (style 5,
// above it).
struct HelpAssistantPlace {
  int x = 0, y = 0;
  int style = 1;
};
[[nodiscard]] HelpAssistantPlace PlaceHelpAssistant(POINT at, const RECT& workArea, int width, int height);

// The action of item `id` as the panel's file gives it: kind 1..5 with its
// file or number; a "Videos" entry of the id makes it kind 1 with that
// video; a missing or unknown kind belongs to the effect rack.
struct HelpItemAction {
  int kind = 0;
  std::string action;
  bool forRack = false;
};
[[nodiscard]] HelpItemAction ReadHelpItemAction(const std::string& iniFile, int id);
// "helpwizard.ini" in the program folder, else in its "Bitmaps" folder.
[[nodiscard]] std::string HelpAssistantIniPath();

// An item of the panel as its messages hand it over.
struct HelpAssistantItem {
  int id = 0;
  int height = 0;
  std::string text;
};

// The click record of news event 1.
struct NewsClick {
  int kind = 0;    // 1..3
  int action = 0;  // 1 open the address, 2 the automatic update
  const char* address = nullptr;
};
// Clicks per news kind 1..3 and the news totals (of kinds 1, 3 and 2: the
// sale, update and workshop items), for the usage statistics.
struct NewsCounters {
  int clicks[3] = {};
  int totals[3] = {};
};
NewsCounters& TheNewsCounters();

// The frame's part: the tooltip of the items (null: none), the item it
// shows, and the news panel with the host window that carries it and the
// news button (both null while the host could not be made).
struct HelpNewsState {
  CHelpWizardCtrl* helpPanel = nullptr;  // null: no assistant
  CToolTip* tooltip = nullptr;
  CQV_ToolTip* tipWindow = nullptr;  // the window that shows the tip (null: none)
  CQV_NewsFeedControl* newsPanel = nullptr;
  HWND newsHost = nullptr;
  int lastTipItem = 0;
  int tipPlacement = 0;  // 0 opens downwards, 16 upwards
  POINT tipPoint{};
  std::string iniFile;  // empty: the panel's file, else HelpAssistantIniPath()
};
HelpNewsState& FrameHelpNews();

// The messages above for `frame`; false for any other message.
bool HandleHelpNewsMessage(CWnd* frame, unsigned msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Shows (at the point, or the mouse when null) or hides the panel; nothing
// while there is none.
void ShowHelpAssistant(bool show, const POINT* at);

// The program gains (true) or loses the activation: gaining it hides the
// assistant, losing it hides the item tip.
void OnFrameActivateApp(bool active);

// Shows or hides the news host and tells the panel; nothing without both.
void ShowNewsFeed(bool show);
// The window's text becomes the news panel's status line, or "No new
// messages." when it has none. FALSE without a panel.
BOOL SetNewsStatusText(HWND window);
// The control `id` among all of the window's descendants, depth first;
// null when none has it.
HWND FindDescendantById(HWND window, int id);
// The news button's enabling rule: the frame carries control 5665.
[[nodiscard]] bool NewsButtonEnabled(HWND frame);

}  // namespace rx
