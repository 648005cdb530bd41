#pragma once
// The SMPTE time code generator: linear time code written into a new mono
// 16-bit wave project at half the full scale. User-interface thread.
#include <cstdint>
#include <string>

#include "effects/generators/smpte_ltc.h"
#include "engine/core/records.h"

struct SmpteGeneratorSettings {
  int32_t code = 25;  // frame-rate code
  rx::gen::SmpteTime start{};
  int32_t rate = 44100;
  float length = 600.0f * 44100.0f;  // frames (10 minutes)
};

SmpteGeneratorSettings& GetSmpteGeneratorSettings();

namespace rx::gen {

inline constexpr const char* kSmpteGeneratorName = "SMPTEGENERATOR";

// The code from the first frame of the project's first track, in blocks of
// one second. A rate of 0 or below counts as 44100 Hz. 1 done, 0 stopped by
// the user or a cursor failed.
int GenerateLtc(ProjektInfo* project, int64_t length, int32_t code, int32_t rate, const SmpteTime& start);

// A new project ("SMPTEGENERATOR" made unique with ".wav" in `folder`)
// holding the code. Null when it could not be made (said) or the user
// stopped it: then neither project nor file is left.
ProjektInfo* GenerateSmpteProject(const SmpteGeneratorSettings& settings, const std::string& folder);

}  // namespace rx::gen
