// Any bytes as a multiband stereo enhancer preset (".ste") read into a
// running effect: every value it sets stays within its parameter's range,
// and the output stage, which a preset does not hold, keeps its values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/enhancers/multiband_enhancer.h"
#include "effects/framework/effect_factory.h"
#include "effectui/dynamics/enhancer_values.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.ste";
  static CMultibandEnhancer* effect = [] {
    auto* e = dynamic_cast<CMultibandEnhancer*>(CreateAudioEffect(235, nullptr, 0));
    if (e == nullptr || e->CreateEngineInterface() < 0) std::abort();
    e->Interface()->Engine()->SetEffectReference(kRefEnhancer, e);
    return e;
  }();
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  CDSPParamBridge* bridge = effect->Interface()->Engine()->Bridge();
  float before[6];
  for (int i = 0; i < 6; ++i) before[i] = bridge->GetEnhancerParameter(enhancer_ids::kOutputStage[i]);
  ReadEnhancerPreset(effect->Interface()->Engine(), path);
  for (int id = 1; id <= 22; ++id) {
    if (id == 18 || id == 19) continue;
    float mn = 0, mx = 0;
    const float v = bridge->GetEnhancerParameter(id, &mn, &mx);
    if (!std::isfinite(v) || v < mn || v > mx) std::abort();
  }
  for (int i = 0; i < 6; ++i)
    if (bridge->GetEnhancerParameter(enhancer_ids::kOutputStage[i]) != before[i]) std::abort();
  return 0;
}
