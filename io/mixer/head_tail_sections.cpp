#include "io/mixer/head_tail_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/plugin_release.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/projectfile/project_binding.h"
#include "engine/playback/transport.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "effects/services/project_objectfx.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/master_eq_controls.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/strip_scrolling.h"
#include "io/mixer/master_section.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_messages.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_values.h"
#include "io/mixer/track_switches.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_sections.h"
#include "io/mixer/mixer_geometry.h"
#include "io/plugins/owner_plugin_slots.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr int32_t kUnity = 0x7fff;

PanelItem Item(int id, std::string text, bool momentary = false, int column = 0) {
  return PanelItem{id, column, std::move(text), momentary};
}

// The built-in column of tail buttons, for a skin that places none.
// The reset question's first button: "Continue".
constexpr int kResetContinueCaption = 21247;
constexpr int kTailLeft = 4, kTailTop = 4, kTailRowHeight = 16, kTailButtonHeight = 14;

// A momentary button tells its click once, on release, with the state it
// sprang back to (0): that call is the press. A switch tells its new state.
void TailButtonPressed(SctrlControl* control, ProjektInfo* project, int, int column, float value) {
  if (!control) return;
  const SctrlButton* b = SctrlAsButton(control);
  const bool momentary = b && (b->sc_button_style & SCTRL_BUTTON_MOMENTARY) != 0;
  (void)OnMixerTailButton(project, control->sc_id, column, momentary || value >= 0.5f);
}

// The lamp of a tail button shows a state of the mix.
void SetTailLamp(ProjektInfo* project, int id, bool lit) {
  ProjectMixer* m = GetProjectMixer(project);
  SctrlControl* c = m ? SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0) : nullptr;
  if (c == nullptr || c->sc_variant == (lit ? 1 : 0)) return;
  c->sc_variant = lit ? 1 : 0;
  SctrlInvalidate(c);
}

constexpr uint32_t kMasterEqBypassed = 0x400000;
// The master's switches a reset puts out, besides the EQ's: among them the
// plug-ins (0x800) and the distortion (0x8).
constexpr uint32_t kMasterResetBits = 0x10000000 | 0x100000 | 0x80000 | 0x40000 | 0x800 | 0x8;
constexpr int kEqResetButton = 435, kInputDbButton = 412;
constexpr int kHideTracksButton = 423, kHideMasterButton = 432;

// The bands reach a playing mix whole; the output gain is one float the
// mix reads as it stands.
void ResetTrackEq(ProjektInfo* project, SampleInfo* track) {
  EqBand bands[4];
  InitEqBands(bands, 4);
  (void)PublishTrackEq(project, track, bands);
  track->si_MixSettings.eq.outputGain = 0.0f;
  (void)SwitchTrackFx(project, track, kSlotEqualizer, kFxOff, nullptr);
}

void ResetMasterEq(ProjektInfo* project, MasterMixState* master) {
  EqBand bands[4];
  InitEqBands(bands, 4);
  for (int i = 0; i < 4; ++i) master->eq[i] = EqBandRecord(bands[i]);
  (void)SwitchMasterFx(project, kSlotEqualizer, kFxOff, -1);
  master->flags |= kMasterEqBypassed;
  (void)PublishMasterEq(master, project->pi_Rate);
}

// The eight values of a reset dynamics block (attack, release, threshold,
// ratio, gate, distortion, distortion dB, type); the owner's flags and
// the distortion curve stay (a block being mixed may still hold the curve).
void ResetDynamicsValues(DynamicsSettings* d) {
  DynamicsSettings fresh = StandardDynamicsDefault();
  fresh.ownerFlags = d->ownerFlags;
  fresh.distortionTable = d->distortionTable;
  *d = fresh;
}

