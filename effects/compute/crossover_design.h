#pragma once
// The linear-phase FIR crossovers of the band-splitting engines: band edges
// and tap counts from the crossover frequencies and the design quality, the
// order of the multiband crossovers, and the complementary high-pass.
// Any thread; no allocation.
#include <cstdint>

struct CrossoverDesign {
  double pass = 0.0;  // pass edge, fraction of the sample rate
  double stop = 0.0;  // stop edge
  double estimate = 0.0;  // the length estimate before rounding
  int32_t taps = 0;       // odd
};

enum CrossoverKind : int32_t { kCrossoverEnhancer = 0, kCrossoverMultiband = 1 };

// The slope setting the design uses for every quality.
inline constexpr int32_t kCrossoverSlope = 15;

// Edges and tap counts of `count` crossovers (2 or 3) at the frequencies
// (fractions of the sample rate, lowest first) for the quality 1..4 (others
// are brought inside), with the edge corrections and the tap-count limits
// of the kind.
void DesignCrossoverEdges(const double* frequencies, int32_t count, int32_t quality, CrossoverKind kind,
                          CrossoverDesign* out);
// An estimate truncated, made odd (downward) and limited to min..max.
int32_t CrossoverTapCount(double estimate, int32_t minTaps, int32_t maxTaps);
// The multiband crossovers put in order for the filter type (2: the first
// at most the second; 3: all three ascending).
void OrderMultibandCrossovers(int32_t filterType, double* f1, double* f2, double* f3);
// high = -low with 1 added at the centre tap (count / 2): the input delayed
// by the group delay minus the low band.
void MakeComplementTaps(const float* low, int32_t count, float* high);
