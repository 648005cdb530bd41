#include "engine/mixing/surround_panner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/effproc_envelope.h"
#include "engine/services/eq_kernels.h"
#include "engine/mixing/surround_setup.h"
#include "platform/dsp/eq_design.h"

namespace rx {

namespace {

// Takes the place (x, y) into the history and answers the mean of what it
// holds. An empty history (play start, or the object fell silent) is
// filled with the place, so the source starts where it is, not gliding in.
void TakePlace(SurroundPannerState* s, int32_t x, int32_t y, float* meanX, float* meanY) {
  if (s->historyFill <= 0 || s->historyFill > kSurroundHistory || s->historyAt < 0 ||
      s->historyAt >= kSurroundHistory) {
    for (int i = 0; i < kSurroundHistory; ++i) {
      s->history[2 * i] = x;
      s->history[2 * i + 1] = y;
    }
    s->sums[0] = x * kSurroundHistory;
    s->sums[1] = y * kSurroundHistory;
    s->historyFill = kSurroundHistory;
    s->historyAt = 0;
  } else {
    int32_t* at = &s->history[2 * s->historyAt];
    s->sums[0] += x - at[0];
    s->sums[1] += y - at[1];
    at[0] = x;
    at[1] = y;
    s->historyAt = (s->historyAt + 1) % kSurroundHistory;
  }
  *meanX = static_cast<float>(s->sums[0]) / kSurroundHistory;
  *meanY = static_cast<float>(s->sums[1]) / kSurroundHistory;
}

void ReportPlace(SurroundPannerState* s, int32_t frames, float x, float y) {
  s->untilReport -= frames;
  if (s->untilReport > 0) return;
  s->shown[0] = static_cast<int32_t>(std::lround(x));
  s->shown[1] = static_cast<int32_t>(std::lround(y));
  s->untilReport = std::max(s->updateInterval, kSurroundMinUpdateInterval);
}

// A place outside the room is taken at its wall.
int32_t Wall(int32_t v) { return std::clamp(v, 0, 1000); }

// A set-up that was never given its defaults (a track made before the
// panner was installed) is all zero where the defaults are not.
bool NeverInitialised(const SurroundSetup& s) {
  return s.placement.gain == 0.0f && s.placement.divergence == 0.0f && s.placement.lfeLevel == 0 &&
         s.placement.x == 0 && s.placement.y == 0 && s.state.updateInterval == 0;
}

}  // namespace

void PanSurroundFrames(float* block, int32_t frames, float x, float y, float gain) {
  if (block == nullptr || frames <= 0) return;
  constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
  const float theta = std::clamp(x, 0.0f, 1000.0f) / 1000.0f * kQuarter;
  const float phi = std::clamp(y, 0.0f, 1000.0f) / 1000.0f * kQuarter;
  const float gl = std::cos(theta), gr = std::sin(theta);
  const float f = std::cos(phi), r = std::sin(phi);
  // The mean of the two channels, times the gain.
  const float half = 0.5f * gain;
  const float toLeft = f * gl, rearLeft = r * gr, toRight = f * gr + r * gl;
  for (int64_t i = 0; i < frames; ++i) {
    float* at = block + 2 * i;
    const float m = half * (at[0] + at[1]);
    // The rear share reaches the left channel in antiphase.
    at[0] = m * toLeft - m * rearLeft;
    at[1] = m * toRight;
  }
}

void PanSurroundPair(float* block, int32_t frames, float x, float y, float gain, int pair) {
  if (pair != kTransitionFrontPair && pair != kTransitionRearPair) {
    PanSurroundFrames(block, frames, x, y, gain);
    return;
  }
  if (block == nullptr || frames <= 0) return;
  constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
  const float theta = std::clamp(x, 0.0f, 1000.0f) / 1000.0f * kQuarter;
  const float phi = std::clamp(y, 0.0f, 1000.0f) / 1000.0f * kQuarter;
  // The share of the pair: the front one towards the front, the rear one
  // towards the rear; together they keep the source's power.
  const float depth = pair == kTransitionFrontPair ? std::cos(phi) : std::sin(phi);
  const float half = 0.5f * gain * depth;
  const float toLeft = half * std::cos(theta), toRight = half * std::sin(theta);
  for (int64_t i = 0; i < frames; ++i) {
    float* at = block + 2 * i;
    const float m = at[0] + at[1];
    at[0] = m * toLeft;
    at[1] = m * toRight;
  }
}

void PanSurroundTrackBlock(ProjektInfo* /*project*/, SampleInfo* track, float* buffer, int64_t /*position*/,
                           int32_t frames, int32_t offset) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr || buffer == nullptr || frames <= 0 || offset < 0) return;
  const SurroundPlacement& p = setup->placement;
  float* block = buffer + 2 * static_cast<int64_t>(offset);
  float x = 500.0f, y = 0.0f;
  for (int32_t done = 0; done < frames; done += kSurroundStep) {
    const int32_t n = std::min(kSurroundStep, frames - done);
    TakePlace(&setup->state, Wall(p.x), Wall(p.y), &x, &y);
    PanSurroundFrames(block + 2 * static_cast<int64_t>(done), n, x, y, p.gain);
  }
  ReportPlace(&setup->state, frames, x, y);
}