// The stored record is the settings' first words.
void ResetMasterDynamicsRecord(MasterMixState* master) {
  const DynamicsSettings fresh = StandardDynamicsDefault();
  static_assert(sizeof master->dynamics.params <= sizeof fresh);
  std::memcpy(master->dynamics.params, &fresh, sizeof master->dynamics.params);
}

// The strips, the master's EQ and the lamps after a reset of the effects.
void ShowResetEffects(ProjektInfo* project) {
  (void)RefreshStripControls(project);
  (void)RefreshMasterEqControls(project);
  const MasterMixState* master = GetMasterMixState(project, false);
  SetTailLamp(project, 402, master != nullptr && (master->flags & kMasterEffectsMuted) != 0);
  if (ProjectMixer* m = GetProjectMixer(project)) SctrlInvalidate(&m->window);
  if (GetMixerShellHooks().redrawProject) GetMixerShellHooks().redrawProject(project);
}

// A reset the user asked for, as one undo step.
template <class Reset>
int ResetAsOneStep(ProjektInfo* project, Reset reset) {
  (void)HoldStateBefore(project);
  if (reset() == 0) return 0;
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  (void)MarkMixModified(project);
  ShowResetEffects(project);
  (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
  return 1;
}

bool AnyTrackHas(const ProjektInfo* project, uint32_t bit) {
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
    if ((t->si_MixFlags & bit) != 0) return true;
  return false;
}

// The strips and the master follow a reset mix: the faders, pans, switches
// and sends, the links the plan makes, the master faders.
void ShowResetMix(ProjektInfo* project, const std::vector<TrackResetResult>& plan) {
  ProjectMixer* m = GetProjectMixer(project);
  if (m == nullptr) return;
  const bool single = (GetMixerLayout().options2 & kLayoutTracksSingle) != 0;
  for (size_t i = 1; i < plan.size(); i += 2) {
    const int button = single ? int(i) - 1 : int(i);
    OnStereoLinkButton(nullptr, project, button, 0, plan[i].linkButton ? 1.0f : 0.0f);
  }
  UpdateStereoLinkButtons(project);
  SetTailLamp(project, 418, false);
  SetTailLamp(project, 419, false);
  (void)RefreshMixerFaders(project);
  (void)RefreshStripControls(project);
  if (const MasterMixState* master = GetMasterMixState(project, false)) {
    for (int column = 0; column < 2; ++column) {
      SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(&m->master, 210, kSctrlNoTrack, column));
      if (fader == nullptr) continue;
      fader->sc_value = MasterGainToFaderPosition(master->volumeFactor[column]);
      SctrlInvalidate(fader);
    }
    // The link the reset chose, from where the faders stand now.
    (void)RefreshMasterLink(project);
  }
  SctrlInvalidate(&m->window);
}

// The sections right of the one that changed (the master and the tail
// right of the strip area, the tail right of the master) move by dx, and
// the window and its frame grow or shrink by as much.
void WidenMixerRightOf(ProjectMixer* m, const SctrlGroup* changed, int dx) {
  SctrlWindow& w = m->window;
  if (changed == &m->area) {
    WidenMixerStripArea(m, dx);
  } else {
    // The master changed: what stands right of it moves.
    for (SctrlGroup* g : {&m->spare, &m->tail}) {
      if (g == changed || g->sc_width <= 0) continue;
      SctrlMoveControls(g, dx, 0, kSctrlShowKeep, 0);
      g->sc_relx += dx;
    }
    SctrlSetSize(&w, w.sc_width + dx, w.sc_height);
    w.sw_size[0] += dx;
  }
  // Everything right of the change moved: the whole window is painted anew.
  w.sw_redraw_all = 1;
  SctrlInvalidate(&w);
  if (HWND frame = w.sw_hwnd) {
    ResizeMixerFrameBy(frame, int(std::lround(dx * w.sw_scale_x)));
    (void)InvalidateRect(frame, nullptr, TRUE);
  }
}

}  // namespace

