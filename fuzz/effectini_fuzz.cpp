// Any bytes as an effect's settings or preset file: float parameters from
// "P" keys and buffer parameters from "B" keys with their text, hexadecimal
// and zlib-packed hexadecimal data lines, for the plain section and for
// several groups.
#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/framework/audio_effect.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

namespace {

// The parameters the readers know: two floats, one hidden, a float curve,
// binary data and a short text.
class SettingsEffect : public CAudioEffect {
 public:
  SettingsEffect() : CAudioEffect(0, 0x3, nullptr) {
    SetEffectIdField(24);
    AddParameter(0, "gain", 0.0f, 10.0f, 1.0f, 0);
    AddParameter(1, "frequency", 20.0f, 20000.0f, 1000.0f, 0);
    AddParameter(2, "meter", -1.0f, 10.0f, -1.0f, 0x1);
    const float curve[] = {0.0f, 0.5f, 1.0f};
    AddBufferParameter(4, "curve", 3, curve, 3, 0);
    AddStringParameter(5, "curve data", 100, nullptr, 0, 0);
    AddStringParameter(6, "label", 8, "abc", 4, 0x8);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = rx::fuzz::InputFolder() + "effect.ini";
  if (!rx::fuzz::WriteInputFile(file, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  SettingsEffect effect;
  for (int group : {-1, 0, 1, 5}) (void)effect.LoadFromIni(file.c_str(), group);
  rx::platform::ClearProfileCache();
  return 0;
}
