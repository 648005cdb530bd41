#include "effects/tempo/tempo_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/sample_fifo.h"
#include "effects/tempo/engine_run.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/diagnostic_trace.h"
#include "engine/core/records.h"

namespace rx::tempo {

namespace {

// The input analysis of the code runs over every stretch the ring takes in.
void AnalyseInput(TempoPitchEngine* e, const void* frames, int32_t n, int64_t sourcePos, bool kind16) {
  if (e->analysisSelector == kNoInputAnalysis) return;
  BeatInputRings rings;
  rings.positions = e->positions.data();
  rings.strengths = e->positionStrengths.data();
  rings.length = kPositionRingLength;
  rings.state = &e->beatInput;
  rings.beatFrames = e->analysisBeatFrames;
  RunInputAnalysis(&e->analysis, e->analysisSelector, kind16 ? nullptr : static_cast<const float*>(frames),
                   kind16 ? static_cast<const int16_t*>(frames) : nullptr, n, sourcePos, &rings);
  e->analysisBeatFrames = rings.beatFrames;
}

// The ring's source in play: the effect's own input, frame after frame,
// with the markers that came with it.
// The stream played in place (a track's real-time chain) the effect's input
// comes from, which has no source to pull more from than its blocks brought
// into its FIFO: the effect itself, or the chain its members fill from
// (source kind 5, the chain first in its data). Null off that path.
CAudioEffect* InPlaceStream(CAudioEffect* effect) {
  for (int depth = 0; effect && depth < 8; ++depth, effect = effect->FillingChain()) {
    const int kind = effect->StreamKind();
    if (kind == 0x40 || kind == 0x80) return effect;
  }
  return nullptr;
}

int32_t ReadEffectInput(void* user, void* destination, int32_t frames, int64_t sourcePos, bool kind16,
                        const RingMarker** markers, int32_t* markerCount) {
  auto* e = static_cast<TempoPitchEngine*>(user);
  *markers = nullptr;
  *markerCount = 0;
  const int32_t frameBytes = kind16 ? 4 : 8;
  int32_t silent = 0;
  if (CAudioEffect* stream = InPlaceStream(e->effect)) {
    // A chain played in place holds only the blocks that came so far, and
    // the ring reads ahead of its output by up to its lead: the effect
    // reports that lead as latency, so the chain holds as much in its FIFO
    // before the first block is processed. Where it did not (nothing
    // compensated), the stream starts with the missing part in silence,
    // and every later read still finds its frames already come. A read
    // that finds too few all the same (a faster tempo uses more input than
    // the blocks bring) takes what is there and goes on in silence.
    // A member's own FIFO only keeps what it read ahead out of the chain's,
    // which holds the rest.
    int32_t held = std::max(e->effect->GetFifoFill(), 0);
    if (stream != e->effect) held += std::max(stream->GetFifoFill(), 0);
    if (e->inPlaceLeadLeft < 0)
      e->inPlaceLeadLeft = std::max<int64_t>(InPlaceLeadFrames(e) - held / frameBytes - e->carriedFrames, 0);
    silent = static_cast<int32_t>(std::min<int64_t>(frames, e->inPlaceLeadLeft));
    e->inPlaceLeadLeft -= silent;
    std::memset(destination, 0, static_cast<size_t>(silent) * frameBytes);
    destination = static_cast<uint8_t*>(destination) + static_cast<size_t>(silent) * frameBytes;
    frames = std::min(frames - silent, held / frameBytes);
    if (frames <= 0) return silent;
  }
  if (!e->effect) {
    e->inputFailed = true;
    return silent;
  }
  // Played in place the frames held lie partly in the member's own FIFO and
  // partly in the chain's, and a fill from the chain takes a whole piece
  // (the block asked for, up to the stream's block length) or fails: asked
  // for in one read, frames held in both would fail the read, and every one
  // after it, though they are there. They are read in pieces each FIFO can
  // give.
  const bool inPlace = InPlaceStream(e->effect) != nullptr;
  const auto* tempoEffect = dynamic_cast<const CTempoPitchEff*>(e->effect);
  const bool lettingGo = !inPlace && tempoEffect && tempoEffect->BlockLetsGoOfReadInput();
  const int32_t blockBytes = e->effect->GetStreamInfo().blockLength;
  const int32_t lookAheadBytes = e->effect->GetStreamInfo().lookAheadLength;
  int32_t done = 0, taken = 0;
  while (done < frames) {
    int32_t piece = frames - done;
    if (inPlace) {
      const int32_t own = std::max(e->effect->GetFifoFill(), 0) / frameBytes;
      if (own > 0) {
        piece = std::min(piece, own);
      } else if (blockBytes >= frameBytes) {
        piece = std::min(piece, blockBytes / frameBytes);
        // A fill is never shorter than the look-ahead.
        if (lookAheadBytes > piece * frameBytes) piece = std::min(frames - done, lookAheadBytes / frameBytes);
      }
    } else if (blockBytes >= frameBytes) {
      // A pulled stream fills the effect's FIFO a block at a time: asked for
      // more at once (the ring reads ahead by up to half its length), the
      // FIFO would grow to hold it all before the ring copies it out, and
      // keep that size for the rest of the run.
      piece = std::min(piece, std::max(blockBytes, lookAheadBytes) / frameBytes);
    }
    const int32_t bytes = piece * frameBytes;
    const uint8_t* input = bytes > 0 ? e->effect->GetInputBlock(bytes, false, nullptr) : nullptr;
    if (!input) {
      // What came so far is kept; a read that got nothing failed.
      if (done == 0) e->inputFailed = true;
      break;
    }
    uint8_t* at = static_cast<uint8_t*>(destination) + static_cast<size_t>(done) * frameBytes;
    std::memcpy(at, input, static_cast<size_t>(bytes));
    // The ring holds its own copy now. Pulled a block at a time, the FIFO
    // would otherwise keep every piece of the block behind its read
    // position until the block ends (the first block reads ahead by half
    // the ring: some 260 KB of touched memory, held for nothing).
    if (lettingGo) {
      if (TAFXSampleFifo* fifo = e->effect->GetSampleFifo(false)) fifo->Advance(-1, nullptr, 1);
    }
    AnalyseInput(e, at, piece, sourcePos + silent + done, kind16);
    if (TAFXFillContext* c = e->context; c && c->markerListReady) {
      for (auto* m = ListFirstAs<MarkerListEntry>(&c->markers.list);
           m && taken < static_cast<int32_t>(e->blockMarkers.size()); m = ListNextAs(m)) {
        e->blockMarkers[static_cast<size_t>(taken++)] = RingMarker{m->ml_Position + silent + done, m->ml_Name};
      }
    }
    done += piece;
  }
  if (taken > 0) {
    *markers = e->blockMarkers.data();
    *markerCount = taken;
  }
  return silent + done;
}

// The ring's source offline: an array, silence past its end, and the beat
// markers that fall into each stretch read.
struct OfflineInput {
  const float* samples = nullptr;
  int64_t frames = 0;
  const int64_t* beats = nullptr;
  int32_t beatCount = 0;
  int64_t dataEnd = -1;
  TempoPitchEngine* engine = nullptr;
};

int32_t ReadOfflineInput(void* user, void* destination, int32_t frames, int64_t pos, bool, const RingMarker** markers,
                         int32_t* markerCount) {
  auto* in = static_cast<OfflineInput*>(user);
  auto* out = static_cast<float*>(destination);
  for (int32_t i = 0; i < frames; ++i) {
    const int64_t p = pos + i;
    const bool inside = p >= 0 && p < in->frames;
    out[2 * i] = inside ? in->samples[2 * p] : 0.0f;
    out[2 * i + 1] = inside ? in->samples[2 * p + 1] : 0.0f;
  }
  AnalyseInput(in->engine, destination, frames, pos, false);
  int32_t n = 0;
  auto& held = in->engine->blockMarkers;
  for (int32_t b = 0; b < in->beatCount && n < static_cast<int32_t>(held.size()); ++b) {
    if (in->beats[b] >= pos && in->beats[b] < pos + frames) held[static_cast<size_t>(n++)] = RingMarker{in->beats[b] - pos, "Beat"};
  }
  if (in->dataEnd >= pos && in->dataEnd < pos + frames && n < static_cast<int32_t>(held.size()))
    held[static_cast<size_t>(n++)] = RingMarker{in->dataEnd - pos, "Data end"};
  *markers = held.data();
  *markerCount = n;
  return frames;
}

// A stream played in place is held back by the ring's lead; what the
// replaced engine's ring read of it beyond the point its output had reached
// is no longer in the stream, and a new ring would start after it: that
// much of the input would never play. The new ring starts with those
// frames, read out of the old ring (nothing allocates).
void CarryUnplayedInput(TempoPitchEngine* old, TempoPitchEngine* made, CAudioEffect* effect) {
  CAudioEffect* stream = InPlaceStream(effect);
  if (!stream || !old->ring || !made->ring || old->kind16 != made->kind16) return;
  const int32_t frameBytes = old->kind16 ? 4 : 8;
  int64_t held = std::max(effect->GetFifoFill(), 0);
  if (stream != effect) held += std::max(stream->GetFifoFill(), 0);
  int64_t carry = InPlaceLeadFrames(old) - held / frameBytes;
  carry = std::min({carry, old->ring->newestEnd() - old->ring->oldestFrame(), int64_t{InPlaceLeadFrames(made)}});
  if (carry <= 0) return;
  struct From {
    EngineRingBuffer* ring;
    int64_t at;
  } from{old->ring.get(), old->ring->newestEnd() - carry};
  const RingSource source{&from, [](void* user, void* destination, int32_t n, int64_t pos, bool kind16,
                                    const RingMarker** markers, int32_t* markerCount) -> int32_t {
                            auto* f = static_cast<From*>(user);
                            *markers = nullptr;
                            *markerCount = 0;
                            const int32_t got = f->ring->ReadRing(
                                kind16 ? nullptr : static_cast<float*>(destination),
                                kind16 ? static_cast<int16_t*>(destination) : nullptr, f->at + pos, n, RingSource{},
                                nullptr, true);
                            return std::max(got, 0);
                          }};
  const auto n = static_cast<int32_t>(carry);
  const bool filled = made->kind16 ? made->ring->FillRing16(n, source, made->markers.get(), 0)
                                   : made->ring->FillRingFloat(n, source, made->markers.get(), 0);
  if (filled) made->carriedFrames = carry;
}

// The pitch an engine's range is chosen for: the job's, or, for a job whose
// pitch follows its lane, the farthest the lane can reach. A lane moves in
// the block alone, where the settings thread cannot follow it: an engine
// made for its whole reach never needs another while the lane moves.
float RangePitch(const TempoPitchJob& job, float pitch) {
  return FollowsPitchLane(job.code, (job.switches & kJobAutomation) != 0) ? 24.0f : pitch;
}

// The range of a fresh engine for the job at these factors.
EngineRangeState FreshRange(const TempoPitchJob& job, float tempo, float pitch) {
  EngineRangeState range;
  UpdateEngineRange(range, job.code, tempo, RangePitch(job, pitch));
  return range;
}

TempoPitchEngine* MakeEngine(const TempoPitchJob& job, int32_t ringLength, int32_t multiplier) {
  // Grain lengths, transforms and the analysis all follow the stream's
  // rate; a stream without one is refused rather than played as 44.1 kHz.
  if (!RequireSampleRate(job.sampleRate)) return nullptr;
  auto* e = new (std::nothrow) TempoPitchEngine{};
  if (!e) return nullptr;
  e->kind16 = job.kind16;
  e->realTime = job.realTime;
  e->sampleRate = job.sampleRate;
  e->code = job.code;
  e->markers.reset(new (std::nothrow) RingMarkerSink);
  // The pitch lane's ring only where automation is on: an engine made
  // without it gets one from its effect when the switch turns on in play.
  const bool lane = (job.switches & kJobAutomation) != 0;
  if (!e->markers || (lane && !e->automation.Configure(PitchLaneRingCapacity(e->sampleRate), kStageAutomationLead))) {
    delete e;
    return nullptr;
  }
  // The engine keeps every beat it was handed: the segments of the marker
  // codes are cut between them.
  e->markers->keepList = true;
  e->ring.reset(new (std::nothrow) EngineRingBuffer(e->kind16 ? 1 : 2, multiplier, ringLength, GetPlayBufferSize()));
  if (!e->ring || e->ring->capacity() <= 0 || !e->ring->StartRing(multiplier * GetPlayBufferSize())) {
    delete e;
    return nullptr;
  }
  e->ringLength = ringLength;
  InitTempoPitchEngine(e);
  return e;
}

// The code's mode and options for a fresh run.
void ChooseMode(TempoPitchEngine* e, const TempoPitchJob& job, int32_t beats) {
  e->runCode = EffectiveStretchCode(job.code, beats);
  const StretchCodeInfo* row = FindStretchCode(e->runCode);
  e->mode = row && row->mode >= 0 ? row->mode : 0;
  e->grainSlots = row ? row->grainSlots : 100;
  e->code128 = e->runCode == kStretchMarkersSmoothed;
  e->hq = e->runCode == kStretchStandardHq;
  // "flag long transition" off (its default) gives the smoothed codes
  // short grains, unless the source object asks for long transitions.
  const bool smoothed = e->runCode == kStretchSmoothed || e->runCode == kStretchStandardHq;
  e->shortGrains = smoothed && !job.longTransition && !(job.jobFlags & kJobFlagLongTransition);
  const bool patchedByMarkers = (job.switches & kJobAutoPatchedMarkers) && beats > 1;
  e->patchedMarkers = (e->runCode == kStretchStandard || smoothed) && !patchedByMarkers;
  e->analysisConstant = e->runCode == kStretchFollowMarkers ? 15.0 : 5.0;
  e->automationOn = (job.switches & kJobAutomation) != 0;
  e->frameQuality = e->hq ? 2 : std::clamp(job.smooth, 0, 6);
  e->voiceCount = e->mode == 3 ? std::clamp(HarmonizerVoiceCount(job.harmonizer), 1, kMaxVoices) : 1;
  // The input analysis runs where no beat markers drive the mode: the
  // monophone voice always, slicing with at most three markers, the
  // standard and multi-process modes with patched markers or at most one.
  const bool analyse = e->mode == 3 || (e->mode == 1 && beats <= 3 && !e->code128) ||
                       ((e->mode == 0 || e->mode == 4) && (e->patchedMarkers || beats <= 1));
  e->analysisSelector = analyse && row ? row->analysis : kNoInputAnalysis;
  // The monophone mode runs its pitch analysis itself.
  if (e->analysisSelector == kPitchInputAnalysis) e->analysisSelector = kNoInputAnalysis;
}

// A run's set-up: the code's mode for the beats known so far, the
// settings of the run and the engine configured for them (this allocates
// what the engine still lacks).
void StartEngineRun(TempoPitchEngine* e, const TempoPitchJob& job, float tempo, float pitch, int32_t frames) {
  // A fresh run (a new play, a reset) takes its markers anew as the ring
  // hands them on: the last run's would stand before them, out of order,
  // and a full list would fail every block.
  e->markers->Rewind();
  e->markers->overflow = false;
  ChooseMode(e, job, std::max(job.beatCount, e->markers->beatCount));
  StretchSettings settings = e->settings;
  settings.pitch = pitch;
  settings.speedRatio = NudgeSpeedRatio(1.0f / std::fabs(tempo), pitch);
  const StretchCodeInfo* row = FindStretchCode(e->runCode);
  settings.modeWord = row ? row->modeWord : 1;
  settings.algorithmCode = e->runCode;
  settings.sampleRate = e->sampleRate;
  settings.blockLength = frames;
  settings.detectorVersion = job.detectorVersion;
  settings.smoothing = job.smooth;
  // The polyphase output stage where the quality asks for it (always for
  // code 128, whose stage alone changes the speed), the linear one while
  // the pitch follows its lane: its ratio changes from block to block,
  // and the polyphase stage would be designed anew each time.
  if (job.quality < 0 || job.quality > kResamplerPolyphase)
    rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Parameter ResamQuality ungültig");
  const bool automation = (job.switches & kJobAutomation) != 0;
  settings.resamplerKind = !automation && (job.quality == 24 || e->code128) ? kResamplerPolyphase : kResamplerLinear;
  e->ring->clearFresh();
  e->configured = ConfigureTempoPitchEngine(e, settings);
}

// One block through a made engine: set-up on a fresh ring, the block run,
// the result in the caller's format.
int32_t RunEngineBlock(TempoPitchEngine* e, const TempoPitchJob& job, float tempo, float pitch, uint8_t* block,
                       int32_t frames) {
  e->inputFailed = false;
  // The first block after preparation finds its run set up, unless its
  // settings differ from those prepared (the lane's pitch, parameters or
  // the source object's hint changed since): then the run is set up again,
  // on buffers the preparation made.
  const bool preparedRun = e->preparedRun;
  e->preparedRun = false;
  const bool asPrepared =
      preparedRun && e->preparedJob == job && (!(job.switches & kJobAutomation) || e->preparedForLane);
  if (e->ring->fresh() || (preparedRun && !asPrepared))
    StartEngineRun(e, job, tempo, pitch, frames);
  else if (asPrepared)
    e->settings.blockLength = frames;
  StretchSettings settings = e->settings;
  settings.pitch = pitch;
  settings.speedRatio = NudgeSpeedRatio(1.0f / std::fabs(tempo), pitch);
  if (!e->configured) return 0;
  ApplyStretchSettings(e, settings);
  e->runTempo = tempo;
  e->runPitch = pitch;
  const int32_t frameBytes = job.kind16 ? 4 : 8;
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(e->outputFrames, frames - done);
    RunTempoPitchEngine(e, e->output, n);
    uint8_t* at = block + static_cast<int64_t>(done) * frameBytes;
    if (job.kind16) {
      auto* out = reinterpret_cast<int16_t*>(at);
      for (int32_t i = 0; i < 2 * n; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lrint(e->output[i]), -32768L, 32767L));
    } else {
      std::memcpy(at, e->output, static_cast<size_t>(n) * 8);
    }
    done += n;
  }
  e->consumed += frames;
  e->produced += frames;
  if (e->inputFailed || e->markers->overflow) {
    std::memset(block, 0, static_cast<size_t>(frames) * frameBytes);
    return -1;
  }
  return 2 * frames;
}

