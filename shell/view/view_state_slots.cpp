#include "shell/view/view_state_slots.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/core/lists.h"
#include "engine/import/viewmemory.h"
#include "engine/edit/arr_clip.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "shell/document/track_fold_commands.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/settings/program_settings.h"
#include "shell/view/section.h"
#include "shell/view/track_headers.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_switches.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/popup_builders.h"

namespace rx {
namespace {

constexpr uint32_t kRestoreMuteSolo = 0x1, kRestoreArm = 0x20, kRestoreLock = 0x40, kSectionMask = 0x3000,
                   kSectionWidth = 0x1000, kSectionStart = 0x2000, kTracksMask = 0xC000, kTracksCount = 0x4000, kValueRange = 0x10000;
constexpr uint32_t kMkShift = 0x4, kMkLButton = 0x1;
// The status line after a restore: how the buttons work.
constexpr int kTextTrackSnapshotHint = 320, kTextViewSnapshotHint = 322;
constexpr const char* kSnapshotHint = "Left-click saves or activates a ";
// The button's "holds a snapshot" bit; bit 0 (checked) marks the last one.
constexpr int32_t kHolds = 0x2;

// One pane of a slot: the visible tracks, the section (64-bit, as the
// panes keep it) and the value range.
struct PaneEntry {
  int32_t firstTrack = 0, endTrack = 0;
  int64_t start = 0, end = 0;
  float valueTop = 0, valueBottom = 0;
};

struct Slot {
  bool stored = false;
  int paneCount = 0;
  std::array<PaneEntry, 3> panes;
  // Per track: the state word and its pane-0 lane state.
  std::map<const SampleInfo*, std::pair<uint32_t, int32_t>> tracks;
};

struct Tables {
  std::array<Slot, kTrackSnapshotSlots> track;
  std::array<Slot, kViewSnapshotSlots> view;
};

std::map<const ProjektInfo*, Tables>& AllTables() {
  static std::map<const ProjektInfo*, Tables> s;
  return s;
}

// A pane entry as the file's view memories hold it: the visible tracks
// (an arrangement) or the value range (a wave) in the first two words, an
// arrangement's value range in the last two, the section in 64 bits.
ViewMemoryPart ToFilePart(const ProjektInfo* p, const Slot& s, int pane) {
  ViewMemoryPart part;
  const PaneEntry& e = s.panes[pane];
  part.start = e.start;
  part.end = e.end;
  part.used = pane == 0 && s.stored ? 1 : 0;
  part.panes = s.stored ? s.paneCount : 0;
  if (p->pi_Kind == kProjektVirtual) {
    part.words[0] = e.firstTrack;
    part.words[1] = e.endTrack;
    part.tailWords[0] = static_cast<int32_t>(e.valueTop);
    part.tailWords[1] = static_cast<int32_t>(e.valueBottom);
  } else {
    part.words[0] = static_cast<int32_t>(e.valueTop);
    part.words[1] = static_cast<int32_t>(e.valueBottom);
  }
  return part;
}

void FromFilePart(const ProjektInfo* p, const ViewMemoryPart& part, PaneEntry* e) {
  e->start = part.start;
  e->end = part.end;
  if (p->pi_Kind == kProjektVirtual) {
    e->firstTrack = part.words[0];
    e->endTrack = part.words[1];
    e->valueTop = static_cast<float>(part.tailWords[0]);
    e->valueBottom = static_cast<float>(part.tailWords[1]);
  } else {
    e->valueTop = static_cast<float>(part.words[0]);
    e->valueBottom = static_cast<float>(part.words[1]);
  }
}

// The project's tables; made on first use from the view memories its file
// brought (a track-state snapshot is a memory's view part, a view snapshot
// its zoom part; the track states themselves the file does not keep).
Tables& Store(ProjektInfo* p) {
  Tables& t = AllTables()[p];
  // The window may be there before the file's memories are read.
  ProjektViewMemories mem;
  if (p == nullptr || !TakeLoadedViewMemories(p, &mem)) return t;
  t = Tables{};
  for (int slot = 0; slot < kSnapshotButtonSlots; ++slot) {
    for (const bool view : {false, true}) {
      const ViewMemoryPart& first = view ? mem.slots[0][slot].zoom : mem.slots[0][slot].view;
      if (first.used == 0) continue;
      Slot& s = view ? t.view[slot] : t.track[slot];
      s.stored = true;
      s.paneCount = first.panes > 0 ? first.panes : std::clamp(p->pi_Displays, 1, 3);
      for (int pane = 0; pane < 3; ++pane) {
        FromFilePart(p, view ? mem.slots[pane][slot].zoom : mem.slots[pane][slot].view, &s.panes[pane]);
      }
    }
  }
  return t;
}

// Slots 0 to 3 of both tables into the view memories the next save writes.
void KeepForFile(ProjektInfo* p) {
  const Tables& t = Store(p);
  ProjektViewMemories mem;
  for (int slot = 0; slot < kSnapshotButtonSlots; ++slot) {
    for (int pane = 0; pane < 3; ++pane) {
      mem.slots[pane][slot].view = ToFilePart(p, t.track[slot], pane);
      mem.slots[pane][slot].zoom = ToFilePart(p, t.view[slot], pane);
    }
  }
  SetProjektViewMemories(p, mem);
}

bool HasTracks(const ProjektInfo* p) { return p != nullptr && ListFirstAs<SampleInfo>(&p->pi_Samples) != nullptr; }

void StorePanes(ProjektInfo* p, Slot& s) {
  s.paneCount = std::clamp(p->pi_Displays, 1, 3);
  for (int i = 0; i < 3; ++i) {
    const ViewMapping* m = GetMasterMapping(p, i);
    if (m == nullptr) continue;
    PaneEntry& e = s.panes[i];
    e.start = m->vm_First;
    e.end = m->vm_Last;
    e.valueTop = m->vm_ValueTop;
    e.valueBottom = m->vm_ValueBottom;
    e.firstTrack = p->pi_VisibleStartChannels[i];
    e.endTrack = p->pi_VisibleEndChannels[i];
  }
  s.stored = true;
}

// The panes back by the options; `checkOrder`: a start and end, or a
// start, only when the stored start lies before the stored end. A width
// is always taken: a stored start not before the end stands for the width. `keepFirstTrack` (a track-state
// snapshot with 0x4000 and without 0x8000): the pane keeps its first track
// and shows the stored number of tracks from it.
void RestorePanes(ProjektInfo* p, const Slot& s, uint32_t options, bool checkOrder, bool keepFirstTrack = false) {
  p->pi_Displays = s.paneCount;
  const int64_t length = std::max<int64_t>(p->pi_Length, 1);
  for (int i = 0; i < s.paneCount; ++i) {
    ViewMapping* m = GetMasterMapping(p, i);
    if (m == nullptr) continue;
    // A snapshot read from a damaged file may name a section before the
    // start or tracks the arrangement does not have: they are not shown.
    PaneEntry e = s.panes[i];
    e.start = std::max<int64_t>(e.start, 0);
    e.end = std::max<int64_t>(e.end, 0);
    const uint32_t section = options & kSectionMask;
    const int64_t shownFirst = m->vm_First, shownLast = m->vm_Last;
    if (section != 0 && (!checkOrder || e.start < e.end || section == kSectionWidth)) {
      if (section == kSectionMask) {
        m->vm_First = e.start;
        m->vm_Last = e.end;
      } else if (section == kSectionStart) {
        const int64_t width = m->vm_Last - m->vm_First;
        m->vm_First = e.start;
        m->vm_Last = e.start + width;
      } else {
        (void)ZoomSection(p, m, e.start < e.end ? e.end - e.start : e.start, -1, -1);
      }
      m->vm_Last = std::min(m->vm_Last, length);
      if (m->vm_First >= m->vm_Last) m->vm_First = 0;
      if (m->vm_Last <= m->vm_First) {
        m->vm_First = shownFirst;
        m->vm_Last = shownLast;
      }
    }
    if ((options & kValueRange) != 0 && e.valueTop > e.valueBottom) {
      m->vm_ValueTop = e.valueTop;
      m->vm_ValueBottom = e.valueBottom;
    }
    if (keepFirstTrack && p->pi_Kind == kProjektVirtual) {
      const int first = std::clamp(p->pi_VisibleStartChannels[i], 0, std::max(p->pi_Mode - 1, 0));
      const int64_t count = static_cast<int64_t>(e.endTrack) - e.firstTrack;
      if (count > 0) {
        p->pi_VisibleStartChannels[i] = first;
        p->pi_VisibleEndChannels[i] = static_cast<int>(std::min<int64_t>(first + count, p->pi_Mode));
      }
    } else if ((options & kTracksMask) != 0 && p->pi_Kind == kProjektVirtual) {
      const int first = e.firstTrack >= 0 && e.firstTrack < p->pi_Mode ? e.firstTrack : 0;
      const int end = std::min(e.endTrack, p->pi_Mode);
      p->pi_VisibleStartChannels[i] = first;
      p->pi_VisibleEndChannels[i] = end > first ? end : p->pi_Mode;
    } else if ((options & kTracksMask) != 0 && e.valueTop > e.valueBottom) {
      // A wave shows its value range where an arrangement shows tracks; a
      // range upside down (a damaged file) is not taken.
      m->vm_ValueTop = e.valueTop;
      m->vm_ValueBottom = e.valueBottom;
    }
    ApplyPaneSection(p, i, 0, 0);
  }
}

uint32_t StateWord(const SampleInfo* t) {
  uint32_t w = 0;
  if ((t->si_MixFlags & kTrackMute) != 0) w |= kSnapMuted;
  if ((t->si_MixFlags & kTrackSolo) != 0) w |= kSnapSolo;
  if (IsTrackMinimized(t)) w |= kSnapMinimised;
  if ((t->si_MixFlags & (kTrackArmed | kTrackSecondRecordState)) != 0) w |= kSnapArmed;
  if ((t->si_MixFlags & kTrackStateLocked) != 0) w |= kSnapLocked;
  return w;
}

void SetBit(uint32_t& word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

ViewButton* SnapshotButton(ProjektInfo* p, bool view, int slot) {
  ViewButtonGroups* g = GetViewButtons(p);
  return g != nullptr ? &g->window[(view ? 4 : 0) + slot] : nullptr;
}

void Command(ProjektInfo* p, bool view, int slot, int mode) {
  if (p == nullptr || slot < 0 || slot >= kSnapshotButtonSlots) return;
  ViewButton* b = SnapshotButton(p, view, slot);
  Slot& s = view ? Store(p).view[slot] : Store(p).track[slot];
  if (mode < 0) {
    b->flags &= ~(kViewButtonChecked | kHolds);
    s = Slot{};
    KeepForFile(p);
    (void)DrawViewButton(b, p, nullptr);
    return;
  }
  if (mode == 0 && !s.stored) return;
  if (mode > 0) b->flags |= kHolds;
  for (int i = 0; i < kSnapshotButtonSlots; ++i) {
    ViewButton* other = SnapshotButton(p, view, i);
    const int32_t before = other->flags;
    other->flags = i == slot ? other->flags | kViewButtonChecked : other->flags & ~kViewButtonChecked;
    if (other->flags != before) (void)DrawViewButton(other, p, nullptr);
  }
  if (view) {
    if (mode > 0) StoreViewSnapshot(p, slot);
    else RestoreViewSnapshot(p, slot, true);
  } else {
    if (mode > 0) StoreTrackSnapshot(p, slot);
    else RestoreTrackSnapshot(p, slot);
  }
}

}  // namespace

void StoreViewSnapshot(ProjektInfo* project, int slot) {
  if (!HasTracks(project) || slot < 0 || slot >= kViewSnapshotSlots) return;
  StorePanes(project, Store(project).view[slot]);
  if (slot < kSnapshotButtonSlots) KeepForFile(project);
}

void RestoreViewSnapshot(ProjektInfo* project, int slot, bool repaint) {
  if (!HasTracks(project) || slot < 0 || slot >= kViewSnapshotSlots) return;
  const Slot& s = Store(project).view[slot];
  if (!s.stored || s.paneCount < 1 || s.paneCount > 3) return;
  const uint32_t options = slot == 4 ? kSnapshotFixedOptions : static_cast<uint32_t>(Settings().ZoomStatusStoreFlags);
  RestorePanes(project, s, options, true);
  if (repaint) (void)RefreshProjectWindow(project, 1);
  PostStatusText(ResString(kTextViewSnapshotHint, kSnapshotHint).c_str());
}

void StoreTrackSnapshot(ProjektInfo* project, int slot) {
  if (!HasTracks(project) || slot < 0 || slot >= kTrackSnapshotSlots) return;
  Slot& s = Store(project).track[slot];
  StorePanes(project, s);
  s.tracks.clear();
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    s.tracks[t] = {StateWord(t), t->si_Views[0].vm_LaneState};
  }
  if (slot < kSnapshotButtonSlots) KeepForFile(project);
}

void RestoreTrackSnapshot(ProjektInfo* project, int slot) {
  if (!HasTracks(project) || slot < 0 || slot >= kTrackSnapshotSlots) return;
  const Slot& s = Store(project).track[slot];
  if (!s.stored || s.paneCount < 1 || s.paneCount > 3) return;
  uint32_t options = slot == 4 ? kSnapshotFixedOptions : static_cast<uint32_t>(Settings().StatusStoreFlags);
  RestorePanes(project, s, options, false, (options & kTracksMask) == kTracksCount);
  bool changed = false;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    const auto it = s.tracks.find(t);
    if (it == s.tracks.end()) continue;  // a track made since keeps its states
    const uint32_t w = it->second.first;
    const uint32_t mixBefore = t->si_MixFlags, trackBefore = t->si_TrackFlags;
    if ((options & kRestoreMuteSolo) != 0) {
      SetBit(t->si_MixFlags, kTrackMute, (w & kSnapMuted) != 0);
      SetBit(t->si_MixFlags, kTrackSolo, (w & kSnapSolo) != 0);
    }
    // Through the arm switch itself: nothing while recording runs, and
    // the device conflicts and the channel limit still hold.
    if ((options & kRestoreArm) != 0 && ((w & kSnapArmed) != 0) != ((t->si_MixFlags & kTrackArmed) != 0)) {
      (void)SetRecordArm(project, index, (w & kSnapArmed) != 0 ? 1 : 0, 1, 0);
    }
    if ((options & kRestoreLock) != 0) SetBit(t->si_MixFlags, kTrackStateLocked, (w & kSnapLocked) != 0);
    if (IsTrackMinimized(t) != ((w & kSnapMinimised) != 0)) (void)SetTrackMinimized(project, t, (w & kSnapMinimised) != 0 ? 1 : 0, 0);
    changed = changed || t->si_MixFlags != mixBefore || t->si_TrackFlags != trackBefore;
  }
  SyncTrackSwitchStates(project, 0);
  ++project->pi_ChangeCount;
  // A step of its own (not merged with the switch clicks before it), so
  // that Undo takes back the restore alone.
  if (changed) (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 0, 0);
  (void)RefreshProjectWindow(project, 1);
  PostStatusText(ResString(kTextTrackSnapshotHint, kSnapshotHint).c_str());
}

