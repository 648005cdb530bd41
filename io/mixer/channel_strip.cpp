#include "io/mixer/channel_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/track_state.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_phase.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/master_eq_controls.h"
#include "io/mixer/master_module_controls.h"
#include "io/mixer/master_output_controls.h"
#include "io/mixer/master_plugin_controls.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_dynamics.h"
#include "io/mixer/strip_eq.h"
#include "io/mixer/strip_fx_dialog.h"
#include "io/mixer/strip_plugin_slots.h"
#include "io/mixer/strip_surround.h"
#include "io/mixer/strip_values.h"
#include "io/mixer/track_switches.h"
#include "io/sctrl/copy_string.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

// Effect slots of a track's chain that the strip's buttons switch and open.
constexpr int kSlotEq = 2, kSlotDynamics = 4, kSlotDistortion = 69, kSlotDelay = 39, kSlotPluginsPre = 70;
constexpr uint32_t kMixEqBypassed = 0x400000, kMixPluginsOn = 0x800;
constexpr int kEffectRackTrackPage = 3;

StripMenuHook g_menuHook = nullptr;



// A knob's drag over one word of the track's mix settings (the pan, the
// gain) is one undo step, taken when the mouse lets go and the word
// changed. A move without a press (the wheel, Home, a step key) is a
// gesture of its own, begun by its change; a linked partner moved
// meanwhile finds the gesture taken, and is released first.
struct WordGesture {
  const SampleInfo* track = nullptr;
  int32_t word = 0;
};
WordGesture g_panGesture, g_gainGesture;

void BeginWordGesture(WordGesture* g, ProjektInfo* p, const SampleInfo* t, int32_t word) {
  g->track = t;
  g->word = word;
  (void)HoldStateBefore(p);
}
void EndWordGesture(WordGesture* g, ProjektInfo* p, const SampleInfo* t, int32_t word) {
  if (g->track != t) return;
  g->track = nullptr;
  if (word != g->word) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void PanChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  const int32_t word = PanPositionToWord(SctrlSliderValueOr(c, value));
  if (t->si_MixSettings.pan == word) return;
  if (!g_panGesture.track) BeginWordGesture(&g_panGesture, p, t, t->si_MixSettings.pan);
  t->si_MixSettings.pan = word;
  (void)MarkMixModified(p);
}
void PanPressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) BeginWordGesture(&g_panGesture, p, t, t->si_MixSettings.pan);
}
void PanReleased(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) EndWordGesture(&g_panGesture, p, t, t->si_MixSettings.pan);
}
// A right click on the pan knob opens the track's surround panner, as one
// on the surround display does.
void PanContext(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) (void)OpenSurroundPanner(p, t);
}
void FormatPan(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatPanValue(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}

void GainChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  const int32_t word = DbToVolumeWord(GainPositionToDb(SctrlSliderValueOr(c, value)));
  if (t->si_MixSettings.gain == word) return;
  if (!g_gainGesture.track) BeginWordGesture(&g_gainGesture, p, t, t->si_MixSettings.gain);
  t->si_MixSettings.gain = word;
  (void)MarkMixModified(p);
}
void GainPressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) BeginWordGesture(&g_gainGesture, p, t, t->si_MixSettings.gain);
}
void GainReleased(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (SampleInfo* t = MixerStripTrack(p, track)) EndWordGesture(&g_gainGesture, p, t, t->si_MixSettings.gain);
}
void FormatGain(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  std::snprintf(s->sc_value_text, sizeof s->sc_value_text, "%.1f", GainPositionToDb(s->sc_value));
}

// The knobs' values as their descriptions name them, in the units of the
// strip's displays.
double PanToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return PanPositionToDisplay(value); }
double GainToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return GainPositionToDb(value); }
double AuxToDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return AuxPositionToDb(value); }
// Typed values are in the units the box shows, not knob positions.
double PanFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return PanDisplayToPosition(value); }
double GainFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return GainDbToPosition(value); }
double AuxFromDisplay(SctrlControl*, ProjektInfo*, int, int, float value) { return AuxDbToPosition(value); }

