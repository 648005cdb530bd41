/*
 * Moves and zooms the part of a project that the active pane shows, along time as well as
 * vertically, and jumps the cursor or one end of the range to object edges and markers. The first
 * track's mapping of a pane is the master: an operation writes its new section there, then
 * ApplyPaneSection copies it to the other tracks and, when asked, to a linked pane, before the
 * repaint. Vertically, a wave or wave view moves a window of sample values, while an arrangement
 * mostly changes which tracks are visible. Without a track there is no master, and a move or zoom
 * then does nothing.
 */
#include "shell/view/section.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/object_queries.h"
#include "engine/playback/play_project.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "engine/edit/length_limits.h"
#include "engine/project/projects.h"
#include "shell/services/track_cursor.h"
#include "shell/services/view_options.h"
#include "shell/view/caption_status.h"
#include "shell/view/project_window.h"
#include "shell/view/section_bars.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

// A negative stored length counts as 0, so it can serve as an upper bound for a section without
// turning the section around.
int64_t Length(const ProjektInfo* p) { return std::max<int64_t>(p->pi_Length, 0); }

// Decides two things below: whether a project may grow when the section passes its end, and
// whether vertical operations act on sample values or on tracks.
bool IsWaveLike(const ProjektInfo* p) { return p->pi_Kind == kProjektWave || (p->pi_Flags & kPiWaveView) != 0; }

// Every move of a section ends here: all tracks follow the master and
// only the lanes that now show another section are painted again.
void Finish(ProjektInfo* project, int pane, uint32_t flags) {
  // The offset of 0 means that a linked pane of equal width stays where it is; through here it can
  // only be zoomed, and only if bit 1 of the flags is set.
  ApplyPaneSection(project, pane, flags, 0);
  (void)RedrawChangedTrackPanes(project, true);
}

int ActivePane(const ProjektInfo* p) { return std::clamp(p->pi_ActiveDisplay, 0, 2); }

// A plain store with no clamping, copying or painting. Callers bring the ends into range first, or
// clamp right after, and then finish the move. The overload taking a project is the complete
// operation.
void SetSection(ViewMapping* m, int64_t first, int64_t last) {
  m->vm_First = first;
  m->vm_Last = last;
}

// The growth itself, for the callers that have already ruled on a fixed
// length.
void LengthenProjekt(ProjektInfo* project, int64_t position) {
  // Waves and wave views never grow by scrolling or zooming, and a position within the present
  // length needs no change.
  if (IsWaveLike(project) || position <= Length(project)) return;
  // A result of 0 ends the call here, so no undo step is made and the bars and caption stay as
  // they are.
  if (SetProjektLengthAndRedraw(project, position, 0) == 0) return;
  if (HWND window = GetProjectViewWindow(project)) {
    if (HDC dc = ::GetDC(window)) {
      DrawAllSectionBars(project, dc);
      ::ReleaseDC(window, dc);
    }
  }
  // Paging on past the end merges into one step.
  (void)CreateUndoProjekt(project, kUndoTextLengthChange, 0, kUndoKeyLengthChange, 0);
  UpdateProjectCaption(project);
}

}  // namespace

// Returns the mapping the other tracks copy for this pane, or null for a null project or one
// without tracks. The pane is clamped to 0..2, so it can index the views directly.
ViewMapping* GetMasterMapping(ProjektInfo* project, int pane) {
  if (project == nullptr) return nullptr;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  return first == nullptr ? nullptr : &first->si_Views[std::clamp(pane, 0, 2)];
}

// Copies the live section, value window and display factor into the drawn fields. Later moves
// write only the live fields, so the two sets differ until this is called again.
void RememberDrawnSection(ViewMapping* mapping) {
  if (mapping == nullptr) return;
  mapping->vm_DrawnValueTop = mapping->vm_ValueTop;
  mapping->vm_DrawnValueBottom = mapping->vm_ValueBottom;
  mapping->vm_DrawnFirst = mapping->vm_First;
  mapping->vm_DrawnLast = mapping->vm_Last;
  mapping->vm_DrawnFactor = mapping->vm_DisplayFactor;
}

ViewMapping* GetActiveMapping(ProjektInfo* project) {
  return project == nullptr ? nullptr : GetMasterMapping(project, ActivePane(project));
}

