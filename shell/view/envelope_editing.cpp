/*
 * Draws the envelope curves of arrangement tracks and turns mouse input on them into points added,
 * removed, selected or dragged. Drawing and hit testing go through the same mapping of positions
 * and levels to pixels, so a point is caught where its handle stands. Press, move and release
 * share one tool state: a press selects and grabs a point, moves shift the whole selection through
 * MoveSelectedEnvelopePoints, and the release either records one undo step for the drag or hands a
 * short press to ClickEnvelope. The selection itself is a flag bit in each point, and
 * UpdateSelectedPointMarks compares it with a second "drawn" bit to decide whether a redraw is
 * due.
 */
#include "shell/view/envelope_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/mixing/track_mix.h"
#include "shell/settings/program_settings.h"
#include "engine/playback/object_mouse.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/services/project_view.h"
#include "shell/view/caption_status.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/range_mouse.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

constexpr float kTop = 32767.0f, kBottom = -32768.0f;
constexpr COLORREF kSurroundColour = 0x40C040;

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

// Null for a project that is no arrangement as well as for an index outside 0..pi_Mode - 1, so
// callers need only the one null test before they use the track.
SampleInfo* TrackAt(ProjektInfo* p, int index) {
  return IsArrangement(p) && index >= 0 && index < p->pi_Mode ? GetTrackByIndex(p, index) : nullptr;
}

template <typename F>
void ForEachTrack(ProjektInfo* p, F f) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) f(t, i);
}

// The last point clicked for span selection (envelope -1: none).
struct LastClick {
  int n = -1;
  int track = -1;
  int64_t position = 0;
};
LastClick& Last() {
  static LastClick l;
  return l;
}

// Keeps a value within its curve's range. Volume may go up to kEnvelopeVolumeMax, far above the
// 32767 where pan and surround end; the lower end is -32768 for all.
float Clamp(int n, float v) { return std::clamp(v, kBottom, n == kEnvVolume ? kEnvelopeVolumeMax : kTop); }

// std::clamp requires lo <= hi, so an inverted range is treated as the single value lo.
int32_t Clip(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, std::max(lo, hi)); }

RECT LaneRect(const ViewMapping* m) { return RECT{m->vm_X0, m->vm_Y0, m->vm_X0 + m->vm_Width, m->vm_Y0 + m->vm_Height}; }

// The handle's rectangle around a pixel, cut to the lane. The + 1 makes right and bottom
// exclusive, as Windows rectangles are, so the outline is drawn at right - 1 and bottom - 1.
RECT HandleRect(const ViewMapping* m, int32_t x, int32_t y) {
  const int32_t hh = std::min(kEnvelopeHandleHeight, m->vm_Height);
  const RECT lane = LaneRect(m);
  return RECT{Clip(x - kEnvelopeHandleWidth / 2, lane.left, lane.right), Clip(y - hh / 2, lane.top, lane.bottom),
              Clip(x + kEnvelopeHandleWidth / 2 + 1, lane.left, lane.right),
              Clip(y + hh / 2 + 1, lane.top, lane.bottom)};
}

bool InSection(const ViewMapping* m, int64_t position) { return position >= m->vm_First && position <= m->vm_Last; }

void PointPixel(const ViewMapping* m, const RubberListEntry* p, int32_t* x, int32_t* y) {
  *x = PositionToPixel(m, p->position);
  *y = EnvelopeValueToY(m, p->value);
}

// The catch area reaches a full handle width and height to each side of the point, about twice the
// size of the drawn handle, so a near miss still takes the point.
bool Catches(const ViewMapping* m, const RubberListEntry* p, int32_t x, int32_t y) {
  int32_t px = 0, py = 0;
  PointPixel(m, p, &px, &py);
  return std::abs(px - x) <= kEnvelopeHandleWidth && std::abs(py - y) <= kEnvelopeHandleHeight;
}

// The partner's point at the same position with a value within 0.5.
RubberListEntry* TwinOf(SampleInfo* partner, int n, const RubberListEntry* p) {
  // A partner whose envelope is not shown has no twins, so its points are left alone by selection.
  RubberBand* e = partner != nullptr && IsEnvelopeShown(partner, n) ? GetTrackEnvelope(partner, n) : nullptr;
  if (e == nullptr) return nullptr;
  for (auto* q = ListFirstAs<RubberListEntry>(&e->points); q != nullptr; q = ListNextAs(q)) {
    if (q->position == p->position && std::fabs(q->value - p->value) <= 0.5f) return q;
  }
  return nullptr;
}

