/*
 * Turns the active wave project's selected range into objects on an arrangement's tracks, and cuts
 * such objects back when the wave project has become shorter. InsertNewObjectAddTracks and
 * InsertObjectAtFreePlace only settle the track and the position; both end in InsertNewObject,
 * which reads the range through SourceOf, deals with differing sample rates, builds one object per
 * source track and links them together under the refill lock. The trimming functions measure in
 * the object's own, possibly stretched, frames.
 */
#include "engine/project/objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "effects/chains/object_play_state.h"
#include "effects/services/project_beats.h"
#include "effects/tempo/object_tempo.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_ratedialog.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

constexpr uint32_t kRuntimeFollowInsertRate = 0x40000000;
constexpr uint32_t kFlags7NoAsk = 0x40000, kFlags7AdoptRate = 0x10000, kFlags7Unstretched = 0x20000;

struct InsertSource {
  int64_t start = 0, end = 0;
  int32_t high = 0, low = 0;
  std::string name;
};

// Such a source gets no rate dialog, no automatic fades and no stretch factor in InsertNewObject.
bool IsMidi(const ProjektInfo* p) { return (p->pi_FileFlags & 0x8) != 0; }

// An object as the current range entry wins over a range entry, and that over the plain selection.
// The entry pointer is declared as a marker but may point to an object, so the kind is tested
// before further fields are read. callerName counts only for the plain selection.
InsertSource SourceOf(const ProjektInfo* wave, const char* callerName) {
  InsertSource s;
  const auto* entry = reinterpret_cast<const PlayListEntry*>(wave->pi_CurrentRangeEntry);
  if (entry != nullptr && entry->ple_Kind == kEntryObject) {
    s.start = entry->ple_SourceOffset;
    s.end = entry->ple_SourceEnd;
    s.high = entry->ple_RangeHigh;
    s.low = entry->ple_RangeLow;
    s.name = entry->ple_Name != nullptr ? entry->ple_Name : "";
    return s;
  }
  if (const MarkerListEntry* m = wave->pi_CurrentRangeEntry; m != nullptr && m->ml_Kind == kEntryRange) {
    s.start = m->ml_Position;
    s.end = m->ml_End;
    s.high = m->ml_StartChannel;
    s.low = m->ml_EndChannel;
    s.name = m->ml_Name != nullptr ? m->ml_Name : "";
    return s;
  }
  const RangeInfo& r = wave->pi_RangeInfo;
  s.start = static_cast<int32_t>(std::min(r.ri_Left, r.ri_Right));
  s.end = static_cast<int32_t>(std::max(r.ri_Left, r.ri_Right));
  s.high = r.ri_Top;
  s.low = r.ri_Bottom;
  if (callerName != nullptr && *callerName) {
    s.name = callerName;
  } else {
    std::string n = wave->pi_Name;
    // Cut at the last dot only: "take.1.wav" becomes "take.1".
    const size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.resize(dot);
    s.name = n;
  }
  return s;
}

void SetArrangementLength(ProjektInfo* a, int64_t length) { a->pi_Length = length; }

}  // namespace

SampleInfo* GetTrack(const ProjektInfo* project, int32_t index) {
  if (project == nullptr || index < 0) return nullptr;
  SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int32_t i = 0; t != nullptr && i < index; ++i) t = ListNextAs(t);
  return t;
}

