#include "effects/tempo/tempo_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace rx::tempo {

namespace {

constexpr int kScratchMemType = 24;

struct RingReader {
  TempoPitchEngine* engine;
  bool failed = false;
};

// The ring's source: the effect's own input, frame after frame.
int32_t ReadEffectInput(void* user, void* destination, int32_t frames, int64_t, bool kind16, const RingMarker** markers,
                        int32_t* markerCount) {
  auto* engine = static_cast<TempoPitchEngine*>(user);
  *markers = nullptr;
  *markerCount = 0;
  const int32_t bytes = frames * (kind16 ? 4 : 8);
  const uint8_t* input = engine->effect ? engine->effect->GetInputBlock(bytes, false, nullptr) : nullptr;
  if (!input) return 0;
  std::memcpy(destination, input, static_cast<size_t>(bytes));
  return frames;
}

void ReadThroughRing(void* user, float* destination, int64_t pos, int32_t n) {
  auto* reader = static_cast<RingReader*>(user);
  TempoPitchEngine* e = reader->engine;
  if (pos < 0) {
    const int32_t silent = static_cast<int32_t>(std::min<int64_t>(n, -pos));
    std::memset(destination, 0, static_cast<size_t>(silent) * 2 * sizeof(float));
    destination += 2 * silent;
    n -= silent;
    pos = 0;
    if (n <= 0) return;
  }
  const RingSource source{e, &ReadEffectInput};
  if (e->ring->ReadRing(destination, nullptr, pos, n, source, e->markers.get(), false) < 0) reader->failed = true;
}

struct ArrayInput {
  const float* samples;
  int64_t frames;
};

void ReadArray(void* user, float* destination, int64_t pos, int32_t n) {
  const auto* a = static_cast<const ArrayInput*>(user);
  for (int32_t i = 0; i < n; ++i, ++pos) {
    if (pos >= 0 && pos < a->frames) {
      destination[2 * i] = a->samples[2 * pos];
      destination[2 * i + 1] = a->samples[2 * pos + 1];
    } else {
      destination[2 * i] = destination[2 * i + 1] = 0.0f;
    }
  }
}

bool EnsureScratch(TempoPitchEngine* e, int32_t frames) {
  if (e->scratchFrames >= frames) return true;
  auto* grown = static_cast<float*>(AllocEffectMemory(static_cast<int64_t>(frames) * 8, kScratchMemType));
  if (!grown) return false;
  if (e->scratch) FreeEffectMemory(e->scratch, static_cast<int64_t>(e->scratchFrames) * 8, kScratchMemType);
  e->scratch = grown;
  e->scratchFrames = frames;
  return true;
}

bool MakeRing(TempoPitchEngine* e, int32_t ringLength, int32_t multiplier) {
  e->ring.reset(new (std::nothrow) EngineRingBuffer(e->kind16 ? 1 : 2, multiplier, ringLength, GetPlayBufferSize()));
  if (!e->ring || e->ring->capacity() <= 0 || !e->ring->StartRing(multiplier * GetPlayBufferSize())) {
    e->ring.reset();
    return false;
  }
  e->ringLength = ringLength;
  e->configured = false;
  e->readPosition = 0;
  e->produced = 0;
  return true;
}

}  // namespace

TempoPitchEngine::~TempoPitchEngine() {
  if (scratch) FreeEffectMemory(scratch, static_cast<int64_t>(scratchFrames) * 8, kScratchMemType);
}

void ChooseStageRatios(int32_t code, float tempo, float pitch, double* stretch, double* readRatio) {
  const float r = NudgeSpeedRatio(1.0f / std::fabs(tempo), pitch);
  if (code == 128) {
    // The output stage alone changes the speed: pitch follows the tempo.
    *stretch = 1.0;
    *readRatio = 1.0 / r;
    return;
  }
  const double resample = SemitonesToReadRatio(pitch);
  *stretch = r / resample;
  *readRatio = 1.0 / resample;
}

int32_t ChooseStretchGrain(int32_t code, double stretch, int32_t sampleRate, bool shortGrains) {
  const StretchCodeInfo* info = FindStretchCode(code);
  return ChooseGrainLengths(info ? info->mode : 0, stretch, sampleRate, shortGrains).shortLength;
}

TempoPitchEngine* GetTempoPitchEngine(TAFXFillContext* context) {
  return context && context->tempoEngine ? context->tempoEngine->engine : nullptr;
}

bool CreateTempoPitchEngine(TAFXFillContext* context, const TempoPitchJob& job, int32_t ringLength, int32_t multiplier) {
  if (!context) return false;
  if (!context->tempoEngine) {
    context->tempoEngine = new (std::nothrow) FillContextTempoEngine{};
    if (!context->tempoEngine) return false;
  }
  DestroyTempoPitchEngine(context);
  auto* e = new (std::nothrow) TempoPitchEngine{};
  if (!e) return false;
  e->kind16 = job.kind16;
  e->sampleRate = job.sampleRate > 0 ? job.sampleRate : 44100;
  e->code = job.code;
  e->markers.reset(new (std::nothrow) RingMarkerSink{});
  // Ratios ahead of the readers at the fastest tempo, and spare ones.
  const int32_t automationRing = (2 * e->sampleRate + 80000) * 4 + 1000;
  if (!e->markers || !e->automation.Configure(automationRing) || !MakeRing(e, ringLength, multiplier)) {
    delete e;
    return false;
  }
  context->tempoEngine->engine = e;
  context->hasTempoEngine = 1;
  return true;
}

