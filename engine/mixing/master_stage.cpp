#include "engine/mixing/master_stage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/output_routing.h"
#include "engine/playback/device_refill.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_queue.h"
#include "engine/services/mix_state.h"
#include "platform/base/userbridge.h"

namespace rx {

namespace {

// The mix hands every stage stereo float frames.
constexpr int kStereoFloat = 7;
constexpr int32_t kFloatFrameBytes = 8;

// What the fill callback needs, handed through the source description.
struct StageFillArgs {
  AudioOutUnit* unit;
  MixJob* job;
  float* trackBuffer;
  float* floatTemp;
  int outputIndex;
  int forward;
};

// An offline stream description of the unit's buffers at the project rate.
TAFXStreamInfo OfflineStream(const AudioOutUnit* unit, const ProjektInfo* project) {
  TAFXStreamInfo info;
  info.flags = 16;
  info.contextKind = 0;
  const int32_t frames = std::max(unit->framesPerBuffer, 1);
  info.blockLength = frames * kFloatFrameBytes;
  info.lookAheadLength = frames >= 500 ? 200 * kFloatFrameBytes : 0;
  if (project && project->pi_Rate > 0) info.sampleRate = project->pi_Rate;
  info.fifoBlockCount = 1;
  info.format = kStereoFloat;
  return info;
}

bool SpeedIsOne(double speed) { return std::fabs(speed - 1.0) < 0.000001; }

// The unit's own container as the user-interface thread handed it over.
CAudioEffect* OwnContainer(AudioOutUnit* unit) {
  return static_cast<CAudioEffect*>(std::atomic_ref<void*>(unit->beatMarkerEffect).load(std::memory_order_acquire));
}

// The stage effect of this buffer: the master chain, else the unit's own
// container (made on the user-interface thread at the first speed other
// than 1; without one the buffer passes the stage by).
CAudioEffect* ChooseStageEffect(AudioOutUnit* unit) {
  auto* master = static_cast<MasterMixState*>(unit->mixMaster);
  CAudioEffect* container = OwnContainer(unit);
  // With one unit per output pair the master chain is the default output's:
  // a second unit running it too would feed it two streams in turns, and
  // every effect in it would carry one pair's history into the other's.
  if (master && master->masterChain && UnitPlaysMasterOutput(unit)) {
    // Switching over starts the chain afresh.
    if (container && container->HasFlag(EFFECT_LOCAL_PLAYING)) {
      container->LocalPlayStop();
      master->masterChain->LocalPlayStop();
    }
    return master->masterChain;
  }
  return container;
}

// The units prepared for play, which the speed changes reach; its lock is
// held around every change of a unit's stage speed. Never read by the
// buffers.
std::mutex& StageUnitsLock() {
  static std::mutex lock;
  return lock;
}
std::vector<AudioOutUnit*>& StageUnits() {
  static auto* units = new std::vector<AudioOutUnit*>;
  return *units;
}

void SetStageSpeed(AudioOutUnit* unit, double speed) {
  if (!unit || !unit->project) return;
  const auto* master = static_cast<MasterMixState*>(unit->mixMaster);
  CAudioEffect* stage = nullptr;
  if (master && master->masterChain && UnitPlaysMasterOutput(unit)) {
    stage = master->masterChain;
  } else {
    stage = OwnContainer(unit);
    if (!stage && !SpeedIsOne(speed)) {
      const TAFXStreamInfo info = OfflineStream(unit, unit->project);
      stage = CreateAudioEffect(kResampleContainer, &info, 0);
      if (!stage) return;  // the buffers pass the stage by
      stage->SetOn(true, 0, false);
      stage->GlobalPlayStart(&info);
      std::atomic_ref<void*>(unit->beatMarkerEffect).store(stage, std::memory_order_release);
    }
  }
  if (!stage) return;
  MemberLockScope members(stage);
  if (CAudioEffect* resample = stage->FindEffect(kResampleContainer, 0)) {
    if (!resample->IsOn() && !SpeedIsOne(speed)) resample->SetOn(true, 0, false);
    resample->SetParameterValueById(0, static_cast<float>(std::fabs(speed)), true, false);
  }
}

}  // namespace

void PrepareMasterStage(AudioOutUnit* unit, double speed) {
  if (!unit) return;
  static const bool listening = [] {
    SetPlaySpeedListener(SetMasterStageSpeeds);
    return true;
  }();
  (void)listening;
  // Under the list's lock, as every speed change: a change from another
  // thread meanwhile never makes a second container.
  std::lock_guard<std::mutex> lock(StageUnitsLock());
  std::vector<AudioOutUnit*>& units = StageUnits();
  if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  SetStageSpeed(unit, speed);
}

namespace {
// Raised by a refill that changed the speed, lowered by the user-interface
// thread as it hands the speed to the stages.
std::atomic<bool> g_stageSpeedPending{false};
}  // namespace

void SetMasterStageSpeeds(double speed) {
  if (InDeviceRefill()) {
    // The scrub follower sets the speed as a buffer comes back: that thread
    // neither waits for the list's lock nor makes a container, so the
    // user-interface thread is asked to (once, however many changes come
    // before it looks). Until then the stages keep the factor they had.
    if (!g_stageSpeedPending.exchange(true) &&
        !platform::GetUserBridge().PostToMainWindow(kMsgBufferDone, kStageSpeedChanged, 0)) {
      g_stageSpeedPending.store(false);  // no main frame to ask: the next change asks again
    }
    return;
  }
  std::lock_guard<std::mutex> lock(StageUnitsLock());
  for (AudioOutUnit* unit : StageUnits()) SetStageSpeed(unit, speed);
}

void ApplyPendingStageSpeeds() {
  // The speed now, not the one of the request: a later change (from this
  // thread or a refill) may have come meanwhile.
  if (g_stageSpeedPending.exchange(false)) SetMasterStageSpeeds(GetPlaySpeed());
}

void LeaveMasterStage(AudioOutUnit* unit) {
  std::lock_guard<std::mutex> lock(StageUnitsLock());
  std::vector<AudioOutUnit*>& units = StageUnits();
  units.erase(std::remove(units.begin(), units.end(), unit), units.end());
}

void ReleaseMasterStageEffect(AudioOutUnit* unit) {
  auto* container = unit ? OwnContainer(unit) : nullptr;
  if (!container) return;
  std::atomic_ref<void*>(unit->beatMarkerEffect).store(nullptr, std::memory_order_release);
  if (container->HasFlag(EFFECT_LOCAL_PLAYING)) container->LocalPlayStop();
  if (container->HasFlag(EFFECT_GLOBAL_PLAYING)) container->GlobalPlayStop();
  container->Release();
}

int MasterStageFill(TAFXFillContext* context) {
  if (!context || !context->source || context->source->kind != 0 || !context->source->data) return 0;
  // The mix runs in float; a stage that asks for 16-bit frames is refused
  // like any unknown format.
  const int format = context->inputFormat != 0 ? context->inputFormat : kStereoFloat;
  if (format != kStereoFloat) return -1;
  auto* args = static_cast<StageFillArgs*>(context->source->data);
  if (!args->unit || !args->job || !context->destination) return 0;
  const int32_t frames = context->destinationLength / kFloatFrameBytes;
  auto* block = reinterpret_cast<float*>(context->destination);
  std::memset(block, 0, static_cast<size_t>(frames) * kFloatFrameBytes);
  const int32_t piece = std::max(args->unit->mixFrames > 0 ? args->unit->mixFrames : args->unit->framesPerBuffer, 1);
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(piece, frames - done);
    float* at = block + 2 * static_cast<int64_t>(done);
    if (args->forward)
      MixForwardBlock(args->unit, args->job, at, args->trackBuffer, args->floatTemp, n, 0, args->outputIndex);
    else
      MixReverseBlock(args->unit, args->job, at, args->trackBuffer, args->floatTemp, n, 0, args->outputIndex);
    done += n;
  }
  context->startPosition = args->job->position;
  return 1;
}

