#pragma once
// The mixer of an arrangement: a skin-control window of kind 1000 with its
// head (700), strip area (701), master (702), a spare group and tail (703)
// sections, and one strip (704) per track holding its volume fader (200),
// which sets the track's volume word. Wave projects have no mixer. The
// strips are taken down and built again around every change of the track
// list, under the playback buffer lock, keeping the controls' links.
//
// User-interface thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/mixer/link_states.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;

struct ProjectMixer {
  ProjectMixer() = default;
  // Takes its controls down with it, whoever lets it go (a closed
  // arrangement's tick, the program's end).
  ~ProjectMixer();
  ProjectMixer(const ProjectMixer&) = delete;
  ProjectMixer& operator=(const ProjectMixer&) = delete;
  ProjektInfo* project = nullptr;
  uint64_t serial = 0;  // the project's, so that a record at that address later is not taken for it
  SctrlWindow window;
  SctrlGroup area, head, master, spare, tail;
  std::vector<std::unique_ptr<SctrlGroup>> strips;  // one per track, in track order
  // The track each strip was made for, so that a change of the track list
  // that did not take the strips down is still seen.
  std::vector<const SampleInfo*> stripTracks;
  // The skin folder whose "mixer.ini" placed the strips (empty: the
  // built-in layout); strips made again take their places from it too.
  std::string skinFolder;
  // The links of each track's strip while the strips are down, kept by the
  // track itself, so that a track deleted meanwhile takes its own along.
  std::map<const SampleInfo*, std::vector<LinkStateEntry>> savedLinks;
  // The track whose fader the mouse holds and its volume word at the press:
  // the release takes an undo step only when the word changed.
  const SampleInfo* pressedTrack = nullptr;
  int32_t pressedWord = 0;
  // The view the arrangement keeps is given back once, when the mixer is
  // first shown with its skin.
  bool viewRestored = false;
  // The tail's input attenuation (0 dB, -6, -12, -18): the radio column lit.
  int inputAttenuation = 0;
  // The visible strip count while the strip area is hidden (0: never
  // hidden).
  int savedVisibleStrips = 0;
};

// Sets a track's volume word as the rest of the program does (the header's
// display, a linked partner, the window); installed by the application.
// Without it the word is stored alone. 1 when the word changed.
using MixerVolumeSetter = int (*)(ProjektInfo* project, SampleInfo* track, int32_t word);
void SetMixerVolumeSetter(MixerVolumeSetter setter);

// The undo text of a fader's release ("Switch/Control").
inline constexpr int kMixerUndoText = 584;

// Made for an arrangement (null for a wave project or null); a second call
// returns the mixer the project has.
ProjectMixer* CreateProjectMixer(ProjektInfo* project);
void DestroyProjectMixer(ProjektInfo* project);
// Whether the mixer's project is still open (the same project, not another
// one made at its address since).
[[nodiscard]] bool IsMixerProjectOpen(const ProjectMixer* mixer);
// Destroys the mixers whose projects have been closed.
void DestroyMixersOfClosedProjects();
// Destroys every mixer (a new skin builds them again).
void DestroyAllProjectMixers();
[[nodiscard]] ProjectMixer* GetProjectMixer(const ProjektInfo* project);
// The track `track` of an arrangement whose mixer is open, as a strip's
// callback names it; null once the project or its mixer has gone.
[[nodiscard]] SampleInfo* MixerStripTrack(ProjektInfo* project, int track);
// The section 700, 701, 702 or 703 of a mixer window; null for other ids.
[[nodiscard]] SctrlControl* GetMixerSection(SctrlWindow* window, int id);

// The strip of a track in its project's mixer; null without one.
[[nodiscard]] SctrlGroup* FindTrackStrip(const SampleInfo* track);

// Before and after a change of the track list (the engine's track edits,
// Undo and Redo call them through the hooks the first mixer installs). A
// build over strips still up takes them down first; the first visible
// strip stays where it was as far as the new count allows.
void TakeDownMixerStrips(ProjektInfo* project);
int BuildMixerStrips(ProjektInfo* project);
// Each strip's links go into its track's control table, which the
// arrangement file carries: a table is made for a strip that has a link,
// one the track has is brought up to date. A fresh build of the strips
// (the arrangement opened again, a new skin) takes the links back from the
// tables. The window-wide controls' links go the same way into the
// master's 300-entry table. Installed as the project writer's pre-save step.
void KeepMixerLinksInTracks(ProjektInfo* project);
// The other way, after an undo step put back the tracks' tables: each
// strip's links become its track's table's (none for a track without one)
// and the link buttons show the tracks' link bits.
void RestoreMixerLinksFromTracks(ProjektInfo* project);

// Whether the strips stand for the project's tracks, one each in order.
[[nodiscard]] bool MixerStripsMatchTracks(const ProjectMixer* mixer);
// Makes the strips again when they do not (a change that bypassed the
// bracket); 1 when they were rebuilt.
int SyncMixerStrips(ProjektInfo* project);

// The track's volume word from a fader position (snapped to unity near
// 0 dB), through the installed setter; the project counts as changed. The
// mix reads the word for every block, so playback and mixdown follow at
// once. 1 when the word changed.
int SetTrackVolumeFromFader(ProjektInfo* project, SampleInfo* track, double position);
// The same for a volume word (snapped to unity around it).
int SetTrackVolumeWord(ProjektInfo* project, SampleInfo* track, int32_t word);

// Moves every fader that the mouse does not hold to its track's volume
// word (after an undo, the track header, a loaded set-up), the strips made
// again first when the track list changed under them; the window is
// redrawn when one moved. The number of faders moved.
int RefreshMixerFaders(ProjektInfo* project);

// Shows the strips from `position` on (limited so that the last page is
// full; in pairs in the paired layout). 1 when the view moved.
int ScrollMixerTo(ProjektInfo* project, int position);
// One step left (-1) or right (+1): a strip, or a pair in the paired layout.
int ScrollMixerBy(ProjektInfo* project, int steps);

// Hides (kSectionHide) or shows a section of the mixer and makes the
// window shorter or taller by its height; the height change.
int ToggleMixerSection(ProjektInfo* project, int group, int flags);

// Writes the mixer's geometry back to the skin description at `path`
// (the designer's save): a file without header first gets the window
// section and the window-wide controls; then the head with its controls,
// the strip area, the strips of the first track (and of the second when
// strips are paired), the master and the tail. True when written.
bool SaveMixerLayout(ProjektInfo* project, const std::string& path);

// Lays the strips from the first visible one into the strip area and hides
// the others.
void LayoutMixerStrips(ProjectMixer* mixer);

}  // namespace rx
