#include "engine/core/play_lock_within.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

namespace {

// The thread that kept a lock through a whole wait, per lock (-1: none).
std::atomic<int64_t> g_hungPlay{-1};

constexpr int kSpinMs = 200;

template <ProgramLock kWhich>
bool TakeWithin(std::chrono::steady_clock::time_point until, std::atomic<int64_t>& hung) {
  const int64_t kept = hung.load();
  if (kept >= 0 && GetLockSnapshot(kWhich).owner == kept) {
    until = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPlugInHungWaitMs));
  }
  const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSpinMs);
  for (;;) {
    // Never blocks: a wait that blocked could not end at the limit.
    if (SingleLockGuard<kWhich>::Lock(LockWait::kNever)) {
      hung.store(-1);
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) {
      hung.store(GetLockSnapshot(kWhich).owner);
      return false;
    }
    // A playing thread that mixes block after block lets the lock go only
    // for a moment between two: looked for closely at first, then at ease.
    if (now < spinUntil) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

PlayLockWithin::PlayLockWithin(int ms) {
  held_ = TakeWithin<ProgramLock::kPlayLock>(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                                             g_hungPlay);
}

PlayLockWithin::~PlayLockWithin() {
  if (held_) PlayLock::Unlock();
}

PlayLocksWithin::PlayLocksWithin(int ms) {
  // The playing plug-ins are asked first: a hung one keeps the play lock
  // (and the refill's lock around it) for good. When they answer, both are
  // taken in their order with the usual waits: a refill that mixes buffer
  // after buffer lets the play-buffer lock go only for an instant, which a
  // poll would seldom meet, while a waiting request is let in.
  if (!TakeWithin<ProgramLock::kPlayLock>(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                                          g_hungPlay)) {
    return;
  }
  PlayLock::Unlock();
  buffer_ = PlayBufferLock::Lock(LockWait::kRetry);
  if (buffer_) play_ = PlayLock::Lock(LockWait::kRetry);
  if (buffer_ && !play_) {
    PlayBufferLock::Unlock();
    buffer_ = false;
  }
}

PlayLocksWithin::~PlayLocksWithin() {
  if (play_) PlayLock::Unlock();
  if (buffer_) PlayBufferLock::Unlock();
}

void TellPlugInsDoNotAnswer() { TellPlugInsDoNotAnswer("the chain is left as it is"); }

void TellPlugInsDoNotAnswer(const std::string& left) {
  const std::string text = "The playing plug-ins do not answer: " + left +
                           ". Stop the playback and try again; a plug-in that still does not answer has hung, and "
                           "the project should be saved and the program started again.";
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace rx
