#include "shell/app/key_state.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "effectui/rack/audio_fx_rack.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "engine/project/project_io.h"
#include "guikit/skin/multi_tap.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/vst/vst_editor_window.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/main_frame.h"
#include "shell/services/option_table.h"
#include "engine/core/runtime.h"
#include "shell/view/header_clicks.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/value_editor.h"

namespace rx {

int AcceleratorsEnabled = 1;
uint32_t InputOrigin = 0;
int KeyIsDown = 0;
int KeyRepeatState = 0;
DWORD LastKeyMessageTime = 0;
int RackMenuKey = -1;
uint64_t ClickCount = 0;
uint32_t PreviousTapCode = 0;
uint32_t LastTapCode = 0;

namespace {

KeyLayerHooks& Hooks() {
  static KeyLayerHooks hooks;
  return hooks;
}

constexpr std::array<int, 40> kPassThrough = {
    32772, 32774, 32775, 32782, 32783, 32784, 32785, 32796, 32884, 32885, 32947, 32976, 32977, 32978,
    32979, 33013, 33037, 33067, 33068, 33145, 33146, 33147, 33148, 33150, 33152, 33160, 33181, 33182,
    33275, 33302, 33562, 33578, 33590, 33655, 33673, 33758, 33948, 57603, 57604, 57670};

constexpr UINT kKeyRepeatBit = 0x40000000;  // lParam bit 30: the key was down before
void ToggleSpace() {
  if (Hooks().toggleSpace) {
    Hooks().toggleSpace();
  } else {
    MySpace(GetPlaybackProject());
  }
}

bool RackWindowExists() { return Hooks().rackWindowExists && Hooks().rackWindowExists(); }

HWND RackWindowHandle() {
  CWnd* rack = GetAudioFXRackWindow();
  return rack != nullptr ? rack->GetSafeHwnd() : nullptr;
}

// A dialog running modally in front of the rack (a module's editor, such as
// the FFT filter) owns its Enter and Escape: closing the rack under it would
// delete the module whose button is still waiting for the dialog to return.
bool KeysBelongToAModalDialog(HWND target) {
  const HWND root = target != nullptr ? ::GetAncestor(target, GA_ROOT) : nullptr;
  const HWND rack = Hooks().rackWindow ? Hooks().rackWindow() : RackWindowHandle();
  return root != nullptr && root != rack && rx::ui::win::IsInModalLoop(root);
}

void PostRackCommand(int command) {
  if (Hooks().postRackCommand) {
    Hooks().postRackCommand(command);
  } else if (const HWND rack = Hooks().rackWindow ? Hooks().rackWindow() : nullptr; rack != nullptr) {
    ::PostMessage(rack, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
}

constexpr int kOptionMultiTapSequenceKey = 91;

// The filter's own translator state (the mixer windows keep theirs).
MultiTapState& TapState() {
  static MultiTapState state;
  return state;
}

uint32_t Translate(const MSG* msg) {
  MultiTapState& st = TapState();
  // 0 (also before the option table was read) switches sequences off.
  st.tapKey = GetOptionValue(kOptionMultiTapSequenceKey);
  return TranslateMultiTapKey(msg->message, static_cast<int>(msg->wParam), static_cast<uint32_t>(msg->lParam), &st,
                              msg->time);
}

bool OpenMenuBar(char letter) {
  if (Hooks().openMenuBarByKey) return Hooks().openMenuBarByKey(letter);
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  return frame != nullptr && frame->CaptionBar().m_hWnd != nullptr && frame->CaptionBar().OpenMenuBarByKey(letter);
}

unsigned CommandForKey(int key, bool alt) {
  if (Hooks().commandForKey) return Hooks().commandForKey(key, alt);
  ACCEL a{};
  a.fVirt = FVIRTKEY;
  if (GetAsyncKeyState(VK_SHIFT) < 0) a.fVirt |= FSHIFT;
  if (GetAsyncKeyState(VK_CONTROL) < 0) a.fVirt |= FCONTROL;
  if (alt) a.fVirt |= FALT;
  a.key = static_cast<WORD>(key);
  return FindCommandForShortcut(a);
}

HWND MdiClient() {
  if (Hooks().mdiClient) return Hooks().mdiClient();
  auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  return frame != nullptr ? frame->m_hWndMDIClient : nullptr;
}

// In tool mode a key bound to a pass-through command still reaches the
// main window: the rack's keys go to the MDI client.
void PassThrough(MSG* msg, bool alt, bool* translate) {
  if (!IsPassThroughCommand(static_cast<int>(CommandForKey(static_cast<int>(msg->wParam), alt)))) return;
  *translate = true;
  const HWND rack = Hooks().rackWindow ? Hooks().rackWindow() : nullptr;
  const HWND client = MdiClient();
  if (rack != nullptr && msg->hwnd == rack && client != nullptr) msg->hwnd = client;
}

// A skinned window (the mixer console, the tools window) takes its keys
// first: its multi-tap sequences, steps and arrows are its own, and what it
// does not handle it posts on to the main frame, where the accelerators
// meet it then.
bool IsSkinnedWindowKey(const MSG* msg) {
  const HWND root = msg->hwnd != nullptr ? ::GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
  if (root == nullptr) return false;
  char name[64] = {};
  if (GetClassName(root, name, sizeof name) <= 0) return false;
  return ::strcmp(name, kSctrlClass) == 0 || ::strcmp(name, kSctrlZoomClass) == 0;
}

// Arrow keys steer a running mouse scrub: held left plays backwards, held
// right forwards; letting go of the last one stops the play where it is.
bool g_leftArrowDown = false, g_rightArrowDown = false;

void SteerScrub(const MSG* msg) {
  const int key = static_cast<int>(msg->wParam);
  if (key != VK_LEFT && key != VK_RIGHT) return;
  MouseScrubState* scrub = GetMouseScrubState(0);
  if (scrub == nullptr) return;
  bool& self = key == VK_LEFT ? g_leftArrowDown : g_rightArrowDown;
  const bool other = key == VK_LEFT ? g_rightArrowDown : g_leftArrowDown;
  if (msg->message == WM_KEYDOWN) {
    self = true;
    scrub->keyScrub = 1;  // the keys steer now, not the follower
    const double speed = Hooks().keyboardScrubSpeed ? Hooks().keyboardScrubSpeed() : 1.0;
    (void)SetPlaySpeed(key == VK_LEFT ? -speed : speed);
  } else if (msg->message == WM_KEYUP) {
    self = false;
    if (!other) {
      (void)SetPlaySpeed(0.0);
      if (Hooks().takeScrubPositionFromPlayer) Hooks().takeScrubPositionFromPlayer();
    }
  }
}

}  // namespace

void EnableAccelerators() { AcceleratorsEnabled = 1; }
void DisableAccelerators() { AcceleratorsEnabled = 0; }

BOOL IsKeyDown(int virtualKey) {
  if ((InputOrigin & 0x10) != 0) return FALSE;
  return GetAsyncKeyState(virtualKey) < 0 ? TRUE : FALSE;
}

BOOL IsEditWindow(HWND window) {
  if (window == nullptr) return FALSE;
  char name[64] = {};
  if (GetClassName(window, name, sizeof name) <= 0) return FALSE;
  for (const char* edit : {"Edit", "RichEdit", "MixerEdit"}) {
    if (::strcasecmp(name, edit) == 0) return TRUE;
  }
  return FALSE;
}

BOOL IsLetterKey(int code) { return (code >= 65 && code <= 90) || (code >= 97 && code <= 122); }
BOOL IsDigitKey(int code) { return (code >= 48 && code <= 57) || (code >= 96 && code <= 105); }

BOOL IsNumericEditKey(int code) {
  if (IsDigitKey(code)) return TRUE;
  for (int k : {43, 44, 45, 46, 58, 107, 109, 187, 189}) {
    if (code == k) return TRUE;
  }
  return FALSE;
}

BOOL IsPassThroughCommand(int id) {
  return std::binary_search(kPassThrough.begin(), kPassThrough.end(), id) ? TRUE : FALSE;
}

void SetKeyLayerHooks(KeyLayerHooks hooks) { Hooks() = std::move(hooks); }

void ResetKeyLayerState() {
  KeyIsDown = 0;
  KeyRepeatState = 0;
  LastKeyMessageTime = 0;
  RackMenuKey = -1;
  PreviousTapCode = 0;
  LastTapCode = 0;
  TapState() = MultiTapState{};
}

void InstallProgramKeyLayerHooks() {
  KeyLayerHooks h;
  h.postCommand = [](int command) { PostToMainFrame(WM_COMMAND, static_cast<WPARAM>(command), 0); };
  h.rackWindowExists = [] { return RackWindowHandle() != nullptr; };
  h.rackWindow = [] { return RackWindowHandle(); };
  h.startDeferredPlayback = [] { RunDeferredPlaybackRestart(); };
  h.inlineEditOpen = [] {
    ProjektInfo* active = GetActiveProject();
    return active != nullptr && GetEditedTrackButton(active, nullptr) != nullptr;
  };
  h.endPendingMouseMode = [] { EndRangeDragOut(); };
  SetKeyLayerHooks(std::move(h));
}

BOOL FilterInputMessage(MSG* msg, bool* translate) {
  *translate = AcceleratorsEnabled != 0;
  const int modal = GetModalGuardKind();
  const bool toolMode = modal == kModalEffectRack || modal == kModalToolWindow;
  if (toolMode) *translate = false;
  // A plug-in's window has its own space bar and keys.
  if (TakeVstEditorKey(*msg)) return TRUE;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      InputOrigin = kInputMouse;
      ++ClickCount;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      InputOrigin = kInputMouse;
      break;
    case WM_SYSKEYDOWN: {
      InputOrigin = kInputSystemKey;
      PreviousTapCode = LastTapCode;
      (void)Translate(msg);  // the sequence advances; the code is not kept
      const int key = static_cast<int>(msg->wParam);
      const bool altDown = (msg->lParam & 0x20000000) != 0 || GetAsyncKeyState(VK_MENU) < 0;
      if (altDown && key >= 'A' && key <= 'Z' && OpenMenuBar(static_cast<char>(key))) return TRUE;
      if (toolMode && !*translate) PassThrough(msg, true, translate);
      break;
    }
    case WM_KEYDOWN: {
      const int key = static_cast<int>(msg->wParam);
      InputOrigin = kInputKey;
      if (IsSkinnedWindowKey(msg)) *translate = false;
      KeyIsDown = 1;
      if ((msg->lParam & kKeyRepeatBit) == 0) {
        KeyRepeatState = 0;
      } else if (KeyRepeatState == 0) {
        KeyRepeatState = 1;
      }
      // A key-down seen twice (same time stamp) is translated once.
      if (msg->time != LastKeyMessageTime) {
        PreviousTapCode = LastTapCode;
        LastTapCode = Translate(msg);
        if (LastTapCode == kMemoryOverviewTaps) {
          LastKeyMessageTime = msg->time;
          if (Hooks().postCommand) Hooks().postCommand(kCmdMemoryOverview);
          return TRUE;
        }
      }
      LastKeyMessageTime = msg->time;
      RackMenuKey = -1;
      // A held space bar plays or stops once: its auto-repeats find the
      // repeat state set and pass by.
      if (key == VK_SPACE && (RackWindowExists() || toolMode) && KeyRepeatState == 0) {
        ToggleSpace();
        return TRUE;
      }
      if ((key == VK_RETURN || key == VK_ESCAPE) && RackWindowExists() && KeyRepeatState == 0 &&
          !KeysBelongToAModalDialog(msg->hwnd)) {
        PostRackCommand(key == VK_RETURN ? 40855 : 40854);
        return TRUE;
      }
      if (toolMode && !*translate) PassThrough(msg, false, translate);
      // Typing into the view's inline edit: the keys are the edit's, only
      // Enter and Escape still reach the accelerators.
      if (key != VK_RETURN && key != VK_ESCAPE && IsEditWindow(msg->hwnd) && Hooks().inlineEditOpen &&
          Hooks().inlineEditOpen()) {
        *translate = false;
      }
      if (key == VK_ESCAPE && (RuntimeFlags.load() & kRuntimePendingMouseMode) != 0) {
        SetRuntimeFlag(kRuntimePendingMouseMode, false);
        if (Hooks().endPendingMouseMode) Hooks().endPendingMouseMode();
      }
      SteerScrub(msg);
      break;
    }
    case WM_CHAR:
      // Text typed into a skinned window's edit (a value over the console's
      // value box) is the edit's: a character bound as a shortcut, such as
      // "-", would never reach it.
      if (IsSkinnedWindowKey(msg) && IsEditWindow(msg->hwnd)) *translate = false;
      break;
    case WM_KEYUP: {
      static DWORD lastKeyUpTime = 0;
      if (IsSkinnedWindowKey(msg)) *translate = false;
      KeyIsDown = 0;
      KeyRepeatState = KeyRepeatState == 2 ? -2 : 0;
      if (msg->time != lastKeyUpTime) {
        PreviousTapCode = LastTapCode;
        LastTapCode = Translate(msg);
      }
      lastKeyUpTime = msg->time;
      if (Hooks().startDeferredPlayback) Hooks().startDeferredPlayback();
      SteerScrub(msg);
      break;
    }
    default:
      break;
  }
  return FALSE;
}

bool MayEndIdle(const MSG* msg) {
  switch (msg->message) {
    case WM_PAINT:
    case WM_SETCURSOR:
    case WM_NCHITTEST:
    case WM_TIMER:
    case 955:
    case 956:
    case 957:
    case 960:
    case 963:
      return false;
    default:
      return msg->message < WM_USER;
  }
}

}  // namespace rx
