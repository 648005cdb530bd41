#include "engine/recording/record_objects.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/viewmap.h"
#include "engine/edit/length_limits.h"
#include "engine/services/project_engine.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_shell.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"

namespace rx {

namespace {

std::atomic<const uint8_t*> g_colourTable{nullptr};

int64_t TakeFrames(const RecordTake& take) {
  const int64_t fb = static_cast<int64_t>(std::max(take.channels, 1)) * std::max(take.bytesPerSample, 1);
  return std::max<int64_t>(0, (take.writePosition - take.startBytes) / fb);
}

int64_t TakeFirstFrame(const RecordTake& take) {
  const int64_t fb = static_cast<int64_t>(std::max(take.channels, 1)) * std::max(take.bytesPerSample, 1);
  return take.startBytes / fb;
}

// Where a unit's take begins in the arrangement: the punch-in, else the
// record start.
int64_t TakeStart(const RecordUnit* unit) {
  return unit->punchInPosition >= 0 ? unit->punchInPosition : unit->recordStart;
}

// The colour index of a track: stereo units colour by track, mono units by
// pairs of tracks.
int ColourIndex(const RecordUnit* unit, int track) {
  return (unit->targetCount == 2 || unit->channels == 1 ? track / 2 : track) % 4;
}

// The per-track colour counters (track mod 16), each running 0..15.
int g_colourCounter[16] = {};

}  // namespace

void SetTakeColourTable(const uint8_t* table) { g_colourTable.store(table); }

uint32_t GetTakeColour(int index, int counter) {
  const uint8_t* table = g_colourTable.load();
  if (table == nullptr) return kTakeColourDefault;
  const int entry = ((index * 16 + counter + 20) % 256 + 256) % 256;
  const uint8_t* rgb = table + 4 + entry * 4;
  return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

bool IsSlotTrackArmed(const RecordUnit* unit, int slot) {
  if (unit == nullptr || slot < 0 || slot > 1 || !unit->targets[slot].used) return false;
  const ProjektInfo* a = unit->arrangement;
  if (a == nullptr) return true;  // a wave project's recording has no track to disarm
  const SampleInfo* t = GetTrack(a, unit->targets[slot].track);
  return t != nullptr && (t->si_MixFlags & kTrackRecordArmed) != 0;
}

SampleInfo* GetUnitRecordSample(const RecordUnit* unit) {
  if (unit == nullptr) return nullptr;
  for (const RecordTarget& t : unit->targets) {
    if (t.used && t.project != nullptr) return ListFirstAs<SampleInfo>(&t.project->pi_Samples);
  }
  return nullptr;
}

namespace {

// The group number of the pieces split off grouped objects for one record
// start: every piece of that start shares it, apart from the groups the
// pieces came from.
uint16_t TakeSplitGroup(int64_t takeStart) {
  RecordStateBlock& rs = RecordState();
  if (rs.TakeSplitGroup == 0 || rs.TakeSplitGroupStart != takeStart) {
    rs.TakeSplitGroup = GetUnusedGroupId();
    rs.TakeSplitGroupStart = takeStart;
  }
  return rs.TakeSplitGroup;
}

// Whether an object before `o` on its track reaches past its start.
bool OverlapsObjectBefore(const PlayListEntry* o) {
  for (const PlayListEntry* p = ListPrevAs(o); p != nullptr; p = ListPrevAs(p)) {
    if (p->ple_Kind == kEntryObject && p->ple_EndZeit > o->ple_StartZeit) return true;
  }
  return false;
}

}  // namespace

void CrossfadeTakeObject(ProjektInfo* arrangement, int track, PlayListEntry* take) {
  if (arrangement == nullptr || take == nullptr) return;
  if (TakeCrossfadeFrames(arrangement) > 0 && OverlapsObjectBefore(take)) take->ple_Flags |= kObjFlagAutoCrossfade;
  UpdateTrackObjectFades(arrangement, GetTrack(arrangement, track));
}

int64_t TakeCrossfadeFrames(const ProjektInfo* arrangement) {
  if (arrangement == nullptr || !GetProjectSettings().autoCrossfade) return 0;
  const CrossfadePreset* preset = GetCrossfadePreset(0);
  if (preset == nullptr || preset->time <= 0 || arrangement->pi_Rate <= 0) return 0;
  return static_cast<int64_t>(arrangement->pi_Rate * static_cast<double>(preset->time) * 0.001);
}

int ClearRangeForTake(ProjektInfo* arrangement, int firstTrack, int trackCount, int64_t takeStart,
                      int64_t rangeStart, int64_t rangeEnd) {
  ObjectListEdit edit;
  if (arrangement == nullptr) return 1;
  // An empty range still clears the frame the take begins with.
  if (rangeEnd <= rangeStart) rangeEnd = rangeStart + 1;
  const bool crossfades = TakeCrossfadeFrames(arrangement) > 0;
  int ok = 1;
  for (int i = 0; i < trackCount; ++i) {
    SampleInfo* track = GetTrack(arrangement, firstTrack + i);
    if (track == nullptr) break;
    // The splits below insert pieces into the list: the overlapping objects
    // are found first.
    std::vector<PlayListEntry*> hit;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && !(o->ple_State & kObjStateRecordTarget) && o->ple_StartZeit < rangeEnd &&
          o->ple_EndZeit > rangeStart) {
        hit.push_back(o);
      }
    }
    for (PlayListEntry* o : hit) {
      // The part behind the range becomes a piece of its own, the part
      // before it stays as the object; what lies inside goes. A piece of a
      // grouped object leaves its group: it no longer moves with the parts
      // before the take.
      if (o->ple_EndZeit > rangeEnd) {
        PlayListEntry* behind = SplitObjectAt(arrangement, track, o, rangeEnd, 0, 0);
        if (behind == nullptr) {
          ok = 0;
          continue;
        }
        if (behind != o && behind->ple_Group != 0) behind->ple_Group = TakeSplitGroup(takeStart);
        // It starts half a crossfade before the take ends and fades in there.
        if (crossfades) behind->ple_Flags |= kObjFlagAutoCrossfade;
      }
      PlayListEntry* inside = o;
      if (o->ple_StartZeit < rangeStart) {
        inside = SplitObjectAt(arrangement, track, o, rangeStart, 0, 0);
        if (inside == nullptr) {
          ok = 0;
          continue;
        }
      }
      DeleteVipObject(arrangement, track, inside);
    }
  }
  return ok;
}

