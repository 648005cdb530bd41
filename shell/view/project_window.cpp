#include "shell/view/project_window.h"

#include "shell/view/envelope_editing.h"
#include <algorithm>
#include <climits>
#include <vector>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_follow.h"
#include "engine/project/viewmap.h"
#include "effectui/rack/audio_fx_page.h"
#include "engine/services/automation_store.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "effects/tempo/realtime_tempo_factor.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/object_frames.h"
#include "shell/view/object_handles.h"
#include "shell/services/view_options.h"
#include "shell/view/position_marks.h"
#include "shell/view/ruler_cursors.h"
#include "shell/view/ruler_scale.h"
#include "shell/view/section.h"
#include "shell/view/section_bars.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/markers.h"
#include "engine/core/time_units.h"
#include "shell/view/header_buttons.h"
#include "shell/view/view_state_slots.h"
#include "shell/objecteditor/object_state_text.h"
#include "shell/view/track_headers.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_draw.h"
#include "shell/view/view_skin.h"
#include "shell/view/video_range.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

constexpr COLORREF kRulerBackground = 0x503C3C;
constexpr COLORREF kMarkerColour = 0x00D7FF;
constexpr COLORREF kMarkerLabelBack = 0xE1FFFF;
constexpr COLORREF kObjectFrame = 0x202020;
constexpr COLORREF kObjectSelectedFrame = 0x0000FF;
constexpr COLORREF kObjectEditorMarkColour = 0x00C8FF;  // amber
constexpr COLORREF kObjectLabel = 0x000000;
// The automation lane whose own curve marks an object in the flag colour.
constexpr int32_t kObjectFlagLane = 10;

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

// The lanes of pane `pane` share its height by their weights: a folded
// track (pane 0 decides) takes no room, a minimised one the skin's minimum
// height when that leaves the others more, and the last shown lane of the
// range reaches the pane's bottom (a folded track after it keeps no height,
// or it would be drawn over the pane's foot where no press can reach it);
// only a run of folded tracks alone stretches its last one. With every weight at its default all shown
// lanes get an equal share. The weights divide the base share by their
// mean, so the lanes of weighted tracks always sum to the room they have:
// scaling the base by the mean weight as well would push lanes below the
// pane. The running top keeps the shares' fractions.
void LayoutPaneLanes(ProjektInfo* project, SampleInfo* first, int pane, const RECT& area, int start, int end) {
  const int shown = end - start;
  const bool separators = (ProjectViewOptions(project) & kViewOptTrackSeparators) != 0;
  const int gap = separators ? 1 : 0;
  const int bottomMargin = GetViewSkinPart(kSkinPaneBottomMargin).width;
  const int paneBottom = area.bottom - bottomMargin - (separators ? 2 : 0);
  const double room = static_cast<double>(area.bottom - area.top - bottomMargin);
  auto folded = [](const SampleInfo* t) { return t->si_Views[0].vm_LaneState < kLaneMinimised; };
  double weights = 0;
  int weighted = 0, minimised = 0, collapsed = 0;
  int i = 0;
  for (SampleInfo* t = first; t != nullptr && i < end; t = ListNextAs(t), ++i) {
    if (i < start) continue;
    const int32_t f = t->si_Views[pane].vm_LaneState;
    if (folded(t)) ++collapsed;
    else if (f == kLaneMinimised) ++minimised;
    else {
      weights += f > 0 ? f : kLaneDefaultWeight;
      ++weighted;
    }
  }
  weights = std::max(weights, 1.0);
  if (weighted > 0) weights /= weighted;
  double base = room / shown;
  if (collapsed > 0 && collapsed < shown && room / (shown - collapsed) > 0) {
    base = room / (shown - collapsed);
  } else {
    collapsed = 0;
  }
  double minimisedShare = base;
  const int minHeight = GetSkinMinTrackHeight();
  if (minHeight > 0 && minimised > 0 && minHeight < TrackLaneInnerHeight(project, static_cast<int>(base))) {
    minimisedShare = minHeight;
    if (minimised < shown - collapsed) {
      const double others = (room - static_cast<double>(minimised) * minHeight) / (shown - collapsed - minimised);
      if (others > base) base = others;
      else minimisedShare = base;
    }
  }
  int stretched = end - 1;
  i = 0;
  for (SampleInfo* t = first; t != nullptr && i < end; t = ListNextAs(t), ++i) {
    if (i >= start && !folded(t)) stretched = i;
  }
  double y = area.top;
  i = 0;
  for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t), ++i) {
    ViewMapping& v = t->si_Views[pane];
    if (i < start || i >= end) {
      SetRect4(v, RECT{area.left, area.top, area.right, area.top});
      continue;
    }
    const int32_t f = v.vm_LaneState;
    double share = base;
    if (folded(t)) share = 0;
    else if (f == kLaneMinimised) share = minimisedShare;
    else if (f >= 0) share = (f > 0 ? f : kLaneDefaultWeight) / weights * base;
    const int laneTop = static_cast<int>(y) + gap;
    int height = share > 0 ? TrackLaneInnerHeight(project, static_cast<int>(share)) + gap : 0;
    if (i == stretched && laneTop + height < paneBottom) {
      share += paneBottom - laneTop - height;
      height = paneBottom - laneTop;
    }
    SetRect4(v, RECT{area.left, laneTop, area.right, laneTop + std::max(height, 0)});
    y += share;
  }
}

// Beside the strip, in the header column, the video's headers: two
// small ones for a low strip, one wider for a middle one; a strip of 200
// pixels and more gives the whole width to two headers and keeps a strip
// of one pixel.
void PlaceVideoHeaders(PaneLayout& layout, int videoHeight) {
  RECT& strip = layout.videoStrip;
  const LONG left = layout.client.left, right = layout.client.right;
  strip.left = std::min(layout.panes[0].left, strip.right);
  RECT* h = layout.videoHeaders;
  if (videoHeight <= 50) {
    h[0] = RECT{left, strip.top, 85, strip.bottom};
    h[1] = RECT{86, strip.top, 170, strip.bottom};
  } else if (videoHeight >= 200) {
    strip.right = strip.left + 1;
    const LONG half = (right - left) / 2;
    h[0] = RECT{left, strip.top, half, strip.bottom};
    h[1] = RECT{half + 1, strip.top, right, strip.bottom};
  } else {
    h[0] = RECT{left, strip.top, 170, strip.bottom};
    h[1] = RECT{0, strip.top, 0, strip.bottom};
  }
}

