// Any bytes as the program ini's crossfade sections: the seven presets
// read from them stay usable (a preset index gives a record, lengths in
// samples come out of any stored time) and write back readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"
#include "engine/edit/crossfade_presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::platform::IniFile ini;
  ini.Parse(rx::fuzz::AsText(data, size));
  rx::ReadCrossfadePresets(ini);
  for (int i = -1; i <= 6; ++i) {
    const rx::CrossfadePreset* p = rx::GetCrossfadePreset(i);
    if (p == nullptr) std::abort();
    (void)rx::CrossfadeMsToSamples(p->time, 44100);
    (void)rx::CrossfadeMsToSamples(p->outTime, 192000);
  }
  if (rx::GetCrossfadePreset(7) != nullptr) std::abort();
  rx::platform::IniFile out;
  rx::WriteCrossfadePresets(out);
  const rx::CrossfadePreset written = rx::CrossfadePresets()[3];
  rx::ReadCrossfadePresets(out);
  if (rx::CrossfadePresets()[3].time != written.time || rx::CrossfadePresets()[3].shapeOut != written.shapeOut) {
    std::abort();
  }
  rx::CrossfadePresets()[0] = rx::CrossfadePreset{};
  rx::DeriveCrossfadePresets();
  return 0;
}
