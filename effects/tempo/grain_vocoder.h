#pragma once
// The phase-vocoder pass of the grains of the marker-stretching mode. Its
// frames are read a varying input hop apart but laid an output hop apart;
// laid as read they would meet with mismatched phases and beat. The pass
// measures each bin's true frequency from the phase advance since the
// previous frame over the input hop and carries the phase on over the
// output hop, so consecutive frames continue each other. Frequencies are
// taken in Hz at the stream's rate, in both directions. Both channels of a
// frame turn alike (peaks found in the two together, each region turned by
// its louder side's advance), so the phase between them stays as read.
//
// Prepare plans every transform the frame qualities can ask for and sizes
// the buffers, so the pass itself runs on the engine's block thread
// without allocation.
#include <cstdint>
#include <vector>

#include "effects/dsp/real_fft_holders.h"

namespace rx::tempo {

// What a vocoder derives from its frames' windows and output hop: the
// analysis window's slope and the level that scales each position so the
// frames laid a hop apart add up to one. Made for one set of frames at a
// time; vocoders sharing it (the process slots of one engine lay the same
// windows) find it made already, and one that set other frames makes it
// again before its next frame.
struct VocoderFrameTables {
  const float* analysis = nullptr;
  const float* synthesis = nullptr;
  int32_t length = 0;
  int32_t outputHop = 0;
  std::vector<float> slope;  // central differences of the analysis window
  std::vector<float> norm;   // per position modulo the output hop
  // Not on the audio thread: room for windows of up to `longest` values
  // (kept when there is room already). False without memory.
  bool Reserve(int32_t longest);
  [[nodiscard]] bool MadeFor(const float* a, const float* s, int32_t n, int32_t hop) const {
    return analysis == a && synthesis == s && length == n && outputHop == hop;
  }
};

// What one frame of the pass works in and leaves nothing in: vocoders that
// run in turn on one thread (the process slots of one engine) share one.
struct VocoderScratch {
  // Per channel: both are analysed before either is shaped, so the two
  // share their spectral peaks.
  std::vector<float> frame[2];
  std::vector<float> input;   // the frame as read, for the start edge
  std::vector<float> sloped[2];  // the frame through the window's slope
  std::vector<float> magnitude[2];
  std::vector<float> readPhase[2];
  std::vector<int32_t> peaks;
  VocoderFrameTables tables;  // keyed by the frames they were made for
  // Not on the audio thread: room for transforms of up to `transform`
  // points (kept when there is room already). False without memory.
  bool Reserve(int32_t transform);
  void Free();
};

class GrainVocoder {
 public:
  // The largest frame (window) length the pass takes: the longest frame
  // quality's 2 x 4096 - 1 values.
  static constexpr int32_t kMaxFrameLength = 8191;

  // Not on the audio thread: plans the transforms of 512 .. 8192 points and
  // allocates the buffers for the stream's rate. False for a rate of 0 or
  // below, or when that fails (the pass then leaves the grains as read).
  // With `shared`, the transforms are that bank's (planned there where
  // missing): vocoders that run on one thread in turn, as the process
  // slots of one engine do, need one set of plans between them. The bank
  // must outlive the vocoder's use of it.
  // With `scratch`, a frame works in that one's buffers (same rule).
  // maxFrameLength: the longest window the caller will set (frames are
  // cut to it); the buffers and transforms are sized for it.
  bool Prepare(int32_t sampleRate, CRealFFTBank* shared = nullptr, VocoderScratch* scratch = nullptr,
               int32_t maxFrameLength = kMaxFrameLength);
  void Free();
  [[nodiscard]] bool prepared() const { return maxFrame_ > 0; }
  // The longest window Prepare made room for (0: not prepared).
  [[nodiscard]] int32_t maxFrameLength() const { return maxFrame_; }

  // The frame the next grains are shaped with: analysis and synthesis
  // windows of `length` values (kept by the caller) and the output hop.
  // A new length starts a new run of frames.
  void SetFrames(const float* analysis, const float* synthesis, int32_t length, int32_t outputHop);
  // The next frame begins a run: its phases are kept as read.
  void Restart() { fresh_ = true; }
  // Back to what Prepare left, its transforms and buffers kept: no frame
  // set, nothing of the last run's phases or frames. Allocates nothing.
  void ResetRun();

  // One frame in place over `frames` interleaved stereo frames (at most the
  // window length), read `inputHop` source frames after the previous one.
  // startEdge: nothing was laid before this frame, so where frames before
  // it would still sound it adds their share of the frame as read, and the
  // run starts at full level instead of rising.
  void ProcessFrame(float* grain, int32_t frames, int32_t inputHop, bool startEdge);
  // The last grain of a run, shaped at its output positions: its start is
  // scaled by what the tails of the frames before it leave to full level,
  // so the two add up to it; the rest keeps the full level.
  void ShapeFinalGrain(float* grain, int32_t frames) const;

  // Bin spacing and frame rates (Hz) of the current frame at the stream's
  // rate: f1 the analysis bin spacing, f2 the output frame rate.
  [[nodiscard]] double binSpacing() const { return f1_; }
  [[nodiscard]] double outputFrameRate() const { return f2_; }
  [[nodiscard]] int32_t fftSize() const { return fftSize_; }
  [[nodiscard]] int32_t sampleRate() const { return sampleRate_; }

 private:
  // The level that the frames laid before offset 0 (at -H, -2H, ...)
  // still give at offset i of a frame: their combined windows' tails.
  double TailLevel(int32_t i) const;
  // Analysis x synthesis window at j, scaled so frames laid H apart add
  // up to one.
  double Combined(int32_t j) const;
  // The tables of the current frames, made again where a vocoder sharing
  // them set other frames since. No allocation (Prepare sized them).
  const VocoderFrameTables& Tables() const;

  CRealFFTBank ownFfts_;
  CRealFFTBank* ffts_ = &ownFfts_;
  VocoderScratch ownScratch_;
  VocoderScratch* scratch_ = &ownScratch_;
  int32_t maxFrame_ = 0;
  int32_t sampleRate_ = 44100;
  const float* analysis_ = nullptr;
  const float* synthesis_ = nullptr;
  int32_t length_ = 0;
  int32_t outputHop_ = 0;
  int32_t fftSize_ = 0;
  double f1_ = 0.0;
  double f2_ = 0.0;
  bool fresh_ = true;
  std::vector<float> lastPhase_[2];
  std::vector<float> phase_[2];
};

}  // namespace rx::tempo
