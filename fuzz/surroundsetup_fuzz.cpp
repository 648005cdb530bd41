// Any bytes as a surround set-up file (".sur"), loaded into a set-up over
// the default speaker layout as the panner's Load does: the modes stay in
// range, matrix volumes are not negative, the gains of what was read can
// be computed, and what a save of it writes loads again to the same modes
// and speaker flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/mixing/surround_setup.h"
#include "io/surround/surround_file.h"
#include "io/surround/surround_gains.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::SpeakerLayout layout;
  rx::InitSpeakerLayout(&layout, nullptr);
  rx::platform::IniFile ini;
  ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  rx::SurroundSetup setup;
  rx::InitSurroundSetup(&setup);
  rx::LoadSurroundSetup(layout, ini, &setup);
  if (setup.pannerMode < 0 || setup.pannerMode > 3) std::abort();
  if (setup.sourceMode < 0 || setup.sourceMode > 5) std::abort();
  for (int i = 0; i < rx::kMaxSpeakers; ++i) {
    if (setup.matrixVolume[i][0] < 0.0f || setup.matrixVolume[i][1] < 0.0f) std::abort();
  }
  for (const int flags : {0, rx::kGainsFold | rx::kGainsPanLawBoost | rx::kGainsRearPlus3dB}) {
    rx::SurroundGains gains{};
    rx::SurroundGainDisplay shown{};
    rx::DistanceCurve curve;
    shown.curve = &curve;
    rx::ComputeSurroundGains(layout, setup, flags, &gains, &shown);
  }
  rx::platform::IniFile saved;
  rx::StoreSurroundSetup(layout, setup, &saved);
  rx::platform::IniFile again;
  again.Parse(saved.Serialize());
  rx::SurroundSetup back;
  rx::InitSurroundSetup(&back);
  rx::LoadSurroundSetup(layout, again, &back);
  if (back.pannerMode != setup.pannerMode || back.sourceMode != setup.sourceMode) std::abort();
  if (back.trackFlags != setup.trackFlags || back.lfeOn != setup.lfeOn) std::abort();
  for (int i = 0; i < rx::GetSpeakerCount(&layout); ++i) {
    if (back.channelFlags[i] != setup.channelFlags[i]) std::abort();
  }
  return 0;
}
