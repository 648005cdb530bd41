#pragma once
// Marks the thread that refills a device's buffer for as long as it does:
// what it reads there (the disk cache's pages) it only tries to lock, and
// passes by as silence when another thread holds it. Every other reader of
// the same data (a mixdown, a saved view, the user-interface thread) waits
// for the lock and gets the data. Any thread; never allocates.
namespace rx {

namespace detail {
inline thread_local int t_deviceRefills = 0;
}

class DeviceRefillScope {
 public:
  DeviceRefillScope() { ++detail::t_deviceRefills; }
  ~DeviceRefillScope() { --detail::t_deviceRefills; }
  DeviceRefillScope(const DeviceRefillScope&) = delete;
  DeviceRefillScope& operator=(const DeviceRefillScope&) = delete;
};

// True inside a DeviceRefillScope on the calling thread.
[[nodiscard]] inline bool InDeviceRefill() { return detail::t_deviceRefills > 0; }

}  // namespace rx