bool InsideInclusive(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// "VideoHeight" as the layout takes it. The ini is the user's to edit: a
// height below one pixel (0, a negative number) is no height the menu
// offers and would leave a strip nobody can see, so it counts as the
// default; a huge one is cut to what a window's coordinates can hold, so
// that the sums below cannot overflow (a window is never that high, so
// such a strip is simply not made and the panes keep the window).
int VideoStripHeight() {
  constexpr int kDefaultVideoHeight = 50;
  constexpr int kMostVideoHeight = 32767;
  const int h = Settings().VideoHeight;
  return h < 1 ? kDefaultVideoHeight : std::min(h, kMostVideoHeight);
}

}  // namespace

BOOL IsInVideoArea(const ProjektInfo* project, int x, int y) {
  const CVel4View* view = project != nullptr ? GetProjectView(project) : nullptr;
  if (view == nullptr) return FALSE;
  const PaneLayout& l = view->Layout();
  // An empty strip still sits at the client's corner: no video there.
  if (l.videoStrip.top != l.videoStrip.bottom && InsideInclusive(l.videoStrip, x, y)) return TRUE;
  for (const RECT& h : l.videoHeaders) {
    if (h.top != h.bottom && InsideInclusive(h, x, y)) return TRUE;
  }
  return FALSE;
}

int PaneLanes(ProjektInfo* project, int pane, RECT* out, int max) {
  if (project == nullptr || out == nullptr || max <= 0) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return 0;
  const ViewMapping& v = first->si_Views[pane];
  if (IsWaveLike(project)) {
    const int channels = std::clamp(first->si_Channels, 1, max);
    const RECT lane{v.vm_X0, v.vm_Y0, v.vm_X0 + v.vm_Width, v.vm_Y0 + v.vm_Height};
    for (int c = 0; c < channels; ++c) out[c] = WaveChannelRect(project, first, lane, c);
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

RECT PaneButtonRow(const RECT& pane) {
  // The position bar's box says how many of the margin's rows it leaves
  // free above itself; those rows are the buttons'.
  const int margin = GetViewSkinPart(kSkinPaneBottomMargin).width;
  RECT box{};
  (void)GetSkinElementRect(kSkinPositionBar, &box, 0, 0);
  const LONG top = std::max<LONG>(pane.top, pane.bottom - margin);
  const LONG bottom = std::clamp<LONG>(pane.bottom - margin + box.bottom, top, pane.bottom);
  return RECT{pane.left, top, pane.right, bottom};
}

PaneLayout LayoutProjectWindow(ProjektInfo* project, const RECT& windowClient, int splitPercent) {
  PaneLayout layout;
  if (project == nullptr) return layout;
  project->pi_Displays = std::clamp(project->pi_Displays, 1, 3);
  layout.count = project->pi_Displays;
  // Time runs downwards in the transposed layout: the panes are laid out
  // over the exchanged axes, below a strip for the CD track numbers when
  // the project has CD markers.
  RECT area = windowClient;
  if (IsTransposed(project)) {
    area = RECT{windowClient.top + 18, windowClient.left, windowClient.bottom, windowClient.right};
    bool cd = false;
    for (const MarkerListEntry* k = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); k && !cd; k = ListNextAs(k)) {
      cd = (k->ml_TypeBits & kMarkerCdTrack) != 0;
    }
    area.top += cd ? 20 : 2;
    area.bottom = std::max(area.bottom, area.top);
  }
  layout.client = area;
  // The video strip takes the top of the area; the panes start below it
  // with a small gap. A window too low for it keeps its panes.
  const int videoHeight = VideoStripHeight();
  const bool video = ProjectShowsVideoStrip(project) && int64_t{area.bottom} - area.top > videoHeight + 100;
  layout.videoStrip = RECT{area.left, area.top, area.left, area.top};
  if (video) {
    layout.videoStrip = RECT{area.left, area.top, area.right, area.top + videoHeight};
    area.top += videoHeight + 5;
  }
  const RECT client = area;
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
  // The track-header column takes the left of the upper pane.
  if (HasTrackHeaders(project)) {
    layout.panes[0].left = std::min(client.left + TrackHeaderWidth(), layout.panes[0].right);
    if (video) PlaceVideoHeaders(layout, videoHeight);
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
      // The lane stops above the pane's bottom margin, where the section bar lies.
      const RECT lane{area.left, area.top, area.right,
                      std::max<LONG>(area.top, area.bottom - GetViewSkinPart(kSkinPaneBottomMargin).width)};
      for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t)) SetRect4(t->si_Views[p], lane);
    } else {
      int& start = project->pi_VisibleStartChannels[p];
      int& end = project->pi_VisibleEndChannels[p];
      if (start < 0 || start >= tracks) start = 0;
      if (end <= start || end > tracks) end = tracks;
      LayoutPaneLanes(project, first, p, area, start, end);
    }
    ApplyPaneSection(project, p, 0, 0);
  }
  MarkActivePane(project);
  PlaceTrackHeaderMeters(project, client.left);
  PlaceTrackHeaderButtons(project, client.left, client.top);
  PlaceSnapshotButtons(project, client.left, client.top);
  return layout;
}

bool IsMarkerVisible(const ViewMapping* m, int64_t position) {
  return m != nullptr && position >= m->vm_First && position <= m->vm_Last;
}

void DrawRulerAndMarkers(ProjektInfo* project, HDC dc, int pane, const RECT& ruler) {
  ViewMapping* master = GetMasterMapping(project, pane);
  if (master == nullptr) {
    FillRectWithColour(project, dc, ruler.left, ruler.top, ruler.right, ruler.bottom, kRulerBackground);
    return;
  }
  ViewMapping m = *master;
  m.vm_Y0 = ruler.bottom;
  DrawRulerAndMarkers(project, dc, m, ruler, 0);
}

void DrawRulerAndMarkers(ProjektInfo* project, HDC dc, const ViewMapping& m, const RECT& ruler, uint32_t flags) {
  if (project == nullptr || dc == nullptr || m.vm_Width <= 0) return;
  FillRectWithColour(project, dc, ruler.left, ruler.top, ruler.right, ruler.bottom, kRulerBackground);
  DrawTimeRuler(project, &m, dc, 3, flags & kRulerOwnDc);
  int cdTrack = 0;
  // While the tempo is changed in real time the markers stand where the
  // changed tempo plays them.
  const double tempo = GetRealtimeTempoFactor(project);
  const MarkerListEntry* first = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]);
  for (const MarkerListEntry* k = first; k; k = ListNextAs(k)) {
    if ((k->ml_TypeBits & kMarkerCdTrack) != 0) ++cdTrack;
    const int64_t at = TempoScaledPosition(k->ml_Position, tempo);
    if (!IsMarkerVisible(&m, at)) continue;
    const int x = PositionToPixel(&m, at);
    const MarkerGlyph glyph = ChooseMarkerGlyph(k);
    // The label ends at the next marker of its class (punch markers or the others).
    const bool punch = (k->ml_TypeBits & (kMarkerPunchIn | kMarkerPunchOut)) != 0;
    int64_t rightPos = m.vm_Last;
    for (const MarkerListEntry* n = ListNextAs(k); n; n = ListNextAs(n)) {
      if (((n->ml_TypeBits & (kMarkerPunchIn | kMarkerPunchOut)) != 0) != punch) continue;
      if (const int64_t next = TempoScaledPosition(n->ml_Position, tempo); next < m.vm_Last) rightPos = next;
      break;
    }
    const int right = std::min(PositionToPixel(&m, rightPos), m.vm_X0 + m.vm_Width - 3);
    (void)DrawSkinElementClipped(glyph.element, glyph.variant, dc, x, ruler.top, m.vm_X0, m.vm_X0 + m.vm_Width - 2,
                                 project);
    DrawMarkerLabel(project, dc, k, cdTrack, x, right, ruler.top, glyph.colour);
  }
}

