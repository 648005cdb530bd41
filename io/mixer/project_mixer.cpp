#include "io/mixer/project_mixer.h"

#include "io/mixer/head_tail_sections.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_meters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/mixing/track_mix.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/mixer_services.h"
#include "engine/project/project_io.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/mix_state.h"
#include "engine/project/projects.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_geometry.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/strip_scrolling.h"
#include "io/mixer/track_switches.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_sections.h"
#include "io/sctrl/skin_description.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

std::map<const ProjektInfo*, std::unique_ptr<ProjectMixer>>& Mixers() {
  static std::map<const ProjektInfo*, std::unique_ptr<ProjectMixer>> mixers;
  return mixers;
}

ProjectMixer* MixerOfArea(const SctrlControl* area) {
  for (auto& [project, mixer] : Mixers())
    if (&mixer->area == area) return mixer.get();
  return nullptr;
}

void WalkStrips(SctrlControl* area, int track, const SctrlStripVisitor& visit) {
  ProjectMixer* mixer = MixerOfArea(area);
  if (!mixer) return;
  for (auto& strip : mixer->strips)
    if (track < 0 || strip->sc_track == track)
      if (visit(strip.get())) return;
}

SampleInfo* TrackAt(ProjektInfo* project, int index) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i)
    if (i == index) return t;
  return nullptr;
}

MixerVolumeSetter g_volumeSetter = nullptr;

// The project of a fader's callback while it is still open.
ProjektInfo* OpenProject(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  return m && IsMixerProjectOpen(m) ? project : nullptr;
}

void VolumeChanged(SctrlControl* control, ProjektInfo* project, int track, int, float value) {
  project = OpenProject(project);
  // The control's own value, not the callback's float: a fader dragged to
  // unity must give unity's word exactly.
  const double position = SctrlIsSlider(control) ? SctrlAsSlider(control)->sc_value : double(value);
  SampleInfo* t = project ? TrackAt(project, track) : nullptr;
  if (!t) return;
  // A move without a press (the wheel, Home, a typed value) is a gesture
  // of its own: its release takes the step, as a drag's does, and the
  // history must hold the state before it. A linked partner moved meanwhile
  // finds the gesture taken and waits for it.
  if (ProjectMixer* m = GetProjectMixer(project); m && !m->pressedTrack) {
    m->pressedTrack = t;
    m->pressedWord = t->si_MixSettings.volume;
    (void)HoldStateBefore(project);
  }
  SetTrackVolumeFromFader(project, t, position);
}

void VolumePressed(SctrlControl*, ProjektInfo* project, int track, int, float) {
  project = OpenProject(project);
  ProjectMixer* m = GetProjectMixer(project);
  SampleInfo* t = project ? TrackAt(project, track) : nullptr;
  if (!m || !t) return;
  if (m->pressedTrack == t) return;  // the press moved the fader first: the gesture began there
  m->pressedTrack = t;
  m->pressedWord = t->si_MixSettings.volume;
  // The history must hold the state before the drag, also in a fresh one,
  // so that Undo reaches the volume the track had.
  (void)HoldStateBefore(project);
}

