/*
 * Moves a settings struct to and from one section of a profile file through a single table that
 * pairs each key name with a member pointer, so reading and writing walk the same keys in the same
 * order. Reading starts from the struct's defaults and replaces them field by field; writing
 * gathers all values as decimal text and hands them over in one call.
 */
#include "effects/restoration/offline_denoise_setup.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/profile.h"

namespace {

const char kSection[] = "Denoising";

// The integer part of the key's text; a text that is no number reads 0, a
// missing key the default.
int ReadInt(const std::string& file, const char* key, int def) {
  // Tells a key that is absent from one whose text is empty or no number.
  const std::string missing = "\x01";
  const std::string text = rx::platform::GetProfileString(file, kSection, key, missing);
  if (text == missing) return def;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  // Where long has 64 bits, 3000000000 becomes 2147483647. The lower bound is -2147483647, so the
  // smallest int never comes out.
  return v > 2147483647L ? 2147483647 : v < -2147483647L ? -2147483647 : static_cast<int>(v);
}

struct Key {
  const char* name;
  int OfflineDenoiseSetup::*field;
};
constexpr Key kKeys[] = {
    {"Presaudio", &OfflineDenoiseSetup::audioType},   {"Presnoise", &OfflineDenoiseSetup::noiseType},
    {"Precision", &OfflineDenoiseSetup::precision},   {"StrengthFine", &OfflineDenoiseSetup::strengthFine},
    {"Strength", &OfflineDenoiseSetup::strength},     {"Stren", &OfflineDenoiseSetup::strengthLevel},
    {"Res", &OfflineDenoiseSetup::resolution},        {"Attack", &OfflineDenoiseSetup::attack},
    {"Release", &OfflineDenoiseSetup::release},       {"Smooth", &OfflineDenoiseSetup::smooth},
    {"MixVel50", &OfflineDenoiseSetup::mix},          {"Histo", &OfflineDenoiseSetup::drawMode},
    {"Scalex", &OfflineDenoiseSetup::freqScale},      {"Scaley", &OfflineDenoiseSetup::levelScale},
};

}  // namespace

OfflineDenoiseSetup ReadOfflineDenoiseSetup(const std::string& file) {
  OfflineDenoiseSetup s;
  // The field still holds its default here and passes it on as the answer for an absent key.
  for (const Key& k : kKeys) s.*k.field = ReadInt(file, k.name, s.*k.field);
  const std::string missing = "\x01";
  // Must follow the loop: with MixVel50=70 and any "Mix" in the file, the 70 just read gives way
  // to 40.
  if (rx::platform::GetProfileString(file, kSection, "Mix", missing) != missing) s.mix = 40;
  return s;
}

bool WriteOfflineDenoiseSetup(const std::string& file, const OfflineDenoiseSetup& setup) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const Key& k : kKeys) values.emplace_back(k.name, std::to_string(setup.*k.field));
  return rx::platform::WriteProfileStrings(file, kSection, values);
}

int OfflineDenoiseFftSize(int resolution) {
  switch (resolution) {
    case 1: return 2048;
    case 2: return 4096;
    case 3: return 8192;
    default: return 0;
  }
}
