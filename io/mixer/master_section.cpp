#include "io/mixer/master_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/meter_events.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/mixing/effect_slots.h"
#include "io/mixer/master_eq_controls.h"
#include "io/mixer/master_module_controls.h"
#include "io/mixer/master_output_controls.h"
#include "io/mixer/master_plugin_controls.h"
#include "io/mixer/mixer_messages.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {

namespace {

constexpr double kNoPeak = -100.0;

MasterMixState* Master(ProjektInfo* project) { return project ? GetMasterMixState(project, false) : nullptr; }

void SetBandWord(MasterMixState* s, int band, int word, float v) { std::memcpy(&s->eq[band].w[word], &v, sizeof v); }

bool MasterEqHasSettings(const MasterMixState* s) { return EqBandsActive(s->eq, 4); }

void MarkModified(ProjektInfo* project) {
  if (project && project->pi_Modified == 0) project->pi_Modified = 1;
}

void Publish(ProjektInfo* project, MasterMixState* s) { (void)PublishMasterEq(s, project->pi_Rate); }

// Each move of a master fader is one undo step: a drag from its press to
// its release, a wheel notch or a key (a change without a press, released
// at once). The history must hold the gains before it, also a fresh one.
struct MasterGesture {
  ProjektInfo* project = nullptr;
  int column = -1;
  float before[2] = {1.0f, 1.0f};
};
MasterGesture g_masterGesture;

void BeginMasterGesture(ProjektInfo* project, int column) {
  const MasterMixState* s = Master(project);
  if (!s) return;
  g_masterGesture = MasterGesture{project, column, {s->volumeFactor[0], s->volumeFactor[1]}};
  (void)HoldStateBefore(project);
}

void MasterFaderPressed(SctrlControl*, ProjektInfo* project, int, int column, float) {
  // The press moved the fader first: the gesture began there.
  if (g_masterGesture.project == project && g_masterGesture.column == column) return;
  BeginMasterGesture(project, column);
}

void MasterFaderChanged(SctrlControl*, ProjektInfo* project, int, int column, float value) {
  // A linked partner moved by the held fader finds the gesture taken.
  if (g_masterGesture.project != project) BeginMasterGesture(project, column);
  SetMasterGainFromFader(project, column, value);
}

void MasterFaderReleased(SctrlControl*, ProjektInfo* project, int, int column, float) {
  // A linked partner is released too and was never pressed: the step
  // waits for the fader the user moved.
  if (g_masterGesture.project != project || g_masterGesture.column != column) return;
  const MasterGesture gesture = g_masterGesture;
  g_masterGesture = MasterGesture{};
  const MasterMixState* s = Master(project);
  if (s && (s->volumeFactor[0] != gesture.before[0] || s->volumeFactor[1] != gesture.before[1]))
    (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// Button 312 springs back: it tells its click once, on release, with the
// value it sprang back to.
void NormPressed(SctrlControl*, ProjektInfo* project, int, int, float) { (void)NormalizeMasterToPeak(project); }

// Button 310: a click switches the link and is one undo step.
void LinkPressed(SctrlControl*, ProjektInfo* project, int, int, float value) {
  MasterMixState* s = Master(project);
  if (!s) return;
  const bool on = value != 0.0f;
  if (((s->flags & kMasterFadersLinked) != 0) == on) {
    // Nothing changed: the lamp still shows the bit.
    (void)RefreshMasterLink(project);
    return;
  }
  (void)HoldStateBefore(project);
  SetMasterLink(project, on);
  if (project->pi_Kind == kProjektVirtual)
    (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void FormatMasterFader(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatFaderDb(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}

}  // namespace

bool NormalizeMasterGains(float gains[2], double left, double right, bool linked) {
  if (left == kNoPeak || right == kNoPeak) return false;
  if (linked) left = right = std::max(left, right);
  gains[0] = static_cast<float>(gains[0] * 0.99 * std::pow(10.0, -left / 20.0));
  gains[1] = static_cast<float>(gains[1] * 0.99 * std::pow(10.0, -right / 20.0));
  return true;
}

int NormalizeMasterToPeak(ProjektInfo* project) {
  MasterMixState* s = Master(project);
  if (!s) return 0;
  const MasterPeakHold hold = GetPeakHold();
  float gains[2] = {s->volumeFactor[0], s->volumeFactor[1]};
  if (!NormalizeMasterGains(gains, hold.levelLeft, hold.levelRight, (s->flags & kMasterFadersLinked) != 0)) {
    ShowMixerMessage(kNoPeakDataMessage,
                     "Cannot normalize volume without playback peak data !\n\nPlease play the loudest section and try "
                     "again.");
    return 0;
  }
  // The gains before go into the history first: a fresh one must hold
  // them for the step to take the normalisation back.
  (void)HoldStateBefore(project);
  s->volumeFactor[0] = gains[0];
  s->volumeFactor[1] = gains[1];
  (void)RefreshMasterFaders(project);
  if (MixerMeterSet* meters = GetMixerMeterSet(project, false))
    ResetAllPeaks(*meters);
  else
    ResetPeakDisplays();
  MarkModified(project);
  (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
  return 1;
}

void FormatMasterOutputLabel(int32_t index, const char* deviceName, char* text, size_t size) {
  if (!text || size == 0) return;
  if (index == -1) {
    std::snprintf(text, size, "???");
    return;
  }
  if (index < -1) {
    std::snprintf(text, size, "-------");
    return;
  }
  std::string name = deviceName ? deviceName : "";
  if (name.size() > 128) name.resize(128);
  const long number = 2L * index + 1;
  if (name.size() > 18)
    std::snprintf(text, size, "%ld:%s...%s", number, name.substr(0, 9).c_str(), name.substr(name.size() - 6).c_str());
  else
    std::snprintf(text, size, "%ld:%s", number, name.c_str());
}

double MasterEqKnobToGain(double position) { return (position * 200.0 - 100.0) * 0.2; }

double MasterEqKnobToFrequency(double position, int32_t rate) {
  const double hz = std::pow(10.0, position * 3.4 + 1.0);
  const double top = (rate > 0 ? rate : 44100) / 2.0 - 1.0;
  return std::clamp(hz, 1.0, top);
}

bool MasterEqLampLit(const MasterMixState* s, uint32_t stripOptions) {
  if (!s) return false;
  if ((s->flags & kMasterEqBypassed) == 0) return true;
  return (stripOptions & kStripOptionEqLampStays) != 0 && !MasterEqHasSettings(s);
}

bool BypassMasterEqIfFlat(MasterMixState* s, uint32_t stripOptions) {
  if (!s) return false;
  if (!MasterEqHasSettings(s)) s->flags |= kMasterEqBypassed;
  return MasterEqLampLit(s, stripOptions);
}

bool SetMasterEqGainFromKnob(ProjektInfo* project, int band, double position, uint32_t stripOptions) {
  MasterMixState* s = Master(project);
  if (!s || band < 0 || band > 3) return false;
  const double gain = MasterEqKnobToGain(position);
  SetBandWord(s, band, 0, static_cast<float>(gain));
  if (std::fabs(gain) > 1e-6)
    s->flags &= ~kMasterEqBypassed;
  else
    (void)BypassMasterEqIfFlat(s, stripOptions);
  Publish(project, s);
  MarkModified(project);
  return MasterEqLampLit(s, stripOptions);
}

bool SetMasterEqFrequencyFromKnob(ProjektInfo* project, int band, double position, uint32_t stripOptions) {
  MasterMixState* s = Master(project);
  if (!s || band < 0 || band > 3) return false;
  SetBandWord(s, band, 1, static_cast<float>(MasterEqKnobToFrequency(position, project->pi_Rate)));
  // A moved band of an EQ with settings is heard: the EQ comes in.
  (void)SwitchMasterFx(project, kSlotEqualizer, kFxOnIfConfigured, -1);
  Publish(project, s);
  MarkModified(project);
  return MasterEqLampLit(s, stripOptions);
}

void SetMasterEqButton(ProjektInfo* project, double value) {
  MasterMixState* s = Master(project);
  if (!s) return;
  if (value > 0.5)
    s->flags &= ~kMasterEqBypassed;
  else
    s->flags |= kMasterEqBypassed;
  MarkModified(project);
}

void SetMasterGainFromFader(ProjektInfo* project, int column, double position) {
  MasterMixState* s = Master(project);
  if (!s || column < 0 || column > 1) return;
  const double db = FaderPositionToDb(position);
  s->volumeFactor[column] = db <= -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20.0));
  MarkModified(project);
}

void SetMasterLink(ProjektInfo* project, bool on) {
  MasterMixState* s = Master(project);
  if (!s) return;
  if (on)
    s->flags |= kMasterFadersLinked;
  else
    s->flags &= ~kMasterFadersLinked;
  if (project->pi_Kind == kProjektVirtual) MarkModified(project);
  (void)RefreshMasterLink(project);
}

void SetMasterEffectsMuted(ProjektInfo* project, bool muted) {
  MasterMixState* s = Master(project);
  if (!s) return;
  if (muted)
    s->flags |= kMasterEffectsMuted;
  else
    s->flags &= ~kMasterEffectsMuted;
  MarkModified(project);
}

void SetMasterMono(ProjektInfo* project, bool mono) {
  MasterMixState* s = Master(project);
  if (!s) return;
  if (mono)
    s->flags |= kMasterMono;
  else
    s->flags &= ~kMasterMono;
  MarkModified(project);
}

}  // namespace rx

namespace rx {

double MasterGainToFaderPosition(float gain) {
  if (gain <= 0.0f) return 0.0;
  return std::clamp(DbToFaderPosition(20.0 * std::log10(gain)), 0.0, 1.0);
}

int RefreshMasterLink(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  const MasterMixState* s = Master(project);
  if (!m || !s) return 0;
  const bool linked = (s->flags & kMasterFadersLinked) != 0;
  int changed = 0;
  if (SctrlControl* lamp = SctrlFindControl(&m->master, kMasterLinkButton, kSctrlNoTrack, 0);
      lamp && lamp->sc_variant != (linked ? 1 : 0)) {
    lamp->sc_variant = linked ? 1 : 0;
    SctrlInvalidate(lamp);
    ++changed;
  }
  for (int column = 0; column < 2; ++column) {
    SctrlControl* fader = SctrlFindControl(&m->master, 210, kSctrlNoTrack, column);
    if (!fader) continue;
    // Relative: each fader keeps its distance from the other, and the link
    // takes the places they stand at now as its reference.
    if (linked)
      SctrlSetLink(fader, kMasterLinkGroup, SCTRL_LINK_RELATIVE);
    else if (fader->sc_link == kMasterLinkGroup)
      SctrlSetLink(fader, 0, 0);
  }
  return changed;
}

int RefreshMasterFaders(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  const MasterMixState* s = Master(project);
  if (!m || !s) return 0;
  int moved = 0;
  for (int column = 0; column < 2; ++column) {
    SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(&m->master, 210, kSctrlNoTrack, column));
    // A fader the mouse holds stays with the mouse; one whose position
    // gives the gain stays where the user put it.
    if (!fader || m->window.sw_capture == fader) continue;
    const double db = FaderPositionToDb(fader->sc_value);
    const float shown = db <= -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20.0));
    if (shown == s->volumeFactor[column]) continue;
    fader->sc_value = MasterGainToFaderPosition(s->volumeFactor[column]);
    SctrlInvalidate(fader);
    ++moved;
  }
  // An Undo may have brought the link back or taken it away; the places
  // the faders stand at now are the link's reference.
  moved += RefreshMasterLink(project);
  return moved;
}

void BuildMixerMasterSection(ProjectMixer* m) {
  if (!m || !m->project) return;
  MasterMixState* state = GetMasterMixState(m->project, true);
  const MixerLayout& l = GetMixerLayout();
  SctrlGroup& group = m->master;
  // The places of the skin's master faders, which its description may move.
  const int top = 50, height = std::max(60, l.mixer_height - 116);
  for (int column = 0; column < 2; ++column) {
    SctrlControl* fader = SctrlCreateControl(&group, SCTRL_FADER, 12 + 30 * column, top, 16, height);
    if (!fader) continue;
    SctrlSetId(fader, 210, kSctrlNoTrack, column);
    // Its body is drawn under the thumb, as a strip's fader: made after the
    // strips, it would otherwise lie bare on the background and leave the
    // thumb's trail there.
    fader->sc_draw_mode = 5;
    auto* s = static_cast<SctrlSlider*>(fader);
    s->sc_default = DbToFaderPosition(0);
    s->sc_value = state ? MasterGainToFaderPosition(state->volumeFactor[column]) : s->sc_default;
    s->sc_format_value = FormatMasterFader;
    fader->sc_on_change = MasterFaderChanged;
    fader->sc_on_press = MasterFaderPressed;
    fader->sc_on_release = MasterFaderReleased;
    SctrlSetValueBox(fader, 0, fader->sc_height + 4, 30, 0xFFFFFFFFu);
  }
  MixerMeterSet* meters = GetMixerMeterSet(m->project, true);
  SyncMixerMeterTracks(*meters, m->project);
  InstallMixerMeterFeed();
  for (int column = 0; column < 2; ++column) {
    SctrlControl* meter = SctrlCreateControl(&group, SCTRL_CUSTOM, 74 + 14 * column, top, 10, height);
    if (!meter) continue;
    SctrlSetId(meter, 221, kSctrlNoTrack, column);
    static_cast<SctrlCustom*>(meter)->sc_draw = PaintMixerMeterControl;
    InitMeterSegments(&meters->master[column].record, meter->sc_rect.left, meter->sc_width, meter->sc_rect.top,
                      meter->sc_height, 0);
    SctrlControl* peak = SctrlCreateControl(&group, SCTRL_STATIC, 68 + 26 * column, top + height + 22, 26, 14);
    if (!peak) continue;
    SctrlSetId(peak, 223, kSctrlNoTrack, column);
    SctrlSetText(peak, "-100", -1, -1);
  }
  // Left of the peak displays it normalises to: the peaks are its input.
  if (SctrlControl* norm = SctrlCreateControl(&group, SCTRL_BUTTON, 4, top + height + 22, 30, 14)) {
    SctrlSetId(norm, kMasterNormButton, kSctrlNoTrack, 0);
    SctrlSetText(norm, "Norm", -1, -1);
    if (SctrlButton* b = SctrlAsButton(norm)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    norm->sc_on_change = NormPressed;
  }
  // Beside it the faders' link; its lamp shows the master's link bit.
  if (SctrlControl* link = SctrlCreateControl(&group, SCTRL_BUTTON, 36, top + height + 22, 30, 14)) {
    SctrlSetId(link, kMasterLinkButton, kSctrlNoTrack, 0);
    SctrlSetText(link, "Link", -1, -1);
    link->sc_variant = state && (state->flags & kMasterFadersLinked) ? 1 : 0;
    link->sc_on_change = LinkPressed;
  }
  (void)RefreshMasterLink(m->project);
  BuildMasterPluginControls(m);
  BuildMasterEqControls(m);
  BuildMasterModuleControls(m);
  BuildMasterOutputControls(m);
}

}  // namespace rx