// One undo step for the whole drag, taken when the mouse lets go.
void VolumeReleased(SctrlControl*, ProjektInfo* project, int track, int, float) {
  project = OpenProject(project);
  ProjectMixer* m = GetProjectMixer(project);
  SampleInfo* t = project ? TrackAt(project, track) : nullptr;
  if (!m || !t) return;
  // A linked partner is released first and was never pressed: the
  // gesture's step waits for the fader the mouse held.
  if (m->pressedTrack != t) return;
  m->pressedTrack = nullptr;
  if (t->si_MixSettings.volume != m->pressedWord)
    (void)RecordArrangementStep(project, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// At the top of the curve the box shows the track's own volume, which a
// typed value may have raised above the curve's 6 dB.
void FormatVolume(SctrlControl* control) {
  auto* s = static_cast<SctrlSlider*>(control);
  ProjektInfo* project = s->sc_window ? OpenProject(s->sc_window->sw_project) : nullptr;
  const SampleInfo* t = project ? TrackAt(project, s->sc_track) : nullptr;
  if (t && FaderPositionToDb(s->sc_value) >= 5.999999) {
    std::snprintf(s->sc_value_text, sizeof s->sc_value_text, "%.1f", VolumeWordToDb(t->si_MixSettings.volume) + 0.01);
    return;
  }
  FormatFaderDb(s->sc_value, s->sc_value_text, sizeof s->sc_value_text);
}

double VolumeToDisplay(SctrlControl*, ProjektInfo*, int, int, float position) { return FaderPositionToDb(position); }
double VolumeFromDisplay(SctrlControl*, ProjektInfo*, int, int, float db) { return DbToFaderPosition(db); }

// A volume typed in dB. On the curve it moves the fader as a drag would;
// from 6 up to 40 dB, above the curve's top, it sets the track's volume
// word itself and the fader stands at the top. Either is one undo step.
// Anything else leaves the fader as it was.
constexpr double kTypedVolumeTopDb = 40.0;

void VolumeTyped(SctrlControl* control, uint32_t, uint32_t) {
  SctrlSlider* s = SctrlAsSlider(control);
  if (!s || !s->sc_window) return;
  char* end = nullptr;
  const double db = std::strtod(s->sc_value_text, &end);
  if (end == s->sc_value_text || !std::isfinite(db) || db > kTypedVolumeTopDb) return;
  if (db <= 6.0) {
    SctrlSetValue(s, DbToFaderPosition(db), 0x13);
    return;
  }
  ProjektInfo* project = OpenProject(s->sc_window->sw_project);
  ProjectMixer* m = GetProjectMixer(project);
  SampleInfo* t = project ? TrackAt(project, s->sc_track) : nullptr;
  if (!m || !t) return;
  m->pressedTrack = t;
  m->pressedWord = t->si_MixSettings.volume;
  (void)HoldStateBefore(project);
  (void)SetTrackVolumeWord(project, t, DbToVolumeWord(db));
  s->sc_value = 1.0;
  SctrlInvalidateValue(s);
  VolumeReleased(s, project, s->sc_track, s->sc_column, 1.0f);
}

// The links a track's control table holds, up to its end mark.
std::vector<LinkStateEntry> LinksOfTable(const MixerControlEntry* table) {
  std::vector<LinkStateEntry> entries;
  for (int i = 0; table && i < kTrackControlEntries && table[i].id != -1; ++i) {
    const MixerControlEntry& e = table[i];
    entries.push_back(LinkStateEntry{e.index, e.id, e.column, e.link, e.mode, e.reserved, e.reference});
  }
  return entries;
}

double PositionOfWord(int32_t word) { return DbToFaderPosition(VolumeWordToDb(word)); }

std::unique_ptr<SctrlGroup> MakeStrip(ProjectMixer* m, int index, SampleInfo* track) {
  auto strip = std::make_unique<SctrlGroup>();
  SctrlInitControl(strip.get(), SCTRL_STRIP, 0, 0, 10, 10);
  const MixerLayout& l = GetMixerLayout();
  const bool single = (l.options2 & kLayoutTracksSingle) != 0;
  const int width = single ? l.track_width : l.track_width / 2;
  strip->sc_parent = &m->area;
  strip->sc_window = &m->window;
  SctrlSetId(strip.get(), 704, index, 0);
  SctrlSetSize(strip.get(), width, l.mixer_height);
  // The builders of the channel strip add the other controls; the volume
  // fader is the one the core itself keeps in step with the track.
  SctrlControl* fader = SctrlCreateControl(strip.get(), SCTRL_FADER, 10, 40, 20, std::max(60, l.mixer_height - 140));
  if (fader) {
    SctrlSetId(fader, 200, index, 0);
    fader->sc_style |= 0x40000;  // a numeric in-place edit
    auto* s = static_cast<SctrlSlider*>(fader);
    s->sc_default = DbToFaderPosition(0);
    s->sc_value = track ? PositionOfWord(track->si_MixSettings.volume) : s->sc_default;
    s->sc_format_value = FormatVolume;
    s->sc_to_display = VolumeToDisplay;
    s->sc_from_display = VolumeFromDisplay;
    s->sc_on_commit = VolumeTyped;
    fader->sc_on_change = VolumeChanged;
    fader->sc_on_press = VolumePressed;
    fader->sc_on_release = VolumeReleased;
    SctrlSetValueBox(fader, 0, fader->sc_height + 4, 30, 0xFFFFFFFFu);
  }
  BuildChannelStrip(m, strip.get(), index, track);
  return strip;
}

void MoveTree(SctrlControl* c, int dx, int dy) {
  c->sc_rect.left += dx;
  c->sc_rect.right += dx;
  c->sc_rect.top += dy;
  c->sc_rect.bottom += dy;
  if (SctrlGroup* g = SctrlAsGroup(c); g && g->sc_children)
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) MoveTree(child, dx, dy);
}

// The window-wide controls' links as the arrangement keeps them: the
// 300-entry table of the master mix state, refilled from the controls
// (those that exist, at most 299 and the end mark). A mixer without a link
// makes no table; one the arrangement has is always brought up to date, so
// that an ungrouping reaches the file too.
void KeepWindowLinks(ProjectMixer* m) {
  MasterMixState* state = GetMasterMixState(m->project, false);
  if (!state) return;
  const std::vector<LinkStateEntry> links = SaveLinkStates(&m->window, WindowSectionTable, kWindowLinkStates, false);
  const bool linked = std::any_of(links.begin(), links.end(), [](const LinkStateEntry& e) { return e.link != 0; });
  if (state->controlTable.empty() && !linked) return;
  const std::vector<uint8_t> bytes = WriteLinkStates(links, kWindowLinkStates);
  state->controlTable.assign(size_t(kWindowLinkStates), {});
  for (size_t n = 0; n < state->controlTable.size(); ++n)
    std::copy_n(bytes.begin() + std::ptrdiff_t(n * kLinkStateBytes), kLinkStateBytes, state->controlTable[n].begin());
}

// The window-wide links a loaded arrangement brought, given back to the
// controls the mixer was just built with.
void RestoreWindowLinks(ProjectMixer* m) {
  const MasterMixState* state = GetMasterMixState(m->project, false);
  if (!state || state->controlTable.empty()) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(state->controlTable.size() * kLinkStateBytes);
  for (const auto& entry : state->controlTable) bytes.insert(bytes.end(), entry.begin(), entry.end());
  RestoreLinkStates(&m->window, ReadLinkStates(bytes.data(), bytes.size(), kWindowLinkStates));
}

}  // namespace