// Lays the active project's range on consecutive tracks from firstTrack, one object per source
// track, and returns the last object linked, with its track in outTrack. Null means refused,
// cancelled or failed; without interactive, refusals are silent and differing rates are not asked
// about.
PlayListEntry* InsertNewObject(ProjektInfo* arrangement, int64_t position, int32_t firstTrack,
                               uint32_t, uint32_t, uint32_t objectFlags, const char* name,
                               int /*redraw*/, SampleInfo** outTrack, int fadeMode,
                               int interactive) {
  const uint16_t group = GetUnusedGroupId();
  if (outTrack != nullptr) *outTrack = nullptr;
  if (arrangement == nullptr) return nullptr;
  if (arrangement->pi_Kind != kProjektVirtual) {
    if (interactive) ShowMessageText("This function is only available in virtual projects !", 0x30);
    return nullptr;
  }
  ProjektInfo* source = GetActiveProject();
  if (source == nullptr) {
    if (interactive) ShowMessageText("No active project!", 0x30);
    return nullptr;
  }
  if (source->pi_Kind != kProjektWave) return nullptr;
  if (IsClipProjekt(source)) {
    if (interactive) {
      ShowMessageText(
          "You cannot insert a Clip into a VIP!\nPlease rename the Clip to (Menu file->Rename...)",
          0x30);
    }
    return nullptr;
  }
  const int64_t oldLength = arrangement->pi_Length;
  int64_t newLength = oldLength;
  bool lengthChanged = false;
  const ProjectSettings& set = GetProjectSettings();
  const CrossfadePreset& fades = CrossfadePresets()[0];
  if (source->pi_Rate != arrangement->pi_Rate && !IsMidi(source)) {
    if (interactive && !(set.flags7 & kFlags7NoAsk) && !(arrangement->pi_Flags2 & 0x8)) {
      // Neither early return needs an undo, as this function has not yet touched the arrangement.
      const int answer = RunChangeSamplerateDialog(source, arrangement);
      if (answer == kChangeSamplerateCancel) return nullptr;
      if (answer == kChangeSamplerateShowSource) {
        ActivateProjektWindow(source, 0);
        return nullptr;
      }
    }
    // Taking over the source's rate makes both rates equal, and the objects below then go in
    // without a stretch factor.
    if (set.flags7 & kFlags7AdoptRate) arrangement->pi_Rate = source->pi_Rate;
    if ((RuntimeFlags.load() & kRuntimeFollowInsertRate) && source->pi_Rate != arrangement->pi_Rate) {
      arrangement->pi_Rate = source->pi_Rate;
    }
  }
  if (source->pi_Flags & kPiOverviewInvalid) {
    if (SampleInfo* first = ListFirstAs<SampleInfo>(&source->pi_Samples)) {
      BuildPeakSample(first, 0, first->si_Size, 0, nullptr, 0);
      BuildUpperPeakLevel(first, 0, 0, 0);
    }
    source->pi_Flags &= ~kPiOverviewInvalid;
  }
  // A track before the first one has nothing to hold the object.
  if (firstTrack < 0 || firstTrack >= arrangement->pi_Mode) return nullptr;
  const InsertSource src = SourceOf(source, name);
  const int sourceTracks = source->pi_Mode;
  // Source tracks that do not fit are left out: a stereo source at track 3 of a 4-track
  // arrangement gives min(5, 4) = 4, so only its first track is placed.
  const int limit = std::min(firstTrack + sourceTracks, arrangement->pi_Mode);
  const bool waveView = (arrangement->pi_Flags & kPiWaveView) != 0;
  // Every object is made first and all go in under the refill lock at
  // once: a block never hears one track of a stereo source without the
  // other, and never waits for the making.
  struct Made {
    SampleInfo* target;
    SampleInfo* sourceTrack;
    PlayListEntry* object;
  };
  std::vector<Made> made;
  bool poolFailed = false;
  const bool playing = ProjectMixPlays(arrangement);
  SampleInfo* sourceTrack = ListFirstAs<SampleInfo>(&source->pi_Samples);
  for (int ti = firstTrack; ti < limit && sourceTrack != nullptr;
       ++ti, sourceTrack = ListNextAs(sourceTrack)) {
    SampleInfo* target = GetTrack(arrangement, ti);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    if (o == nullptr) {
      poolFailed = true;
      break;
    }

    o->ple_Id = NewObjectId();
    o->ple_SI = sourceTrack;
    o->ple_PI = source;
    o->ple_StartZeit = position;
    o->ple_EndZeit = position + (src.end - src.start);
    o->ple_SourceOffset = src.start;
    o->ple_SourceEnd = src.end;
    o->ple_SourceFrom = src.start;
    o->ple_SourceTo = src.end;
    o->ple_OrigSourceStart = src.start;
    o->ple_OrigSourceEnd = src.end;
    o->ple_RangeHigh = src.high / 2;
    o->ple_RangeLow = src.low / 2;
    SetObjectName(o, src.name.c_str());
    o->ple_Colour1 = GetProgramDefaults().objectDef1;
    o->ple_Colour = GetProgramDefaults().objectDef2;
    o->ple_Group = sourceTracks > 1 ? group : 0;
    o->ple_Flags = objectFlags | ((fades.flags & 1) ? 0x80000000u : 0);
    o->ple_Flags2 |= 0x20;
    if (set.hqResampleFlags & 0x4) o->ple_Flags2 |= 0x80;
    if (waveView) {
      o->ple_Crossfade = 0.5;
      o->ple_Crossfade2 = 0.5;
    } else if (fadeMode == kFadeNoRatios) {
      o->ple_Crossfade = 0.0;
      o->ple_Crossfade2 = 0.0;
    } else {
      o->ple_Crossfade = fades.inRatio;
      o->ple_Crossfade2 = fades.outRatio;
    }
    if (set.autoCrossfade && !IsMidi(source)) {
      // The preset times are milliseconds: 10 at 48000 Hz give 48000 * 10 * 0.001 = 480 frames.
      int64_t in = static_cast<int64_t>(std::floor(arrangement->pi_Rate * fades.time * 0.001));
      int64_t out = static_cast<int64_t>(std::floor(arrangement->pi_Rate * fades.outTime * 0.001));
      if (fadeMode == kFadeOutAsIn) out = in;
      // Fades that would overlap share the range: with 480 each on a range from 0 to 600, 480 >
      // 120, so both become 300.
      if (src.start + in > src.end - out) in = out = (src.end - src.start) / 2;
      o->ple_FadeIn = static_cast<int32_t>(in);
      o->ple_FadeOut = static_cast<int32_t>(out);
    }
    ApplyDefaultFadeIn(o);
    ApplyDefaultFadeOut(o);
    if (HasBeatMarkersInRange(source, 3, kBeatMarkerList, 0, 0)) {
      o->ple_Flags2 |= 0x40;
    } else {
      o->ple_Flags2 &= ~0x40u;
    }
    o->ple_Flags2 |= 0x100000;
    const bool sameRate = source->pi_Rate == arrangement->pi_Rate;
    // With equal rates, or when the settings ask for it in an interactive insert, the source's
    // frames are used one to one.
    if (sameRate || (interactive && (set.flags7 & kFlags7Unstretched))) {
      MarkObjectSourceKind(o);
    } else if (!IsMidi(source)) {
      // Division by the factor turns source frames into arrangement frames. Source 48000 and
      // arrangement 96000 give f = 0.5, so the range 1000 to 5000 placed at 20000 ends at 20000 +
      // 4000 / 0.5 = 28000, with source offset 2000 and source end 10000. Whoever compares these
      // fields with the wave project's length must divide that length by ple_Stretch first, as
      // TrimObjectsToProjektLength does.
      const float f = static_cast<float>(source->pi_Rate) / static_cast<float>(arrangement->pi_Rate);
      o->ple_Stretch = f;
      o->ple_EndZeit = position + static_cast<int64_t>((src.end - src.start) / f);
      o->ple_SourceOffset = static_cast<int64_t>(src.start / f);
      o->ple_SourceEnd = static_cast<int64_t>(src.end / f);
      o->ple_SourceFrom = o->ple_SourceOffset;
      o->ple_SourceTo = o->ple_SourceEnd;
      o->ple_Flags2 = (o->ple_Flags2 & ~0x10u) | 0x20u;
      UpdateObjectStretchAlgorithm(o, arrangement);
    }
    // Copied only now, since the stretch branch may have moved the end.
    o->ple_EffEndZeit = o->ple_EndZeit;
    // The mix keeps an object's silence count in this record and never
    // makes it in a block.
    if (playing) GetObjectExtension(o, 1);
    made.push_back({target, sourceTrack, o});
  }
  // No track list has changed so far and no source track is locked, so a lock that is not granted
  // costs only the freeing of the objects made.
  PlayBufferLock refill(1);
  if (!refill.Held()) {
    for (const Made& m : made) FreePlayListEntry(m.object, 0);
    return nullptr;
  }
  PlayListEntry* last = nullptr;
  for (const Made& m : made) {
    PlayListEntry* o = m.object;
    // Searched from the back for the last entry that starts before position, which keeps the list
    // in order of start. With starts 0, 500 and 1000, a new object at 1000 goes behind the one at
    // 500 and in front of the old one at 1000.
    PlayListEntry* after = ListLastAs<PlayListEntry>(&m.target->si_Objects);
    while (after != nullptr && !(after->ple_StartZeit < position)) after = ListPrevAs(after);
    LockSample(m.sourceTrack);
    ListInsert(&m.target->si_Objects, &o->node, after != nullptr ? &after->node : nullptr,
               &m.target->si_ObjectCount, kListIndexLists);
    o->ple_Changed = 1;
    if (o->ple_EndZeit > newLength) {
      newLength = o->ple_EndZeit;
      lengthChanged = true;
    }
    last = o;
    if (outTrack != nullptr) *outTrack = m.target;
  }
  // The objects made before the pool ran out stay; the count and the length
  // are left as they were.
  if (poolFailed) return nullptr;
  arrangement->pi_ChangeCount += 1;
  // Only an object that ends past the old length changes it. The new length is the furthest end on
  // all tracks, plus a quarter of free space outside a wave view: 40000 gives 50000, in a wave
  // view exactly 40000.
  if (lengthChanged) {
    int64_t end = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
        if (e->ple_Kind == kEntryObject) end = std::max(end, e->ple_EndZeit);
      }
    }
    SetArrangementLength(arrangement, waveView ? end : end * 5 / 4);
  }
  return last;
}