// The job of a block as the engine runs it: the beats the context knows
// and the settings the engine reads from its effect.
TempoPitchJob CompleteJob(const TempoPitchJob& request, const TAFXFillContext* context, CAudioEffect* effect) {
  TempoPitchJob job = request;
  if (context) job.beatCount = std::max(job.beatCount, context->beatCount);
  if (effect) {
    job.smooth = static_cast<int32_t>(effect->GetParameterValueById(kSmoothParameter));
    job.detectorVersion = static_cast<int32_t>(effect->GetParameterValueById(kPdaVersionParameter));
    job.harmonizer = static_cast<int32_t>(effect->GetParameterValueById(kHarmonizerVoicesParameter));
    job.longTransition = effect->GetParameterValueById(kLongTransitionParameter) > 0.5f;
  }
  return job;
}

// An engine made and set up for the first block of `job`, ready to hand
// over (its first block keeps the run).
std::unique_ptr<TempoPitchEngine> MakePreparedEngine(const TempoPitchJob& job, float tempo, float pitch,
                                                     int32_t ringLength, const EngineRangeState& range,
                                                     int32_t blockFrames) {
  std::unique_ptr<TempoPitchEngine> e(MakeEngine(job, ringLength, range.bufferMultiplier));
  if (!e) return nullptr;
  e->range = range;
  StartEngineRun(e.get(), job, tempo, pitch, blockFrames);
  if (!e->configured) return nullptr;
  e->preparedRun = true;
  e->preparedJob = job;
  e->preparedForLane = FollowsPitchLane(job.code, (job.switches & kJobAutomation) != 0);
  e->runTempo = tempo;
  e->runPitch = pitch;
  return e;
}


}  // namespace