ProjectMixer* CreateProjectMixer(ProjektInfo* project) {
  if (!project || project->pi_Kind != kProjektVirtual) return nullptr;
  if (ProjectMixer* existing = GetProjectMixer(project)) {
    if (IsMixerProjectOpen(existing)) return existing;
    DestroyProjectMixer(project);  // a closed project's, at the same address
  }
  SetSctrlStripWalker(WalkStrips);
  MixerStripHooks strips;
  strips.takeDown = TakeDownMixerStrips;
  strips.rebuild = [](ProjektInfo* p) { (void)BuildMixerStrips(p); };
  strips.refresh = [](ProjektInfo* p) { (void)RefreshMixerFaders(p); };
  strips.keepLinks = KeepMixerLinksInTracks;
  strips.restoreLinks = RestoreMixerLinksFromTracks;
  SetMixerStripHooks(strips);
  projectfile::GetProjectFileHooks().beforeSave = KeepMixerLinksInTracks;
  auto m = std::make_unique<ProjectMixer>();
  m->project = project;
  m->serial = project->pi_Serial;
  MixerLayout& l = GetMixerLayout();
  const int k = (l.options2 & kLayoutTracksSingle) ? 1 : 2;
  l.left_width = l.head_width;
  l.right_width = l.master_width + l.tail_width;
  l.window_width = l.head_width + l.track_width * 8 / k + l.extra_width + l.master_width + l.tail_width;
  SctrlWindow& w = m->window;
  SctrlInitControl(&w, SCTRL_MIXER_WINDOW, 0, 0, l.window_width, l.mixer_height);
  w.sw_owner_kind = 1;
  w.sw_project = project;
  w.sc_id = 708;
  w.sw_zoom_mode = 3;
  w.sw_options = 0x1 | 0x40;
  w.sw_background_mode = 1;
  w.sw_mode |= 0x100;
  w.sw_visible_strips = 8;
  struct Section {
    SctrlGroup* group;
    int kind, id, x, width;
  };
  const int areaWidth = l.track_width * 8 / k;
  const Section sections[] = {{&m->area, SCTRL_STRIP_AREA, 701, l.head_width, areaWidth},
                              {&m->head, SCTRL_PANEL, 700, 0, l.head_width},
                              {&m->master, SCTRL_PANEL, 702, l.head_width + areaWidth, l.master_width},
                              {&m->spare, SCTRL_PANEL, 0, 0, 0},
                              {&m->tail, SCTRL_PANEL, 703, l.head_width + areaWidth + l.master_width, l.tail_width}};
  for (const Section& s : sections) {
    SctrlInitControl(s.group, s.kind, s.x, 0, s.width, l.mixer_height);
    s.group->sc_id = s.id;
    SctrlAppendChild(&w, s.group);
    s.group->sc_relx = s.x;
  }
  ProjectMixer* raw = m.get();
  Mixers()[project] = std::move(m);
  w.sw_options &= ~0x40u;
  InstallTrackFxIndicator();
  BuildMixerStrips(project);
  BuildMixerMasterSection(raw);
  BuildMixerTailSection(raw);
  BuildMixerScrollControls(raw);
  // The scroll row, made last, shows only while strips are out of view.
  (void)AdjustVisibleStrips(raw);
  RestoreWindowLinks(raw);
  // The master faders' link follows the master's own switch, whatever the
  // table said of it.
  (void)RefreshMasterLink(project);
  return raw;
}