// Sets a new width on one mapping, placed by the first rule that applies: ending at endAt, holding
// the pivot at its relative place, or centred on the cursor, the range start or the old middle. It
// changes only this mapping, so the caller still has to run Finish or ApplyPaneSection.
ViewMapping* ZoomSection(const ProjektInfo* project, ViewMapping* m, int64_t width, int64_t pivot, int64_t endAt) {
  if (project == nullptr || m == nullptr) return m;
  const int64_t length = Length(project);
  const int64_t w = std::max<int64_t>(width, 2);
  const int64_t s = m->vm_First, e = m->vm_Last;
  const int64_t mid = s + (e - s) / 2;
  int64_t ns = 0, ne = 0;
  // endAt counts only if the full width fits in front of it: with a width of 500, an endAt of 300
  // falls through to the next rule. -1 switches it off.
  if (endAt >= 0 && endAt - w >= 0) {
    ns = endAt - w;
    ne = endAt;
  } else if (pivot >= 0 && s <= pivot && pivot <= e) {
    // The pivot keeps its share of the width on each side. In a section 1000..2000 with pivot 1250
    // and new width 500, f is 0.25 and the result is 1125..1625. An empty section has no share to
    // compute, so 0.5 avoids dividing by zero.
    const double f = e > s ? static_cast<double>(pivot - s) / static_cast<double>(e - s) : 0.5;
    ns = static_cast<int64_t>(pivot - f * w);
    ne = static_cast<int64_t>(pivot + (1 - f) * w);
  } else {
    const RangeInfo& r = project->pi_RangeInfo;
    int64_t centre = mid;
    // A cursor inside the section becomes the centre. For a range it is the left end if visible,
    // except when the range begins exactly at the section's start and also ends inside it; then
    // the middle stays.
    if (r.ri_Left == r.ri_Right) {
      if (r.ri_Left >= s && r.ri_Left <= e) centre = r.ri_Left;
    } else if (r.ri_Left >= s && r.ri_Left <= e && !(r.ri_Right >= s && r.ri_Right <= e && r.ri_Left <= s)) {
      centre = r.ri_Left;
    }
    ns = centre - w / 2;
    ne = centre + w / 2;
  }
  // Too far right, the section slides back by the overshoot: with a length of 1000, 800..1200
  // becomes 600..1000. Only a section wider than the project loses width.
  if (ne > length) {
    ns = std::max<int64_t>(ns + (length - ne), 0);
    ne = length;
  }
  // Reached only when the end needed no correction, since the step above leaves the start at 0 or
  // more. -100..400 becomes 0..500.
  if (ns < 0) {
    ne = std::min(ne - ns, length);
    ns = 0;
  }
  SetSection(m, ns, ne);
  return m;
}

// Hands the master's section of a pane to the other tracks. Bit 1 of the flags also takes the
// linked pane along; bits 2 and 4 then choose whether that pane holds its start or its end while
// its width changes. Nothing is painted here.
void ApplyPaneSection(ProjektInfo* project, int pane, uint32_t flags, int32_t offset) {
  if (project == nullptr) return;
  pane = std::max(pane, 0);
  // Starts at the second track because the first one holds the master itself. Pane flags, lane
  // state and the drawn fields are left alone, as they belong to each track.
  auto copyMaster = [&](int p) {
    ViewMapping* master = GetMasterMapping(project, p);
    if (master == nullptr) return;
    SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    for (SampleInfo* t = ListNextAs(first); t != nullptr; t = ListNextAs(t)) {
      ViewMapping& v = t->si_Views[p];
      v.vm_ValueTop = master->vm_ValueTop;
      v.vm_ValueBottom = master->vm_ValueBottom;
      v.vm_First = master->vm_First;
      v.vm_Last = master->vm_Last;
      v.vm_DisplayFactor = master->vm_DisplayFactor;
    }
  };
  copyMaster(pane);
  // The arrangement's current undo snapshot keeps the section shown last.
  struct StoreView {
    ProjektInfo* p;
    // The destructor runs on every return below, so the snapshot is stored after the linked pane
    // has been written too.
    ~StoreView() { StoreViewInUndoSnapshot(p); }
  } store{project};
  if ((flags & 1) == 0) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  int linked = -1;
  // With three panes, 1 and 2 are linked to each other and pane 0 stands alone; with two panes
  // they are linked to each other.
  if (panes == 3 && pane > 0) linked = pane == 1 ? 2 : 1;
  if (panes == 2) linked = pane == 0 ? 1 : 0;
  if (linked < 0) return;
  ViewMapping* m = GetMasterMapping(project, pane);
  ViewMapping* l = GetMasterMapping(project, linked);
  const int64_t w = m->vm_Last - m->vm_First;
  if (l->vm_Last - l->vm_First != w) {
    // Passing its own start as pivot gives a share of 0, so the linked pane grows or shrinks to
    // the right; passing its own end as endAt makes it do so to the left.
    ZoomSection(project, l, w, (flags & 2) ? l->vm_First : -1, (flags & 4) ? l->vm_Last : -1);
  } else if (offset != 0) {
    int64_t d = offset;
    // The offset is cut down rather than the ends clamped one by one, so the linked pane keeps the
    // width just found equal.
    if (l->vm_First + d < 0) d = -l->vm_First;
    if (l->vm_Last + d > Length(project)) d = Length(project) - l->vm_Last;
    SetSection(l, l->vm_First + d, l->vm_Last + d);
  }
  copyMaster(linked);
}

// Sets the active flag on the active pane of each track and clears it on the other displayed
// panes. It does not repaint.
void MarkActivePane(ProjektInfo* project) {
  if (project == nullptr) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  const int active = ActivePane(project);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (int p = 0; p < panes; ++p) {
      uint32_t& flags = t->si_Views[p].vm_PaneFlags;
      flags = p == active ? flags | kPaneFlagActive : flags & ~kPaneFlagActive;
    }
  }
}

// Slot 0 is the section that ZoomIn and RangeAsSection leave, slot 1 the one they move to.
RememberedSections GetRememberedSections(const ProjektInfo* project) {
  RangeInfo a{}, b{};
  GetRememberedRange(project, &a, 0, false);
  GetRememberedRange(project, &b, 1, false);
  return RememberedSections{{a.ri_Left, a.ri_Right}, {b.ri_Left, b.ri_Right}};
}

