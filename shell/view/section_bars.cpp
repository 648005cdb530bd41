/*
 * Places, draws and handles the mouse on the bars below the panes, where a lighter stretch marks
 * which part of the project a pane shows. BarMapping treats a bar as a mapping of the whole
 * project, so the same conversions place the stretch and turn mouse pixels back into positions. A
 * press picks a grip and arms the shared MouseDragState, moves then edit the pane's master mapping
 * and hand it to ApplyPaneSection, and the release clears that state. Two helpers at the end reset
 * or copy the view mappings of all tracks.
 */
#include "shell/view/section_bars.h"

#include <algorithm>
#include <string>

#include "engine/core/lists.h"
#include "engine/project/viewmap.h"
#include "io/sctrl/arrange_skin.h"
#include "platform/ui/gdi/gdi.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "engine/core/time_texts.h"
#include "shell/services/view_options.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/track_headers.h"
#include "shell/view/view_draw.h"
#include "shell/view/view_input.h"
#include "shell/view/view_skin.h"
#include "shell/view/view_state_slots.h"

namespace rx {
namespace {

// Bit of the project's view options under which a bar measures objects instead of samples, see
// BarLength.
constexpr uint32_t kViewSlotDisplay = 0x100;
constexpr COLORREF kBarColour = 0x808080;
constexpr COLORREF kStretchColour = 0xD8D8D8;
// The length text: its inset from the stretch's edges, the stretch width
// above which it stands inside, and the room it needs beside the stretch.
constexpr int kBarTextInset = 3;
// Compared together with the inset: the text stands inside only when the stretch is wider than 62
// + 3 = 65 pixels.
constexpr int kBarTextRoom = 62;
constexpr int kBarTextRoomBeside = 60;
constexpr int kSmallViewFont = 4;

// Half-open on the right and bottom, so touching bars do not both match; a bar without width or
// height matches nothing, which is how unused bars are switched off.
bool In(const ViewMapping& m, int32_t x, int32_t y) {
  return m.vm_Width > 0 && m.vm_Height > 0 && x >= m.vm_X0 && x < m.vm_X0 + m.vm_Width && y >= m.vm_Y0 &&
         y < m.vm_Y0 + m.vm_Height;
}

// At least 1, so that an empty project still gives the bar a span to map. `lengthOnly` forces
// samples even in the slot display; without tracks samples are used as well.
int64_t BarLength(const ProjektInfo* p, bool lengthOnly) {
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  // The slot display counts by objects, whose number the first track keeps.
  if (!lengthOnly && (ProjectViewOptions(p) & kViewSlotDisplay) != 0 && first != nullptr) {
    return std::max<int64_t>(first->si_ObjectCount, 1);
  }
  return std::max<int64_t>(p->pi_Length, 1);
}

// The bar as a mapping of the whole project onto its width.
ViewMapping BarMapping(const ProjektInfo* p, int pane, bool lengthOnly) {
  // Works on a copy: only the bar's place is taken over, and the stored bar is not changed.
  ViewMapping m = p->pi_PositionSectionBars[pane];
  m.vm_First = 0;
  m.vm_Last = BarLength(p, lengthOnly);
  return m;
}

// SectionBarAt numbers the position bars 3 to 5 for panes 0 to 2; a smaller index is not valid
// here.
int PaneOfBar(int index) { return index - 3; }

// `section`: the mapping whose section is marked (null: the pane's master).
void Stretch(ProjektInfo* p, int pane, bool widen, bool lengthOnly, int32_t* sx, int32_t* ex, int32_t* grip,
             const ViewMapping* section = nullptr) {
  // Gives the pixels of the section's start and end and the width of the grip zone at each end.
  // Without any mapping the section counts as 0 to 0.
  const ViewMapping bar = BarMapping(p, pane, lengthOnly);
  const ViewMapping* m = section != nullptr ? section : GetMasterMapping(p, pane);
  const int64_t s = m != nullptr ? m->vm_First : 0, e = m != nullptr ? m->vm_Last : 0;
  *sx = PositionToPixel(&bar, s);
  *ex = PositionToPixel(&bar, e);
  *grip = 5;
  // A short section in a long project would be too narrow to see or grab. The missing pixels d are
  // kept free when both ends are mapped and then added to the right end; the grip zones shrink
  // from 5 to 3 pixels to suit the small stretch.
  if (widen && *ex - *sx < kMinStretchPixels) {
    const int d = kMinStretchPixels - (*ex - *sx);
    *sx = PositionToPixelInset(&bar, s, d);
    *ex = PositionToPixelInset(&bar, e, d) + d;
    *grip = 3;
  }
}

void Redraw(ProjektInfo* p) { (void)RefreshProjectWindow(p, 1); }

// The section's length as a time code: inside the stretch when it is wide
// enough, else beside it where the bar leaves room for it.
void DrawSectionLength(const ProjektInfo* project, HDC dc, const ViewMapping& bar, const ViewMapping* section,
                       int left, int right) {
  if (section == nullptr) return;
  const std::string text = FormatTimeCode(project, section->vm_Last - section->vm_First, true);
  const int barLeft = bar.vm_X0, barRight = bar.vm_X0 + bar.vm_Width;
  // The font is selected only to measure the text and is put back at once; DrawFittedText gets its
  // own font number.
  HGDIOBJ old = ::SelectObject(dc, GetViewFont(kSmallViewFont));
  SIZE size{};
  (void)::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  const int y = bar.vm_Y0 + (bar.vm_Height - static_cast<int>(size.cy)) / 2;
  int x = 0, room = 0;
  // Beside the stretch the text stands on the dark bar itself: in the
  // skin's global text colour, unless the bar's right end has its own.
  const SkinElement* end = GetSkinElement(kSkinBarOutsideText, 0);
  COLORREF colour = end != nullptr && end->text_colour != kSkinColourUnset ? GetSkinTextColour(kSkinBarOutsideText)
                                                                            : GetSkinTextColour(-1);
  if (right - left > kBarTextRoom + kBarTextInset) {
    x = left + kBarTextInset;
    room = right - x;
    colour = GetSkinTextColour(kSkinPositionBar);
  } else if (barRight - right >= kBarTextRoomBeside) {
    x = right + kBarTextInset;
    room = barRight - x;
  } else if (left - barLeft >= kBarTextRoomBeside) {
    // Right-aligned against the stretch but not past the bar's start. With a bar from 0 to 300, a
    // stretch from 250 to 290 and a text 50 wide, only 10 pixels are free on the right, so the
    // text starts at 250 - 3 - 50 = 197.
    x = std::max(barLeft, left - kBarTextInset - static_cast<int>(size.cx));
    room = left - x;
  } else {
    return;
  }
  (void)DrawFittedText(project, dc, x, y, text.c_str(), room, 0, colour, 0, kSmallViewFont);
}

}  // namespace

// Must run again whenever the pane layout changes, since hit tests and drawing use the rectangles
// stored here. Bars of panes beyond the layout's count are emptied so that they no longer react to
// the mouse.
void PlaceSectionBars(ProjektInfo* project, const PaneLayout& layout) {
  if (project == nullptr) return;
  for (int p = 0; p < 3; ++p) {
    ViewMapping& bar = project->pi_PositionSectionBars[p];
    ViewMapping& values = project->pi_ValueSectionBars[p];
    values.vm_X0 = values.vm_Y0 = values.vm_Width = values.vm_Height = 0;
    if (p >= layout.count) {
      bar.vm_X0 = bar.vm_Y0 = bar.vm_Width = bar.vm_Height = 0;
      continue;
    }
    // The bar lies in the margin below the pane's lanes, inset by its
    // skin box; under a header column it starts where the skin says.
    const RECT& r = layout.panes[p];
    // The skin part holds two measures: its width is the height of the margin below the lanes, its
    // height the offset at which the first pane's bar starts when there is a header column.
    const int margin = GetViewSkinPart(kSkinPaneBottomMargin).width;
    RECT box{};
    (void)GetSkinElementRect(kSkinPositionBar, &box, 0, 0);
    const int left = p == 0 && HasTrackHeaders(project)
                         ? layout.client.left + GetViewSkinPart(kSkinPaneBottomMargin).height
                         : r.left;
    bar.vm_X0 = left + box.right;
    bar.vm_Y0 = r.bottom - margin + box.bottom;
    // Both sizes stop at 0 when the pane is smaller than the skin's insets; such a bar is neither
    // hit nor drawn.
    bar.vm_Width = std::max<int32_t>(r.right + box.left - bar.vm_X0, 0);
    bar.vm_Height = std::max<int32_t>(margin - (box.bottom - box.top), 0);
  }
}

// Returns 0 to 2 for a value bar, 3 to 5 for a position bar and -1 for neither; the callers tell
// the two kinds apart by comparing with 3.
int SectionBarAt(const ProjektInfo* project, int32_t x, int32_t y) {
  if (project == nullptr) return -1;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int p = 0; p < panes; ++p) {
    if (In(project->pi_ValueSectionBars[p], x, y)) return p;
    if (In(project->pi_PositionSectionBars[p], x, y)) return p + 3;
  }
  return -1;
}