ProjectMixer::~ProjectMixer() {
  window.sw_options |= SCTRL_OPT_DESTROYING;
  for (auto& strip : strips) SctrlDestroyControl(strip.get());
  strips.clear();
  stripTracks.clear();
  for (SctrlGroup* g : {&area, &head, &master, &spare, &tail}) SctrlDestroyControl(g);
}

void DestroyProjectMixer(ProjektInfo* project) {
  auto it = Mixers().find(project);
  if (it == Mixers().end()) return;
  CloseMixerFrameShowing(it->second.get());
  // A closed project's tracks are gone with it; an open one's keep the
  // links, for the mixer a new skin builds.
  if (IsMixerProjectOpen(it->second.get())) {
    KeepMixerLinksInTracks(project);
    ReleaseMixerMeterRequests(project);
  }
  Mixers().erase(it);
  ReleaseMixerMeterSet(project);
}

bool IsMixerProjectOpen(const ProjectMixer* m) {
  return m && FindOpenProjekt(m->project, m->serial) == m->project;
}

SampleInfo* MixerStripTrack(ProjektInfo* project, int track) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || !IsMixerProjectOpen(m) || project->pi_Kind != kProjektVirtual) return nullptr;
  return GetTrackByIndex(project, track);
}

void DestroyMixersOfClosedProjects() {
  std::vector<ProjektInfo*> closed;
  for (auto& [project, m] : Mixers())
    if (!IsMixerProjectOpen(m.get())) closed.push_back(m->project);
  for (ProjektInfo* p : closed) DestroyProjectMixer(p);
}

void DestroyAllProjectMixers() {
  std::vector<ProjektInfo*> all;
  for (auto& [project, m] : Mixers()) all.push_back(m->project);
  for (ProjektInfo* p : all) DestroyProjectMixer(p);
}

ProjectMixer* GetProjectMixer(const ProjektInfo* project) {
  auto it = Mixers().find(project);
  return it == Mixers().end() ? nullptr : it->second.get();
}

SctrlControl* GetMixerSection(SctrlWindow* window, int id) {
  if (!window || window->sc_kind != SCTRL_MIXER_WINDOW) return nullptr;
  for (auto& [project, m] : Mixers()) {
    if (&m->window != window) continue;
    switch (id) {
      case 700: return &m->head;
      case 701: return &m->area;
      case 702: return &m->master;
      case 703: return &m->tail;
      default: return nullptr;
    }
  }
  return nullptr;
}

SctrlGroup* FindTrackStrip(const SampleInfo* track) {
  if (!track) return nullptr;
  for (auto& [project, m] : Mixers()) {
    // The mixer of a closed arrangement stays until the next one opens;
    // its project is freed and has no track to look through.
    if (!IsMixerProjectOpen(m.get())) continue;
    size_t index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&m->project->pi_Samples); t; t = ListNextAs(t), ++index)
      if (t == track) return index < m->strips.size() ? m->strips[index].get() : nullptr;
  }
  return nullptr;
}

