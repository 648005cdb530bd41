#include "shell/services/cm_sync_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/win/interprog.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"
#include "platform/base/folders.h"

namespace rx {
namespace {

constexpr const char* kCmOpenName = "CmOpenMessage";
constexpr const char* kCmCloseName = "CmCloseMessage";

struct PeerWindow {
  HWND window;
  int id;  // in the CmSync peer table
};

struct SyncWindowState {
  bool registered = false;
  HWND own = nullptr;
  uint32_t ownKind = 0;
  UINT open = 0, close = 0, sync = 0;
  // Set while a received CmSync message is handled, so that what it causes
  // is not sent back.
  bool handling = false;
  std::vector<PeerWindow> peers;  // in announcement order
};

SyncWindowState& S() {
  static SyncWindowState s;
  return s;
}

void Forget(HWND window) {
  auto& peers = S().peers;
  for (auto it = peers.begin(); it != peers.end();) {
    if (it->window == window) {
      UnregisterCmSyncPeer(it->id);
      it = peers.erase(it);
    } else {
      ++it;
    }
  }
}

LRESULT OnOpen(WPARAM kind, LPARAM lParam) {
  SyncWindowState& s = S();
  const HWND window = reinterpret_cast<HWND>(lParam);
  // A number that is no window (of this program or, as a stand-in, of
  // another) would hold a place in the table for good: no goodbye comes.
  if (!window || !IsWindow(window) || window == s.own || kind == s.ownKind) return 1;
  if (std::any_of(s.peers.begin(), s.peers.end(), [window](const PeerWindow& p) { return p.window == window; }))
    return 1;
  const UINT sync = s.sync;
  // A peer that is gone answers nothing; its entry stays until its goodbye.
  const int id = RegisterCmSyncPeer(static_cast<uint32_t>(kind), false, [window, sync](int code, const std::string& text) {
    if (!IsWindow(window) || S().handling) return false;
    if (text.empty()) SendMessage(window, sync, static_cast<WPARAM>(code), 0);
    else rx::ui::win::SendTextMessage(window, sync, static_cast<WPARAM>(code), text.c_str());
    return true;
  });
  if (id == 0) return 1;  // the table is full
  s.peers.push_back(PeerWindow{window, id});
  SendMessage(window, s.open, s.ownKind, reinterpret_cast<LPARAM>(s.own));
  return 1;
}

LRESULT OnSync(WPARAM code, LPARAM value) {
  SyncWindowState& s = S();
  if (!IsCmSyncEnabled() || s.handling) return 0;
  s.handling = true;
  // Paths arrive as texts; a value that is no text is never read as one.
  const char* text = rx::ui::win::TextArgument(value);
  CmSyncReceived(0, static_cast<int>(code), text ? std::string(text) : std::string());
  s.handling = false;
  return 1;
}

}  // namespace

uint32_t OwnSyncKind() { return platform::ProgramStem() == "melodrom" ? kSyncKindMelodrom : kSyncKindRestorix; }

void SyncRegisterMessages(HWND mainWindow, uint32_t ownKind) {
  if (!(RuntimeFlags.load() & kRuntimeSyncMessages) || !mainWindow) return;
  SyncWindowState& s = S();
  s.open = RegisterWindowMessage(kCmOpenName);
  s.close = RegisterWindowMessage(kCmCloseName);
  s.sync = RegisterWindowMessage(kCmSyncMessageName);
  // The announcing window travels as lParam and arrives as a window of ours.
  rx::ui::win::SetWindowArguments(kCmOpenName, false, true);
  rx::ui::win::SetWindowArguments(kCmCloseName, false, true);
  s.own = mainWindow;
  s.ownKind = ownKind;
  s.registered = true;
  PostMessage(HWND_BROADCAST, s.open, ownKind, reinterpret_cast<LPARAM>(mainWindow));
}

void SyncBroadcastClose() {
  SyncWindowState& s = S();
  if (!s.registered) return;
  PostMessage(HWND_BROADCAST, s.close, s.ownKind, reinterpret_cast<LPARAM>(s.own));
  for (const PeerWindow& p : s.peers) UnregisterCmSyncPeer(p.id);
  s = SyncWindowState{};
}

void DropGoneSyncPeers() {
  std::vector<HWND> gone;
  for (const PeerWindow& p : S().peers) {
    // A window of another program stays a window until a message to it
    // finds that program gone; the null message does nothing where it
    // arrives.
    if (IsWindow(p.window)) (void)PostMessage(p.window, WM_NULL, 0, 0);
    if (!IsWindow(p.window)) gone.push_back(p.window);
  }
  for (HWND window : gone) Forget(window);
}

bool HandleSyncWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  SyncWindowState& s = S();
  if (!s.registered || msg == 0) return false;
  if (msg == s.open) {
    *result = OnOpen(wParam, lParam);
  } else if (msg == s.close) {
    Forget(reinterpret_cast<HWND>(lParam));
    *result = 1;
  } else if (msg == s.sync) {
    *result = OnSync(wParam, lParam);
  } else {
    return false;
  }
  return true;
}

}  // namespace rx
