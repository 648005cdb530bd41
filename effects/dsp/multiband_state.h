#pragma once
// What the multiband dynamics engine (kind 8) keeps of its crossover design
// and between blocks. Made with the engine on the user-interface thread.
#include <atomic>
#include <cstdint>

#include "effects/dsp/engine_buffer.h"
#include "effects/compute/crossover_design.h"

struct MultibandState {
  // The current design, and the last one made (taps 0: none yet).
  CrossoverDesign design[3];
  CrossoverDesign made[3];
  // Set by a new design, cleared by the audio thread after the first chunk
  // that filtered with it.
  std::atomic<bool> redesign[3] = {};
  EngineBuffer lowTaps[3];  // the engine's own "kof1".."kof3", 1024 floats each
  int32_t filterType = 2;  // of the design
  int32_t quality = 1;
  double frequencies[3] = {};  // Hz, in order
  float factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t markers[7] = {};
  // The filter type the effect asks for ("FilterType", set with the band
  // record); a design builds it when positive.
  std::atomic<int32_t> requestedFilterType{0};
  // The solo switch a block reads, set with the band record, so the audio
  // thread never reads the effect's parameters.
  std::atomic<bool> solo{false};            // "MuteFlag" 1
  std::atomic<int32_t> soloBand{0};         // "Band"
  // The design the blocks filter with, published by the design after the
  // filters hold its taps: the layout and each crossover's tap count.
  std::atomic<int32_t> liveLayout{2};
  std::atomic<int32_t> liveTaps[3] = {};
  // The first two crossovers may filter by FFT block convolution instead
  // of their FIR (method 1); the effect keeps the FIR. Each such crossover
  // holds two spectra of its taps: the design writes the one the blocks do
  // not read and then flips `liveSpectrum`.
  std::atomic<int32_t> method[2] = {};
  EngineBuffer tapSpectrum[2][2];             // 2 x 2048 + 2 floats
  std::atomic<int32_t> liveSpectrum[2] = {};
  // The spectrum a block is reading (its index + 1, 0 none): the design
  // waits for it before writing that copy again.
  std::atomic<int32_t> readingSpectrum[2] = {};
  EngineBuffer fftOverlap[2];                 // 2048 floats per channel side
  EngineBuffer fftWork;                       // 2 x 2048 + 2 floats, audio thread
  // Audio thread.
  int32_t lastLayout = 0;
  int32_t complementFill[3][32] = {};
  float inputDb = -140.0f;
  float outputDb = -140.0f;
};
