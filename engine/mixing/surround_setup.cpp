#include "engine/mixing/surround_setup.h"

#include <cstring>
#include <new>

#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/mix_records.h"

namespace rx {

namespace {

void DefaultPlacement(SurroundPlacement* p) {
  p->x = 500;
  p->y = 220;
  p->gain = 1.0f;
  p->divergence = 68.0f;
  p->lfeLevel = 40;
  p->lfeMode = 0;
  p->automation = 0;
}

}  // namespace

void InitSurroundSetup(SurroundSetup* setup) {
  if (setup == nullptr) return;
  // Constructed anew over whatever the storage held.
  new (setup) SurroundSetup{};
  DefaultPlacement(&setup->placement);
  DefaultPlacement(&setup->transition);
  setup->state.updateInterval = kSurroundMinUpdateInterval;
}

void ApplySurroundStartSetup(SurroundSetup* setup) {
  if (setup == nullptr) return;
  for (SurroundPlacement* p : {&setup->placement, &setup->transition}) {
    p->x = 500;
    p->y = 533;
  }
  setup->placement.gain = 1.0f;
  setup->placement.divergence = 77.0f;
  setup->placement.lfeLevel = 48;
  setup->placement.lfeMode = 0;
  setup->placement.automation = 0;
}

void ResetSurroundPanner(SurroundSetup* setup) {
  if (setup == nullptr) return;
  SurroundPannerState& s = setup->state;
  std::memset(&s, 0, sizeof s);
  s.updateInterval = kSurroundMinUpdateInterval;
}

void FreeSurroundState(SurroundSetup* setup) { ResetSurroundPanner(setup); }

ChannelEq* GetSurroundEq(SurroundSetup* setup, int second) {
  if (setup == nullptr) return nullptr;
  const int which = second != 0 ? 1 : 0;
  const uint32_t made = which == 1 ? kSurroundSecondEqMade : kSurroundFirstEqMade;
  if ((setup->placement.flags & made) == 0) {
    InitChannelEq(&setup->eq[which]);
    setup->placement.flags |= made;
  }
  return &setup->eq[which];
}

SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create) {
  if (object == nullptr) return nullptr;
  if (object->ple_Surround == nullptr && create) {
    object->ple_Surround = AllocRecord<SurroundSetup>(mem::kWorkBuffer);
    InitSurroundSetup(object->ple_Surround);
  }
  return object->ple_Surround;
}

void FreeSurroundSetup(PlayListEntry* object) {
  if (object == nullptr || object->ple_Surround == nullptr) return;
  FreeRecord(object->ple_Surround, mem::kWorkBuffer);
  object->ple_Surround = nullptr;
}

SurroundSetup* GetTrackSurroundSetup(TrackMixSettings* settings) {
  if (settings == nullptr) return nullptr;
  // The storage is an array of bytes: the set-up lives in it.
  return std::launder(reinterpret_cast<SurroundSetup*>(settings->surround.bytes));
}

SurroundSetup* GetTrackSurroundSetup(SampleInfo* track) {
  return track != nullptr ? GetTrackSurroundSetup(&track->si_MixSettings) : nullptr;
}

void SetTrackSurround(ProjektInfo* project, int trackIndex) {
  SampleInfo* track = GetTrackByIndex(project, trackIndex);
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr) return;
  track->si_MixFlags |= kTrackSurround;
  setup->placement.on = 1;
  ResetSurroundPanner(setup);
}

int OpenSurroundPanner(ProjektInfo* /*project*/, SampleInfo* /*track*/) { return 0; }

}  // namespace rx
