#pragma once
// The offline spectral run shared by the offline FFT filter, dehisser and
// denoiser: a range of material goes through a weighted overlap-add filter
// bank (analysis window up to 4N long, folded into N points) and one
// spectral step per block, and is written back in place. The same run
// measures the spectrum of a range (mode 0) and, with the test flag set,
// renders the real-time test one playback buffer at a time.
//
// Threads: one run at a time. An offline run runs on the user-interface
// thread; the test runs on the playback refill. The state is program-wide
// and not locked: the dialogs stop the test before they run offline. No
// allocation happens inside the block loop.
#include <cstdint>

#include "effects/dsp/edge_continuation.h"
#include "platform/dsp/real_fft.h"

// One sample stream of the material. Values are in the stream's native
// scale (16-bit -32768..32767, 8-bit -128..127, float -1..1).
class SpectralStream {
 public:
  virtual ~SpectralStream() = default;
  [[nodiscard]] virtual bool IsFloat() const = 0;
  // count consecutive samples from sample index `index`; false when the
  // stream cannot be read there.
  [[nodiscard]] virtual bool Read(int64_t index, int32_t count, float* out) = 0;
  // Clips to the stream's width; false when it cannot be written there.
  [[nodiscard]] virtual bool Write(int64_t index, int32_t count, const float* values) = 0;
};

// The progress display and the messages of the run; the shell installs
// them, tests may leave them empty.
struct SpectralRunHooks {
  void (*begin)(int32_t textId, int64_t steps, int32_t a, int32_t b) = nullptr;
  void (*step)(int64_t done) = nullptr;
  void (*end)() = nullptr;
  void (*message)(const char* text) = nullptr;
};
void SetSpectralRunHooks(const SpectralRunHooks& hooks);
const SpectralRunHooks& GetSpectralRunHooks();

inline constexpr int32_t kRunFilter = 1, kRunDehiss = 2, kRunDenoise = 3;
inline constexpr int32_t kFilteringTextId = 21313;  // "At Filtering"
inline constexpr int32_t kAnalysingTextId = 312;    // "Analysing"
// Reported when the run cannot go on; the callers put the range back.
inline constexpr const char* kRunReadFailedText =
    "The material could not be read or written; the range was put back as it was.";
inline constexpr const char* kRunMemoryText = "Not enough memory for the spectral processing; nothing was changed.";
inline constexpr const char* kRunPrecisionText =
    "The filter precision of these settings is not known; nothing was changed.";

struct SpectralRunState {
  int32_t runEffect = kRunFilter;
  int32_t engineState = 1;  // 1 start anew, 2 offline start, 0 streaming, -1 test stopped
  int32_t busy = 0;
  int32_t fftSize = 0;
  int32_t precision = 0;
  int32_t windowLength = 0;  // L
  int32_t half = 0;          // H
  int32_t hop = 0;
  float overlap = 0.0f;
  int64_t blocksEstimate = 0;
  int32_t capacity = 0;  // C = 4 L
  int64_t analysisTime = 0, synthesisTime = 0;
  int32_t outputCount = 0;
  int64_t preRoll = 0;
  int64_t endPosition = 0;
  int64_t framesRead = 0;
  int64_t framesWritten = 0;
  int64_t writePosition = 0;
  int64_t blockCounter = 0;
  int32_t allocatedSize = 0;
  int32_t allocState = -2;  // 2 buffers made, -2 released
  bool floatMaterial = false;
  bool failed = false;  // a read or write failed: the run stopped

  // The buffers (memory type 12).
  float* inLeft = nullptr;
  float* inRight = nullptr;
  float* outLeft = nullptr;
  float* outRight = nullptr;
  float* norm = nullptr;
  float* blockLeft = nullptr;
  float* blockRight = nullptr;
  float* scratchA = nullptr;
  float* scratchB = nullptr;
  float* analysisWindow = nullptr;
  float* synthesisWindow = nullptr;
  float* testRing = nullptr;
  float* feed = nullptr;  // 2 x 4N values: one hop of interleaved frames
  float* edgeSpan = nullptr;     // kEdgeSpanFrames frames at an end of the material, one channel after the other
  float* edgeScratch = nullptr;  // kEdgeScratchFloats
  rx::dsp::RealFFTSpec* edgeFft = nullptr;
  rx::dsp::RealFFTSpec* fft = nullptr;
  int64_t normCount = 0;
  int64_t inWrite = 0, outRead = 0;
  // Past the end of the material the windows read its continuation
  // (edge_continuation.h), started when the feed first gets there.
  EdgeContinuation endLeft, endRight;
  bool endStarted = false;
};

struct SpectralTestState {
  int32_t testFlag = 0;
  int32_t inputChoice = 2;  // 2 normal, 1 mono mix, 0 one channel
  int32_t testChannel = 0;
  int32_t singleChannel = 0;
  int64_t playPosition = 0, lastPlayPosition = 0;
  int32_t valuesPerBuffer = 0;
  int32_t blocksPerCall = 0;
  int32_t backlog = 0;
  int32_t testPrecision = 0;
  int64_t ringWrite = 0, ringRead = 0;  // cursors of the test output ring (total values)
};

SpectralRunState& OfflineRunState();
SpectralTestState& OfflineTestState();

// The arguments of OfflineFFTRun.
struct SpectralRunRequest {
  int32_t mode = 1;  // 0 analyse, 1 process
  SpectralStream* streamA = nullptr;
  SpectralStream* streamB = nullptr;
  int64_t start = 0, count = 0;
  int64_t checkLength = 0, totalLength = 0;
  int32_t progressA = 0, progressB = 1;  // progressB: channels of a layout-1 project
  int32_t step = 1;                      // analysis: 2 for an interleaved stream
  int32_t layout = 1;                    // 1 separate streams, 2 one interleaved stream
  int32_t channelOffset = 0;             // analysis: the channel within a frame
  int32_t writeOffset = 0;
  int32_t flags = 0;
  // Analysis: the material has one channel, so "both" measures that one
  // (its curve cleared first and averaged over its own frames).
  bool singleStream = false;
};

// 1 done (also refused by a length check in mode 0); 0 failure: nothing
// could be read, memory ran short, or the settings are unusable (then the
// range is unchanged or the caller puts it back, and the user was told).
[[nodiscard]] int32_t OfflineFFTRun(const SpectralRunRequest& request);

// ---- the filter bank, on the run state --------------------------------------
// The window length, half and hop of a framing; false for an unknown one.
[[nodiscard]] bool SpectralRunGeometry(int32_t precision, int32_t n, int32_t* windowLength, int32_t* hop,
                                       float* overlap);
void DesignFilterBankWindows();
void MeasureFilterBankGain();
void FoldAnalysisFrame(bool twoChannels);
void OverlapAddSynthesis(bool twoChannels);

// Frees the run's buffers unless a run is busy; a second call frees nothing.
void ReleaseOfflineRunBuffers();
// The test was stopped: every later call starts the stream anew.
void ResetOfflineSpectralRunState();

// The denoise step lives with the denoiser; it installs it here.
using DenoiseStep = void (*)(float* block, int32_t n, int32_t channel, const rx::dsp::RealFFTSpec* fft);
void SetOfflineDenoiseStep(DenoiseStep step);