// The point's value relative to the track's own level, to be renewed whenever the value changes.
// Volume is a ratio counted from the bottom of the range: value 0 on a track at volume 0 gives
// 1.0. The extra 0.1 keeps the divisor above zero for a track at -32768. Pan is a sum because the
// curve runs against the track's pan: value -1000 with pan 1000 gives 0.
double RelativeOf(const SampleInfo* t, int n, float value) {
  if (n == kEnvVolume) return (value + 32768.1) / (t->si_MixSettings.volume + 32768.1);
  if (n == kEnvPan) return static_cast<double>(value) + t->si_MixSettings.pan;
  return 0.0;
}

}  // namespace

bool IsEnvelopeShown(const SampleInfo* track, int n) { return n != 2 && IsEnvelopeActive(track, n); }

COLORREF GetEnvelopeColour(int n) {
  // The settings' curve colours, which start as the program's defaults:
  // black is a colour a user may choose too.
  const ColourSet& chosen = Settings().Colours;
  if (n == kEnvVolume) return chosen.RubberBands;
  if (n == kEnvPan) return chosen.PanoramaRubberBands;
  return kSurroundColour;
}

// Volume values above 32767 are drawn on the lane's top edge, so the pixel row there does not tell
// how high such a point really is.
int32_t EnvelopeValueToY(const ViewMapping* lane, float value) {
  return ValueToPixelY(lane, std::clamp(value, kBottom, kTop));
}

// A whole number within -32768..32767. A level read from the lane therefore never exceeds 32767,
// even for volume.
float EnvelopeValueAtY(const ViewMapping* lane, int32_t y) {
  return std::round(std::clamp(PixelYToValue(lane, y), kBottom, kTop));
}

// Cuts the segment to the lane's section before drawing, so that far-off ends are never turned
// into pixels. A segment from (0, 0) to (1000, 1000) in a section starting at 250 is drawn from
// (250, 250).
void DrawEnvelopeSegment(const ViewMapping* m, HDC dc, int64_t p1, float v1, int64_t p2, float v2,
                         const ProjektInfo* project, int) {
  if (m == nullptr || dc == nullptr || p2 < m->vm_First || p1 > m->vm_Last) return;
  // Interpolates from the uncut ends p1 and p2, so cutting one side does not change the slope for
  // the other. A vertical step, p1 == p2, would divide by zero and returns v1 instead.
  auto at = [&](int64_t p) {
    if (p2 == p1) return v1;
    return static_cast<float>(v1 + (v2 - v1) * (static_cast<double>(p - p1) / static_cast<double>(p2 - p1)));
  };
  int64_t a = p1, b = p2;
  float va = v1, vb = v2;
  if (a < m->vm_First) {
    a = m->vm_First;
    va = at(a);
  }
  if (b > m->vm_Last) {
    b = m->vm_Last;
    vb = at(b);
  }
  DrawViewLine(dc, PositionToPixel(m, a), EnvelopeValueToY(m, va), PositionToPixel(m, b), EnvelopeValueToY(m, vb),
               project);
}

void DrawEnvelopePointBox(const ProjektInfo* project, const RubberListEntry* point, const ViewMapping* m, int,
                          HDC dc) {
  if (point == nullptr || m == nullptr || dc == nullptr || !InSection(m, point->position)) return;
  int32_t x = 0, y = 0;
  PointPixel(m, point, &x, &y);
  ViewInvertRect(dc, HandleRect(m, x, y), project);
}