TempoPitchEngine::~TempoPitchEngine() {
  ring.reset();  // the ring first, then the rest
  FreeEngineBuffers(this);
  FreeEngineFFTs(&grainTable);
}

TempoPitchEngine* GetTempoPitchEngine(TAFXFillContext* context) {
  return context && context->tempoEngine ? context->tempoEngine->engine : nullptr;
}

bool PlaysInPlace(CAudioEffect* effect) { return InPlaceStream(effect) != nullptr; }
CAudioEffect* InPlaceStreamOf(CAudioEffect* effect) { return InPlaceStream(effect); }

// Half the ring: the modes read ahead of the output by a third of it at
// most (the standard stretch, to find the data end) and by the grain they
// lay beyond that.
int32_t InPlaceLeadFrames(const TempoPitchEngine* e) { return e && e->ring ? e->ring->capacity() / 2 : 0; }

int32_t PlannedInPlaceLeadFrames(int32_t code, float tempo, float pitch) {
  if (!FindStretchCode(code)) return 0;
  EngineRangeState range;
  UpdateEngineRange(range, code, ClampTempoFactor(code, tempo), ClampPitch(pitch));
  const int64_t ring = std::max(ChooseRingBufferLength(code, false), 1) +
                       int64_t{std::max(range.bufferMultiplier, 0)} * std::max(GetPlayBufferSize(), 0);
  return static_cast<int32_t>(std::min<int64_t>(ring / 2, INT32_MAX));
}