void DrawMarkerLabel(const ProjektInfo* project, HDC dc, const MarkerListEntry* marker, int cdTrack, int x, int right,
                     int top, COLORREF colour) {
  if (dc == nullptr || marker == nullptr) return;
  // The marker strip is the ruler's upper part: the numbers stand there,
  // their baseline above the time labels along the ruler's lower part.
  TEXTMETRIC metrics{};
  HGDIOBJ oldFont = ::SelectObject(dc, GetViewFont(1));
  if (!::GetTextMetrics(dc, &metrics)) metrics.tmAscent = 0;
  ::SelectObject(dc, oldFont);
  const int labelY = top + kMarkerNumberBaseline - metrics.tmAscent;
  char number[16];
  if ((marker->ml_TypeBits & kMarkerCdPause) != 0) {
    DrawPlainViewText(project, dc, x - 3, labelY, "P", -1, colour);
  } else if ((marker->ml_TypeBits & kMarkerCdTrack) != 0) {
    std::snprintf(number, sizeof number, "%d", cdTrack % 100);
    DrawPlainViewText(project, dc, cdTrack % 100 >= 10 ? x - 4 : x - 3, labelY, number, -1, 0xFFFFFF);
  } else if ((marker->ml_TypeBits & kMarkerCdIndex) != 0) {
    std::snprintf(number, sizeof number, "%d", marker->ml_Number + 1);
    DrawPlainViewText(project, dc, marker->ml_Number + 1 >= 10 ? x - 4 : x - 3, labelY, number, -1, 0x000000);
  } else if (marker->ml_Name != nullptr && marker->ml_Name[0] != 0) {
    // On a box of its own, so that a name stays readable over the ticks
    // and the glyphs it runs across.
    (void)DrawFittedTextEx(project, dc, x + 6, top, marker->ml_Name, right - x - 6, 0,
                           colour != 0 ? colour : kMarkerColour, kFitOpaque | kFitFirstPassOnly, kMarkerLabelBack, -1);
  }
}

void DrawCdNameBar(const ProjektInfo* project, HDC dc, const ViewMapping* m) {
  if (project == nullptr || dc == nullptr || m == nullptr || m->vm_Width <= 0) return;
  const bool separators = (ProjectViewOptions(project) & kViewOptTrackSeparators) != 0;
  const int y = m->vm_Y0 + 21 - (separators ? 1 : 0);
  constexpr uint32_t kPunch = kMarkerPunchIn | kMarkerPunchOut;
  for (const MarkerListEntry* k = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); k; k = ListNextAs(k)) {
    if ((k->ml_TypeBits & kMarkerCdTrack) == 0 || !IsMarkerVisible(m, k->ml_Position)) continue;
    const int x = PositionToPixel(m, k->ml_Position);
    int right = m->vm_X0 + m->vm_Width;
    for (const MarkerListEntry* n = ListNextAs(k); n; n = ListNextAs(n)) {
      if ((n->ml_TypeBits & kMarkerCdTrack) == 0 || ((n->ml_TypeBits & kPunch) == 0) != ((k->ml_TypeBits & kPunch) == 0)) {
        continue;
      }
      right = PositionToPixel(m, std::min(n->ml_Position, m->vm_Last)) - 1;
      break;
    }
    if (k->ml_Name == nullptr || k->ml_Name[0] == 0 || right <= x + 1) continue;
    const std::string text = std::string(" ") + k->ml_Name + " ";
    SIZE size{};
    (void)::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int left = x + 2, width = right - left;
    FillRectWithColour(project, dc, left, y - 1, left + std::min<int>(size.cx, width), y - 1 + std::max<int>(size.cy, 1), kCdNameBarColour);
    DrawFittedText(project, dc, left, y - 1, text.c_str(), width, 0, 0x000000, 0, -1);
  }
}

void GetObjectBackgroundColours(const PlayListEntry* object, COLORREF colour, COLORREF* top, COLORREF* bottom) {
  const ViewColours& vc = GetViewColours();
  const bool userColour = (colour & kUserColourBit) != 0;
  colour &= ~kUserColourBit;
  if (colour == 0 || colour == (static_cast<COLORREF>(-1) & ~kUserColourBit) || colour == vc.sampleBackground) {
    *top = vc.sampleBackground;
    *bottom = vc.objectDefaultBottom;
  } else if (vc.sampleBackground == vc.objectDefaultBottom) {
    *top = *bottom = colour;
  } else {
    *top = *bottom = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int c = static_cast<int>((colour >> shift) & 0xFF);
      *top |= static_cast<COLORREF>(std::max(c - 32, 0)) << shift;
      *bottom |= static_cast<COLORREF>(std::min(c + 32, 255)) << shift;
    }
  }
  // The object the object editor shows keeps a colour the user chose for
  // it while selected, so that the choice is seen as it is made.
  const bool edited = object != nullptr && (object->ple_State & kObjectEditorMark) != 0 && userColour;
  // A skin with a frame colour marks the selection by the frame alone.
  if (object != nullptr && (object->ple_Flags & kObjectSelected) != 0 && !edited &&
      GetViewSkinColour(kSkinColourFrame) == kSkinColourUnset) {
    *top = vc.selectedObjectTop;
    *bottom = vc.selectedObjectBottom;
  }
  if (ViewSkinFlat()) *bottom = *top;
}

