#pragma once
// What the main frame refuses before it routes a command: while recording,
// the 76 commands that would disturb the recording (loading, saving,
// exporting, burning, batch work, the recent files); while the shortcut
// editor captures a key, every command, so that the key pressed there is
// not carried out. User-interface thread.
#include <functional>

class CCmdUI;

namespace rx {

// TRUE for one of the 76 refused ids; an update object given is disabled.
bool IsCommandBlockedWhileRecording(unsigned id, CCmdUI* update);

// The shortcut editor installs this while its key field waits for a key.
void SetKeyCaptureActive(std::function<bool()> active);
[[nodiscard]] bool IsKeyCaptureActive();

}  // namespace rx
