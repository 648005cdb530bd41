/*
 * Draws marks over the lanes, mostly by inverting the pixels beneath them, so the screen itself is
 * the only record of what is drawn. Three entry points borrow the project window's device for one
 * call; the others draw into a device the caller passes. Where a mark runs through a whole pane,
 * its column comes from the first shown track's mapping, and each lane adds its own top and
 * height. Plain range inversion and the change between two ranges share one rectangle computation,
 * so they agree on the pixels. Erasing a mark needs the same mapping as drawing it.
 */
#include "shell/view/position_marks.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/track_cursor.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

// The project window's device with R2_NOT selected, given back at the end.
class InvertingDc {
 public:
  explicit InvertingDc(const ProjektInfo* project) : window_(GetProjectViewWindow(project)) {
    // GetDC with a null window returns the whole screen's device, so a project without a window
    // must not reach it. dc() then stays null and callers stop.
    dc_ = window_ != nullptr ? ::GetDC(window_) : nullptr;
    if (dc_ != nullptr) oldRop_ = ::SetROP2(dc_, R2_NOT);
  }
  ~InvertingDc() {
    // The old mode goes back before the release because a window with a private device keeps its
    // state between GetDC calls.
    if (dc_ == nullptr) return;
    ::SetROP2(dc_, oldRop_);
    ::ReleaseDC(window_, dc_);
  }
  // A copy would release the same device twice.
  InvertingDc(const InvertingDc&) = delete;
  InvertingDc& operator=(const InvertingDc&) = delete;
  [[nodiscard]] HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  int oldRop_ = 0;
};

bool InSection(const ViewMapping& m, int64_t position) { return position >= m.vm_First && position <= m.vm_Last; }

// The first track of the pane's visible range; null for none.
SampleInfo* FirstShownTrack(ProjektInfo* project, int pane) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    if (i >= project->pi_VisibleStartChannels[pane]) return t;
  }
  // A start index past the last track falls back to the first one, so null means an empty list.
  return ListFirstAs<SampleInfo>(&project->pi_Samples);
}

}  // namespace

bool IsTrackInPane(const ProjektInfo* project, const SampleInfo* track, int pane) {
  if (project == nullptr || track == nullptr || pane < 0 || pane > 2) return false;
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    // The end index is exclusive: start 2 and end 5 show the tracks at 2, 3 and 4.
    if (t == track) return i >= project->pi_VisibleStartChannels[pane] && i < project->pi_VisibleEndChannels[pane];
  }
  return false;
}

void DrawPositionLine(const ProjektInfo* project, const ViewMapping* lane, int64_t position, HDC dc) {
  if (lane == nullptr || dc == nullptr || lane->vm_Width < 3 || lane->vm_Height < 3 || !InSection(*lane, position)) {
    return;
  }
  const int x = PositionToPixel(lane, position);
  DrawViewLine(dc, x, lane->vm_Y0, x, lane->vm_Y0 + lane->vm_Height + 1, project);
}

void InvertPositionLines(ProjektInfo* project, int64_t positionA, int64_t positionB) {
  if (project == nullptr) return;
  InvertingDc out(project);
  if (out.dc() == nullptr) return;
  // The clamp keeps p within 0 to 2, the panes IsTrackInPane accepts.
  for (int p = 0; p < std::clamp(project->pi_Displays, 1, 3); ++p) {
    const SampleInfo* first = FirstShownTrack(project, p);
    // Every pane reads the same track list, so an empty one ends the whole loop.
    if (first == nullptr) return;
    const ViewMapping& m = first->si_Views[p];
    // x 0 stands for a position outside the pane.
    const int xs[2] = {InSection(m, positionA) ? PositionToPixel(&m, positionA) : 0,
                       InSection(m, positionB) ? PositionToPixel(&m, positionB) : 0};
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (!IsTrackInPane(project, t, p)) continue;
      const ViewMapping& lane = t->si_Views[p];
      if (lane.vm_Height <= 0) continue;
      // With an old line at x 120 and a new position at 121, this erases one and draws the other.
      // If both fall on 120, the strokes cancel and the existing line stays.
      for (const int x : xs) {
        if (x != 0) DrawViewLine(out.dc(), x, lane.vm_Y0, x, lane.vm_Y0 + lane.vm_Height + 1, project);
      }
    }
  }
}

namespace {

// The two strokes use separate columns, so neither inverts the other's pixels back.
void Tick(HDC dc, int x, int y, const ProjektInfo* project) {
  DrawViewLine(dc, x, y - 10, x, y - 1, project);
  DrawViewLine(dc, x - 1, y - 10, x - 1, y - 5, project);
}

}  // namespace

