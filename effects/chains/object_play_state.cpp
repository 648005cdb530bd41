/*
 * Converts between the stretch-mode bits in an object's ple_Flags2 and the algorithm code its
 * tempo/pitch effect runs with. Before playback UpdateObjectStretchAlgorithm reads the bits and
 * sets a code on the effect, while StoreObjectStretchAlgorithmFlags carries the effect's code back
 * into the bits. The pitch nudge changes the pitch first and then runs the same update. The start
 * and end passes over a project share one object walk, and both finish on the fill context in the
 * playback globals, even for a null project.
 */
#include "effects/chains/object_play_state.h"

#include <cmath>
#include <utility>

#include "effects/framework/audio_effect.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/object_fx.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/services/effproc_playglobals.h"
#include "engine/services/project_engine.h"

bool GetStretchAlgorithmOption(int32_t code, int32_t* group, int32_t* option, int32_t* variant) {
  for (const StretchOption& row : kStretchOptionTable) {
    if (row.code != code) continue;
    if (group) *group = row.group;
    if (option) *option = row.option;
    if (variant) *variant = row.variant;
    return true;
  }
  return false;
}

// Group 1 rows are told apart by variant alone, other requests by option alone, so group 1 with
// variant 1 yields 128 and group 0 with option 3 yields 4. Without a match *code keeps its old
// value.
int FindStretchAlgorithmByOption(int32_t group, int32_t option, int32_t variant, int32_t* code) {
  for (const StretchOption& row : kStretchOptionTable) {
    const bool match = group == 1 ? (row.group == 1 && row.variant == variant) : row.option == option;
    if (!match) continue;
    if (code) *code = row.code;
    return 1;
  }
  return 0;
}

// Code 8 has no bit: it is what GetStretchModeAlgorithmOfWord returns when no bit it tests is set.
// Code 128 shares 0x20 with code 1, and kStretchResampleVariant separates them.
uint32_t StretchAlgorithmModeBit(int32_t code) {
  switch (code) {
    case 4: return 0x10;
    case 16: return 0x10000;
    case 32: return 0x20000;
    case 128: return 0x20;
    case 512: return 0x200000;
    case 2048: return 0x10000000;
    default: return 0;
  }
}

// The first matching bit wins, and the resample bit outranks the rest: 0xA0 gives 128, 0x20 gives
// 1, and 0x80 alone gives 8.
int32_t GetStretchModeAlgorithmOfWord(uint32_t w) {
  if (w & kStretchResample) return (w & kStretchResampleVariant) ? 128 : 1;
  if (w & 0x10000) return 16;
  if (w & 0x10) return 4;
  if (w & 0x20000) return 32;
  if (w & 0x200000) return 512;
  if (w & 0x10000000) return 2048;
  return 8;
}

int32_t GetObjectStretchAlgorithmFromFlags(const rx::PlayListEntry* object) {
  return object ? GetStretchModeAlgorithmOfWord(object->ple_Flags2) : 0;
}

bool StoreObjectStretchAlgorithmFlags(rx::PlayListEntry* object) {
  if (!object) return false;
  const int32_t code = GetObjectStretchAlgorithm(object, kTempoOptNoFlagDefault);
  // No algorithm to take over: the stored choice stays as it is and the call still counts as a
  // success.
  if (code == 0) return true;
  uint32_t& w = object->ple_Flags2;
  w &= ~kStretchModeBits;
  if (code & 0x101) {
    w &= ~kStretchResampleVariant;
    w |= kStretchResample;
  } else {
    w |= StretchAlgorithmModeBit(code);
    if (code == 128) {
      // Mirrors UpdateObjectStretchAlgorithm: without automation it picks 128 just when the
      // variant bit was set, and with automation it picks 128 either way and keeps the bit in
      // kTempoFlagHqGrains.
      const bool variant = !GetObjectTempoPitchFlag(object, kTempoFlagAutomation, 0) ||
                           GetObjectTempoPitchFlag(object, kTempoFlagHqGrains, 0);
      if (variant)
        w |= kStretchResampleVariant;
      else
        w &= ~kStretchResampleVariant;
    }
  }
  return true;
}


