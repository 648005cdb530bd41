#include "engine/project/ranges.h"

#include <algorithm>
#include <vector>
#include <utility>
#include <functional>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/services/cd_markers.h"
#include "engine/edit/marker_list.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/edit_notify.h"
#include "engine/output/play_range.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"

namespace rx {

namespace {

// A copy of an entry with its own name and CD texts, not yet in a list;
// null when the pool runs out.
MarkerListEntry* CopyEntry(const MarkerListEntry* m) {
  MarkerListEntry* c = CreateMarkerListEntry();
  if (c == nullptr) return nullptr;
  const ListNode node = c->node;
  std::memcpy(static_cast<void*>(c), m, sizeof *c);
  c->node = node;
  c->ml_Name = c->ml_NameBuf;
  c->ml_NameBuf[0] = 0;
  c->ml_CdExt = nullptr;
  SetMarkerName(c, m->ml_Name != nullptr ? m->ml_Name : "");
  // A copy without all of its CD-Text would lose the fields on the next
  // undo, so a copy that cannot carry them is no copy.
  if (!CopyMarkerCdText(c, m)) {
    FreeMarkerListEntry(c);
    return nullptr;
  }
  return c;
}

}  // namespace

int CopyMarkersInRange(const ListHeader* from, ListHeader* to, int32_t* toCount, int64_t start,
                       int64_t end) {
  if (from == nullptr || to == nullptr || from->first == nullptr) return 0;
  int copied = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(from); m; m = ListNextAs(m)) {
    if (m->ml_Position < start || m->ml_Position > end) continue;
    MarkerListEntry* c = CopyEntry(m);
    if (c == nullptr) return -1;
    ListAddTail(to, &c->node, toCount, kListIndexLists);
    ++copied;
  }
  return copied;
}

int CopyTrackEnvelopes(const SampleInfo* from, SampleInfo* to) {
  if (from == nullptr || to == nullptr || from == to) return 0;
  for (int i = 0; i < 4; ++i) {
    const RubberBand& a = from->si_Envelopes[i];
    RubberBand& b = to->si_Envelopes[i];
    if (b.points.first != nullptr) FreeEnvelopePoints(&b);
    b.laneFlags = a.laneFlags;
    if (a.points.first == nullptr) continue;
    for (const RubberListEntry* p = ListFirstAs<RubberListEntry>(&a.points); p;
         p = ListNextAs(p)) {
      RubberListEntry* c = CreateRubberListEntry(__FILE__, __LINE__);
      if (c == nullptr) return 0;
      c->position = p->position;
      c->value = p->value;
      c->pointFlags = p->pointFlags;
      c->clickMark = p->clickMark;
      c->relative = p->relative;
      ListAddTail(&b.points, &c->node, &b.count, -1);
    }
  }
  return 1;
}

void CopyTrackSettings(const SampleInfo* from, SampleInfo* to) {
  if (from == nullptr || to == nullptr || from == to) return;
  std::memcpy(to->si_TrackName, from->si_TrackName, sizeof to->si_TrackName);
  // The name the next take is written under goes back with an undo of the
  // edit that gave it.
  std::memcpy(to->si_RecordFileName, from->si_RecordFileName, sizeof to->si_RecordFileName);
  to->si_TrackFlags = from->si_TrackFlags;
  to->si_Colour = from->si_Colour;
  // An undo that takes tracks away or makes new ones keeps what the
  // remaining ones are called and how they pair (the halves, and whether
  // the header links them, 0x8000).
  to->si_TrackNumber = from->si_TrackNumber;
  to->si_InputSwitch = from->si_InputSwitch;
  std::memcpy(to->si_SwitchGroups, from->si_SwitchGroups, sizeof to->si_SwitchGroups);
  constexpr uint32_t pairing = kSiLeftTrack | kSiRightTrack | 0x8000;
  to->si_Flags = (to->si_Flags & ~pairing) | (from->si_Flags & pairing);
}