void FormatAux(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatAuxValue(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}
void AuxButton(SctrlControl* c, ProjektInfo* p, int track, int column, float value) {
  OnAuxSendButton(c, p, track, column, value);
}

// The effect buttons: a press switches the slot, a right click opens its
// dialog (switched on first). Each press is one undo step. The EQ
// button's press that begins a drag is put back by its drop (EqDropped),
// which then withdraws the press's step: kept, it would bring back a
// switch the user never saw.
struct EqPress {
  const ProjektInfo* project = nullptr;
  const SctrlControl* button = nullptr;
  const ProjektInfo* step = nullptr;  // the snapshot the press took
};
EqPress g_eqPress;
int SlotOfButton(int id) {
  switch (id) {
    case 274: return kSlotEq;
    case 275: return kSlotDynamics;
    case 281: return kSlotDistortion;
    case 276: return kSlotDelay;
    case 303: return kSlotPluginsPre;
    default: return -1;
  }
}
void FxButton(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t || !c) return;
  const bool on = value >= 0.5f;
  (void)HoldStateBefore(p);
  if (c->sc_id == 274) {
    // The EQ runs unless bypassed: the button lit is the EQ heard.
    if (on) t->si_MixSettings.flags &= ~kMixEqBypassed;
    else t->si_MixSettings.flags |= kMixEqBypassed;
    if (on) (void)SwitchTrackFx(p, t, kSlotEq, kFxOn, nullptr);
  } else if (c->sc_id == 303) {
    if (on) t->si_MixSettings.flags |= kMixPluginsOn;
    else t->si_MixSettings.flags &= ~kMixPluginsOn;
  } else {
    (void)SwitchTrackFx(p, t, SlotOfButton(c->sc_id), on ? kFxOn : kFxOff, nullptr);
  }
  (void)MarkMixModified(p);
  const bool recorded = RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
  if (c->sc_id == 274) g_eqPress = {p, c, recorded ? GetUndoSnapshotAt(p, 0) : nullptr};
}
void FxDialog(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t || !c) return;
  const int slot = SlotOfButton(c->sc_id);
  if (slot < 0) return;
  (void)OpenStripFxDialog(p, t, slot);
  if (c->sc_id == 303) t->si_MixSettings.flags |= kMixPluginsOn;
  (void)RefreshStripControls(p);
}
void RackButton(SctrlControl*, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t) return;
  (void)OpenEffectRack(p, t, nullptr, false, kEffectRackTrackPage, nullptr);
  UpdateTrackFxIndicator(p, t);
}

