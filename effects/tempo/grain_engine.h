#pragma once
// The overlap-add core of the grain-based stretch modes: each grain gets a
// source range, an output position, fades, a pitch factor and a second
// (stretch) factor; its samples are read, passed through the slot's
// phase-vocoder pass when the slot is spectral, faded, resampled and
// stretched when it is added, and stay in the grain table until the output
// writer has summed them into the output stream. Samples are interleaved
// stereo. Configure runs before playing; the rest runs inside the engine's
// block, on the thread of the block operation: the table is fixed, a
// grain's buffers grow only when no free record has room for a grain, and
// nothing else allocates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rx::tempo {

class GrainVocoder;

// Where grains read their samples: `read` writes n stereo frames from
// source position pos and answers the frames written (short near the end).
struct GrainSource {
  void* user = nullptr;
  int32_t (*read)(void* user, float* destination, int64_t pos, int32_t n) = nullptr;
};

// A resample ratio that changes from frame to frame (the pitch
// automation's ring): the ratio (source frames per output frame) at
// source position `position`.
struct GrainRatioReader {
  void* user = nullptr;
  double (*ratio)(void* user, int64_t position) = nullptr;
};

// The factors of the current block that a grain takes.
struct GrainDescription {
  double timeFactor = 1.0;
  double pitchFactor = 1.0;   // resample ratio of the grain's samples
  double secondFactor = 1.0;  // stretch of the grain at its pitch (splices)
  // With automation the grain is resampled frame by frame by the reader's
  // ratios instead of the pitch factor (read from the grain's source start).
  const GrainRatioReader* pitchReader = nullptr;
};

// What a grain needs of its process slot.
struct GrainSlotState {
  int32_t leadingTransition = 0;
  int32_t trailingTransition = 0;
  bool startFlag = false;  // the segment starts the slot
  bool endFlag = false;    // the segment ends the slot
  int64_t slotEnd = 0;
  int32_t grainCount = 0;
  // The slot's grain length: the cross-fade of the second-factor stretch
  // (the engine's default grain when 0).
  int32_t grainLength = 0;
  // Spectral slots pass their grains through the phase-vocoder pass; a
  // grain is then one frame, read frameHop source frames after the one
  // before it.
  bool spectral = false;
  GrainVocoder* vocoder = nullptr;
  int32_t frameHop = 0;
};

struct GrainRequest {
  int64_t sourceStart = 0;
  int64_t outputStart = 0;
  int32_t length = 0;
  int64_t sourceEnd = 0;   // the end of the source the slot may read
  int64_t slotLength = 0;  // the slot's length: a grain reaching it is the last one
  bool noRead = false;
  bool longFade = false;
  bool shortFade = false;
  bool unitFactor = false;
  bool noFade = false;
  bool lastBlock = false;
  // The last grain of a spectral run: shaped to follow the frames before
  // it instead of being one more frame.
  bool endFrame = false;
  // Fades where the grain sounds, after its stretch: a grain that
  // cross-fades with its neighbour must reach zero at its very end, which
  // a stretch that cuts its tail would lose.
  bool fadeAfterStretch = false;
  int32_t fadeIn = 0;
  int32_t fadeOut = 0;
  // When given, the grain's last tailFrames stereo frames as they sound,
  // before the fade-out, are copied here (zeros where it is shorter): the
  // next grain is matched to them.
  float* tail = nullptr;
  int32_t tailFrames = 0;
};

struct Grain {
  int64_t outputStart = 0;
  int64_t sourceStart = 0;
  int32_t length = 0;  // frames after resampling
  int64_t outputEnd = 0;
  bool last = false;
  double timeFactor = 1.0;
  double pitchFactor = 1.0;
  double secondFactor = 1.0;
  bool spectral = false;
  int32_t fadeIn = 0;
  int32_t fadeOut = 0;
  int32_t readCursor = 0;  // frames already written out
  bool inUse = false;
  int32_t older = -1;  // the live grains in the order they came
  int32_t newer = -1;
  std::vector<float> samples;    // stereo frames as read
  std::vector<float> resampled;  // stereo frames after the pitch factor (and second factor)
  const float* data = nullptr;   // the buffer the writer reads
};

// A read window of the splice search: source frames kept until released.
struct GrainWindow {
  int64_t start = 0;
  int32_t length = 0;  // frames held: stereo in the block window, mono in the correlation windows
  double factor = 1.0;
  bool filled = false;
  std::vector<float> samples;
};

// AddGrain results. A grain refused (no memory, a full table) is traced
// and counted in droppedGrains.
inline constexpr int kGrainAdded = 1;  // added, or nothing was to be done
inline constexpr int kGrainNoMemory = 0;
inline constexpr int kGrainTableFull = -1;