void GetSectionStretch(ProjektInfo* project, int pane, bool widen, int32_t* sx, int32_t* ex, int32_t* grip) {
  Stretch(project, pane, widen, false, sx, ex, grip);
}

// Returns 1 when the press hit a bar, 0 otherwise. A press beside the stretch scrolls one step and
// starts the repeat; one on the stretch arms a drag: grip 1 for the start, 2 for the end, 0 to
// move the whole section.
int PressSectionBar(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  MouseDragState& s = GetMouseDragState();
  // Disarmed before the hit test, so a press that misses leaves no earlier drag active.
  s.md_BarArmed = 0;
  const int index = SectionBarAt(project, x, y);
  if (index < 0) return 0;
  s.md_BarLastX = x;
  if (index < 3) return 1;
  const int pane = PaneOfBar(index);
  s.md_BarGrip = 0;
  s.md_BarIndex = index;
  // The scroll steps below are given no pane, so the pressed pane has to be the active one first.
  SetActivePane(project, pane);
  int32_t sx = 0, ex = 0, g = 0;
  Stretch(project, pane, true, false, &sx, &ex, &g);
  const ViewMapping* m = GetMasterMapping(project, pane);
  // Read before the scroll steps, because the linked pane is later shifted by the difference.
  const int64_t startBefore = m != nullptr ? m->vm_First : 0;
  if (x < sx - 1) {
    ScrollStepLeft(project);
    StartScrollRepeat(project, 1, GestureClockMs());
  } else if (x > ex + (ex - sx < 8 ? 5 : 1)) {
    ScrollStepRight(project);
    StartScrollRepeat(project, 2, GestureClockMs());
  }
  // All tests use the stretch as it was before scrolling. With sx = 100, ex = 140 and g = 5, x
  // from 99 to 104 takes the start, 135 to 141 the end and the pixels between move the section.
  // Where both zones overlap, the end wins because it is tested last.
  if (x >= sx - 1 && x < sx + g) {
    s.md_BarGrip = 1;
    s.md_BarArmed = 1;
  }
  if (x >= ex - g && x <= ex + 1) {
    s.md_BarGrip = 2;
    s.md_BarArmed = 1;
  }
  if (x > sx - 1 && x < ex + 1) {
    s.md_BarLastX = x;
    s.md_BarArmed = 1;
  }
  // With key bit 0x4 the linked pane follows by the distance just scrolled, which is 0 when the
  // press hit the stretch.
  if ((keyFlags & 0x4) != 0 && m != nullptr) {
    ApplyPaneSection(project, pane, 1, static_cast<int32_t>(m->vm_First - startBefore));
    Redraw(project);
  }
  return 1;
}

