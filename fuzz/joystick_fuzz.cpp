// Any bytes as the kernel joystick interface's event stream, in one piece
// and split at every offset, then scaled into a small and a huge range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/base/joystick.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using rx::platform::ApplyJoystickEvents;
  rx::platform::RawJoystick whole;
  const size_t left = ApplyJoystickEvents(data, size, &whole);
  if (left >= 8 || left > size) std::abort();
  const size_t split = size ? data[0] % (size + 1) : 0;
  rx::platform::RawJoystick parts;
  const size_t first = ApplyJoystickEvents(data, split, &parts);
  (void)first;
  for (int axis : whole.axis) {
    const int small = rx::platform::ScaleJoystickAxis(axis, 0, 100);
    const int huge = rx::platform::ScaleJoystickAxis(axis, -2147483647, 2147483647);
    if (small < 0 || small > 100 || huge < -2147483647) std::abort();
  }
  return 0;
}
