#pragma once
// The tempo wizard's analysis run: the stream of the analysed range (the
// channel layout of the wave's first sample: interleaved stereo, a mono
// sample with its partner, or one mono sample) read block by block into
// the beat analyzer, with a progress report after every block that may
// cancel the run (Esc in the wizard). What the run found goes to the
// wizard's beat lists (HandDetectionToBeatLists).
//
// User-interface thread (it reads the disk and the wizard shows its
// progress between the blocks). Positions are 64-bit samples.
#include <cstdint>

#include "effects/beats/beat_finder.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;

struct BeatAnalyzerStream {
  SampleInfo* left = nullptr;   // the stereo sample, or the left of a mono pair
  SampleInfo* right = nullptr;  // the right of a mono pair
  int channels = 0;
  int64_t start = 0, end = 0;   // the range, inside the project
  float rate = 44100.0f;
};

// The stream of [start, end) of the project; false without a readable
// first sample, for another layout or an empty range.
bool SetupBeatAnalyzerStream(ProjektInfo* project, int64_t start, int64_t end, BeatAnalyzerStream* stream);

// The blocks of the run: (end - start) / BeatAnalyzer::kBlock rounded up.
[[nodiscard]] int64_t WizardAnalysisSteps(const BeatAnalyzerStream& stream);

// Told after each block (step from 1 to steps); false cancels the run.
using WizardAnalysisProgress = bool (*)(void* user, int64_t step, int64_t steps);

// The run over the stream: true with `found` filled when it went through;
// false when it was cancelled or a block could not be read (`found` then
// stays as it was).
bool RunWizardAnalysisBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream,
                             WizardAnalysisProgress progress, void* user, BeatDetection* found);

}  // namespace rx
