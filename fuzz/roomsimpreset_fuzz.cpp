// Any bytes as a room simulator preset (".rms" / ".rsp") read into the
// room settings: the five room parameters stay within their bounds, the
// values a preset does not set stay as they were, and the response path it
// names is at most 256 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effectui/dialogs/roomsim_presets.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.rms";
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  RoomSimSettings s;
  s.gain = -7;
  s.dryShare = 33;
  roomsim::ReadRoomPresetKeys(path, &s);
  auto within = [](int v, int low, int high) { return v >= low && v <= high; };
  if (!within(s.diffuseDamping, 0, 100) || !within(s.highDamping, 0, 100) || !within(s.lowDamping, 0, 100) ||
      !within(s.length, 5, 100) || !within(s.firstReflections, 0, 100))
    std::abort();
  if (s.gain != -7 || s.dryShare != 33 || s.levelDisplay != 1 || s.quality != 1) std::abort();
  if (roomsim::PresetResponsePath(path).size() > 256) std::abort();
  return 0;
}
