#pragma once
// The layer's own message boxes and requesters: dialogs of the layer built
// from in-memory templates. Every one asks the dialog answerer first (see
// platform/ui/bridge/qt_user_bridge.h), so that tests never block; without
// one it runs modally. No Qt here.
#include <cstdint>
#include <string>

#include "platform/base/userbridge.h"
#include "platform/ui/wintypes.h"

namespace rx::ui::dlg {

// The id of the button that ended the box; 0 when it could not be shown.
// An empty title uses the program's name.
int LayerMessageBox(HWND owner, const std::string& text, const std::string& title, uint32_t flags);
// The caption index chosen (the cancel index on Esc or close); -1 when the
// request is unsupported or could not be shown. Sets showAgainChecked.
int LayerRequester(HWND owner, rx::platform::RequesterRequest& request);

// Control ids of the layer's message box and requester windows.
inline constexpr int kMessageTextId = 0xFFFF;
inline constexpr int kMessageIconId = 20;
inline constexpr int kShowAgainId = 1001;
inline constexpr int kRequesterButtonBase = 1100;  // + caption index

}  // namespace rx::ui::dlg

// The framework's message box: text from a string, or from a string-table id.
int AfxMessageBox(const char* text, unsigned int type = 0, unsigned int helpId = 0);
int AfxMessageBox(unsigned int stringId, unsigned int type = 0, unsigned int helpId = 0);
int MessageBox(HWND owner, const char* text, const char* caption, unsigned int type);
