#pragma once
// What one output buffer of an arrangement mix hands down its pipeline: the
// job (position, window, speed, output) and the few program-wide words the
// mix reads. Every buffer of the
// mix is interleaved stereo float (full scale 1.0); the 16-bit engine
// converts once, at the device.
#include <atomic>
#include <cstdint>

#include "engine/mixing/track_fx_block.h"

namespace rx {

struct OutputRouting;
struct ProjektInfo;
struct SampleInfo;

struct MixJob {
  int64_t position = 0;       // project position of the next frame to mix
  ProjektInfo* project = nullptr;
  int64_t windowStart = 0;    // the play window [windowStart, windowEnd)
  int64_t windowEnd = 0;
  int64_t rangeLeft = 0;      // the project's marked range when the job was built
  int64_t rangeRight = 0;
  double speed = 1.0;         // negative plays backwards
  int32_t outputType = 0;     // 0 16-bit, 4 packed 24-bit, 5 32-bit, 16 float
  int32_t outputId = 0;       // the unit's output pair
  // The routing this buffer mixes by, taken once when the job is built
  // (null: the unit's master state is asked).
  const OutputRouting* routing = nullptr;
};

// Program-wide words of the mix. The user-interface thread writes them,
// the mixing thread reads them; each is read whole. The punch state is the
// recording's own word (PunchState), read live because the record units
// change it from block to block.
struct MixEnvironment {
  // Mixer option word: 0x2 mute priority (a muted solo track stays silent).
  std::atomic<uint32_t> mixerOptions{0};
  // First settings flag word ("Flags"): 0x4 punch-in mode, 0x8 live input
  // (record-armed tracks play their input), 0x200 play while recording
  // (record-armed tracks are then silent while the recording runs).
  std::atomic<uint32_t> settingsFlags{0};
  // The track the mouse scrub plays alone, -1 none.
  std::atomic<int32_t> scrubTrack{-1};
  std::atomic<int32_t> recordingActive{0};
  // The effect tail in ms after an object whose effects ring (0 none).
  std::atomic<int32_t> effectTailMs{0};
  // The bounce state bits the bus inputs of the first tracks follow.
  std::atomic<uint32_t> bounceBits{0};
  // The object editing's drag preview: the switch, and whether an edge drag
  // runs (a selected object is then heard alone, as a whole).
  std::atomic<int32_t> dragPreview{0};
  std::atomic<int32_t> edgeDragActive{0};
};
MixEnvironment& MixEnv();

// User-interface thread, when a play is prepared: takes the program settings
// the mix reads into MixEnv — the "Flags" word and "MilliSecondsAfterObject"
// (section "Factors" of the program ini, as the record window and the
// settings dialogs leave them) — so that no block reads a settings file.
void PublishMixSettings();

// The punch range of the project's recording record unit; false when no
// record unit of the project records. The recording side installs it.
using PunchRangeSource = bool (*)(const ProjektInfo* project, const SampleInfo* track, int64_t* punchIn,
                                  int64_t* punchOut);
void SetPunchRangeSource(PunchRangeSource source);
bool GetPunchRange(const ProjektInfo* project, const SampleInfo* track, int64_t* punchIn, int64_t* punchOut);

// position + frames of the last MixProjectBlock.
extern std::atomic<int64_t> MixBlockEnd;

}  // namespace rx