// Draws each shown envelope as handles and connecting segments, walking its points once. The lock
// is taken for one envelope at a time and released before the next.
void DrawTrackEnvelopes(ProjektInfo* project, int index, const ViewMapping* m, HDC dc) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || m == nullptr || dc == nullptr || m->vm_Width <= 2 || m->vm_Height <= 2) return;
  const RECT lane = LaneRect(m);
  for (int n = 0; n < 4; ++n) {
    if (!IsEnvelopeShown(t, n)) continue;
    RubberBand* e = GetTrackEnvelope(t, n);
    HPEN pen = ::CreatePen(PS_SOLID, 1, GetEnvelopeColour(n));
    // The previous pen is kept to be selected again after the curve, because a pen must not be
    // deleted while a device context still has it selected.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ListAccess lock(1, kListIndexLists);
    // The curve starts at position 0 with the start value, so an envelope without points still
    // gets one line across the project.
    int64_t prevPos = 0;
    float prevValue = GetEnvelopeStartValue(t, n);
    for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr; p = ListNextAs(p)) {
      if (InSection(m, p->position)) {
        int32_t x = 0, y = 0;
        PointPixel(m, p, &x, &y);
        FillRectWithColour(project, dc, Clip(x - 1, lane.left, lane.right), Clip(y - 1, lane.top, lane.bottom), Clip(x + 2, lane.left, lane.right), Clip(y + 2, lane.top, lane.bottom), GetEnvelopeColour(n));
        const RECT h = HandleRect(m, x, y);
        DrawViewLine(dc, h.left, h.top, h.right - 1, h.top, project);
        DrawViewLine(dc, h.right - 1, h.top, h.right - 1, h.bottom - 1, project);
        DrawViewLine(dc, h.right - 1, h.bottom - 1, h.left, h.bottom - 1, project);
        DrawViewLine(dc, h.left, h.bottom - 1, h.left, h.top, project);
        // The box inverts what is already there, so it comes after the handle. The drawn bit
        // records it, which keeps UpdateSelectedPointMarks from asking for another redraw.
        if ((p->pointFlags & kPointSelected) != 0) {
          DrawEnvelopePointBox(project, p, m, n, dc);
          p->pointFlags |= kPointBoxDrawn;
        }
      }
      DrawEnvelopeSegment(m, dc, prevPos, prevValue, p->position, p->value, project, n);
      prevPos = p->position;
      prevValue = p->value;
    }
    // The last segment runs to the project's end, or has no length when the last point lies beyond
    // that end; it never runs backwards.
    DrawEnvelopeSegment(m, dc, prevPos, prevValue, std::max(project->pi_Length, prevPos), GetEnvelopeEndValue(t, n),
                        project, n);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
}

// The index only decides whether there is such a track; the refresh is the same one
// RedrawAllEnvelopes asks for.
void RedrawTrackEnvelopes(ProjektInfo* project, int index) {
  if (TrackAt(project, index) != nullptr) (void)RefreshProjectWindow(project, 3);
}

void RedrawAllEnvelopes(ProjektInfo* project) {
  if (IsArrangement(project)) (void)RefreshProjectWindow(project, 3);
}

// Brings the drawn bits in line with the selected bits and redraws once if any differed. A second
// call without a change in between finds them equal and redraws nothing. The mark bits are copied
// as well but cause no redraw on their own.
void UpdateSelectedPointMarks(ProjektInfo* project) {
  if (!IsArrangement(project)) return;
  bool changed = false;
  ForEachTrack(project, [&](SampleInfo* t, int) {
    for (int n = 0; n < 4; ++n) {
      if (!IsEnvelopeShown(t, n)) continue;
      for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
        const bool selected = (p->pointFlags & kPointSelected) != 0;
        if (selected != ((p->pointFlags & kPointBoxDrawn) != 0)) {
          p->pointFlags ^= kPointBoxDrawn;
          changed = true;
        }
        if ((p->pointFlags & kPointMark) != 0) p->pointFlags |= kPointMarkDrawn;
        else p->pointFlags &= ~kPointMarkDrawn;
      }
    }
  });
  if (changed) RedrawAllEnvelopes(project);
}

