// Any bytes as a declipper preset (".dcl") read into the offline
// declipper's settings: every value stays within the range its edit offers
// and the clip level is a level.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/dsp/declip_offline.h"
#include "effectui/dynamics/declip_dialog.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.dcl";
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  ReadDeclipPreset(path);
  const OfflineDeclipSettings s = GetOfflineDeclipSettings();
  if (s.confirmSamples < 1 || s.confirmSamples > 30 || s.endWindow < 1 || s.endWindow > 10) std::abort();
  if (!std::isfinite(s.clipLevelDb) || s.clipLevelDb < -100.0f || s.clipLevelDb > 100.0f) std::abort();
  return 0;
}
