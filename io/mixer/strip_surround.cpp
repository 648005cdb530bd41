/*
 * Shows the panner's mode letter and source point on strips of surround tracks, in place of the
 * pan knob. BuildStripSurroundDisplay creates the control and fills it from the set-up,
 * ShowStripPanControls swaps display and knob when a track's routing changes, and
 * UpdateSurroundPanDisplays follows the playing position. The point comes from the installed
 * envelope reader or from the set-up's first source. Both conversions give the same 0..1
 * coordinates, so the update need not know which one was used.
 */
#include "io/mixer/strip_surround.h"

#include <cmath>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/copy_string.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_sections.h"

namespace rx {
namespace {

constexpr int kPanKnob = 201, kSurroundDisplay = 206;
constexpr int kGroupPan = 4, kGroupSurroundDisplay = 5;
constexpr double kSourceFieldWidth = 1000.0, kSourceFieldDepth = 666.0;
// A move smaller than this is not worth a redraw of the strip.
constexpr double kDisplayStep = 0.01;

// One reader serves all projects. While it is null, the displays follow the set-up's source.
SurroundEnvelopeReader g_envelopes = nullptr;


// The track is looked up at the moment of the click, so the control holds an index and not a track
// pointer.
void OpenPanner(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) (void)OpenSurroundPanner(p, t);
}

bool Visible(const SctrlControl* c) { return c && (c->sc_state & SCTRL_STATE_VISIBLE) != 0; }

// Where the display of the track stands now: the automation drives it
// unless the user is moving the source in an open panner.
SurroundDisplayPoint PointOf(ProjektInfo* p, SampleInfo* t, SurroundSetup* setup, int64_t position) {
  const bool automated = (setup->editFlags & kSurroundAutomated) != 0;
  // Both the open panel and the recording flag are needed; an open panner alone leaves the
  // automation in charge.
  const bool editing = setup->panelOpen != 0 && (setup->editFlags & kSurroundRecording) != 0;
  int32_t e1 = 0, e3 = 0;
  // A reader that returns false falls through to the stored source, and e1 and e3 go unused.
  if (automated && !editing && g_envelopes && g_envelopes(p, t, position, &e1, &e3))
    return SurroundDisplayFromEnvelopes(e1, e3);
  return SurroundDisplayFromSource(setup->sourceX[0], setup->sourceY[0]);
}

}  // namespace

// The field counts y down from the front while the display counts up, hence the 1.0 minus. Source
// (500, 333) gives the middle (0.5, 0.5), and y 0 gives 1.0, the top.
SurroundDisplayPoint SurroundDisplayFromSource(int32_t sourceX, int32_t sourceY) {
  return {sourceX / kSourceFieldWidth, 1.0 - sourceY / kSourceFieldDepth};
}

// Envelope 0 is the middle. Envelope 1 at 32768 gives x 0.0, the left edge, and at -32768 gives
// 1.0; envelope 3 at 32768 gives y 1.0.
SurroundDisplayPoint SurroundDisplayFromEnvelopes(int32_t envelope1, int32_t envelope3) {
  return {0.5 - envelope1 / 65536.0, 0.5 + envelope3 / 65536.0};
}

void SetSurroundEnvelopeReader(SurroundEnvelopeReader reader) { g_envelopes = reader; }

void BuildStripSurroundDisplay(SctrlGroup* strip, int index, SampleInfo* track) {
  if (!strip) return;
  SctrlControl* c = SctrlCreateControl(strip, SCTRL_SURROUND_PAN_DISPLAY, -100, -100, 10, 10);
  if (!c) return;
  SctrlSetId(c, kSurroundDisplay, index, 0);
  c->sc_group = kGroupSurroundDisplay;
  // A press does nothing: the display is a view; the panner is one right
  // click away.
  c->sc_on_context = OpenPanner;
  // Shown in the pan knob's place only for a track in surround.
  const bool surround = track && IsTrackSurround(nullptr, track) != 0;
  if (!surround) c->sc_state &= ~SCTRL_STATE_VISIBLE;
  // The knob can be hidden only if it was added to the strip before this call.
  if (SctrlControl* knob = SctrlFindControl(strip, kPanKnob, index, 0); knob && surround)
    knob->sc_state &= ~SCTRL_STATE_VISIBLE;
  auto* d = static_cast<SctrlPanDisplay*>(c);
  // No position is known here, so the point starts from the stored source;
  // UpdateSurroundPanDisplays brings in the automation later.
  if (SurroundSetup* setup = track ? GetTrackSurroundSetup(track) : nullptr) {
    const SurroundDisplayPoint at = SurroundDisplayFromSource(setup->sourceX[0], setup->sourceY[0]);
    d->sc_source_x[0] = at.x;
    d->sc_source_y[0] = at.y;
    CopyStringN(c->sc_text, GetPannerModeLetter(setup), kSctrlTextSize);
  }
}