std::vector<PanelItem> SectionToggleItems() {
  const std::string aux = ResString(20, "Changes AUX"), fx = ResString(21, "Changes FX");
  return {Item(421, aux), Item(438, aux), Item(422, fx), Item(439, fx),
          Item(429, fx),  Item(434, fx),  Item(442, ""), Item(443, "")};
}

std::vector<PanelItem> MixerHeadItems(uint32_t options) {
  std::vector<PanelItem> items = {Item(650, "AUX 1"), Item(651, "AUX 2"), Item(653, "Dyn"),   Item(652, "Delay"),
                                  Item(654, "EQ"),    Item(655, "Pan"),   Item(656, "Volume")};
  if (options & kWindowTogglesInHead) {
    const auto toggles = SectionToggleItems();
    items.insert(items.end(), toggles.begin(), toggles.end());
  }
  return items;
}

std::vector<PanelItem> MixerTailItems(uint32_t options) {
  std::vector<PanelItem> items;
  if ((options & kWindowNoPlayButton) == 0) items.push_back(Item(400, "Play/Stop", true));
  items.push_back(Item(315, "?", true));
  items.push_back(Item(411, "Oszi", true));
  items.push_back(Item(413, ResString(23, "Help"), true));
  items.push_back(Item(424, "MultiCard"));
  if ((options & kWindowTogglesInHead) == 0) {
    const auto toggles = SectionToggleItems();
    items.insert(items.end(), toggles.begin(), toggles.end());
  }
  const std::string tracks = ResString(22, "Changes tracks");
  items.push_back(Item(423, tracks));
  items.push_back(Item(432, tracks));
  items.push_back(Item(407, ResString(24, "Load Set-up"), true));
  items.push_back(Item(408, ResString(25, "Save Set-up"), true));
  items.push_back(Item(417, "", true));
  items.push_back(Item(433, "", true));
  items.push_back(Item(418, ""));
  items.push_back(Item(419, ""));
  items.push_back(Item(426, ResString(27, "Rec. Auto")));
  items.push_back(Item(430, ResString(26, "Group"), true));
  items.push_back(Item(431, ResString(35, "De-group."), true));
  items.push_back(Item(406, ResString(28, "Reset Mono"), true));
  items.push_back(Item(405, ResString(29, "Reset Stereo"), true));
  items.push_back(Item(410, ResString(30, "Peak Reset"), true));
  items.push_back(Item(404, ResString(31, "Reset FX"), true));
  items.push_back(Item(435, "", true));
  items.push_back(Item(402, ResString(32, "Mute FX")));
  items.push_back(Item(403, "Reset", true));
  const char* db[4] = {"  0 dB", " -6 dB", "-12 dB", "-18 dB"};
  for (int c = 0; c < 4; ++c) items.push_back(Item(412, db[c], false, c));
  return items;
}

int ShowStripArea(StripAreaCounts& n, bool hide, int perColumn, int stripWidth, bool settled) {
  perColumn = std::max(perColumn, 1);
  if (hide) {
    if (n.visible <= 0) return 0;
    n.saved = n.visible;
    const int columns = n.visible / perColumn;
    n.visible = 0;
    return -columns * stripWidth;
  }
  if (n.visible > 0) return 0;
  n.visible = n.saved;
  if (settled && (n.saved <= 0 || n.shown < n.saved)) n.visible = std::min(n.shown, 8);
  const int columns = (n.visible + perColumn - 1) / perColumn;
  return columns * stripWidth;
}