int RunMasterEffectStage(AudioOutUnit* unit, MixJob* job, void* mixBuffer, void* trackBuffer, float* floatTemp,
                         int64_t position, int32_t frames, int32_t offset, int outputIndex) {
  if (!unit || !job || !mixBuffer || frames <= 0) return 0;
  auto* mix = static_cast<float*>(mixBuffer);
  float* target = mix + 2 * static_cast<int64_t>(offset);
  StageFillArgs args{unit, job, static_cast<float*>(trackBuffer), floatTemp, outputIndex, job->speed > 0.0 ? 1 : 0};
  TAFXSourceDesc source;
  source.kind = 0;
  source.data = &args;
  source.dataLength = sizeof args;
  // The mix never waits for the stage: while another thread holds PlayLock
  // (a chain edit) or the stage itself (a change that shuts its blocks
  // out) the buffer is mixed past it, as without a stage, and the next
  // buffer finds it again. PlayLock is held for the whole stage, its
  // start-up included, so no edit changes the chain under it.
  const PlayLock play(1, LockWait::kNever);
  CAudioEffect* stage = play.Held() ? ChooseStageEffect(unit) : nullptr;
  std::optional<EffectTryLockScope> effectLock;
  if (stage) {
    effectLock.emplace(stage);
    if (!effectLock->Owns()) stage = nullptr;
  }
  int result = 1;
  if (stage) {
    {
      if (!stage->HasFlag(EFFECT_GLOBAL_PLAYING)) {
        const TAFXStreamInfo info = OfflineStream(unit, job->project);
        if (stage->GlobalPlayStart(&info) < 0) {
          MixMasterStage(unit, job, mix, nullptr, frames, outputIndex);
          return 0;
        }
      }
      if (!stage->HasFlag(EFFECT_LOCAL_PLAYING)) {
        unit->renderPosition = unit->audiblePosition;
        unit->mixedFrames = 0;
        int32_t out = 0;
        if (stage->GetProperty(5, &out) < 0 || out == 0) {
          stage->SetProperty(4, kStereoFloat);
          stage->SetProperty(5, kStereoFloat);
        }
        if (stage->SetFillSource(&source, position, MasterStageFill) < 0) {
          MixMasterStage(unit, job, mix, nullptr, frames, outputIndex);
          return 0;
        }
        stage->LocalPlayStart(0);
      }
    }
    if (stage->HasFlag(EFFECT_LOCAL_PLAYING) && stage->HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC)) {
      if (stage->Process(reinterpret_cast<uint8_t*>(target), frames * kFloatFrameBytes, &source, nullptr) < 0) {
        // Started again at the next buffer.
        stage->LocalPlayStop();
        stage->GlobalPlayStop();
        result = 0;
      }
    }
  } else {
    TAFXFillContext context;
    context.source = &source;
    context.inputFormat = kStereoFloat;
    context.isFloat = 1;
    context.destination = reinterpret_cast<uint8_t*>(target);
    context.destinationLength = frames * kFloatFrameBytes;
    context.startPosition = job->position;
    result = MasterStageFill(&context) > 0 ? 1 : 0;
  }
  MixMasterStage(unit, job, mix, nullptr, frames, outputIndex);
  return result;
}

}  // namespace rx
