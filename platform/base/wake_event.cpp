/*
 * Keeps the count of wakes in a kernel eventfd: a wake adds one, and a sleep polls until the count
 * is above zero, then reads it back to zero.
 */
#include "platform/base/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace rx::platform {

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeEvent::Wake() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // Full only after 2^64 - 2 wakes nobody took: a wake is never lost.
  (void)!::write(fd_, &one, sizeof one);
}

void WakeEvent::Sleep(std::chrono::nanoseconds limit) {
  if (fd_ < 0) {
    std::this_thread::sleep_for(limit.count() >= 0 ? limit : std::chrono::milliseconds(20));
    return;
  }
  // Returns before the poll, so wakes already given stay counted for the next sleep.
  if (limit.count() == 0) return;
  const long long ns = limit.count();
  // 1500000000 ns becomes 1 s and 500000000 ns.
  const timespec span{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  pollfd fd{fd_, POLLIN, 0};
  if (::ppoll(&fd, 1, ns > 0 ? &span : nullptr, nullptr) > 0) {
    uint64_t wakes = 0;
    (void)!::read(fd_, &wakes, sizeof wakes);
  }
}

}  // namespace rx::platform
