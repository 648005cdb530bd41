/*
 * Knob turns on a channel strip become changes to the track's ratio, distortion and delay settings
 * here, and settings changed elsewhere are brought back to the knobs. Knob creates each control
 * and gives it shared press, release and right-click handlers plus a change handler for its kind.
 * A change first makes sure a gesture is open, then calls the matching setter, then lights the
 * effect's button. All strips share one open gesture, kept in g_pressedTrack and g_pressed; the
 * release compares the track with it and records an undo step only when a value differs.
 */
#include "io/mixer/strip_dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/dynamics_edit.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_fx_dialog.h"
#include "io/mixer/strip_values.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

namespace {

constexpr int kSlotDynamics = 4, kSlotDistortion = 69, kSlotDelay = 39;
constexpr int kRatioKnob = 205, kDistortionKnob = 197, kDelayKnob = 204;
// The skin's second ratio and delay knobs set what the first ones do.
constexpr int kSecondRatioKnob = 199, kSecondDelayKnob = 198;
constexpr int kDynamicsButton = 275, kDistortionButton = 281, kDelayButton = 276;


// The fallback keeps a missing project, or a rate of zero or less, from reaching PutDynamicsState,
// which is given the rate with each edit.
int32_t RateOf(const ProjektInfo* p) { return p && p->pi_Rate > 0 ? p->pi_Rate : 44100; }


// What a drag of one of these knobs may change.
struct Values {
  float ratio;
  // dry is kept beside wet because a delay turn writes both words when the dry level is linked.
  int32_t distortion, wet, dry;
  // The comparison is exact, floats included: a knob dragged away and brought back to the very
  // same value leaves no undo step.
  bool operator==(const Values&) const = default;
};
Values ValuesOf(const SampleInfo* t) {
  const TrackMixSettings& m = t->si_MixSettings;
  return Values{m.dynamics.Ratio, m.dynamics.Distortion, m.echo.wet, m.echo.dry};
}

// Null between gestures. Only the address is compared, to tell the track being edited from a
// linked partner.
const SampleInfo* g_pressedTrack = nullptr;
Values g_pressed{};

// Has to run ahead of the setter. Called after it, the release would compare the new values with
// themselves and record nothing.
void Begin(ProjektInfo* p, const SampleInfo* t) {
  g_pressedTrack = t;
  g_pressed = ValuesOf(t);
  (void)HoldStateBefore(p);
}
void Pressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  // The press moved the knob first: the gesture began there.
  if (g_pressedTrack == t) return;
  // Reached when the press itself moved nothing on this track; the later Changing calls then find
  // the gesture open and keep these starting values.
  Begin(p, t);
}
// A move without a press (the wheel, a step key, Home, a typed value, the
// value box) is a gesture of its own, begun by its change and taken by its
// release; a linked partner moved meanwhile finds the gesture taken.
void Changing(ProjektInfo* p, const SampleInfo* t) {
  if (!g_pressedTrack) Begin(p, t);
}
void Released(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  // A linked partner is released first and was never pressed.
  if (g_pressedTrack != t) return;
  // Cleared before the comparison so that a gesture without a change ends too; left open, it would
  // lend its old starting values to the next wheel move.
  g_pressedTrack = nullptr;
  if (!(ValuesOf(t) == g_pressed))
    (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void Light(ProjektInfo* p, int track, int id, int slot) {
  ProjectMixer* m = GetProjectMixer(p);
  SampleInfo* t = GetTrackByIndex(p, track);
  // A negative index becomes a huge size_t, so the one comparison covers both ends of the range.
  if (!m || !t || size_t(track) >= m->strips.size()) return;
  SctrlControl* b = SctrlFindControl(m->strips[size_t(track)].get(), id, track, 0);
  // The lamp follows the effect's switch, not the knob: a ratio turned back to position 0 leaves
  // the effect on and the button lit.
  const int lit = SwitchTrackFx(p, t, slot, kFxQueryOn, nullptr) > 0 ? 1 : 0;
  if (!b || b->sc_variant == lit) return;
  b->sc_variant = lit;
  SctrlInvalidate(b);
}

void RatioChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  // The order matters: the gesture notes the old ratio before the setter overwrites it, and the
  // button comes last because the setter may have switched the effect on. The distortion and delay
  // handlers keep the same order.
  Changing(p, t);
  (void)SetTrackDynamicsRatioFromKnob(p, t, SctrlSliderValueOr(c, value));
  Light(p, track, kDynamicsButton, kSlotDynamics);
}
void DistortionChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  Changing(p, t);
  (void)SetTrackDistortionFromKnob(p, t, SctrlSliderValueOr(c, value));
  Light(p, track, kDistortionButton, kSlotDistortion);
}
void DelayChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  Changing(p, t);
  (void)SetTrackDelayLevelFromKnob(p, t, SctrlSliderValueOr(c, value));
  Light(p, track, kDelayButton, kSlotDelay);
}

