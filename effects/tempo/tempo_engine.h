#pragma once
// The tempo/pitch engine behind a tempo/pitch effect: it pulls the effect's
// input through its ring, stretches it by the tempo factor and shifts it by
// the pitch, one output block at a time. One engine per fill context; made
// on the first block and remade when the tempo or pitch range needs a longer
// stream. Runs on the thread of the effect's block operation.
#include <cstdint>
#include <memory>

#include "effects/tempo/engine_ring.h"
#include "effects/tempo/pitch_automation.h"
#include "effects/tempo/stretch_core.h"
#include "effects/tempo/tempo_setup.h"

class CAudioEffect;
struct TAFXFillContext;

namespace rx::tempo {

// Switch bits of the engine job.
enum : uint32_t {
  kJobAutoPatchedMarkers = 1,
  kJobFormantCorrection = 2,
  kJobAutomation = 4,
  kJobSliceResampling = 8,
  kJobHqGrains = 16,
};

struct TempoPitchEngine {
  std::unique_ptr<EngineRingBuffer> ring;
  std::unique_ptr<RingMarkerSink> markers;
  StretchCore core;
  EngineRangeState range;
  int32_t ringLength = 0;  // at the last build
  int32_t code = 0;
  int32_t sampleRate = 44100;
  bool kind16 = false;
  bool configured = false;
  int64_t readPosition = 0;  // ring frames the effect input has delivered
  int64_t produced = 0;
  double stretchRatio = 1.0;
  double readRatio = 1.0;
  float speedRatio = 1.0f;
  GrainLengths grains;
  // The pitch lane's read ratios while "flag automation" is on; its ring is
  // made with the engine.
  PitchAutomation automation;
  int32_t idleBlocks = 0;
  bool active = false;
  // Float scratch of one block, grown only when a longer block comes.
  float* scratch = nullptr;
  int32_t scratchFrames = 0;
  CAudioEffect* effect = nullptr;  // the input of the current block

  ~TempoPitchEngine();
};

// The values the effect hands the engine for one block.
struct TempoPitchJob {
  int32_t code = 0;
  float tempo = 1.0f;
  float pitch = 0.0f;
  float formant = 0.0f;
  uint32_t switches = 0;
  bool kind16 = false;
  int32_t sampleRate = 44100;
};

// Processes one block of interleaved stereo in place (bytes of 16-bit or
// float frames). Returns the sample values of the block, 0 when there is no
// context or the engine could not be made (the block passes unchanged), -1
// when the input could not be read (the block is silence).
int32_t ProcessTempoPitchBlock(TAFXFillContext* context, CAudioEffect* effect, const TempoPitchJob& job,
                               uint8_t* block, int32_t bytes);
// Makes the engine of a context (ring of ringLength + multiplier x play
// buffer frames); false without memory.
bool CreateTempoPitchEngine(TAFXFillContext* context, const TempoPitchJob& job, int32_t ringLength,
                            int32_t multiplier);
void DestroyTempoPitchEngine(TAFXFillContext* context);
TempoPitchEngine* GetTempoPitchEngine(TAFXFillContext* context);

// Stretches and shifts a whole interleaved stereo float signal as the
// engine would play it (no beat markers: code 2 slices as code 8); out
// receives StretchedLength frames.
bool StretchInterleaved(const float* in, int64_t frames, int32_t sampleRate, const TempoPitchJob& job,
                        float* out, int64_t outFrames);

// The stretch ratio and read ratio of the engine's stages for a code.
void ChooseStageRatios(int32_t code, float tempo, float pitch, double* stretch, double* readRatio);
// The grain length the stretcher runs with for a code at a rate.
int32_t ChooseStretchGrain(int32_t code, double stretch, int32_t sampleRate, bool shortGrains);

}  // namespace rx::tempo