// A click on a point removes it, a click elsewhere adds one. Returns 1 when the envelope changed,
// after counting the change and making an undo step.
int ClickEnvelope(ProjektInfo* project, int index, const ViewMapping* m, int32_t x, int32_t y, int n) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || m == nullptr || !IsEnvelopeShown(t, n)) return 0;
  RubberBand* e = GetTrackEnvelope(t, n);
  SampleInfo* partner = GetLinkedTrack(t);
  for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr; p = ListNextAs(p)) {
    if (!Catches(m, p, x, y)) continue;
    // The point is gone after this call, so the loop must not go on from p; the branch ends in a
    // return.
    DeleteEnvelopePoint(t, p, n, partner != nullptr && IsEnvelopeShown(partner, n));
    ++project->pi_ChangeCount;
    (void)RefreshProjectWindow(project, 1);
    (void)CreateUndoProjekt(project, kUndoTextNewHandles, 0, 0, 0);
    return 1;
  }
  const int64_t position = std::clamp<int64_t>(PixelToPosition(m, x), 0, std::max<int64_t>(project->pi_Length, 0));
  const int32_t onCurve = GetTrackEnvelopeValue(project, t, position, n, nullptr, nullptr);
  // Close to the curve the new point takes the curve's own value, so adding it leaves the shape as
  // it was. Farther away it takes the level under the mouse and bends the curve.
  const int32_t value = std::abs(EnvelopeValueToY(m, static_cast<float>(onCurve)) - y) <= kEnvelopeHandleHeight
                            ? onCurve
                            : static_cast<int32_t>(EnvelopeValueAtY(m, y));
  RubberListEntry* added = AddTrackEnvelopePoint(t, position, value, 0, n, true);
  // The linked partner gets the same position and value, which is what later lets TwinOf and the
  // linked delete find the two as a pair.
  if (partner != nullptr) (void)AddTrackEnvelopePoint(partner, position, value, 0, n, true);
  if (added == nullptr) return 0;
  ++project->pi_ChangeCount;
  (void)RefreshProjectWindow(project, 1);
  (void)CreateUndoProjekt(project, kUndoTextNewHandles, 0, 0, 0);
  return 1;
}

int HitEnvelopeSegment(ProjektInfo* project, int index, const ViewMapping* m, int64_t p1, float v1, int64_t p2,
                       float v2, int32_t x, int32_t y, int n, bool testOnly) {
  if (m == nullptr) return 0;
  const int64_t position = PixelToPosition(m, x);
  if (position < p1 || position > p2) return 0;
  // A vertical step has no slope to test, so it counts as hit at any height once the mouse's
  // position equals p1.
  bool hit = p1 == p2;
  if (!hit) {
    float v = v1;
    // Ends less than 0.5 apart are treated as a flat line. Otherwise the level under the mouse is
    // interpolated: from (0, 0) to (1000, 10000), position 250 gives 2500.
    if (std::fabs(v2 - v1) >= 0.5f) {
      v = static_cast<float>(v1 + (v2 - v1) * (static_cast<double>(position - p1) / static_cast<double>(p2 - p1)));
    }
    hit = std::abs(y - EnvelopeValueToY(m, v)) < kEnvelopeHandleHeight;
  }
  if (hit && !testOnly) (void)ClickEnvelope(project, index, m, x, y, n);
  return hit ? 1 : 0;
}

// Tests the same segments that DrawTrackEnvelopes draws, from position 0 to the project's end;
// where curves cross, the lowest envelope number wins.
int HitEnvelopeLine(ProjektInfo* project, int index, const ViewMapping* m, int32_t x, int32_t y, bool testOnly) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || m == nullptr) return 0;
  for (int n = 0; n < 4; ++n) {
    if (!IsEnvelopeShown(t, n)) continue;
    int64_t prevPos = 0;
    float prevValue = GetEnvelopeStartValue(t, n);
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
      // Without testOnly a hit may have added or removed points in this very list, so the walk
      // stops at once and p is not used again.
      if (HitEnvelopeSegment(project, index, m, prevPos, prevValue, p->position, p->value, x, y, n, testOnly)) return 1;
      prevPos = p->position;
      prevValue = p->value;
    }
    if (HitEnvelopeSegment(project, index, m, prevPos, prevValue, std::max(project->pi_Length, prevPos),
                           GetEnvelopeEndValue(t, n), x, y, n, testOnly)) {
      return 1;
    }
  }
  return 0;
}

// Where handles overlap, the lowest envelope number wins, then the point nearest the front of its
// list. outN is written only when a point is found.
RubberListEntry* FindEnvelopePointAt(ProjektInfo* project, int index, const ViewMapping* m, int32_t x, int32_t y,
                                     int* outN) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || m == nullptr) return nullptr;
  for (int n = 0; n < 4; ++n) {
    if (!IsEnvelopeShown(t, n)) continue;
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
      if (!Catches(m, p, x, y)) continue;
      if (outN != nullptr) *outN = n;
      return p;
    }
  }
  return nullptr;
}

