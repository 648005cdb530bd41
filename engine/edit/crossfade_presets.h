#pragma once
// The seven crossfade presets of the program settings: record 0 is the
// user's "CrossFade" section, records 1 to 6 follow from it at start (or
// come from their own "CrossFade01".."CrossFade06" sections when the ini
// has them). The automatic crossfades of arrangement edits read them.
// User-interface thread.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace rx::platform {
class IniFile;
}

namespace rx {

struct CrossfadePreset {
  int32_t time = 35;          // "CrossFadeTime", ms: the fade-in
  int32_t outTime = 35;       // "CrossFadeOutTime", ms: the fade-out
  int32_t offset = 0;         // "CrossFadeOffset"
  int16_t shapeIn = 0;        // "CrossFadeLinLogIn"
  int16_t shapeOut = 0;       // "CrossFadeLinLogOut"
  uint32_t inFlags = 0;       // "CrossFadeInFlags": 1 second default curve, 2 stored envelope
  uint32_t outFlags = 0;      // "CrossFadeOutFlags"
  uint32_t flags = 0;         // "CrossFadeFlags": bit 0 goes into object flag 0x80000000
  float inRatio = 0.0f;       // "InRatio"
  float outRatio = 0.0f;      // "OutRatio"
  char inCurve[31] = {};      // "CrossFadeInCurveFile"
  char outCurve[31] = {};     // "CrossFadeOutCurveFile"
  // The stored curve envelopes: (position, value) points.
  std::vector<std::pair<int64_t, float>> inEnvelope;
  std::vector<std::pair<int64_t, float>> outEnvelope;
  int32_t trackNumber = 0;    // "TrackNumber"
  int32_t trackOffset = 0;    // "TrackOffset"
};

inline constexpr int kCrossfadePresetCount = 7;
inline constexpr int kCrossfadePresetCut = 4;  // the preset of flat cuts

std::array<CrossfadePreset, kCrossfadePresetCount>& CrossfadePresets();
// The record of a preset index: below 0 record 4, above 6 none (null).
const CrossfadePreset* GetCrossfadePreset(int index);
// Records 1 to 6 made from record 0: 1 and 2 with doubled times; 4 with
// shapes 0 and bit 0 of its three flag words cleared; 5 with 10000 ms and
// shapes 100; 6 with 1000 ms and shapes 120.
void DeriveCrossfadePresets();
// Reads record 0 from "CrossFade" (defaults above; "CrossFadeOutTime"
// defaults to "CrossFadeTime"), derives 1 to 6, then reads any record that
// has a "CrossFade%02d" section of its own over its derived values.
void ReadCrossfadePresets(const platform::IniFile& ini);
void WriteCrossfadePresets(platform::IniFile& ini);
// A preset length in samples: ms x rate x 0.001, truncated.
int64_t CrossfadeMsToSamples(int32_t ms, int32_t rate);

}  // namespace rx