bool CreateTempoPitchEngine(TAFXFillContext* context, const TempoPitchJob& job, int32_t ringLength, int32_t multiplier) {
  if (!context) return false;
  if (!context->tempoEngine) {
    context->tempoEngine = new (std::nothrow) FillContextTempoEngine{};
    if (!context->tempoEngine) return false;
  }
  // The range state outlives a remake: it says why the engine is remade.
  // The stream position too: the pitch lane goes on where it was.
  EngineRangeState range;
  int64_t produced = 0;
  if (TempoPitchEngine* old = GetTempoPitchEngine(context)) range = old->range, produced = old->produced;
  DestroyTempoPitchEngine(context);
  TempoPitchEngine* e = MakeEngine(job, ringLength, multiplier);
  if (!e) return false;
  e->range = range;
  e->produced = produced;
  context->tempoEngine->engine = e;
  context->hasTempoEngine = 1;
  return true;
}

void DestroyTempoPitchEngine(TAFXFillContext* context) {
  if (!context || !context->tempoEngine || !context->tempoEngine->engine) return;
  delete context->tempoEngine->engine;
  context->tempoEngine->engine = nullptr;
}

bool PrepareTempoPitchEngine(TAFXFillContext* context, CAudioEffect* effect, const TempoPitchJob& request,
                             int32_t blockFrames) {
  if (!context || blockFrames <= 0) return false;
  if (GetTempoPitchEngine(context)) return true;
  const TempoPitchJob job = CompleteJob(request, context, effect);
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  // The stream the block path would remake the engine for at once.
  const EngineRangeState range = FreshRange(job, tempo, pitch);
  if (!CreateTempoPitchEngine(context, job, ChooseRingBufferLength(job.code, false), range.bufferMultiplier))
    return false;
  TempoPitchEngine* e = GetTempoPitchEngine(context);
  e->range = range;
  StartEngineRun(e, job, tempo, pitch, blockFrames);
  e->preparedRun = e->configured;
  e->preparedJob = job;
  e->runTempo = tempo;
  e->runPitch = pitch;
  return e->configured;
}