void DragSectionBar(ProjektInfo* project, int32_t x, int32_t, uint32_t keyFlags) {
  MouseDragState& s = GetMouseDragState();
  // Needs a press that armed a position bar; the state is reset by EndSectionBarDrag.
  if (project == nullptr || s.md_BarIndex < 3 || s.md_BarArmed == 0) return;
  uint32_t flags = (keyFlags & 0x4) != 0 ? 1 : 0;
  const int dx = s.md_BarLastX - x;
  if (dx == 0) return;
  const int pane = PaneOfBar(s.md_BarIndex);
  ViewMapping* m = GetMasterMapping(project, pane);
  if (m == nullptr) return;
  const ViewMapping bar = BarMapping(project, pane, false);
  const int64_t length = std::max<int64_t>(project->pi_Length, 0);
  int64_t st = m->vm_First, en = m->vm_Last;
  const int64_t width = en - st;
  // The fixed point for grips 1 and 2: the section's middle, or with key bit 0x8 the left end of
  // the range, which may lie outside the section.
  const int64_t centre = (keyFlags & 0x8) != 0 ? project->pi_RangeInfo.ri_Left : st + (en - st) / 2;
  const bool symmetric = GetOptionValue(kOptionSymmetricZoomBars) != 0;
  const int64_t z = PixelToPosition(&bar, x);
  switch (s.md_BarGrip) {
    case 0:
      // dx is the last x minus the new one, so a negative value means a move to the right. The bar
      // starts at position 0, so the pixel distance laid off from its left edge converts directly
      // into samples. At either end of the project the section stops with its width kept.
      if (dx < 0) {
        const int64_t d = PixelToPosition(&bar, bar.vm_X0 - dx);
        if (en + d < length) {
          st += d;
          en += d;
        } else {
          en = length;
          st = en - width;
        }
      } else {
        const int64_t d = PixelToPosition(&bar, bar.vm_X0 + dx);
        if (st - d <= 0) {
          st = 0;
          en = width;
        } else {
          st -= d;
          en -= d;
        }
      }
      break;
    case 1:
      // The start may not cross the centre. For a section from 1000 to 3000 dragged to 1200, the
      // symmetric option gives 1200 to 2800; otherwise the end stays at 3000 and flag 4 tells the
      // linked pane to hold its end too.
      if (z < centre) {
        // Reached when the range's left end, used as centre, lies past the section's end; 8
        // samples then remain.
        int64_t v = z >= en ? en - 8 : z;
        if (symmetric) en = 2 * centre - v; else flags |= 4;
        st = v;
      }
      break;
    case 2:
      // Mirror image of grip 1: the end must stay right of the centre, and without the symmetric
      // option flag 2 holds the linked pane's start.
      if (z > centre) {
        int64_t v = z <= st ? st + 8 : z;
        if (symmetric) st = 2 * centre - v; else flags |= 2;
        en = v;
      }
      break;
    // Grips 3 and 4 come from the right button and move one end freely, without centre or
    // mirroring. With en = 5000 and z = 6000 the start becomes 4992.
    case 3:
      st = z >= en ? en - 8 : z;
      break;
    case 4:
      en = z <= st ? st + 8 : z;
      break;
    default:
      break;
  }
  // Mirroring can push the opposite end out of the project. In a project of 1000, dragging the end
  // of 0 to 800 to 900 gives a start of -100, which becomes 0, so the section is then no longer
  // symmetric.
  st = std::max<int64_t>(st, 0);
  en = std::min(en, length);
  // Has to be taken before the mapping is overwritten. Only a move passes a shift; a resize passes
  // 0.
  const int64_t shift = s.md_BarGrip == 0 ? st - m->vm_First : 0;
  m->vm_First = st;
  m->vm_Last = en;
  s.md_BarLastX = x;
  ApplyPaneSection(project, pane, flags, static_cast<int32_t>(shift));
  Redraw(project);
}

