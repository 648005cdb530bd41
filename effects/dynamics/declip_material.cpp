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

// A wave project's two channel samples, or null for a mono one.
bool StereoPair(ProjektInfo* wave, SampleInfo** left, SampleInfo** right) {
  if (wave == nullptr || wave->pi_Kind != rx::kProjektWave) return false;
  *left = rx::GetProjektSample(wave, 0);
  *right = rx::GetProjektSample(wave, 1);
  return *left != nullptr && *right != nullptr;
}

// On full scale 1.0: samples in memory are floats on that scale or 16-bit
// values.
float FullScale(const SampleInfo* sample, float peak) { return sample->si_Width == 4 ? peak : peak / 32768.0f; }

float RangePeak(ProjektInfo* wave, SampleInfo* sample, int64_t from, int64_t to) {
  SampleInfo *left = nullptr, *right = nullptr;
  if (StereoPair(wave, &left, &right)) {
    float l = 0.0f, r = 0.0f;
    if (!rx::MeasurePeakLevelStereo(left, right, from, to, &l, &r)) return 0.0f;
    return std::max(FullScale(left, l), FullScale(right, r));
  }
  return FullScale(sample, rx::MeasurePeakLevel(sample, nullptr, from, to, 0, 1));
}

PlayListEntry* ObjectUnderCursor(ProjektInfo* project) {
  SampleInfo* track = rx::GetProjektSample(project, project->pi_CurrentTrack);
  if (track == nullptr) return nullptr;
  const int64_t at = project->pi_RangeInfo.ri_Left;
  for (PlayListEntry* o = rx::ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = rx::ListNextAs(o)) {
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
    if (object->ple_SI == nullptr) return false;
    *peak = RangePeak(object->ple_PI, object->ple_SI, object->ple_SourceOffset, object->ple_SourceEnd);
    return true;
  }
  if (project->pi_Kind == rx::kProjektWave) {
    SampleInfo* sample = rx::GetProjektSample(project, std::max(project->pi_CurrentTrack, 0));
    if (sample == nullptr) return false;
    *peak = RangePeak(project, sample, 0, sample->si_Size);
    return true;
  }
  return false;
}