int ShowMixerStripArea(ProjektInfo* project, bool hide) {
  ProjectMixer* m = GetProjectMixer(project);
  if (m == nullptr) return 0;
  SctrlWindow& w = m->window;
  const MixerLayout& l = GetMixerLayout();
  const int perColumn = (l.options2 & kLayoutTracksSingle) ? 1 : 2;
  StripAreaCounts n{w.sw_visible_strips, m->savedVisibleStrips, w.sw_strip_count};
  // An arrangement being built keeps the count it had.
  const bool settled = project->pi_Kind == kProjektVirtual && (w.sw_options & 0x40) == 0;
  const int dx = ShowStripArea(n, hide, perColumn, l.track_width, settled);
  if (dx == 0) {
    // Nothing to hide or show: the switch shows what the window does.
    SetTailLamp(project, kHideTracksButton, w.sw_visible_strips == 0);
    return 0;
  }
  w.sw_visible_strips = n.visible;
  m->savedVisibleStrips = n.saved;
  // The scroll row stretches with the area; the layout below shows it only
  // while some strips but not all are in view (never while they are hidden).
  WidenMixerRightOf(m, &m->area, dx);
  // Hidden, the area keeps the place it was scrolled to.
  if (!hide) w.sw_first_strip = LimitFirstStrip(w.sw_first_strip, w.sw_visible_strips, w.sw_strip_count, perColumn == 2);
  LayoutMixerStrips(m);
  SetTailLamp(project, kHideTracksButton, w.sw_visible_strips == 0);
  SaveMixerViewState(project, 0);
  return dx;
}

int ShowMasterSection(ProjektInfo* project, bool hide) {
  ProjectMixer* m = GetProjectMixer(project);
  if (m == nullptr || project->pi_Kind != kProjektVirtual || GetMasterMixState(project, false) == nullptr) return 0;
  const bool shown = (m->master.sc_state & SCTRL_STATE_VISIBLE) != 0;
  if (shown != hide || m->master.sc_width <= 0) {
    SetTailLamp(project, kHideMasterButton, !shown);
    return 0;
  }
  const int dx = hide ? -m->master.sc_width : m->master.sc_width;
  if (hide)
    m->master.sc_state &= ~SCTRL_STATE_VISIBLE;
  else
    m->master.sc_state |= SCTRL_STATE_VISIBLE;
  WidenMixerRightOf(m, &m->master, dx);
  if (!hide) (void)RefreshStripControls(project);
  SetTailLamp(project, kHideMasterButton, hide);
  return dx;
}

std::vector<TrackResetResult> PlanStereoReset(const std::vector<int>& channels, bool monoReset) {
  std::vector<TrackResetResult> plan(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    const bool odd = (i % 2) == 1;
    const bool spread = monoReset ? channels[i] >= 2 : channels[i] < 2;
    TrackResetResult& r = plan[i];
    if (spread) {
      r.pan = odd ? 1.0 : 0.0;
      r.linked = true;
      r.linkButton = odd;
    } else {
      r.pan = 0.5;
      r.linked = false;
      r.linkButton = false;
    }
  }
  return plan;
}

bool ConfirmMixerReset(int captionId, uint32_t* flags2) {
  if (flags2 && (*flags2 & kResetQuestionOff)) return true;
  int showAgain = 1;
  const bool yes = AskMixerQuestion(kResetQuestion, "All Mixer-settings will be reset !\nDo you want to continue ?",
                                    captionId, 21368, &showAgain);
  if (yes && flags2 && showAgain == 0) *flags2 |= kResetQuestionOff;
  return yes;
}

std::vector<TrackResetResult> ResetMixerStereo(ProjektInfo* project, bool mono, bool multiCard) {
  MasterMixState* master = project ? GetMasterMixState(project, false) : nullptr;
  if (!master) return {};
  std::vector<SampleInfo*> tracks;
  std::vector<int> channels;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    tracks.push_back(t);
    channels.push_back(t->si_Channels);
  }
  const auto plan = PlanStereoReset(channels, mono);
  // The sends and the effects go first: a reset mix feeds no AUX bus and
  // runs no effect.
  (void)ResetAllAuxSends(project);
  (void)ResetAllMixEffects(project);
  for (size_t i = 0; i < tracks.size(); ++i) {
    SampleInfo* t = tracks[i];
    t->si_MixFlags &= ~(kTrackMute | kTrackSolo | kTrackMuteAlways);
    t->si_MixSettings.volume = kUnity;
    t->si_MixSettings.gain = kUnity;
    t->si_MixSettings.pan = PanPositionToWord(plan[i].pan);
  }
  // The output units take the new pans and switches.
  SelectOutputUnitMode(project);
  if (!multiCard) master->volumeFactor[0] = master->volumeFactor[1] = 1.0f;
  SetMasterLink(project, !mono);
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  return plan;
}