// Halves the section around the first of these that lies inside it: the play position, the cursor,
// the right end of a range that starts before the section, or the left end of a range. Failing
// all, it keeps the middle: 0..8000 becomes 2000..6000.
void ZoomIn(ProjektInfo* project, uint32_t flags) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  SetRememberedRange(project, m->vm_First, m->vm_Last, 0);
  const int64_t s = m->vm_First, e = m->vm_Last, w = e - s;
  // Below 8 samples there is no further zoom, so a quarter is at least 2 and the new section at
  // least 4 samples wide.
  if (w < 8) return;
  const int64_t q = w / 4;
  const RangeInfo& r = project->pi_RangeInfo;
  int64_t ns = s + q, ne = e - q;
  // The playback project is also the one preloaded, or the active project
  // when nothing plays; only a running play has a position to centre on.
  const int64_t play = IsPlaybackRunning() && GetPlaybackProject() == project ? GetPlayPosition(project, 0) : -1;
  if (play >= s && play < e) {
    ns = play - q;
    ne = play + q;
  } else if (r.ri_Left == r.ri_Right) {
    if (s <= r.ri_Left && r.ri_Left <= e) {
      ns = r.ri_Left - q;
      ne = r.ri_Left + q;
    }
  } else if (r.ri_Right > s && r.ri_Right < e && r.ri_Left < s) {
    ns = r.ri_Right - q;
    ne = r.ri_Right + q;
  } else if (r.ri_Left >= s && r.ri_Left < e) {
    // The range start ends up in the middle unless that would begin before 0: in 0..8000, a range
    // starting at 1000 gives 0..4000.
    ns = std::max<int64_t>(r.ri_Left - q, 0);
    ne = ns + w / 2;
  }
  // Both corrections move the section without narrowing it: first against the start of the
  // project, then against its end.
  if (ns < 0) {
    ns = 0;
    ne = w / 2;
  }
  if (ne > Length(project)) {
    ne = Length(project);
    ns = ne - w / 2;
  }
  SetSection(m, ns, ne);
  SetRememberedRange(project, ns, ne, 1);
  Finish(project, ActivePane(project), flags);
}

// Adds half the width on both sides, so 1000..3000 becomes 0..4000. What would lie before 0 is
// dropped and not added on the right: 500..2500 becomes 0..3500. An arrangement may grow to make
// room at the end.
void ZoomOut(ProjektInfo* project, uint32_t flags) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  GetRememberedRange(project, nullptr, 0, true);
  const int64_t h = (m->vm_Last - m->vm_First) / 2;
  if (project->pi_Length == kMaxSectionEnd && m->vm_First == 0 && m->vm_Last == kMaxSectionEnd) {
    (void)ShowMessageId(kMsgProjectTooLong, MB_ICONINFORMATION);
  }
  const int64_t ns = std::max<int64_t>(m->vm_First - h, 0);
  int64_t ne = std::min<int64_t>(m->vm_Last + h, kMaxSectionEnd);
  if (ne > Length(project) && !IsWaveLike(project)) {
    // Alt overrides the window's fixed-length option, never the project's
    // own fixed length.
    if ((project->pi_StateFlags & kPiStateLengthFixed) == 0 && ::GetKeyState(VK_MENU) < 0) {
      LengthenProjekt(project, ne);
    } else {
      ExtendProjektLength(project, ne);
    }
  }
  // Where the project did not grow, the new section ends at its end.
  SetSection(m, ns, std::min(ne, Length(project)));
  Finish(project, ActivePane(project), flags);
}

// Takes the pane's width in pixels as the number of samples to show.
void ZoomOneSamplePerPixel(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  ZoomSection(project, m, m->vm_Width, -1, -1);
  Finish(project, ActivePane(project), 0);
}

void ZoomToSeconds(ProjektInfo* project, double seconds) {
  ViewMapping* m = GetActiveMapping(project);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (m == nullptr || project->pi_Rate <= 0 || !(seconds > 0)) return;
  // 2 seconds at a rate of 44100 give 88200 samples. The cap comes before rounding, because
  // llround has no defined result for a value beyond its integer range.
  const double width = std::min(seconds * project->pi_Rate, static_cast<double>(kMaxSectionEnd));
  ZoomSection(project, m, std::llround(width), -1, -1);
  Finish(project, ActivePane(project), 0);
}

void SectionToStart(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First;
  SetSection(m, 0, w);
  Finish(project, ActivePane(project), 0);
}

// Keeps the width and puts the end against the project's end. If the section is wider than the
// project, it starts at 0 and shrinks to the length.
void SectionToEnd(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First;
  SetSection(m, std::max<int64_t>(Length(project) - w, 0), Length(project));
  Finish(project, ActivePane(project), 0);
}

// Near the start the section stops at 0 with its width kept: a full page left from 300..1300 gives
// 0..1000.
static void SectionLeftBy(ProjektInfo* project, bool half) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First, step = half ? w / 2 : w;
  if (m->vm_First < step) {
    SetSection(m, 0, w);
  } else {
    SetSection(m, m->vm_First - step, m->vm_Last - step);
  }
  Finish(project, ActivePane(project), 0);
}

void SectionPageLeft(ProjektInfo* project) { SectionLeftBy(project, false); }
void SectionHalfPageLeft(ProjektInfo* project) { SectionLeftBy(project, true); }

// Either the project's own flag or the window's option fixes the length. ZoomOut looks at the
// project's flag alone when Alt is held, which is how Alt gets past the option.
bool IsProjektLengthFixed(const ProjektInfo* project) {
  return project != nullptr && ((project->pi_StateFlags & kPiStateLengthFixed) != 0 ||
                                (ProjectViewOptions(project) & kViewOptFixedLength) != 0);
}