// Makes room, then leaves the insert to InsertNewObject. An index past the end adds tracks up to
// it, and an occupied track gets a new one put in front, so that the object still lands on the
// given index.
PlayListEntry* InsertNewObjectAddTracks(ProjektInfo* arrangement, int64_t position, int32_t track,
                                        uint32_t c, uint32_t h, uint32_t objectFlags,
                                        const char* name, int redraw, int atPosition,
                                        SampleInfo** outTrack) {
  if (arrangement == nullptr) return nullptr;
  if (track < 0) track = 0;
  const SampleInfo* model = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  // The new tracks are made before the list changes and linked in at once,
  // with the routes behind an inserted one moved along.
  std::vector<SampleInfo*> tracks;
  auto make = [&](int count) {
    for (int n = 0; n < count; ++n) {
      SampleInfo* t = NewTrackSample(arrangement, model, arrangement->pi_Mode + n);
      if (t == nullptr) break;
      if (model != nullptr) t->si_Created = model->si_Created;
      tracks.push_back(t);
    }
  };
  SampleInfo* before = nullptr;
  if (track >= arrangement->pi_Mode) {
    // With 4 tracks and track 6 this makes 6 - 4 + 1 = 3, the indices 4, 5 and 6.
    make(track - arrangement->pi_Mode + 1);
  } else {
    ProjektInfo* active = GetActiveProject();
    if (active == nullptr) return nullptr;
    const RangeInfo& r = active->pi_RangeInfo;
    const int64_t len = std::abs(r.ri_Right - r.ri_Left);
    // With atPosition only the length of the active project's selection must be free at position,
    // otherwise the track over the arrangement's whole length.
    const bool free = atPosition ? IsTrackFreeInRange(arrangement, track, position, len, nullptr)
                                 : IsTrackFreeInRange(arrangement, track, 0, arrangement->pi_Length, nullptr);
    if (!free) {
      // A new track at the place, in front of the occupied one.
      before = GetTrack(arrangement, track);
      make(1);
    }
  }
  if (!LinkNewTracks(arrangement, std::move(tracks), before)) return nullptr;
  return InsertNewObject(arrangement, position, track, c, h, objectFlags, name, redraw, outTrack,
                         kFadeNoRatios, 1);
}

