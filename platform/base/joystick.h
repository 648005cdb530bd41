#pragma once
// The joystick of the point fields: one device read by polling, its axes
// scaled into the ranges the caller sets (the pixels of a plotting area).
// On Linux the device is the kernel's joystick interface (/dev/input/js0);
// tests install a scripted device through the factory hook.
//
// User-interface thread only (polled from a window timer).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rx::platform {

struct JoystickState {
  int x = 0;
  int y = 0;
  uint8_t button = 0;  // the first button: 0x80 while held
};

enum class JoystickRead { kOk, kLost, kFailed };

class JoystickDevice {
 public:
  virtual ~JoystickDevice() = default;
  // Takes the device for reading; false when it is gone.
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  // Axis readings from now on come scaled into these ranges.
  virtual void SetRanges(int xMin, int xMax, int yMin, int yMax) = 0;
  // kLost: the device must be acquired again before the next read.
  [[nodiscard]] virtual JoystickRead Read(JoystickState* out) = 0;
};

// The raw state of the kernel interface as its events report it.
struct RawJoystick {
  int axis[2] = {0, 0};  // -32767..32767
  bool button0 = false;
};
// Applies a run of 8-byte kernel joystick events (time, value, type,
// number); a partial event at the end is left for the next read and its
// size returned. Never reads past `size`.
size_t ApplyJoystickEvents(const uint8_t* data, size_t size, RawJoystick* state);
// An axis reading scaled into [min, max].
[[nodiscard]] int ScaleJoystickAxis(int value, int min, int max);

// The factory's device: null when there is none. A hook installed here
// (tests) replaces the system's device; an empty hook restores it.
using JoystickFactory = std::function<std::unique_ptr<JoystickDevice>()>;
void SetJoystickFactory(JoystickFactory factory);
[[nodiscard]] std::unique_ptr<JoystickDevice> OpenJoystick();
[[nodiscard]] std::unique_ptr<JoystickDevice> OpenLinuxJoystick(const std::string& path);

}  // namespace rx::platform
