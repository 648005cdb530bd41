#include "effects/tempo/engine_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/tempo/marker_frames.h"
#include "effects/tempo/slice_stretch.h"
#include "effects/tempo/tempo_setup.h"
#include "engine/core/diagnostic_trace.h"

namespace rx::tempo {

namespace {

// Output frames one pass of the block run makes at most: the stretched
// stream of a pass is at most four times longer (two octaves up).
constexpr int32_t kPassFrames = 2048;
constexpr int32_t kStretchedCapacity = 4 * kPassFrames + 4096;
constexpr int32_t kStageOutputCapacity = 4 * kStretchedCapacity + 64;
constexpr int32_t kPolyphaseTaps = 64;
// The stretched frames the modes lay their grains for at a time.
constexpr int64_t kLayStep = 256;
// Output frames converted per pass into the caller's block.
constexpr int32_t kOutputPassFrames = 4096;

// Grains read the ring; before the stream's start there is silence.
int32_t ReadGrainFrames(void* user, float* destination, int64_t pos, int32_t n) {
  auto* e = static_cast<TempoPitchEngine*>(user);
  if (n <= 0) return 0;
  int32_t silent = 0;
  if (pos < 0) {
    silent = static_cast<int32_t>(std::min<int64_t>(n, -pos));
    std::memset(destination, 0, static_cast<size_t>(silent) * 2 * sizeof(float));
    if (silent == n) return n;
    destination += 2 * silent;
    pos = 0;
  }
  if (ReadRingFloat(destination, pos, n - silent, e) < 0) {
    e->inputFailed = true;
    return silent;
  }
  return n;
}

// Makes the ring read its input up to a source frame, so the positions
// (beat markers) up to there are known.
void ReadAheadTo(void* user, int64_t frame) {
  auto* e = static_cast<TempoPitchEngine*>(user);
  if (!e->ring) return;
  while (frame > e->ring->newestEnd()) {
    const int64_t step = std::min<int64_t>(frame - e->ring->newestEnd(), e->ring->capacity() / 2);
    // Only the fill matters here: nothing is copied out, whatever the kind.
    if (step <= 0 || ReadRingFloat(nullptr, e->ring->newestEnd() + step - 1, 1, e) < 0) {
      e->inputFailed = true;
      return;
    }
  }
}

// The analysis' onsets not yet looked at filtered to its beat grid (or
// taken as they are while it has found no beat).
void UpdateEngineGrid(TempoPitchEngine* e) {
  UpdateGridPositions(&e->grid, e->positions.data(), e->positionStrengths.data(), kPositionRingLength,
                      e->analysisBeatFrames, e->sampleRate);
}

// ReadAheadTo for the stretch that cuts at the grid's onsets.
void ReadAheadToGrid(void* user, int64_t frame) {
  ReadAheadTo(user, frame);
  UpdateEngineGrid(static_cast<TempoPitchEngine*>(user));
}

// Where the input's data ends (-1: not known), the ring read ahead up to
// upTo, but never so far past `from` that what is read there is lost.
int64_t RingDataEnd(void* user, int64_t from, int64_t upTo) {
  auto* e = static_cast<TempoPitchEngine*>(user);
  if (!e->ring) return -1;
  ReadAheadTo(e, std::min(upTo, from + e->ring->capacity() / 3));
  return e->ring->dataEnd();
}

// Not cleared: a pass writes the frames it then reads (the grain writer
// clears what it sums into), and a pass of a stretch without a pitch change
// uses a sixth of the stretched buffer, whose other pages, never written,
// cost no memory.
bool EnsureBlockBuffer(float*& buffer, int32_t& frames, int32_t wanted) {
  if (buffer && frames >= wanted) return true;
  float* grown = new (std::nothrow) float[2 * static_cast<size_t>(wanted)];
  if (!grown) return false;
  delete[] buffer;
  buffer = grown;
  frames = wanted;
  return true;
}

// Not on the block thread: the polyphase stage's buffers at their full
// size (as much output as the linear stage's), set up once at the current
// ratio, and the room later ratios are designed in.
bool PreparePolyphaseRoom(TempoPitchEngine* e) {
  if (e->polyRoom) return true;
  const double ratio = e->resampleRatio > 0.0 && e->resampleRatio != 1.0 ? e->resampleRatio : 1.0;
  const double used =
      ratio != 1.0 ? ChoosePolyphaseRates(kStretchedCapacity, ratio, kPolyphaseTaps, e->poly, e->polyBuffers, false)
                   : 0.0;
  if (used <= 0.0 && ChoosePolyphaseRates(kStretchedCapacity, 1.0, kPolyphaseTaps, e->poly, e->polyBuffers, false) <= 0.0)
    return false;
  e->polyphaseRatio = used > 0.0 ? ratio : 0.0;
  e->polyPrepared = e->polyBuffers.table;
  if (e->polyBuffers.outputCapacity < kStageOutputCapacity) {
    // Uncleared, as below: each block writes the frames it then reads.
    e->polyBuffers.floatOutput.reset(new (std::nothrow) float[2 * static_cast<size_t>(kStageOutputCapacity)]);
    if (!e->polyBuffers.floatOutput) return false;
    e->polyBuffers.outputCapacity = kStageOutputCapacity;
  }
  e->polyRoom = MakePolyphaseTableRoom(static_cast<int>(kPolyphaseMaxFactor), kPolyphaseTaps);
  return e->polyRoom != nullptr;
}

// The output stage for the current ratio and kind: the polyphase converter
// designed for the ratio, or the linear interpolator's output buffer.
bool PrepareOutputStage(TempoPitchEngine* e) {
  e->previousResampleRatio = e->resampleRatio;
  e->activeResamplerKind = e->settings.resamplerKind == kResamplerPolyphase ? kResamplerPolyphase : kResamplerLinear;
  e->resamplerDelay = 0;
  ResetLinearResampleState(e->linear);
  if (e->activeResamplerKind == kResamplerPolyphase && e->resampleRatio != 1.0) {
    // The design for this ratio stands (a fresh run of the same settings):
    // only its stream starts again, and nothing is allocated.
    const bool designed = e->polyphaseRatio == e->resampleRatio && e->polyBuffers.table;
    if (designed) PolyphaseRestart(e->poly, e->polyBuffers);
    // With a room made beforehand, a new ratio is designed in it without
    // allocating (this runs on the block thread during play); only a stage
    // never prepared sets itself up, allocating.
    const bool redesigned =
        !designed && e->polyRoom && RedesignPolyphaseRates(e->resampleRatio, e->poly, e->polyBuffers, *e->polyRoom);
    if (designed || redesigned ||
        (!e->polyRoom && ChoosePolyphaseRates(kStretchedCapacity, e->resampleRatio, kPolyphaseTaps, e->poly,
                                              e->polyBuffers, false) > 0.0)) {
      e->polyphaseRatio = e->resampleRatio;
      e->resamplerDelay = e->poly.M > 0 ? static_cast<int32_t>(static_cast<double>(e->poly.L) / e->poly.M *
                                                                 e->poly.tapsPerPhase * 0.5)
                                        : 0;
      return true;
    }
    // A ratio the converter cannot take plays through the linear one.
    e->polyphaseRatio = 0.0;
    e->activeResamplerKind = kResamplerLinear;
  }
  if (!e->polyBuffers.floatOutput || e->polyBuffers.outputCapacity < kStageOutputCapacity) {
    // Not cleared: each block writes the frames it then hands on and reads
    // no others, so the pages past a block's output (most of the buffer at
    // the usual blocks, all of it where the stage passes through) are never
    // touched and cost no memory.
    e->polyBuffers.floatOutput.reset(new (std::nothrow) float[2 * static_cast<size_t>(kStageOutputCapacity)]);
    if (!e->polyBuffers.floatOutput) return false;
    e->polyBuffers.outputCapacity = kStageOutputCapacity;
  }
  return true;
}

}  // namespace

int32_t ReadRingFloat(float* out, int64_t pos, int32_t n, TempoPitchEngine* e) {
  if (!e || !e->ring) return -1;
  return e->ring->ReadRing(out, nullptr, pos, n, e->input, e->markers.get(), false);
}

void SetStretchRatio(TempoPitchEngine* e, const StretchSettings& s, double ratio) {
  if (!e) return;
  e->speedRatio = ratio;
  if (e->code128) {
    // The output stage alone changes the speed; the pitch follows it.
    e->stretchRatio = 1.0;
    e->resampleRatio = ratio;
  } else if (e->mode == 3) {
    if (e->resampleRatio == 0.0) e->resampleRatio = 1.0;
    e->stretchRatio = ratio;
  } else {
    // Every grain mode stretches by what the output stage does not: the
    // stage reads the stretched stream at the pitch's rate.
    e->stretchRatio = ratio / (e->resampleRatio > 0.0 ? e->resampleRatio : 1.0);
  }
  e->grains = ChooseGrainLengths(e->mode, e->stretchRatio, e->sampleRate, e->shortGrains, s.grainBase);
}

void ApplyStretchSettings(TempoPitchEngine* e, const StretchSettings& s) {
  if (!e) return;
  e->settings.pitch = s.pitch;
  e->settings.speedRatio = s.speedRatio;
  if (!e->code128) e->resampleRatio = s.pitch == 0.0f ? 1.0 : SemitonesToReadRatio(s.pitch);
  SetStretchRatio(e, s, s.speedRatio);
}

void InitTempoPitchEngine(TempoPitchEngine* e) {
  if (!e) return;
  ResetGrainProcessorState(e);
  ClearEngineCounters(e);
}

void ResetGrainProcessorState(TempoPitchEngine* e) {
  if (!e) return;
  e->grainTable.ResetGrainRecords();
  e->laidUpTo = 0;
  e->writeGain = 1.0f;
}

void ClearEngineCounters(TempoPitchEngine* e) {
  if (!e) return;
  e->stretchedDone = 0;
  e->consumed = 0;
  e->produced = 0;
  // The rate the engine was made for: a run never falls back on another.
  e->settings.sampleRate = e->sampleRate;
  e->slots.SetMultiProcessEnd(kUnsetPosition);
  e->dataEndSource = -1;
}

void SetEngineDefaults(TempoPitchEngine* e, const StretchSettings& s) {
  if (!e) return;
  e->settings = s;
  e->settings.grainBase = 1000;
  // The grain mode of the mode word: slicing 1, standard 0, marker
  // stretching 2; it decides whether the engine runs in its final state.
  e->grainMode = s.modeWord == 3 ? 0 : s.modeWord == 2 ? 2 : 1;
  ProcessSlot cleared;
  e->slots.InitProcessSlots(cleared);
}

bool RequireSampleRate(int32_t rate) {
  if (rate > 0) return true;
  rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Samplerate fehlt");
  return false;
}

bool ResetEngineStreams(TempoPitchEngine* e, const StretchSettings& s) {
  if (!e) return false;
  // Grain lengths, transforms and the analysis all follow the rate: a run
  // without one is refused, never played as 44.1 kHz.
  if (!RequireSampleRate(e->settings.sampleRate)) return false;
  if (e->settings.blockLength < 1) e->settings.blockLength = 44100;
  e->sampleRate = e->settings.sampleRate;
  SetStretchRatio(e, e->settings, s.speedRatio);
  e->firstBlock = true;
  e->inputFailed = false;
  if (!ResetEngineState(e)) return false;
  e->positions.fill(0);
  e->positionStrengths.fill(0.0f);
  e->beatInput.next = -1;  // the analysis starts afresh
  e->analysisBeatFrames = 0.0;
  e->grid = GridPositions{};
  e->dataEndSource = -1;
  // The monophone voice's pitch analysis (its input analysis).
  if (e->mode == 3) {
    const PitchAnalysisSettings analysis{0, e->sampleRate, e->settings.detectorVersion};
    if (!InitPitchAnalysis(&e->analysis, &analysis)) return false;
    ResetPitchAnalysis(&e->analysis);
  }
  return true;
}

bool ResetEngineState(TempoPitchEngine* e) {
  if (!e) return false;
  e->slots.ResetProcessSlots(true);
  e->drift = 5;
  e->standard = StandardStretchState{};
  e->multi = MultiProcessState{};
  if (e->monophone) {
    e->monophone->voices = MonophoneVoices{};
    e->monophone->analysed = 0;
  }
  return AllocEngineBuffers(e);
}

namespace {

// Makes marker stretch state `index` ready for the engine's mode (its own
// frame qualities for mode 2, the multi-process code's one for mode 4),
// unless it is already.
bool PrepareSegmentSlot(void* user, int32_t index) {
  auto* e = static_cast<TempoPitchEngine*>(user);
  if (index < 0 || index >= kProcessSlotCount) return false;
  const int32_t quality = e->mode == 2 ? -1 : kMultiProcessFrameQuality;
  MarkerStretchState& m = e->markerStates[static_cast<size_t>(index)];
  return m.vocoder.maxFrameLength() >= LongestMarkerFrame(quality) ||
         PrepareMarkerStretch(&m, e->sampleRate, &e->vocoderFfts, &e->markerScratch, quality);
}

}  // namespace

bool AllocEngineBuffers(TempoPitchEngine* e) {
  if (!e) return false;
  // The mode's grains with their edge fades, and the marker stretch's
  // frames (twice its frame length), which every block may lay.
  int32_t markerFrame = 0;
  MarkerFrameQuality(e->frameQuality, &markerFrame, nullptr);
  int32_t room = std::max(e->grains.longLength + 400, 2 * markerFrame);
  double stretch = std::max(e->stretchRatio, 1.0);
  // A pitch that follows its lane sets its run up again in play, for the
  // lane's pitch, with grains of another length: room for the longest
  // grain any ratio gives and the most the lane's reach stretches, so that
  // no block grows them.
  if (e->realTime && FollowsPitchLane(e->code, e->automationOn)) {
    room = std::max(room, static_cast<int32_t>(int64_t{3900} * e->sampleRate / 44100) + 402);
    if (e->settings.speedRatio > 0.0)
      stretch = std::max(stretch, LargestStretchInRange(e->code, static_cast<float>(1.0 / e->settings.speedRatio), 24.0f));
  }
  // Offline a record gets its room when a grain first takes it (below).
  if (!e->grainTable.Configure(std::max(e->grainSlots, 100), e->sampleRate, room,
                               e->mode == 0 ? StretchedGrainFrames(room, stretch) : 0,
                               e->realTime ? kPreparedGrainRecords : 0))
    return false;
  // Splice windows for the longest grain any ratio gives at this rate.
  const int32_t longest = static_cast<int32_t>(int64_t{3900} * e->sampleRate / 44100) + 2;
  if (!e->slice.Reserve(std::max(longest, 1000))) return false;
  // A tempo or pitch change in play picks the grains anew inside a block,
  // where no grain buffer may grow: the standard stretch's segments (as
  // long as its first grain) stretched by the most the engine's range of
  // settings asks, and the slicing stretch's longest pieces, get records
  // of their own.
  if (!e->realTime) {
    // Offline a longer grain grows its record when it comes.
  } else if (e->mode == 0) {
    const double stretch = std::max(
        {e->stretchRatio,
         e->settings.speedRatio > 0.0
             ? LargestStretchInRange(e->code, static_cast<float>(1.0 / e->settings.speedRatio),
                                     FollowsPitchLane(e->code, e->automationOn) ? 24.0f : e->settings.pitch)
             : 1.0,
         1.0});
    if (!e->grainTable.ReserveLongGrains(kLongGrainRecords, kLongestStandardGrain,
                                         StretchedGrainFrames(kLongestStandardGrain, stretch)))
      return false;
  } else if (e->mode == 1) {
    if (!e->grainTable.ReserveLongGrains(kLongGrainRecords, LongestSlicePiece(std::max(longest, 1000)), 0))
      return false;
  }
  if (e->mode == 3 && !e->monophone) {
    e->monophone.reset(new (std::nothrow) MonophoneModeState{});
    if (!e->monophone) return false;
  }
  if (!EnsureBlockBuffer(e->stretched, e->stretchedFrames, kStretchedCapacity)) return false;
  if (!EnsureBlockBuffer(e->output, e->outputFrames, kOutputPassFrames)) return false;
  if (!e->fifo.floatRing) e->fifo.Allocate(4 * kStretchedCapacity, true, false);
  if (!e->fifo.floatRing) return false;
  // Both output stages in real time: a later run of this engine may take
  // the other one (the quality or the automation changed), and its first
  // block may not make the converter. Offline that run makes it.
  if (((e->mode != 3 && e->realTime) || e->settings.resamplerKind == kResamplerPolyphase) && !PreparePolyphaseRoom(e))
    return false;
  // Marker stretching plans its transforms here, for slot 0 or for every
  // segment slot of the high-quality multi-process code, whose segments
  // always take frame quality 2: its slots need room for that alone.
  // Offline a segment slot takes its phases when a segment first runs in
  // it (PrepareSegmentSlot): most runs never have more than a few segments
  // going at once, and the phases of twenty would be written for nothing.
  if (e->mode == 2 || (e->mode == 4 && e->hq)) {
    const int32_t count = e->mode == 2 ? 1 : kProcessSlotCount;
    const int32_t prepared = e->mode == 4 && !e->realTime ? 0 : count;
    for (int32_t i = 0; i < count; ++i) {
      if (i < prepared && !PrepareSegmentSlot(e, i)) return false;
      MarkerStretchState& m = e->markerStates[static_cast<size_t>(i)];
      m.sequence = -1;
      m.done = false;
    }
  }
  return true;
}

void FreeEngineBuffers(TempoPitchEngine* e) {
  if (!e) return;
  e->grainTable.ClearGrainTable();
  FreePitchAnalysis(&e->analysis);
  delete[] e->stretched;
  e->stretched = nullptr;
  e->stretchedFrames = 0;
  delete[] e->output;
  e->output = nullptr;
  e->outputFrames = 0;
  e->fifo.floatRing.reset();
  e->fifo.shortRing.reset();
  e->fifo.size = 0;
  PolyphaseFree(e->poly, e->polyBuffers);
  e->polyRoom.reset();
  e->polyPrepared.reset();
  e->polyphaseRatio = 0.0;
  e->slice = SliceScratch{};
  for (MarkerStretchState& m : e->markerStates) m.vocoder.Free();
  e->vocoderFfts.Free();
  e->markerScratch = MarkerStretchScratch{};
}

bool ResetEngineForFreshRun(TempoPitchEngine* e, int32_t ringFrames) {
  if (!e || !e->ring || !e->markers) return false;
  if (e->ring->baseSize() + std::max(ringFrames, 0) > e->ring->allocatedFrames() || !e->ring->ResetRing(ringFrames))
    return false;
  RingMarkerSink& sink = *e->markers;
  sink.beatCount = sink.barCount = sink.beatBase = 0;
  sink.overflow = false;
  sink.keepList = true;
  e->configured = false;
  e->firstBlock = true;
  e->preparedRun = false;
  e->preparedJob = TempoPitchJob{};
  e->settings = StretchSettings{};
  e->grainMode = 1;
  e->runCode = 0;
  e->mode = 0;
  e->grainSlots = 100;
  e->patchedMarkers = e->hq = e->shortGrains = e->code128 = false;
  e->analysisConstant = 5.0;
  e->speedRatio = e->resampleRatio = e->stretchRatio = 1.0;
  e->grains = GrainLengths{};
  e->drift = 5;
  e->resamplerDelay = 0;
  e->activeResamplerKind = 0;
  e->previousResampleRatio = 0.0;
  e->slots.ClearProcessSlots();
  e->standard = StandardStretchState{};
  e->multi = MultiProcessState{};
  e->positions.fill(0);
  e->positionStrengths.fill(0.0f);
  e->beatInput.next = -1;  // the analysis starts afresh
  e->analysisBeatFrames = 0.0;
  e->grid = GridPositions{};
  for (MarkerStretchState& m : e->markerStates) ResetMarkerStretch(&m);
  e->frameQuality = 2;
  ResetPitchAnalysis(&e->analysis);
  e->analysisSelector = kNoInputAnalysis;
  if (e->monophone) {
    e->monophone->voices = MonophoneVoices{};
    e->monophone->analysed = 0;
    std::fill(std::begin(e->monophone->chunk), std::end(e->monophone->chunk), 0.0f);
  }
  e->voiceCount = 1;
  e->automationOn = false;
  e->fifo.Clear();
  ResetLinearResampleState(e->linear);
  e->automation.Reset();
  e->automation.mode = 0;
  e->idleBlocks = 0;
  e->active = false;
  e->input = RingSource{};
  e->effect = nullptr;
  e->context = nullptr;
  e->inputFailed = false;
  e->inPlaceLeadLeft = -1;
  // As made: grains cleared, write gain 1, counters at 0, no data end.
  InitTempoPitchEngine(e);
  return true;
}

void ResetStreamPointers(TempoPitchEngine* e) {
  if (!e) return;
  e->stretchedDone = 0;
  e->laidUpTo = 0;
  e->fifo.Clear();
  ResetLinearResampleState(e->linear);
  e->automation.StartStage(e->automation.mode == 1, e->produced);  // its FIFO starts empty
}

bool ConfigureTempoPitchEngine(TempoPitchEngine* e, const StretchSettings& s) {
  if (!e) return false;
  SetEngineDefaults(e, s);
  if (!ResetEngineStreams(e, s)) return false;
  ApplyStretchSettings(e, e->settings);
  ResetStreamPointers(e);
  return PrepareOutputStage(e);
}

int32_t StageInputLength(double ratio, int32_t frames, int32_t drift, int32_t delay, bool first, int64_t fifoFrames) {
  if (!(ratio > 0.0)) return frames;
  const int32_t wanted = static_cast<int32_t>(frames / ratio + drift + (first ? 2 * delay : 0));
  // The stage turns n frames into about n x ratio: ask for enough that the
  // FIFO holds the block (and the converter's delay on the first one).
  const double missing = static_cast<double>(frames) + (first ? delay : 0) - static_cast<double>(fifoFrames) + 2.0;
  const int32_t least = missing > 0.0 ? static_cast<int32_t>(std::ceil(missing / ratio)) + 1 : 0;
  return std::max({wanted, least, 0});
}

namespace {

// The "Data end" the ring found ends the running mode's source, in the
// final state only: there a slot done at the end starts the stream over,
// elsewhere the input may go on past the marker and must still play.
void TakeDataEnd(TempoPitchEngine* e) {
  if (!e->InFinalState() || !e->ring) return;
  const int64_t end = e->ring->dataEnd();
  if (end < 0 || end == e->dataEndSource) return;
  e->dataEndSource = end;
  e->standard.slotEnd = end;
  e->markerStates[0].slotEnd = end;
  e->slots.SetSlotsEndFromMarker(end, e->stretchRatio);
}

// Where the running mode's slot (slot 0 of the standard and the marker
// stretching modes) finished at the data end; -1 while none is done.
int64_t DoneSlotOutput(TempoPitchEngine* e) {
  ProcessSlot& slot = e->slots.slot(0);
  if (e->mode == 0) {
    slot.done = e->standard.done;
    slot.writePosition = static_cast<int64_t>(e->standard.writePosition);
  } else if (e->mode == 2) {
    slot.done = e->markerStates[0].done;
    slot.writePosition = e->markerStates[0].writePosition;
  } else {
    return -1;
  }
  return e->slots.AnySlotDone() ? slot.writePosition : -1;
}

// The stream starts over: the source from the template's first position
// again (the ring refills from there, as the input does when its data
// ends), its output from where the last one ended. The grains already laid
// play out: their positions stay valid, so the loop has no gap.
void RestartStream(TempoPitchEngine* e, int64_t output) {
  const ProcessSlot& first = e->slots.slot(0);
  const int64_t source = first.firstPosition == kUnsetPosition ? 0 : first.firstPosition;
  e->slots.ResetProcessSlots(false);
  e->standard.firstPosition = source;
  e->standard.firstOutput = output;
  e->standard.restart = true;
  MarkerStretchState& m = e->markerStates[0];
  m.firstPosition = source;
  m.firstOutput = output;
  m.restart = true;
  if (e->ring) {
    (void)e->ring->ResetRing(e->ring->capacity() - e->ring->baseSize());
    e->ring->clearFresh();
  }
  if (e->markers) e->markers->Rewind();
}

// Lays the grains of the stretched frames [blockStart, blockEnd) by the
// engine's mode; *gain receives the gain the writer applies.
int LayModeGrains(TempoPitchEngine* e, int64_t blockStart, int64_t blockEnd, bool first, float* gain) {
  const GrainSource source{e, &ReadGrainFrames};
  int result = kGrainAdded;
  SliceJob slice;
  slice.grains = &e->grainTable;
  slice.source = source;
  slice.scratch = &e->slice;
  slice.ratio = e->stretchRatio;
  slice.grainLength = std::min(e->grains.shortLength, e->slice.maxGrain);
  switch (e->mode) {
    case 0:
      e->standard.finalState = e->InFinalState();
      // The data end must be known before a segment is cut across it.
      if (e->standard.finalState && e->ring)
        ReadAheadTo(e, e->standard.readPosition + e->ring->capacity() / 3);
      TakeDataEnd(e);
      result = StandardStretchBlock(e->grainTable, source, e->stretchRatio, blockEnd, e->positions.data(), first,
                                    e->patchedMarkers, &e->standard, &e->slice);
      break;
    case 1: {
      constexpr int kSliceSlot = 1;
      if (first) {
        ProcessSlotStart start;
        start.kind = 0;
        start.grainLength = slice.grainLength;
        e->slots.slot(kSliceSlot).inUse = 0;
        e->slots.StartProcessSlot(kSliceSlot, start);
        e->slots.slot(kSliceSlot).leadingTransition = 0;
      }
      slice.ratio = AutomatedSliceRatio(e->stretchRatio, e->automationOn);
      // Beat markers (more than three) or the analysis' onsets keep clear
      // of the splices; the neutral code 128 has none.
      if (!e->code128) {
        const bool byMarkers = e->markers && e->markers->beatCount > 3;
        slice.positions = byMarkers ? e->markers->beats : e->positions.data();
        slice.positionCount = byMarkers ? e->markers->beatCount : kPositionRingLength;
        slice.lookAhead = &ReadAheadTo;
        slice.user = e;
        slice.dataEnd = &RingDataEnd;
      }
      result = SliceStretchBlock(slice, &e->slots.slot(kSliceSlot), blockEnd, first);
      break;
    }
    case 4: {
      MultiProcessJob job;
      job.slice = slice;
      if (e->runCode == 2 && e->markers) {
        job.positions = e->markers->beats;
        job.count = e->markers->beatCount;
      } else if (e->patchedMarkers) {
        // The onsets that fit the beat grid of the analysis, kept up to
        // date as the segments read ahead.
        job.positions = e->grid.ordered.data();
        job.count = static_cast<int32_t>(e->grid.ordered.size());
        job.lookAhead = &ReadAheadToGrid;
        UpdateEngineGrid(e);
      } else {
        job.positions = e->positions.data();
        job.count = static_cast<int32_t>(e->positions.size());
      }
      job.longGrain = std::min(e->grains.longLength, e->slice.maxGrain);
      job.shortGrain = slice.grainLength;
      if (!job.lookAhead) job.lookAhead = &ReadAheadTo;
      job.user = e;
      // The high-quality code stretches its segments by marker stretching.
      if (e->hq) {
        job.markerStates = e->markerStates.data();
        job.frameQuality = kMultiProcessFrameQuality;
        if (!e->realTime) job.prepareSlot = &PrepareSegmentSlot;
        // Cut before the analysis' onsets (a user's beat markers of code
        // 2 are where the user put them).
        if (e->runCode != 2) job.onsetLead = kOnsetLeadFrames;
      }
      result = MultiProcessBlock(job, e->slots, &e->multi, blockEnd, first);
      break;
    }
    case 2: {
      MarkerStretchState& m = e->markerStates[0];
      if (first) {
        m.firstPosition = 0;
        m.firstOutput = 0;
        m.slotEnd = int64_t{1} << 40;
        m.limit = 0;
      }
      m.finalState = e->InFinalState();
      TakeDataEnd(e);
      result = MarkerStretchBlock(e->grainTable, source, e->stretchRatio, blockEnd, e->frameQuality, first, &m);
      break;
    }
    case 3: {
      // The voice keeps its pitch analysis ahead of itself, reading the
      // input in steps of its own, so the marks do not depend on the blocks.
      MonophoneModeJob job;
      job.grains = &e->grainTable;
      job.source = source;
      job.sixteenBitUnits = e->kind16;
      job.analysis = &e->analysis;
      job.blockStart = blockStart;
      job.blockEnd = blockEnd;
      job.first = first;
      job.blockRatio = e->stretchRatio;
      job.fixedPitchRatio = e->resampleRatio;
      job.mode = e->automationOn ? 1 : 0;
      job.voiceCount = e->voiceCount;
      job.effect = e->effect;
      job.sampleRate = e->sampleRate;
      result = MonophoneModeBlock(job, e->monophone.get(), gain);
      break;
    }
    default:
      break;
  }
  e->slots.FinishProcessSlots();
  if (e->InFinalState()) {
    TakeDataEnd(e);
    if (const int64_t output = DoneSlotOutput(e); output >= 0) RestartStream(e, output);
  }
  e->slots.ResetProcessSlots(true);
  return result;
}

}  // namespace

int DispatchStretchMode(TempoPitchEngine* e, float* stretched, int64_t blockStart, int64_t blockEnd, bool first) {
  if (!e || !stretched || blockEnd <= blockStart) return kGrainAdded;
  if (first) {
    e->laidUpTo = blockStart;
    e->writeGain = 1.0f;
  }
  // Grains are laid in steps of fixed length at fixed places of the
  // stretched stream, each just before its first frame is written: the
  // modes then meet the same boundaries and the grain table the same free
  // records whatever blocks the caller asks for, so the output is the
  // same to the last bit.
  int result = kGrainAdded;
  for (int64_t pos = blockStart; pos < blockEnd;) {
    const int64_t stepEnd = (pos / kLayStep + 1) * kLayStep;
    while (e->laidUpTo < stepEnd) {
      const int64_t from = e->laidUpTo;
      const int64_t to = (from / kLayStep + 1) * kLayStep;
      const int laid = LayModeGrains(e, from, to, first && from == blockStart, &e->writeGain);
      // A grain one step could not lay is a hole however the later steps
      // go: the first failure of a step stands, but a full table outranks
      // it (the one result that always means a grain was dropped: 0 also
      // says the voice has no pitch marks yet).
      if (result == kGrainAdded || laid == kGrainTableFull) result = laid;
      e->laidUpTo = to;
    }
    const int64_t writeEnd = std::min(blockEnd, stepEnd);
    e->grainTable.WriteGrainsOutputFloat(stretched + 2 * (pos - blockStart), pos, writeEnd, e->writeGain);
    pos = writeEnd;
  }
  return result;
}

int32_t RunTempoPitchEngine(TempoPitchEngine* e, float* output, int32_t frames) {
  if (!e || !output || frames <= 0 || !e->stretched) return 0;
  const bool stage = e->mode != 3;
  // Every grain the table refuses during the block counts, whichever pass
  // and mode step met it and whatever the mode made of it (a grain buffer
  // that could not grow shows in the count alone).
  const int64_t dropped = e->grainTable.droppedGrains();
  bool refused = false;
  for (int32_t done = 0; done < frames;) {
    int32_t pass = std::min(kPassFrames, frames - done);
    float* out = output + 2 * static_cast<int64_t>(done);
    const double ratio = e->resampleRatio;
    if (stage && ratio != e->previousResampleRatio && !e->firstBlock &&
        e->settings.resamplerKind == kResamplerPolyphase) {
      // A new ratio for the converter: designed again (and the FIFO keeps
      // what it holds).
      PrepareOutputStage(e);
    }
    e->previousResampleRatio = ratio;
    const int64_t fifoFrames = (e->fifo.written - e->fifo.read) / 2;
    int32_t length = pass;
    const bool resampling = stage && (ratio != 1.0 || e->automation.mode == 1);
    if (resampling) {
      length = StageInputLength(ratio, pass, e->drift, e->resamplerDelay, e->firstBlock, fifoFrames);
      // A fast read (the varispeed code up to ten times) can ask for more
      // stretched frames than the block buffer holds; cut short, the stage
      // would run dry and leave a gap. A shorter pass keeps it fed.
      while (length > e->stretchedFrames && pass > 1) {
        pass = std::max(1, static_cast<int32_t>(pass * (static_cast<double>(e->stretchedFrames) / length)));
        length = StageInputLength(ratio, pass, e->drift, e->resamplerDelay, e->firstBlock, fifoFrames);
      }
    }
    length = std::min(length, e->stretchedFrames);
    const int64_t blockStart = e->stretchedDone;
    if (DispatchStretchMode(e, e->stretched, blockStart, blockStart + length, e->firstBlock) == kGrainTableFull)
      refused = true;
    if (stage) {
      ProcessResampleBuffer(e->stretched, out, nullptr, nullptr, length, pass, ratio, 2, e->activeResamplerKind,
                            e->fifo, e->linear, e->poly, e->polyBuffers, &e->automation);
      // Only while the stage reads at another rate does its FIFO fill: at
      // rate 1 the correction would grow on every pass (by 3 a frame in
      // blocks of one), and the first pass at another rate would then ask
      // the grains for that much more, reading the stream far ahead of
      // the input played in place.
      if (resampling)
        e->drift = UpdateDriftCorrection(e->drift, (e->fifo.written - e->fifo.read) / 2, e->resamplerDelay);
    } else {
      std::memcpy(out, e->stretched, static_cast<size_t>(pass) * 8);
    }
    e->stretchedDone = blockStart + length;
    e->firstBlock = false;
    done += pass;
  }
  if (refused || e->grainTable.droppedGrains() != dropped) {
    // A hole in the output: the block fails as one whose input could not
    // be read does (the stream goes on from where it stands).
    e->inputFailed = true;
    return -1;
  }
  return frames;
}

}  // namespace rx::tempo