// Any id that is neither a ratio knob nor the distortion knob counts as a delay knob, which covers
// both 204 and 198.
int SlotOfKnob(int id) {
  if (id == kRatioKnob || id == kSecondRatioKnob) return kSlotDynamics;
  return id == kDistortionKnob ? kSlotDistortion : kSlotDelay;
}
// A right click opens the effect's dialog, as its button's does.
void OpenDialog(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t || !c) return;
  (void)OpenStripFxDialog(p, t, SlotOfKnob(c->sc_id));
  (void)RefreshMixerFaders(p);
}

void FormatRatio(SctrlControl* c) {
  // The unchecked cast holds because Knob installs this routine only on a control that
  // SctrlAsSlider accepted; the same goes for the two below.
  auto* s = static_cast<SctrlSlider*>(c);
  FormatDynamicsValue(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}
void FormatDistortion(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatDistortionValue(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}
void FormatDelay(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatDelayValue(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}

// The boxes show the ratio, the distortion amount and the delay percent;
// a value typed into one is in those units.
double RatioToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return DynamicsPositionToRatio(value); }
double RatioFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return DynamicsRatioToPosition(value); }
// Position 0.5 shows 0, 0.75 shows 50 and 0 shows -100.
double DistortionToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return value * 200.0 - 100.0; }
double DistortionFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) {
  return DistortionAmountToPosition(value);
}
double DelayToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return value * 100.0; }
double DelayFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return DelayPercentToPosition(value); }

// Ratio 6 gives (6 - 1) / 10 = 0.5; ratios above 11 stop at 1.0, so the knob stays on its scale.
double RatioPosition(const SampleInfo* t) { return std::clamp((t->si_MixSettings.dynamics.Ratio - 1.0) / 10.0, 0.0, 1.0); }
double DistortionPosition(const SampleInfo* t) {
  // An amount of -40 gives 60 / 200 = 0.3.
  return std::clamp((t->si_MixSettings.dynamics.Distortion + 100.0) / 200.0, 0.0, 1.0);
}
// Reads wet alone, so the position is the same whether or not the dry level is linked.
double DelayPosition(const SampleInfo* t) { return std::clamp(t->si_MixSettings.echo.wet / 32767.0, 0.0, 1.0); }

void Knob(SctrlGroup* strip, int id, int index, double value, double def, SctrlFormatRoutine format,
          SctrlCallback change) {
  SctrlControl* c = SctrlCreateControl(strip, SCTRL_KNOB, -100, -100, 10, 10);
  auto* s = SctrlAsSlider(c);
  if (!s) return;
  SctrlSetId(c, id, index, 0);
  c->sc_group = 2;
  s->sc_value = value;
  s->sc_default = def;
  s->sc_format_value = format;
  // The id picks the units of the value box. A knob with a new id would fall through to the
  // delay's percent, so it needs its own branch.
  if (id == kRatioKnob || id == kSecondRatioKnob) {
    s->sc_to_display = RatioToDisplay, s->sc_from_display = RatioFromDisplay;
  } else if (id == kDistortionKnob) {
    s->sc_to_display = DistortionToDisplay, s->sc_from_display = DistortionFromDisplay;
  } else {
    s->sc_to_display = DelayToDisplay, s->sc_from_display = DelayFromDisplay;
  }
  c->sc_on_change = change;
  c->sc_on_press = Pressed;
  c->sc_on_release = Released;
  c->sc_on_context = OpenDialog;
  SctrlSetValueBox(c, -7, 33, 30, 0xFFFFFFFFu);
}

}  // namespace

bool SetTrackDynamicsRatioFromKnob(ProjektInfo* p, SampleInfo* t, double position) {
  if (!p || !t) return false;
  // A copy of the whole record is edited and handed over in one piece, so the other dynamics
  // values go along as they were.
  DynamicsState values = t->si_MixSettings.dynamics;
  values.Ratio = float(DynamicsPositionToRatio(position));
  PutDynamicsState(&t->si_MixSettings.dynamics, nullptr, values, RateOf(p));
  // Position 0 stores ratio 1 but leaves the switch alone: this knob turns the effect on, never
  // off. The ratio is stored first, so the effect comes on with the new value.
  if (position != 0.0) (void)SwitchTrackFx(p, t, kSlotDynamics, kFxOn, nullptr);
  (void)MarkMixModified(p);
  return true;
}