int ResetAllEqBands(ProjektInfo* project) {
  MasterMixState* master = project ? GetMasterMixState(project, false) : nullptr;
  if (master == nullptr) return 0;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) ResetTrackEq(project, t);
  ResetMasterEq(project, master);
  return 1;
}

int ResetAllMixEffects(ProjektInfo* project) {
  MasterMixState* master = project ? GetMasterMixState(project, false) : nullptr;
  if (master == nullptr) return 0;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ResetTrackEq(project, t);
    // Off with their settings dropped: a later switch-on starts from the
    // defaults, not from the reset values.
    for (int slot : {kSlotDynamics, kSlotDistortion, kSlotDelayReverb})
      (void)SwitchTrackFx(project, t, slot, kFxClearSettings, nullptr);
    ResetDynamicsValues(&t->si_MixSettings.dynamics);
    // The plug-ins go (the undo step keeps them as a save writes them and
    // makes them again), then the track's plug-ins switch is put out.
    ReleaseOwnedSlotTable(&t->si_MixSettings.dxChain, 14);
    (void)SwitchTrackFx(project, t, kSlotPluginPre, kFxOff, nullptr);
    // The chains go (the undo step keeps copies of them), between two
    // buffers of a running play: the refill walks the track's array.
    if (TrackMixSettings& mix = t->si_MixSettings; mix.fxChains != nullptr) {
      PlayBufferLock refill(1);
      ReleaseEffectChainArray(mix.fxChains, mix.fxChainCount);
    }
  }
  ResetMasterEq(project, master);
  (void)SwitchMasterFx(project, kSlotDistortion, kFxOff, -1);
  // The master's plug-ins go, with those kept only as bytes (DirectX
  // chains, plug-ins a load could not make): the undo step keeps them all
  // as a save writes them and makes them again.
  for (int n = CountMasterSlotEffects(project); n > 0; --n) (void)MasterSlotEffectOperation(project, n - 1, kSlotOpRemove);
  master->pluginChunks.clear();
  master->missingVstChunks.clear();
  (void)SwitchMasterFx(project, kSlotPluginPre, kFxOff, -1);
  master->flags &= ~kMasterResetBits;
  // The master's dynamics at their defaults: no distortion, ratio 1. Its
  // EQ has no output gain of its own (the master bands are designed
  // without one).
  ResetMasterDynamicsRecord(master);
  (void)ResetMasterChainSwitches(project);
  return 1;
}

int ResetMixer(ProjektInfo* project, bool withFaders) {
  MasterMixState* master = project ? GetMasterMixState(project, false) : nullptr;
  if (master == nullptr) return 0;
  if (withFaders) {
    for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      t->si_MixSettings.volume = kUnity;
      t->si_MixSettings.pan = PanPositionToWord(0.5);
    }
    master->volumeFactor[0] = master->volumeFactor[1] = 1.0f;
  }
  (void)ResetAllMixEffects(project);
  if (withFaders) {
    (void)RefreshMixerFaders(project);
    (void)RefreshMasterFaders(project);
  }
  return 1;
}

int GroupSelectedControls(ProjektInfo* project, bool link) {
  ProjectMixer* m = GetProjectMixer(project);
  if (m == nullptr || m->window.sw_focus == nullptr) return 0;
  (void)SctrlAssignLink(&m->window, m->window.sw_focus, link);
  (void)MarkMixModified(project);
  SctrlInvalidate(&m->window);
  return 1;
}