// Grows the project to the position, or, where the length is fixed, clamps the project's positions
// to that length instead. Callers must therefore read the length again afterwards and not assume
// that it reached the position.
void ExtendProjektLength(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return;
  if (IsProjektLengthFixed(project)) {
    ClampPositionsToProjektLength(project);
    return;
  }
  LengthenProjekt(project, position);
}

void SetSection(ProjektInfo* project, int64_t a, int64_t b) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  // Two equal ends name a position, not a section: the width stays, and the view moves only if the
  // position is not already inside it.
  if (a == b) {
    (void)CenterSectionOnPosition(project, m, a, true, true);
    return;
  }
  // Given either way round; no section is narrower than 2 samples.
  const int64_t first = std::min(a, b), last = std::max({a, b, first + 2});
  // The order matters: the wanted section is stored, the project may grow to its end, and only
  // then is the section clamped to whatever length resulted.
  SetSection(m, first, last);
  if (last >= Length(project)) ExtendProjektLength(project, last);
  ClampSectionToLength(m, Length(project));
  Finish(project, ActivePane(project), 0);
}

namespace {

// Moves the section right by `step`; past the end a wave (or a project of
// fixed length) stops with its section against the end, an arrangement
// grows to the new end. The width never changes.
void MoveSectionRight(ProjektInfo* project, ViewMapping* m, int64_t step) {
  // In a project of 6000 samples showing 0..4000, a step of 4000 takes an arrangement that may
  // grow to 4000..8000, while a wave stops at 2000..6000.
  const int64_t w = m->vm_Last - m->vm_First;
  if (m->vm_Last + step <= Length(project)) {
    SetSection(m, m->vm_First + step, m->vm_Last + step);
    return;
  }
  const bool grows = !IsWaveLike(project) && !IsProjektLengthFixed(project);
  if (grows) {
    const int64_t end = std::min(m->vm_Last + step, kMaxSectionEnd);
    SetSection(m, end - w, end);
    ExtendProjektLength(project, end);
  }
  // A project that cannot grow shows its last width: a step that would
  // pass the end goes as far as the end, not nowhere.
  if (!grows || m->vm_Last > Length(project)) SetSection(m, std::max<int64_t>(Length(project) - w, 0), Length(project));
}

}  // namespace

static void SectionRightBy(ProjektInfo* project, bool half) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First;
  MoveSectionRight(project, m, half ? w / 2 : w);
  Finish(project, ActivePane(project), 0);
}

void SectionPageRight(ProjektInfo* project) { SectionRightBy(project, false); }
void SectionHalfPageRight(ProjektInfo* project) { SectionRightBy(project, true); }

// Moves by a twelfth of the width, at least one sample so that very narrow sections still scroll:
// 100 samples for a section of 1200.
void ScrollStepLeft(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First, s = std::max<int64_t>(w / 12, 1);
  if (m->vm_First < s) {
    SetSection(m, 0, w);
  } else {
    SetSection(m, m->vm_First - s, m->vm_Last - s);
  }
  Finish(project, ActivePane(project), 0);
}

// The same twelfth to the right; MoveSectionRight decides at the end between growing and stopping,
// so repeated steps can lengthen an arrangement.
void ScrollStepRight(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  MoveSectionRight(project, m, std::max<int64_t>((m->vm_Last - m->vm_First) / 12, 1));
  Finish(project, ActivePane(project), 0);
}

// All or nothing: a delta that would carry either end outside the project is ignored, where the
// page and step functions go as far as the edge.
void ShiftSection(ProjektInfo* project, int64_t delta) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr || delta == 0) return;
  if (m->vm_First + delta < 0 || m->vm_Last + delta > Length(project)) return;
  SetSection(m, m->vm_First + delta, m->vm_Last + delta);
  Finish(project, ActivePane(project), 0);
}

// Shows exactly the range and remembers the sections before and after. An empty range is taken as
// a cursor and merely brought into view, with nothing remembered.
void RangeAsSection(ProjektInfo* project) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Right <= r.ri_Left) {
    (void)CenterSectionOnPosition(project, m, r.ri_Left, true, true);
    return;
  }
  SetRememberedRange(project, m->vm_First, m->vm_Last, 0);
  SetSection(m, r.ri_Left, r.ri_Right);
  SetRememberedRange(project, r.ri_Left, r.ri_Right, 1);
  Finish(project, ActivePane(project), 0);
}

// Shows the whole length or, for an arrangement on request, the extent of its objects with a
// sixteenth of that extent on each side. With redraw false the tracks get the section but the
// caller has to paint.
void ShowWholeProject(ProjektInfo* project, bool objectExtent, bool redraw) {
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  int64_t s = 0, e = Length(project);
  if (objectExtent && project->pi_Kind == kProjektVirtual) {
    const int64_t oe = GetVipEndPosition(project, 0), os = GetVipStartPosition(project);
    // Objects from 1600 to 3200 give a margin of 100 and the section 1500..3300. The maximum keeps
    // a reversed extent from producing a negative margin.
    const int64_t margin = std::max<int64_t>((oe - os) / 16, 0);
    s = os - margin;
    e = oe + margin;
    // An end of 0 or one past the project falls back to the project's end, and a start outside the
    // result falls back to 0.
    if (e == 0 || e > Length(project)) e = Length(project);
    if (s < 0 || s >= e) s = 0;
  }
  SetSection(m, s, e);
  ApplyPaneSection(project, ActivePane(project), 0, 0);
  if (redraw) (void)RedrawChangedTrackPanes(project, true);
}

