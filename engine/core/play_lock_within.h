#pragma once
// The play locks taken within a time limit. The playing thread holds the
// play lock (and, in the device's refill, the play-buffer lock around it)
// while the plug-ins process a block; a plug-in that hangs in its
// processing keeps them for good, and a step of the user-interface thread
// must then give up instead of freezing the program with it.
//
// Once a wait has run out, the next ones find the same hang: while the lock
// is still held by the thread that kept it then, they wait only
// kPlugInHungWaitMs, so that closing a project with many plug-in tables
// does not take two seconds for each. The first wait that gets the lock
// ends this.
// Any thread.
#include <string>

#include "engine/core/locks.h"

namespace rx {

// How long a user-interface step waits for the playing plug-ins.
inline constexpr int kPlugInWaitMs = 2000;
// The wait while the thread that did not answer last time still keeps the
// lock: longer than any block holds it.
inline constexpr int kPlugInHungWaitMs = 100;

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

// The play-buffer lock, then the play lock (an arrangement edit that
// changes what the refill reads and the tables the plug-ins run, such as an
// undo step), once the playing plug-ins answered within the time limit: a
// hung one keeps the play lock, and then nothing is taken. Held() only when
// both are; nothing is held otherwise.
class PlayLocksWithin {
 public:
  explicit PlayLocksWithin(int ms);
  ~PlayLocksWithin();
  PlayLocksWithin(const PlayLocksWithin&) = delete;
  PlayLocksWithin& operator=(const PlayLocksWithin&) = delete;
  [[nodiscard]] bool Held() const { return buffer_ && play_; }

 private:
  bool buffer_ = false;
  bool play_ = false;
};

// Tells the user that the playing plug-ins do not answer and the chain was
// left as it is.
void TellPlugInsDoNotAnswer();
// The same for another step: `left` says what was left as it was ("the
// undo step was not taken").
void TellPlugInsDoNotAnswer(const std::string& left);

}  // namespace rx