void BuildMixerTailSection(ProjectMixer* m) {
  if (m == nullptr) return;
  const MixerLayout& l = GetMixerLayout();
  const int width = std::max(l.tail_width - 2 * kTailLeft, 10);
  int top = kTailTop;
  for (const PanelItem& item : MixerTailItems(l.options1)) {
    SctrlControl* c = SctrlCreateControl(&m->tail, SCTRL_BUTTON, kTailLeft, top, width, kTailButtonHeight);
    top += kTailRowHeight;
    if (c == nullptr) continue;
    SctrlSetId(c, item.id, kSctrlNoTrack, item.column);
    if (!item.text.empty()) SctrlSetText(c, item.text.c_str(), -1, -1);
    if (SctrlButton* b = SctrlAsButton(c); b && item.momentary) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    // Group and De-group act on the strips' selection: their click must
    // not make them the selection.
    if (item.id == 430 || item.id == 431) c->sc_style |= SCTRL_STYLE_NO_FOCUS;
    c->sc_on_change = TailButtonPressed;
  }
  if (m->project != nullptr) {
    for (int column = 0; column < 4; ++column)
      if (SctrlControl* c = SctrlFindControl(&m->tail, kInputDbButton, kSctrlNoTrack, column))
        c->sc_variant = column == m->inputAttenuation ? 1 : 0;
    SetTailLamp(m->project, 418, AnyTrackHas(m->project, kTrackSolo));
    SetTailLamp(m->project, 419, AnyTrackHas(m->project, kTrackMute));
    const MasterMixState* master = GetMasterMixState(m->project, false);
    SetTailLamp(m->project, 402, master != nullptr && (master->flags & kMasterEffectsMuted) != 0);
  }
}