void InvertTick(ProjektInfo* project, int x, int y) {
  if (project == nullptr) return;
  InvertingDc out(project);
  if (out.dc() != nullptr) Tick(out.dc(), x, y, project);
}

void InvertRangeTicks(ProjektInfo* project, int64_t positionA, int64_t positionB) {
  if (project == nullptr) return;
  InvertingDc out(project);
  if (out.dc() == nullptr) return;
  for (int p = 0; p < std::clamp(project->pi_Displays, 1, 3); ++p) {
    const SampleInfo* first = FirstShownTrack(project, p);
    if (first == nullptr) return;
    const ViewMapping& m = first->si_Views[p];
    for (const int64_t at : {positionB, positionA}) {
      // A lane top of 50 passes y 48, so the long stroke covers rows 38 to 46.
      if (InSection(m, at)) Tick(out.dc(), PositionToPixel(&m, at), m.vm_Y0 - 2, project);
    }
  }
}

namespace {

// What InvertRangeInLane inverts for `r` in the lane: false when nothing,
// else the rectangle in view co-ordinates (a cursor's line or the span).
bool RangeRectInLane(const ProjektInfo* project, int trackIndex, const ViewMapping* lane, const RangeInfo& r,
                     RECT* out) {
  if (project == nullptr || lane == nullptr || lane->vm_Width <= 0 || lane->vm_Height < 3) return false;
  // The ends may come in either order.
  const int64_t low = std::min(r.ri_Left, r.ri_Right), high = std::max(r.ri_Left, r.ri_Right);
  if (r.ri_Left < 0 || high < lane->vm_First || low > lane->vm_Last || IsScrubActive(1) != 0) return false;
  const int top = lane->vm_Y0, bottom = lane->vm_Y0 + lane->vm_Height;
  // Handled before the track test below, so a cursor also shows in lanes outside its channel span.
  if (low == high) {
    if (!InSection(*lane, r.ri_Left)) return false;
    const int x = PositionToPixel(lane, r.ri_Left);
    *out = RECT{x, top, x + 1, bottom};
    return true;
  }
  const bool arrangement = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0;
  if (arrangement && (trackIndex < r.ri_StartChannel || trackIndex > r.ri_EndChannel)) return false;
  // A range narrower than a pixel still gets one column: both ends at 200 give 200 to 201.
  const int x0 = PositionToPixel(lane, low), x1 = std::max(PositionToPixel(lane, high), x0 + 1);
  *out = RECT{x0, top, x1, bottom};
  return true;
}

bool IsRealRange(const RangeInfo& r) { return r.ri_Left != r.ri_Right; }

bool TrackInSpan(int trackIndex, const RangeInfo& r) {
  return trackIndex >= r.ri_StartChannel && trackIndex <= r.ri_EndChannel;
}

}  // namespace

void InvertRangeInLane(const ProjektInfo* project, int trackIndex, const ViewMapping* lane, const RangeInfo& r,
                       HDC dc) {
  RECT mark{};
  if (dc == nullptr || !RangeRectInLane(project, trackIndex, lane, r, &mark)) return;
  ViewInvertRect(dc, mark, project);
}

void RedrawRangeChangeInLane(const ProjektInfo* project, int trackIndex, const ViewMapping* lane,
                             const RangeInfo& before, const RangeInfo& after, HDC dc) {
  if (project == nullptr || lane == nullptr || dc == nullptr || lane->vm_Height < 1) return;
  const bool wave = project->pi_Kind == kProjektWave;
  if (IsRealRange(before) && IsRealRange(after) &&
      (wave || (TrackInSpan(trackIndex, before) && TrackInSpan(trackIndex, after)))) {
    RECT a{}, b{};
    const bool hasA = RangeRectInLane(project, trackIndex, lane, before, &a);
    const bool hasB = RangeRectInLane(project, trackIndex, lane, after, &b);
    // A range dragged along changes a strip at its edges: only that strip
    // flickers, not the whole span.
    if (hasA && hasB) {
      // Going from columns 100-200 to 100-220 inverts only 200-220.
      InvertRectDifference(dc, ViewToDevice(a, project), ViewToDevice(b, project));
      return;
    }
  }
  if (before.ri_Left == after.ri_Left && before.ri_Right == after.ri_Right &&
      before.ri_StartChannel == after.ri_StartChannel && before.ri_EndChannel == after.ri_EndChannel) {
    return;
  }
  // Each call tests its own range, so one the lane does not show adds nothing. Overlapping pixels
  // are inverted twice and end unchanged.
  InvertRangeInLane(project, trackIndex, lane, before, dc);
  InvertRangeInLane(project, trackIndex, lane, after, dc);
}

}  // namespace rx
