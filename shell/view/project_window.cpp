#include "shell/view/project_window.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/playback/object_positions.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/object_handles.h"
#include "shell/view/ruler_scale.h"
#include "shell/view/section.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

constexpr COLORREF kRulerBackground = 0x503C3C;
constexpr COLORREF kMarkerColour = 0x00D7FF;
constexpr COLORREF kObjectFrame = 0x202020;
constexpr COLORREF kObjectSelectedFrame = 0x0000FF;
constexpr COLORREF kObjectLabel = 0x000000;

bool IsWaveLike(const ProjektInfo* p) { return p->pi_Kind == kProjektWave || (p->pi_Flags & kPiWaveView) != 0; }

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) ++n;
  return n;
}


void SetRect4(ViewMapping& v, const RECT& r) {
  v.vm_X0 = r.left;
  v.vm_Y0 = r.top;
  v.vm_Width = std::max<int32_t>(r.right - r.left, 0);
  v.vm_Height = std::max<int32_t>(r.bottom - r.top, 0);
}

}  // namespace

int PaneLanes(ProjektInfo* project, int pane, RECT* out, int max) {
  if (project == nullptr || out == nullptr || max <= 0) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return 0;
  const ViewMapping& v = first->si_Views[pane];
  if (IsWaveLike(project)) {
    const int channels = std::clamp(first->si_Channels, 1, max);
    for (int c = 0; c < channels; ++c) {
      out[c] = RECT{v.vm_X0, v.vm_Y0 + v.vm_Height * c / channels, v.vm_X0 + v.vm_Width,
                    v.vm_Y0 + v.vm_Height * (c + 1) / channels - (c + 1 < channels ? 1 : 0)};
    }
    return channels;
  }
  int n = 0;
  for (SampleInfo* t = first; t != nullptr && n < max; t = ListNextAs(t)) {
    const ViewMapping& m = t->si_Views[pane];
    if (m.vm_Height <= 0) continue;
    out[n++] = RECT{m.vm_X0, m.vm_Y0, m.vm_X0 + m.vm_Width, m.vm_Y0 + m.vm_Height};
  }
  return n;
}

PaneLayout LayoutProjectWindow(ProjektInfo* project, const RECT& client, int splitPercent) {
  PaneLayout layout;
  if (project == nullptr) return layout;
  project->pi_Displays = std::clamp(project->pi_Displays, 1, 3);
  layout.count = project->pi_Displays;
  splitPercent = std::clamp(splitPercent, 10, 90);
  const int top = client.top, height = std::max<int>(client.bottom - client.top, 0);
  const int split = layout.count == 1 ? client.bottom : top + height * splitPercent / 100;
  // Each pane carries its ruler at its top.
  layout.panes[0] = RECT{client.left, top + kRulerHeight, client.right, split};
  if (layout.count == 2) {
    layout.panes[1] = RECT{client.left, split + kRulerHeight, client.right, client.bottom};
  } else if (layout.count == 3) {
    const int mid = client.left + (client.right - client.left) / 2;
    layout.panes[1] = RECT{client.left, split + kRulerHeight, mid - kPaneGap / 2, client.bottom};
    layout.panes[2] = RECT{mid + kPaneGap / 2, split + kRulerHeight, client.right, client.bottom};
  }
  for (auto& r : layout.panes) r.bottom = std::max(r.bottom, r.top);
  const int tracks = TrackCount(project);
  if (tracks == 0) return layout;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int p = 0; p < layout.count; ++p) {
    const RECT& area = layout.panes[p];
    ViewMapping& master = first->si_Views[p];
    // A pane never shown before starts on the whole project and the full value range.
    if (master.vm_Width == 0 && master.vm_First == 0 && master.vm_Last == 0) {
      master.vm_Last = std::max<int64_t>(project->pi_Length, 2);
    }
    if (master.vm_ValueTop <= master.vm_ValueBottom) {
      master.vm_ValueTop = 32767.0f;
      master.vm_ValueBottom = -32768.0f;
    }
    if (IsWaveLike(project)) {
      for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t)) SetRect4(t->si_Views[p], area);
    } else {
      int& start = project->pi_VisibleStartChannels[p];
      int& end = project->pi_VisibleEndChannels[p];
      if (start < 0 || start >= tracks) start = 0;
      if (end <= start || end > tracks) end = tracks;
      const int shown = end - start;
      int i = 0;
      for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t), ++i) {
        ViewMapping& v = t->si_Views[p];
        if (i < start || i >= end) {
          SetRect4(v, RECT{area.left, area.top, area.right, area.top});
          v.vm_Height = 0;
          continue;
        }
        const int k = i - start;
        const int laneTop = area.top + (area.bottom - area.top) * k / shown;
        // The last shown lane takes what the division leaves.
        const int laneBottom = k + 1 == shown ? area.bottom : area.top + (area.bottom - area.top) * (k + 1) / shown - 1;
        SetRect4(v, RECT{area.left, laneTop, area.right, laneBottom});
      }
    }
    ApplyPaneSection(project, p, 0, 0);
  }
  return layout;
}