// The name: the in-place edit commits with 1000; a second click on the
// same name opens the edit; a first one makes the track current.
const SampleInfo* g_lastNameTrack = nullptr;
void NameChanged(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t || !c) return;
  if (value == 1000.0f) {
    CopyStringN(t->si_TrackName, c->sc_text, 128);
    if (GetMixerShellHooks().redrawProject) GetMixerShellHooks().redrawProject(p);
    (void)MarkMixModified(p);
    SctrlInvalidate(c);
    return;
  }
  if (g_lastNameTrack == t) {
    g_lastNameTrack = nullptr;
    (void)BeginInPlaceEdit(c);
    return;
  }
  g_lastNameTrack = t;
  MixerSelectCurrentTrack(p, track);
}
void NameContext(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (MixerStripTrack(p, track) && GetMixerShellHooks().showTrackInfo) GetMixerShellHooks().showTrackInfo(p, track);
}
void NumberPressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  if (MixerStripTrack(p, track)) MixerSelectCurrentTrack(p, track);
}
void MenuButton(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  if (!MixerStripTrack(p, track) || !c) return;
  MixerSelectCurrentTrack(p, track);
  if (g_menuHook) g_menuHook(p, track, c->sc_id);
}
// The strips' Mon lamps from the tracks' switches; how many changed.
int UpdateMonitorLamps(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  int changed = 0;
  for (size_t i = 0; m && i < m->strips.size(); ++i) {
    const SampleInfo* t = GetTrackByIndex(p, int(i));
    SctrlControl* b = SctrlFindControl(m->strips[i].get(), 285, int(i), 0);
    if (!t || !b || b->sc_variant == (t->si_InputSwitch != 0 ? 1 : 0)) continue;
    b->sc_variant = t->si_InputSwitch != 0 ? 1 : 0;
    SctrlInvalidate(b);
    ++changed;
  }
  return changed;
}
void RecordArm(SctrlControl*, ProjektInfo* p, int track, int, float value) {
  if (!MixerStripTrack(p, track)) return;
  const MixerShellHooks& h = GetMixerShellHooks();
  const bool exclusive = IsExclusiveStripClick(SctrlEventKeys());
  const int state = value >= 0.5f ? 1 : 0;
  auto arm = [&](int index, int on) {
    if (h.switchRecordArm) (void)h.switchRecordArm(p, index, exclusive, on);
    else (void)SetTrackRecordArm(p, index, on);
  };
  // An exclusive click arms this track alone, as the other switches' do.
  if (exclusive && state == 1) {
    int index = 0;
    for (auto* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++index)
      if (index != track && (t->si_MixFlags & kTrackArmed) != 0) arm(index, 0);
  }
  arm(track, state);
  ProjectMixer* m = GetProjectMixer(p);
  for (size_t i = 0; m && i < m->strips.size(); ++i) {
    const SampleInfo* t = GetTrackByIndex(p, int(i));
    SctrlControl* b = SctrlFindControl(m->strips[i].get(), 279, int(i), 0);
    if (!t || !b || b->sc_variant == ((t->si_MixFlags & kTrackArmed) ? 1 : 0)) continue;
    b->sc_variant = (t->si_MixFlags & kTrackArmed) ? 1 : 0;
    SctrlInvalidate(b);
  }
  (void)MarkMixModified(p);
}