// Changes the selection for a press on a point and returns that point, or null with nothing
// changed. Without Shift or Control it only adds the point; deselecting the others first is up to
// the caller, as EnvelopeToolPress does.
RubberListEntry* SelectEnvelopePointAt(ProjektInfo* project, int index, const ViewMapping* m, int32_t x, int32_t y,
                                       uint32_t keys) {
  int n = -1;
  RubberListEntry* point = FindEnvelopePointAt(project, index, m, x, y, &n);
  if (point == nullptr) return nullptr;
  SampleInfo* t = TrackAt(project, index);
  const bool wasSelected = (point->pointFlags & kPointSelected) != 0;
  // Bit 0x4 of clickMark keeps the state from before the press while the point is selected for
  // now. A later call with Control and kSelectByRecordedState toggles from that bit: a point that
  // was selected before the press ends deselected, although it is selected at the time of the
  // call.
  if ((keys & kSelectRecordState) != 0) {
    point->clickMark = (point->clickMark & ~0x4u) | (wasSelected ? 0x4u : 0u);
    point->pointFlags |= kPointSelected;
  } else if ((keys & kMouseControl) != 0) {
    const bool before = (keys & kSelectByRecordedState) != 0 ? (point->clickMark & 0x4u) != 0 : wasSelected;
    if (before) point->pointFlags &= ~kPointSelected;
    else point->pointFlags |= kPointSelected;
  } else {
    point->pointFlags |= kPointSelected;
  }
  LastClick& last = Last();
  // A span needs the previous click on the same envelope and track. All points between the two
  // clicks, ends included, take the opposite of the clicked point's former state; the clicked
  // point itself always ends selected.
  if ((keys & kMouseShift) != 0 && last.n == n && last.track == index) {
    const int64_t a = std::min(last.position, point->position), b = std::max(last.position, point->position);
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
      if (p->position < a || p->position > b) continue;
      if (!wasSelected) p->pointFlags |= kPointSelected;
      else p->pointFlags &= ~kPointSelected;
    }
    point->pointFlags |= kPointSelected;
  }
  // The partner's twins copy the state of this envelope's points, cleared bits included, so linked
  // pairs stay selected or deselected together.
  if (SampleInfo* partner = GetLinkedTrack(t)) {
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
      if (RubberListEntry* twin = TwinOf(partner, n, p)) {
        twin->pointFlags = (twin->pointFlags & ~kPointSelected) | (p->pointFlags & kPointSelected);
      }
    }
  }
  UpdateSelectedPointMarks(project);
  last = LastClick{n, index, point->position};
  return point;
}

void ClearEnvelopeSelection(ProjektInfo* project, uint32_t mask) {
  if (!IsArrangement(project)) return;
  ForEachTrack(project, [&](SampleInfo* t, int) {
    for (RubberBand& e : t->si_Envelopes) {
      for (auto* p = ListFirstAs<RubberListEntry>(&e.points); p != nullptr; p = ListNextAs(p)) p->pointFlags &= ~mask;
    }
  });
  // With the last click forgotten, a following Shift click selects just its own point instead of a
  // span from a point that is no longer selected.
  Last() = LastClick{};
  UpdateSelectedPointMarks(project);
}