int ClearTrackSpan(ProjektInfo* arrangement, int firstTrack, int trackCount, int64_t position, int64_t start,
                   int64_t end) {
  return ClearRangeForTake(arrangement, firstTrack, trackCount, position, position + start, position + end);
}

PlayListEntry* FindTakeObject(ProjektInfo* arrangement, const RecordTake& take, int track) {
  SampleInfo* t = GetTrack(arrangement, track);
  if (t == nullptr || take.sample == nullptr) return nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject && (o->ple_State & kObjStateRecordTarget) && o->ple_SI == take.sample) return o;
  }
  return nullptr;
}

PlayListEntry* PlaceTakeObject(RecordTake& take, ProjektInfo* arrangement, int track, int64_t objectStart,
                               int64_t frames, const char* name) {
  ObjectListEdit edit;
  SampleInfo* t = GetTrack(arrangement, track);
  if (t == nullptr || take.sample == nullptr || take.target == nullptr) return nullptr;
  PlayListEntry* o = FindTakeObject(arrangement, take, track);
  const int64_t first = TakeFirstFrame(take);
  if (o != nullptr) {
    // The object may have been moved or split meanwhile: it keeps its place
    // and its source start, and ends with the take.
    ListAccess lists(1, kListIndexLists);
    o->ple_SourceEnd = std::max(o->ple_SourceOffset, first + frames);
    o->ple_EndZeit = o->ple_StartZeit + (o->ple_SourceEnd - o->ple_SourceOffset);
    (void)UpdateObjectDerivedPositions(o, 3, 0x20000);
    o->ple_Changed = 1;
    return o;
  }
  o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_SI = take.sample;
  o->ple_PI = take.target;
  LockSample(o->ple_SI);
  o->ple_SourceOffset = first;
  o->ple_SourceEnd = first + frames;
  o->ple_StartZeit = objectStart;
  o->ple_EndZeit = objectStart + frames;
  o->ple_Stretch = 1.0f;
  (void)UpdateObjectDerivedPositions(o, 3, 0x20000);
  o->ple_State |= kObjStateRecordTarget | kObjStateTakeMark;
  if (take.unit != nullptr) {
    const int counter = g_colourCounter[track % 16];
    o->ple_Colour = (arrangement->pi_Flags & kPiWaveView) ? kTakeColourDefault : GetTakeColour(ColourIndex(take.unit, track), counter);
  }
  SetObjectName(o, name);
  PlayListEntry* before = nullptr;
  for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e && e->ple_StartZeit <= objectStart;
       e = ListNextAs(e)) {
    before = e;
  }
  ListInsert(&t->si_Objects, &o->node, before ? &before->node : nullptr, &t->si_ObjectCount, kListIndexLists);
  if (o->ple_EndZeit > arrangement->pi_Length) arrangement->pi_Length = o->ple_EndZeit;
  return o;
}

