#include "engine/edit/arr_tracks.h"

#include <algorithm>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/project/objects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/project/project_io.h"
#include "engine/edit/object_rules.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr ArrStepText kAddTracksStep{503, "Add tracks/Copy"};

bool IsStereoTrack(const SampleInfo* t) { return t != nullptr && (t->si_Flags & kSiStereo) != 0; }

// The refill mixes the playing arrangement under PlayBufferLock and reads
// the track list, the routes (bus and aux targets are list indices) and the
// pairing bits in every block. So an edit of the list makes and prepares its
// records first, relinks and renumbers them under that lock in one hold, and
// frees what it took out after it: a block mixes the list as it was or as it
// is, never half edited, and waits only for pointer work.

// The side a track's place gives it (the pairing sets it by index).
void SetSideBit(SampleInfo* t, int32_t index) {
  t->si_Flags = (t->si_Flags & ~(kSiLeftTrack | kSiRightTrack)) | ((index % 2) == 0 ? kSiLeftTrack : kSiRightTrack);
}

// A record that never was linked, or was taken out, goes for good: its
// objects, bus input, meter record and sends with it (an undo brings back
// its settings, never these).
void DropTrack(ProjektInfo* p, SampleInfo* t) {
  FreeTrackObjects(t);
  FreeTrackMixResources(t, 0x10042000);
  t->si_Flags3 |= 0x10;
  DeleteOneSample(p, t, 0, 0);
}

void DropTracks(ProjektInfo* p, std::vector<SampleInfo*>& tracks) {
  for (SampleInfo* t : tracks) DropTrack(p, t);
  tracks.clear();
}

// The extra track the pairing needs once the arrangement holds `count`
// tracks led by `first` (one more after a mono first track when the count
// is odd), made and prepared for play before the refill lock is taken.
// Null when none is needed; *failed when it could not be made.
SampleInfo* MakePairingTrack(ProjektInfo* p, const SampleInfo* first, int32_t count, bool* failed) {
  *failed = false;
  if (first == nullptr || IsStereoTrack(first) || (count % 2) == 0) return nullptr;
  SampleInfo* t = NewTrackSample(p, first, count);
  if (t == nullptr) {
    *failed = true;
    return nullptr;
  }
  SetSideBit(t, count);
  PrepareTrackMixWhilePlaying(p, t);
  return t;
}

// Under the refill lock: the extra track (may be null) at the end, then the
// left/right bits by index and the solo-mute bits.
void ApplyTrackPairing(ProjektInfo* p, SampleInfo* extra) {
  if (extra != nullptr) {
    ListAddTail(&p->pi_Samples, &extra->node, &p->pi_Mode, kListIndexLists);
    extra->si_TrackIndex = p->pi_Mode - 1;
    extra->si_TrackNumber = p->pi_Mode;
    SetTrackName(p, extra, p->pi_Mode - 1, 0, -1);
  }
  bool anySolo = false;
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
    SetSideBit(t, i);
    anySolo = anySolo || (t->si_MixFlags & kTrackMixSolo) != 0;
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    if (anySolo && !(t->si_MixFlags & kTrackMixSolo)) {
      t->si_MixFlags |= kTrackMixSoloMuted;
    } else {
      t->si_MixFlags &= ~kTrackMixSoloMuted;
    }
  }
}

int32_t TrackIndexOf(const ProjektInfo* p, const SampleInfo* track) {
  int32_t i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (t == track) return i;
  }
  return p->pi_Mode;
}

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
    SetTrackName(p, t, i, 1, -1);
  }
}