void TakeDownMixerStrips(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || !(m->window.sw_options & SCTRL_OPT_STRIPS_BUILT)) return;
  m->savedLinks.clear();
  // Each strip's links go with the track it was made for, while that track
  // is still in the list (a change that bypassed the bracket may have
  // freed it).
  for (size_t i = 0; i < m->strips.size() && i < m->stripTracks.size(); ++i) {
    const SampleInfo* track = m->stripTracks[i];
    bool listed = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && !listed; t = ListNextAs(t))
      listed = t == track;
    if (listed) m->savedLinks[track] = SaveLinkStates(m->strips[i].get(), StripSectionTable, kTrackLinkStates, true);
  }
  // The window lets go of the strips' controls: a selected one leaves the
  // selection (its count would stay up, and the next plain click would add
  // to a selection it can no longer clear), the focus, hover and capture
  // are dropped only when a strip holds them.
  SctrlWindow& w = m->window;
  bool inStrips[3] = {false, false, false};
  SctrlControl* const held[3] = {w.sw_focus, w.sw_hot, w.sw_capture};
  for (auto& strip : m->strips)
    SctrlWalk(strip.get(), -1, [&](SctrlControl* c) {
      if (c->sc_style & SCTRL_STYLE_SELECTED) SctrlSetSelected(c, false);
      for (int k = 0; k < 3; ++k) inStrips[k] = inStrips[k] || held[k] == c;
      return false;
    });
  w.sw_options |= SCTRL_OPT_DESTROYING;
  {
    PlayBufferLock refill(1);
    for (auto& strip : m->strips) SctrlDestroyControl(strip.get());
    m->strips.clear();
    m->stripTracks.clear();
  }
  w.sw_strip_count = 0;
  if (inStrips[0]) w.sw_focus = nullptr;
  if (inStrips[1]) w.sw_hot = nullptr;
  if (inStrips[2]) w.sw_capture = nullptr;
  // Down until the next build: a second take-down inside the same change
  // (a track command within a command that brackets itself) keeps the
  // links the first one saved, and the window works on (its timer closes
  // it when its project went).
  w.sw_options &= ~uint32_t(SCTRL_OPT_STRIPS_BUILT | SCTRL_OPT_DESTROYING);
}

int BuildMixerStrips(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  // Strips still up (a build without its take-down) would stand twice.
  if (!m->strips.empty()) TakeDownMixerStrips(project);
  SctrlWindow& w = m->window;
  w.sw_options = (w.sw_options | 0x40) & ~uint32_t(SCTRL_OPT_STRIPS_BUILT | SCTRL_OPT_DESTROYING);
  // A mixer made afresh takes its links from the tracks' link bits; a
  // rebuilt one keeps those its strips had.
  const bool fresh = m->savedLinks.empty();
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    {
      PlayBufferLock refill(1);
      m->strips.push_back(MakeStrip(m, index, t));
      m->stripTracks.push_back(t);
    }
    if (auto saved = m->savedLinks.find(t); saved != m->savedLinks.end())
      RestoreLinkStates(m->strips.back().get(), saved->second);
    else if (fresh)
      RestoreLinkStates(m->strips.back().get(), LinksOfTable(TrackControlTable(t, false)));
  }
  w.sw_options = (w.sw_options | SCTRL_OPT_STRIPS_BUILT) & ~uint32_t(0x40 | SCTRL_OPT_DESTROYING);
  w.sw_strip_count = index;
  // Placed and pictured by the skin as the console's first strips were
  // (pictures load only once the build is over).
  if (!m->skinFolder.empty())
    for (auto& strip : m->strips)
      (void)LoadSkinDescription(strip.get(), m->skinFolder.c_str(), "mixer.ini", StripSectionTable, 1);
  m->savedLinks.clear();
  if (fresh) RelinkStripsFromTracks(project);
  else UpdateStereoLinkButtons(project);
  // The view stays where the user scrolled it, unless fewer strips are
  // left than it needs.
  const bool paired = !(GetMixerLayout().options2 & kLayoutTracksSingle);
  w.sw_first_strip = LimitFirstStrip(w.sw_first_strip, w.sw_visible_strips, w.sw_strip_count, paired);
  // Fewer strips than columns (a new console, tracks deleted): the empty
  // columns go.
  (void)AdjustVisibleStrips(m);
  LayoutMixerStrips(m);
  SctrlInvalidate(&w);
  return 1;
}