namespace {

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) ++n;
  return n;
}

// The track range [first, end) of the active pane, as the layout reads it.
void VisibleTracks(ProjektInfo* p, int*& first, int*& end) {
  // The two results point into the project's own arrays, so whatever a caller writes through them
  // is the new track range.
  const int pane = ActivePane(p), count = TrackCount(p);
  first = &p->pi_VisibleStartChannels[pane];
  end = &p->pi_VisibleEndChannels[pane];
  // Stored limits can be stale after tracks were removed; they are repaired in place before use.
  // The end is checked against the start, so the start has to be corrected first.
  if (*first < 0 || *first >= count) *first = 0;
  if (*end <= *first || *end > count) *end = count;
}

// Fewer or more tracks of an arrangement in the active pane; the cursor's
// track stays in view while zooming in.
void ZoomTracks(ProjektInfo* p, bool in) {
  const int count = TrackCount(p);
  if (count == 0) return;
  int* f = nullptr;
  int* e = nullptr;
  VisibleTracks(p, f, e);
  const int n = *e - *f, lo = 0, hi = count;
  if (in) {
    if (n < 2) return;
    // More than 8 visible tracks are halved, fewer lose one at a time. A range starting on a
    // visible track pulls the view to it: 0..16 of 16 tracks with start track 12 gives 8..16.
    // Otherwise the first track stays and the lower ones drop out.
    const int m = n > 8 ? n / 2 : n - 1;
    const RangeInfo& r = p->pi_RangeInfo;
    if (r.ri_Left == r.ri_Right || r.ri_StartChannel < *f || r.ri_StartChannel >= *e) {
      *e = *f + m;
    } else {
      *f = std::min({r.ri_StartChannel, *e - m, count - m});
      *e = *f + m;
    }
  } else {
    if (n == count) return;
    // From 8 tracks on, half the count is added above and below, then cut to the existing tracks.
    // With fewer, one is added below, or above if the last is already shown: 4..8 of 8 becomes
    // 3..8.
    if (n > 7) {
      *e += std::max(n / 2, 1);
      *f -= n / 2;
    } else if (++*e > hi) {
      *e = hi;
      *f -= 1;
    }
    *e = std::min(*e, hi);
    *f = std::max(*f, lo);
    if (*e < *f) {
      if (lo < hi) {
        *f = lo;
        *e = hi;
      } else {
        *e = *f + 1;
      }
    }
  }
  // The paint lays the lanes out again for the new range.
  RefreshProjectWindow(p, 0);
}

}  // namespace

// For a wave, halves the value window around its middle; for an arrangement, shows fewer tracks.
// Other kinds of project are left alone.
void ZoomInVertical(ProjektInfo* project) {
  if (project == nullptr) return;
  if (!IsWaveLike(project)) {
    if (project->pi_Kind == kProjektVirtual) ZoomTracks(project, true);
    return;
  }
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  // A quarter comes off each side: -1000..1000 becomes -500..500.
  const float d = (m->vm_ValueTop - m->vm_ValueBottom) / 4;
  m->vm_ValueTop -= d;
  m->vm_ValueBottom += d;
  Finish(project, ActivePane(project), 0);
}

void ZoomOutVertical(ProjektInfo* project) {
  if (project == nullptr) return;
  if (!IsWaveLike(project)) {
    if (project->pi_Kind == kProjektVirtual) ZoomTracks(project, false);
    return;
  }
  ViewMapping* m = GetActiveMapping(project);
  if (m == nullptr) return;
  // Cannot be null here, because the mapping just obtained lies in this first track.
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  const float h = m->vm_ValueTop - m->vm_ValueBottom;
  // Stops before the height doubles once more. Only tracks with an si_Width of 4 need this;
  // narrower ones are held by the 16-bit limits further down.
  if (first->si_Width == 4 && h > 1073741822.0f) return;
  m->vm_ValueTop += h / 2;
  m->vm_ValueBottom -= h / 2;
  if (first->si_Width < 4) {
    m->vm_ValueTop = std::min(m->vm_ValueTop, 32767.0f);
    m->vm_ValueBottom = std::max(m->vm_ValueBottom, -32768.0f);
  }
  Finish(project, ActivePane(project), 0);
}

namespace {

// The smallest and largest value of the first track's samples (a 16-bit
// scale when the sample does not say).
void ValueLimits(const ProjektInfo* p, float* min, float* max) {
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first != nullptr && first->si_MaxValue > first->si_MinValue) {
    *min = static_cast<float>(first->si_MinValue);
    *max = static_cast<float>(first->si_MaxValue);
  } else {
    *min = -32768.0f;
    *max = 32767.0f;
  }
}

// The value window the vertical operations move: the active pane's master.
ViewMapping* ValueWindow(ProjektInfo* p) { return GetActiveMapping(p); }

// The end of a vertical move: a wave's lanes follow the master, an
// arrangement's window is laid out again.
void FinishVertical(ProjektInfo* p) {
  if (IsWaveLike(p)) {
    Finish(p, ActivePane(p), 0);
  } else {
    ApplyPaneSection(p, ActivePane(p), 0, 0);
    RefreshProjectWindow(p, 0);
  }
}

}  // namespace