int InsertRecordObjects(RecordUnit* unit, PlayListEntry** slot0, PlayListEntry** slot1) {
  PlayListEntry** out[2] = {slot0, slot1};
  int made = 0;
  for (int s = 0; s < 2; ++s) {
    if (out[s] != nullptr) *out[s] = nullptr;
    RecordTake* take = GetSlotTake(unit, s);
    ProjektInfo* a = unit != nullptr ? unit->arrangement : nullptr;
    if (take == nullptr || a == nullptr || !GetRecordTransportSettings().takesBecomeObjects) continue;
    const int track = unit->targets[s].track;
    const int64_t frames = TakeFrames(*take);
    if (frames <= 0 || FindTakeObject(a, *take, track) != nullptr) continue;
    const int64_t start = TakeStart(unit);
    // With crossfades what lies under the take keeps half a crossfade at
    // either end, and the take fades over it.
    const int64_t half = TakeCrossfadeFrames(a) / 2;
    (void)ClearRangeForTake(a, track, 1, start + half, start + half, start + frames - half);
    if (a->pi_TakeName[0] == 0) NextTakeName(a, 0);
    PlayListEntry* o = PlaceTakeObject(*take, a, track, start, frames, a->pi_TakeName);
    if (o == nullptr) continue;
    CrossfadeTakeObject(a, track, o);
    ++made;
    if (out[s] != nullptr) *out[s] = o;
  }
  return made;
}

void UpdateUnitRecordObjects(ProjektInfo* arrangement, RecordUnit* unit, int64_t frames) {
  if (arrangement == nullptr || unit == nullptr || unit->arrangement != arrangement) return;
  if (!GetRecordTransportSettings().takesBecomeObjects) return;
  (void)InsertRecordObjects(unit, nullptr, nullptr);
  // Recording while the arrangement plays: an object never runs ahead of
  // what plays (the play position less one pixel and 100 samples), so the
  // part still to be heard is not shown as the take.
  int64_t playLimit = INT64_MAX;
  if (IsPlaybackWhileRecording() && Playback().playing.load() != 0 &&
      arrangement->pi_RangeInfo.ri_Left == arrangement->pi_RangeInfo.ri_Right) {
    const int64_t pixel = std::max<int64_t>(0, PixelsToLength(&arrangement->pi_PositionSectionBars[0], 1));
    playLimit = GetPlayPosition(arrangement, 0) - pixel - 100;
  }
  int64_t end = 0;
  for (int s = 0; s < 2; ++s) {
    RecordTake* take = GetSlotTake(unit, s);
    if (take == nullptr) continue;
    const int track = unit->targets[s].track;
    PlayListEntry* o = FindTakeObject(arrangement, *take, track);
    if (o == nullptr) continue;
    int64_t want = frames >= 0 ? std::min(frames, TakeFrames(*take)) : TakeFrames(*take);
    if (playLimit != INT64_MAX) want = std::clamp<int64_t>(playLimit - o->ple_StartZeit, 0, want);
    const int64_t oldEnd = o->ple_EndZeit;
    (void)PlaceTakeObject(*take, arrangement, track, o->ple_StartZeit, want, o->ple_Name);
    // What the grown object now covers is the take's alone, but for the
    // half crossfade at its end.
    if (o->ple_EndZeit > oldEnd) {
      const int64_t half = TakeCrossfadeFrames(arrangement) / 2;
      (void)ClearRangeForTake(arrangement, track, 1, o->ple_StartZeit + half, oldEnd - half, o->ple_EndZeit - half);
      UpdateTrackObjectFades(arrangement, GetTrack(arrangement, track));
    }
    end = std::max(end, o->ple_EndZeit);
  }
  // A minute of room behind the takes, so that the view scrolls on with
  // them instead of ending where they end.
  constexpr int64_t kRoomSeconds = 60;
  const int64_t room = end + kRoomSeconds * std::max(arrangement->pi_Rate, 1);
  if (end > 0 && room > arrangement->pi_Length) (void)SetProjektLengthAndRedraw(arrangement, room, 0);
}