void UpdateObjectStretchAlgorithm(rx::PlayListEntry* object, rx::ProjektInfo*) {
  if (!object || (object->ple_State & 0x4000000)) return;
  // The playback thread reads the object's effect while it mixes.
  rx::PlayLock lock;
  if (!lock.Held()) return;
  // Declared after the lock, so the copy scope ends while the lock is still held.
  rx::effects::ObjectEditCopyScope copy(object);
  const uint32_t w = object->ple_Flags2;
  const bool resample = (w & kStretchResample) != 0;
  // A factor under the mode's minimum falls back to 1 instead of being clamped: 0.2 survives in
  // resample mode but becomes 1 in the others.
  if (object->ple_Stretch < (resample ? 0.1f : 0.25f)) object->ple_Stretch = 1.0f;
  SetObjectTempoFactor(object, object->ple_Stretch, kTempoOptCreate);
  if (!rx::IsPlaybackRunning()) SetObjectStretchAlgorithm(object, 0, 0);
  const bool P = std::fabs(GetObjectPitchFactor(object, 0)) >= 1e-6f;
  const bool T = std::fabs(GetObjectTempoFactor(object, 0) - 1.0f) >= 1e-6f;
  const float formant = GetObjectFormantFactor(object, 0);
  const bool F = formant < -0.001f || formant > 0.001f;
  const bool A = GetObjectTempoPitchFlag(object, kTempoFlagAutomation, 0);
  if (resample) {
    // Pitch and formant do not count in resample mode.
    if (!T && !A) return;
    if (!(w & kStretchResampleVariant) && !A) {
      SetObjectStretchAlgorithm(object, 1, kTempoOptCreate);
    } else {
      SetObjectStretchAlgorithm(object, 128, kTempoOptCreate);
      SetObjectTempoPitchFlag(object, kTempoFlagHqGrains, (w & kStretchResampleVariant) && A, kTempoOptCreate);
    }
    return;
  }
  if (w & 0x10000) {
    // Formant alone is enough reason to set algorithm 16, whereas the codes below need tempo,
    // pitch or automation.
    if (P || T || F || A) SetObjectStretchAlgorithm(object, 16, kTempoOptCreate);
    return;
  }
  if (!(T || P || A)) return;
  int32_t code = 8;
  if (w & 0x10)
    code = 4;
  else if (w & 0x20000)
    code = 32;
  else if (w & 0x200000)
    code = 512;
  else if (w & 0x10000000)
    code = 2048;
  SetObjectStretchAlgorithm(object, code, kTempoOptCreate);
}

namespace {

// Calls f(track, object) for every object of every track of the project;
// undo placeholders are skipped.
template <class F>
void ForEachObject(rx::ProjektInfo* project, F&& f) {
  if (!project || !project->pi_Samples.first) return;
  for (rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); track;
       track = rx::ListNextAs(track)) {
    if (!track->si_Objects.first) continue;
    // The next link is read after f returns, so f must not unlink or free the object.
    for (rx::PlayListEntry* e = rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects); e; e = rx::ListNextAs(e)) {
      if (e->ple_Kind == rx::kEntryObject) f(track, e);
    }
  }
}

// Lives inside the function so that it is constructed on first use, whatever the order of static
// initialization; it is empty until a shower is installed.
std::function<void(rx::ProjektInfo*, rx::PlayListEntry*)>& HintShower() {
  static std::function<void(rx::ProjektInfo*, rx::PlayListEntry*)> f;
  return f;
}

}  // namespace

void UpdateProjectStretchAlgorithms(rx::ProjektInfo* project) {
  ForEachObject(project, [project](rx::SampleInfo*, rx::PlayListEntry* object) {
    if (object->ple_SI && (object->ple_SI->si_Flags & (rx::kSiRam | rx::kSiDisk)))
      UpdateObjectStretchAlgorithm(object, project);
  });
  TAFXFillContext& context = rx::GetPlaybackGlobals().fillContext;
  context.flags &= ~0x1u;
  RefreshFillContextEngine(&context);
}

void CleanProjectObjectEffects(rx::ProjektInfo* project) {
  if (project && project->pi_Kind == rx::kProjektVirtual && !(project->pi_Flags & rx::kPiWaveView)) {
    ForEachObject(project, [](rx::SampleInfo*, rx::PlayListEntry* object) {
      // A chain the mix still holds must not go away under it.
      rx::PlayLock lock;
      if (lock.Held()) rx::CleanObjectAudioEffects(object, 1);
    });
  }
  TAFXFillContext& context = rx::GetPlaybackGlobals().fillContext;
  RefreshFillContextEngine(&context);
  ResetFillContext(&context);
}

bool ShiftSelectedObjectsPitch(rx::ProjektInfo* project, float step) {
  if (!project || project->pi_Kind != rx::kProjektVirtual || !project->pi_Samples.first ||
      rx::ListIsEmpty(&project->pi_Samples))
    return false;
  rx::PlayListEntry* first = nullptr;
  ForEachObject(project, [&](rx::SampleInfo* track, rx::PlayListEntry* object) {
    if (!(object->ple_Flags & 0x1) || (object->ple_Flags2 & kStretchResample)) return;
    const float before = GetObjectPitchFactor(object, 0);
    {
      // The inner block ends this scope before UpdateObjectStretchAlgorithm opens its own on the
      // same object.
      rx::effects::ObjectEditCopyScope copy(object);
      SetObjectPitchFactor(object, before + step, kTempoOptCreate);
    }
    UpdateObjectStretchAlgorithm(object, project);
    // The view keeps a track's redraw state in its extension record.
    rx::GetSampleExtension(track, 1);
    // An object that cannot take a tempo/pitch effect keeps its pitch; it
    // counts as unchanged so that nothing is redrawn for it.
    if (!first && GetObjectPitchFactor(object, 0) != before) first = object;
  });
  if (!first) return false;
  if (project->pi_Window && HintShower()) HintShower()(project, first);
  rx::RedrawProjectTracks(project, 0, 1);
  return true;
}

void SetObjectPitchHintShower(std::function<void(rx::ProjektInfo*, rx::PlayListEntry*)> shower) {
  HintShower() = std::move(shower);
}