void AutoScaleArrangementTrack(ProjektInfo* project, SampleInfo* track, ViewMapping* mapping) {
  if (project == nullptr || track == nullptr || mapping == nullptr) return;
  double result = -1.0;
  const SampleInfo* listOwner = track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
  for (const ListNode* n = ListFirst(&listOwner->si_Objects); n != nullptr; n = ListNext(n)) {
    const PlayListEntry* o = ResolveEntry(n);
    if (o == nullptr || o->ple_SI == nullptr || (o->ple_State & kObjectRecording) != 0) continue;
    if (o->ple_StartZeit >= mapping->vm_Last || o->ple_EndZeit <= mapping->vm_First) continue;
    // The visible part in source frames.
    const double stretch = o->ple_Stretch > 0 ? o->ple_Stretch : 1.0;
    const int64_t a = std::max(o->ple_StartZeit, mapping->vm_First), b = std::min(o->ple_EndZeit, mapping->vm_Last);
    const int64_t from = o->ple_SourceOffset + static_cast<int64_t>((a - o->ple_StartZeit) * stretch);
    const int64_t to = o->ple_SourceOffset + static_cast<int64_t>((b - o->ple_StartZeit) * stretch);
    const double peak = ScanPeakMagnitude(o->ple_SI, from, std::max(to, from + 1)) * (o->ple_Gain / 65535.0);
    result = std::max(result, peak);
  }
  if (result >= 0 && result < 32768000.0) {
    result = std::max(result, 128.0);
    mapping->vm_ValueTop = static_cast<float>(2 * result + mapping->vm_ValueBottom);
  } else {
    mapping->vm_ValueTop = 32767.0f;
  }
}

namespace {

// The wave colour of an object: hidden without waveforms in objects; the
// selection's colour; red and blue by place, the group's colour, or a
// shade that leans towards the gradient colour the later the object lies.
COLORREF ObjectWaveColour(const ProjektInfo* project, const PlayListEntry* o, int index, int count) {
  const ViewColours& vc = GetViewColours();
  const uint32_t options = ProjectViewOptions(project);
  if ((options & kViewOptObjectWaves) == 0) return static_cast<COLORREF>(-1);
  if ((o->ple_Flags & kObjectSelected) != 0 && vc.selectedObjectWave != static_cast<COLORREF>(-1)) {
    return vc.selectedObjectWave;
  }
  if ((options & kViewOptRedBlueObjects) != 0) return index % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255);
  if ((options & kViewOptGroupColours) != 0 && o->ple_Group != 0) return GetObjectColourTableEntry(o->ple_Group);
  if (vc.objectGradient == static_cast<COLORREF>(-1)) return vc.sampleForeground;
  const double t = static_cast<double>(index) / std::max(count - 1, 15);
  COLORREF out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int base = static_cast<int>((vc.sampleForeground >> shift) & 0xFF);
    const int target = static_cast<int>((vc.objectGradient >> shift) & 0xFF);
    out |= static_cast<COLORREF>(base + static_cast<int>((target - base) * t)) << shift;
  }
  return out;
}

// One pass of an object's source over project positions [from, to) of
// the lane, the source read from `sourceAt` on.
void DrawObjectPass(ProjektInfo* project, HDC dc, SampleInfo* track, const ViewMapping* lane, const PlayListEntry* o,
                    const PlayListEntry* previous, int index, int64_t from, int64_t to, int64_t sourceAt,
                    COLORREF wave, int clipLeft, int clipRight) {
  const int left = std::max(PositionToPixel(lane, from), clipLeft);
  const int right = std::min(PositionToPixel(lane, to), clipRight);
  if (right <= left || wave == static_cast<COLORREF>(-1)) return;
  ViewMapping local = *lane;
  LaneDrawContext q;
  q.sample = o->ple_SI;
  q.mapping = &local;
  q.sourceShift = sourceAt - from;
  q.waveColour = wave;
  q.backColour = static_cast<COLORREF>(-1);
  q.symmetric = true;
  q.clipLeft = left;
  q.clipRight = right;
  q.object = o;
  q.previous = previous;
  q.objectIndex = index;
  q.ownerTrack = track;
  const int channels = std::max(o->ple_SI->si_Channels, 1);
  for (int c = 0; c < channels; ++c) {
    local.vm_Y0 = lane->vm_Y0 + lane->vm_Height * c / channels;
    local.vm_Height = lane->vm_Height / channels;
    q.channel = c;
    DrawLaneContents(dc, project, q);
  }
}

}  // namespace

std::string FitGroupLabel(HDC dc, int group, int width, bool ownLine) {
  const std::string word = ResString(kTextGroup, "Group");
  char text[64];
  std::snprintf(text, sizeof text, " %s%d ", word.c_str(), group);
  SIZE size{};
  auto wider = [&](const char* t, int limit) {
    return ::GetTextExtentPoint32(dc, t, static_cast<int>(std::strlen(t)), &size) && size.cx > limit;
  };
  if (!wider(text, width)) return text;
  std::snprintf(text, sizeof text, "G%d", group);
  if (ownLine && wider(text, width - 3)) std::snprintf(text, sizeof text, "%d", group);
  return text;
}