void KeepMixerLinksInTracks(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || !IsMixerProjectOpen(m)) return;
  KeepWindowLinks(m);
  if (!(m->window.sw_options & SCTRL_OPT_STRIPS_BUILT) || !MixerStripsMatchTracks(m)) return;
  size_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    const std::vector<LinkStateEntry> links = SaveLinkStates(m->strips[i].get(), StripSectionTable, kTrackLinkStates, true);
    const bool linked = std::any_of(links.begin(), links.end(), [](const LinkStateEntry& e) { return e.link != 0; });
    MixerControlEntry* table = TrackControlTable(t, linked);
    if (!table) continue;
    for (int n = 0; n < kTrackControlEntries; ++n) {
      if (size_t(n) < links.size()) {
        const LinkStateEntry& e = links[size_t(n)];
        table[n] = MixerControlEntry{n, e.id, e.column, e.link, e.mode, e.reserved, e.reference};
      } else {
        table[n] = MixerControlEntry{n, -1, 0, 0, 0, 0, 0.0};
      }
    }
  }
}

void RestoreMixerLinksFromTracks(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || !IsMixerProjectOpen(m) || !(m->window.sw_options & SCTRL_OPT_STRIPS_BUILT) || !MixerStripsMatchTracks(m))
    return;
  size_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    SctrlGroup* strip = m->strips[i].get();
    // Every linkable control unlinked first: a track without a table has
    // no link at all.
    std::vector<LinkStateEntry> none = SaveLinkStates(strip, StripSectionTable, kTrackLinkStates, true);
    for (LinkStateEntry& e : none) e = LinkStateEntry{e.index, e.id, e.column, 0, 0, 0, 0.0};
    RestoreLinkStates(strip, none);
    RestoreLinkStates(strip, LinksOfTable(TrackControlTable(t, false)));
  }
  UpdateStereoLinkButtons(project);
  SctrlInvalidate(&m->window);
}

bool MixerStripsMatchTracks(const ProjectMixer* m) {
  if (!m || !m->project) return false;
  size_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&m->project->pi_Samples); t; t = ListNextAs(t), ++i)
    if (i >= m->stripTracks.size() || m->stripTracks[i] != t) return false;
  return i == m->stripTracks.size() && i == m->strips.size();
}

int SyncMixerStrips(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  // Never from inside a build; strips left down by a change that made
  // none again come back here too.
  if (!m || !IsMixerProjectOpen(m) || (m->window.sw_options & 0x40)) return 0;
  if (MixerStripsMatchTracks(m) && (m->window.sw_options & SCTRL_OPT_STRIPS_BUILT)) return 0;
  return BuildMixerStrips(project);
}

void LayoutMixerStrips(ProjectMixer* m) {
  if (!m) return;
  SctrlWindow& w = m->window;
  const MixerLayout& l = GetMixerLayout();
  const bool single = (l.options2 & kLayoutTracksSingle) != 0;
  const int width = single ? l.track_width : l.track_width / 2;
  for (size_t i = 0; i < m->strips.size(); ++i) {
    SctrlGroup* s = m->strips[i].get();
    const int slot = int(i) - w.sw_first_strip;
    const bool shown = slot >= 0 && slot < w.sw_visible_strips;
    if (shown) s->sc_state |= SCTRL_STATE_VISIBLE;
    else s->sc_state &= ~SCTRL_STATE_VISIBLE;
    const int x = m->area.sc_rect.left + slot * width;
    MoveTree(s, x - s->sc_rect.left, m->area.sc_rect.top - s->sc_rect.top);
    s->sc_relx = slot * width;
    s->sc_rely = 0;
  }
  ShowMixerScrollControls(m);
}

int ScrollMixerTo(ProjektInfo* project, int position) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  SctrlWindow& w = m->window;
  const bool paired = !(GetMixerLayout().options2 & kLayoutTracksSingle);
  if (paired) position &= ~1;  // pairs start on even strips
  const int first = LimitFirstStrip(position, w.sw_visible_strips, w.sw_strip_count, paired);
  if (first == w.sw_first_strip) return 0;
  w.sw_first_strip = first;
  LayoutMixerStrips(m);
  SctrlInvalidate(&w);
  SaveMixerViewState(project, 0);
  return 1;
}

