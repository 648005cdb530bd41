#pragma once
// The engine's monophone mode (code 16): each block first makes the pitch
// analysis cover the input its voices will reach, reading that input
// through the same source the grains read, then lays the main voice and
// the harmonizer voices at the marks. The mode keeps the analysis up to
// date itself, so the engine need not run it over its ring fill. On the
// engine's thread; nothing is allocated.
#include <cstdint>

#include "effects/tempo/grain_engine.h"
#include "effects/tempo/mono_voice.h"
#include "effects/tempo/tempo_analysis.h"

class CAudioEffect;

namespace rx::tempo {

struct MonophoneModeJob {
  GrainProcessor* grains = nullptr;
  GrainSource source;  // the input at stream positions, stereo floats
  bool sixteenBitUnits = false;  // the source's floats are 16-bit values
  SpectralAnalysisBlock* analysis = nullptr;  // made by InitPitchAnalysis
  int64_t blockStart = 0;  // output positions of the block
  int64_t blockEnd = 0;
  bool first = false;  // the run starts: analysis and voices start again
  double blockRatio = 1.0;  // output length / input length
  double fixedPitchRatio = 1.0;  // 2^(-semitones / 12) of the main voice in mode 0
  int mode = 0;  // main voice: 0 the fixed ratio, 1 its pitch lane
  int32_t voiceCount = 1;  // HarmonizerVoiceCount of the effect's setting
  CAudioEffect* effect = nullptr;
  int32_t sampleRate = 44100;
};

struct MonophoneModeState {
  static constexpr int32_t kChunk = 1024;
  MonophoneVoices voices;
  int64_t analysed = 0;  // input frames the analysis has taken
  float chunk[2 * kChunk] = {};
};

// Makes the analysis cover the input the main voice reaches by the block
// end, and the analysis's own delay beyond it (MonophoneModeBlock runs it
// first; on the first block it starts the analysis again). The input is
// read up to two analysis frames and 6000 frames ahead of the main voice;
// a harmonizer voice reads its offset behind it: the engine's ring must
// span both.
void KeepAnalysisAhead(const MonophoneModeJob& job, MonophoneModeState* state);
// Lays the grains of output [blockStart, blockEnd); *gain receives the gain
// the output writer applies (1 / (0.6 x voices) with harmonizer voices).
// MonophoneVoicesBlock's result: kGrainAdded, 0 while there are no marks
// yet, or a voice's failure (kGrainTableFull).
int MonophoneModeBlock(const MonophoneModeJob& job, MonophoneModeState* state, float* gain);

}  // namespace rx::tempo
