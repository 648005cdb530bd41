#pragma once
// The marker-stretching mode (code 512 and the high-quality sub-processes
// of code 2048): the source is read in overlapping frames an input hop
// apart and laid an output hop apart, every frame through the phase-vocoder
// pass so the frames continue each other; the last frame of a segment
// takes the rest of the source, stretched so the segment's output length
// is exact. Also the frame set-up: frame length and overlap from the frame
// quality, the hops of a stretch factor, and the analysis and synthesis
// windows. The set-up is rebuilt when the quality or the factor changes.
#include <cstdint>
#include <vector>

#include "effects/tempo/grain_engine.h"
#include "effects/tempo/grain_vocoder.h"
#include "effects/tempo/process_slots.h"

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
  // The windows in use: these vectors', or the same windows kept once for
  // the slots of an engine (empty vectors then). Null until built.
  const float* analysisWindow = nullptr;
  const float* synthesisWindow = nullptr;
};

// Frame length and overlap of a frame quality (0..6; others as 2).
void MarkerFrameQuality(int32_t quality, int32_t* frameLength, int32_t* overlap);
// The window length (2L - 1) of a frame quality 0..6; of the longest one
// for any other value (a run that may take every quality).
int32_t LongestMarkerFrame(int32_t onlyQuality);
// Rebuilds the set-up when the quality or the factor changed (or it was
// never built); true when it was rebuilt. False stays for an unchanged
// set-up; memory failures leave no windows. The windows depend on the
// quality alone: with `shared` built for the same quality, the set-up
// points at its windows instead of building its own.
bool BuildMarkerFrames(MarkerFrames* frames, int32_t quality, double factor, const MarkerFrames* shared = nullptr);

// The pitch automation as the mode reads it: the mean ratio over a frame's
// source frames. Unset without automation.
struct FrameFactorSource {
  void* user = nullptr;
  double (*mean)(void* user, int64_t source, int32_t length) = nullptr;
};

// What the slots of one engine, running in turn on its block thread, work
// in and leave nothing in between their frames.
struct MarkerStretchScratch {
  VocoderScratch vocoder;
  std::vector<float> align;  // the source around a last grain, as it is matched
  // The windows of the one frame quality slots prepared for it lay (built
  // by PrepareMarkerStretch, never on the audio thread).
  MarkerFrames windows;
};

// One marker-stretching slot.
struct MarkerStretchState {
  MarkerFrames frames;
  GrainVocoder vocoder;
  GrainSlotState grains;  // spectral; its grain length is the splice cross-fade
  int64_t firstPosition = 0;  // source position of the segment start
  int64_t firstOutput = 0;    // its output position
  int64_t readPosition = 0;
  int64_t writePosition = 0;  // output position of the next frame
  int64_t previousRead = 0;
  // Where the current factor took over: output maps back onto the source
  // from here, so hops rounded per frame never drift from the factor.
  int64_t anchorRead = 0;
  int64_t anchorWrite = 0;
  int64_t slotEnd = int64_t{1} << 40;  // the end of the source, far while unknown
  int64_t limit = 0;                   // a nearer end when positive
  // Where the segment's output ends when the caller has fixed it (a
  // process slot's output end); unset, the factor puts it.
  int64_t outputEnd = kUnsetPosition;
  double factor = 1.0;
  // Frames over which a segment joins its neighbours: its first frame
  // fades in (not at the stream's start) and its last grain runs on as
  // far past its end, fading out, so the segments of a multi-process run
  // cross-fade instead of meeting in a click. 0 for a single run.
  int32_t joinFade = 0;
  // With automation each frame's factor is the automation's mean ratio
  // over the frame times the block's ratio.
  FrameFactorSource automation;
  bool finalState = false;  // the segment is the run's last
  bool done = false;
  bool restart = false;     // the next block starts the segment again
  int32_t sequence = -1;    // the process slot it last ran for
  int32_t lastFrame = -1;   // the grain record of the frame laid last
  std::vector<float> align; // the source around the last grain, as it is matched (without `scratch`)
  MarkerStretchScratch* scratch = nullptr;  // shared with other slots when set
};

// --- not on the audio thread: allocates ---

// Plans the transforms of the phase-vocoder pass at the stream's rate (or
// takes them from `shared`, see GrainVocoder::Prepare) and keeps room for
// the windows of every frame quality, or of `onlyQuality` alone (0..6) for
// a run that never takes another. With
// `scratch`, the frames work in that one's buffers, shared by slots that
// run in turn on one thread; with `onlyQuality` as well, the slots share
// that quality's windows there instead of each keeping its own. False when that fails (frames are then laid
// as read).
[[nodiscard]] bool PrepareMarkerStretch(MarkerStretchState* state, int32_t sampleRate,
                                        CRealFFTBank* shared = nullptr, MarkerStretchScratch* scratch = nullptr,
                                        int32_t onlyQuality = -1);

// --- the engine's block thread, no allocation ---

// Back to what PrepareMarkerStretch left, for a fresh run: no frame set-up,
// positions, factor and flags as made, the transforms and buffers kept.
void ResetMarkerStretch(MarkerStretchState* state);

// --- the engine's block thread: allocates only grain buffers ---

// Lays the frames whose output starts before blockEnd. ratio: output
// samples per source sample; a new ratio takes over at the next frame
// (with automation each frame's factor is the automation's mean times
// it). quality: the frame quality 0..6. Once the source runs out the
// segment's output ends at firstOutput + RoundToInt((end - firstPosition)
// x ratio, 0.5), or at the output end the caller fixed. Answers the result
// of the last AddGrain (kGrainAdded when there was nothing to do).
int MarkerStretchBlock(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                       int32_t quality, bool first, MarkerStretchState* state);

// A process slot's block in this mode (the high-quality sub-processes of
// code 2048, whose frame quality is 2): the state follows the slot's
// segment, starting over when the slot was started anew or restarted, and
// hands back the read and write positions and the done flag so the slot
// is freed once its segment is written. The segment ends at the slot's
// output end; while that is unset (a default run that goes on) the frames
// walk on. A free slot does nothing.
int MarkerStretchSlot(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                      int32_t quality, ProcessSlot* slot, MarkerStretchState* state);

}  // namespace rx::tempo
