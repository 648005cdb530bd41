#pragma once
// A wake that one thread sleeps on and any thread gives without a lock, a
// wait or an allocation: for a thread that may not wait (the audio
// callback, the recording thread) to tell a helper thread that there is
// work. It is an event descriptor, which counts the wakes, so a wake given
// while nobody sleeps ends the next sleep at once and none is lost (a
// condition variable would need its mutex in the waker for that).
//
//   WakeEvent wake;
//   // audio thread:  Push(x); wake.Wake();
//   // helper thread: while (!Pop(&x)) wake.Sleep(std::chrono::milliseconds(20));
#include <chrono>

namespace rx::platform {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // Any thread; never blocks, allocates or locks.
  void Wake();

  // The sleeping thread only. Returns at a wake (taking every wake given so
  // far) or once `limit` has passed; a negative limit has none. Without a
  // descriptor (the system refused one) it sleeps the limit, or 20 ms when
  // there is none, so that a caller that looks for work in a loop still
  // finds it.
  void Sleep(std::chrono::nanoseconds limit);
  static constexpr std::chrono::nanoseconds kNoLimit{-1};

 private:
  int fd_ = -1;
};

}  // namespace rx::platform