void DrawObjectLabels(const ProjektInfo* project, HDC dc, const ViewMapping* lane, const PlayListEntry* o,
                      int64_t visibleEnd) {
  const uint32_t options = ProjectViewOptions(project);
  const int height = lane->vm_Height, top = lane->vm_Y0, bottom = lane->vm_Y0 + lane->vm_Height;
  if (height <= 10 || dc == nullptr) return;
  SIZE text{};
  (void)::GetTextExtentPoint32(dc, "Test", 4, &text);
  int x = PositionToPixel(lane, o->ple_StartZeit + std::max(o->ple_FadeIn, 0)) + 1 + kDefaultHandleWidth;
  const int right = PositionToPixel(lane, visibleEnd) - 5;
  const int y = (options & kViewOptRectified) != 0 ? top : bottom - text.cy;
  // The skin's label backgrounds: -2 takes the object's own colours (the
  // top one under a rectified wave, else the bottom one); the state and
  // loop tags' -2 takes the colour the other labels got.
  COLORREF objectTop = 0, objectBottom = 0;
  GetObjectBackgroundColours(o, o->ple_Colour, &objectTop, &objectBottom);
  const COLORREF own = (options & kViewOptRectified) != 0 ? objectTop : objectBottom;
  COLORREF labelBack = GetViewSkinColour(kSkinColourLabelBack);
  if (labelBack == kSkinColourObjectBack) labelBack = own;
  COLORREF stateBack = GetViewSkinColour(kSkinColourStateBack);
  if (stateBack == kSkinColourObjectBack) stateBack = labelBack == kSkinColourUnset ? own : labelBack;
  // One label after the other along the label line.
  auto put = [&](const std::string& label, COLORREF back) {
    if (x >= right || label.empty()) return;
    if (back != kSkinColourUnset) {
      const SIZE drawn = DrawFittedTextEx(project, dc, x, y, label.c_str(), right - x, 0, kObjectLabel,
                                          kFitFirstPassOnly | kFitOpaque, back, -1);
      x += drawn.cx;
      return;
    }
    DrawFittedText(project, dc, x, y, label.c_str(), right - x, 0, kObjectLabel, 0, -1);
    SIZE size{};
    if (::GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &size)) x += size.cx;
  };
  if ((options & kViewOptNameLabel) != 0 && o->ple_Name != nullptr && o->ple_Name[0] != 0 && text.cy < height) {
    put(std::string(" ") + o->ple_Name + " ", labelBack);
  }
  if ((options & kViewOptFileLabel) != 0 && o->ple_PI != nullptr && o->ple_PI->pi_Name[0] != 0) {
    const std::string path = o->ple_PI->pi_Name;
    const size_t slash = path.find_last_of("/\\");
    put(" " + (slash == std::string::npos ? path : path.substr(slash + 1)), labelBack);
  }
  if ((options & kViewOptNoStateText) == 0) {
    if (const std::string tags = GetObjectStateText(o); !tags.empty()) put(" " + tags, stateBack);
  }
  if ((options & kViewOptGroupLabel) != 0 && o->ple_Group != 0) {
    if (height >= 31) {
      // A line of its own at the lane's top.
      const int labelX = PositionToPixel(lane, o->ple_StartZeit + std::max(o->ple_FadeIn, 0)) + 1 + kDefaultHandleWidth;
      const std::string g = FitGroupLabel(dc, o->ple_Group, right - labelX, true);
      const int gy = (options & kViewOptRectified) != 0 ? top + text.cy + 2 : top;
      DrawFittedText(project, dc, labelX, gy, g.c_str(), right - labelX, 0, kObjectLabel, 0, -1);
    } else {
      put(FitGroupLabel(dc, o->ple_Group, right - x, false), labelBack);
    }
  }
  if ((options & kViewOptNoStateText) == 0 && (o->ple_Flags & kObjectLoop) != 0 && right - x > 6) put(" Loop ", stateBack);
  // Where the object's start stood in the original recording its source
  // was edited from, at the arrangement's rate and in its time unit.
  if ((ProjectViewOptions2(project) & kViewOpt2OriginalTimeLabel) != 0 && right - x > 6 && o->ple_PI != nullptr) {
    const int64_t original = GetOriginalTimePosition(o->ple_PI, const_cast<ProjektInfo*>(project),
                                                     o->ple_SourceOffset, nullptr, nullptr);
    if (original >= 0) put(" " + FormatPositionInProjektUnit(project, original) + " ", labelBack);
  }
}

bool ShowsVolumeCurves(const ProjektInfo* project, const PlayListEntry* o) {
  if (project == nullptr || o == nullptr) return false;
  // 0xFFFF is the unity a new object gets, 0x10000 the one a typed 0 dB gives.
  const bool unity = o->ple_Gain == 0xFFFF || o->ple_Gain == 0x10000;
  const bool waveView = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0;
  return o->ple_FadeIn > 0 || o->ple_FadeOut > 0 || o->ple_FadeInLen > 0 || o->ple_FadeOutLen > 0 || !unity ||
         (o->ple_Flags & kObjectSelected) != 0 || waveView;
}

