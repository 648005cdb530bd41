#include "io/mixer/strip_eq.h"

#include <cmath>
#include <cstdio>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_refresh.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_fx_dialog.h"
#include "io/mixer/strip_values.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

namespace {

constexpr int kSlotEq = 2;
constexpr uint32_t kMixEqBypassed = 0x400000;
constexpr int kGainKnob = 203, kFrequencyKnob = 208, kQKnob = 209, kEqButton = 274;



int32_t RateOf(const SctrlControl* c) {
  const ProjektInfo* p = c && c->sc_window ? c->sc_window->sw_project : nullptr;
  return p && p->pi_Rate > 0 ? p->pi_Rate : 44100;
}

// Whether the bands or the output gain are heard at all.
bool EqSounds(const ChannelEq& eq) {
  for (const EqBand& b : eq.bands)
    if (b.gain != 0.0f || (b.type & 0xFF) == 4 || (b.type & 0xFF) == 5) return true;
  return std::fabs(eq.outputGain) > 0.0001f;
}

bool SameBands(const ChannelEq& a, const ChannelEq& b) {
  for (int i = 0; i < 4; ++i) {
    const EqBand &x = a.bands[i], &y = b.bands[i];
    if (x.gain != y.gain || x.frequency != y.frequency || x.quality != y.quality || x.type != y.type) return false;
  }
  return true;
}

// The EQ's switch after a knob turn. The track's record may still hold the
// set before the turn (the mix takes the new one at its next block), so the
// question whether it sounds is asked of the new set.
void SwitchAfterTurn(ProjektInfo* p, SampleInfo* t, bool centred) {
  const ChannelEq latest = LatestTrackEq(t);
  if (!centred) (void)SwitchTrackFx(p, t, kSlotEq, kFxOn, nullptr);
  else if (!EqSounds(latest)) (void)SwitchTrackFx(p, t, kSlotEq, kFxOff, nullptr);
}

template <class Edit>
bool EditBand(ProjektInfo* p, SampleInfo* t, int band, Edit edit) {
  if (!p || !t || band < 0 || band > 3) return false;
  ChannelEq eq = LatestTrackEq(t);
  edit(eq.bands[band]);
  (void)PublishTrackEq(p, t, eq.bands);
  (void)MarkMixModified(p);
  return true;
}

// A knob's drag is one undo step, taken when the mouse lets go and the
// bands changed.
const SampleInfo* g_pressedTrack = nullptr;
ChannelEq g_pressedEq{};

void BeginEqGesture(ProjektInfo* p, const SampleInfo* t) {
  g_pressedTrack = t;
  g_pressedEq = LatestTrackEq(t);
  (void)HoldStateBefore(p);
}
void EqPressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  // The press moved the knob first: the gesture began there.
  if (g_pressedTrack == t) return;
  BeginEqGesture(p, t);
}
// A move without a press (the wheel, a step key, Home, a typed value, the
// value box) is a gesture of its own, begun by its change and taken by its
// release; a linked partner moved meanwhile finds the gesture taken.
void EqChanging(ProjektInfo* p, const SampleInfo* t) {
  if (!g_pressedTrack) BeginEqGesture(p, t);
}
void EqReleased(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  // A linked partner is released first and was never pressed: the
  // gesture's step waits for the knob the mouse held.
  if (g_pressedTrack != t) return;
  g_pressedTrack = nullptr;
  if (!SameBands(LatestTrackEq(t), g_pressedEq))
    (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void LightEqButton(ProjektInfo* p, int track, const SampleInfo* t);

void GainChanged(SctrlControl* c, ProjektInfo* p, int track, int column, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  EqChanging(p, t);
  (void)SetTrackEqGainFromKnob(p, t, column, SctrlSliderValueOr(c, value));
  LightEqButton(p, track, t);
}
void FrequencyChanged(SctrlControl* c, ProjektInfo* p, int track, int column, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  EqChanging(p, t);
  (void)SetTrackEqFrequencyFromKnob(p, t, column, SctrlSliderValueOr(c, value));
  LightEqButton(p, track, t);
}
void QChanged(SctrlControl* c, ProjektInfo* p, int track, int column, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  EqChanging(p, t);
  (void)SetTrackEqQFromKnob(p, t, column, SctrlSliderValueOr(c, value));
  LightEqButton(p, track, t);
}
void EqDialog(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  (void)OpenStripFxDialog(p, t, kSlotEq);
  if (ProjectMixer* m = GetProjectMixer(p); m && size_t(track) < m->strips.size())
    (void)RefreshStripEq(p, m->strips[size_t(track)].get(), track, t);
}

// The gain knob's value as its description names it.
double GainToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return EqGainPositionToDb(value); }
// A gain typed into the box is in dB, as the box shows it.
double GainFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return EqGainDbToPosition(value); }
// Frequency in Hz and Q as their boxes show them. Below the knob's bottom
// (10 Hz, Q 0.1) a typed value stands for no position: the inverses give 0
// there, which would set the bottom instead of ignoring it.
double FrequencyToDisplay(SctrlControl* c, ProjektInfo*, int, int, float value) {
  return EqFrequencyPositionToHz(value, RateOf(c));
}
double FrequencyFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) {
  return value >= 10.0f ? EqFrequencyHzToPosition(value) : -1.0;
}
double QToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return EqQPositionToQ(value); }
double QFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) {
  return value >= 0.1f ? EqQToPosition(value) : -1.0;
}

