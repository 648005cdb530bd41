#include "io/mixer/master_eq_controls.h"

#include <cmath>
#include <cstring>

#include "effects/chains/chain_core.h"
#include "effects/services/project_chains.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_refresh.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_values.h"
#include "io/sctrl/copy_string.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

namespace {

// Top to bottom as the shipped skin's strips have them: high, mid-high,
// mid-low, low.
constexpr int kBandColumns[4] = {2, 3, 1, 0};
constexpr uint32_t kHeardFlags = kMasterEqBypassed;

MasterMixState* Master(ProjektInfo* p) { return p ? GetMasterMixState(p, false) : nullptr; }

float BandWord(const MasterMixState* s, int band, int word) {
  float v;
  std::memcpy(&v, &s->eq[band].w[word], sizeof v);
  return v;
}

// What an edit of the master EQ changes: its bands and its switch.
struct EqShown {
  MixEqBand bands[4]{};
  uint32_t flags = 0;
  bool operator==(const EqShown& o) const {
    return std::memcmp(bands, o.bands, sizeof bands) == 0 && flags == o.flags;
  }
};

EqShown ShownOf(const MasterMixState* s) {
  EqShown e;
  if (!s) return e;
  std::memcpy(e.bands, s->eq, sizeof e.bands);
  e.flags = s->flags & kHeardFlags;
  return e;
}

// One gesture at a time: a knob's drag from press to release, a click of
// the switch, a dialog. The history holds the state before it, so that a
// first edit of a fresh arrangement has a step to go back to.
struct EqGesture {
  ProjektInfo* project = nullptr;
  EqShown before{};
};
EqGesture g_gesture;

void BeginGesture(ProjektInfo* p) {
  g_gesture = EqGesture{p, ShownOf(Master(p))};
  (void)HoldStateBefore(p);
}

void EndGesture(ProjektInfo* p) {
  if (g_gesture.project != p) return;
  const EqShown before = g_gesture.before;
  g_gesture = EqGesture{};
  if (!(ShownOf(Master(p)) == before)) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

uint32_t Options() { return GetMixerLayout().options2; }

void LightButton(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  SctrlControl* b = m ? SctrlFindControl(&m->master, kMasterEqButton, kSctrlNoTrack, 0) : nullptr;
  const int lit = MasterEqLampLit(Master(p), Options()) ? 1 : 0;
  if (!b || b->sc_variant == lit) return;
  b->sc_variant = lit;
  SctrlInvalidate(b);
}

// A drag begins at the press; a wheel notch or a key changes the knob
// without one and is released at once. The release takes the step.
void Heard(ProjektInfo* p) { (void)EnsureMasterSlotWrapper(p, kSlotEqualizer); }

void KnobPressed(SctrlControl*, ProjektInfo* p, int, int, float) {
  if (g_gesture.project != p) BeginGesture(p);
}
void KnobReleased(SctrlControl*, ProjektInfo* p, int, int, float) { EndGesture(p); }

void GainChanged(SctrlControl* c, ProjektInfo* p, int, int column, float value) {
  if (g_gesture.project != p) BeginGesture(p);
  Heard(p);
  (void)SetMasterEqGainFromKnob(p, column, SctrlSliderValueOr(c, value), Options());
  LightButton(p);
  (void)MarkMixModified(p);
}

void FrequencyChanged(SctrlControl* c, ProjektInfo* p, int, int column, float value) {
  if (g_gesture.project != p) BeginGesture(p);
  Heard(p);
  (void)SetMasterEqFrequencyFromKnob(p, column, SctrlSliderValueOr(c, value), Options());
  LightButton(p);
  (void)MarkMixModified(p);
}

void ButtonChanged(SctrlControl*, ProjektInfo* p, int, int, float value) {
  BeginGesture(p);
  Heard(p);
  SetMasterEqButton(p, value);
  LightButton(p);
  (void)MarkMixModified(p);
  EndGesture(p);
}

void OpenDialog(SctrlControl*, ProjektInfo* p, int, int, float) { (void)EditMasterEq(p); }

int32_t RateOf(const SctrlControl* c) {
  const ProjektInfo* p = c && c->sc_window ? c->sc_window->sw_project : nullptr;
  return p && p->pi_Rate > 0 ? p->pi_Rate : 44100;
}

void FormatGain(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatEqGainValue(s->sc_value, c->sc_column, s->sc_value_text, sizeof s->sc_value_text);
}
void FormatFrequency(SctrlControl* c) {
  auto* s = static_cast<SctrlSlider*>(c);
  FormatEqFrequencyValue(EqFrequencyPositionToHz(s->sc_value, RateOf(c)), s->sc_value_text, sizeof s->sc_value_text);
}

SctrlControl* Make(SctrlGroup* group, int kind, int id, int column, int x, int y, int w, int h) {
  SctrlControl* c = SctrlCreateControl(group, kind, x, y, w, h);
  if (!c) return nullptr;
  SctrlSetId(c, id, kSctrlNoTrack, column);
  c->sc_group = 6;
  return c;
}

// The band defaults a knob's double click returns to.
EqBand DefaultBand(int band) {
  EqBand bands[4];
  InitEqBands(bands, 4);
  return bands[band];
}

}  // namespace

void BuildMasterEqControls(ProjectMixer* m) {
  if (!m || !m->project) return;
  const MasterMixState* s = GetMasterMixState(m->project, true);
  SctrlGroup& group = m->master;
  // Where the shipped skin has them; a skin's description moves them.
  constexpr int kLeft = 120, kTop = 222;
  if (SctrlControl* label = Make(&group, SCTRL_STATIC, kMasterEqLabel, 0, kLeft - 12, kTop, 92, 12)) {
    label->sc_style |= SCTRL_STYLE_CENTRED;
    CopyStringN(label->sc_text, "Master Equalizer", kSctrlTextSize);
  }
  for (int row = 0; row < 4; ++row) {
    const int band = kBandColumns[row], y = kTop + 16 + 44 * row;
    const struct {
      int id, x;
      double value, def;
      SctrlFormatRoutine format;
      SctrlCallback change;
    } knobs[] = {
        {kMasterEqGainKnob, kLeft + 6, s ? EqGainKnobPosition(BandWord(s, band, 0)) : 0.5, 0.5, FormatGain,
         GainChanged},
        {kMasterEqFrequencyKnob, kLeft + 46, EqFrequencyKnobPosition(s ? BandWord(s, band, 1) : 0),
         EqFrequencyKnobPosition(DefaultBand(band).frequency), FormatFrequency, FrequencyChanged},
    };
    for (const auto& k : knobs) {
      SctrlControl* c = Make(&group, SCTRL_KNOB, k.id, band, k.x, y, 22, 22);
      SctrlSlider* knob = SctrlAsSlider(c);
      if (!knob) continue;
      // Made after the strips, it is drawn with its own picture as theirs.
      c->sc_draw_mode = 5;
      knob->sc_value = k.value;
      knob->sc_default = k.def;
      knob->sc_format_value = k.format;
      c->sc_on_change = k.change;
      c->sc_on_press = KnobPressed;
      c->sc_on_release = KnobReleased;
      c->sc_on_context = OpenDialog;
      SctrlSetValueBox(c, -4, 24, 30, 0xFFFFFFFFu);
    }
  }
  if (SctrlControl* b = Make(&group, SCTRL_BUTTON, kMasterEqButton, 0, kLeft + 2, kTop + 192, 76, 14)) {
    SctrlSetText(b, "EQ", -1, -1);
    b->sc_on_change = ButtonChanged;
    b->sc_on_context = OpenDialog;
  }
  (void)RefreshMasterEqControls(m->project);
}

int RefreshMasterEqControls(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  const MasterMixState* s = Master(p);
  if (!m || !s) return 0;
  int moved = 0;
  auto knob = [&](int id, int band, double wanted) {
    SctrlSlider* k = SctrlAsSlider(SctrlFindControl(&m->master, id, kSctrlNoTrack, band));
    if (!k || m->window.sw_capture == k || !EqKnobNeedsUpdate(k->sc_value, wanted)) return;
    k->sc_value = wanted;
    SctrlInvalidate(k);
    ++moved;
  };
  for (int band = 0; band < 4; ++band) {
    knob(kMasterEqGainKnob, band, EqGainKnobPosition(BandWord(s, band, 0)));
    knob(kMasterEqFrequencyKnob, band, EqFrequencyKnobPosition(BandWord(s, band, 1)));
  }
  if (SctrlControl* b = SctrlFindControl(&m->master, kMasterEqButton, kSctrlNoTrack, 0)) {
    const int lit = MasterEqLampLit(s, Options()) ? 1 : 0;
    if (b->sc_variant != lit) {
      b->sc_variant = lit;
      SctrlInvalidate(b);
      ++moved;
    }
  }
  return moved;
}

bool EnsureMasterSlotWrapper(ProjektInfo* p, int slot) {
  const int id = slot == kSlotEqualizer ? 302 : slot == kSlotDistortion ? 303 : 0;
  if (!p || id == 0 || p->pi_Kind != kProjektVirtual) return false;
  CAudioEffect** holder = nullptr;
  if (GetMasterChainEffect(p, id, true, -1, &holder) != nullptr) return true;
  auto* chain = holder ? dynamic_cast<CAudioEffChain*>(*holder) : nullptr;
  if (!chain) return false;
  // Before the master volume, as the mixer's strips run their EQ before
  // their fader.
  CAudioEffect* volume = GetMasterChainEffect(p, 304, false, -1, nullptr);
  int mode = effects::kChainKindMaster;
  if (chain->InsertEffectById(id, volume, volume == nullptr, &mode) < 0) return false;
  CAudioEffect* wrapper = GetMasterChainEffect(p, id, false, -1, nullptr);
  if (!wrapper) return false;
  (void)wrapper->SetOn(true);
  (void)wrapper->SetBypass(false);
  return true;
}

int EditMasterEq(ProjektInfo* p) {
  MasterMixState* s = Master(p);
  if (!s) return 0;
  BeginGesture(p);
  Heard(p);
  s->flags &= ~kMasterEqBypassed;
  LightButton(p);
  if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("Master EQ Opened.afx");
  // The dialog keeps the bands it found and puts them back on Cancel.
  const int ran = OpenMasterFxDialog(p, kSlotEqualizer, -1, 0);
  // Whatever the dialog left plays whole from the next block on.
  (void)PublishMasterEq(s, p->pi_Rate);
  (void)BypassMasterEqIfFlat(s, Options());
  (void)RefreshMasterEqControls(p);
  (void)MarkMixModified(p);
  EndGesture(p);
  return ran;
}

}  // namespace rx