int ScrollMixerBy(ProjektInfo* project, int steps) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  const int k = (GetMixerLayout().options2 & kLayoutTracksSingle) ? 1 : 2;
  return ScrollMixerTo(project, m->window.sw_first_strip + steps * k);
}

int ToggleMixerSection(ProjektInfo* project, int group, int flags) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  const int dy = SctrlToggleSection(&m->window, group, flags);
  if (dy == 0) {
    // A section without a height of its own is only hidden or shown: the
    // places its controls leave are painted over with the background.
    m->window.sw_redraw_all = 1;
    if (HWND frame = m->window.sw_hwnd) (void)InvalidateRect(frame, nullptr, TRUE);
    return 0;
  }
  // The strip area and its strips, the master and the tail follow, and the
  // window with them.
  SctrlSetSize(&m->area, m->area.sc_width, m->area.sc_height + dy);
  for (auto& strip : m->strips) SctrlSetSize(strip.get(), strip->sc_width, strip->sc_height + dy);
  for (SctrlGroup* g : {&m->master, &m->tail}) SctrlSetSize(g, g->sc_width, g->sc_height + dy);
  SctrlSetSize(&m->window, m->window.sc_width, m->window.sc_height + dy);
  m->window.sw_size[1] += dy;
  // Everything below the section moved: the whole window is painted anew
  // (the old places would keep their pictures), and an open frame grows or
  // shrinks with it.
  m->window.sw_redraw_all = 1;
  SctrlInvalidate(&m->window);
  if (HWND frame = m->window.sw_hwnd) {
    RECT r{};
    if (GetWindowRect(frame, &r)) {
      const int grow = int(std::lround(dy * m->window.sw_scale_y));
      (void)SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, std::max(r.bottom - r.top + grow, 40),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    (void)InvalidateRect(frame, nullptr, TRUE);
  }
  return dy;
}

bool SaveMixerLayout(ProjektInfo* project, const std::string& path) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return false;
  bool headerMissing = true;
  SkinDescriptionFile file(path, &headerMissing);
  if (headerMissing) WriteSkinDescription(&m->window, &file, WindowSectionTable, kSkinWriteNoGroup);
  WriteSkinDescription(&m->head, &file, WindowSectionTable, 0);
  WriteSkinDescription(&m->area, &file, WindowSectionTable, kSkinWriteSelfOnly);
  const size_t strips = (GetMixerLayout().options2 & kLayoutTracksSingle) ? 1 : 2;
  for (size_t i = 0; i < strips && i < m->strips.size(); ++i)
    WriteSkinDescription(m->strips[i].get(), &file, StripSectionTable, kSkinWriteChildrenOnly);
  WriteSkinDescription(&m->master, &file, WindowSectionTable, 0);
  WriteSkinDescription(&m->tail, &file, WindowSectionTable, 0);
  return file.Close();
}

void SetMixerVolumeSetter(MixerVolumeSetter setter) { g_volumeSetter = setter; }

int RefreshMixerFaders(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || !IsMixerProjectOpen(m)) return 0;
  int moved = SyncMixerStrips(project), index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (size_t(index) >= m->strips.size()) break;
    SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(m->strips[size_t(index)].get(), 200, index, 0));
    if (!fader || m->window.sw_capture == fader) continue;
    // A fader whose value already gives the track's word stays where the
    // user put it (the word is a rounded form of the position).
    const int32_t word = t->si_MixSettings.volume;
    if (SnapVolumeWord(DbToVolumeWord(FaderPositionToDb(fader->sc_value))) == word) continue;
    fader->sc_value = PositionOfWord(word);
    ++moved;
  }
  moved += RefreshStripControls(project);
  if (moved) SctrlInvalidate(&m->window);
  return moved;
}

int SetTrackVolumeFromFader(ProjektInfo* project, SampleInfo* track, double position) {
  return SetTrackVolumeWord(project, track, DbToVolumeWord(FaderPositionToDb(position)));
}

int SetTrackVolumeWord(ProjektInfo* project, SampleInfo* track, int32_t word) {
  if (!project || !track) return 0;
  word = SnapVolumeWord(word);
  if (track->si_MixSettings.volume == word) return 0;
  if (g_volumeSetter) return g_volumeSetter(project, track, word);
  track->si_MixSettings.volume = word;
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  return 1;
}

}  // namespace rx