// Records given room for the mode's grains before playing: every code's
// grains overlap far less (at most 19 records in the end-to-end table,
// extreme factors included) than the table allows for. Played in real time
// the blocks must find that room; offline a record takes it when first
// used, so that an engine holds only the records its grains overlap on.
inline constexpr int32_t kPreparedGrainRecords = 32;

// Records given room for the longest grains of the standard and slicing
// stretches: grains that long follow each other with short cross-fades,
// so few are live at once (two laid ahead of a pass and two it writes).
inline constexpr int32_t kLongGrainRecords = 4;

// The engine's default grain length: the cross-fade of a second-factor
// stretch when the slot sets none.
inline constexpr int32_t kDefaultGrainLength = 900;

// The read windows: the block window and the two correlation windows.
enum class GrainWindowId { kBlock, kCorrelation1, kCorrelation2 };

class GrainProcessor {
 public:
  // Not on the audio thread. Table of `slots` records: the grain-slot count
  // of the code (100, 250, 500 or 800), which covers the code's worst
  // overlap. The stream's rate sizes the splice search of the second-factor
  // stretch (InitEngineFFTs); a rate of 0 or below is refused. The first
  // `prepared` records get room for a grain of `longestGrain` frames
  // (resampled or stretched up to `longestResampled`), so while no more
  // grains than that overlap, grains up to those lengths take no memory
  // while playing. False without memory.
  bool Configure(int32_t slots, int32_t sampleRate, int32_t longestGrain = 0, int32_t longestResampled = 0,
                 int32_t prepared = kPreparedGrainRecords);
  // Not on the audio thread, after Configure. The first `records` records
  // get room for grains of up to `longestGrain` frames (resampled or
  // stretched up to `longestResampled`): a grain the first free record
  // has no room for takes a free one of these, so while no more than
  // `records` such long grains overlap, they take no memory while playing.
  // False without memory.
  bool ReserveLongGrains(int32_t records, int32_t longestGrain, int32_t longestResampled);

  // The rest runs inside the engine's block.
  int AddGrain(const GrainRequest& request, const GrainDescription& description, GrainSlotState* slot,
               const GrainSource& source);
  // Sums the live grains into output frames [blockStart, blockEnd) of the
  // output stream; the block is cleared first. Grains written to their end,
  // or ended before the block, are released.
  void WriteGrainsOutputFloat(float* output, int64_t blockStart, int64_t blockEnd, float gain);
  // Stream mode 1: gain x grain + output, saturated; mode 0: grain values
  // added without gain or saturation (into a wider sum the caller limits).
  void WriteGrainsOutput16(int16_t* output, int64_t blockStart, int64_t blockEnd, int streamMode, float gain);
  // Every grain released and the three windows emptied. Their storage is
  // kept: the table is cleared on the audio thread when a run restarts.
  void ClearGrainTable();
  // ClearGrainTable, and every record back to its neutral state: factors
  // 1.0, positions, lengths, fades and flags 0. The table keeps the size
  // Configure gave it.
  void ResetGrainRecords();

  // The block window: `length` stereo frames from start. Nothing is read
  // when it already holds data. False without memory.
  bool ReadBlockWindow(int64_t start, int32_t length, const GrainSource& source);
  // The correlation windows: `length` frames from start, as the mono mix
  // (l + r) / 2 unless channels is 1 (the left channel then), resampled by
  // `factor` when that is not 1 (the window then holds the resampled
  // count). Nothing is read when the window already holds data. False
  // without memory.
  bool ReadCorrelationWindow1(int64_t start, int32_t length, int32_t channels, double factor,
                              const GrainSource& source);
  bool ReadCorrelationWindow2(int64_t start, int32_t length, int32_t channels, double factor,
                              const GrainSource& source);
  // Empties a window (its storage kept) so the next read fills it again.
  void ClearGrainWindow(GrainWindowId which);
  const GrainWindow& window(GrainWindowId which) const;

  int32_t live() const { return live_; }
  // Grains AddGrain could not lay since the table was made: the table was
  // full, or a grain buffer could not grow. Each one is a hole in the
  // output, so the engine fails a block during which the count moved.
  int64_t droppedGrains() const { return dropped_; }
  // The record AddGrain filled last (-1 before any).
  int32_t lastAdded() const { return lastAdded_; }
  int32_t sampleRate() const { return sampleRate_; }
  int32_t size() const { return static_cast<int32_t>(grains_.size()); }
  const Grain& grain(int32_t i) const { return grains_[static_cast<size_t>(i)]; }