int EndSectionBarDrag(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  // The result is the bar under the release point, or -1, not the bar on which the drag began.
  const int result = SectionBarAt(project, x, y);
  s.md_BarGrip = 0;
  s.md_BarLastX = 0;
  s.md_BarArmed = 0;
  s.md_BarIndex = -1;
  return result;
}

int DoubleClickSectionBar(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  s.md_BarArmed = 0;
  const int index = SectionBarAt(project, x, y);
  if (index < 0) return 0;
  if (index < 3) return 1;
  const int pane = PaneOfBar(index);
  SetActivePane(project, pane);
  int32_t sx = 0, ex = 0, g = 0;
  Stretch(project, pane, true, false, &sx, &ex, &g);
  // The stretch with 2 pixels on each side shows the whole project; further out a double click
  // scrolls one step, without starting the repeat.
  if (x >= sx - 2 && x <= ex + 2) {
    ShowWholeProject(project, false, true);
  } else if (x < sx - 1) {
    ScrollStepLeft(project);
  } else if (x > ex + (ex - sx < 8 ? 5 : 1)) {
    ScrollStepRight(project);
  }
  return 1;
}

int RightPressSectionBar(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  s.md_BarArmed = 0;
  const int index = SectionBarAt(project, x, y);
  if (index < 0) return 0;
  s.md_BarLastX = x;
  if (index < 3) return 1;
  const int pane = PaneOfBar(index);
  s.md_BarIndex = index;
  SetActivePane(project, pane);
  int32_t sx = 0, ex = 0, g = 0;
  // Uses the true, unwidened stretch and measures in samples even in the slot display.
  Stretch(project, pane, false, true, &sx, &ex, &g);
  if (x < sx) {
    JumpToObjectEdgeLeft(project, false);
  } else if (x > ex) {
    JumpToObjectEdgeRight(project, false);
  }
  // Below 8 pixels the two grip zones would come too close together. With sx = 100 and ex = 108
  // they cover 99 to 102 and 106 to 109.
  if (ex - sx > 7) {
    if (x >= sx - 1 && x < sx + 3) {
      s.md_BarGrip = 3;
      s.md_BarArmed = 1;
    } else if (x > ex - 3 && x <= ex + 1) {
      s.md_BarGrip = 4;
      s.md_BarArmed = 1;
    }
  }
  return 1;
}