bool UpdateTrackPairing(ProjektInfo* p) {
  if (p == nullptr) return false;
  bool failed = false;
  SampleInfo* extra = MakePairingTrack(p, ListFirstAs<SampleInfo>(&p->pi_Samples), p->pi_Mode, &failed);
  if (failed) return false;
  PlayBufferLock refill(1);
  if (!refill.Held()) {
    if (extra != nullptr) DropTrack(p, extra);
    return false;
  }
  ApplyTrackPairing(p, extra);
  if (extra != nullptr) PublishOutputRouting(p);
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
  const bool copy = (flags & kAddTracksCopy) && !append && !top;
  constexpr const char* kNoTrackText = "A new track could not be made. The arrangement was left as it was.";

  // Made, filled and prepared before any of them is linked in.
  std::vector<SampleInfo*> made;
  auto fail = [&](const char* text) -> SampleInfo* {
    DropTracks(p, made);
    InitProjektMixer(p);
    step.Fail(text);
    return nullptr;
  };
  for (int i = 0; i < n; ++i) {
    SampleInfo* t = NewTrackSample(p, model, insertIndex + i);
    if (t == nullptr) return fail(kNoTrackText);
    made.push_back(t);
    if (flags & kAddTracksTakeOutput) {
      t->si_OutputNumber = model->si_OutputNumber;
      t->si_TrackFlags |= model->si_TrackFlags & 0x1;
    }
    if (bus != 0) t->si_TrackFlags |= bus;
  }
  if (copy) {
    for (size_t i = 0; i < made.size() && i < sources.size(); ++i) {
      if (!CopyTrackObjectsInRange(p, sources[i], made[i], 0, p->pi_Length, 0x200005) ||
          !CopyTrackEnvelopes(sources[i], made[i])) {
        return fail("The objects of the tracks could not be copied. The arrangement was left as it was.");
      }
    }
  }
  bool pairingFailed = false;
  SampleInfo* extra = MakePairingTrack(p, top ? made.front() : firstTrack, p->pi_Mode + n, &pairingFailed);
  if (pairingFailed) return fail(kNoTrackText);
  for (int i = 0; i < n; ++i) {
    SetSideBit(made[static_cast<size_t>(i)], insertIndex + i);
    PrepareTrackMixWhilePlaying(p, made[static_cast<size_t>(i)]);
  }
  {
    PlayBufferLock refill(1);
    if (!refill.Held()) {
      if (extra != nullptr) DropTrack(p, extra);
      return fail(kNoTrackText);
    }
    for (SampleInfo* t : made) InsertTrackBefore(p, t, at);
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
    if (copy) p->pi_Length = std::max(p->pi_Length, ArrangementObjectsEnd(p));
    // The routes into tracks behind the new ones move with them in the same
    // hold: a block between would feed a bus's submix to the track before it.
    if (!append) UpdateTrackRoutingRefs(p, insertIndex, insertIndex + n - 1, 1);
    ApplyTrackPairing(p, extra);
    PublishOutputRouting(p);
  }
  InitProjektMixer(p);
  SelectProjectMixState(p);
  p->pi_ChangeCount += 1;
  if (flags & kAddTracksUndo) {
    if (!step.Commit(kAddTracksStep)) return nullptr;
  } else {
    step.Discard();
  }
  return made.front();
}

bool RemoveTracks(ProjektInfo* p, int32_t first, int32_t last) {
  if (p == nullptr) return false;
  // The check may ask the user: never while the refill waits.
  if (!UpdateTrackRoutingRefs(p, first, last, 0x10000 | 2)) return false;
  RemoveProjektMixer(p);
  std::vector<SampleInfo*> gone;
  for (int32_t i = first; i <= last; ++i) {
    if (SampleInfo* t = GetTrack(p, i)) gone.push_back(t);
  }
  const int32_t remaining = p->pi_Mode - static_cast<int32_t>(gone.size());
  const SampleInfo* newFirst = first == 0 ? GetTrack(p, last + 1) : ListFirstAs<SampleInfo>(&p->pi_Samples);
  // Without the extra track the pairing of the caller tries again and fails.
  bool pairingFailed = false;
  SampleInfo* extra = MakePairingTrack(p, newFirst, remaining, &pairingFailed);
  {
    PlayBufferLock refill(1);
    if (!refill.Held()) {
      if (extra != nullptr) DropTrack(p, extra);
      InitProjektMixer(p);
      return false;
    }
    for (SampleInfo* t : gone) ListRemove(&t->node, &p->pi_Mode, kListIndexLists);
    // Only the spanned numbers count for a deletion, so the routes of the
    // tracks that stay follow once the others are out, in the same hold.
    UpdateTrackRoutingRefs(p, first, last, 2);
    for (int d = 0; d < 3; ++d) {
      p->pi_VisibleStartChannels[d] = std::clamp(p->pi_VisibleStartChannels[d], 0, std::max(p->pi_Mode - 1, 0));
      p->pi_VisibleEndChannels[d] = std::min(p->pi_VisibleEndChannels[d], p->pi_Mode);
    }
    RenumberTracks(p);
    ApplyTrackPairing(p, extra);
    PublishOutputRouting(p);
  }
  // Out of every block's sight now.
  DropTracks(p, gone);
  InitProjektMixer(p);
  return true;
}

bool LinkNewTracks(ProjektInfo* p, std::vector<SampleInfo*> tracks, SampleInfo* before) {
  if (p == nullptr) return false;
  if (tracks.empty()) return true;
  const int32_t at = before != nullptr ? TrackIndexOf(p, before) : p->pi_Mode;
  const auto n = static_cast<int32_t>(tracks.size());
  for (SampleInfo* t : tracks) PrepareTrackMixWhilePlaying(p, t);
  PlayBufferLock refill(1);
  if (!refill.Held()) {
    DropTracks(p, tracks);
    return false;
  }
  for (SampleInfo* t : tracks) InsertTrackBefore(p, t, before);
  for (int32_t i = at; i < at + n; ++i) SetTrackName(p, GetTrack(p, i), i, 0, -1);
  RenumberTracks(p);
  if (before != nullptr) UpdateTrackRoutingRefs(p, at, at + n - 1, 1);
  PublishOutputRouting(p);
  return true;
}

}  // namespace rx