int ShowStripPanControls(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !IsMixerProjectOpen(m)) return 0;
  int changed = 0;
  for (size_t i = 0; i < m->strips.size(); ++i) {
    SampleInfo* t = GetTrackByIndex(p, int(i));
    // There may be more strips than tracks; the first index without a track ends the walk.
    if (!t) break;
    SctrlGroup* strip = m->strips[i].get();
    const bool surround = IsTrackSurround(nullptr, t) != 0;
    SctrlControl* display = SctrlFindControl(strip, kSurroundDisplay, int(i), 0);
    SctrlControl* knob = SctrlFindControl(strip, kPanKnob, int(i), 0);
    // A strip is skipped only when both controls are right already: for a surround track, display
    // visible and knob hidden. A strip without a knob is judged by its display alone.
    if (Visible(display) == surround && (!knob || Visible(knob) != surround)) continue;
    // A move by 0, 0 serves only to show or hide the whole visual group.
    SctrlMoveControls(strip, 0, 0, surround ? 1 : 0, kGroupSurroundDisplay);
    SctrlMoveControls(strip, 0, 0, surround ? 0 : 1, kGroupPan);
    SctrlInvalidate(strip);
    ++changed;
  }
  return changed;
}

int UpdateSurroundPanDisplays(ProjektInfo* p, int64_t position) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !IsMixerProjectOpen(m)) return 0;
  int redrawn = 0;
  for (size_t i = 0; i < m->strips.size(); ++i) {
    SampleInfo* t = GetTrackByIndex(p, int(i));
    if (!t) break;
    if (IsTrackSurround(nullptr, t) == 0) continue;
    auto* d = static_cast<SctrlPanDisplay*>(SctrlFindControl(m->strips[i].get(), kSurroundDisplay, int(i), 0));
    SurroundSetup* setup = GetTrackSurroundSetup(t);
    // The kind is checked before any field of the pan display is read, as the cast above checks
    // nothing.
    if (!d || d->sc_kind != SCTRL_SURROUND_PAN_DISPLAY || !setup) continue;
    const char* letter = GetPannerModeLetter(setup);
    bool redraw = std::strncmp(d->sc_text, letter, kSctrlTextSize) != 0;
    if (redraw) CopyStringN(d->sc_text, letter, kSctrlTextSize);
    if (std::strcmp(letter, "X") == 0) {
      // Matrix mode has no place on the field.
      if (d->sc_source_x[0] >= 0.0) redraw = true;
      // The marker is negative, so the test above asks for a redraw only when a point was still
      // showing.
      d->sc_source_x[0] = d->sc_source_y[0] = kSurroundDisplayNoPoint;
    } else {
      const SurroundDisplayPoint at = PointOf(p, t, setup, position);
      // The stored point changes only with a redraw, so slow movement adds up: steps of 0.004
      // redraw at the third, when 0.012 is reached. On leaving matrix mode the marker lies far
      // from any point on the field, which forces a redraw.
      if (std::fabs(at.x - d->sc_source_x[0]) >= kDisplayStep || std::fabs(at.y - d->sc_source_y[0]) >= kDisplayStep) {
        d->sc_source_x[0] = at.x;
        d->sc_source_y[0] = at.y;
        redraw = true;
      }
    }
    if (!redraw) continue;
    SctrlInvalidate(d);
    ++redrawn;
  }
  return redrawn;
}

}  // namespace rx