bool SectionBarCursor(ProjektInfo* project, int32_t x, int32_t y, int* cursor) {
  const int index = SectionBarAt(project, x, y);
  // Covers both a miss (-1) and the value bars; *cursor is then left untouched.
  if (index < 3) return false;
  const MouseDragState& s = GetMouseDragState();
  *cursor = 0;
  // During a drag the grip decides, not the pointer's place, so the cursor does not flicker when
  // the pointer leaves the grip zone.
  if (s.md_BarIndex >= 3 && s.md_BarArmed != 0) {
    if (s.md_BarGrip != 0) *cursor = kCursorSizeWE;
    return true;
  }
  int32_t sx = 0, ex = 0, zone = 0;
  Stretch(project, PaneOfBar(index), true, false, &sx, &ex, &zone);
  if ((x >= sx - 1 && x < sx + zone) || (x >= ex - zone && x <= ex + 1)) *cursor = kCursorSizeWE;
  return true;
}

void DrawSectionBar(ProjektInfo* project, SampleInfo* /*track*/, const ViewMapping* trackMapping,
                    const ViewMapping* barMapping, int mode, int pane, HDC dc) {
  if (project == nullptr || dc == nullptr || barMapping == nullptr || mode != 0) return;
  const ViewMapping& b = *barMapping;
  // The stretch is drawn one row in from the top and bottom, so a bar of 2 rows would have none
  // left for it.
  if (b.vm_Width <= 2 || b.vm_Height <= 2 || pane < 0 || pane >= 3) return;
  HBRUSH bar = ::CreateSolidBrush(kBarColour);
  HBRUSH stretch = ::CreateSolidBrush(kStretchColour);
  if (bar != nullptr && stretch != nullptr) {
    const RECT whole{b.vm_X0, b.vm_Y0, b.vm_X0 + b.vm_Width, b.vm_Y0 + b.vm_Height};
    ::FillRect(dc, &whole, bar);
    int32_t sx = 0, ex = 0, g = 0;
    // A given track mapping is marked in place of the pane's master, so the bar can show a track's
    // own section.
    Stretch(project, pane, true, false, &sx, &ex, &g, trackMapping);
    const RECT marked{std::max(sx, b.vm_X0), b.vm_Y0 + 1, std::min(ex, b.vm_X0 + b.vm_Width), b.vm_Y0 + b.vm_Height - 1};
    ::FillRect(dc, &marked, stretch);
    DrawSectionLength(project, dc, b, trackMapping != nullptr ? trackMapping : GetMasterMapping(project, pane),
                      marked.left, marked.right);
  }
  // Freed separately, because one brush may exist although creating the other failed and nothing
  // was drawn.
  if (bar != nullptr) ::DeleteObject(bar);
  if (stretch != nullptr) ::DeleteObject(stretch);
}