int OnMixerTailButton(ProjektInfo* project, int id, int column, bool on) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  switch (id) {
    case 405:
    case 406: {
      const bool mono = id == 406;
      uint32_t flags2 = GetSettingsFlags(2);
      const bool go = ConfirmMixerReset(kResetContinueCaption, &flags2);
      if ((flags2 & kResetQuestionOff) != 0) SetSettingsFlagBits(2, kResetQuestionOff, true);
      if (!go) return 0;
      (void)HoldStateBefore(project);
      // The tail's "MultiCard" switch keeps the master faders of every card.
      const ProjectMixer* m = GetProjectMixer(project);
      const SctrlControl* multiCard =
          m ? SctrlFindControl(const_cast<SctrlGroup*>(&m->tail), 424, kSctrlNoTrack, 0) : nullptr;
      const auto plan = ResetMixerStereo(project, mono, multiCard != nullptr && multiCard->sc_variant != 0);
      if (plan.empty()) return 0;
      ShowResetMix(project, plan);
      if (GetMixerShellHooks().redrawProject) GetMixerShellHooks().redrawProject(project);
      (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
      return 1;
    }
    case 400:
      // Play or stop, as the space bar.
      PlayOrStopMixerProject(project);
      return 1;
    case 410: {
      if (MixerMeterSet* meters = GetMixerMeterSet(project, false)) ResetAllPeaks(*meters);
      else ResetPeakDisplays();
      return 1;
    }
    case 418:
    case 419: {
      // The window-wide switch: the switched set goes off and is kept, or
      // the kept set comes back; the switch's lamps follow.
      (void)SetTrackMixSwitch(project, -1, false, id == 418 ? kSwitchSolo : kSwitchMute, false, true);
      return 1;
    }
    case 402:
      SetMasterEffectsMuted(project, on);
      return 1;
    case 404: {
      uint32_t flags2 = GetSettingsFlags(2);
      const bool go = ConfirmMixerReset(kResetContinueCaption, &flags2);
      if ((flags2 & kResetQuestionOff) != 0) SetSettingsFlagBits(2, kResetQuestionOff, true);
      if (!go) return 0;
      return ResetAsOneStep(project, [&] { return ResetMixer(project, false); });
    }
    case 407:
      // The set-up file replaces the mix the console shows.
      if (!projectfile::LoadMixerSetupFile(project, nullptr)) return 0;
      (void)RefreshMixerFaders(project);
      (void)RefreshMasterFaders(project);
      ShowResetEffects(project);
      return 1;
    case 408:
      return projectfile::SaveMixerSetupFile(project, false, nullptr) ? 1 : 0;
    case 424: {
      // The output cards are not switched under a running playback: the
      // switch goes back to where it stood.
      if (Playback().playing.load() == 0) return 1;
      ProjectMixer* m = GetProjectMixer(project);
      SctrlControl* c = m ? SctrlFindControl(&m->tail, 424, kSctrlNoTrack, 0) : nullptr;
      if (c != nullptr) {
        c->sc_variant = on ? 0 : 1;
        SctrlInvalidate(c);
      }
      return 0;
    }
    case 315:
      // The play parameters: the device and buffers the master plays with.
      if (GetMixerShellHooks().togglePlayWindow == nullptr) return 0;
      GetMixerShellHooks().togglePlayWindow();
      return 1;
    case 411:
      if (GetMixerShellHooks().toggleVisualisation == nullptr) return 0;
      GetMixerShellHooks().toggleVisualisation();
      return 1;
    case 413:
      if (GetMixerShellHooks().openHelp == nullptr) return 0;
      GetMixerShellHooks().openHelp(kMixerHelpTopic);
      return 1;
    case 417:
      if (GetMixerShellHooks().openMixerSetup == nullptr) return 0;
      GetMixerShellHooks().openMixerSetup(project);
      return 1;
    case 433:
      if (GetMixerShellHooks().showMixerPresets == nullptr) return 0;
      GetMixerShellHooks().showMixerPresets(project);
      return 1;
    case kHideTracksButton:
      return ShowMixerStripArea(project, on) != 0 ? 1 : 0;
    case kHideMasterButton:
      return ShowMasterSection(project, on) != 0 ? 1 : 0;
    case kEqResetButton:
      return ResetAsOneStep(project, [&] { return ResetAllEqBands(project); });
    case 430:
    case 431:
      return GroupSelectedControls(project, id == 430);
    case kInputDbButton: {
      ProjectMixer* m = GetProjectMixer(project);
      if (m == nullptr) return 0;
      double values[4];
      m->inputAttenuation = SelectInputAttenuation(column, values);
      for (int c = 0; c < 4; ++c) {
        SctrlControl* b = SctrlFindControl(&m->tail, kInputDbButton, kSctrlNoTrack, c);
        if (b == nullptr || b->sc_variant == int(values[c])) continue;
        b->sc_variant = int(values[c]);
        SctrlInvalidate(b);
      }
      return 1;
    }
    case 403: {
      // A step of its own, as the other resets: Undo gives the sends back.
      (void)HoldStateBefore(project);
      (void)ResetAllAuxSends(project);
      (void)MarkMixModified(project);
      (void)RefreshStripControls(project);
      (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
      return 1;
    }
    default:
      // The section toggles hide or show their section, in the tail or
      // the head.
      if (SectionOfHideButton(id) != 0) return OnSectionHideButton(project, id, on);
      return 0;
  }
}

void PlayOrStopMixerProject(ProjektInfo* project) {
  if (project != nullptr && !IsPlaybackRunning() && GetActiveProject() != project)
    (void)ActivateProjektWindow(project, 0);
  MySpace(project);
}

int SelectInputAttenuation(int column, double values[4]) {
  column = std::clamp(column, 0, 3);
  for (int c = 0; c < 4; ++c) values[c] = c == column ? 1.0 : 0.0;
  return column;
}

}  // namespace rx