bool IsMarkerVisible(const ViewMapping* m, int64_t position) {
  return m != nullptr && position >= m->vm_First && position <= m->vm_Last;
}

void DrawRulerAndMarkers(ProjektInfo* project, HDC dc, int pane, const RECT& ruler) {
  FillViewRect(dc, ruler.left, ruler.top, ruler.right, ruler.bottom, kRulerBackground, project);
  ViewMapping* master = GetMasterMapping(project, pane);
  if (master == nullptr) return;
  ViewMapping m = *master;
  m.vm_Y0 = ruler.bottom;
  DrawTimeRuler(project, &m, dc, 3, 0);
  for (const MarkerListEntry* k = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); k; k = ListNextAs(k)) {
    if (!IsMarkerVisible(&m, k->ml_Position)) continue;
    const int x = PositionToPixel(&m, k->ml_Position);
    const POINT tri[3] = {{x - 4, static_cast<LONG>(ruler.top)}, {x + 4, static_cast<LONG>(ruler.top)},
                          {x, static_cast<LONG>(ruler.top) + 7}};
    HBRUSH brush = ::CreateSolidBrush(kMarkerColour);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polygon(dc, tri, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
    if (k->ml_Name != nullptr && k->ml_Name[0] != 0) {
      DrawFittedText(dc, k->ml_Name, x + 6, ruler.top, ruler.right - x - 6, kMarkerColour, project);
    }
  }
}

void DrawLaneObjects(ProjektInfo* project, HDC dc, SampleInfo* track, const ViewMapping* mapping) {
  if (project == nullptr || dc == nullptr || track == nullptr || mapping == nullptr || mapping->vm_Height <= 0) return;
  const ViewColours& colours = GetViewColours();
  const SampleInfo* listOwner = track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
  for (const ListNode* n = ListFirst(&listOwner->si_Objects); n != nullptr; n = ListNext(n)) {
    const PlayListEntry* o = ResolveEntry(n);
    if (o == nullptr || o->ple_EndZeit < mapping->vm_First || o->ple_StartZeit > mapping->vm_Last) continue;
    const int left = PositionToPixel(mapping, o->ple_StartZeit);
    const int right = std::max(PositionToPixel(mapping, o->ple_EndZeit), left + 1);
    const int top = mapping->vm_Y0, bottom = mapping->vm_Y0 + mapping->vm_Height;
    const bool selected = (o->ple_Flags & kObjectSelected) != 0;
    FillViewRect(dc, left, top, right, bottom, colours.laneBottom, project);
    // A box of 10 px or less shows the box alone.
    if (bottom - top > 10 && o->ple_SI != nullptr) {
      ViewMapping local = *mapping;
      LaneRequest q;
      q.sample = o->ple_SI;
      q.mapping = &local;
      q.sourceShift = o->ple_SourceOffset - o->ple_StartZeit;
      q.waveColour = selected ? colours.selectedObjectWave : colours.sampleForeground;
      q.backColour = static_cast<COLORREF>(-1);
      q.symmetric = true;
      q.clipLeft = left;
      q.clipRight = right;
      const int channels = std::max(o->ple_SI->si_Channels, 1);
      for (int c = 0; c < channels; ++c) {
        local.vm_Y0 = top + mapping->vm_Height * c / channels;
        local.vm_Height = mapping->vm_Height / channels;
        q.channel = c;
        DrawLaneContents(dc, project, q);
      }
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, selected ? kObjectSelectedFrame : kObjectFrame);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, left, top, right, bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    if (bottom - top > 14 && o->ple_Name != nullptr && o->ple_Name[0] != 0) {
      DrawFittedText(dc, o->ple_Name, left + 3, top + 1, right - left - 6, kObjectLabel, project);
    }
    if (selected) DrawObjectSelection(dc, o, mapping);
  }
}