// The monitoring switch: an armed track with it on is heard from its input
// while the inputs run. An exclusive click monitors this track alone.
// Each click is one undo step; the track headers show the same switch
// ("I"), so they are redrawn with the lamps.
void MonitorButton(SctrlControl*, ProjektInfo* p, int track, int, float value) {
  if (!MixerStripTrack(p, track)) return;
  (void)HoldStateBefore(p);
  (void)SetTrackMonitoring(p, track, IsExclusiveStripClick(SctrlEventKeys()), value >= 0.5f ? 1 : 0);
  UpdateMonitorLamps(p);
  const MixerShellHooks& h = GetMixerShellHooks();
  if (h.redrawProject) h.redrawProject(p);
  (void)MarkMixModified(p);
  (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// The phase button turns the track's signal round (a surround track's in
// its panner); each press is one undo step. A right click opens the
// panner, as on the pan knob.
void PhaseButton(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  SampleInfo* t = MixerStripTrack(p, track);
  if (!t || !c) return;
  (void)HoldStateBefore(p);
  const int inverted = SwitchSurroundPhaseInvert(p, t, kPhaseToggle);
  if (c->sc_variant != inverted) {
    c->sc_variant = inverted;
    SctrlInvalidate(c);
  }
  (void)MarkMixModified(p);
  (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// The clip button lights while a meter of the track has clipped (the meter
// timer sets it); a press puts out the light and resets both meters with
// their hold marks, lit or not.
void ClipButton(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  if (!MixerStripTrack(p, track) || !c) return;
  if (MixerMeterSet* set = GetMixerMeterSet(p, false)) (void)ResetTrackMeters(*set, track);
  c->sc_variant = 0;
  SctrlInvalidate(c);
}

// A press on a strip's meter, or on its meter-type button, resets the
// peak holds of every meter of the console (their levels and clips too).
void MeterPressed(SctrlControl*, ProjektInfo* p, int track, int, float) {
  ProjectMixer* m = GetProjectMixer(p);
  MixerMeterSet* set = GetMixerMeterSet(p, false);
  if (!m || !set || !MixerStripTrack(p, track)) return;
  ResetMixerMeters(*set, true);
  SctrlInvalidate(&m->window);
}

// The EQ button dragged onto another strip's EQ button or gain knob gives
// that track the same EQ: its four bands and its bypass. One undo step.
void EqDropped(SctrlControl* c, ProjektInfo* p, int track, int, float) {
  ProjectMixer* m = GetProjectMixer(p);
  SampleInfo* from = MixerStripTrack(p, track);
  SctrlControl* onto = m ? m->window.sw_hot : nullptr;
  if (!from || !c || !onto || onto == c) return;
  // The press that began the drag switched the source's EQ: a drag is no
  // press, so the switch goes back, wherever it ends, and so does its step.
  if (SctrlButton* b = SctrlAsButton(c); b && b->sc_variant != b->sc_saved_variant) {
    b->sc_variant = b->sc_saved_variant;
    if (b->sc_variant) from->si_MixSettings.flags &= ~kMixEqBypassed;
    else from->si_MixSettings.flags |= kMixEqBypassed;
    SctrlInvalidate(b);
    if (g_eqPress.project == p && g_eqPress.button == c) (void)WithdrawArrangementStep(p, g_eqPress.step);
  }
  g_eqPress = {};
  if (onto->sc_id != 274 && onto->sc_id != 203) return;
  SampleInfo* to = MixerStripTrack(p, onto->sc_track);
  if (!to || to == from || size_t(onto->sc_track) >= m->strips.size()) return;
  (void)HoldStateBefore(p);
  const ChannelEq eq = LatestTrackEq(from);
  (void)PublishTrackEq(p, to, eq.bands);
  to->si_MixSettings.flags =
      (to->si_MixSettings.flags & ~kMixEqBypassed) | (from->si_MixSettings.flags & kMixEqBypassed);
  (void)RefreshStripEq(p, m->strips[size_t(onto->sc_track)].get(), onto->sc_track, to);
  (void)MarkMixModified(p);
  (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

SctrlControl* Make(SctrlGroup* strip, int kind, int id, int index, int column, int group) {
  SctrlControl* c = SctrlCreateControl(strip, kind, -100, -100, 10, 10);
  if (!c) return nullptr;
  SctrlSetId(c, id, index, column);
  c->sc_group = group;
  return c;
}

SctrlSlider* Knob(SctrlGroup* strip, int id, int index, int column, int group, double value, double def,
                  SctrlFormatRoutine format, SctrlCallback change) {
  SctrlControl* c = Make(strip, SCTRL_KNOB, id, index, column, group);
  auto* s = SctrlAsSlider(c);
  if (!s) return nullptr;
  s->sc_value = value;
  s->sc_default = def;
  s->sc_format_value = format;
  if (id == 201) s->sc_to_display = PanToDisplay, s->sc_from_display = PanFromDisplay;
  else if (id == 207) s->sc_to_display = GainToDisplay, s->sc_from_display = GainFromDisplay;
  else if (id == 202) s->sc_to_display = AuxToDisplay, s->sc_from_display = AuxFromDisplay;
  c->sc_on_change = change;
  SctrlSetValueBox(c, -7, 33, 30, 0xFFFFFFFFu);
  return s;
}

SctrlControl* Button(SctrlGroup* strip, int id, int index, int column, int group, int variant,
                     SctrlCallback change, SctrlCallback context, const char* text = nullptr) {
  SctrlControl* c = Make(strip, SCTRL_BUTTON, id, index, column, group);
  if (!c) return nullptr;
  c->sc_variant = variant;
  c->sc_on_change = change;
  c->sc_on_context = context;
  if (text) CopyStringN(c->sc_text, text, kSctrlTextSize);
  return c;
}

// A button that only opens its menu springs back: it shows no state.
void MenuOnly(SctrlControl* c) {
  if (SctrlButton* b = SctrlAsButton(c)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
}

void Label(SctrlGroup* strip, int id, int index, const char* text) {
  SctrlControl* c = Make(strip, SCTRL_STATIC, id, index, 0, 3);
  if (!c) return;
  c->sc_style |= SCTRL_STYLE_CENTRED;
  CopyStringN(c->sc_text, text, kSctrlTextSize);
}

void TrackNumberText(int index, char* text, size_t size) { std::snprintf(text, size, "%d", index + 1); }

int AuxColumns() { return std::max(GetMixerLayout().visible_auxes, 1); }

double AuxPosition(const SampleInfo* t, int column) {
  return AuxSendKnobPosition(t ? t->si_MixSettings.auxSends : nullptr, column);
}
int AuxOn(const SampleInfo* t, int column) {
  return AuxSendButtonLit(t ? t->si_MixSettings.auxSends : nullptr, column) ? 1 : 0;
}

}  // namespace

void SetStripMenuHook(StripMenuHook hook) { g_menuHook = hook; }

void BuildChannelStrip(ProjectMixer* m, SctrlGroup* strip, int index, SampleInfo* t) {
  if (!m || !strip) return;
  const MixerLayout& l = GetMixerLayout();
  const bool single = (l.options2 & kLayoutTracksSingle) != 0;
  const TrackMixSettings* tms = t ? &t->si_MixSettings : nullptr;
  if (SctrlSlider* pan = Knob(strip, 201, index, 0, 4, tms ? PanWordToPosition(tms->pan) : 0.5, 0.5, FormatPan,
                              PanChanged)) {
    pan->sc_on_press = PanPressed;
    pan->sc_on_release = PanReleased;
    pan->sc_on_context = PanContext;
  }
  BuildStripSurroundDisplay(strip, index, t);
  if (SctrlSlider* gain = Knob(strip, 207, index, 0, 1, 0.5, 0.5, FormatGain, GainChanged)) {
    gain->sc_on_press = GainPressed;
    gain->sc_on_release = GainReleased;
  }
  if (tms) {
    // The gain knob shows the track's gain word.
    const double db = VolumeWordToDb(tms->gain);
    if (SctrlSlider* g = SctrlAsSlider(SctrlFindControl(strip, 207, index, 0)))
      g->sc_value = std::clamp(db / 24.0 + 0.5, 0.0, 1.0);
  }
  for (int column = 0; column < AuxColumns(); ++column)
    if (SctrlSlider* k = Knob(strip, 202, index, column, 1, AuxPosition(t, column), 0, FormatAux, OnAuxSendKnob)) {
      k->sc_on_context = nullptr;
      k->sc_on_press = OnAuxSendKnobPressed;
      k->sc_on_release = OnAuxSendKnobReleased;
    }
  for (int column = 0; column < AuxColumns(); ++column)
    (void)Button(strip, 272, index, column, 1, AuxOn(t, column), AuxButton, nullptr);
  BuildStripDynamicsKnobs(m->project, strip, index, t);
  BuildStripEqKnobs(m->project, strip, index, t);
  // The two level meters, drawn from the track's meter records.
  for (int column = 0; column < 2; ++column)
    if (SctrlControl* meter = Make(strip, SCTRL_CUSTOM, 220, index, column, 3)) {
      static_cast<SctrlCustom*>(meter)->sc_draw = PaintMixerMeterControl;
      meter->sc_on_press = MeterPressed;
    }
  if (l.options2 & kLayoutPeakMeterType) (void)Button(strip, 225, index, 0, 3, 0, MeterPressed, nullptr);
  if (l.options2 & kLayoutClipButton) (void)Button(strip, 307, index, 0, 3, 0, ClipButton, nullptr);
  if (index % 2 == 1 || single) (void)Button(strip, 300, index, 0, 3, 0, OnStereoLinkButton, nullptr, "Link");
  const bool labels = index % 2 == 0;
  (void)Button(strip, 303, index, 0, 3, tms && (tms->flags & kMixPluginsOn) ? 1 : 0, FxButton, FxDialog);
  if (labels) Label(strip, 642, index, "DirX");
  // A right click on mute or solo shows the track's routing menu.
  (void)Button(strip, 301, index, 0, 3, t && (t->si_MixFlags & kTrackMute) ? 1 : 0, OnMuteButton, MenuButton);
  if (labels) Label(strip, 640, index, "Mute");
  (void)Button(strip, 302, index, 0, 3, t && (t->si_MixFlags & kTrackSolo) ? 1 : 0, OnSoloButton, MenuButton);
  if (labels) Label(strip, 641, index, "Solo");
  (void)Button(strip, 305, index, 0, 3, tms && (tms->flags & kMixAutomation) ? 1 : 0, OnAutomationButton, nullptr);
  if (labels) Label(strip, 643, index, "Auto");
  if (SctrlControl* name = Button(strip, 304, index, 0, 3, 0, NameChanged, NameContext, t ? t->si_TrackName : "")) {
    name->sc_style |= SCTRL_STYLE_EDITABLE;
    if (SctrlButton* b = SctrlAsButton(name)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
  }
  MenuOnly(Button(strip, 304, index, 1, 3, 0, MenuButton, MenuButton, "Type"));
  if (SctrlControl* number = Button(strip, 277, index, 0, 3, 0, NumberPressed, nullptr))
    TrackNumberText(index, number->sc_text, kSctrlTextSize);
  if (SctrlControl* eq =
          Button(strip, 274, index, 0, 6, tms && !(tms->flags & kMixEqBypassed) ? 1 : 0, FxButton, FxDialog))
    eq->sc_on_drop = EqDropped;
  for (int id : {275, 281, 276})
    (void)Button(strip, id, index, 0, 2,
                 t ? std::max(0, SwitchTrackFx(m->project, t, SlotOfButton(id), kFxQueryOn, nullptr)) : 0, FxButton,
                 FxDialog);
  (void)Button(strip, 282, index, 0, 2, t ? TrackFxLamp(t) : 0, RackButton, RackButton, "FX");
  BuildStripPluginSlots(m->project, strip, index);
  MenuOnly(Button(strip, 270, index, 0, 3, 0, MenuButton, MenuButton, "Out"));
  (void)Button(strip, 279, index, 0, 7, t && (t->si_MixFlags & kTrackArmed) ? 1 : 0, RecordArm, MenuButton, "Rec");
  MenuOnly(Button(strip, 280, index, 0, 7, 0, MenuButton, MenuButton, "In"));
  (void)Button(strip, 285, index, 0, 7, t && t->si_InputSwitch != 0 ? 1 : 0, MonitorButton, MenuButton, "Mon");
  (void)Button(strip, 266, index, 0, 4, t && SwitchSurroundPhaseInvert(m->project, t, kPhaseQuery) ? 1 : 0, PhaseButton,
               PanContext, "Phase");
}

int TrackFxLamp(SampleInfo* track) {
  int32_t count = 0;
  CAudioEffect** chains = track ? effects::GetTrackAudioFXChains(track, &count) : nullptr;
  if (!chains || count <= 0 || !chains[0]) return 0;
  // The rack page's effects: the reverb and the echo a track chain is made
  // with, whichever member of their families stands in the chain.
  return ChainHasActiveEffectOfGroup(chains[0], effects::kTrackChainIds,
                                     static_cast<int>(std::size(effects::kTrackChainIds)));
}

void UpdateTrackFxIndicator(ProjektInfo* p, SampleInfo* track) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !track || !IsMixerProjectOpen(m)) return;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t && t != track; t = ListNextAs(t)) ++index;
  if (size_t(index) >= m->strips.size()) return;
  SctrlControl* lamp = SctrlFindControl(m->strips[size_t(index)].get(), 282, index, 0);
  const int lit = TrackFxLamp(track);
  if (lamp && lamp->sc_variant != lit) {
    lamp->sc_variant = lit;
    SctrlInvalidate(lamp);
  }
  (void)RefreshStripPluginSlots(p, m->strips[size_t(index)].get(), index, track);
}

void InstallTrackFxIndicator() { GetEffectSlotHooks().updateTrackFxIndicator = &UpdateTrackFxIndicator; }

int RefreshStripControls(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !IsMixerProjectOpen(m)) return 0;
  int moved = 0;
  auto slider = [&](SctrlControl* c, double v) {
    SctrlSlider* s = SctrlAsSlider(c);
    if (!s || m->window.sw_capture == c || std::fabs(s->sc_value - v) < 1e-9) return;
    s->sc_value = v;
    SctrlInvalidate(c);
    ++moved;
  };
  auto button = [&](SctrlControl* c, int v) {
    if (!c || c->sc_variant == v) return;
    c->sc_variant = v;
    SctrlInvalidate(c);
    ++moved;
  };
  for (size_t i = 0; i < m->strips.size(); ++i) {
    const int index = int(i);
    SampleInfo* t = GetTrackByIndex(p, index);
    if (!t) break;
    SctrlGroup* strip = m->strips[i].get();
    // A pan knob whose position gives the track's word stays where it is.
    if (SctrlSlider* pan = SctrlAsSlider(SctrlFindControl(strip, 201, index, 0));
        pan && PanPositionToWord(pan->sc_value) != t->si_MixSettings.pan)
      slider(pan, PanWordToPosition(t->si_MixSettings.pan));
    for (int column = 0; column < AuxColumns(); ++column) {
      slider(SctrlFindControl(strip, 202, index, column), AuxPosition(t, column));
      button(SctrlFindControl(strip, 272, index, column), AuxOn(t, column));
    }
    moved += RefreshStripEq(p, strip, index, t);
    moved += RefreshStripDynamics(p, strip, index, t);
    moved += RefreshStripPluginSlots(p, strip, index, t);
    button(SctrlFindControl(strip, 301, index, 0), (t->si_MixFlags & kTrackMute) ? 1 : 0);
    button(SctrlFindControl(strip, 302, index, 0), (t->si_MixFlags & kTrackSolo) ? 1 : 0);
    button(SctrlFindControl(strip, 285, index, 0), t->si_InputSwitch != 0 ? 1 : 0);
    button(SctrlFindControl(strip, 266, index, 0), SwitchSurroundPhaseInvert(p, t, kPhaseQuery));
    button(SctrlFindControl(strip, 282, index, 0), TrackFxLamp(t));
    if (SctrlControl* name = SctrlFindControl(strip, 304, index, 0);
        name && std::strncmp(name->sc_text, t->si_TrackName, kSctrlTextSize - 1) != 0) {
      CopyStringN(name->sc_text, t->si_TrackName, kSctrlTextSize);
      SctrlInvalidate(name);
      ++moved;
    }
  }
  UpdateStereoLinkButtons(p);
  moved += ShowStripPanControls(p);
  moved += UpdateSurroundPanDisplays(p, GetCursorPosition(p));
  moved += RefreshMasterFaders(p);
  moved += RefreshMasterEqControls(p);
  moved += RefreshMasterModuleControls(p);
  moved += RefreshMasterOutputControls(p);
  // The master's slots and plug-ins switch (an undo step, a reset changes
  // the master's plug-ins); the changed buttons repaint themselves.
  (void)RefreshMasterPluginControls(p);
  return moved;
}

}  // namespace rx
