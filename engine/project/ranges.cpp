#include "engine/project/ranges.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"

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

}  // namespace rx
