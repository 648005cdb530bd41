#pragma once
// A scripted user bridge whose Esc key is down for the next `presses` looks
// at the key, as when the user presses Esc during a long run.
#include <atomic>

#include "engine/storage/progress.h"
#include "platform/base/userbridge.h"

namespace rx::progresstest {

class EscBridge : public platform::ScriptedUserBridge {
 public:
  bool IsKeyDown(int key) const override { return key == kVkEscape && presses.fetch_sub(1) > 0; }
  mutable std::atomic<int> presses{0};
};

// Runs `run` on this thread with Esc pressed once while it runs, the abort
// query ("Abort the process ?") and its confirmation both answered with the
// first button; the bridge before is put back. What `run` gives.
template <class Run>
auto WithEscapeOnce(Run&& run) {
  EscBridge esc;
  esc.SetUiThreadToCurrent();
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  esc.QueueRequesterAnswer(1);
  esc.QueueRequesterAnswer(1);
  esc.presses = 1;
  auto result = run();
  platform::SetUserBridge(old);
  return result;
}

}  // namespace rx::progresstest