// Moves all selected or moving points by the same amounts. The deltas are subtracted: a positive
// delta moves points earlier, a positive valueDelta lowers them. With limitMode the group stops at
// its fixed neighbours; with 0 the fixed points in its way are removed and the project may grow.
// Returns the delta applied, 0 also when nothing moves.
int64_t MoveSelectedEnvelopePoints(ProjektInfo* project, int64_t delta, int32_t valueDelta, int limitMode, int redraw,
                                   int keepGap) {
  if (!IsArrangement(project) || GetProjectView(project) == nullptr) return 0;
  constexpr uint32_t kMoves = kPointSelected | kPointMoving;
  auto moves = [](const RubberListEntry* p) { return (p->pointFlags & kMoves) != 0; };
  auto takesPart = [&](SampleInfo* t, int n) {
    return n != 2 && (IsEnvelopeShown(t, n) || (limitMode == 0 && IsEnvelopeActive(t, n)));
  };
  // The refill walks the curves without the list lock: points in the way
  // are freed only while no buffer is being mixed. A move that frees none
  // leaves the refill its buffers (a drag redraws under the list lock).
  std::optional<ObjectListEdit> edit;
  // Taken before the list lock and, being declared first, released after it.
  if (limitMode == 0) edit.emplace();
  ListAccess lock(1, kListIndexLists);
  // The room the moving points have before and after them.
  int64_t gapBefore = project->pi_Length, gapAfter = project->pi_Length;
  // The room the moving points have below and above them on their curves.
  double roomDown = std::numeric_limits<double>::max(), roomUp = roomDown;
  bool any = false;
  ForEachTrack(project, [&](SampleInfo* t, int) {
    for (int n = 0; n < 4; ++n) {
      if (!takesPart(t, n)) continue;
      for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
        if (!moves(p)) continue;
        any = true;
        const RubberListEntry* prev = ListPrevAs(p);
        const RubberListEntry* next = ListNextAs(p);
        // Only gaps to fixed neighbours count, since moving points keep their distances. With
        // fixed points at 300 and 900, a point at 500 has 200 before and 400 after it: a delta of
        // 350 becomes 200 and the point lands on 300, while -600 becomes -400.
        if (prev == nullptr || !moves(prev)) gapBefore = std::min(gapBefore, p->position - (prev ? prev->position : 0));
        if (next != nullptr && !moves(next)) gapAfter = std::min(gapAfter, next->position - p->position);
        if (next == nullptr && limitMode != 0) gapAfter = std::min(gapAfter, project->pi_Length - p->position);
        roomDown = std::min(roomDown, double(p->value) - kBottom);
        // Clamping the largest float yields the top of this curve's range, so volume points get
        // their greater room.
        roomUp = std::min(roomUp, double(Clamp(n, std::numeric_limits<float>::max())) - p->value);
      }
    }
  });
  if (!any) return 0;
  if (limitMode != 0) {
    delta = delta > 0 ? std::min(delta, std::max<int64_t>(gapBefore, 0)) : std::max(delta, -std::max<int64_t>(gapAfter, 0));
    // Levels likewise: the group stops when its first point reaches the
    // end of its curve, so the selection keeps its shape and a drag back
    // brings every point back to its level.
    if (valueDelta > 0) valueDelta = int32_t(std::min<double>(valueDelta, std::ceil(std::max(roomDown, 0.0))));
    if (valueDelta < 0) valueDelta = int32_t(std::max<double>(valueDelta, -std::ceil(std::max(roomUp, 0.0))));
  }
  int64_t lastEnd = -1;
  ForEachTrack(project, [&](SampleInfo* t, int) {
    for (int n = 0; n < 4; ++n) {
      if (!takesPart(t, n)) continue;
      RubberBand* e = &t->si_Envelopes[n];
      if (limitMode == 0 && delta != 0) {
        // The fixed points in the way of the moving ones go.
        RubberListEntry* first = nullptr;
        RubberListEntry* last = nullptr;
        for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr; p = ListNextAs(p)) {
          if (!moves(p)) continue;
          if (first == nullptr) first = p;
          last = p;
        }
        if (first == nullptr) continue;
        int64_t a = 0, b = 0;
        // The range [a, b) covers the positions that the group's leading point passes over, its
        // landing place included. First point at 500 with delta 100: 400 to 499. Last point at 500
        // with delta -100: 501 to 600. With keepGap and a point before the first, the range
        // instead starts just after that point, which therefore stays.
        if (delta > 0) {
          a = std::max<int64_t>(first->position - delta, 0);
          b = first->position;
          if (keepGap != 0 && ListPrevAs(first) != nullptr) {
            a = ListPrevAs(first)->position + 1;
            b = a + delta;
          }
        } else {
          a = last->position + 1;
          b = last->position + 1 - delta;
        }
        for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr;) {
          // The next entry is read first because p may be freed below.
          auto* next = ListNextAs(p);
          if (!moves(p) && p->position >= a && p->position < b) {
            ListRemove(&p->node, &e->count, -1);
            // The envelope must keep no pointer to the entry about to be freed.
            if (e->cursor == p) e->cursor = nullptr;
            if (e->marked == p) e->marked = nullptr;
            FreeRubberListEntry(p);
          }
          p = next;
        }
      }
      for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr; p = ListNextAs(p)) {
        if (!moves(p)) continue;
        p->position = std::max<int64_t>(p->position - delta, 0);
        p->value = Clamp(n, p->value - static_cast<float>(valueDelta));
        // Follows the clamped value, so it has to come after the line that sets it.
        p->relative = RelativeOf(t, n, p->value);
        lastEnd = std::max(lastEnd, p->position);
      }
      e->cursor = nullptr;
    }
  });
  // A point needs a position inside the project: one that lands on 1200 in a project of length
  // 1000 makes the length 1201.
  if (limitMode == 0 && lastEnd >= project->pi_Length) project->pi_Length = lastEnd + 1;
  ++project->pi_ChangeCount;
  if (redraw != 0) RedrawAllEnvelopes(project);
  return delta;
}

