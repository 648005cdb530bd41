#pragma once
// Block planning and band summing of the multiband stereo enhancer. Audio
// thread; no allocation.
#include <cstdint>

// How the input is pulled for one block of n frames: real time pulls the
// block itself; offline pulls portions of 256 frames so that 500 to 756
// frames of input stay ahead of the output (fill: the frames the dry delay
// line holds beyond what was read).
struct EnhancerPortions {
  int32_t count = 0;
  int32_t frames = 0;
};
inline constexpr int32_t kEnhancerPortion = 256;
EnhancerPortions PlanEnhancerPortions(int32_t n, bool reset, bool realTime, int64_t fill);

// out = low + middle + high over interleaved frames [first, end), or with
// solo the band it names (1 low, 2 middle, 3 high). A solo naming no band
// gives the sum, so the block is never left unfilled. skip 1 writes
// nothing (answers 1).
int32_t SumEnhancerBands(float* out, const float* low, const float* middle, const float* high, int32_t first,
                         int32_t end, int32_t skip, int32_t soloBand, bool solo);
