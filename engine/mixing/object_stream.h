#pragma once
// The source that feeds an object's effect chain: the chain pulls frames of
// the object's source (in source frames; the chain does the stretching),
// looped inside the object's loop and silent past its end, as stereo frames
// of the request's format, together with the markers that tell the tempo
// engine what the material is and where its data wraps or ends.
//
// Runs on the thread that asks the chain for frames (the mixing thread
// during playback). No allocation in the sample path; markers come from the
// marker pool.
#include <cstdint>

struct TAFXFillContext;

namespace rx {

struct AudioOutUnit;
struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// The data block of a kind-4 fill source.
struct ObjectStreamSource {
  AudioOutUnit* unit = nullptr;  // none outside playback
  ProjektInfo* project = nullptr;
  SampleInfo* track = nullptr;
  PlayListEntry* object = nullptr;
  int32_t direction = 1;  // frames always go forwards
};
inline constexpr int kObjectStreamSourceKind = 4;

// Object bits read here: the switch word's remix bit (ple_Flags1) and the
// state word's "speed is the tempo factor" bit (ple_State).
inline constexpr uint32_t kObjectRemix = 0x2000000;
inline constexpr uint32_t kObjectSpeedIsTempo = 0x8000000;

// Request formats: 6 stereo 16-bit, 7 stereo float.
// 0 without a kind-4 source, -1 for another format, else 1 (filled bit set).
int ObjectFillCallback(TAFXFillContext* context);
void FillFromObject(TAFXFillContext* context);
// The speed with the "speed is the tempo factor" bit, else the tempo of the
// object's stretch effect; 1 without an object.
[[nodiscard]] float ObjectTempoFactor(PlayListEntry* object);

}  // namespace rx