// Tries the tracks from startTrack to the last visible one and takes the first that is free for
// the active project's whole length, even when only a range of it is inserted. When none is free,
// the object goes on startTrack behind what is there.
PlayListEntry* InsertObjectAtFreePlace(ProjektInfo* arrangement, int64_t position,
                                       int32_t startTrack, uint32_t c, uint32_t h,
                                       uint32_t objectFlags, const char* name, int redraw,
                                       SampleInfo** outTrack) {
  if (arrangement == nullptr) return nullptr;
  if (startTrack >= arrangement->pi_Mode || startTrack < 0) startTrack = 0;
  if (position < 0) position = 0;
  ProjektInfo* active = GetActiveProject();
  if (active == nullptr) return nullptr;
  const int limit = std::min(arrangement->pi_Mode,
                             arrangement->pi_VisibleEndChannels[arrangement->pi_ActiveDisplay]);
  for (int t = startTrack; t < limit; ++t) {
    if (IsTrackFreeInRange(arrangement, t, position, active->pi_Length, nullptr)) {
      return InsertNewObject(arrangement, position, t, c, h, objectFlags, name, redraw, outTrack,
                             kFadeNoRatios, 1);
    }
  }
  // Never earlier than asked: with objects ending at 9000 and 12000, position 5000 becomes 12000,
  // while position 20000 stays.
  int64_t at = position;
  if (SampleInfo* track = GetTrack(arrangement, startTrack)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) at = std::max(at, o->ple_EndZeit);
    }
  }
  return InsertNewObject(arrangement, at, startTrack, c, h, objectFlags, name, redraw, outTrack,
                         kFadeNoRatios, 1);
}