void DrawObject(ProjektInfo* project, SampleInfo* track, int index, int count, const PlayListEntry* o,
                const PlayListEntry* previous, const PlayListEntry* next, HDC dc, const ViewMapping* mapping) {
  if (project == nullptr || dc == nullptr || o == nullptr || mapping == nullptr) return;
  const ViewMapping& lane = *mapping;
  if (o->ple_EndZeit < lane.vm_First || o->ple_StartZeit > lane.vm_Last) return;
  const uint32_t options = ProjectViewOptions(project);
  const int top = lane.vm_Y0, bottom = lane.vm_Y0 + lane.vm_Height;
  // What shows of it: up to where the next object's crossfade ends. In the
  // alternative mode the next object's fade-in ends before this object's
  // fade-out does, so only the effective end tells.
  const int64_t visibleEnd = ObjectVisibleEnd(o, next);
  const int left = PositionToPixel(&lane, o->ple_StartZeit);
  const int right = std::max(PositionToPixel(&lane, visibleEnd), left + 1);
  // The background stays out of the crossfaded overlaps: the later object
  // is drawn after the earlier and would paint over its waveform there.
  int boxLeft = left, boxRight = right;
  if ((o->ple_State & kObjStateStartCrossfaded) != 0 && previous != nullptr)
    boxLeft = std::max(boxLeft, PositionToPixel(&lane, ObjectEffectiveEnd(previous)));
  if ((o->ple_State & kObjStateEndCrossfaded) != 0 && next != nullptr)
    boxRight = std::max(std::min(boxRight, PositionToPixel(&lane, next->ple_StartZeit)), boxLeft);
  const bool selected = (o->ple_Flags & kObjectSelected) != 0;
  COLORREF backTop = 0, backBottom = 0;
  GetObjectBackgroundColours(o, o->ple_Colour, &backTop, &backBottom);
  const int objectTop = GetObjectTopY(project, track, &lane, o);
  // A lane of 10 px or less shows the box alone.
  if (lane.vm_Height <= 10) {
    FillRectWithColour(project, dc, boxLeft, objectTop, boxRight, bottom, backTop);
    return;
  }
  if ((options & kViewOptFilledObjects) != 0 && (options & kViewOptLineMode) == 0) {
    ViewMapping box = lane;
    LaneDrawContext q;
    q.mapping = &box;
    q.backColour = backTop;
    q.gradientTop = backTop;
    q.gradientBottom = backBottom;
    q.clipLeft = boxLeft;
    q.clipRight = boxRight;
    q.sample = o->ple_SI;
    q.waveColour = static_cast<COLORREF>(-1);
    box.vm_First = box.vm_Last = 0;  // the background alone
    DrawLaneContents(dc, project, q);
    // The crossfade into the next object belongs to both: its strip takes
    // the next object's colours (flat in the flag colour while the next
    // object's lane 10 holds a curve), so the next box, which starts only
    // where this object ends, seems to begin where the next object does.
    if (boxRight < right && next != nullptr) {
      const RubberBand* flagLane = FindAutomationLane(const_cast<PlayListEntry*>(next), kObjectFlagLane);
      if (flagLane != nullptr && (flagLane->laneFlags & kLaneFlagged) != 0) {
        q.gradientTop = q.gradientBottom = GetViewColours().objectFlag;
      } else {
        GetObjectBackgroundColours(next, next->ple_Colour, &q.gradientTop, &q.gradientBottom);
      }
      q.backColour = q.gradientTop;
      q.truncateGradient = true;
      q.clipLeft = boxRight;
      q.clipRight = right;
      DrawLaneContents(dc, project, q);
    }
  }
  if (o->ple_SI != nullptr) {
    const COLORREF wave = ObjectWaveColour(project, o, index, count);
    // One free pixel inside the frame on each side.
    const int clipL = left + 1, clipR = right - 1;
    const bool looped = (o->ple_Flags & kObjectLoop) != 0 && o->ple_LoopEnd > o->ple_LoopStart;
    if (!looped) {
      DrawObjectPass(project, dc, track, &lane, o, previous, index, o->ple_StartZeit, visibleEnd, o->ple_SourceOffset, wave,
                     clipL, clipR);
    } else {
      // The first part up to the loop's end, then the loop range over and
      // over, a seam inverted before each repetition (not closer than 3 px).
      const int64_t loopLength = o->ple_LoopEnd - o->ple_LoopStart;
      int64_t at = o->ple_StartZeit + std::max<int64_t>(o->ple_LoopEnd - o->ple_SourceOffset, 0);
      DrawObjectPass(project, dc, track, &lane, o, previous, index, o->ple_StartZeit, std::min(at, visibleEnd),
                     o->ple_SourceOffset, wave, clipL, clipR);
      int lastSeam = -1000000;
      // Repetitions wholly before the section start are passed over.
      if (at < lane.vm_First) at += (lane.vm_First - at) / loopLength * loopLength;
      for (; at < visibleEnd && at <= lane.vm_Last; at += loopLength) {
        const int x = PositionToPixel(&lane, at);
        if (x - lastSeam >= 3 && x > left && x < right) {
          ViewInvertRect(dc, RECT{x, top, x + 1, bottom}, project);
          lastSeam = x;
        }
        const int64_t repEnd = std::min(at + loopLength, visibleEnd);
        if (PositionToPixel(&lane, repEnd) - x < 5) continue;
        DrawObjectPass(project, dc, track, &lane, o, previous, index, at, repEnd, o->ple_LoopStart, wave, std::max(clipL, x + 1),
                       clipR);
      }
    }
  }
  const int64_t syncPoint = o->ple_Hotspot != 0 ? o->ple_StartZeit + o->ple_Hotspot : 0;
  DrawObjectFrame(project, track, &lane, o, dc, o->ple_StartZeit, visibleEnd, syncPoint, objectTop, previous, next);
  DrawObjectLabels(project, dc, &lane, o, visibleEnd);
  // The volume and fade curves lie over the wave and the labels, and only
  // where they tell something: the skin may give them a colour of their
  // own, else they take the frame's.
  if (ShowsVolumeCurves(project, o)) {
    const COLORREF curves = GetViewSkinColour(kSkinColourCurves);
    HPEN pen = ::CreatePen(PS_SOLID, 1, curves != kSkinColourUnset ? curves
                                        : selected                  ? kObjectSelectedFrame
                                                                    : kObjectFrame);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    DrawObjectEdges(project, track, &lane, dc, o, previous, next, false, R2_COPYPEN);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  // The object the object editor shows: a band along the lane's bottom,
  // which the object page's blink lights and darkens.
  if (ObjectEditorMarkLit(o) && lane.vm_Height > 12 && right - left > 2)
    FillRectWithColour(project, dc, left + 1, bottom - 4, right - 1, bottom - 1, kObjectEditorMarkColour);
  // The record mark of an object being recorded: a white square with a
  // red dot at the lane's top, ending at its visible end.
  if ((o->ple_State & kObjectRecording) != 0 && lane.vm_Height > 12) {
    const int xEnd = PositionToPixel(&lane, visibleEnd);
    const int labelX = PositionToPixel(&lane, o->ple_StartZeit + std::max(o->ple_FadeIn, 0)) + 1 + kDefaultHandleWidth;
    if (xEnd - labelX > 10) {
      FillRectWithColour(project, dc, xEnd - 12, top, xEnd, top + 12, 0xFFFFFF);
      HBRUSH red = ::CreateSolidBrush(0x0000FF);
      HGDIOBJ oldBrush = ::SelectObject(dc, red);
      HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
      const RECT dot = ViewToDevice(RECT{xEnd - 10, top + 2, xEnd - 2, top + 10}, project);
      ::Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
      ::SelectObject(dc, oldPen);
      ::SelectObject(dc, oldBrush);
      ::DeleteObject(red);
    }
  }
  // What this paint marks is what the object now shows: a later change of
  // the wanted marks is told from these bits.
  PlayListEntry* marked = const_cast<PlayListEntry*>(o);
  if (selected) (void)DrawObjectSelection(project, track, marked, &lane, dc);
  marked->ple_Flags = selected ? marked->ple_Flags | kObjFlagSelectionDrawn : marked->ple_Flags & ~kObjFlagSelectionDrawn;
  if ((o->ple_Flags & kObjectDiagonalWanted) != 0) {
    DrawObjectDiagonal(project, track, o, &lane, dc);
    marked->ple_Flags |= kObjectDiagonalDrawn;
  } else {
    marked->ple_Flags &= ~kObjectDiagonalDrawn;
  }
}

void DrawLaneObjects(ProjektInfo* project, HDC dc, SampleInfo* track, const ViewMapping* mapping) {
  if (project == nullptr || dc == nullptr || track == nullptr || mapping == nullptr || mapping->vm_Height <= 0) return;
  ViewMapping lane = *mapping;
  if (lane.vm_Height > 3) {
    // The effective ends and fades follow the overlaps before they are drawn.
    if (track->si_SharedObjects == nullptr) UpdateTrackObjectFades(project, track);
    if (IsAutoScaleOn(project)) AutoScaleArrangementTrack(project, track, &lane);
  }
  // The mouse grabs the handles where this pass lays them out.
  ComputeTrackObjectHandles(project, track, PaneOfLane(track, mapping));
  const SampleInfo* listOwner = track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
  std::vector<const PlayListEntry*> objects;
  for (const ListNode* n = ListFirst(&listOwner->si_Objects); n != nullptr; n = ListNext(n)) {
    if (const PlayListEntry* o = ResolveEntry(n)) objects.push_back(o);
  }
  const int count = static_cast<int>(objects.size());
  for (int i = 0; i < count; ++i) {
    const PlayListEntry* previous = i > 0 ? objects[static_cast<size_t>(i - 1)] : nullptr;
    const PlayListEntry* next = i + 1 < count ? objects[static_cast<size_t>(i + 1)] : nullptr;
    DrawObject(project, track, i, count, objects[static_cast<size_t>(i)], previous, next, dc, &lane);
  }
}

namespace {

// The lanes of a wave's channels in pane `pane`.
void DrawArrangementLane(ProjektInfo* project, HDC dc, SampleInfo* t, int index, int pane);

void DrawWaveLanes(ProjektInfo* project, HDC dc, int pane) {
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return;
  // A wave view's track holds no samples of its own: what it plays are
  // its objects, drawn from their sources.
  if (project->pi_Kind == kProjektVirtual) {
    DrawArrangementLane(project, dc, first, 0, pane);
    return;
  }
  RECT lanes[8];
  const int n = PaneLanes(project, pane, lanes, 8);
  // Two channels shown together: one lane with the peaks of both.
  if (first->si_Channels == 2 && !IsStereoSplit(project, first)) {
    ViewMapping m = first->si_Views[pane];
    SetRect4(m, lanes[0]);
    DrawTrackLane(dc, project, first, kBothChannels, &m);
    return;
  }
  for (int c = 0; c < n; ++c) {
    ViewMapping m = first->si_Views[pane];
    SetRect4(m, lanes[c]);
    DrawTrackLane(dc, project, first, c, &m);
  }
}

bool IsDrawnSection(const ViewMapping& m) {
  return m.vm_DrawnValueTop == m.vm_ValueTop && m.vm_DrawnValueBottom == m.vm_ValueBottom &&
         m.vm_DrawnFirst == m.vm_First && m.vm_DrawnLast == m.vm_Last && m.vm_DrawnFactor == m.vm_DisplayFactor;
}

void DrawWaveLanesKept(ProjektInfo* project, HDC dc, int pane) {
  DrawWaveLanes(project, dc, pane);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    RememberDrawnSection(&t->si_Views[pane]);
  }
}

// Track `index`'s lane of an arrangement in pane `pane`: the background,
// whose gradient runs once over all the visible tracks of the pane, the
// objects, and over the first track the CD track names.
void DrawArrangementLane(ProjektInfo* project, HDC dc, SampleInfo* t, int index, int pane) {
  ViewMapping& m = t->si_Views[pane];
  RememberDrawnSection(&m);
  if (m.vm_Height <= 0) return;
  const int start = project->pi_VisibleStartChannels[pane], end = project->pi_VisibleEndChannels[pane];
  const int shown = std::max(end - start, 1);
  ViewMapping back = m;
  back.vm_First = back.vm_Last = 0;  // the background alone
  LaneDrawContext q;
  q.mapping = &back;
  q.sample = t;
  q.backColour = GetViewColours().sampleBackground;
  q.waveColour = static_cast<COLORREF>(-1);
  q.trackIndex = index;
  q.gradientStart = static_cast<double>(index - start) / shown;
  q.gradientSpan = shown * m.vm_Height;
  DrawLaneContents(dc, project, q);
  DrawLaneObjects(project, dc, t, &m);
  DrawTrackEnvelopes(project, index, &m, dc);
  if (index == 0 && (project->pi_Flags & kPiWaveView) == 0) DrawCdNameBar(project, dc, &m);
}

// A wave's range in one pane of the lanes' rectangle `area`.
void InvertWaveRange(ProjektInfo* project, HDC dc, int pane, const RECT& area) {
  const RangeInfo& r = project->pi_RangeInfo;
  const ViewMapping* m = GetMasterMapping(project, pane);
  if (m == nullptr) return;
  if (r.ri_Left == r.ri_Right) {
    if (!IsMarkerVisible(m, r.ri_Left)) return;
    const int x = PositionToPixel(m, r.ri_Left);
    ViewInvertRect(dc, RECT{x, area.top, x + 1, area.bottom}, project);
    return;
  }
  const int64_t a = std::min(r.ri_Left, r.ri_Right), b = std::max(r.ri_Left, r.ri_Right);
  if (b < m->vm_First || a > m->vm_Last) return;
  const int x0 = PositionToPixel(m, a), x1 = std::max(PositionToPixel(m, b), x0 + 1);
  ViewInvertRect(dc, RECT{x0, area.top, x1, area.bottom}, project);
}

}  // namespace

