#pragma once
// The frame set-up of the marker-stretching mode (code 512 and the
// high-quality sub-processes of code 2048): frame length and overlap from
// the frame quality, the input and output hops of a stretch factor, and the
// analysis and synthesis windows the frames are shaped with. Built when the
// quality or the factor changes; the frames of a block then reuse it.
#include <cstdint>
#include <vector>

namespace rx::tempo {

struct MarkerFrames {
  int32_t quality = -1;
  int32_t frameLength = 0;  // L
  int32_t overlap = 0;      // D
  int32_t size = 0;         // N = 2L - 1
  int32_t half = 0;         // B = (N - 1) / 2
  int32_t outputHop = 0;    // H = trunc((N + 1) / D)
  int32_t inputHop = 0;     // trunc((N + 1) / (D x factor)), at least 1
  int32_t grainLength = 0;  // 2B + 1
  double factor = 0.0;
  std::vector<float> analysis;   // sums to 2
  std::vector<float> synthesis;
};

// Frame length and overlap of a frame quality (0..6; others as 2).
void MarkerFrameQuality(int32_t quality, int32_t* frameLength, int32_t* overlap);
// Rebuilds the set-up when the quality or the factor changed (or it was
// never built); true when it was rebuilt. False stays for an unchanged
// set-up; memory failures leave empty windows.
bool BuildMarkerFrames(MarkerFrames* frames, int32_t quality, double factor);

}  // namespace rx::tempo