bool SetTrackDistortionFromKnob(ProjektInfo* p, SampleInfo* t, double position) {
  if (!p || !t) return false;
  DynamicsState values = t->si_MixSettings.dynamics;
  values.Distortion = DistortionPositionToAmount(position);
  PutDynamicsState(&t->si_MixSettings.dynamics, nullptr, values, RateOf(p));
  // The resting place is the centre, amount 0. Position 0.0 means amount -100 and does switch the
  // distortion on.
  if (position != 0.5) (void)SwitchTrackFx(p, t, kSlotDistortion, kFxOn, nullptr);
  (void)MarkMixModified(p);
  return true;
}

bool SetTrackDelayLevelFromKnob(ProjektInfo* p, SampleInfo* t, double position) {
  if (!p || !t) return false;
  EchoSettings& e = t->si_MixSettings.echo;
  // Both words are truncated: position 0.25 gives wet 8191 (from 8191.75) and a linked dry of
  // 24575 (from 24575.25), so their sum can be one short of 32767. Without the link flag dry keeps
  // its value.
  e.wet = int32_t(position * 32767.0);
  if (e.flags & kEchoDryLinked) e.dry = int32_t((1.0 - position) * 32767.0);
  if (position != 0.0) (void)SwitchTrackFx(p, t, kSlotDelay, kFxOn, nullptr);
  (void)MarkMixModified(p);
  return true;
}

void BuildStripDynamicsKnobs(ProjektInfo*, SctrlGroup* strip, int index, const SampleInfo* t) {
  if (!strip) return;
  // Without a track each knob starts at the resting position that is also its default.
  Knob(strip, kRatioKnob, index, t ? RatioPosition(t) : 0.0, 0.0, FormatRatio, RatioChanged);
  Knob(strip, kDistortionKnob, index, t ? DistortionPosition(t) : 0.5, 0.5, FormatDistortion, DistortionChanged);
  Knob(strip, kDelayKnob, index, t ? DelayPosition(t) : 0.0, 0.0, FormatDelay, DelayChanged);
  // The second knobs share start values and handlers with the first ones but have ids of their
  // own, so a refresh can find and move both.
  const uint32_t options = GetMixerLayout().options2;
  if (options & kLayoutDynThreshKnob)
    Knob(strip, kSecondRatioKnob, index, t ? RatioPosition(t) : 0.0, 0.0, FormatRatio, RatioChanged);
  if (options & kLayoutDelayLenKnob)
    Knob(strip, kSecondDelayKnob, index, t ? DelayPosition(t) : 0.0, 0.0, FormatDelay, DelayChanged);
}

int RefreshStripDynamics(ProjektInfo* p, SctrlGroup* strip, int index, SampleInfo* t) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !strip || !t) return 0;
  int moved = 0;
  auto knob = [&](int id, double wanted) {
    SctrlSlider* s = SctrlAsSlider(SctrlFindControl(strip, id, index, 0));
    // A held knob is passed over, or it would be pulled to the stored, truncated value under the
    // mouse: distortion at 0.753 is stored as amount 50, which stands for 0.75. The first refresh
    // after the release moves it there. The tolerance keeps tiny float differences from causing a
    // redraw.
    if (!s || m->window.sw_capture == s || std::fabs(s->sc_value - wanted) < 1e-6) return;
    s->sc_value = wanted;
    SctrlInvalidate(s);
    ++moved;
  };
  knob(kRatioKnob, RatioPosition(t));
  knob(kDistortionKnob, DistortionPosition(t));
  knob(kDelayKnob, DelayPosition(t));
  // These two exist only under their layout options; when the lookup finds none, the lambda
  // returns without counting.
  knob(kSecondRatioKnob, RatioPosition(t));
  knob(kSecondDelayKnob, DelayPosition(t));
  for (auto [id, slot] : {std::pair{kDynamicsButton, kSlotDynamics}, std::pair{kDistortionButton, kSlotDistortion},
                          std::pair{kDelayButton, kSlotDelay}}) {
    SctrlControl* b = SctrlFindControl(strip, id, index, 0);
    const int lit = SwitchTrackFx(p, t, slot, kFxQueryOn, nullptr) > 0 ? 1 : 0;
    if (!b || b->sc_variant == lit) continue;
    b->sc_variant = lit;
    SctrlInvalidate(b);
    ++moved;
  }
  return moved;
}

}  // namespace rx
