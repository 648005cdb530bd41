#pragma once
// The window side of the sync messages with the user's other programs of
// the suite: at start the main window registers "CmOpenMessage",
// "CmCloseMessage" and "CmSyncMessage" and announces itself to every
// program; each program that announces itself (or answers the
// announcement) becomes a CmSync peer, reached by sends to its main
// window; at exit the main window says goodbye. UI thread only.
#include <cstdint>

#include "platform/ui/win/winapi.h"

namespace rx {

// Who announces itself (wParam of the open and close messages).
inline constexpr uint32_t kSyncKindMelodrom = 1;
inline constexpr uint32_t kSyncKindRestorix = 2;

// The kind this program announces: melodrom's when the running program is
// melodrom, else restorix's.
[[nodiscard]] uint32_t OwnSyncKind();

// Registers the three messages and broadcasts the announcement of
// `mainWindow`; does nothing unless RuntimeFlags has kRuntimeSyncMessages.
void SyncRegisterMessages(HWND mainWindow, uint32_t ownKind);
// Broadcasts the goodbye and forgets every peer window.
void SyncBroadcastClose();
// Forgets the peers whose program ended without its goodbye (killed or
// crashed): each is knocked on, and one whose window is gone leaves the
// peer table as a goodbye would. A knock is a post and never waits for a
// peer that hangs.
void DropGoneSyncPeers();

// The main window's handler of the three registered messages: true when
// `msg` is one of them (`result` gets the answer).
bool HandleSyncWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace rx