void FormatGain(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatEqGainValue(s->sc_value, c->sc_column, s->sc_value_text, sizeof s->sc_value_text);
}
void FormatFrequency(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatEqFrequencyValue(EqFrequencyPositionToHz(s->sc_value, RateOf(c)), s->sc_value_text, sizeof s->sc_value_text);
}
void FormatQ(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  std::snprintf(s->sc_value_text, sizeof s->sc_value_text, "%.1f", EqQPositionToQ(s->sc_value));
}

bool EqButtonLit(const SampleInfo* t) {
  const TrackMixSettings& m = t->si_MixSettings;
  if ((m.flags & kMixEqBypassed) == 0) return true;
  // A skin may keep the lamp lit over a flat, bypassed EQ.
  return (GetMixerLayout().options2 & kStripOptionEqLampStays) != 0 && !EqSounds(LatestTrackEq(t));
}

void LightEqButton(ProjektInfo* p, int track, const SampleInfo* t) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || size_t(track) >= m->strips.size()) return;
  SctrlControl* b = SctrlFindControl(m->strips[size_t(track)].get(), kEqButton, track, 0);
  const int lit = EqButtonLit(t) ? 1 : 0;
  if (!b || b->sc_variant == lit) return;
  b->sc_variant = lit;
  SctrlInvalidate(b);
}

SctrlSlider* Knob(SctrlGroup* strip, int id, int index, int column, double value, double def,
                  SctrlFormatRoutine format, SctrlCallback change) {
  SctrlControl* c = SctrlCreateControl(strip, SCTRL_KNOB, -100, -100, 10, 10);
  auto* s = SctrlAsSlider(c);
  if (!s) return nullptr;
  SctrlSetId(c, id, index, column);
  c->sc_group = 6;
  s->sc_value = value;
  s->sc_default = def;
  s->sc_format_value = format;
  if (id == kGainKnob) s->sc_to_display = GainToDisplay, s->sc_from_display = GainFromDisplay;
  else if (id == kFrequencyKnob) s->sc_to_display = FrequencyToDisplay, s->sc_from_display = FrequencyFromDisplay;
  else if (id == kQKnob) s->sc_to_display = QToDisplay, s->sc_from_display = QFromDisplay;
  c->sc_on_change = change;
  c->sc_on_press = EqPressed;
  c->sc_on_release = EqReleased;
  c->sc_on_context = EqDialog;
  SctrlSetValueBox(c, -7, 33, 30, 0xFFFFFFFFu);
  return s;
}