// In an arrangement the bottom value stays and only the top comes down, so 0..1000 becomes 0..500.
// Waves and wave views zoom around the middle instead. A window lower than 8 values is not zoomed
// further.
void ZoomInWaveShape(ProjektInfo* project) {
  if (project == nullptr) return;
  if (IsWaveLike(project)) return ZoomInVertical(project);
  ViewMapping* m = ValueWindow(project);
  if (m == nullptr) return;
  const float h = m->vm_ValueTop - m->vm_ValueBottom;
  if (h < 8) return;
  m->vm_ValueTop -= h / 2;
  FinishVertical(project);
}

void ZoomOutWaveShape(ProjektInfo* project) {
  if (project == nullptr) return;
  if (IsWaveLike(project)) return ZoomOutVertical(project);
  ViewMapping* m = ValueWindow(project);
  if (m == nullptr) return;
  const auto k = static_cast<int64_t>(m->vm_ValueTop - m->vm_ValueBottom);
  if (k > 1073741822) return;
  m->vm_ValueTop += static_cast<float>(k);
  FinishVertical(project);
}

// Scrolls an arrangement by `tracks` tracks, or by as many as are visible when that is 0, and a
// wave by the full height of its value window, where `tracks` plays no part.
static void ScrollValuesByPage(ProjektInfo* project, bool up, int tracks) {
  if (project == nullptr) return;
  if (!IsWaveLike(project)) {
    if (project->pi_Kind != kProjektVirtual || TrackCount(project) == 0) return;
    int* f = nullptr;
    int* e = nullptr;
    VisibleTracks(project, f, e);
    const int n = *e - *f, lo = 0, hi = TrackCount(project);
    const int k = tracks == 0 ? n : tracks;
    if (up) {
      // The last step is shortened to land on the edge with the same number of tracks. Showing
      // 5..9 and moving up by 4 gives 1..5, then 0..4; a further call returns without a repaint.
      if (lo + k < *f) {
        *f -= k;
        *e -= k;
      } else if (lo < *f) {
        *f = lo;
        *e = lo + n;
      } else {
        return;
      }
    } else {
      if (*e + k < hi) {
        *f += k;
        *e += k;
      } else if (*e < hi) {
        *f = hi - n;
        *e = hi;
      } else {
        return;
      }
    }
    RefreshProjectWindow(project, 0);
    return;
  }
  ViewMapping* m = ValueWindow(project);
  if (m == nullptr) return;
  float min = 0, max = 0;
  ValueLimits(project, &min, &max);
  const auto k = static_cast<float>(static_cast<int64_t>(m->vm_ValueTop - m->vm_ValueBottom));
  if (up) {
    // A full step is taken only if it stays below the largest value; otherwise the window is set
    // against that value, so its height survives: 0..1000 moves to 1000..2000.
    if (m->vm_ValueTop < max - k) {
      m->vm_ValueTop += k;
      m->vm_ValueBottom += k;
    } else {
      m->vm_ValueTop = max;
      m->vm_ValueBottom = max - k;
    }
  } else if (m->vm_ValueBottom - min >= k) {
    m->vm_ValueTop -= k;
    m->vm_ValueBottom -= k;
  } else {
    m->vm_ValueBottom = min;
    m->vm_ValueTop = min + k;
  }
  FinishVertical(project);
}

void ScrollValuesPageUp(ProjektInfo* project, int tracks) { ScrollValuesByPage(project, true, tracks); }
void ScrollValuesPageDown(ProjektInfo* project, int tracks) { ScrollValuesByPage(project, false, tracks); }

// Half a window for a wave, but a single track for an arrangement, and nothing once the first or
// last track is in view.
static void ScrollValuesByHalf(ProjektInfo* project, bool up) {
  if (project == nullptr) return;
  if (!IsWaveLike(project)) {
    if (project->pi_Kind != kProjektVirtual || TrackCount(project) == 0) return;
    int* f = nullptr;
    int* e = nullptr;
    VisibleTracks(project, f, e);
    if (up ? 0 < *f : *e < TrackCount(project)) {
      *f += up ? -1 : 1;
      *e += up ? -1 : 1;
      RefreshProjectWindow(project, 0);
    }
    return;
  }
  ViewMapping* m = ValueWindow(project);
  if (m == nullptr) return;
  float min = 0, max = 0;
  ValueLimits(project, &min, &max);
  const auto k = static_cast<int64_t>(m->vm_ValueTop - m->vm_ValueBottom);
  if (up) {
    const auto half = static_cast<float>(k / 2);
    if (max - half > m->vm_ValueTop) {
      m->vm_ValueTop += half;
      m->vm_ValueBottom += half;
    } else {
      m->vm_ValueTop = max;
      m->vm_ValueBottom = max - static_cast<float>(k);
    }
  } else {
    const float half = static_cast<float>(k) / 2;
    if (m->vm_ValueBottom - min >= half) {
      m->vm_ValueTop -= half;
      m->vm_ValueBottom -= half;
    } else {
      m->vm_ValueBottom = min;
      m->vm_ValueTop = min + static_cast<float>(k);
    }
  }
  FinishVertical(project);
}

void ScrollValuesHalfUp(ProjektInfo* project) { ScrollValuesByHalf(project, true); }
void ScrollValuesHalfDown(ProjektInfo* project) { ScrollValuesByHalf(project, false); }

