#include "shell/app/key_state.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "platform/ui/win/messages.h"
#include "shell/services/runtime.h"

namespace rx {

int AcceleratorsEnabled = 1;
uint32_t InputOrigin = 0;
int KeyIsDown = 0;
int KeyRepeatState = 0;
DWORD LastKeyMessageTime = 0;
int RackMenuKey = -1;
uint64_t ClickCount = 0;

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

BOOL FilterInputMessage(MSG* msg, bool* translate) {
  *translate = AcceleratorsEnabled != 0;
  const int modal = GetModalGuardKind();
  const bool toolMode = modal == kModalEffectRack || modal == kModalToolWindow;
  if (toolMode) *translate = false;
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
    case WM_SYSKEYDOWN:
      InputOrigin = kInputSystemKey;
      break;
    case WM_KEYDOWN: {
      const int key = static_cast<int>(msg->wParam);
      InputOrigin = kInputKey;
      KeyIsDown = 1;
      if ((msg->lParam & kKeyRepeatBit) == 0) {
        KeyRepeatState = 0;
      } else if (KeyRepeatState == 0) {
        KeyRepeatState = 1;
      }
      LastKeyMessageTime = msg->time;
      RackMenuKey = -1;
      // A held space bar plays or stops once: its auto-repeats find the
      // repeat state set and pass by.
      if (key == VK_SPACE && (RackWindowExists() || toolMode) && KeyRepeatState == 0) {
        ToggleSpace();
        return TRUE;
      }
      if ((key == VK_RETURN || key == VK_ESCAPE) && RackWindowExists() && KeyRepeatState == 0) {
        if (Hooks().postCommand) Hooks().postCommand(key == VK_RETURN ? 40855 : 40854);
        return TRUE;
      }
      break;
    }
    case WM_KEYUP:
      KeyIsDown = 0;
      KeyRepeatState = KeyRepeatState == 2 ? -2 : 0;
      if (Hooks().startDeferredPlayback) Hooks().startDeferredPlayback();
      break;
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
