/*
 * Maps a range marked in a view onto the wave that lies under it, and lends that range to the wave
 * for the length of one preview call. FileViewSpan looks at the first track only and shifts view
 * positions into the source's frames. PreviewOnWave uses it for file views, takes PreviewObject's
 * choice for other arrangements and passes a wave project straight through. The wave's range is
 * overwritten before the callback and put back after it, so the callback sees the lent range only
 * until it returns.
 */
#include "effectui/dialogs/view_span.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/object_positions.h"

bool IsFileView(const rx::ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == rx::kProjektVirtual && (p->pi_Flags & rx::kPiWaveView) != 0;
}

rx::ProjektInfo* FileViewSpan(rx::ProjektInfo* view, int64_t* left, int64_t* right) {
  if (view == nullptr) return nullptr;
  const rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&view->pi_Samples);
  const int64_t at = left != nullptr ? *left : 0;
  const rx::PlayListEntry* object = nullptr;
  for (rx::PlayListEntry* o = track ? rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects) : nullptr; o;
       o = rx::ListNextAs(o)) {
    if (o->ple_Kind != rx::kEntryObject) continue;
    if (object == nullptr) object = o;
    // The end is exclusive: with objects at 0..1000 and 1000..2000, position 1000 picks the
    // second. A position in a gap keeps the first object.
    if (o->ple_StartZeit <= at && at < o->ple_EndZeit) {
      object = o;
      break;
    }
  }
  if (object == nullptr) return nullptr;
  if (left != nullptr && right != nullptr) {
    // An object at 1000..5000 with source offset 200 has a shift of -800, so a range of 500..3000
    // comes back as 200..2200. A range of 6000..7000 gives a = 6000 and b = 5000, and the max
    // below makes it the empty 5200..5200.
    const int64_t a = std::max(*left, object->ple_StartZeit), b = std::min(*right, object->ple_EndZeit);
    const int64_t shift = object->ple_SourceOffset - object->ple_StartZeit;
    *left = a + shift;
    *right = std::max(a, b) + shift;
  }
  return object->ple_PI;
}

namespace {

// The object whose wave an arrangement's preview plays: its selected wave
// object, else its first one (an object is seldom selected while the user
// works in a dialog).
rx::PlayListEntry* PreviewObject(rx::ProjektInfo* arrangement) {
  rx::PlayListEntry* first = nullptr;
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&arrangement->pi_Samples); t; t = rx::ListNextAs(t))
    for (rx::PlayListEntry* o = rx::ListFirstAs<rx::PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o)) {
      if (o->ple_PI == nullptr || o->ple_PI->pi_Kind != rx::kProjektWave) continue;
      if (o->ple_Flags & rx::kObjectSelected) return o;
      if (first == nullptr) first = o;
    }
  return first;
}

}  // namespace

int PreviewOnWave(rx::ProjektInfo* project, const std::function<int(rx::ProjektInfo* wave)>& start) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == rx::kProjektWave) return start(project);
  rx::ProjektInfo* wave = nullptr;
  int64_t left = 0, right = 0;
  rx::PlayListEntry* object = nullptr;
  if (IsFileView(project)) {
    // A range may have been marked from right to left, while FileViewSpan expects the smaller end
    // first.
    left = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
    right = std::max(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
    wave = FileViewSpan(project, &left, &right);
  } else {
    object = PreviewObject(project);
    wave = object != nullptr ? object->ple_PI : nullptr;
  }
  // FileViewSpan hands back the object's project whatever its kind, so the kind is tested here.
  if (wave == nullptr || wave->pi_Kind != rx::kProjektWave) return 0;
  const rx::RangeInfo kept = wave->pi_RangeInfo;
  if (object != nullptr) {
    // The arrangement's range over the object, in its wave's frames.
    rx::SetPreviewRangeFromObject(wave, object, project);
  } else {
    wave->pi_RangeInfo.ri_Left = left;
    wave->pi_RangeInfo.ri_Right = right;
  }
  const int r = start(wave);
  wave->pi_RangeInfo = kept;
  return r;
}
