/*
 * Finds the audio a declipper is to be set for and returns its linear peak. The effect's own
 * object is tried first, then the object under the cursor, then, in a wave project, the whole
 * sample of the current track. RangePeak measures the chosen range, over both channels where it
 * can.
 */
#include "effects/dynamics/declip_material.h"

#include <algorithm>

#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/services/edit_peaklevel.h"

namespace {

using rx::PlayListEntry;
using rx::ProjektInfo;
using rx::SampleInfo;

// A wave project of two mono tracks: its left and right track.
bool TrackPair(ProjektInfo* wave, SampleInfo** left, SampleInfo** right) {
  if (wave == nullptr || wave->pi_Kind != rx::kProjektWave) return false;
  *left = rx::GetProjektSample(wave, 0);
  *right = rx::GetProjektSample(wave, 1);
  return *left != nullptr && *right != nullptr;
}

// On full scale 1.0, over both channels of stereo material.
float RangePeak(ProjektInfo* wave, SampleInfo* sample, int64_t from, int64_t to) {
  // Three attempts in order: a stereo measurement of the sample, then the louder of tracks 0 and 1
  // when a wave project has both, then the sample by itself.
  double l = 0.0, r = 0.0;
  if (rx::MeasureStereoPeakLevels(wave, sample, from, to, &l, &r, 1)) return static_cast<float>(std::max(l, r));
  SampleInfo *left = nullptr, *right = nullptr;
  if (TrackPair(wave, &left, &right)) {
    l = rx::MeasurePeakLevel(wave, left, from, to, 0, 1);
    r = rx::MeasurePeakLevel(wave, right, from, to, 0, 1);
    return static_cast<float>(std::max(l, r));
  }
  return static_cast<float>(rx::MeasurePeakLevel(wave, sample, from, to, 0, 1));
}

PlayListEntry* ObjectUnderCursor(ProjektInfo* project) {
  SampleInfo* track = rx::GetProjektSample(project, project->pi_CurrentTrack);
  if (track == nullptr) return nullptr;
  const int64_t at = project->pi_RangeInfo.ri_Left;
  for (PlayListEntry* o = rx::ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = rx::ListNextAs(o)) {
    // The end is exclusive: with objects at 0..1000 and 1000..2000 a cursor at 1000 picks the
    // second.
    if (rx::effects::IsAudioObject(o) && o->ple_StartZeit <= at && at < o->ple_EndZeit) return o;
  }
  return nullptr;
}

}  // namespace

bool DeclipMaterialPeak(CAudioEffect* effect, ProjektInfo* project, float* peak) {
  if (peak == nullptr) return false;
  *peak = 0.0f;
  if (project == nullptr) return false;
  // This very effect, not merely one of its kind.
  PlayListEntry* object = effect != nullptr ? rx::effects::FindObjectWithEffect(effect, project, 0x100, nullptr, 0) : nullptr;
  if (object == nullptr) object = ObjectUnderCursor(project);
  if (object != nullptr) {
    // An object without a sample ends the search with 0; the wave track below is not tried
    // instead.
    if (object->ple_SI == nullptr) return false;
    *peak = RangePeak(object->ple_PI, object->ple_SI, object->ple_SourceOffset, object->ple_SourceEnd);
    return true;
  }
  if (project->pi_Kind == rx::kProjektWave) {
    // A negative current track counts as track 0.
    SampleInfo* sample = rx::GetProjektSample(project, std::max(project->pi_CurrentTrack, 0));
    if (sample == nullptr) return false;
    *peak = RangePeak(project, sample, 0, sample->si_Size);
    return true;
  }
  return false;
}