std::unique_ptr<TempoPitchEngine> MakeEngineForRangeChange(CAudioEffect* effect, const TempoPitchJob& request,
                                                           const EngineHandOver::Running& running,
                                                           int32_t blockFrames) {
  if (blockFrames <= 0) return nullptr;
  const TempoPitchJob job = CompleteJob(request, nullptr, effect);
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  const int32_t ringLength = ChooseRingBufferLength(job.code, false);
  // As the block decides it (ProcessTempoPitchBlock): another algorithm,
  // sample kind or rate needs a fresh engine; otherwise a range the
  // settings left, or another ring length, a longer one.
  EngineRangeState range = running.range;
  if (job.code != running.code || job.kind16 != running.kind16 || job.sampleRate != running.sampleRate)
    range = FreshRange(job, tempo, pitch);
  else if (!UpdateEngineRange(range, job.code, tempo, RangePitch(job, pitch)) && ringLength == running.ringLength)
    return nullptr;
  return MakePreparedEngine(job, tempo, pitch, ringLength, range, blockFrames);
}

std::unique_ptr<TempoPitchEngine> MakeEngineAheadForLane(CAudioEffect* effect, const TempoPitchJob& request,
                                                         int32_t blockFrames) {
  if (blockFrames <= 0 || !FollowsPitchLane(request.code, (request.switches & kJobAutomation) != 0)) return nullptr;
  const TempoPitchJob job = CompleteJob(request, nullptr, effect);
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  return MakePreparedEngine(job, tempo, pitch, ChooseRingBufferLength(job.code, false), FreshRange(job, tempo, pitch),
                            blockFrames);
}