// The band defaults a knob's double click returns to.
EqBand DefaultBand(int band) {
  EqBand bands[4];
  InitEqBands(bands, 4);
  return bands[band];
}

}  // namespace

bool SetTrackEqGainFromKnob(ProjektInfo* p, SampleInfo* t, int band, double position) {
  const bool done = EditBand(p, t, band, [&](EqBand& b) { b.gain = float(EqGainPositionToDb(position)); });
  if (done) SwitchAfterTurn(p, t, position == 0.5);
  return done;
}

bool SetTrackEqFrequencyFromKnob(ProjektInfo* p, SampleInfo* t, int band, double position) {
  const int32_t rate = p && p->pi_Rate > 0 ? p->pi_Rate : 44100;
  const bool done =
      EditBand(p, t, band, [&](EqBand& b) { b.frequency = float(EqFrequencyPositionToHz(position, rate)); });
  if (done) (void)SwitchTrackFx(p, t, kSlotEq, kFxOnIfConfigured, nullptr);
  return done;
}

bool SetTrackEqQFromKnob(ProjektInfo* p, SampleInfo* t, int band, double position) {
  const bool done = EditBand(p, t, band, [&](EqBand& b) { b.quality = float(EqQPositionToQ(position)); });
  if (done) (void)SwitchTrackFx(p, t, kSlotEq, kFxOnIfConfigured, nullptr);
  return done;
}

void BuildStripEqKnobs(ProjektInfo*, SctrlGroup* strip, int index, const SampleInfo* t) {
  if (!strip) return;
  const uint32_t options = GetMixerLayout().options2;
  const ChannelEq eq = t ? LatestTrackEq(t) : ChannelEq{};
  for (int band : kStripEqColumns)
    (void)Knob(strip, kGainKnob, index, band, t ? EqGainKnobPosition(eq.bands[band].gain) : 0.5, 0.5, FormatGain,
               GainChanged);
  if (options & kLayoutEqFreqKnob)
    for (int band : kStripEqColumns)
      (void)Knob(strip, kFrequencyKnob, index, band, EqFrequencyKnobPosition(t ? eq.bands[band].frequency : 0),
                 EqFrequencyKnobPosition(DefaultBand(band).frequency), FormatFrequency, FrequencyChanged);
  if (options & kLayoutEqQKnob)
    for (int band : kStripEqColumns)
      (void)Knob(strip, kQKnob, index, band, EqQualityKnobPosition(t ? eq.bands[band].quality : 0),
                 EqQualityKnobPosition(DefaultBand(band).quality), FormatQ, QChanged);
}

int RefreshStripEq(ProjektInfo* p, SctrlGroup* strip, int index, const SampleInfo* t) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !strip || !t) return 0;
  const ChannelEq eq = LatestTrackEq(t);
  int moved = 0;
  auto knob = [&](int id, int band, double wanted) {
    SctrlSlider* s = SctrlAsSlider(SctrlFindControl(strip, id, index, band));
    if (!s || m->window.sw_capture == s || !EqKnobNeedsUpdate(s->sc_value, wanted)) return;
    s->sc_value = wanted;
    SctrlInvalidate(s);
    ++moved;
  };
  for (int band = 0; band < 4; ++band) {
    const EqBand& b = eq.bands[band];
    knob(kGainKnob, band, EqGainKnobPosition(b.gain));
    knob(kFrequencyKnob, band, EqFrequencyKnobPosition(b.frequency));
    knob(kQKnob, band, EqQualityKnobPosition(b.quality));
  }
  if (SctrlControl* b = SctrlFindControl(strip, kEqButton, index, 0); b && b->sc_variant != (EqButtonLit(t) ? 1 : 0)) {
    b->sc_variant = EqButtonLit(t) ? 1 : 0;
    SctrlInvalidate(b);
    ++moved;
  }
  return moved;
}

}  // namespace rx