bool HasViewSnapshot(ProjektInfo* project, int slot) {
  return project != nullptr && slot >= 0 && slot < kViewSnapshotSlots && Store(project).view[slot].stored;
}

bool HasTrackSnapshot(ProjektInfo* project, int slot) {
  return project != nullptr && slot >= 0 && slot < kTrackSnapshotSlots && Store(project).track[slot].stored;
}

void ViewSnapshotCommand(ProjektInfo* project, int slot, int mode) { Command(project, true, slot, mode); }
void TrackSnapshotCommand(ProjektInfo* project, int slot, int mode) { Command(project, false, slot, mode); }

void PlaceSnapshotButtons(ProjektInfo* project, int left, int top) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  const bool shown = HasTrackHeaders(project);
  const Tables& tables = Store(project);
  for (int i = 0; i < 2 * kSnapshotButtonSlots; ++i) {
    ViewButton& b = g->window[i];
    // A snapshot the project's file brought shows as held.
    const Slot& slot = i < kSnapshotButtonSlots ? tables.track[i] : tables.view[i - kSnapshotButtonSlots];
    if (slot.stored) b.flags |= kHolds;
    const int row = i / kSnapshotButtonSlots, column = i % kSnapshotButtonSlots;
    // Beside the indicators, the track-state row above the view row.
    b.x = left + 66 + column * 13;
    b.y = top + 1 + row * 11;
    b.width = 11;
    b.height = shown ? 9 : 0;
    b.raisedColour = static_cast<int32_t>((b.flags & kHolds) != 0 ? 0x80E0E0 : 0xC0C0C0);
    b.sunkenColour = 0x40B0B0;
  }
}