void DestroyTempoPitchEngine(TAFXFillContext* context) {
  if (!context || !context->tempoEngine || !context->tempoEngine->engine) return;
  TempoPitchEngine* e = context->tempoEngine->engine;
  e->ring.reset();  // the ring first, then the engine
  delete e;
  context->tempoEngine->engine = nullptr;
}

int32_t ProcessTempoPitchBlock(TAFXFillContext* context, CAudioEffect* effect, const TempoPitchJob& request,
                               uint8_t* block, int32_t bytes) {
  if (!context || !block || bytes <= 0) return 0;
  TempoPitchJob job = request;
  if (const TempoPitchEngine* made = GetTempoPitchEngine(context))
    job.code = EffectiveStretchCode(job.code, made->markers ? made->markers->beatCount : 0);
  else
    job.code = EffectiveStretchCode(job.code, 0);
  const int32_t frameBytes = job.kind16 ? 4 : 8;
  const int32_t frames = bytes / frameBytes;
  if (frames <= 0) return 0;
  const float tempo = ClampTempoFactor(job.code, job.tempo);
  float pitch = ClampPitch(job.pitch);

  TempoPitchEngine* e = GetTempoPitchEngine(context);
  if (!e || e->kind16 != job.kind16) {
    if (!CreateTempoPitchEngine(context, job, ChooseRingBufferLength(job.code, false), 1)) return 0;
    e = GetTempoPitchEngine(context);
  }
  if ((job.switches & kJobAutomation) && effect && job.code != 4 && job.code != 16) {
    // The block plays at the mean pitch of its stretch of the lane.
    const float smoothing = PitchSmoothingCoefficient(e->sampleRate, effect->GetParameterValueById(kSmoothingTimeParameter));
    const PitchBlockResult lane =
        e->automation.AnalyseRing(EffectPitchLane(effect), e->produced, frames, 0, 1.0, smoothing);
    pitch = static_cast<float>(std::clamp(lane.semitones, -24.0, 24.0));
    if (job.code == 8 && std::fabs(pitch) < 0.05f) pitch = 0.0f;
  }
  const bool neutral = tempo == 1.0f && pitch == 0.0f && (job.code != 16 || job.formant == 0.0f);
  e->idleBlocks = neutral ? e->idleBlocks + 1 : 0;
  e->active = e->idleBlocks <= 10;

  const int32_t ringLength = ChooseRingBufferLength(job.code, false);
  if (ringLength != e->ringLength) {
    if (!MakeRing(e, ringLength, e->range.bufferMultiplier)) return 0;
  }
  if (UpdateEngineRange(e->range, job.code, tempo, pitch)) {
    if (!MakeRing(e, e->ringLength, e->range.bufferMultiplier)) return 0;
  }
  e->code = job.code;
  e->effect = effect;
  ChooseStageRatios(job.code, tempo, pitch, &e->stretchRatio, &e->readRatio);
  e->speedRatio = NudgeSpeedRatio(1.0f / tempo, pitch);
  e->core.SetRatios(e->stretchRatio, e->readRatio);
  if (!e->configured) {
    const bool shortGrains = false;
    const int32_t grain = ChooseStretchGrain(job.code, e->stretchRatio, e->sampleRate, shortGrains);
    e->grains = ChooseGrainLengths(FindStretchCode(job.code) ? FindStretchCode(job.code)->mode : 0, e->stretchRatio,
                                   e->sampleRate, shortGrains);
    if (e->core.grainLength() != (std::max(64, grain & ~3)) && !e->core.Configure(grain)) return 0;
    e->core.Restart();
    e->configured = true;
  }
  if (!EnsureScratch(e, frames)) return 0;

  RingReader reader{e};
  const StretchInput input{&reader, &ReadThroughRing};
  e->core.Produce(e->scratch, frames, input);
  e->produced += frames;
  e->effect = nullptr;
  if (reader.failed || e->markers->overflow) {
    std::memset(block, 0, static_cast<size_t>(frames) * frameBytes);
    return -1;
  }
  if (job.kind16) {
    auto* out = reinterpret_cast<int16_t*>(block);
    for (int32_t i = 0; i < 2 * frames; ++i)
      out[i] = static_cast<int16_t>(std::clamp(std::lrint(e->scratch[i]), -32768L, 32767L));
  } else {
    std::memcpy(block, e->scratch, static_cast<size_t>(frames) * 8);
  }
  return 2 * frames;
}

bool StretchInterleaved(const float* in, int64_t frames, int32_t sampleRate, const TempoPitchJob& job, float* out,
                        int64_t outFrames) {
  if (!in || !out || frames < 0 || outFrames < 0) return false;
  const int32_t code = EffectiveStretchCode(job.code, 0);
  const float tempo = ClampTempoFactor(code, job.tempo);
  const float pitch = ClampPitch(job.pitch);
  double stretch = 1.0, readRatio = 1.0;
  ChooseStageRatios(code, tempo, pitch, &stretch, &readRatio);
  StretchCore core;
  if (!core.Configure(ChooseStretchGrain(code, stretch, sampleRate, false))) return false;
  core.SetRatios(stretch, readRatio);
  core.Restart();
  ArrayInput array{in, frames};
  const StretchInput input{&array, &ReadArray};
  constexpr int64_t kChunk = 1 << 16;
  for (int64_t done = 0; done < outFrames; done += kChunk) {
    const int32_t n = static_cast<int32_t>(std::min(kChunk, outFrames - done));
    if (!core.Produce(out + 2 * done, n, input)) return false;
  }
  return true;
}

}  // namespace rx::tempo
