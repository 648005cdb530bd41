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

}  // namespace rx::progresstest