int ClickSnapshotButtons(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr || !HasTrackHeaders(project)) return 0;
  // The view row first, then the track states.
  for (const bool view : {true, false}) {
    for (int slot = 0; slot < kSnapshotButtonSlots; ++slot) {
      ViewButton* b = SnapshotButton(project, view, slot);
      if (!HitViewButton(b, x, y)) continue;
      // Any other button: the snapshot menu of this slot.
      if ((keyFlags & kMkLButton) == 0) {
        (void)ShowSnapshotPopup(project, view ? kPopupKindViewSnapshot : kPopupKindTrackSnapshot, slot, nullptr);
        return 1;
      }
      const bool store = (b->flags & kHolds) == 0 || (keyFlags & kMkShift) != 0;
      Command(project, view, slot, store ? 1 : 0);
      b->raisedColour = static_cast<int32_t>((b->flags & kHolds) != 0 ? 0x80E0E0 : 0xC0C0C0);
      (void)DrawViewButton(b, project, nullptr);
      return 1;
    }
  }
  return 0;
}

void ResetSnapshots(ProjektInfo* project) {
  if (project == nullptr) return;
  Tables& t = Store(project);
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  const int64_t length = std::max<int64_t>(project->pi_Length, 0);
  for (const bool view : {false, true}) {
    for (int slot = 0; slot <= kSnapshotButtonSlots; ++slot) {
      Slot& s = view ? t.view[slot] : t.track[slot];
      s.stored = false;
      s.paneCount = 1;
      for (PaneEntry& e : s.panes) {
        if (project->pi_Kind == kProjektVirtual) {
          e.firstTrack = 0;
          e.endTrack = project->pi_Mode;
        } else if (first != nullptr) {
          e.valueTop = static_cast<float>(first->si_MaxValue);
          e.valueBottom = static_cast<float>(first->si_MinValue);
        }
        // A view slot's start at the end leaves its end as it was.
        if (view) {
          e.start = length;
        } else {
          e.start = 0;
          e.end = length;
        }
      }
    }
  }
  if (ViewButtonGroups* g = GetViewButtons(project)) {
    for (int i = 0; i < 2 * kSnapshotButtonSlots; ++i) {
      g->window[i].flags &= ~kHolds;
      g->window[i].raisedColour = 0xC0C0C0;
    }
  }
  KeepForFile(project);
}

void ForgetSnapshots(ProjektInfo* project) {
  AllTables().erase(project);
  ForgetProjektViewMemories(project);
}

}  // namespace rx
