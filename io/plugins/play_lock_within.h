#pragma once
// The play lock taken within a time limit. The playing thread holds the
// play lock while the plug-ins process a block; a plug-in that hangs in its
// processing keeps it for good, and a step of the user-interface thread
// must then give up instead of freezing the program with it.
// Any thread.
#include "engine/core/locks.h"

namespace rx {

// How long a user-interface step waits for the playing plug-ins.
inline constexpr int kPlugInWaitMs = 2000;

class PlayLockWithin {
 public:
  // Polls for the lock for at most `ms` milliseconds (0: one try).
  explicit PlayLockWithin(int ms);
  ~PlayLockWithin();
  PlayLockWithin(const PlayLockWithin&) = delete;
  PlayLockWithin& operator=(const PlayLockWithin&) = delete;
  [[nodiscard]] bool Held() const { return held_; }

 private:
  bool held_ = false;
};

// Tells the user that the playing plug-ins do not answer and the chain was
// left as it is.
void TellPlugInsDoNotAnswer();

}  // namespace rx