// Puts the value window against the largest or smallest value and keeps its height. It writes the
// master whatever the kind of project, so it also applies to an arrangement.
static void ValuesToEdge(ProjektInfo* project, bool top) {
  ViewMapping* m = project != nullptr ? ValueWindow(project) : nullptr;
  if (m == nullptr) return;
  float min = 0, max = 0;
  ValueLimits(project, &min, &max);
  const auto h = static_cast<float>(static_cast<int64_t>(m->vm_ValueTop - m->vm_ValueBottom));
  if (top) {
    m->vm_ValueBottom = max - h;
    m->vm_ValueTop = max;
  } else {
    m->vm_ValueBottom = min;
    m->vm_ValueTop = h + min;
  }
  FinishVertical(project);
}

void ValuesToTop(ProjektInfo* project) { ValuesToEdge(project, true); }
void ValuesToBottom(ProjektInfo* project) { ValuesToEdge(project, false); }

void ZoomOnePixelPerValue(ProjektInfo* project) {
  ViewMapping* m = project != nullptr ? ValueWindow(project) : nullptr;
  if (m == nullptr) return;
  float min = 0, max = 0;
  ValueLimits(project, &min, &max);
  // The bottom value stays and the window gets as many values as the pane has pixels: from 0 with
  // 300 pixels, the top is 300. A pane without height counts as 1 pixel, and the top never passes
  // the largest value.
  m->vm_ValueTop = std::min(m->vm_ValueBottom + static_cast<float>(std::max(m->vm_Height, 1)), max);
  FinishVertical(project);
}

// Opens the value window to the full limits. With redraw false only the master changes; the other
// tracks follow at the next ApplyPaneSection.
void ZoomValuesDefault(ProjektInfo* project, bool redraw) {
  ViewMapping* m = project != nullptr ? ValueWindow(project) : nullptr;
  if (m == nullptr) return;
  ValueLimits(project, &m->vm_ValueBottom, &m->vm_ValueTop);
  if (redraw) FinishVertical(project);
}

// Null stands for every project in the system's list. Projects with automatic scaling on keep
// their value window.
void ResetVerticalZoomUnlessAutoScale(ProjektInfo* project) {
  if (project != nullptr) {
    if (!IsAutoScaleOn(project)) ZoomValuesDefault(project, true);
    return;
  }
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p != nullptr; p = ListNextAs(p)) {
    if (!IsAutoScaleOn(p)) ZoomValuesDefault(p, true);
  }
}

// For a wave, the range's two values become the window, in either order. For an arrangement, the
// tracks of the range become the visible ones, provided that the range also has a length in time.
void RangeAsVerticalSection(ProjektInfo* project) {
  if (project == nullptr) return;
  const RangeInfo& r = project->pi_RangeInfo;
  if (IsWaveLike(project)) {
    ViewMapping* m = ValueWindow(project);
    if (m == nullptr || r.ri_Top == r.ri_Bottom) return;
    m->vm_ValueTop = static_cast<float>(std::max(r.ri_Top, r.ri_Bottom));
    m->vm_ValueBottom = static_cast<float>(std::min(r.ri_Top, r.ri_Bottom));
    FinishVertical(project);
    return;
  }
  if (project->pi_Kind != kProjektVirtual || r.ri_Right <= r.ri_Left || TrackCount(project) == 0) return;
  const int pane = ActivePane(project);
  const int count = TrackCount(project);
  const int f = std::clamp(r.ri_StartChannel, 0, count - 1);
  // The range's end track is inclusive while the visible end is not, hence the +1: tracks 2 to 4
  // become 2..5. Since f is at most count - 1, at least one track remains visible.
  const int e = std::clamp(r.ri_EndChannel + 1, f + 1, count);
  project->pi_VisibleStartChannels[pane] = f;
  project->pi_VisibleEndChannels[pane] = e;
  RefreshProjectWindow(project, 0);
}

// A wave returns to its full value limits, an arrangement to all of its tracks.
void ShowAllVertically(ProjektInfo* project) {
  if (project == nullptr) return;
  if (IsWaveLike(project)) {
    ZoomValuesDefault(project, true);
    return;
  }
  if (project->pi_Kind != kProjektVirtual || TrackCount(project) == 0) return;
  const int pane = ActivePane(project);
  project->pi_VisibleStartChannels[pane] = 0;
  project->pi_VisibleEndChannels[pane] = TrackCount(project);
  // Every lane of the pane back at its default height; folded tracks stay folded.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t->si_Views[pane].vm_LaneState >= kLaneMinimised) t->si_Views[pane].vm_LaneState = 0;
  }
  RefreshProjectWindow(project, 0);
}

