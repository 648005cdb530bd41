#include "shell/services/project_view.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_shell.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"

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

constexpr uint32_t kCdTypeBits = 0x200 | 0x400 | 0x800 | 0x1000;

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

int CopyRanges(const ProjektInfo* from, ProjektInfo* to, int64_t start, int64_t end) {
  if (from == nullptr || to == nullptr || from == to) return 0;
  int copied = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&from->pi_Ranges); m; m = ListNextAs(m)) {
    if (m->ml_Position < start || m->ml_End > end) continue;
    if (m->ml_Name != nullptr && std::strcmp(m->ml_Name, "All") == 0) continue;
    MarkerListEntry* c = CopyEntry(m);
    if (c == nullptr) return -1;
    c->ml_Position -= start;
    c->ml_End -= start;
    ListAddTail(&to->pi_Ranges, &c->node, &to->pi_RangeCount, kListIndexLists);
    ++copied;
  }
  return copied;
}

int CopyMarkers(const ProjektInfo* from, ProjektInfo* to, int64_t start, int64_t end, int64_t offset,
                uint32_t flags, double ratio) {
  if (from == nullptr || to == nullptr || from == to) return 0;
  auto place = [&](int64_t position) {
    return ratio > 0.0 ? static_cast<int64_t>(ratio * static_cast<double>(position - start)) + offset
                       : position - start + offset;
  };
  int copied = 0;
  for (int list = 0; list < 2; ++list) {
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&from->pi_Markers[list]); m; m = ListNextAs(m)) {
      if (m->ml_Position < start || m->ml_Position >= end) continue;
      const bool cd = (m->ml_TypeBits & kCdTypeBits) != 0;
      if ((!cd && (flags & 0x10)) || (cd && (flags & 0x20))) continue;
      MarkerListEntry* c = CopyEntry(m);
      if (c == nullptr) return -1;
      const int64_t span = m->ml_End - m->ml_Position;
      c->ml_Position = place(m->ml_Position);
      c->ml_End = ratio > 0.0 ? c->ml_Position + static_cast<int64_t>(ratio * static_cast<double>(span))
                              : c->ml_Position + span;
      ListAddTail(&to->pi_Markers[list], &c->node, &to->pi_MarkerCount[list], kListIndexLists);
      ++copied;
    }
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
  // An undo that takes tracks away or makes new ones keeps what the
  // remaining ones are called and how they pair.
  to->si_TrackNumber = from->si_TrackNumber;
  to->si_Flags = (to->si_Flags & ~(kSiLeftTrack | kSiRightTrack)) | (from->si_Flags & (kSiLeftTrack | kSiRightTrack));
}

void ApplyRangeSelection(ProjektInfo* project, const RangeInfo& range, int /*notify*/) {
  if (project == nullptr) return;
  project->pi_RangeInfo = range;
  if (auto& repaint = GetShellHooks().repaintRange) repaint(project);
  (void)RefreshProjectWindow(project, 1);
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

void RecallLastRange(ProjektInfo* project) {
  if (project == nullptr) return;
  RangeInfo* h = project->pi_RangeHistory;
  if (h[0].ri_Left == h[0].ri_Right) return;
  const RangeInfo kept = project->pi_RangeInfo;
  const RangeInfo recalled = h[0];
  for (int i = 0; i < 4; ++i) h[i] = h[i + 1];
  h[4] = RangeInfo{};
  ApplyRangeSelection(project, recalled, 1);
  if (kept.ri_Left != kept.ri_Right) {
    for (int i = 0; i < 5; ++i) {
      if (h[i].ri_Left == h[i].ri_Right) {
        h[i] = kept;
        break;
      }
    }
  }
}

int RefreshProjectWindow(ProjektInfo* project, int flags) {
  if (project == nullptr || (!IsValidVip(project) && !IsValidPhysicalPI(project))) return 0;
  if (auto& refresh = GetShellHooks().refreshWindow) refresh(project, flags);
  auto* frame = static_cast<CWnd*>(project->pi_Window);
  if (frame == nullptr || frame->m_hWnd == nullptr) return 0;
  CVel4View* view = GetProjectView(project);
  const bool virtualProject = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0;
  if ((flags & 1) == 0) {
    // Paint at once: lay the window out again unless only the tracks change.
    if (view == nullptr || view->m_hWnd == nullptr) return 1;
    if ((flags & 2) == 0) view->RunLayout();
    HDC dc = ::GetDC(view->m_hWnd);
    if (dc == nullptr) return 1;
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    PaintArrangement(project, dc, view->Layout(), client);
    ::ReleaseDC(view->m_hWnd, dc);
    return 1;
  }
  if ((flags & 2) != 0 && virtualProject && view != nullptr && view->m_hWnd != nullptr) {
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    const RECT tracks{view->Layout().panes[0].left, view->Layout().panes[0].top, client.right, client.bottom};
    ::InvalidateRect(view->m_hWnd, &tracks, TRUE);
  } else if ((flags & 4) != 0) {
    // The track-header column of an arrangement; a wave project has none.
    if (virtualProject && view != nullptr && view->m_hWnd != nullptr) {
      RECT client{};
      ::GetClientRect(view->m_hWnd, &client);
      const RECT headers{client.left, client.top, view->Layout().panes[0].left, client.bottom};
      ::InvalidateRect(view->m_hWnd, &headers, TRUE);
    }
  } else {
    ::InvalidateRect(frame->m_hWnd, nullptr, TRUE);
    if (view != nullptr && view->m_hWnd != nullptr) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  }
  return 1;
}

bool CenterSectionOnPosition(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return false;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  bool moved = false;
  for (auto* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s)) {
    for (int i = 0; i < panes; ++i) {
      ViewMapping& v = s->si_Views[i];
      if (position >= v.vm_First && position <= v.vm_Last) continue;
      const int64_t width = std::max<int64_t>(v.vm_Last - v.vm_First, 0);
      const int64_t first = std::clamp<int64_t>(position - width / 2, 0,
                                                std::max<int64_t>(project->pi_Length - width, 0));
      v.vm_First = first;
      v.vm_Last = first + width;
      moved = true;
    }
  }
  if (moved) {
    if (auto& repaint = GetShellHooks().repaintRange) repaint(project);
  }
  return moved;
}

void WidenVisibleTrackSpan(ProjektInfo* project, int trackIndex) {
  if (project == nullptr || trackIndex < 0) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int i = 0; i < panes; ++i) {
    project->pi_VisibleStartChannels[i] = std::min(project->pi_VisibleStartChannels[i], trackIndex);
    project->pi_VisibleEndChannels[i] = std::max(project->pi_VisibleEndChannels[i], trackIndex + 1);
  }
}

void ForgetProjektInViews(ProjektInfo* /*project*/) {
  // The views keep no project pointers of their own yet.
}

}  // namespace rx