// The shown envelope whose level at the mouse's position is closest to the mouse, or -1. On a tie
// the lower number stays.
int NearestEnvelopeAt(ProjektInfo* project, int index, const ViewMapping* m, int32_t x, int32_t y) {
  SampleInfo* t = TrackAt(project, index);
  if (t == nullptr || m == nullptr) return -1;
  const int64_t position = PixelToPosition(m, x);
  const float value = EnvelopeValueAtY(m, y);
  int best = -1;
  // More than the whole range from -32768 to 32767, so a curve within the lane always qualifies;
  // only a volume curve far above the lane can be left out.
  double bound = 66000.0;
  for (int n = 0; n < 4; ++n) {
    if (!IsEnvelopeShown(t, n)) continue;
    const double d = std::fabs(GetTrackEnvelopeValue(project, t, position, n, nullptr, nullptr) - value);
    if (d < bound) {
      bound = d;
      best = n;
    }
  }
  return best;
}

// ---- the tool in the window ----

namespace {

// The gesture in progress; a null project means there is none. The lane is a copy, so the whole
// drag is measured with the mapping of the press. The point pointer is held from press to release,
// and the tool's own moves keep it valid because a limited move frees no points.
struct ToolState {
  ProjektInfo* project = nullptr;
  int track = -1;
  ViewMapping lane{};
  RubberListEntry* point = nullptr;  // null: a press beside the points (a click adds)
  int n = 0;
  int32_t downX = 0, downY = 0;
  uint32_t downTime = 0;
  int64_t pointAtDown = 0;
  float valueAtDown = 0;
  int moved = 0;
};
ToolState& Tool() {
  static ToolState s;
  return s;
}

// Short and nearly still, both. A press held for kClickMs or longer is no click even if the mouse
// has not moved.
bool IsClick(const ToolState& s, int32_t x, int32_t y) {
  return GestureClockMs() - s.downTime < kClickMs && std::abs(x - s.downX) <= kClickPixels &&
         std::abs(y - s.downY) <= kClickPixels;
}

}  // namespace

int EnvelopeToolPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  ToolState& s = Tool();
  // Cleared before the checks, so a press that is not taken leaves no gesture for move and release
  // to act on.
  s = ToolState{};
  if (!IsArrangement(project) || (project->pi_Flags & kPiWaveViewFlag) != 0) return 0;
  const int mode = GetMouseMode(project);
  if ((mode & kModeCurve) == 0) return 0;
  int track = -1;
  const ViewMapping* lane = FindPaneMappingAt(project, x, y, nullptr, &track);
  SampleInfo* t = lane != nullptr ? TrackAt(project, track) : nullptr;
  if (t == nullptr) return 0;
  int n = -1;
  RubberListEntry* point = FindEnvelopePointAt(project, track, lane, x, y, &n);
  // Beside the points only the curve mode itself takes the press; the
  // combined modes leave it to the objects.
  if (point == nullptr && mode != kModeCurve) return 0;
  if (point == nullptr) {
    n = NearestEnvelopeAt(project, track, lane, x, y);
    if (n < 0) return 0;
  } else {
    // A plain press on an unselected point starts a new selection. On a point already selected the
    // group is kept, so it can be dragged as a whole.
    if ((keyFlags & (kMouseShift | kMouseControl)) == 0 && (point->pointFlags & kPointSelected) == 0) {
      ClearEnvelopeSelection(project, kPointSelected);
    }
    point = SelectEnvelopePointAt(project, track, lane, x, y, keyFlags & (kMouseShift | kMouseControl));
  }
  s.project = project;
  s.track = track;
  s.lane = *lane;
  s.point = point;
  s.n = n;
  s.downX = x;
  s.downY = y;
  s.downTime = GestureClockMs();
  if (point != nullptr) {
    s.pointAtDown = point->position;
    s.valueAtDown = point->value;
  }
  return 1;
}