void EngineHandOver::FreeHandedBack() {
  delete handedBack_;
  handedBack_ = nullptr;
}

void EngineHandOver::Offer(std::unique_ptr<TempoPitchEngine> engine) {
  // Nothing offered, nothing handed back (both freed before the state goes
  // back to empty): a clear has nothing to do and takes no lock. A looped
  // object's chain clears at the start of each pass, inside the mix's block.
  if (!engine && state_.load(std::memory_order_acquire) == kEmpty) return;
  const std::lock_guard<std::mutex> lock(offerMutex_);
  for (;;) {
    int s = state_.load(std::memory_order_acquire);
    if (s == kChecking) {
      // A block is looking at the offered engine: a few of its instructions.
      std::this_thread::yield();
      continue;
    }
    if (s == kTaken) {
      FreeHandedBack();
      state_.store(kEmpty, std::memory_order_release);
      continue;
    }
    if (s == kOffered) {
      if (state_.compare_exchange_strong(s, kEmpty, std::memory_order_acq_rel)) {
        delete offered_;
        offered_ = nullptr;
      }
      continue;
    }
    // Empty: the block thread touches nothing.
    if (!engine) return;
    offered_ = engine.release();
    state_.store(kOffered, std::memory_order_release);
    return;
  }
}

void EngineHandOver::Clear() {
  Offer(nullptr);
  sequence_.store(0, std::memory_order_release);
}

bool EngineHandOver::ReadRunning(Running* out) const {
  for (;;) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before == 0) return false;
    if (before & 1u) {
      std::this_thread::yield();
      continue;
    }
    Running r;
    r.code = code_.load(std::memory_order_relaxed);
    r.kind16 = kind16_.load(std::memory_order_relaxed);
    r.sampleRate = sampleRate_.load(std::memory_order_relaxed);
    r.ringLength = ringLength_.load(std::memory_order_relaxed);
    r.range.bufferMultiplier = multiplier_.load(std::memory_order_relaxed);
    r.range.octaveMultiplier = octave_.load(std::memory_order_relaxed);
    r.range.tempoAtRebuild = tempoAtRebuild_.load(std::memory_order_relaxed);
    r.range.pitchAtRebuild = pitchAtRebuild_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before) continue;
    *out = r;
    return true;
  }
}

void EngineHandOver::Publish(const TempoPitchEngine* e) {
  if (!e) return;
  const uint32_t s = sequence_.load(std::memory_order_relaxed);
  const uint32_t odd = (s & 1u) ? s : s + 1;
  sequence_.store(odd, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  code_.store(e->code, std::memory_order_relaxed);
  kind16_.store(e->kind16, std::memory_order_relaxed);
  sampleRate_.store(e->sampleRate, std::memory_order_relaxed);
  ringLength_.store(e->ringLength, std::memory_order_relaxed);
  multiplier_.store(e->range.bufferMultiplier, std::memory_order_relaxed);
  octave_.store(e->range.octaveMultiplier, std::memory_order_relaxed);
  tempoAtRebuild_.store(e->range.tempoAtRebuild, std::memory_order_relaxed);
  pitchAtRebuild_.store(e->range.pitchAtRebuild, std::memory_order_relaxed);
  sequence_.store(odd + 1, std::memory_order_release);
}

TempoPitchEngine* EngineHandOver::Take(const TempoPitchJob& job, int32_t ringLength, const EngineRangeState& range,
                                       TempoPitchEngine* replaced) {
  int s = kOffered;
  if (!state_.compare_exchange_strong(s, kChecking, std::memory_order_acquire)) return nullptr;
  TempoPitchEngine* e = offered_;
  if (!e || e->code != job.code || e->kind16 != job.kind16 || e->sampleRate != job.sampleRate ||
      e->ringLength != ringLength || e->range.bufferMultiplier != range.bufferMultiplier) {
    state_.store(kOffered, std::memory_order_release);
    return nullptr;
  }
  offered_ = nullptr;
  handedBack_ = replaced;
  state_.store(kTaken, std::memory_order_release);
  return e;
}

namespace {

// Moves the engine of `from` to `to`, which holds none: the holder (and the
// buffer it may hold) goes whole when `to` has none of its own.
void MoveEngine(TAFXFillContext* to, TAFXFillContext* from) {
  if (!to->tempoEngine) {
    to->tempoEngine = from->tempoEngine;
    from->tempoEngine = nullptr;
  } else {
    to->tempoEngine->engine = from->tempoEngine->engine;
    from->tempoEngine->engine = nullptr;
  }
  from->hasTempoEngine = 0;
  to->hasTempoEngine = 1;
}

}  // namespace

bool AdoptTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* spare, CAudioEffect* effect,
                           const TempoPitchJob& request) {
  if (!context || !spare || GetTempoPitchEngine(context)) return false;
  TempoPitchEngine* e = GetTempoPitchEngine(spare);
  if (!e || !e->preparedRun || !(e->preparedJob == CompleteJob(request, context, effect))) return false;
  MoveEngine(context, spare);
  return true;
}