 private:
  // Counts and traces a grain AddGrain refuses; answers `result`.
  int Dropped(int result, const char* text);
  friend bool InitEngineFFTs(GrainProcessor* grains, int32_t sampleRate);
  friend void FreeEngineFFTs(GrainProcessor* grains);
  // Releases a live grain: the live count falls by one.
  void ClearGrainWindow(Grain& g);
  bool ReadCorrelationWindow(GrainWindow& w, int64_t start, int32_t length, int32_t channels, double factor,
                             const GrainSource& source);
  GrainWindow& WindowRef(GrainWindowId which);
  template <class Sample, class Add>
  void WriteOutput(Sample* output, int64_t blockStart, int64_t blockEnd, Add add);
  std::vector<Grain> grains_;
  int32_t live_ = 0;
  int64_t dropped_ = 0;
  int32_t lastAdded_ = -1;
  int32_t oldest_ = -1;
  int32_t newest_ = -1;
  int32_t sampleRate_ = 0;
  int32_t longRecords_ = 0;  // the first records, given room for long grains
  std::vector<float> spliceWork_;  // the splice search of the second factor
  GrainWindow blockWindow_;
  GrainWindow correlation_[2];
  std::vector<float> windowWork_;  // a correlation window before its resampling
};

// Not on the audio thread. The splice search of the second-factor stretch
// for a rate: the shared transforms it runs on, made if they are not yet,
// and its work space (FFT size GrainSpliceFFTSize, comparing half of it).
// False without memory or for a rate of 0 or below.
[[nodiscard]] bool InitEngineFFTs(GrainProcessor* grains, int32_t sampleRate);
// Releases that work space; the stretch then splices without a search.
void FreeEngineFFTs(GrainProcessor* grains);

// Linear interpolation of `frames` stereo frames by `ratio` (source frames
// per output frame, so 0.5 gives about twice the frames). Answers the
// frames written: trunc((frames - 1) / ratio) + 1; 0 for no frames and a
// plain copy for a ratio of 0 or 1. destination holds that many frames.
int32_t ResampleGrainFloat(int32_t frames, const float* source, float* destination, double ratio);
int32_t ResampleGrain16(int32_t frames, const int16_t* source, int16_t* destination, double ratio);
// The frames ResampleGrain writes for a count and ratio.
int32_t ResampledGrainFrames(int32_t frames, double ratio);
// The same by a ratio per source frame (the reader's, from position
// `start`; ratios below 1/1000 count as that): output frame o sits where
// the ratios of the frames before it add up to. Writes at most `capacity`
// frames; VaryingResampledFrames answers how many there are.
int32_t ResampleGrainVaryingFloat(int32_t frames, const float* source, float* destination, int32_t capacity,
                                  const GrainRatioReader& reader, int64_t start);
int32_t VaryingResampledFrames(int32_t frames, const GrainRatioReader& reader, int64_t start);
// The FFT size of the splice search of a grain stretch: 2048 at 44.1 and
// 48 kHz, following the rate (4096 at 96 kHz) so it spans the same time.
int32_t GrainSpliceFFTSize(int32_t sampleRate);
// The work space (floats) StretchGrainFloat / StretchGrain16 search with.
int32_t GrainStretchWorkFloats(int32_t sampleRate);
// Stretches `frames` stereo frames to trunc(frames x ratio) at their pitch
// by repeating (ratio above 1) or skipping (below 1) segments at evenly
// spread splices, each joined by a linear cross-fade of `step` frames;
// with `work` (GrainStretchWorkFloats of the rate) grains of two splice
// FFTs or more (halved down to 256 for shorter grains) splice where the
// waveforms match best. The last splice
// takes what is left, so the length is exact. Answers the frames written;
// destination holds max(frames, that) frames. Allocates nothing.
int32_t StretchGrainFloat(int32_t frames, const float* source, float* destination, int32_t sampleRate, double ratio,
                          int32_t step, float* work = nullptr);
int32_t StretchGrain16(int32_t frames, const int16_t* source, int16_t* destination, int32_t sampleRate, double ratio,
                       int32_t step, float* work = nullptr);
int32_t StretchedGrainFrames(int32_t frames, double ratio);
// Linear fades of stereo frames: frame v of the fade-in scaled v / fadeIn,
// frame v from max(0, frames - fadeOut) scaled (frames - v) / fadeOut.
void FadeGrainFloat(int32_t frames, float* buffer, int32_t fadeIn, int32_t fadeOut);
void FadeGrain16(int32_t frames, int16_t* buffer, int32_t fadeIn, int32_t fadeOut);

}  // namespace rx::tempo
