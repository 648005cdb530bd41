#include "engine/services/mix_state.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"

namespace rx {

namespace {

// The project record has no slot for the master state, so it is kept here by
// project. A project that is gone from the open lists (or whose address was
// reused by a different project) loses its entry on the next look-up.
struct Entry {
  int64_t created;
  std::unique_ptr<MasterMixState> state;
};

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::map<const ProjektInfo*, Entry>& Registry() {
  static std::map<const ProjektInfo*, Entry> r;
  return r;
}

bool SameProject(const Entry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created;
}

}  // namespace

MasterMixState::~MasterMixState() {
  if (masterChain != nullptr) masterChain->Release();
  delete routing.load();
}

MixDynamics DefaultMixDynamics() {
  MixDynamics d{};
  return d;
}

MixEcho DefaultMixEcho() {
  // Mode 0 at full level: what an echo record without levels reads as.
  MixEcho e{};
  e.w[2] = 32767;
  e.w[8] = 0;
  e.w[9] = 32767;
  return e;
}

// ---- records -------------------------------------------------------------------------

void InitEqBands(EqBand* bands, int count) {
  if (bands == nullptr) return;
  for (int i = 0; i < count; ++i) {
    float frequency = i == 0 ? 100.0f : 1000.0f;
    if (i >= 2) frequency = 10000.0f;
    if (count >= 4 && i >= 3) frequency = 5000.0f;
    bands[i] = EqBand{0.0f, frequency, 1.0f, i == 0 ? 1 : i == 2 ? 2 : 0};
  }
}

void InitChannelEq(ChannelEq* eq) {
  if (eq == nullptr) return;
  std::memset(eq, 0, sizeof *eq);
  InitEqBands(eq->bands, 4);
}

namespace {
DynamicsSettings DynamicsDefault(float attack, float release, float threshold, int32_t type) {
  DynamicsSettings d{};
  d.Attack = attack;
  d.Release = release;
  d.Threshold = threshold;
  d.Ratio = 1.0f;
  d.Gate = -100.0f;
  d.DistDB = -20;
  d.Type = type;
  return d;
}
}  // namespace

DynamicsSettings StandardDynamicsDefault() { return DynamicsDefault(50.0f, 150.0f, -10.0f, 1); }
DynamicsSettings FastDynamicsDefault() { return DynamicsDefault(2.0f, 6.0f, -0.2f, 3); }

void ResetDynamicsState(DynamicsSettings* dyn) {
  if (dyn == nullptr) return;
  dyn->holdCounter = dyn->holdLength;
  dyn->running[0] = 0.0f;  // the window's peak
  dyn->running[1] = 0.0f;  // the peak at the last window end
  dyn->running[2] = -1.0f;
  dyn->currentGain = 1.0f;
  dyn->runningWord = 0.0f;  // gain step
  dyn->ownerWord = -1;
}

void InitTrackMixSettings(TrackMixSettings* tms) {
  if (tms == nullptr) return;
  std::memset(tms, 0, sizeof *tms);
  InitChannelEq(&tms->eq);
  tms->flags = 0x400000;
  tms->dynamics = StandardDynamicsDefault();
  tms->echo = DefaultEchoSettings();
  tms->reverb.roomSize = 20.0f;
  tms->reverb.decayMs = 1500.0f;
  tms->reverb.damping = 0.75f;
  tms->reverbParams[0] = 20.0;
  tms->reverbParams[1] = 1500.0;
  tms->reverbParams[2] = 0.75;
  std::memcpy(tms->slotOrder, kDefaultSlotOrder, sizeof kDefaultSlotOrder);
  tms->volume = 0x7fff;
  tms->gain = 0x7fff;
  tms->stripWord1 = -0x20000;
  tms->lastWord = 0;
  // The surround set-up's defaults are the panner's.
  if (const auto init = GetSurroundPannerHooks().initTrackSetup) init(tms);
}

void FreeTrackBusInput(TrackMixSettings* tms) {
  if (tms == nullptr) return;
  FreeTrackMixBuffer(&tms->busInput);
  tms->busInput = TrackBusInput{};
}

// ---- the master state -----------------------------------------------------------------

MasterMixState* GetMasterMixState(ProjektInfo* project, int trackIndex, int force) {
  if (project == nullptr) return nullptr;
  if (project->pi_Kind == kProjektWave && force == 0) return nullptr;
  if (trackIndex > 0 && trackIndex != 0xffff) return nullptr;
  return MasterMixStateOf(project, true);
}

MasterMixState* GetMasterMixState(ProjektInfo* project, bool create) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return nullptr;
  return MasterMixStateOf(project, create);
}

MasterMixState* MasterMixStateOf(ProjektInfo* project, bool create) {
  if (project == nullptr) return nullptr;
  std::lock_guard<std::mutex> g(RegistryLock());
  auto& reg = Registry();
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->first != project && !IsValidVip(it->first) && !IsValidPhysicalPI(it->first)) it = reg.erase(it);
    else ++it;
  }
  auto it = reg.find(project);
  if (it != reg.end() && !SameProject(it->second, project)) {
    reg.erase(it);
    it = reg.end();
  }
  if (it != reg.end()) return it->second.state.get();
  if (!create) return nullptr;
  Entry e{project->pi_Created, std::make_unique<MasterMixState>()};
  for (auto& ch : e.state->channels) ch.echo = DefaultMixEcho();
  MasterMixState* s = e.state.get();
  reg.emplace(project, std::move(e));
  return s;
}

void ReleaseProjektMixState(ProjektInfo* project) {
  std::lock_guard<std::mutex> g(RegistryLock());
  Registry().erase(project);
}


namespace {

int32_t EngineFrameBytes() { return ProgramProcessesInFloat() ? 8 : 4; }

void StoreRate(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (project != nullptr && project->pi_Rate > 0) info->sampleRate = project->pi_Rate;
}

}  // namespace

void InitEffectStreamInfoOffline(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  const int32_t frames = GetPlayBufferSize();
  info->flags = 16;
  info->contextKind = 0;
  info->blockLength = frames * EngineFrameBytes();
  info->lookAheadLength = frames >= 500 ? 200 * EngineFrameBytes() : 0;
  info->option1 = 0;
  info->playbackThreadMark = 0;
  info->fifoBlockCount = 1;
  info->format = 7;
  StoreRate(info, project);
}

void InitEffectStreamInfoObject(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  info->flags = 16;
  info->contextKind = 4;
  info->blockLength = GetPlayBufferSize() * EngineFrameBytes();
  info->lookAheadLength = 0;
  StoreRate(info, project);
  info->option1 = 0;
  info->option2 = Playback().playing.load() != 0 ? 1 : 0;
}

void InitEffectStreamInfoRealtime(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  info->reserved = 0;
  info->flags = 128;
  info->contextKind = 3;
  info->blockLength = GetPlayBufferSize() * EngineFrameBytes();
  info->lookAheadLength = -1;
  StoreRate(info, project);
  info->fifoBlockCount = 1;
  // The mix hands its track chains stereo float in either engine.
  info->format = 7;
}

}  // namespace rx