bool KeepTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* keeper) {
  if (!context || !keeper || !GetTempoPitchEngine(context) || GetTempoPitchEngine(keeper)) return false;
  MoveEngine(keeper, context);
  return true;
}

bool ReuseKeptTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* keeper, CAudioEffect* effect,
                               const TempoPitchJob& request, int32_t blockFrames) {
  if (!context || !keeper || blockFrames <= 0 || GetTempoPitchEngine(context)) return false;
  TempoPitchEngine* e = GetTempoPitchEngine(keeper);
  if (!e) return false;
  const TempoPitchJob job = CompleteJob(request, context, effect);
  // What the engine was made for must be what a new one would be made for.
  if (e->kind16 != job.kind16 || e->code != job.code || e->sampleRate != job.sampleRate ||
      e->realTime != job.realTime || e->ringLength != ChooseRingBufferLength(job.code, false))
    return false;
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  const EngineRangeState range = FreshRange(job, tempo, pitch);
  if (!ResetEngineForFreshRun(e, range.bufferMultiplier * GetPlayBufferSize())) return false;
  // From here on as PrepareTempoPitchEngine sets up a new engine.
  e->range = range;
  StartEngineRun(e, job, tempo, pitch, blockFrames);
  e->preparedRun = e->configured;
  e->preparedJob = job;
  if (!e->configured) return false;
  MoveEngine(context, keeper);
  context->tempoEngine->endPosition = -1;
  context->tempoEngine->endFactor = 0.0f;
  return true;
}

namespace {
std::atomic<uint64_t> g_unannouncedRemakes{0};
}  // namespace

uint64_t UnannouncedEngineRemakes() { return g_unannouncedRemakes.load(std::memory_order_relaxed); }

