#pragma once
// How the FFT kinds of the engine cut their audio into frames: the frame
// mode chosen from an effect's quality, the layout of a mode, its geometry
// (window span, overlap, hop, ring size, window kind, output gain), the
// designed analysis and synthesis windows, and the latency an effect reports.
// Pure functions: any thread, no allocation.
#include <cstdint>

// Quality -> frame mode: 1 -> 8, 3 -> 7, 4 -> 4, 5 -> 5, 6 -> 6, 8 -> 9,
// every other value up to 10 -> 3, values above 10 unchanged.
int32_t MapQualityToEngineMode(int32_t quality);
// Frame mode -> layout: 0 -> 0, 2 and 8 -> 2, 15 -> 16, 16 -> 15, 3..7,
// 9..14 and 17..19 unchanged, anything else -> -1.
int32_t MapFrameModeToLayout(int32_t frameMode);

// What a layout sets up for an FFT length N.
struct FrameLayoutGeometry {
  int32_t layout = -1;
  int32_t span = 0;          // L: input samples one frame covers
  float overlap = 0.0f;      // O
  int32_t overlapCount = 0;  // p
  int32_t hop = 0;           // H (and the synthesis hop H2)
  int32_t ringBlocks = 0;    // F: every ring holds F x N samples
  int32_t windowKind = 9;
  float gain = 1.0f;           // g of the short-time layouts
  float overlapNumber = 0.0f;  // floor(N x O / L) - 1, or O - 1
};

// False for layout 0 and unknown modes: the caller keeps its earlier geometry.
bool ComputeFrameLayout(int32_t frameMode, int32_t fftLength, FrameLayoutGeometry* out);

// Start delay D, spans S and S2 and overlap count p of a frame mode; false
// when the mode has no geometry (layout 0 and unknown modes). Layout 5 (a
// span of 4N - 1 with overlap count 1) is given p = 1, S = 4N, D = 0.
bool GetFrameGeometry(int32_t frameMode, int32_t fftLength, int32_t* startDelay, int32_t* span, int32_t* span2,
                      int32_t* overlapCount);

// The latency record of an effect as the engine fills it.
struct EngineLatencyRecord {
  uint8_t alignRequest = 0;
  int32_t blockA = 0;
  int32_t blockB = 0;
  int32_t inputLatency = 0;
  int32_t outputLatency = 0;
  uint8_t aligned = 0;
};

// Latency in samples of an effect at a quality; fills the record when one
// is given (aligned to whole blocks of B when asked and not offline). 0 for a
// quality whose mode has no geometry.
int32_t GetEngineLatency(int32_t quality, int32_t fftLength, EngineLatencyRecord* record, bool offline);

// The designed windows of kinds 1 and 9 (analysis buffer 4 x N floats,
// synthesis buffer 6 x N, see CancelFoldAliasing); the
// taps lie around `centre` (an index into the buffer, 2 x N). Answers the
// half-span h that the positions start from; *analysisSum receives S_a.
// Windowed sinc: h = (L - 1) / 2, analysis zero crossings at multiples of N,
// synthesis at multiples of the hop, analysis scaled to sum 2, synthesis by
// the inverse factor.
int32_t DesignSincWindows(float* analysis, float* synthesis, int32_t centre, int32_t span, int32_t fftLength,
                          int32_t hop, float* analysisSum);
// Analysis spans above N fold several input samples onto one frame bin, and
// the tapered sinc pair leaves that time aliasing in the sum of the frames
// (tens of dB below the signal, far above one 16-bit step). This corrects
// the synthesis window, phase by phase of the hop, by the least change that
// makes every aliased term vanish while the direct term keeps its designed
// value; the synthesis taps may then reach `tail` samples beyond h - 1 to the
// later side, which costs no latency. `analysis` and `synthesis` point at the
// window centres; taps lie on -h .. h - 1 (synthesis: .. h - 1 + tail).
// Answers false, leaving the designed window, when a phase has no solution.
bool CancelFoldAliasing(const float* analysis, int32_t halfSpan, float* synthesis, int32_t tail, int32_t fftLength,
                        int32_t hop);
// The extra synthesis taps CancelFoldAliasing uses for a half-span: N for
// frames that alias, none otherwise.
int32_t FoldSynthesisTail(int32_t halfSpan, int32_t fftLength);
// Triangle windows of the brilliance kind: h = L / 2, 2 (h + 1) values from
// the start of each buffer, normalised like the sinc windows.
int32_t DesignTriangleWindows(float* analysis, float* synthesis, int32_t span, float* analysisSum);