int EnvelopeToolMove(ProjektInfo* project, int32_t x, int32_t y, uint32_t) {
  ToolState& s = Tool();
  if (s.project == nullptr || project != s.project) return 0;
  // The press stays claimed, but nothing moves while it may still be a click or when no point was
  // grabbed. Once a move has happened the click test no longer holds it back.
  if (s.point == nullptr || (s.moved == 0 && IsClick(s, x, y))) return 1;
  // The grabbed point follows the mouse; every selected point moves with it.
  const int64_t to = std::max<int64_t>(s.pointAtDown + PixelsToLength(&s.lane, x - s.downX), 0);
  const float atMouse = EnvelopeValueAtY(&s.lane, y);
  // Measured from the press and not from the last move, so rounding does not add up and a drag
  // held at a limit recovers on the way back. The distance between mouse and point is kept: a
  // point at 1000, pressed where the lane reads 1040, goes to 2000 when the mouse reads 2040.
  float value = s.valueAtDown + atMouse - EnvelopeValueAtY(&s.lane, s.downY);
  // Past the lane's edge the point goes all the way to the end: the pixel
  // it was pressed on reads back a level a little off its own.
  if (atMouse >= kTop) value = std::max(value, kTop);
  if (atMouse <= kBottom) value = std::min(value, kBottom);
  value = Clamp(s.n, value);
  // Current minus target, matching the subtraction in the move: from 500 to 650 is a delta of
  // -150.
  const int64_t delta = s.point->position - to;
  const int32_t valueDelta = static_cast<int32_t>(std::lround(s.point->value - value));
  if (delta == 0 && valueDelta == 0) return 1;
  (void)MoveSelectedEnvelopePoints(project, delta, valueDelta, 1, 1, 0);
  s.moved = 1;
  ShowEnvelopePointStatus(project, TrackAt(project, s.track), s.point, s.n);
  return 1;
}

int EnvelopeToolRelease(ProjektInfo* project, int32_t x, int32_t y, uint32_t) {
  ToolState& s = Tool();
  if (s.project == nullptr || project != s.project) return 0;
  // The gesture is copied and cleared before the calls below, so none of them finds it still in
  // progress. A drag ends in one undo step, a click makes its own in ClickEnvelope, and a long
  // press without movement changes no curve.
  const ToolState done = s;
  s = ToolState{};
  if (done.moved != 0) {
    (void)CreateUndoProjekt(project, kUndoTextDrawCurves, 0, 0, 0);
  } else if (IsClick(done, x, y)) {
    (void)ClickEnvelope(project, done.track, &done.lane, x, y, done.n);
  }
  return 1;
}

// Drops the selection for a press in a lane that misses the points. A press outside the lanes
// keeps it, and so does one on a point in a curve mode, where EnvelopeToolPress decides.
void DeselectEnvelopePointsForPress(ProjektInfo* project, int32_t x, int32_t y) {
  if (!IsArrangement(project)) return;
  int track = -1;
  const ViewMapping* lane = FindPaneMappingAt(project, x, y, nullptr, &track);
  if (lane == nullptr) return;
  if ((GetMouseMode(project) & kModeCurve) != 0 && FindEnvelopePointAt(project, track, lane, x, y, nullptr) != nullptr) {
    return;
  }
  // Looks for a selected point first, because clearing would also forget the last click that a
  // Shift span starts from.
  bool any = false;
  ForEachTrack(project, [&](SampleInfo* t, int) {
    for (RubberBand& e : t->si_Envelopes) {
      for (auto* p = ListFirstAs<RubberListEntry>(&e.points); p != nullptr && !any; p = ListNextAs(p)) {
        any = (p->pointFlags & kPointSelected) != 0;
      }
    }
  });
  if (any) ClearEnvelopeSelection(project, kPointSelected);
}

// Ends the gesture without treating it as a click: a press that has not moved adds or removes no
// point.
void CancelEnvelopeTool() {
  ToolState& s = Tool();
  ProjektInfo* p = s.project;
  const int moved = s.moved;
  s = ToolState{};
  // A drag cut short keeps what it moved, with its undo step.
  if (p != nullptr && moved != 0) (void)CreateUndoProjekt(p, kUndoTextDrawCurves, 0, 0, 0);
}

}  // namespace rx