void DrawRangeHighlight(ProjektInfo* project, HDC dc, const PaneLayout& layout) {
  if (project == nullptr || dc == nullptr) return;
  const RangeInfo& r = project->pi_RangeInfo;
  for (int p = 0; p < layout.count; ++p) {
    if (IsWaveLike(project)) {
      InvertWaveRange(project, dc, p, layout.panes[p]);
      continue;
    }
    // An arrangement's range lies in the lanes of the tracks it spans.
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
      if (IsTrackInPane(project, t, p) && t->si_Views[p].vm_Height > 0) InvertRangeInLane(project, i, &t->si_Views[p], r, dc);
    }
  }
}

void RedrawTrack(ProjektInfo* project, SampleInfo* track) {
  if (project == nullptr || track == nullptr) return;
  HWND window = GetProjectViewWindow(project);
  HDC dc = window != nullptr ? ::GetDC(window) : nullptr;
  if (dc == nullptr) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  const bool wave = IsWaveLike(project);
  int index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && t != track; t = ListNextAs(t)) {
    ++index;
  }
  // The play line drawn over the lane goes back on it after the repaint.
  const AudioOutUnit* unit = GetPlayUnitOfProject(project);
  const uint32_t lines = unit != nullptr ? CursorDrawnPanes(track) : 0;
  for (int p = 0; p < panes; ++p) {
    if (wave) {
      if (index != 0) break;
      DrawWaveLanesKept(project, dc, p);
      const ViewMapping& m = track->si_Views[p];
      InvertWaveRange(project, dc, p, RECT{m.vm_X0, m.vm_Y0, m.vm_X0 + m.vm_Width, m.vm_Y0 + m.vm_Height});
    } else {
      if (!IsTrackInPane(project, track, p)) continue;
      DrawArrangementLane(project, dc, track, index, p);
      InvertRangeInLane(project, index, &track->si_Views[p], project->pi_RangeInfo, dc);
    }
    if ((lines & (1u << p)) != 0) DrawTrackCursorLine(project, track, p, unit->cursorDrawn, dc);
    // The pane's buttons lie over its lanes' corner.
    DrawPaneHeader(project, p, dc);
  }
  DrawAllSectionBars(project, dc);
  ::ReleaseDC(window, dc);
}

