// Any bytes as the scrub settings file ("scrub.ini" in the settings
// folder): read into the scrub state twice, which must give the same
// values; keys that do not parse keep their defaults.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/playback/mouse_scrub.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace {

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)rx::fuzz::InputFolder();  // the private settings folder of this run
  rx::platform::EnsureSettingsFolder();
  if (!rx::fuzz::WriteInputFile(rx::ScrubSettingsPath(), rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  rx::MouseScrubState first, second;
  rx::ReadScrubSettings(&first);
  rx::platform::ClearProfileCache();
  rx::ReadScrubSettings(&second);
  if (first.controllerTimeoutMs != second.controllerTimeoutMs ||
      first.controllerRestartMs != second.controllerRestartMs || first.smoothSteps != second.smoothSteps ||
      !Same(first.speedThresholdUp, second.speedThresholdUp) ||
      !Same(first.speedThresholdDown, second.speedThresholdDown) ||
      first.positionResetOnCursorKeyUp != second.positionResetOnCursorKeyUp ||
      first.resampleAlgorithm != second.resampleAlgorithm) {
    std::abort();
  }
  return 0;
}
