#pragma once
// The offline spectral modes of the FFT filter, the spectral simulation and
// the dehisser: every bin of one block's spectrum (CCS, n + 2 floats) is
// multiplied by a gain, fixed or morphing over the range.
//
// Threads: the offline run's thread; no allocation except in
// MakeOfflineSpectralBuffers.
#include <cstdint>

enum SpectralCurveKind : int32_t { kCurveFilter = 2, kCurveSimulation = 3 };

// The curves a mode reads (n / 2 values each); null where the kind does
// not read it. Filter: S and E; simulation: T1/R1 at the start, T2/R2 at
// the end of the range, target/reference for the fixed one.
struct SpectralMorphCurves {
  const float* filter = nullptr;
  const float *start = nullptr, *end = nullptr;
  const float *target1 = nullptr, *reference1 = nullptr, *target2 = nullptr, *reference2 = nullptr;
  const float *target = nullptr, *reference = nullptr;
};

// The morph's frame count F over the divisor T (the overlap number): F grows
// per block; while the preview switch is on, a jump back of the play
// position restarts it (frame modes 0 and 2).
struct SpectralMorphCounter {
  float frame = 0.0f;    // F
  float divisor = 1.0f;  // T
  int64_t recorded = 0;
  bool previewSwitch = true;
  void Advance(int64_t position, int32_t frameMode);
};

// target / reference, or 1 where the reference is 0 (the bin stays as it is
// rather than becoming infinite).
float SimulationRatio(float target, float reference);

// The fixed gains of curve kind 2 (the filter) or 3 (target / reference)
// into gains (n / 2 values). False when a curve is missing.
bool FixedSpectralGains(int32_t kind, const SpectralMorphCurves& curves, int32_t n, float* gains);

// The morph's gains for sub-modes 1 to 3 at x = F / T (not limited: past
// the end the line goes on). False for sub-mode 4 and missing curves: the
// block is then left as it is.
bool MorphSpectralGains(int32_t kind, int32_t subMode, const SpectralMorphCurves& curves, int32_t n, float frame,
                        float divisor, float* gains);

// The peak bins d (of S or T1) and f (of E or T2) over bins 1 .. n/2 - 6
// and the shift at F: floor(F / (T / (d - f)) + 0.5), 0 when d = f.
int32_t MorphShift(int32_t kind, const SpectralMorphCurves& curves, int32_t n, float frame, float divisor);

// Multiplies both parts of bins 0 .. n/2 - 1 by gains.
void ApplyBinGains(float* spectrum, const float* gains, int32_t n);

struct OfflineDehissSettings {
  float threshold = 0.0f;     // t = 0.7 (10^(0.02 p0) - 1)
  float residual = 1.0f;      // r = 10^(-0.05 p1)
  int32_t filterMode = 0;     // f: 1 leaves the filter curve out
  bool dehisserOff = false;   // parameter 6 is 1
  bool removedHiss = false;   // parameter 11: only what is taken out is heard
};
OfflineDehissSettings MakeOfflineDehissSettings(float p0, float p1, float p6, float p11, float p14, bool hasP14,
                                                bool filterBypassed);
// One spectrum in place; curve (n / 2 gains) may be null for 1. magnitude
// holds n / 2 floats of scratch.
void DehissOfflineSpectrum(float* spectrum, int32_t n, const OfflineDehissSettings& s, const float* curve,
                           float* magnitude);

// The module-wide work buffers of the offline runs (n + 2 floats each).
// Not on the audio thread.
bool MakeOfflineSpectralBuffers(int32_t n);
// 0 magnitude, 1 phase, 2 gains; null when not made, or made for a shorter
// length than n.
float* OfflineSpectralBuffer(int32_t which, int32_t n);
// Frees them, the offline dialogs' curve sets and the offline run's buffers
// (unless a run is busy); pointers never set are skipped (1).
int32_t FreeOfflineSpectralBuffers();
// After a destructive run: frees the engine's buffers when they are made,
// and everything when a dialog's OK left a run pending: 1, else 0, so a
// second call frees nothing.
int32_t ReleaseOfflineSpectralBuffers();