namespace {

struct RememberedSlots {
  RangeInfo slot[2] = {RangeInfo{-1, -1, -1, -1, 0, 0}, RangeInfo{-1, -1, -1, -1, 0, 0}};
};
RememberedSlots& Remembered() {
  static RememberedSlots slots;
  return slots;
}

}  // namespace

void SetRememberedRange(const ProjektInfo* project, int64_t start, int64_t end, int slot) {
  RememberedSlots& s = Remembered();
  if (start < 0) {
    if (project != nullptr) s.slot[0] = project->pi_RangeInfo;
    return;
  }
  RangeInfo& r = s.slot[slot != 0 ? 1 : 0];
  r.ri_Left = start;
  r.ri_Right = end;
  r.ri_Top = r.ri_Bottom = -1;
  r.ri_StartChannel = r.ri_EndChannel = -1;
}

void GetRememberedRange(const ProjektInfo*, RangeInfo* destination, int slot, bool clear) {
  RememberedSlots& s = Remembered();
  if (destination != nullptr) *destination = s.slot[slot != 0 ? 1 : 0];
  if (clear) {
    for (RangeInfo& r : s.slot) r.ri_Left = r.ri_Right = -1;
  }
}

int32_t GetRangeTrack(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  int32_t t = r.ri_StartChannel;
  if (r.ri_Left == r.ri_Right) t = project->pi_VisibleStartChannels[std::clamp(project->pi_ActiveDisplay, 0, 2)];
  // Callers index tracks with the answer: a stored value past the last
  // track stays on the last one.
  return std::clamp(t, 0, std::max(project->pi_Mode - 1, 0));
}

namespace {

// What the status line's update does for the range where no window shows
// it: the time displays follow the cursor and playback reads ahead from it.
void TellRangeWithoutWindows(ProjektInfo* project, int notify) {
  if (project->pi_RangeInfo.ri_Left < 0 || (project->pi_Kind != kProjektWave && project->pi_Kind != kProjektVirtual)) {
    return;
  }
  const RangeInfo& r = project->pi_RangeInfo;
  if (notify != 0 && !IsPlaybackRunning()) NotifyPositionChanged(project, r.ri_Left, 0, 0);
  SetDiskCachePosition(project, r.ri_Left);
}

}  // namespace

void ApplyRangeSelection(ProjektInfo* project, const RangeInfo& range, int notify) {
  if (project == nullptr) return;
  const ShellHooks& h = GetShellHooks();
  const RangeInfo before = project->pi_RangeInfo;
  const bool cursors = before.ri_Left == before.ri_Right && range.ri_Left == range.ri_Right;
  const bool changed = !cursors && (before.ri_Left != range.ri_Left || before.ri_Right != range.ri_Right);
  if (h.redrawRangeChange) h.redrawRangeChange(project, before, range);
  project->pi_RangeInfo = range;
  // A cursor moved to another place changes no ruler mark but its glyph;
  // a new range is shown by the lanes at once and the whole window follows
  // on the next paint (a drag's many moves paint it once).
  if (changed) {
    // Through the shell's hook where one is installed, so that a caller
    // without a window still learns that the range needs painting.
    if (h.repaintRange) {
      h.repaintRange(project);
    } else {
      (void)RefreshProjectWindowOf(project, 1);
    }
  } else if (h.refreshPlayCursors) {
    h.refreshPlayCursors(project);
  }
  // The status line and the time displays tell the new range, not the one
  // the keys moved away from.
  if (h.updateRangeStatus) {
    h.updateRangeStatus(project, notify);
  } else {
    TellRangeWithoutWindows(project, notify);
  }
  // Undo and Redo of an arrangement come back to the range marked last
  // before the step, not to the one the step was taken with.
  StoreViewInUndoSnapshot(project);
}

void SetRangeBounds(ProjektInfo* project, int64_t start, int64_t end) {
  if (project == nullptr || project->pi_Length <= 0) return;
  const int64_t length = project->pi_Length;
  RangeInfo r = project->pi_RangeInfo;
  start = std::clamp<int64_t>(start, 0, length);
  if (end == kRangeCursorAtStart || end == -1) {
    r.ri_Left = r.ri_Right = start;
    ApplyRangeSelection(project, r, 1);
    return;
  }
  r.ri_Left = start;
  r.ri_Right = end > start ? std::min(end, length) : start;
  ApplyRangeSelection(project, r, 1);
  PushRangeHistory(project);
}