void DrawAllSectionBars(ProjektInfo* project, HDC dc) {
  if (project == nullptr || dc == nullptr) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int p = 0; p < panes; ++p) {
    DrawSectionBar(project, nullptr, GetMasterMapping(project, p), &project->pi_PositionSectionBars[p], 0, p, dc);
  }
}

void ResetViewZoom(ProjektInfo* project, int keepSnapshots) {
  if (project == nullptr) return;
  RangeInfo& r = project->pi_RangeInfo;
  r.ri_Left = r.ri_Right = 0;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // The range's value band becomes the middle half of the values: fixed 32-bit limits for a
  // full-height project, else half of the first track's extremes, so 32767 and -32768 give 16383
  // and -16384. Without tracks the old band stays.
  if (project->pi_FullHeight != 0) {
    r.ri_Bottom = static_cast<int32_t>(0xC0000000u);
    r.ri_Top = 0x3FFFFFFF;
  } else if (first != nullptr) {
    r.ri_Top = first->si_MaxValue / 2;
    r.ri_Bottom = first->si_MinValue / 2;
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    // Every view of every track is reset, including those of panes not in use. Nothing is
    // repainted here.
    for (ViewMapping& m : t->si_Views) {
      m.vm_ValueTop = static_cast<float>(t->si_MaxValue);
      m.vm_ValueBottom = static_cast<float>(t->si_MinValue);
      m.vm_First = 0;
      m.vm_Last = std::max<int64_t>(project->pi_Length, 0);
      m.vm_DisplayFactor = 1.0f;
      if (m.vm_Width <= 0) m.vm_Width = 100;
    }
  }
  if (keepSnapshots == 0) ResetSnapshots(project);
}

// Copies size, section, value window and lane state track by track, but not vm_X0 and vm_Y0, so
// the target pane keeps its place. A pane number outside 0 to 2 does nothing.
void CopyPaneView(ProjektInfo* project, int from, int to) {
  if (project == nullptr || from < 0 || from > 2 || to < 0 || to > 2) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    const ViewMapping& a = t->si_Views[from];
    ViewMapping& b = t->si_Views[to];
    b.vm_Width = a.vm_Width;
    b.vm_Height = a.vm_Height;
    b.vm_ValueTop = a.vm_ValueTop;
    b.vm_ValueBottom = a.vm_ValueBottom;
    b.vm_First = a.vm_First;
    b.vm_Last = a.vm_Last;
    b.vm_DisplayFactor = a.vm_DisplayFactor;
    b.vm_LaneState = a.vm_LaneState;
  }
}

}  // namespace rx