int ObjectSurroundTransition(PlayListEntry* object, float* buffer, int64_t sourcePosition, int32_t frames,
                             int channels, int region, void* context, int mode) {
  if (object == nullptr || buffer == nullptr || frames <= 0 || channels != 2) return 0;
  SurroundSetup* setup = object->ple_Surround;
  RubberBand* lane = FindAutomationLane(object, region == 6 ? 8 : 6);
  if (setup == nullptr || lane == nullptr || (lane->laneFlags & kLaneActs) == 0) return 0;
  // The pair a bounce renders; a second pass starts from where the object
  // stood before the first, so both passes place it alike.
  const int pair = (mode & kTransitionRearPair) != 0 ? kTransitionRearPair : mode & kTransitionFrontPair;
  if (auto* passes = static_cast<ObjectTransitionPasses*>(context)) {
    static_assert(sizeof(SurroundPannerState) <= sizeof passes->words);
    if (mode == kTransitionFrontPair && passes->phase == 0) {
      std::memcpy(passes->words, &setup->state, sizeof setup->state);
      passes->phase = 1;
    } else if (mode == kTransitionRearPair && passes->phase == 1) {
      std::memcpy(&setup->state, passes->words, sizeof setup->state);
      passes->phase = 2;
    }
  }
  // The lane's own value range when it has one, else the fades' range.
  double lo = -32768.0, hi = 32767.0;
  if (lane->valueMax > lane->valueMin) {
    lo = lane->valueMin;
    hi = lane->valueMax;
  }
  const SurroundPlacement& own = setup->placement;
  const SurroundPlacement& away = setup->transition;
  float x = 500.0f, y = 0.0f;
  for (int32_t done = 0; done < frames; done += kSurroundStep) {
    const int32_t n = std::min(kSurroundStep, frames - done);
    const double v = GetEnvelopeValue(lane, sourcePosition + done, 0, hi, nullptr);
    const double share = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
    const auto between = [share](int32_t from, int32_t to) {
      return static_cast<int32_t>(std::lround(Wall(from) + share * (Wall(to) - Wall(from))));
    };
    TakePlace(&setup->state, between(away.x, own.x), between(away.y, own.y), &x, &y);
    const float gain = static_cast<float>(away.gain + share * (own.gain - away.gain));
    PanSurroundPair(buffer + 2 * static_cast<int64_t>(done), n, x, y, gain, pair);
  }
  ReportPlace(&setup->state, frames, x, y);
  return 1;
}

void ClearObjectSurroundState(PlayListEntry* object) {
  if (object == nullptr || object->ple_Surround == nullptr) return;
  SurroundPannerState& s = object->ple_Surround->state;
  s.historyFill = 0;
  s.historyAt = 0;
  s.sums[0] = s.sums[1] = 0;
  std::fill(std::begin(s.history), std::end(s.history), 0);
}

// The set-up's EQs that were made, designed for the project rate (the
// design does not depend on anything else, so designing at an unchanged
// rate gives the same coefficients), their history cleared.
void ResetSurroundTrackEq(ProjektInfo* project, SampleInfo* track) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr) return;
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  for (int which = 0; which < 2; ++which) {
    if ((setup->placement.flags & (which == 0 ? kSurroundFirstEqMade : kSurroundSecondEqMade)) == 0) continue;
    ChannelEq& eq = setup->eq[which];
    dsp::DesignEQBands(eq.bands, eq.sections, 4, rate);
    ResetFilterStates(eq.sections, 4, 3);
  }
}

void PrepareTrackSurround(ProjektInfo* project, SampleInfo* track) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr) return;
  if (NeverInitialised(*setup)) InitSurroundSetup(setup);
  ResetSurroundPanner(setup);
  ResetSurroundTrackEq(project, track);
  int32_t seen = 0;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr && seen < track->si_ObjectCount;
       o = ListNextAs(o), ++seen) {
    if (o->ple_Kind == kEntryObject) ResetSurroundPanner(o->ple_Surround);
  }
}

void InstallSurroundPanner() {
  SurroundPannerHooks hooks;
  hooks.panTrackBlock = &PanSurroundTrackBlock;
  hooks.objectTransition = &ObjectSurroundTransition;
  hooks.objectFellSilent = &ClearObjectSurroundState;
  hooks.initTrackSetup = [](TrackMixSettings* settings) { InitSurroundSetup(GetTrackSurroundSetup(settings)); };
  hooks.applyStartSetup = [](TrackMixSettings* settings) { ApplySurroundStartSetup(GetTrackSurroundSetup(settings)); };
  hooks.prepareTrack = &PrepareTrackSurround;
  hooks.resetTrackEq = &ResetSurroundTrackEq;
  hooks.setTrackSurround = &SetTrackSurround;
  SetSurroundPannerHooks(hooks);
  GetEffectSlotHooks().openSurroundPanner = &OpenSurroundPanner;
  GetSurroundRoomHooks().setTrackSurround = &SetTrackSurround;
}

}  // namespace rx
