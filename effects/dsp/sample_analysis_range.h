#pragma once
// What an engine's sample analysis reads of a project and over which
// range and channel passes it runs; the offline settings an analysis
// engine hands the automatic cleaning's analysis; the hook that analysis
// is installed through.
//
// Threads: a worker or the user-interface thread, never the audio thread.
#include <cstdint>
#include <vector>

class CDSPEngine;
namespace rx {
struct ProjektInfo;
}

// What the analysis sees of the project: the first sample's length and
// channels, the project's tracks and rate.
struct AnalysedMaterial {
  int64_t frames = 0;
  int32_t channels = 1;
  int32_t tracks = 1;
  int32_t sampleRate = 44100;
};

// The range rules of the engine's range analysis: a start below 0, a start
// at or after the end, or an end beyond the sample give the whole sample
// from 0; kind 1 takes at most 7938000 frames; with limit mode 1 and a
// limit above 0 at most limit x rate x 2 frames.
struct AnalysisRange {
  int64_t start = 0;
  int64_t length = 0;
};
AnalysisRange AnalysisRangeOf(const AnalysedMaterial& m, int64_t start, int64_t end, int32_t kind, int32_t limitMode,
                              double limitSeconds);

// One channel pass of the noise-profile analysis: which sample of the
// project (0 or 1), the channel and the stride of its frames.
struct AnalysisPass {
  int32_t sample = 0;
  int32_t channel = 0;
  int32_t stride = 1;
  int32_t kind = 1;  // 1 noise profile, 2 hum re-check
};
// The passes for kinds 1 and 2: a one-channel sample in a one-track project
// once; in a two-track project the first and then the second sample; a
// two-channel sample channel 0 and then channel 1, stride 2. A later pass
// runs only when the one before answered 1. Other kinds have none.
std::vector<AnalysisPass> AnalysisPassesOf(const AnalysedMaterial& m, int32_t kind);

// The fixed settings an offline run gives the analysis, in the order the
// analysis reads them; the values named are those of every offline run.
struct OfflineAnalysisSettings {
  struct Analysis {
    int32_t fftLength = 0;
    int16_t leadWords[4] = {};    // 0, 1, 1, 2
    float scales[2] = {};         // 1.0, 50.0
    int32_t reserved = 0;         // 0
    int16_t midWords[10] = {};    // 0, 50, 1, -120, 3, 6, -152, 3, 2, 2
    int32_t mode = 0;             // 3
    int16_t tailWords[4] = {};    // 1, 1, 1, 2
  } analysis;
  struct SpectralOutput {
    int32_t lengths[2] = {};      // both the FFT length
    int16_t flags[2] = {};        // 1, 1
    int16_t mode = 0;             // 2
    int16_t runGroup[3] = {};     // 1, 0, and 1 while the analysis runs
    int32_t state = 0;            // 0
  } spectralOutput;
  struct Stage {
    int16_t words[2] = {};        // 2, 1
    int32_t counters[2] = {};     // 0, 0
  } fftStage;
  struct WorkBuffer {
    int16_t runWord = 0;          // 1
    int16_t spectrogramWord = 0;  // 0
  } workBuffer;
  struct AnalysisStage {
    int32_t sampleRate = 0;       // the project's
    int32_t cleared[2] = {};
  } analysisStage;
  bool AnalysisRunning() const { return spectralOutput.runGroup[2] != 0; }
};

// The noise-profile analysis of one pass over the range of the project's
// sample the pass names, reading the run's settings; 1 to go on with the
// next pass. The program installs it; without it nothing is analysed.
using NoiseProfileAnalyser = int (*)(CDSPEngine* engine, const OfflineAnalysisSettings& settings,
                                     rx::ProjektInfo* project, const AnalysisPass& pass, const AnalysisRange& range,
                                     int32_t tracks);
void SetNoiseProfileAnalyser(NoiseProfileAnalyser analyser);
