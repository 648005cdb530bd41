#include "platform/dsp/fft_measuring.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dsp/real_fft.h"
#include "platform/dsp/shared_fft.h"

namespace rx::dsp {

namespace {

// The queue and the worker's state. Left in place at exit: the worker is
// detached and may still be waiting for a measuring process then.
struct Measuring {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<int> queue;
  bool asked[kMaxFFTOrder + 1] = {};
  bool working = false;
  bool ending = false;  // the program's exit has begun: nothing more is written
};

Measuring& State() {
  static auto* state = new Measuring;
  return *state;
}

void Work() {
  Measuring& m = State();
  std::unique_lock<std::mutex> lock(m.lock);
  while (!m.queue.empty() && !m.ending) {
    const int order = m.queue.front();
    lock.unlock();
    const bool found = MeasureFFTPlansApart(order);
    lock.lock();
    if (found && !m.ending) {
      lock.unlock();
      KeepMeasuredFFTWisdom();
      lock.lock();
    }
    m.queue.pop_front();
    m.changed.notify_all();
  }
  m.working = false;
  m.changed.notify_all();
}

}  // namespace

void RequestMeasuredFFTPlans(int order) {
  if (order < 0 || order > kMaxFFTOrder) return;
  Measuring& m = State();
  {
    std::lock_guard<std::mutex> lock(m.lock);
    if (m.asked[order] || m.ending) return;
    m.asked[order] = true;
  }
  if (MeasuredFFTPlansKnown(order)) return;
  std::lock_guard<std::mutex> lock(m.lock);
  m.queue.push_back(order);
  if (m.working) return;
  m.working = true;
  static const bool registered = [] {
    // The kept file's name and the planner go with the statics at exit.
    return std::atexit([] {
      std::lock_guard<std::mutex> ending(State().lock);
      State().ending = true;
    }) == 0;
  }();
  (void)registered;
  try {
    std::thread(Work).detach();
  } catch (...) {
    // No thread: the sizes keep their estimated plans.
    m.queue.clear();
    m.working = false;
  }
}

bool AwaitMeasuredFFTPlans(int order, int timeoutMs) {
  if (order < 0 || order > kMaxFFTOrder) return false;
  Measuring& m = State();
  {
    std::unique_lock<std::mutex> lock(m.lock);
    m.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (int queued : m.queue)
        if (queued == order) return false;
      return true;
    });
  }
  return MeasuredFFTPlansKnown(order);
}

}  // namespace rx::dsp
