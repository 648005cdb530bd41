#include "engine/edit/arr_tracks.h"

#include <algorithm>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/project/objects.h"
#include "engine/services/project_engine.h"
#include "io/services/project_io.h"
#include "shell/services/object_rules.h"
#include "shell/services/project_view.h"

namespace rx {

namespace {

constexpr ArrStepText kAddTracksStep{503, "Add tracks/Copy"};

bool IsStereoTrack(const SampleInfo* t) { return t != nullptr && (t->si_Flags & kSiStereo) != 0; }

}  // namespace

void InsertTrackBefore(ProjektInfo* p, SampleInfo* t, SampleInfo* before) {
  SampleInfo* after = before != nullptr ? ListPrevAs(before) : ListLastAs<SampleInfo>(&p->pi_Samples);
  if (before != nullptr && after == nullptr) {
    ListAddHead(&p->pi_Samples, &t->node, &p->pi_Mode, kListIndexLists);
  } else {
    ListInsert(&p->pi_Samples, &t->node, after != nullptr ? &after->node : nullptr, &p->pi_Mode,
               kListIndexLists);
  }
}

void RangeTrackSpan(const ProjektInfo* p, int32_t* first, int32_t* last) {
  int32_t a = p->pi_RangeInfo.ri_StartChannel, b = p->pi_RangeInfo.ri_EndChannel;
  if (a < 0) a = b = p->pi_CurrentTrack;
  const int32_t top = std::max(p->pi_Mode - 1, 0);
  a = std::clamp(a, 0, top);
  b = std::clamp(std::max(a, b), a, top);
  *first = a;
  *last = b;
}

int64_t ArrangementObjectsEnd(const ProjektInfo* p) {
  int64_t end = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) end = std::max(end, o->ple_EndZeit);
    }
  }
  return end;
}

void RenumberTracks(ProjektInfo* p) {
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
    t->si_TrackIndex = i;
    t->si_TrackNumber = i + 1;
    SetTrackName(p, t, i, 1, i + 1);
  }
}

bool UpdateTrackPairing(ProjektInfo* p) {
  if (p == nullptr) return false;
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first != nullptr && !IsStereoTrack(first) && (p->pi_Mode % 2) != 0) {
    SampleInfo* t = NewTrackSample(p, first, p->pi_Mode);
    if (t == nullptr) return false;
    ListAddTail(&p->pi_Samples, &t->node, &p->pi_Mode, kListIndexLists);
    t->si_TrackIndex = p->pi_Mode - 1;
    t->si_TrackNumber = p->pi_Mode;
    SetTrackName(p, t, p->pi_Mode - 1, 0, p->pi_Mode);
  }
  bool anySolo = false;
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
    t->si_Flags &= ~(kSiLeftTrack | kSiRightTrack);
    t->si_Flags |= (i % 2) == 0 ? kSiLeftTrack : kSiRightTrack;
    anySolo = anySolo || (t->si_MixFlags & kTrackMixSolo) != 0;
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (anySolo && !(t->si_MixFlags & kTrackMixSolo)) {
      t->si_MixFlags |= kTrackMixSoloMuted;
    } else {
      t->si_MixFlags &= ~kTrackMixSoloMuted;
    }
  }
  return true;
}

SampleInfo* FindTrackByIds(const ProjektInfo* p, int64_t created, int32_t number) {
  if (p == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (t->si_Created == created && t->si_TrackNumber == number) return t;
  }
  return nullptr;
}

SampleInfo* AddTracks(ProjektInfo* p, uint32_t flags, int count) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual || (p->pi_Flags & kPiWaveView) != 0 || p->pi_Mode <= 0) {
    return nullptr;
  }
  SampleInfo* firstTrack = ListFirstAs<SampleInfo>(&p->pi_Samples);
  int32_t first = 0, last = 0;
  RangeTrackSpan(p, &first, &last);
  const bool append = (flags & kAddTracksAppend) != 0;
  const bool top = !append && (flags & kAddTracksTop) != 0;
  const int n = append ? std::max(count, 0) : top ? (IsStereoTrack(firstTrack) ? 1 : 2) : last - first + 1;
  if (n <= 0) return nullptr;
  if (!CheckTrackCountLimit(p->pi_Mode + n)) return nullptr;
  uint32_t bus = 0;
  if (flags & kAddTracksSubmix) bus = kBusSubmix;
  if (flags & kAddTracksAux) bus = kBusAux;
  if (bus != 0 && !CheckBusCountLimit(CountTracksWithState(p, bus) + n, bus)) return nullptr;

  ArrangementEditStep step;
  if (!step.Begin(p)) return nullptr;
  RemoveProjektMixer(p);
  // The tracks the copies come from, before the new ones shift the indices.
  std::vector<SampleInfo*> sources;
  for (int32_t i = first; i <= last; ++i) sources.push_back(GetTrack(p, i));
  SampleInfo* at = append ? nullptr : top ? firstTrack : GetTrack(p, first);
  const SampleInfo* model = (flags & kAddTracksTakeOutput) && at != nullptr ? at : firstTrack;
  const int32_t insertIndex = append ? p->pi_Mode : top ? 0 : first;

  std::vector<SampleInfo*> made;
  for (int i = 0; i < n; ++i) {
    SampleInfo* t = NewTrackSample(p, model, insertIndex + i);
    if (t == nullptr) {
      InitProjektMixer(p);
      step.Fail("A new track could not be made. The arrangement was left as it was.");
      return nullptr;
    }
    if (flags & kAddTracksTakeOutput) {
      t->si_OutputNumber = model->si_OutputNumber;
      t->si_TrackFlags |= model->si_TrackFlags & 0x1;
    }
    if (bus != 0) t->si_TrackFlags |= bus;
    InsertTrackBefore(p, t, at);
    made.push_back(t);
  }
  if (flags & kAddTracksMarkFirst) {
    made.front()->si_TrackFlags |= kTrackStateMarked;
  } else {
    RenumberTracks(p);
  }
  for (int d = 0; d < 3; ++d) {
    if (p->pi_VisibleStartChannels[d] <= insertIndex && insertIndex <= p->pi_VisibleEndChannels[d]) {
      p->pi_VisibleEndChannels[d] = std::min(p->pi_VisibleEndChannels[d] + n, p->pi_Mode);
    }
  }
  if ((flags & kAddTracksCopy) && !append && !top) {
    for (size_t i = 0; i < made.size() && i < sources.size(); ++i) {
      if (!CopyTrackObjectsInRange(p, sources[i], made[i], 0, p->pi_Length, 0x200005) ||
          !CopyTrackEnvelopes(sources[i], made[i])) {
        InitProjektMixer(p);
        step.Fail("The objects of the tracks could not be copied. The arrangement was left as it was.");
        return nullptr;
      }
    }
    p->pi_Length = std::max(p->pi_Length, ArrangementObjectsEnd(p));
  }
  if (!append) UpdateTrackRoutingRefs(p, insertIndex, insertIndex + n - 1, 1);
  InitProjektMixer(p);
  if (!UpdateTrackPairing(p)) {
    step.Fail("A new track could not be made. The arrangement was left as it was.");
    return nullptr;
  }
  SelectProjectMixState(p);
  p->pi_ChangeCount += 1;
  if (flags & kAddTracksUndo) {
    if (!step.Commit(kAddTracksStep)) return nullptr;
  } else {
    step.Discard();
  }
  return made.front();
}

}  // namespace rx