void DrawRangeHighlight(ProjektInfo* project, HDC dc, const PaneLayout& layout) {
  if (project == nullptr || dc == nullptr) return;
  const RangeInfo& r = project->pi_RangeInfo;
  for (int p = 0; p < layout.count; ++p) {
    const ViewMapping* m = GetMasterMapping(project, p);
    if (m == nullptr) continue;
    const RECT& area = layout.panes[p];
    if (r.ri_Left == r.ri_Right) {
      if (!IsMarkerVisible(m, r.ri_Left)) continue;
      const int x = PositionToPixel(m, r.ri_Left);
      ::PatBlt(dc, x, area.top, 1, area.bottom - area.top, DSTINVERT);
      continue;
    }
    const int64_t a = std::min(r.ri_Left, r.ri_Right), b = std::max(r.ri_Left, r.ri_Right);
    if (b < m->vm_First || a > m->vm_Last) continue;
    const int x0 = PositionToPixel(m, a), x1 = std::max(PositionToPixel(m, b), x0 + 1);
    ::PatBlt(dc, x0, area.top, x1 - x0, area.bottom - area.top, DSTINVERT);
  }
}

void PaintArrangement(ProjektInfo* project, HDC dc, const PaneLayout& layout, const RECT& client) {
  if (project == nullptr || dc == nullptr) return;
  const ViewColours& colours = GetViewColours();
  FillViewRect(dc, client.left, client.top, client.right, client.bottom, colours.windowBackground, project);
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int p = 0; p < layout.count; ++p) {
    const RECT& area = layout.panes[p];
    DrawRulerAndMarkers(project, dc, p, RECT{area.left, area.top - kRulerHeight, area.right, area.top});
    if (first == nullptr) {
      ViewMapping empty{};
      SetRect4(empty, area);
      LaneRequest q;
      q.mapping = &empty;
      q.backColour = colours.sampleBackground;
      DrawLaneContents(dc, project, q);
      continue;
    }
    if (IsWaveLike(project)) {
      RECT lanes[8];
      const int n = PaneLanes(project, p, lanes, 8);
      for (int c = 0; c < n; ++c) {
        ViewMapping m = first->si_Views[p];
        SetRect4(m, lanes[c]);
        DrawTrackLane(dc, project, first, c, &m);
      }
      continue;
    }
    int i = 0;
    for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t), ++i) {
      const ViewMapping& m = t->si_Views[p];
      if (m.vm_Height <= 0) continue;
      FillViewRect(dc, m.vm_X0, m.vm_Y0, m.vm_X0 + m.vm_Width, m.vm_Y0 + m.vm_Height,
                   i % 2 == 0 ? colours.laneTop : colours.sampleBackground, project);
      DrawLaneObjects(project, dc, t, &m);
    }
  }
  DrawRangeHighlight(project, dc, layout);
}

}  // namespace rx