namespace {

// Where a jump starts: the moved end of the range when extending, the
// cursor, else the centre of the section.
int64_t JumpOrigin(ProjektInfo* p, bool extend, bool left) {
  const RangeInfo& r = p->pi_RangeInfo;
  // Extending moves one end only, so the search starts from that end and the opposite one stays
  // put.
  if (extend) return left ? r.ri_Left : r.ri_Right;
  if (r.ri_Left == r.ri_Right) return r.ri_Left;
  const ViewMapping* m = GetActiveMapping(p);
  return m != nullptr ? m->vm_First + (m->vm_Last - m->vm_First) / 2 : r.ri_Left;
}

// The nearest of `positions` before (left) or after `from`; -1 for none.
template <typename Each>
int64_t Nearest(int64_t from, bool left, Each&& each) {
  // The comparisons with `from` are strict, so repeating a jump moves on instead of finding the
  // same place: with 100, 500 and 900, starting at 500 gives 100 to the left and 900 to the right.
  // Starting from -1 lets position 0 be found, and duplicates do no harm.
  int64_t best = -1;
  each([&](int64_t at) {
    if (left ? at < from && at > best : at > from && (best < 0 || at < best)) best = at;
  });
  return best;
}

// Brings the target into view, then moves the cursor or one range end there. An extending jump
// scrolls only if the target is outside the section; a plain one centres it. The callers have
// already made sure that there is a first track, which the wave case reads without a check.
void JumpTo(ProjektInfo* p, bool extend, bool left, int64_t q) {
  (void)CenterSectionOnPosition(p, nullptr, q, true, extend);
  RangeInfo& r = p->pi_RangeInfo;
  const int tracks = p->pi_Kind == kProjektWave ? std::max(ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Channels, 1)
                                                : TrackCount(p);
  auto fullSpan = [&] {
    r.ri_StartChannel = 0;
    r.ri_EndChannel = std::max(tracks - 1, 0);
  };
  if (extend) {
    // Extending from a bare cursor covers all tracks; a range that already exists keeps the tracks
    // it has.
    if (r.ri_Left == r.ri_Right || r.ri_StartChannel < 0) fullSpan();
    (left ? r.ri_Left : r.ri_Right) = q;
  } else {
    r.ri_Left = r.ri_Right = q;
    fullSpan();
  }
  (void)UpdateRangeStatus(p, 1, 0, 0);
  RefreshProjectWindow(p, 0);
  // Comes last, once the range holds the new position.
  RestartPlaybackAtCursor(p, 0);
}

}  // namespace

static void JumpToObjectEdgeAt(ProjektInfo* project, bool extend, bool left) {
  if (project == nullptr || ListFirstAs<SampleInfo>(&project->pi_Samples) == nullptr) return;
  const int64_t from = JumpOrigin(project, extend, left);
  const int64_t q = Nearest(from, left, [&](auto&& take) {
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      // A track that shares another's objects has its edges read from that owner's list. Both ends
      // of each object are candidates, and entries that resolve to null are passed over.
      const SampleInfo* owner = t->si_SharedObjects != nullptr ? t->si_SharedObjects : t;
      for (const ListNode* n = ListFirst(&owner->si_Objects); n != nullptr; n = ListNext(n)) {
        const PlayListEntry* o = ResolveEntry(n);
        if (o == nullptr) continue;
        take(o->ple_StartZeit);
        take(o->ple_EndZeit);
      }
    }
  });
  // -1 means that no edge lies in that direction; cursor, range and section then stay untouched.
  if (q >= 0) JumpTo(project, extend, left, q);
}

void JumpToObjectEdgeLeft(ProjektInfo* project, bool extend) { JumpToObjectEdgeAt(project, extend, true); }
void JumpToObjectEdgeRight(ProjektInfo* project, bool extend) { JumpToObjectEdgeAt(project, extend, false); }

// Works like the object jump, but takes its candidates from the project's first marker list.
static void JumpToMarkerAt(ProjektInfo* project, bool extend, bool left) {
  if (project == nullptr || ListFirstAs<SampleInfo>(&project->pi_Samples) == nullptr) return;
  const int64_t from = JumpOrigin(project, extend, left);
  const int64_t q = Nearest(from, left, [&](auto&& take) {
    for (const MarkerListEntry* k = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); k; k = ListNextAs(k)) {
      take(k->ml_Position);
    }
  });
  if (q >= 0) JumpTo(project, extend, left, q);
}

void JumpToMarkerLeft(ProjektInfo* project, bool extend) { JumpToMarkerAt(project, extend, true); }
void JumpToMarkerRight(ProjektInfo* project, bool extend) { JumpToMarkerAt(project, extend, false); }

// Returns 1 if the section was set and 0 if nothing was done. A null mapping means the active one;
// a mapping passed in should belong to the active pane, as that is the pane whose master is handed
// on below.
int CenterSectionOnPosition(ProjektInfo* project, ViewMapping* m, int64_t p, bool redraw, bool onlyIfOutside) {
  if (project == nullptr) return 0;
  if (m == nullptr) m = GetActiveMapping(project);
  if (m == nullptr) return 0;
  // The test is strict, so a position exactly on either edge counts as outside and gets centred.
  if (onlyIfOutside && m->vm_First < p && p < m->vm_Last) return 0;
  const int64_t w = m->vm_Last - m->vm_First, h = w / 2, length = Length(project);
  // With a width of 1000 in a project of 10000, position 5000 gives 4500..5500, 300 gives 0..1000
  // and 9900 gives 9000..10000. Near the start, a section already at 0 is reported as not moved.
  if (p + h <= length) {
    if (p - h < 0) {
      if (m->vm_First == 0) return 0;
      SetSection(m, 0, w);
    } else {
      SetSection(m, p - h, p + h);
    }
  } else {
    SetSection(m, std::max<int64_t>(length - w, 0), length);
  }
  ApplyPaneSection(project, ActivePane(project), 0, 0);
  if (redraw) (void)RedrawChangedTrackPanes(project, true);
  return 1;
}

}  // namespace rx
