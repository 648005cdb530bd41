#pragma once
// The wave generator: test tones (square, triangle, sine, rising and
// falling sawtooth) and white noise written into a wave project, and the
// new project it makes for them. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

enum GeneratorWaveform : int32_t {
  kWaveSquare = 0,
  kWaveTriangle = 1,
  kWaveSine = 2,
  kWaveSawUp = 3,
  kWaveSawDown = 4,
  kWaveNoise = 5,
};

struct GeneratorSettings {
  float frequency = 1000.0f;  // Hz
  float length = 441000.0f;   // frames
  int32_t waveform = kWaveSine;
  int32_t channels = 2;
  int32_t storage = 2;        // 1 memory, 2 hard disk
  int32_t resolution = 16;    // 16, or 24 for 32-bit float
  int32_t level = -6;         // dB, -144..0
  int32_t rate = 44100;
  int32_t takeOver = 0;
};

GeneratorSettings& GetGeneratorSettings();

namespace rx::gen {

inline constexpr int64_t kLongestGeneratedFrames = int64_t{1} << 30;
inline constexpr const char* kGeneratorName = "GENERATOR";

// The frequency a tone is made at: below half the rate (half the rate less
// 1 Hz at most) and at least 0.01 Hz.
float HeldFrequency(float frequency, int32_t rate);

// One track of the project from its first frame: every frame, both values
// of a stereo track alike. The tones are dithered, the noise clipped. 1
// done, 0 stopped by the user (ProcessRunFlag) or a cursor failed.
int GenerateWaveform(ProjektInfo* project, SampleInfo* track, int32_t waveform, float frequency, int32_t level);
// Every track; unless stopped, the change count, the peaks and the header.
// 0 also when the disk refused the samples (they are written out before
// this returns, so that a full disk fails the generation, not a later save).
int FillProjectWithWaveform(ProjektInfo* project, int32_t waveform, float frequency, int32_t level);

// Removes what a generation that failed made under `path`, a name no file
// had before it: the sample file with its parts and overviews, and the
// project file.
void RemoveGeneratedFiles(const std::string& path);

// A new wave project for the settings ("GENERATOR" made unique with
// ".wav" in `folder` on hard disk, "GENERATOR.rap" in memory) filled with
// the waveform. Null when it could not be made (said), the disk refused it
// or the user stopped the filling: then nothing of it is left, neither
// project nor file.
ProjektInfo* GenerateWaveProject(const GeneratorSettings& settings, const std::string& folder);

}  // namespace rx::gen
