#include "effects/tempo/tempo_pitch_effect.h"

#include <algorithm>
#include <cmath>

#include "effects/framework/fill_context.h"
#include "effects/framework/sample_fifo.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/tempo_setup.h"
#include "engine/core/records.h"
#include "engine/mixing/object_stream.h"

namespace {

std::atomic<uint32_t> g_dspFlags{0};

// 12 log2(10): a pitch ratio of 0.1 to 10.
constexpr float kPitchLimit = 39.863136f;
// The chain state flag that makes the mix restart a chain.
constexpr uint32_t kChainRestartFlag = 0x10000;
// Engines made at global starts that no fill context took yet, program-wide
// (at most kMaxSpareTempoEngines).
std::atomic<int32_t> g_spareEngines{0};

}  // namespace

uint32_t GetDspSettingsFlags() { return g_dspFlags.load(std::memory_order_relaxed); }
void SetDspSettingsFlags(uint32_t flags) { g_dspFlags.store(flags, std::memory_order_relaxed); }

// Capability 0x200000: a change of settings or rate never touches what a
// block runs in place (the next engine comes through the hand-over, which
// a block takes without waiting), so an update keeps no block out and every
// block is processed, by the engine it has until the new one is taken.
CTempoPitchEff::CTempoPitchEff(const TAFXStreamInfo* stream) : CAudioEffect(0x2, 0x3 | 0x8 | 0x200000, stream) {
  SetEffectIdField(148);
  AddParameter(kTempoFactorParameter, "tempo factor", 0.1f, 10.0f, 1.0f, 0);
  AddParameter(kPitchFactorParameter, "pitch factor", -kPitchLimit, kPitchLimit, 0.0f, 0);
  AddParameter(kTempoPitchModeParameter, "algorithm", 0.0f, 8.0f, 0.0f, 0);
  AddParameter(4, "flag cut equal beat", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kAutoPatchedParameter, "flag auto or patched", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kFormantParameter, "formant factor", -12.0f, 12.0f, 0.0f, 0);
  AddParameter(kFormantCorrectionParameter, "flag use formant corr", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(13, "flag by auto patcher", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kLongTransitionParameter, "flag long transition", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kQualityParameter, "quality", 0.0f, 24.0f, 0.0f, 0);
  AddParameter(kSmoothParameter, "smooth", 0.0f, 5.0f, 3.0f, 0);
  AddParameter(kAutomationParameter, "flag automation", 0.0f, 1.0f, 0.0f, 4);
  AddParameter(kSliceResamplingParameter, "flag slice resampling", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kSmoothingTimeParameter, "automation smoothing time", 0.0f, 3.0f, 0.0f, 0);
  AddParameter(20, "flag find beat markers", 0.0f, 1.0f, 0.0f, 1);
  AddParameter(21, "beat detection sensitivity", 0.0f, 100.0f, 50.0f, 1);
  AddParameter(kHqGrainParameter, "flag hq grain resampling", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kHarmonizerVoicesParameter, "number of harmonizer voices", 0.0f, 3.0f, 0.0f, 0);
  AddParameter(kHarmonizerOffsetParameter, "harmonizer time offset", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(kPdaVersionParameter, "pda version", -1.0f, 2.0f, 1.0f, 0);
  AddParameter(kAutomaticAlgorithmParameter, "flag automatic algo", 0.0f, 1.0f, 0.0f, 1);
  CAudioEffect::Reset();
  rangeHandOver_.reset(new (std::nothrow) rx::tempo::EngineHandOver);
}

CTempoPitchEff::~CTempoPitchEff() { FreeSpare(); }

int32_t CTempoPitchEff::GetAlgorithmCode(TAFXFillContext* job) {
  const int32_t code = rx::tempo::AlgorithmParameterToCode(GetParameterValueById(kTempoPitchModeParameter));
  if (code < 0) return afx::kNoMemory;
  if (job) job->algorithmCode = code;
  return code;
}

bool CTempoPitchEff::HasAudibleSetting(int option) {
  const float tempo = GetParameterValueById(kTempoFactorParameter);
  const float pitch = GetParameterValueById(kPitchFactorParameter);
  if (std::fabs(tempo - 1.0f) >= 1e-6f || pitch != 0.0f) return true;
  if ((option & 1) && GetParameterValueById(kTempoPitchModeParameter) != 0.0f) {
    const TAFXSourceDesc* source = GetFillSourceDesc();
    if (source && source->kind == 4 && GetParameterValueById(kAutomaticAlgorithmParameter) == 0.0f) return true;
  }
  return GetParameterValueById(kAutomationParameter) > 0.5f;
}

void CTempoPitchEff::SetParameterValueById(int32_t id, float value, bool notify, bool clamp, int memberId,
                                           int occurrence) {
  // An explicit algorithm ends the automatic choice.
  if (id == kTempoPitchModeParameter)
    CAudioEffect::SetParameterValueById(kAutomaticAlgorithmParameter, 0.0f, notify, clamp, memberId, occurrence);
  CAudioEffect::SetParameterValueById(id, value, notify, clamp, memberId, occurrence);
  // (The algorithm's change reaches OnParametersChanged, which makes it,
  // when notified on an effect that is on.)
  if (id == kTempoFactorParameter || id == kPitchFactorParameter || id == kAutomationParameter ||
      (id == kTempoPitchModeParameter && !(notify && IsOn())))
    PrepareRangeEngine();
}

int CTempoPitchEff::SetProperty(int key, int32_t value) {
  const int r = CAudioEffect::SetProperty(key, value);
  if (r == 0 && (key == 1 || key == 4 || key == 11)) PrepareRangeEngine();
  return r;
}

void CTempoPitchEff::PrepareRangeEngine() {
  if (!rangeHandOver_ || IsPlaybackThread() || !HasFlag(EFFECT_LOCAL_PLAYING) || GetStreamInfo().contextKind == 0)
    return;
  rx::tempo::EngineHandOver::Running running;
  if (!rangeHandOver_->ReadRunning(&running)) return;
  // The code the next block asks for: the algorithm's, or the ratio
  // check's stretch in its place.
  int32_t code = GetAlgorithmCode(nullptr);
  if (code < 0) code = running.code;
  code = FirstBlockCode(code, GetFillSourceDesc() != nullptr);
  rx::tempo::TempoPitchJob job;
  std::unique_ptr<rx::tempo::TempoPitchEngine> made;
  if (MakeBlockJob(code, &job)) {
    made = rx::tempo::MakeEngineForRangeChange(this, job, running, StreamBlockFrames(job.kind16));
    // Within the range, a pitch that follows its lane gets the engine its
    // next crossing of an octave starts afresh on.
    if (!made) made = rx::tempo::MakeEngineAheadForLane(this, job, StreamBlockFrames(job.kind16));
  }
  // Without either this frees what no block needs any more.
  rangeHandOver_->Offer(std::move(made));
}

bool CTempoPitchEff::RatioCheck(float tempo, float pitch, bool automation) {
  if (!(GetDspSettingsFlags() & 0x800) || automation) return false;
  const double ratio = tempo > 0.0f ? std::exp2(pitch / 12.0) / tempo : 1.0;
  return ratio < 0.8 || ratio > 1.2;
}

int CTempoPitchEff::OnLocalPlayStart() {
  TAFXFillContext* context = GetFillContext();
  if (!context) return afx::kNoMemory;
  const int32_t code = GetAlgorithmCode(context);
  const float algorithm = GetParameterValueById(kTempoPitchModeParameter);
  if (algorithm == 1.0f || algorithm == 3.0f)
    ratioCheck_ = RatioCheck(GetParameterValueById(kTempoFactorParameter), GetParameterValueById(kPitchFactorParameter),
                             GetParameterValueById(kAutomationParameter) > 0.5f);
  else
    ratioCheck_ = false;
  blockCount_ = 0;
  latency_.store(0, std::memory_order_relaxed);
  if (code < 0) return code;
  // The engine is made before play starts, with the settings the first
  // block will use: building it on the playing thread would drop out for
  // 170-200 ms. An engine made at the global start (before the fill source
  // existed) is taken over when it fits; otherwise it is made here, which
  // is the preparing thread wherever the chain starts locally before play.
  // A restart keeps the engine the context holds.
  rx::tempo::TempoPitchJob job;
  if (rx::tempo::GetTempoPitchEngine(context) ||
      !MakeBlockJob(FirstBlockCode(code, GetFillSourceDesc() != nullptr), &job))
    return 0;
  // The engine the last run left (a looped pass starting again) is reset
  // instead: a new one would be made on the playing thread.
  const int32_t frames = StreamBlockFrames(job.kind16);
  bool madeHere = false;
  if (rx::tempo::AdoptTempoPitchEngine(context, spare_.get(), this, job) ||
      rx::tempo::ReuseKeptTempoPitchEngine(context, spare_.get(), this, job, frames)) {
    g_spareEngines.fetch_sub(1, std::memory_order_relaxed);
  } else {
    // One that fits neither would only hold its memory until play stops.
    FreeSpare();
    if (!rx::tempo::PrepareTempoPitchEngine(context, this, job, frames)) return 0;
    madeHere = true;
  }
  ReserveInput(job.kind16, rx::tempo::GetTempoPitchEngine(context));
  // A change of range before the first block is made from what runs now.
  if (rangeHandOver_) {
    rangeHandOver_->Clear();
    rangeHandOver_->Publish(rx::tempo::GetTempoPitchEngine(context));
    // A pitch that follows its lane: the engine its first crossing of an
    // octave starts afresh on, made now rather than in that block, where
    // this start made an engine (a looped pass that starts again inside
    // the mix's block reuses its engine and makes nothing).
    if (job.realTime && madeHere)
      rangeHandOver_->Offer(rx::tempo::MakeEngineAheadForLane(this, job, frames));
  }
  // A kept engine made while automation was off takes the lane's ring at
  // its first block.
  if (const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(context); e && !e->automation.HasRing())
    PrepareLaneRoom();
  // The source's lane records the first fill asks for are made now too.
  OnBeforeFill();
  return 0;
}

int CTempoPitchEff::OnGlobalPlayStart() {
  // An object's chain gets its fill source, and starts locally, inside the
  // mix's first block for the object: its engine is made now, on the
  // preparing thread, and handed to the fill context at the local start.
  // Before that start the processing format is not known yet: the mix
  // plays float frames.
  // The spare context also keeps the engine of a run that stops locally
  // while play goes on (OnLocalPlayStop).
  if (!spare_) spare_.reset(new (std::nothrow) TAFXFillContext{});
  if (GetFillContext() || IsBypassed() || !HasAudibleSetting(0)) return 0;
  const int32_t code = GetAlgorithmCode(nullptr);
  if (code < 0) return 0;
  FreeSpare();
  rx::tempo::TempoPitchJob job;
  if (!spare_ || !MakeBlockJob(FirstBlockCode(code, true), &job)) return 0;
  int32_t format = 0;
  if (GetProperty(11, &format) >= 0 && format == 0) job.kind16 = false;
  if (g_spareEngines.fetch_add(1, std::memory_order_relaxed) >= kMaxSpareTempoEngines) {
    g_spareEngines.fetch_sub(1, std::memory_order_relaxed);
    return 0;
  }
  const bool made = rx::tempo::PrepareTempoPitchEngine(spare_.get(), this, job, StreamBlockFrames(job.kind16));
  if (!rx::tempo::GetTempoPitchEngine(spare_.get())) g_spareEngines.fetch_sub(1, std::memory_order_relaxed);
  if (made) ReserveInput(job.kind16, rx::tempo::GetTempoPitchEngine(spare_.get()));
  return 0;
}

void CTempoPitchEff::FreeSpare() {
  if (!spare_) return;
  if (rx::tempo::GetTempoPitchEngine(spare_.get())) g_spareEngines.fetch_sub(1, std::memory_order_relaxed);
  FreeFillContextEngine(spare_.get());
}

const rx::tempo::TempoPitchEngine* CTempoPitchEff::SpareEngine() const {
  return spare_ ? rx::tempo::GetTempoPitchEngine(spare_.get()) : nullptr;
}

int CTempoPitchEff::OnLocalPlayStop() {
  if (rangeHandOver_) rangeHandOver_->Clear();
  // A looped object's chain stops locally at each pass's end and starts
  // again for the next pass, on the playing thread: the engine is kept for
  // that start, which resets it for a fresh run (OnLocalPlayStart). Only
  // while the global stop is still to come, which frees it. The
  // program-wide count of engines held between runs does not stop it here:
  // an engine left in the context would be freed by the reset that
  // follows, on the playing thread, and made again there at the next
  // start; kept, it holds no more memory than it did a block ago.
  TAFXFillContext* context = GetFillContext();
  if (!HasFlag(EFFECT_PREPARED) || !spare_ || !rx::tempo::GetTempoPitchEngine(context) ||
      rx::tempo::GetTempoPitchEngine(spare_.get()))
    return 0;
  if (rx::tempo::KeepTempoPitchEngine(context, spare_.get())) g_spareEngines.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

int CTempoPitchEff::OnGlobalPlayStop() {
  if (rangeHandOver_) rangeHandOver_->Clear();
  const bool held = spare_ && rx::tempo::GetTempoPitchEngine(spare_.get());
  FreeSpare();
  // The global stop runs where the play is set up and torn down, never on
  // the playing thread (an engine's frees are already made here).
  if (held) ReturnFreedEngineMemory();
  return 0;
}

int32_t CTempoPitchEff::FirstBlockCode(int32_t code, bool withSource) {
  if (!withSource || (code != 8 && code != 32)) return code;
  return RatioCheck(GetParameterValueById(kTempoFactorParameter), GetParameterValueById(kPitchFactorParameter),
                    GetParameterValueById(kAutomationParameter) > 0.5f)
             ? 2048
             : code;
}

int32_t CTempoPitchEff::StreamBlockFrames(bool kind16) const {
  const int32_t frameBytes = kind16 ? 4 : 8;
  const int32_t blockBytes = GetStreamInfo().blockLength;
  return blockBytes >= frameBytes ? blockBytes / frameBytes : GetPlayBufferSize();
}

void CTempoPitchEff::ReserveInput(bool kind16, const rx::tempo::TempoPitchEngine* engine) {
  // The ring reads the effect's input in pieces of up to its capacity, and
  // the first block fills it.
  if (engine && engine->ring) EnsureFifo(1, engine->ring->capacity() * (kind16 ? 4 : 8));
}

int CTempoPitchEff::FreeEngine() {
  TAFXFillContext* context = GetFillContext();
  if (!context) return afx::kNoMemory;
  rx::tempo::DestroyTempoPitchEngine(context);
  context->algorithmCode = 0;
  return 0;
}

int32_t CTempoPitchEff::InPlaceLatency() {
  if (!rx::tempo::PlaysInPlace(this)) return 0;
  int32_t lead = 0;
  if (const rx::tempo::TempoPitchEngine* engine = rx::tempo::GetTempoPitchEngine(GetFillContext())) {
    lead = rx::tempo::InPlaceLeadFrames(engine);
  } else if (const rx::tempo::TempoPitchEngine* spare = SpareEngine()) {
    lead = rx::tempo::InPlaceLeadFrames(spare);
  } else {
    const int32_t code = GetAlgorithmCode(nullptr);
    if (code < 0) return 0;
    const int32_t first = FirstBlockCode(code, GetFillSourceDesc() != nullptr);
    // A pitch that follows its lane gets the engine of the lane's reach.
    const bool lane = rx::tempo::FollowsPitchLane(first, GetParameterValueById(kAutomationParameter) > 0.5f);
    lead = rx::tempo::PlannedInPlaceLeadFrames(first, GetParameterValueById(kTempoFactorParameter),
                                               lane ? 24.0f : GetParameterValueById(kPitchFactorParameter));
  }
  // At most two seconds, the most a tempo member is taken to delay.
  return std::min(lead, 2 * std::max(GetSampleRate(), 1));
}

void CTempoPitchEff::RaiseLatency(int32_t frames) {
  int32_t known = latency_.load(std::memory_order_relaxed);
  while (frames > known && !latency_.compare_exchange_weak(known, frames, std::memory_order_relaxed)) {
  }
}

int CTempoPitchEff::GetLatency(void* query) {
  // A stream played in place is held back by the ring's lead, so that the
  // ring never reads past the blocks that came; other streams (an object's,
  // read from its file) give the ring what it asks for at once.
  RaiseLatency(InPlaceLatency());
  const int32_t latency = CurrentLatency();
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) q->latency = latency;
  return latency;
}

void CTempoPitchEff::OnBeforeFill() {
  EnableSourceAutomation(4, 0, rx::kObjectStreamSourceKind, GetParameterValueById(kAutomationParameter) > 0.5f);
  const float voices = GetParameterValueById(kHarmonizerVoicesParameter);
  for (int32_t v = 0; v < 3; ++v)
    EnableSourceAutomation(14 + v, 0, rx::kObjectStreamSourceKind, voices > static_cast<float>(v));
}

int CTempoPitchEff::ApplyPendingChanges(uint32_t, uint32_t option) {
  if (option & 1) {
    if (CAudioEffect* owner = FindEffectBySourceKind(rx::kObjectStreamSourceKind)) owner->RequestAutomationRestart();
  }
  return 0;
}

int CTempoPitchEff::BeforeReadRiff() {
  CAudioEffect::SetParameterValueById(kPdaVersionParameter, 0.0f, false, true);
  return 0;
}

int CTempoPitchEff::OnParametersChanged(int32_t id) {
  // Also where the algorithm came without SetParameterValueById (a preset).
  if (id == kTempoPitchModeParameter) PrepareRangeEngine();
  if (id == kAutomationParameter) {
    // Turned on in play: the engine made without the lane's ring gets it
    // at its next block.
    PrepareLaneRoom();
    ApplyParameterChanges(GetParameterValueById(kAutomationParameter) > 0.5f ? 1 : 2);
  }
  return 1;
}

void CTempoPitchEff::PrepareLaneRoom() {
  if (GetParameterValueById(kAutomationParameter) <= 0.5f) return;
  if (laneRoomState_.load(std::memory_order_acquire) == kLaneRoomReady) return;
  // Neither state lets the block thread touch the room.
  try {
    laneRoom_.assign(static_cast<size_t>(rx::tempo::PitchLaneRingCapacity(std::max(GetSampleRate(), 1))), 1.0f);
  } catch (const std::bad_alloc&) {
    laneRoom_.clear();
    laneRoomState_.store(kLaneRoomNone, std::memory_order_release);
    return;
  }
  laneRoomState_.store(kLaneRoomReady, std::memory_order_release);
}

void CTempoPitchEff::HandOverLaneRoom(rx::tempo::TempoPitchEngine* engine) {
  if (!engine || engine->automation.HasRing()) return;
  if (laneRoomState_.load(std::memory_order_acquire) != kLaneRoomReady) return;
  engine->automation.AdoptRing(laneRoom_, rx::tempo::kStageAutomationLead);
  laneRoomState_.store(kLaneRoomTaken, std::memory_order_release);
}

bool CTempoPitchEff::MakeBlockJob(int32_t code, rx::tempo::TempoPitchJob* job) {
  int32_t kind = 0;
  job->kind16 = GetProperty(3, &kind) >= 0 && kind == 1;
  // The stream's rate when the property has none; a stream without one is
  // refused by the engine (traced), never played as 44.1 kHz.
  int32_t rate = 0;
  if (GetProperty(1, &rate) < 0 || rate <= 0) rate = GetStreamInfo().sampleRate;
  job->sampleRate = std::max(rate, 0);
  int32_t inFormat = 0;
  if (GetProperty(4, &inFormat) < 0) return false;
  float tempo = GetParameterValueById(kTempoFactorParameter);
  float pitch = GetParameterValueById(kPitchFactorParameter);
  uint32_t switches = 0;
  if (IsBypassed()) {
    tempo = 1.0f;
    pitch = 0.0f;
  } else {
    job->formant = GetParameterValueById(kFormantParameter);
    if (GetParameterValueById(kAutoPatchedParameter) > 0.5f) switches |= rx::tempo::kJobAutoPatchedMarkers;
    if (GetParameterValueById(kFormantCorrectionParameter) > 0.5f) switches |= rx::tempo::kJobFormantCorrection;
    if (GetParameterValueById(kAutomationParameter) > 0.5f) switches |= rx::tempo::kJobAutomation;
    if (GetParameterValueById(kSliceResamplingParameter) > 0.5f) switches |= rx::tempo::kJobSliceResampling;
    // Handed on with the others; no stretch mode reads it yet.
    if (GetParameterValueById(kHqGrainParameter) > 0.5f) switches |= rx::tempo::kJobHqGrains;
    // The object's own long-transition hint counts as the effect's flag.
    // A member of a chain reads through its owner, whose source is the
    // object's stream.
    const CAudioEffect* owner = FindEffectBySourceKind(rx::kObjectStreamSourceKind);
    const TAFXSourceDesc* source = owner ? owner->CurrentFillSource() : nullptr;
    if (source && source->data && source->dataLength >= static_cast<int32_t>(sizeof(rx::ObjectStreamSource))) {
      const rx::PlayListEntry* object = static_cast<const rx::ObjectStreamSource*>(source->data)->object;
      if (object && (object->ple_Flags2 & kObjectLongTransitionHint)) job->jobFlags |= rx::tempo::kJobFlagLongTransition;
    }
  }
  job->code = code;
  // An offline stream (a mixdown, a render) may make what a setting changed
  // between its blocks needs as it goes.
  job->realTime = GetStreamInfo().contextKind != 0;
  job->quality = static_cast<int32_t>(GetParameterValueById(kQualityParameter));
  job->tempo = tempo;
  job->pitch = pitch;
  job->switches = switches;
  return true;
}

int CTempoPitchEff::DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  TAFXFillContext* context = GetFillContext();
  if (!context || !buffer) return afx::kNoMemory;
  int32_t channels = 0;
  if (GetProperty(2, &channels) < 0 || channels != 2) return afx::kNoMemory;
  int32_t code = GetAlgorithmCode(context);
  if (code < 0) return afx::kWrongState;
  const bool automation = GetParameterValueById(kAutomationParameter) > 0.5f;
  bool holdBack = false;
  if (GetFillSourceDesc() && (code == 8 || code == 32)) {
    const bool check = RatioCheck(GetParameterValueById(kTempoFactorParameter),
                                  GetParameterValueById(kPitchFactorParameter), automation);
    if (check != ratioCheck_) {
      if (blockCount_ > 0) {
        // A running job does not change its kind of stretch: the chain that
        // owns the source restarts and this block keeps the last values.
        CAudioEffect* owner = FindEffectBySourceKind(rx::kObjectStreamSourceKind);
        if (!owner) owner = FindEffectBySourceKind(0);
        if (owner) {
          owner->SetFlags(kChainRestartFlag);
          holdBack = true;
        }
      } else {
        ratioCheck_ = check;
      }
    }
    if (ratioCheck_) code = 2048;
    ratioCheck_ = check;
  }
  rx::tempo::TempoPitchJob job;
  if (!MakeBlockJob(code, &job)) return afx::kWrongState;
  if (holdBack) {
    job.tempo = heldTempo_;
    job.pitch = heldPitch_;
    job.formant = heldFormant_;
    job.switches = heldSwitches_;
  } else {
    heldTempo_ = job.tempo;
    heldPitch_ = job.pitch;
    heldFormant_ = job.formant;
    heldSwitches_ = job.switches;
    if (auto* record = static_cast<TAFXTempoRecord*>(tempoRecord)) {
      record->ratio = job.tempo;
      record->flag = automation ? 1 : 0;
    }
  }
  context->tempo = job.tempo;
  context->pitch = job.pitch;
  context->formant = job.formant;
  if (job.switches & rx::tempo::kJobAutomation) HandOverLaneRoom(rx::tempo::GetTempoPitchEngine(context));
  const rx::tempo::TempoPitchEngine* ran = rx::tempo::GetTempoPitchEngine(context);
  // As Process decides after the block: a scaled or flagged record lets go
  // of all the FIFO holds behind its read position.
  const auto* record = static_cast<const TAFXTempoRecord*>(tempoRecord);
  blockLetsGoOfInput_ = record && (std::fabs(record->ratio - 1.0f) >= 1e-6f || record->flag);
  const int32_t values = rx::tempo::ProcessTempoPitchBlock(context, this, job, buffer, bytes, rangeHandOver_.get());
  blockLetsGoOfInput_ = false;
  ++blockCount_;
  // An engine remade in play (a longer ring) reads further ahead; the
  // value only grows within a run. The stream played in place takes the
  // rise up, so the new ring finds the frames it reads ahead held back.
  if (CAudioEffect* stream = rx::tempo::InPlaceStreamOf(this)) {
    const int32_t before = CurrentLatency();
    const rx::tempo::TempoPitchEngine* runs = rx::tempo::GetTempoPitchEngine(context);
    RaiseLatency(std::min(rx::tempo::InPlaceLeadFrames(runs), 2 * std::max(GetSampleRate(), 1)));
    if (runs != ran && ran && CurrentLatency() > before) stream->TakeUpLatencyInPlay(CurrentLatency() - before);
  }
  GetAlgorithmCode(context);
  return values < 0 ? afx::kWrongState : 0;
}