namespace {

constexpr uint32_t kCdBits = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther;

bool KindOk(const ProjektInfo* p, const char* what) {
  if (p != nullptr && (p->pi_Kind == kProjektWave || p->pi_Kind == kProjektVirtual)) return true;
  (void)InternalFailure(what, "RANGVIEW", __LINE__);
  return false;
}

bool IsFNumber(const char* name) { return name != nullptr && name[0] == 'F' && IsAllDigits(name + 1); }

const char* NameOf(const MarkerListEntry* e) { return e->ml_Name != nullptr ? e->ml_Name : ""; }

// The markers of a list as they stand before a copy adds to it: a project
// copying its own markers to a later place must not copy the copies again.
std::vector<MarkerListEntry*> MarkersOf(ProjektInfo* project, int list) {
  std::vector<MarkerListEntry*> out;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = ListNextAs(m)) {
    out.push_back(m);
  }
  return out;
}

std::function<void(ProjektInfo*)>& RulerRedraw() {
  static std::function<void(ProjektInfo*)> redraw;
  return redraw;
}

}  // namespace

void SetMarkerRulerRedraw(std::function<void(ProjektInfo*)> redraw) { RulerRedraw() = std::move(redraw); }

void CopyMarkerAttributes(MarkerListEntry* target, const MarkerListEntry* source, uint32_t flags) {
  if (target == nullptr || source == nullptr) return;
  target->ml_TypeBits = source->ml_TypeBits;
  if ((flags & 0x4000) == 0) {
    target->ml_StartChannel = source->ml_StartChannel;
    target->ml_EndChannel = source->ml_EndChannel;
    target->ml_Flags = source->ml_Flags;
    target->ml_Number = source->ml_Number;
  }
  target->ml_CueId = source->ml_CueId;
  std::memcpy(target->ml_Isrc, source->ml_Isrc, sizeof target->ml_Isrc);
  if (source->ml_CdExt != nullptr) (void)CopyMarkerCdText(target, source);
}

MarkerListEntry* NewRangeEntry(ProjektInfo* project, const MarkerRequest& r) {
  if (!KindOk(project, "NewRangeEntry")) return nullptr;
  if (r.mode != kMarkerRequestNew) {
    for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); e; e = ListNextAs(e)) {
      if (e->ml_Position != r.start || e->ml_End != r.end) continue;
      if (r.mode == kMarkerRequestRefuse) return nullptr;
      if (r.mode == kMarkerRequestAutomatic) {
        if ((e->ml_State & kRangeStateAutomatic) != 0) {
          e->ml_State &= ~kRangeStateAutomatic;
          if (r.name != nullptr) SetMarkerName(e, r.name);
          return e;
        }
        if (IsFNumber(NameOf(e)) && IsFNumber(r.name)) {
          e->ml_State &= ~kRangeStateAutomatic;
          return e;
        }
      }
      if ((r.mode == kMarkerRequestFind || r.mode == kMarkerRequestAutomatic) && r.name != nullptr &&
          std::strcmp(NameOf(e), r.name) == 0) {
        return e;
      }
    }
  }
  MarkerListEntry* e = CreateMarkerListEntry();
  if (e == nullptr) return nullptr;
  e->ml_Kind = kEntryRange;
  e->ml_Position = r.start;
  e->ml_End = r.end;
  e->ml_EndChannel = r.boundA;
  e->ml_StartChannel = r.boundB;
  if (r.name != nullptr) SetMarkerName(e, r.name);
  ListAddTail(&project->pi_Ranges, &e->node, &project->pi_RangeCount, kListIndexLists);
  project->pi_CurrentRangeEntry = e;
  return e;
}

