/*
 * Tries the play lock without blocking, sleeps briefly and tries again until it is held or the
 * time is up, then gives it back at the end of the scope. Callers must ask Held() before they
 * touch what the lock guards.
 */
#include "io/plugins/play_lock_within.h"

#include <chrono>
#include <thread>

#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

PlayLockWithin::PlayLockWithin(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Never blocks: a wait that blocked could not end at the limit.
    held_ = PlayLock::Lock(LockWait::kNever);
    if (held_ || std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockSleepMs));
  }
}

PlayLockWithin::~PlayLockWithin() {
  // A wait that timed out took nothing, so it has nothing to give back.
  if (held_) PlayLock::Unlock();
}

void TellPlugInsDoNotAnswer() {
  (void)ShowMessageText(
      "The playing plug-ins do not answer: the chain is left as it is. Stop the playback and try again; a plug-in "
      "that still does not answer has hung, and the project should be saved and the program started again.",
      MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace rx