int32_t ProcessTempoPitchBlock(TAFXFillContext* context, CAudioEffect* effect, const TempoPitchJob& request,
                               uint8_t* block, int32_t bytes, EngineHandOver* handOver) {
  if (!context || !block || bytes <= 0) return 0;
  TempoPitchJob job = CompleteJob(request, context, effect);
  const int32_t frameBytes = job.kind16 ? 4 : 8;
  const int32_t frames = bytes / frameBytes;
  if (frames <= 0) return 0;
  float tempo = ClampTempoFactor(job.code, job.tempo);
  float pitch = ClampPitch(job.pitch);

  TempoPitchEngine* e = GetTempoPitchEngine(context);
  // The effect's start makes the engine (PrepareTempoPitchEngine; an
  // effect switched on or made audible while playing starts, and makes it,
  // on the playing thread just before this block). The block makes it
  // itself only as the fallback: the algorithm (code), the sample kind or
  // the rate changed after the start, the engine was freed since, or its
  // making failed then (no memory, no rate); below, a tempo or pitch that
  // left its range (or a ring length that changed) remakes it too. Other
  // settings changed since the start set up the run again on the first
  // block (RunEngineBlock). Played in real time, the settings thread makes
  // the engine of another algorithm, sample kind or rate, and the block
  // takes it over; until it is there the block plays on with the engine it
  // has, in its algorithm, or is silent where the engine cannot read the
  // block's samples (another kind or rate).
  // A change no settings call announced (none offers the engine) is made
  // here after ten seconds rather than never.
  if (e && (e->kind16 != job.kind16 || e->code != job.code || e->sampleRate != job.sampleRate) && job.realTime &&
      handOver && e->awaitedFrames < 10 * int64_t{std::max(e->sampleRate, 1)}) {
    const EngineRangeState range = FreshRange(job, tempo, pitch);
    e->awaitedFrames += frames;
    if (TempoPitchEngine* made = handOver->Take(job, ChooseRingBufferLength(job.code, false), range, e)) {
      made->range = range;
      made->produced = e->produced;
      if (PlaysInPlace(effect)) CarryUnplayedInput(e, made, effect);
      context->tempoEngine->engine = made;
      e = made;
    } else if (e->kind16 == job.kind16 && e->sampleRate == job.sampleRate) {
      job.code = e->code;
      tempo = ClampTempoFactor(job.code, job.tempo);
    } else {
      std::fill(block, block + bytes, uint8_t{0});
      handOver->Publish(e);
      return 0;
    }
  }
  const int32_t ringLength = ChooseRingBufferLength(job.code, false);
  if (!e || e->kind16 != job.kind16 || e->code != job.code || e->sampleRate != job.sampleRate) {
    // Made at once for the range its factors (or its lane) need. In real
    // time with a hand-over this is the last resort above, and counted:
    // the making allocates on the audio thread.
    if (e && job.realTime && handOver) {
      g_unannouncedRemakes.fetch_add(1, std::memory_order_relaxed);
      rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Engine remade in the block: change not announced");
    }
    const EngineRangeState range = FreshRange(job, tempo, pitch);
    if (!CreateTempoPitchEngine(context, job, ringLength, range.bufferMultiplier)) return 0;
    e = GetTempoPitchEngine(context);
    e->range = range;
  }
  const bool followLane = effect && FollowsPitchLane(job.code, (job.switches & kJobAutomation) != 0);
  e->automation.FollowInStage(followLane, e->produced + (e->fifo.written - e->fifo.read) / 2);
  if (followLane) {
    // The block is stretched for the mean pitch of its stretch of the lane;
    // the output stage follows the lane frame by frame.
    const PitchBlockResult lane =
        AnalysePitchAutomation(effect, &e->automation, e->produced, frames, e->sampleRate, 0, 1.0);
    pitch = static_cast<float>(std::clamp(lane.semitones, -24.0, 24.0));
    // Only a lane value that is no number gets past the clamp.
    if (!(pitch >= -24.0f && pitch <= 24.0f))
      rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Auto Pitchfaktor falsch");
    if (job.code == kStretchSlicing && std::fabs(pitch) < 0.05f) pitch = 0.0f;
  }
  if (followLane && job.realTime && handOver) {
    // The lane's pitch crossed an octave: the stream starts afresh on the
    // engine made ahead for it (MakeEngineAheadForLane), as a new run would;
    // without one it plays on, as its range covers the lane's reach.
    const int8_t side = PitchBeyondOctave(job.code, pitch) ? 1 : 0;
    if (e->laneBeyondOctave >= 0 && side != e->laneBeyondOctave) {
      if (TempoPitchEngine* made = handOver->Take(job, ringLength, e->range, e)) {
        made->range = e->range;
        made->produced = e->produced;
        if (PlaysInPlace(effect)) CarryUnplayedInput(e, made, effect);
        context->tempoEngine->engine = made;
        e = made;
        e->automation.FollowInStage(true, e->produced);
        AnalysePitchAutomation(effect, &e->automation, e->produced, frames, e->sampleRate, 1, 1.0);
      }
    }
    e->laneBeyondOctave = side;
  }
  const bool neutral = tempo == 1.0f && pitch == 0.0f && (job.code != kStretchMonophone || job.formant == 0.0f);
  e->idleBlocks = neutral ? e->idleBlocks + 1 : 0;
  if (neutral && !e->active) rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Pitchfaktor falsch");
  e->active = e->idleBlocks <= 10;

  EngineRangeState range = e->range;
  if (ringLength != e->ringLength || UpdateEngineRange(range, job.code, tempo, RangePitch(job, pitch))) {
    // Played in real time the settings thread makes the engine of the new
    // range (the effect's settings; a lane's pitch never leaves the range
    // its engine is made for) and the block takes it over; until it is
    // there the block plays on at the factors of the last. The engine it
    // replaces is freed off this thread.
    bool renewed = true;
    if (job.realTime && handOver) {
      TempoPitchEngine* made = handOver->Take(job, ringLength, range, e);
      if (made) {
        made->range = range;
        made->produced = e->produced;
        if (PlaysInPlace(effect)) CarryUnplayedInput(e, made, effect);
        context->tempoEngine->engine = made;
        e = made;
      } else {
        tempo = e->runTempo;
        pitch = e->runPitch;
        renewed = false;
      }
    } else {
      e->range = range;
      if (!CreateTempoPitchEngine(context, job, ringLength, e->range.bufferMultiplier)) return 0;
      e = GetTempoPitchEngine(context);
    }
    if (renewed) {
      // The new engine's ring takes the block's ratios.
      e->automation.FollowInStage(followLane, e->produced);
      if (followLane) AnalysePitchAutomation(effect, &e->automation, e->produced, frames, e->sampleRate, 1, 1.0);
    }
  }
  e->effect = effect;
  e->context = context;
  e->input = RingSource{e, &ReadEffectInput};
  const int32_t values = RunEngineBlock(e, job, tempo, pitch, block, frames);
  e->effect = nullptr;
  if (handOver && job.realTime) handOver->Publish(e);
  return values;
}

bool StretchInterleaved(const float* in, int64_t frames, int32_t sampleRate, const TempoPitchJob& request, float* out,
                        int64_t outFrames, int32_t blockFrames, const int64_t* beats, int32_t beatCount,
                        int64_t dataEnd) {
  if (!in || !out || frames < 0 || outFrames < 0 || blockFrames <= 0) return false;
  TempoPitchJob job = request;
  job.kind16 = false;
  job.sampleRate = sampleRate;
  job.beatCount = std::max(job.beatCount, beats ? beatCount : 0);
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  EngineRangeState range;
  UpdateEngineRange(range, job.code, tempo, pitch);
  TempoPitchEngine* e = MakeEngine(job, ChooseRingBufferLength(job.code, false), range.bufferMultiplier);
  if (!e) return false;
  e->range = range;
  OfflineInput input{in, frames, beats, beats ? beatCount : 0, dataEnd, e};
  e->input = RingSource{&input, &ReadOfflineInput};
  bool ok = true;
  for (int64_t done = 0; ok && done < outFrames; done += blockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(blockFrames, outFrames - done));
    ok = RunEngineBlock(e, job, tempo, pitch, reinterpret_cast<uint8_t*>(out + 2 * done), n) == 2 * n;
  }
  delete e;
  return ok;
}

}  // namespace rx::tempo
