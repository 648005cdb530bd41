/*
 * Fills the mixer's master group with the controls of its effect modules and keeps them in step
 * with the master chain. The callbacks turn a control's id into a module number or rack page and
 * go through Switch, Settings, Rack or KnobChanged to the engine. Begin takes a Kept snapshot
 * before an edit, and End takes another after it and records an undo step only when the two
 * differ; the open gesture is held in g_gesture and g_before. The chain owns the values:
 * KnobPosition and Lamp read them back, and RefreshMasterModuleControls brings the controls to
 * them.
 */
#include "io/mixer/master_module_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/mix_state.h"
#include "engine/services/master_bus.h"
#include "io/mixer/master_eq_controls.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/copy_string.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

namespace {

// Module numbers of the master (effect slots) and their chain effects.
constexpr int kModuleDynamics = 4, kModuleFft = 32, kModuleEnhancer = 36, kModuleCompressor = 37;
constexpr int kModuleDistortion = 69, kModuleVevora = 83;
// Ids of effects inside the chain, as Effect() looks them up. They are a different numbering from
// the module numbers above, which SwitchMasterFx and OpenMasterFxDialog take, so the two must not
// be mixed.
constexpr int kLimiterEffect = 236, kEnhancerEffect = 235, kMultibandEffect = 238;
constexpr int kLimiterValue = 1, kEnhancerWidth = 13;
// Parameter ids of the three bands. The order matters: the middle entry is the one the compressor
// knob shows and follows.
constexpr int kBandKnobs[3] = {110, 111, 112};
// Resolution of a band's 0..100 range: one step is 100 / 240, about 0.417.
constexpr int kSliderSteps = 240;

// The sc_id values given to the controls. The callbacks switch on them and the refresh finds
// controls by them, so each must stay unique within the master group.
enum Control : int {
  kRackPage = 416, kRackPage2 = 437,
  kDynamicsLabel = 669, kCompressorKnob = 215, kLimiterKnob = 216,
  kCompressorButton = 318, kCompressorEdit = 332, kLimiterButton = 319, kLimiterEdit = 333,
  kDistortionButton = 334, kVevoraButton = 337,
  kFftLabel = 660, kEnhancerLabel = 670, kFftButton = 313, kFftEdit = 324, kFftKnob = 213,
  kEnhancerButton = 314, kEnhancerKnob = 214, kMonoButton = 328,
};

// Asks for the state without the create flag, so callers have to test the result for null.
MasterMixState* Master(ProjektInfo* p) { return p ? GetMasterMixState(p, false) : nullptr; }

// Returns the holder of the chain rather than the chain, because the rack is opened on the holder.
// A holder that is still empty counts as no chain, so a non-null result can be dereferenced twice.
CAudioEffect** Chain(ProjektInfo* p, bool create) {
  if (!p) return nullptr;
  if (create) (void)effects::EnsureMasterAudioFXChain(p);
  CAudioEffect** holder = effects::GetMasterFxChain(p, false);
  return holder && *holder ? holder : nullptr;
}

CAudioEffect* Effect(ProjektInfo* p, int id) { return GetMasterChainEffect(p, id, false, -1, nullptr); }

// Only an answer of exactly 1 counts as on.
bool ModuleOn(ProjektInfo* p, int module) { return SwitchMasterFx(p, module, kFxQueryOn, -1) == 1; }

// Lit when the chain has an active effect out of the page's default set. Without a chain the page
// is dark, and none is created just to ask.
bool RackPageLit(ProjektInfo* p, int page) {
  CAudioEffect** chain = Chain(p, false);
  if (!chain) return false;
  int32_t ids[32];
  // Bounds the list to the size of ids; a page with more than 32 default effects is judged by its
  // first 32.
  const int count = std::min(32, effects::GetDefaultEffectIdCount(page));
  for (int i = 0; i < count; ++i) ids[i] = effects::GetDefaultEffectId(page, i);
  return ChainHasActiveEffectOfGroup(*chain, ids, count) != 0;
}

// What the undo keeps of the modules: their switches, the values their
// knobs set, mono and the distortion switch.
struct Kept {
  int modules[5] = {};
  float values[5] = {};
  uint32_t flags = 0, dynamics = 0;
  // Compares field by field. The floats are compared by their bytes, so any change of a stored
  // value counts, however small.
  bool operator==(const Kept& o) const {
    return std::memcmp(modules, o.modules, sizeof modules) == 0 && std::memcmp(values, o.values, sizeof values) == 0 &&
           flags == o.flags && dynamics == o.dynamics;
  }
};

// Reads the snapshot from the live chain and mix state. Without a master state it is all zero, and
// an effect missing from the chain leaves its value at 0. Modules and values keep a fixed order,
// since two snapshots are compared slot by slot.
Kept KeptOf(ProjektInfo* p) {
  Kept k;
  const MasterMixState* s = Master(p);
  if (!s) return k;
  const int modules[5] = {kModuleDynamics, kModuleFft, kModuleEnhancer, kModuleCompressor, kModuleDistortion};
  for (int i = 0; i < 5; ++i) k.modules[i] = SwitchMasterFx(p, modules[i], kFxQueryOn, -1);
  const struct {
    int effect, parameter;
  } values[5] = {{kLimiterEffect, kLimiterValue}, {kEnhancerEffect, kEnhancerWidth}, {kMultibandEffect, kBandKnobs[0]},
                 {kMultibandEffect, kBandKnobs[1]}, {kMultibandEffect, kBandKnobs[2]}};
  for (int i = 0; i < 5; ++i)
    if (CAudioEffect* e = Effect(p, values[i].effect)) k.values[i] = e->GetParameterValueById(values[i].parameter);
  // Masked so that other master flags, such as the mix-to-file switch, don't make a module edit
  // look like a change.
  k.flags = s->flags & kMasterMono;
  k.dynamics = s->dynamics.flags & 0x8;
  return k;
}

// Every edit of a module is one step: the history holds the state before,
// the step is taken when something the undo keeps changed (a rack left
// with Cancel takes none). A knob's drag runs from its press to its
// release.
ProjektInfo* g_gesture = nullptr;
Kept g_before{};

// A second call for the same project keeps the first snapshot. That lets KnobChanged call it on
// each movement: during a drag the press has already opened the gesture, while a change without a
// press opens it here.
void Begin(ProjektInfo* p) {
  if (g_gesture == p) return;
  g_gesture = p;
  g_before = KeptOf(p);
  (void)HoldStateBefore(p);
}
// Does nothing unless a gesture of this project is open, so a stray release is harmless. The
// gesture is closed before the comparison, and an edit that ends where it began records no step.
void End(ProjektInfo* p) {
  if (g_gesture != p) return;
  g_gesture = nullptr;
  if (!(KeptOf(p) == g_before)) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void Refresh(ProjektInfo* p) {
  (void)RefreshMasterModuleControls(p);
  (void)MarkMixModified(p);
}

// A module's dialog, switched on first and off after unless it has settings.
void Settings(ProjektInfo* p, int module) {
  Begin(p);
  if (module == kModuleDistortion) (void)EnsureMasterSlotWrapper(p, kSlotDistortion);
  (void)OpenMasterFxDialog(p, module, -1, 0x3);
  Refresh(p);
  End(p);
}

// Creates the chain when the project has none, since the rack needs one to work on. If there still
// is none, it returns before Begin and leaves no gesture open.
void Rack(ProjektInfo* p, int page) {
  CAudioEffect** chain = Chain(p, true);
  if (!chain) return;
  Begin(p);
  (void)OpenEffectRack(p, nullptr, nullptr, true, page, chain);
  Refresh(p);
  End(p);
}

// The chain is ensured before Begin, so the snapshot is read with it in place. Refresh then sets
// the lamp from what the module reports, which corrects the button if the switch did not take
// effect.
void Switch(ProjektInfo* p, int module, bool on) {
  (void)Chain(p, true);
  Begin(p);
  (void)SwitchMasterFx(p, module, on ? kFxOn : kFxOff, -1);
  Refresh(p);
  End(p);
}

// Several controls share one module, so its label, button, edit button and knob all reach the same
// settings. 0 means the control belongs to no module.
int ModuleOf(int id) {
  switch (id) {
    case kDynamicsLabel: case kLimiterButton: case kLimiterEdit: case kLimiterKnob: return kModuleDynamics;
    case kFftLabel: case kFftButton: case kFftEdit: case kFftKnob: return kModuleFft;
    case kEnhancerLabel: case kEnhancerButton: case kEnhancerKnob: return kModuleEnhancer;
    case kCompressorKnob: case kCompressorButton: case kCompressorEdit: return kModuleCompressor;
    case kDistortionButton: return kModuleDistortion;
    case kVevoraButton: return kModuleVevora;
    default: return 0;
  }
}

// Serves right clicks and, through ButtonChanged, the left clicks of the rack and edit buttons.
// The compressor's controls open a rack page instead of a module dialog. The value is not used.
void OpenSettings(SctrlControl* c, ProjektInfo* p, int, int, float) {
  switch (c->sc_id) {
    case kRackPage: Rack(p, kMasterRackPage); return;
    case kRackPage2: Rack(p, kMasterRackPage2); return;
    case kCompressorKnob: case kCompressorButton: case kCompressorEdit: Rack(p, kMasterRackPageDynamics); return;
    case kVevoraButton: return;  // no master module: nothing to open
    default: Settings(p, ModuleOf(c->sc_id));
  }
}

// Some buttons open something and others switch. The opening ones are handed to OpenSettings;
// those left to the default case are the limiter, FFT and enhancer buttons, which switch their
// module by the value, on above 0.5.
void ButtonChanged(SctrlControl* c, ProjektInfo* p, int, int, float value) {
  switch (c->sc_id) {
    case kRackPage: case kRackPage2: case kCompressorButton: case kCompressorEdit:
    case kLimiterEdit: case kFftEdit:
      OpenSettings(c, p, 0, 0, value);
      return;
    case kVevoraButton: return;  // the button alone changes
    case kMonoButton:
      Begin(p);
      SetMasterMono(p, value > 0.5f);
      Refresh(p);
      End(p);
      return;
    case kDistortionButton:
      (void)EnsureMasterSlotWrapper(p, kSlotDistortion);
      Switch(p, kModuleDistortion, value > 0.5f);
      return;
    default: Switch(p, ModuleOf(c->sc_id), value > 0.5f);
  }
}

// Silently does nothing when the effect is not in the chain.
void SetValue(ProjektInfo* p, int effect, int parameter, double value) {
  if (CAudioEffect* e = Effect(p, effect)) e->SetParameterValueById(parameter, static_cast<float>(value));
}

void KnobPressed(SctrlControl*, ProjektInfo* p, int, int, float) { Begin(p); }
// Refreshes before closing the gesture: KnobChanged leaves the lamps alone during a drag, so a
// module woken by the knob gets its lamp lit here.
void KnobReleased(SctrlControl*, ProjektInfo* p, int, int, float) {
  Refresh(p);
  End(p);
}

// Moving a knob first switches its module on, because the effect it writes to may not be in the
// chain before that. The gesture stays open on return; KnobReleased closes it.
void KnobChanged(SctrlControl* c, ProjektInfo* p, int, int, float value) {
  SctrlSlider* knob = SctrlAsSlider(c);
  if (!knob || !Master(p)) return;
  Begin(p);
  const double position = SctrlSliderValueOr(c, value);
  switch (c->sc_id) {
    case kFftKnob:
      // The filter's curve is set in its dialog: the knob only wakes it.
      (void)SwitchMasterFx(p, kModuleFft, kFxOn, -1);
      // The knob holds no value of its own, so it goes back to 0 after each movement.
      knob->sc_value = 0;
      (void)SwitchMasterFx(p, kModuleFft, kFxOffUnlessConfigured, -1);
      break;
    case kEnhancerKnob:
      (void)SwitchMasterFx(p, kModuleEnhancer, kFxOn, -1);
      if (Effect(p, kEnhancerEffect)) SetValue(p, kEnhancerEffect, kEnhancerWidth, MasterEnhancerKnobToValue(position));
      else knob->sc_value = 0;
      break;
    case kLimiterKnob:
      (void)SwitchMasterFx(p, kModuleDynamics, kFxOn, -1);
      // The effect is looked up again after the switch. If it is still missing, the knob drops to
      // 0, which is also where KnobPosition puts it without an effect.
      if (Effect(p, kLimiterEffect)) SetValue(p, kLimiterEffect, kLimiterValue, MasterLimiterKnobToValue(position));
      else knob->sc_value = 0;
      break;
    case kCompressorKnob: {
      (void)SwitchMasterFx(p, kModuleCompressor, kFxOn, -1);
      CAudioEffect* e = Effect(p, kMultibandEffect);
      if (!e) {
        knob->sc_value = 0;
        break;
      }
      float knobs[3];
      // All three bands are read before any is written, as the shift of the outer two depends on
      // where the middle one stood.
      for (int i = 0; i < 3; ++i) knobs[i] = e->GetParameterValueById(kBandKnobs[i]);
      MoveMultibandKnobs(knobs, position);
      for (int i = 0; i < 3; ++i) e->SetParameterValueById(kBandKnobs[i], knobs[i]);
      break;
    }
    default: break;
  }
  SctrlInvalidate(c);
  (void)MarkMixModified(p);
}

void FormatKnob(SctrlControl* c) {
  // The cast relies on this routine being installed only on controls that SctrlAsSlider accepted,
  // as BuildMasterModuleControls does.
  auto* s = static_cast<SctrlSlider*>(c);
  char* text = s->sc_value_text;
  const size_t size = sizeof s->sc_value_text;
  switch (c->sc_id) {
    case kCompressorKnob: std::snprintf(text, size, " %.0f", s->sc_value * 100.0); break;
    case kLimiterKnob: std::snprintf(text, size, "%.1f", MasterLimiterKnobToValue(s->sc_value)); break;
    case kFftKnob: {
      // The cast cuts toward zero: position 0.5 gives -15, while 0.03 gives -0.9 and so reads "0
      // dB".
      const int db = static_cast<int>(s->sc_value * -30.0);
      if (db == 0) std::snprintf(text, size, "0 dB");
      else std::snprintf(text, size, "%d", db);
      break;
    }
    case kEnhancerKnob: std::snprintf(text, size, "%d", static_cast<int>(MasterEnhancerKnobToValue(s->sc_value))); break;
    default: text[0] = 0;
  }
}

SctrlControl* Make(SctrlGroup* group, int kind, int id, int x, int y, int w, int h) {
  SctrlControl* c = SctrlCreateControl(group, kind, x, y, w, h);
  if (!c) return nullptr;
  SctrlSetId(c, id, kSctrlNoTrack, 0);
  c->sc_group = 2;
  return c;
}

double KnobPosition(ProjektInfo* p, int id) {
  switch (id) {
    case kCompressorKnob: {
      CAudioEffect* e = Effect(p, kMultibandEffect);
      return e ? std::clamp(e->GetParameterValueById(kBandKnobs[1]) * 0.01, 0.0, 1.0) : 0.0;
    }
    case kLimiterKnob: {
      CAudioEffect* e = Effect(p, kLimiterEffect);
      return e ? std::clamp((e->GetParameterValueById(kLimiterValue) - 1.0) / 10.0, 0.0, 1.0) : 0.0;
    }
    case kEnhancerKnob: {
      CAudioEffect* e = Effect(p, kEnhancerEffect);
      return e ? std::clamp(e->GetParameterValueById(kEnhancerWidth) * 0.005, 0.0, 1.0) : 0.5;
    }
    default: return 0.0;
  }
}

// 1 for lit, 0 for dark, -1 for a button without a lamp. The builder also uses the -1 to choose
// which buttons spring back, so a new case here changes how that button behaves.
int Lamp(ProjektInfo* p, int id) {
  switch (id) {
    case kRackPage: return RackPageLit(p, kMasterRackPage);
    case kCompressorButton: return RackPageLit(p, kMasterRackPageDynamics);
    case kLimiterButton: return ModuleOn(p, kModuleDynamics);
    case kDistortionButton: return ModuleOn(p, kModuleDistortion);
    case kFftButton: return ModuleOn(p, kModuleFft);
    case kEnhancerButton: return ModuleOn(p, kModuleEnhancer);
    case kMonoButton: {
      const MasterMixState* s = Master(p);
      return s && (s->flags & kMasterMono) ? 1 : 0;
    }
    default: return -1;  // no lamp of its own
  }
}

}  // namespace

double MasterLimiterKnobToValue(double position) { return 1.0 + 10.0 * position; }
double MasterEnhancerKnobToValue(double position) { return position * 200.0; }

// Example: bands 20, 50, 90 and position 0.75. The middle band stands at step 120 and should reach
// 180, so all move by 60: 48 becomes 108 (45), 120 becomes 180 (75), and 216 would become 276 but
// is held at 240 (100). A band held at an end comes closer to the others.
void MoveMultibandKnobs(float knobs[3], double position) {
  auto steps = [](double v) { return static_cast<int>(std::trunc(v * kSliderSteps / 100.0 + 1e-9)); };
  // Worked out before the loop, which overwrites knobs[1].
  const int delta = static_cast<int>(std::trunc(std::clamp(position, 0.0, 1.0) * kSliderSteps)) - steps(knobs[1]);
  for (int i = 0; i < 3; ++i)
    knobs[i] = static_cast<float>(std::clamp(steps(knobs[i]) + delta, 0, kSliderSteps) * 100.0 / kSliderSteps);
}

// Needs a mixer with a project. A control that can't be created is skipped and the others are
// still built; the refresh at the end lights the lamps.
void BuildMasterModuleControls(ProjectMixer* m) {
  if (!m || !m->project) return;
  SctrlGroup& group = m->master;
  // The shipped skin's places (a column right of the faders and meters);
  // a skin's description moves them.
  constexpr int L = 120;
  struct Button {
    int id, x, y, w, h;
    const char* text;
  };
  const Button buttons[] = {
      {kRackPage, L + 4, 4, 35, 14, "FX"},        {kRackPage2, L + 41, 4, 35, 14, "FX2"},
      {kCompressorButton, L + 4, 78, 17, 12, ""}, {kCompressorEdit, L + 22, 78, 17, 12, "E"},
      {kLimiterButton, L + 41, 78, 17, 12, ""},   {kLimiterEdit, L + 59, 78, 17, 12, "E"},
      {kDistortionButton, L + 4, 94, 35, 12, "Dist"}, {kVevoraButton, L + 41, 94, 35, 12, ""},
      {kFftButton, L + 41, 130, 17, 12, ""},      {kFftEdit, L + 59, 130, 17, 12, "E"},
      {kEnhancerButton, L + 41, 184, 35, 12, ""}, {kMonoButton, L + 4, 434, 72, 14, "?"},
  };
  const Button labels[] = {{kDynamicsLabel, L + 2, 22, 76, 12, "Dyn./Limiter"},
                           {kFftLabel, L + 2, 112, 76, 12, "FFT Filter"},
                           {kEnhancerLabel, L + 2, 166, 76, 12, "Stereo Enh."}};
  for (const Button& b : labels) {
    SctrlControl* c = Make(&group, SCTRL_STATIC, b.id, b.x, b.y, b.w, b.h);
    if (!c) continue;
    c->sc_style |= SCTRL_STYLE_CENTRED;
    CopyStringN(c->sc_text, b.text, kSctrlTextSize);
    c->sc_on_context = OpenSettings;
  }
  for (const Button& b : buttons) {
    SctrlControl* c = Make(&group, SCTRL_BUTTON, b.id, b.x, b.y, b.w, b.h);
    if (!c) continue;
    if (b.text[0]) SctrlSetText(c, b.text, -1, -1);
    // Puts mono in the same control group as the output controls, which also use 3.
    if (b.id == kMonoButton) c->sc_group = 3;
    // The rack and edit buttons open and spring back.
    if (Lamp(m->project, b.id) < 0 && b.id != kVevoraButton)
      if (SctrlButton* button = SctrlAsButton(c)) button->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    c->sc_on_change = ButtonChanged;
    if (b.id != kMonoButton) c->sc_on_context = OpenSettings;
  }
  const struct {
    int id, x, y, boxX;
    double def;
  } knobs[] = {{kCompressorKnob, L + 8, 36, -5, 0.0}, {kLimiterKnob, L + 48, 36, -3, 0.0},
               {kFftKnob, L + 8, 126, -5, 0.0},        {kEnhancerKnob, L + 8, 180, -5, 0.5}};
  for (const auto& k : knobs) {
    SctrlControl* c = Make(&group, SCTRL_KNOB, k.id, k.x, k.y, 22, 22);
    SctrlSlider* s = SctrlAsSlider(c);
    if (!s) continue;
    // Made after the strips, it is drawn with its own picture as theirs.
    c->sc_draw_mode = 5;
    s->sc_default = k.def;
    // Set from the chain, so a project that already has modules opens with its knobs in the right
    // place.
    s->sc_value = KnobPosition(m->project, k.id);
    s->sc_format_value = FormatKnob;
    c->sc_on_change = KnobChanged;
    c->sc_on_press = KnobPressed;
    c->sc_on_release = KnobReleased;
    c->sc_on_context = OpenSettings;
    SctrlSetValueBox(c, k.boxX, 24, 30, 0xFFFFFFFFu);
  }
  (void)RefreshMasterModuleControls(m->project);
}

int RefreshMasterModuleControls(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !Master(p)) return 0;
  int moved = 0;
  // Only buttons for which Lamp has an answer are listed; a button given a lamp there must be
  // added here too.
  for (int id : {kRackPage, kCompressorButton, kLimiterButton, kDistortionButton, kFftButton, kEnhancerButton,
                 kMonoButton}) {
    SctrlControl* c = SctrlFindControl(&m->master, id, kSctrlNoTrack, 0);
    const int lit = Lamp(p, id);
    if (!c || lit < 0 || c->sc_variant == lit) continue;
    c->sc_variant = lit;
    SctrlInvalidate(c);
    ++moved;
  }
  for (int id : {kCompressorKnob, kLimiterKnob, kFftKnob, kEnhancerKnob}) {
    SctrlSlider* s = SctrlAsSlider(SctrlFindControl(&m->master, id, kSctrlNoTrack, 0));
    // A knob under the mouse is left alone, or the refresh would pull it away from the drag.
    if (!s || m->window.sw_capture == s) continue;
    const double wanted = KnobPosition(p, id);
    // Effect values are floats, so the position computed back can differ minutely; such a
    // difference is neither redrawn nor counted.
    if (std::fabs(s->sc_value - wanted) < 1e-6) continue;
    s->sc_value = wanted;
    SctrlInvalidate(s);
    ++moved;
  }
  return moved;
}

}  // namespace rx
