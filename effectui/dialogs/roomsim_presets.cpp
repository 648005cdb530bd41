/*
 * Carries the simulator's values between its settings, the plain set the dialog compares, and the
 * preset files. Writing stores all nine values, while reading back takes the five room parameters
 * and leaves the rest of the settings alone. The response path goes through functions of its own.
 */
#include "effectui/dialogs/roomsim_presets.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/edit_presetmenu.h"
#include "platform/base/profile.h"

namespace pf = rx::platform;

namespace roomsim {

// Must list the same fields as PutValues; one missing on either side would be lost on the way
// through RoomValues.
RoomValues ValuesOf(const RoomSimSettings& s) {
  RoomValues v;
  v.gain = s.gain;
  v.dryShare = s.dryShare;
  v.diffuseDamping = s.diffuseDamping;
  v.highDamping = s.highDamping;
  v.lowDamping = s.lowDamping;
  v.length = s.length;
  v.firstReflections = s.firstReflections;
  v.levelDisplay = s.levelDisplay;
  v.quality = s.quality;
  return v;
}

void PutValues(const RoomValues& v, RoomSimSettings* s) {
  // The gain is narrowed to 16 bits, so values from -32768 to 32767 come through unchanged.
  s->gain = static_cast<int16_t>(v.gain);
  s->dryShare = v.dryShare;
  s->diffuseDamping = v.diffuseDamping;
  s->highDamping = v.highDamping;
  s->lowDamping = v.lowDamping;
  s->length = v.length;
  s->firstReflections = v.firstReflections;
  s->levelDisplay = v.levelDisplay;
  s->quality = v.quality;
}

std::string PresetFolder() {
  const std::string folder = rx::GetPresetFolder("RoomSim");
  std::error_code ec;
  // With the error code, a folder that cannot be made raises no exception; the path is returned
  // all the same.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

void ReadRoomPresetKeys(const std::string& file, RoomSimSettings* s) {
  auto key = [&file](const char* name, int low, int high) {
    // The default of 100 lies within the ranges used below, so a missing key passes the clamp
    // unchanged.
    return std::clamp(pf::GetProfileInt(file, kSection, name, 100), low, high);
  };
  s->diffuseDamping = key("diffusdamp", 0, 100);
  s->highDamping = key("highfreqdamp", 0, 100);
  s->lowDamping = key("lowfreqdamp", 0, 100);
  // The key is spelt so in every file the simulator ever wrote.
  s->length = key("lenght", 5, 100);
  s->firstReflections = key("frefl", 0, 100);
}

bool WriteRoomPreset(const std::string& file, const RoomSimSettings& s, const std::string& responsePath) {
  auto n = [](long v) { return std::to_string(v); };
  std::vector<std::pair<std::string, std::string>> keys = {
      {"db", n(s.gain)},
      {"orig", n(s.dryShare)},
      {"diffusdamp", n(s.diffuseDamping)},
      {"highfreqdamp", n(s.highDamping)},
      {"lowfreqdamp", n(s.lowDamping)},
      {"lenght", n(s.length)},
      {"frefl", n(s.firstReflections)},
      {"dBlinvslog", n(s.levelDisplay)},
      {"Quality", n(s.quality)},
  };
  // Without a path the key is left out of the list, as for a parameter preset.
  if (!responsePath.empty()) keys.emplace_back(kResponseKey, responsePath);
  return pf::WriteProfileStrings(file, kSection, keys);
}

std::string PresetResponsePath(const std::string& file) {
  // Callers must test for "0", not for an empty text, to learn that a file without the key names
  // no response.
  std::string path = pf::GetProfileString(file, kSection, kResponseKey, "0");
  if (path.size() > 256) path.resize(256);
  return path;
}

bool StorePresetResponsePath(const std::string& file, const std::string& path) {
  return pf::WriteProfileString(file, kSection, kResponseKey, path);
}

PresetMemory& GetPresetMemory() {
  // One instance for the whole run, so what one dialog leaves here is found by the next.
  static PresetMemory memory;
  return memory;
}

}  // namespace roomsim