// Treats the objects that show the wave project past its current end: those that begin before that
// end are split there, those that begin at or past it are deleted.
void TrimObjectsToProjektLength(ProjektInfo* arrangement, const ProjektInfo* wave) {
  if (arrangement == nullptr || wave == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    while (o != nullptr) {
      // Fetched first, because o may be gone after the delete below.
      PlayListEntry* next = ListNextAs(o);
      if (o->ple_Kind == kEntryObject && o->ple_PI == wave) {
        const float f = o->ple_Stretch != 0.0f ? o->ple_Stretch : 1.0f;
        // The limit is in the object's stretched frames. A wave length of 3000 at factor 0.5 gives
        // 6000, so an object at 20000 with source offset 2000 and source end 10000 is split at
        // 20000 + (6000 - 2000) = 24000.
        const int64_t limit = static_cast<int64_t>(std::floor(wave->pi_Length / f));
        if (o->ple_SourceEnd > limit) {
          if (o->ple_SourceOffset < limit) {
            (void)SplitObjectAt(arrangement, t, o, o->ple_StartZeit + (limit - o->ple_SourceOffset), 0, 1);
          } else {
            DeleteVipObject(arrangement, t, o);
          }
        }
      }
      o = next;
    }
  }
}

void TrimObjectsInAllArrangements(const ProjektInfo* wave) {
  if (SysBase == nullptr) return;
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    TrimObjectsToProjektLength(a, wave);
  }
}

void CopyWaveMarkersToView(const ProjektInfo* wave, ProjektInfo* arrangement, int64_t start,
                           int64_t end) {
  // GetTrack gives null for a null arrangement, so the test below covers that case too.
  SampleInfo* t = GetTrack(arrangement, 0);
  if (wave == nullptr || t == nullptr) return;
  for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind != kEntryObject || o->ple_PI != wave || o->ple_StartZeit > start ||
        o->ple_EndZeit < end) {
      continue;
    }
    ListHeader& markers = arrangement->pi_Markers[0];
    if (markers.first == nullptr) ListInit(&markers, &arrangement->pi_MarkerCount[0]);
    MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&markers);
    while (m != nullptr) {
      MarkerListEntry* next = ListNextAs(m);
      if (m->ml_Position >= start && m->ml_Position <= end) {
        ListRemove(&m->node, &arrangement->pi_MarkerCount[0], kListIndexLists);
        FreePlayListEntry(m, 0);
      }
      m = next;
    }
    const int64_t shift = o->ple_StartZeit - o->ple_SourceOffset;
    // Kept to tell the copies from the markers already there: with 5 before and 8 after, the loop
    // below shifts the last 3.
    const int32_t before = arrangement->pi_MarkerCount[0];
    CopyMarkersInRange(&wave->pi_Markers[0], &markers, &arrangement->pi_MarkerCount[0], start, end);
    // The copies sit at the end; move them to the view's time.
    MarkerListEntry* c = ListLastAs<MarkerListEntry>(&markers);
    for (int32_t n = arrangement->pi_MarkerCount[0] - before; n > 0 && c; --n, c = ListPrevAs(c)) {
      c->ml_Position += shift;
      // An end of 0 stays 0 instead of being shifted to a position.
      if (c->ml_End != 0) c->ml_End += shift;
    }
  }
}

}  // namespace rx