bool RedrawObjectsInRange(ProjektInfo* project, SampleInfo* track, const ViewMapping* mapping, int64_t start,
                          int64_t end) {
  if (project == nullptr || track == nullptr || mapping == nullptr) return false;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  int pane = -1;
  for (int p = 0; p < panes; ++p) {
    if (mapping == &track->si_Views[p]) pane = p;
  }
  if (pane < 0 || mapping->vm_Width <= 0 || mapping->vm_Height <= 0) return false;
  if (start >= mapping->vm_Last || end <= mapping->vm_First || end <= start) return false;
  const bool wave = IsWaveLike(project);
  int index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && t != track; t = ListNextAs(t)) {
    ++index;
  }
  // A wave project's channels all hang on its first sample's mapping.
  if (wave ? index != 0 : !IsTrackInPane(project, track, pane)) return false;
  HWND window = GetProjectViewWindow(project);
  HDC dc = window != nullptr ? ::GetDC(window) : nullptr;
  if (dc == nullptr) return false;
  if (wave) {
    DrawWaveLanesKept(project, dc, pane);
    InvertWaveRange(project, dc, pane,
                    RECT{mapping->vm_X0, mapping->vm_Y0, mapping->vm_X0 + mapping->vm_Width, mapping->vm_Y0 + mapping->vm_Height});
  } else {
    DrawArrangementLane(project, dc, track, index, pane);
    InvertRangeInLane(project, index, &track->si_Views[pane], project->pi_RangeInfo, dc);
  }
  const AudioOutUnit* unit = GetPlayUnitOfProject(project);
  if (unit != nullptr && (CursorDrawnPanes(track) & (1u << pane)) != 0) {
    DrawTrackCursorLine(project, track, pane, unit->cursorDrawn, dc);
  }
  // The pane's buttons, time fields and rulers lie beside the lanes, not
  // over them: nothing of theirs was painted over.
  ::ReleaseDC(window, dc);
  return true;
}

void RedrawTrackObjectsInRange(ProjektInfo* project, int64_t start, int64_t end) {
  if (project == nullptr) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int p = 0; p < panes; ++p) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      (void)RedrawObjectsInRange(project, t, &t->si_Views[p], start, end);
      if (IsWaveLike(project)) break;
    }
  }
}

void PaintArrangement(ProjektInfo* project, HDC dc, const PaneLayout& layout, const RECT& client) {
  if (project == nullptr || dc == nullptr) return;
  const ViewColours& colours = GetViewColours();
  // The window's whole client area, in the device's own axes.
  FillRectWithColour(nullptr, dc, client.left, client.top, client.right, client.bottom, colours.windowBackground);
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int p = 0; p < layout.count; ++p) {
    const RECT& area = layout.panes[p];
    DrawRulerAndMarkers(project, dc, p, RECT{area.left, area.top - kRulerHeight, area.right, area.top});
    if (first == nullptr) {
      ViewMapping empty{};
      SetRect4(empty, area);
      LaneDrawContext q;
      q.mapping = &empty;
      q.backColour = colours.sampleBackground;
      DrawLaneContents(dc, project, q);
      continue;
    }
    if (IsWaveLike(project)) {
      DrawWaveLanesKept(project, dc, p);
      continue;
    }
    int i = 0;
    for (SampleInfo* t = first; t != nullptr; t = ListNextAs(t), ++i) DrawArrangementLane(project, dc, t, i, p);
    if (p == 0) DrawTrackHeaders(project, dc, layout.client.left);
  }
  // The video strip above the panes, with the frames at the range's ends.
  if (layout.videoStrip.top < layout.videoStrip.bottom) {
    const RangeInfo& r = project->pi_RangeInfo;
    ShowRangeInVideo(project, true, std::min(r.ri_Left, r.ri_Right), std::max(r.ri_Left, r.ri_Right), dc, 0, 0);
  }
  DrawRangeHighlight(project, dc, layout);
  // The rulers were painted over: the cursor glyphs go on anew.
  ForgetPlayCursors(project);
  DrawPlayCursorsIn(project, dc, layout, -1, -1, kCursorsAll);
  // The bars and the pane buttons lie over the lanes: a repaint at once
  // (not only the window's paint) draws them again.
  DrawAllSectionBars(project, dc);
  for (int p = 0; p < layout.count; ++p) DrawPaneHeader(project, p, dc);
}

RECT GetPaneRulerRect(const ProjektInfo* project, int pane) {
  const CVel4View* view = GetProjectView(project);
  if (view == nullptr || pane < 0 || pane >= view->Layout().count) return RECT{};
  const RECT& r = view->Layout().panes[pane];
  return RECT{r.left, r.top - kRulerHeight, r.right, r.top};
}

void RedrawRulers(ProjektInfo* project, uint32_t flags, HDC dc) {
  if (project == nullptr) return;
  if ((flags & 1) == 0) {
    (void)RefreshProjectWindow(project, 0);
    return;
  }
  HWND window = GetProjectViewWindow(project);
  if (window == nullptr) return;
  HDC own = dc == nullptr ? ::GetDC(window) : nullptr;
  HDC target = dc != nullptr ? dc : own;
  if (target == nullptr) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int p = 0; p < panes; ++p) {
    const RECT ruler = GetPaneRulerRect(project, p);
    if (ruler.right > ruler.left) DrawRulerAndMarkers(project, target, p, ruler);
  }
  // The tool-mode buttons stand in pane 0's ruler strip, which was just
  // painted over.
  DrawToolModeButtons(project, target);
  // The strips under the glyphs were painted over.
  ForgetPlayCursors(project);
  DrawPlayCursors(project, target, -1, -1, kCursorsAll);
  if (own != nullptr) ::ReleaseDC(window, own);
}

bool RedrawChangedTrackPanes(ProjektInfo* project, bool withBars) {
  HWND window = project != nullptr ? GetProjectViewWindow(project) : nullptr;
  HDC dc = window != nullptr ? ::GetDC(window) : nullptr;
  if (dc == nullptr) return false;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  const bool wave = IsWaveLike(project);
  const AudioOutUnit* unit = GetPlayUnitOfProject(project);
  bool topLane = false, any = false;
  for (int p = 0; p < panes; ++p) {
    bool paneChanged = false;
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      ViewMapping& m = t->si_Views[p];
      if (wave && index > 0) break;
      if (!wave && !IsTrackInPane(project, t, p)) continue;
      if (IsDrawnSection(m)) continue;
      if (wave) {
        DrawWaveLanesKept(project, dc, p);
        InvertWaveRange(project, dc, p, RECT{m.vm_X0, m.vm_Y0, m.vm_X0 + m.vm_Width, m.vm_Y0 + m.vm_Height});
      } else {
        DrawArrangementLane(project, dc, t, index, p);
        if (m.vm_Height > 0) InvertRangeInLane(project, index, &m, project->pi_RangeInfo, dc);
      }
      if (unit != nullptr && (CursorDrawnPanes(t) & (1u << p)) != 0) DrawTrackCursorLine(project, t, p, unit->cursorDrawn, dc);
      topLane = topLane || wave || index == std::max(project->pi_VisibleStartChannels[p], 0);
      paneChanged = true;
    }
    // The pane's buttons lie over its lanes' corner.
    if (paneChanged) DrawPaneHeader(project, p, dc);
    any = any || paneChanged;
  }
  if (withBars && any) DrawAllSectionBars(project, dc);
  if (topLane) RedrawRulers(project, 1, dc);
  ::ReleaseDC(window, dc);
  return true;
}

}  // namespace rx