MarkerListEntry* NewCursorEntry(ProjektInfo* project, const MarkerRequest& r, int list) {
  if (!KindOk(project, "NewCursorEntry") || list < 0 || list > 1) return nullptr;
  MarkerListEntry* m = nullptr;
  if (r.mode == kMarkerRequestFind) {
    for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); e; e = ListNextAs(e)) {
      if (e->ml_Position == r.start) {
        m = e;
        m->ml_TypeBits = 0;
        m->ml_End = m->ml_Position;
        break;
      }
    }
  }
  if (m == nullptr) {
    m = CreateMarkerListEntry();
    if (m == nullptr) return nullptr;
    m->ml_Kind = kEntryMarker;
    m->ml_Position = r.start;
    m->ml_End = r.start;
    InsertMarkerSorted(project, m, list);
  }
  SetMarkerName(m, "");
  if (r.name != nullptr) SetMarkerName(m, r.name);
  project->pi_CurrentMarker = m;
  return m;
}

void CopyRanges(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end) {
  if (source == nullptr || target == nullptr) return;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&source->pi_Ranges); e; e = ListNextAs(e)) {
    if (e->ml_Position < start || e->ml_End > end || std::strcmp(NameOf(e), "All") == 0) continue;
    MarkerRequest r;
    r.start = e->ml_Position - start;
    r.end = e->ml_End - start;
    r.boundA = e->ml_EndChannel;
    r.boundB = e->ml_StartChannel;
    r.name = NameOf(e);
    MarkerListEntry* c = NewRangeEntry(target, r);
    if (c == nullptr) continue;
    c->ml_TypeBits = e->ml_TypeBits;
    c->ml_Flags = e->ml_Flags;
    c->ml_CueId = e->ml_CueId;
    c->ml_OriginalTime = e->ml_OriginalTime;
    c->ml_Created = e->ml_Created;
    c->ml_RecordTrack = e->ml_RecordTrack;
    // The original time counts samples at the project's own rate.
    if (c->ml_OriginalTime > 0 && source->pi_Rate > 0 && target->pi_Rate > 0 && source->pi_Rate != target->pi_Rate) {
      c->ml_OriginalTime = static_cast<int64_t>(static_cast<double>(c->ml_OriginalTime) * target->pi_Rate /
                                                source->pi_Rate);
    }
  }
}

uint32_t CopyMarkers(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, int64_t offset,
                     uint32_t flags, double ratio) {
  if (source == nullptr || target == nullptr) return flags;
  if ((flags & 0x40000) != 0 && ratio <= 0 && source->pi_Rate > 0 && target->pi_Rate > 0 &&
      source->pi_Rate != target->pi_Rate) {
    ratio = static_cast<double>(target->pi_Rate) / source->pi_Rate;
  }
  MarkerRequest r;
  r.mode = (flags & 0x100000) != 0 ? kMarkerRequestFind : kMarkerRequestNew;
  for (int list = 0; list < 2; ++list) {
    for (MarkerListEntry* m : MarkersOf(source, list)) {
      if (m->ml_Position < start || m->ml_Position >= end) continue;
      const bool cd = (m->ml_TypeBits & kCdBits) != 0;
      if ((!cd && (flags & 0x10) != 0) || (cd && (flags & 0x20) != 0)) continue;
      // Positions of long projects stay exact: 64-bit offsets, a double ratio.
      r.start = ratio > 0 ? static_cast<int64_t>(ratio * static_cast<double>(m->ml_Position - start)) + offset
                          : m->ml_Position - start + offset;
      r.end = r.start;
      r.name = NameOf(m);
      MarkerListEntry* c = NewCursorEntry(target, r, list);
      if (c == nullptr) continue;
      CopyMarkerAttributes(c, m, flags);
      if ((flags & 0x80000) != 0) (void)MergeDuplicateMarker(target, c, list);
    }
  }
  // A caller copying a whole set at once wants the target finished in one
  // go: in order, its CD tracks renumbered, shown, and the manager's list
  // in step.
  if ((flags & kCopyMarkersFinish) != 0) {
    SortMarkersAndNumberCdTracks(target);
    if (RulerRedraw()) RulerRedraw()(target);
    NotifyMarkersChanged(target, nullptr, 2);
  }
  return flags;
}

}  // namespace rx
