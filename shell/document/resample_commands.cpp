#include "shell/document/resample_commands.h"

#include <algorithm>

#include "effectui/resample/dsp4_dialog.h"
#include "effectui/resample/sample_rate_dialog.h"
#include "engine/core/lists.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/edit_notify.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/project/project_io.h"
#include "shell/view/caption_status.h"

namespace rx {
namespace {

constexpr int kUndoTextRateChange = 531;

// The first selected object of an arrangement, in track order, and its track.
PlayListEntry* FirstSelectedObject(ProjektInfo* arrangement, SampleInfo** track) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      if (o->ple_Kind == kEntryObject && (o->ple_Flags & kObjectSelected)) {
        *track = t;
        return o;
      }
  return nullptr;
}

int TrackIndex(ProjektInfo* arrangement, SampleInfo* track) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t), ++i)
    if (t == track) return i;
  return -1;
}

// The new object of the converted copy in place of the old one, with its
// properties, its place and its duration; null when none could be made.
// The new object is in the track's list from its insertion on and is
// filled in only afterwards: the exchange holds the lock the refill mixes
// under throughout, as every object-list edit does, so that a playing mix
// never meets the new object half made nor the old one while it goes.
PlayListEntry* ExchangeObject(ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* old, ProjektInfo* made) {
  ObjectListEdit edit;
  SampleInfo* placedOn = nullptr;
  PlayListEntry* o = InsertNewObject(arrangement, old->ple_StartZeit, TrackIndex(arrangement, track), 0, 0,
                                     old->ple_Flags, nullptr, 0, &placedOn, kFadeDefaults, 0);
  if (!o) return nullptr;
  // The object takes the converted copy of its old source stretch and
  // keeps its place and duration.
  const int64_t start = old->ple_StartZeit, end = old->ple_EndZeit, offset = made->pi_RangeInfo.ri_Left;
  const int64_t sourceEnd = made->pi_RangeInfo.ri_Right;
  const uint32_t flag20 = o->ple_Flags & 0x20;
  (void)CopyObjectProperties(arrangement, o, old, 0x8000000);
  o->ple_StartZeit = start;
  o->ple_EndZeit = end;
  o->ple_SourceOffset = offset;
  o->ple_SourceEnd = std::min(sourceEnd, made->pi_Length);
  o->ple_Flags = (o->ple_Flags & ~0x20u) | flag20;
  (void)UpdateObjectDerivedPositions(o, 51, 0x20000);
  DeleteVipObject(arrangement, track, old);
  return o;
}

// The object plays the converted copy from now on: a new object of the
// copy in its place with its properties, the old one gone.
void ReplaceObjectSource(ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* old, ProjektInfo* made) {
  const double f = static_cast<float>(static_cast<double>(made->pi_Rate) / std::max(old->ple_PI->pi_Rate, 1));
  SetActiveProject(made);
  made->pi_RangeInfo.ri_Left = std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(old->ple_SourceOffset) * f));
  made->pi_RangeInfo.ri_Right =
      std::min<int64_t>(made->pi_Length, static_cast<int64_t>(static_cast<double>(old->ple_SourceEnd) * f));
  if (ExchangeObject(arrangement, track, old, made) == nullptr) return;
  (void)CreateUndoProjekt(arrangement, kUndoTextRateChange, kUndoForce, 0, 0);
  NotifyObjectChanged(arrangement, nullptr, 1);
}

// A wave project into a new project; an arrangement shown as its wave
// gets the converted sound as its material, and its caption the new rate.
int ConvertWholeProject(ProjektInfo* project) {
  if (ChangeSampleRateCommand(project, 1) == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) UpdateProjectCaption(project);
  return 1;
}

// What the whole-project dialogs of a wave view work on: the wave it
// shows while it plays that whole and unedited, else a render of all it
// plays. Anything else is its own material.
ProjektInfo* ViewMaterial(ProjektInfo* project) {
  if (project->pi_Kind != kProjektVirtual || !(project->pi_Flags & kPiWaveView)) return project;
  if (periphery::ViewPlaysItsWaveWhole(project)) {
    if (ProjektInfo* wave = periphery::GetLinkedWaveProjekt(project)) return wave;
  }
  periphery::RenderedRange r;
  constexpr uint32_t kOwnRender = periphery::kRenderWriteProtected | periphery::kRenderAlways;
  if (periphery::RenderRangeToNewWave(project, kOwnRender, &r, 0, 0) && r.source != nullptr && r.start == 0 &&
      r.end == r.source->pi_Length)
    return r.source;
  return project;
}

}  // namespace

bool IsResampleCommand(uint32_t id) { return id == 1559 || id == 1563 || id == 33310; }

int RunResampleCommand(ProjektInfo* project, uint32_t id) {
  if (project == nullptr) return 0;
  switch (id) {
    case 1559:
      return OpenDSP4Dialog(ViewMaterial(project)) != nullptr ? 1 : 0;
    case 1563:
      return ConvertWholeProject(project);
    case 33310: {
      SampleInfo* track = nullptr;
      PlayListEntry* object = nullptr;
      ProjektInfo* material = project;
      if (project->pi_Kind == kProjektVirtual && !(project->pi_Flags & kPiWaveView)) {
        object = FirstSelectedObject(project, &track);
        if (object && object->ple_PI) material = object->ple_PI;
        else object = nullptr;
      }
      if (object == nullptr) return ConvertWholeProject(project);
      ProjektInfo* made = ChangeSampleRateCommand(material, 0);
      if (made) ReplaceObjectSource(project, track, object, made);
      return made != nullptr ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace rx
