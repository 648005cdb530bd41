/*
 * Turns each track's lane mapping into a header rectangle, then paints it, places its meters and
 * finds the switch under the mouse. The rectangle runs from the caller's left edge to vm_X0 of
 * si_Views[0] and down vm_Height rows from vm_Y0; painting, meter layout and mouse lookup each
 * build it this way, so a change to one must be made in all three. Shared height tests decide
 * which controls fit, which keeps a switch that is not drawn from being hit.
 * PlaceTrackHeaderMeters has to run before DrawTrackHeaders, because painting uses the meter
 * places it stored.
 */
#include "shell/view/track_headers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/lists.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/services/view_options.h"
#include "engine/edit/arr_clip.h"
#include "shell/view/header_buttons.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_switches.h"
#include "shell/view/view_draw.h"
#include "shell/view/view_skin.h"
#include "shell/document/track_fold_commands.h"

namespace rx {
namespace {

constexpr uint32_t kMixMuted = 0x1;
constexpr uint32_t kMixSolo = 0x4;
constexpr uint32_t kMixArmed = 0x100;
constexpr int kSwitchSize = 14;

// Light goes on the left and top edges, dark on the right and bottom, which looks raised; callers
// swap the two colours for a sunken look. The old pen is selected back before the deletes because
// GDI does not delete a pen that is still selected into a device context.
void Frame(HDC dc, const RECT& r, COLORREF light, COLORREF dark, const ProjektInfo* project) {
  HPEN lightPen = ::CreatePen(PS_SOLID, 1, light), darkPen = ::CreatePen(PS_SOLID, 1, dark);
  HGDIOBJ old = ::SelectObject(dc, lightPen);
  DrawViewLine(dc, r.left, r.bottom - 1, r.left, r.top, project);
  DrawViewLine(dc, r.left, r.top, r.right - 1, r.top, project);
  ::SelectObject(dc, darkPen);
  DrawViewLine(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, project);
  DrawViewLine(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, project);
  ::SelectObject(dc, old);
  ::DeleteObject(lightPen);
  ::DeleteObject(darkPen);
}

// The 22 is the 20 rows of title above the switches and 2 spare rows below them, so the least
// height is 14 + 22 = 36.
bool HasRoomForSwitches(const RECT& r) { return r.bottom - r.top >= kSwitchSize + 22; }
constexpr int kLaneSizeButton = 12;
// A minimised lane's strip still holds the lane-size button.
bool HasRoomForLaneSize(const RECT& r) {
  // With a 12 pixel button this asks for a header at least 16 high and 36 wide.
  return r.bottom - r.top >= kLaneSizeButton + 4 && r.right - r.left >= 3 * kLaneSizeButton;
}
// The meters' first row: under the switches.
int MeterTop(const RECT& r) { return TrackHeaderSwitchRect(r, 0).bottom + 4; }
// With room for the switches these end 34 below the header's top and the meters start at 38. Two
// rows of 4, the gap of 2 between them and one spare row make 11, so a header needs 49 rows to
// show meters.
bool HasRoomForMeters(const RECT& r) {
  return HasRoomForSwitches(r) && MeterTop(r) + 2 * kHeaderMeterHeight + 3 <= r.bottom;
}

// Indexed by switch number: 0 mute, 1 solo, 2 record. The letters and lit colours in
// DrawTrackHeader and the numbers returned by TrackHeaderSwitchAt use the same order, so they have
// to change together.
constexpr uint32_t kSwitchBits[3] = {kMixMuted, kMixSolo, kMixArmed};

// The flag words a header lays its meters out with: a track switched off
// plays nothing, and its meters are laid out but not shown. The bits the
// meters gather themselves (clip seen, fresh peak, monitored input) are
// kept over a new layout.
constexpr uint32_t kPlayingTrackMeterFlags = 18;
constexpr uint32_t kOffTrackMeterFlags = 16;
constexpr uint32_t kMeterKeptFlags = kMeterClipSeen | kMeterFresh | kMeterMonitored;

// A button without height was given no place by the layout and is skipped. When on, the frame
// colours swap, so the switch looks pressed in. The letter is centred on a 14 pixel text height: a
// button 20 high starts it 3 rows down.
void DrawSwitch(const ProjektInfo* project, HDC dc, const ViewButton& b, bool on, COLORREF lit, const char* letter) {
  if (b.height <= 0) return;
  const RECT s{b.x, b.y, b.x + b.width, b.y + b.height};
  FillRectWithColour(project, dc, s.left, s.top, s.right, s.bottom, on ? lit : kHeaderSwitchOff);
  Frame(dc, s, on ? 0x000000 : 0xFFFFFF, on ? 0xFFFFFF : 0x000000, project);
  DrawFittedText(project, dc, s.left + 3, s.top + (b.height - 14) / 2, letter, b.width, 0, on ? 0xFFFFFF : 0x000000, 0, -1);
}

// A slider: its groove and its knob at the value. A project without a
// length has nothing to mix yet: its sliders show no groove and no knob,
// though the knob keeps its place for the mouse.
void DrawSlider(const ProjektInfo* project, HDC dc, ViewButton& b, int32_t value) {
  if (b.height <= 0) return;
  PlaceSliderKnob(&b, value);
  if (project == nullptr || project->pi_Length <= 0) return;
  (void)DrawSkinSliderBackground(dc, RECT{b.x, b.y, b.x + b.width, b.y + b.height}, project);
  const RECT knob{b.knobLeft, b.y, b.knobRight, b.y + b.height};
  // A knob away from its default is painted lighter, so a changed volume or pan stands out.
  const bool moved = value != b.defaultValue;
  FillRectWithColour(project, dc, knob.left, knob.top, knob.right, knob.bottom, moved ? 0xE0E0E0 : 0xA0A0A0);
  Frame(dc, knob, 0xFFFFFF, 0x000000, project);
}

// A value field: its text in a sunken box.
// `colour` -1: the plain black text. `options` add to the fitting.
void DrawField(const ProjektInfo* project, HDC dc, const ViewButton& b, const std::string& text, int32_t colour = -1,
               int options = 0) {
  if (b.height <= 0) return;
  const RECT f{b.x, b.y, b.x + b.width, b.y + b.height};
  FillRectWithColour(project, dc, f.left, f.top, f.right, f.bottom, 0xF0F0F0);
  Frame(dc, f, 0x000000, 0xFFFFFF, project);
  // The test for -1 must come before the mask: masked, -1 would become 0xFFFFFF, white ink on a
  // nearly white field.
  const COLORREF ink = colour == -1 ? 0x000000 : static_cast<COLORREF>(colour) & 0xFFFFFF;
  DrawFittedText(project, dc, f.left + 3, f.top - 1, text.c_str(), b.width - 4, 0, ink, kFitEllipsis | options, -1);
}

// The controls beyond the title and the mute, solo and record switches,
// where the layout placed them.
void DrawHeaderControls(const ProjektInfo* project, HDC dc, const SampleInfo* t) {
  // The const is cast away because painting writes to these buttons: DrawSlider stores the knob's
  // new place in them, where the mouse code finds it.
  ViewButton* b = GetTrackHeaderButtons(const_cast<ProjektInfo*>(project), t);
  if (b == nullptr) return;
  DrawSwitch(project, dc, b[kHbLock], (t->si_MixFlags & kTrackStateLocked) != 0, kHeaderLocked, "L");
  DrawSwitch(project, dc, b[kHbVolumeEnvelope], (t->si_MixFlags & kTrackVolumeEnvelopeShown) != 0, kHeaderCurve, "V");
  DrawSwitch(project, dc, b[kHbPanEnvelope], (t->si_MixFlags & kTrackPanEnvelopeShown) != 0, kHeaderCurve, "P");
  DrawSwitch(project, dc, b[kHbStereoLink], (t->si_Flags & kTrackStereoLinked) != 0, kHeaderLinked, "=");
  DrawSlider(project, dc, b[kHbVolumeSlider], t->si_MixSettings.volume);
  DrawSlider(project, dc, b[kHbPanSlider], t->si_MixSettings.pan);
  DrawField(project, dc, b[kHbVolumeField], TrackVolumeText(t->si_MixSettings.volume, nullptr));
  DrawField(project, dc, b[kHbPanField], TrackPanText(t->si_MixSettings.pan, nullptr));
  DrawSwitch(project, dc, b[kHbInputSwitch], t->si_InputSwitch != 0, kHeaderArmed, "I");
  // The device labels ("1: Null input", "Out 1: Null output") keep their
  // number whole where the device's name has no room.
  DrawField(project, dc, b[kHbRecordDevice], TrackRecordLabel(t, b[kHbRecordDevice].width), -1, kFitLabelHead);
  // Starts as the plain-ink value, so the field stays black unless the label call puts another
  // colour here.
  int32_t outputColour = -1;
  const std::string output = TrackOutputLabel(t, b[kHbOutput].width, project, &outputColour);
  DrawField(project, dc, b[kHbOutput], output, outputColour, kFitLabelHead);
  // Passed as off every time: this button has no lit state.
  DrawSwitch(project, dc, b[kHbTrackType], false, kHeaderSwitchOff, "Type");
}

}  // namespace

bool HasTrackHeaders(const ProjektInfo* project) {
  return project != nullptr && project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0 &&
         (ProjectViewOptions(project) & kViewTrackHeaders) != 0;
}

// The width is read from the skin part's height member, not from its width.
int TrackHeaderWidth() { return GetViewSkinPart(kSkinTrackHeader).height; }

int TrackLaneInnerHeight(const ProjektInfo* project, int share) {
  int h = share - 2;
  // With separators, a share of 30 gives 24, 20 gives 16 and 8 gives 5. The limits are strict, so
  // 21 gives 15, one row less than 20 does. Very small shares would reach zero or below, which the
  // final max lifts to 1.
  if ((ProjectViewOptions(project) & kViewOptTrackSeparators) != 0) h = share > 20 ? share - 6 : share > 8 ? share - 4 : share - 3;
  return std::max(h, 1);
}

RECT TrackHeaderSwitchRect(const RECT& header, int which) {
  // The lane-size button has its own corner and is not a slot of the switch row. In a header from
  // (0, 0) to a right edge of 100 it covers x 83 to 95 and y 3 to 15.
  if (which == kHeaderLaneSize) {
    // At the top right, where a minimised lane's strip still shows it.
    const int right = header.right - 5;
    return RECT{right - kLaneSizeButton, header.top + 3, right, header.top + 3 + kLaneSizeButton};
  }
  return HeaderSwitchSlotRect(header, which);
}

bool HeaderHasSwitchRoom(const RECT& header) { return HasRoomForSwitches(header); }
bool HeaderHasLaneSizeRoom(const RECT& header) { return HasRoomForLaneSize(header); }
int HeaderMeterTop(const RECT& header) { return MeterTop(header); }

RECT HeaderSwitchSlotRect(const RECT& header, int slot) {
  // Slots are 18 pixels apart, so in a header starting at 0 the first three begin at 6, 24 and 42.
  const int left = header.left + 6 + slot * (kSwitchSize + 4);
  // The row sits 20 below the top, or moves up to stay 2 above the bottom. For a header from 100
  // to 120 that is min(120, 104) = 104. In one from 100 to 110 it would be 94, above the header,
  // so the next line holds it at 101 and the switch runs past the bottom; callers test for room
  // first.
  const int top = std::min(header.top + 20, header.bottom - kSwitchSize - 2);
  return RECT{left, std::max(top, header.top + 1), left + kSwitchSize, std::max(top, header.top + 1) + kSwitchSize};
}

void DrawTrackHeader(const ProjektInfo* project, HDC dc, const SampleInfo* track, int index, const RECT& r) {
  // Slivers under 4 pixels wide or 2 high are not painted.
  if (dc == nullptr || track == nullptr || r.right - r.left < 4 || r.bottom - r.top < 2) return;
  // The background is painted by the lane painter, which gets a mapping that covers just the
  // header. The context points to this local mapping, so it must not outlive the call.
  ViewMapping box{r.left, r.top, r.right - r.left, r.bottom - r.top, 1.0f, -1.0f, 0, 0};
  LaneDrawContext q;
  q.mapping = &box;
  q.backColour = kHeaderTop;
  q.gradientTop = kHeaderTop;
  q.gradientBottom = kHeaderBottom;
  q.waveColour = static_cast<COLORREF>(-1);
  q.sample = const_cast<SampleInfo*>(track);
  // The background alone: a header has no section to draw.
  q.backgroundOnly = true;
  DrawLaneContents(dc, project, q);
  Frame(dc, r, 0xFFFFFF, 0x000000, project);
  char title[160];
  // A name too long for the buffer is cut off, and the text is still terminated. Index 0 shows as
  // 1.
  std::snprintf(title, sizeof title, "%d %s", index + 1, track->si_TrackName);
  const bool laneSize = HasRoomForLaneSize(r);
  // The title ends 2 pixels short of the lane-size button, or 4 short of the header's edge where
  // the button does not fit.
  const int titleRight = laneSize ? TrackHeaderSwitchRect(r, kHeaderLaneSize).left - 2 : r.right - 4;
  DrawFittedText(project, dc, r.left + 4, r.top + 3, title, titleRight - r.left - 4, 0, 0x000000, 0, -1);
  if (laneSize) {
    // A bar at the bottom to minimise, a box to give the lane its room back.
    const RECT b = TrackHeaderSwitchRect(r, kHeaderLaneSize);
    const bool minimised = IsTrackMinimized(track);
    FillRectWithColour(project, dc, b.left, b.top, b.right, b.bottom, kHeaderSwitchOff);
    Frame(dc, b, 0xFFFFFF, 0x000000, project);
    if (minimised) {
      // A stock pen is used, so there is nothing to delete afterwards; only the old pen has to be
      // put back.
      HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
      const RECT box{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
      DrawViewLine(dc, box.left, box.top, box.right - 1, box.top, project);
      DrawViewLine(dc, box.right - 1, box.top, box.right - 1, box.bottom - 1, project);
      DrawViewLine(dc, box.right - 1, box.bottom - 1, box.left, box.bottom - 1, project);
      DrawViewLine(dc, box.left, box.bottom - 1, box.left, box.top, project);
      ::SelectObject(dc, old);
    } else {
      // The bar is two rows high and ends 3 above the button's bottom.
      FillRectWithColour(project, dc, b.left + 3, b.bottom - 5, b.right - 3, b.bottom - 3, 0x000000);
    }
  }
  // Leaving here also skips the meters and all further controls, so a low strip shows only its
  // title and, where it fits, the lane-size button.
  if (!HasRoomForSwitches(r)) return;
  static const char* const kLetters[3] = {"M", "S", "R"};
  const COLORREF lit[3] = {kHeaderMuted, kHeaderSolo, kHeaderArmed};
  for (int i = 0; i < 3; ++i) {
    const RECT s = TrackHeaderSwitchRect(r, i);
    // The state is read from the track's flags at each paint, so a change of flags needs a repaint
    // to be seen.
    const bool on = (track->si_MixFlags & kSwitchBits[i]) != 0;
    FillRectWithColour(project, dc, s.left, s.top, s.right, s.bottom, on ? lit[i] : kHeaderSwitchOff);
    Frame(dc, s, on ? 0x000000 : 0xFFFFFF, on ? 0xFFFFFF : 0x000000, project);
    DrawFittedText(project, dc, s.left + 3, s.top, kLetters[i], kSwitchSize, 0, on ? 0xFFFFFF : 0x000000, 0, -1);
  }
  if (PeakMeter* meters = TrackMeters(const_cast<SampleInfo*>(track), 0)) {
    for (int i = 0; i < 2; ++i) DrawPeakMeter(&meters[i], const_cast<ProjektInfo*>(project), dc);
  }
  DrawHeaderControls(project, dc, track);
}

// Gives each track's two meters a place, or hides them where the window or the header has no room.
// It can be run again at any time, since the bits the meters gather themselves survive it.
void PlaceTrackHeaderMeters(ProjektInfo* project, int left) {
  if (project == nullptr) return;
  const bool shown = HasTrackHeaders(project) && (ProjectViewOptions(project) & kViewMeters) != 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    PeakMeter* meters = TrackMeters(t, 0);
    if (meters == nullptr) continue;
    const ViewMapping& m = t->si_Views[0];
    const RECT r{left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
    const bool placed = shown && m.vm_Height > 1 && HasRoomForMeters(r);
    // A segment is a 48th of the width and one pixel more: the width
    // given keeps the last one inside the header.
    const int width = std::max((r.right - r.left - 12) / kMeterSegments - 1, 0) * kMeterSegments;
    const uint32_t flags = (t->si_MixFlags & kTrackOff) != 0 ? kOffTrackMeterFlags : kPlayingTrackMeterFlags;
    for (int i = 0; i < 2; ++i) {
      if (!placed) {
        // Only the shown bit goes. The old place and the gathered bits stay until the meter is
        // laid out again.
        meters[i].flags &= ~kMeterShown;
        continue;
      }
      // The second row starts 6 below the first: 4 for the bar and 2 for the gap. The kept bits
      // are taken from the old flags and joined to the new ones; without them each layout would
      // wipe a clip mark.
      LayoutPeakMeter(project, &meters[i], r.left + 6, MeterTop(r) + i * (kHeaderMeterHeight + 2), width,
                      kHeaderMeterHeight, flags | (meters[i].flags & kMeterKeptFlags));
    }
  }
}

void DrawTrackHeaders(ProjektInfo* project, HDC dc, int left) {
  if (!HasTrackHeaders(project) || dc == nullptr) return;
  // Without button groups these buttons are skipped, but the headers are still painted.
  if (ViewButtonGroups* g = GetViewButtons(project)) {
    for (ViewButton* b : {&g->muteIndicator, &g->soloIndicator, &g->busHiding}) (void)DrawViewButton(b, project, dc);
    for (int i = 0; i < 8; ++i) (void)DrawViewButton(&g->window[i], project, dc);
  }
  int i = 0;
  // The index advances for skipped tracks too, so a header's number is the track's place in the
  // list and not its place on screen.
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    const ViewMapping& m = t->si_Views[0];
    // A lane height of 1 or less marks a track that is not shown; the meter layout and the mouse
    // lookup use the same limit.
    if (m.vm_Height <= 1) continue;
    DrawTrackHeader(project, dc, t, i, RECT{left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height});
  }
  // The marker bar's, the grid's and the marker lock's buttons under the
  // column stand over the last header's bottom row.
  if (ViewButtonGroups* g = GetViewButtons(project)) {
    for (int entry : {2, 3, 6}) (void)DrawViewButton(&g->headerRow[entry], project, dc);
  }
}

int TrackHeaderSwitchAt(ProjektInfo* project, int left, int x, int y, int* trackIndex) {
  if (!HasTrackHeaders(project)) return -1;
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    const ViewMapping& m = t->si_Views[0];
    if (m.vm_Height <= 1) continue;
    const RECT header{left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
    // Tracks are told apart by row only. The column's left and right edges are not tested, as a
    // hit must lie inside a switch anyway.
    if (y < header.top || y >= header.bottom) continue;
    // Tested before the switch row's room check, since a minimised strip passes this test and
    // fails that one.
    if (HasRoomForLaneSize(header)) {
      const RECT s = TrackHeaderSwitchRect(header, kHeaderLaneSize);
      if (x >= s.left && x <= s.right && y >= s.top && y <= s.bottom) {
        if (trackIndex != nullptr) *trackIndex = i;
        return kHeaderLaneSize;
      }
    }
    if (!HasRoomForSwitches(header)) continue;
    for (int which = 0; which < 3; ++which) {
      const RECT s = TrackHeaderSwitchRect(header, which);
      // Including the far edges makes each switch one pixel larger than it is painted: slot 0
      // takes x from 6 to 20. Slot 1 starts at 24, so two switches never claim the same point.
      if (x >= s.left && x <= s.right && y >= s.top && y <= s.bottom) {
        if (trackIndex != nullptr) *trackIndex = i;
        return which;
      }
    }
  }
  // On a miss trackIndex is left as the caller set it, so it is only meaningful with a result of 0
  // or more.
  return -1;
}

bool ToggleTrackLaneSize(ProjektInfo* project, int trackIndex) {
  if (project == nullptr || trackIndex < 0) return false;
  SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // Walks the list link by link; an index past the last track ends at null and gives false.
  for (int i = 0; t != nullptr && i < trackIndex; ++i) t = ListNextAs(t);
  if (t == nullptr) return false;
  // The next layout pass shares the pane by the new lane states.
  (void)SetTrackMinimized(project, t, IsTrackMinimized(t) ? 0 : 1, 1);
  return true;
}

}  // namespace rx