void UpdateRecordObjects(ProjektInfo* arrangement) {
  // Punch recordings place their objects at the punch-out; a wave project,
  // or one shown as an arrangement, has no take objects; an arrangement
  // without its window shows nothing.
  if (arrangement == nullptr || arrangement->pi_Window == nullptr || arrangement->pi_Kind == kProjektWave ||
      (arrangement->pi_Flags & kPiWaveView) != 0) {
    return;
  }
  bool punching = false;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    const RecordUnit* unit = &RecordUnits()[u];
    punching = punching || (unit->arrangement == arrangement && unit->punchInPosition >= 0);
  }
  if (punching) return;
  RecordState().TakeSplitGroup = 0;
  // Every take shows as long as the shortest of them, so that the tracks of
  // one recording never appear to have recorded different lengths.
  int64_t shortest = 2147483647;
  bool any = false;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    RecordUnit* unit = &RecordUnits()[u];
    if (unit->arrangement != arrangement) continue;
    for (int s = 0; s < 2; ++s) {
      if (const RecordTake* take = GetSlotTake(unit, s)) {
        shortest = std::min(shortest, TakeFrames(*take));
        any = true;
      }
    }
  }
  if (!any) return;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    RecordUnit* unit = &RecordUnits()[u];
    if (unit->arrangement == arrangement && (GetSlotTake(unit, 0) != nullptr || GetSlotTake(unit, 1) != nullptr))
      UpdateUnitRecordObjects(arrangement, unit, shortest);
  }
  // The window repaints its tracks at its next paint.
  (void)RefreshProjectWindowOf(arrangement, 3);
}

void ClearObjectTakeMarks(ProjektInfo* arrangement) {
  if (arrangement == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      o->ple_State &= ~kObjStateTakeMark;
    }
  }
}

void ClearUndoRecordMarks(ProjektInfo* project) {
  if (project == nullptr || project->pi_UndoList.first == nullptr) return;
  for (ProjektInfo* s = ListFirstAs<ProjektInfo>(&project->pi_UndoList); s != nullptr; s = ListNextAs(s)) {
    s->pi_StateFlags &= ~kPiStateRecordUndoMark;
  }
}

void MarkUndoBeforeRecording(ProjektInfo* project) {
  if (project == nullptr) return;
  ClearUndoRecordMarks(project);
  ProjektInfo* at = GetUndoSnapshotAt(project, project->pi_UndoCount < 2 ? 0 : project->pi_UndoPosition);
  if (at != nullptr) at->pi_StateFlags |= kPiStateRecordUndoMark;
  RecordState().RecordUndoFlags.fetch_or(1);
}

int DiscardUndoAfterRecordMark(ProjektInfo* project) {
  if (project == nullptr || project->pi_UndoList.first == nullptr) return 0;
  ProjektInfo* marked = ListFirstAs<ProjektInfo>(&project->pi_UndoList);
  while (marked != nullptr && !(marked->pi_StateFlags & kPiStateRecordUndoMark)) marked = ListNextAs(marked);
  if (marked == nullptr) return 0;
  // Newest at the head: everything before the mark came after it.
  while (ProjektInfo* newer = ListFirstAs<ProjektInfo>(&project->pi_UndoList)) {
    if (newer == marked) break;
    DeleteUndoProjekt(newer, project, 0);
  }
  marked->pi_StateFlags &= ~kPiStateRecordUndoMark;
  project->pi_UndoPosition = 0;
  RedrawArrangement(project);
  return 1;
}

}  // namespace rx
