#pragma once
// The head panel (700: the section labels) and the tail panel (703: the
// window-wide buttons) of the mixer, the showing and hiding of the strip
// area, and the reset functions of the tail's buttons.
//
// User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

struct ProjectMixer;
struct ProjektInfo;

// A button or label of a panel, in creation order.
struct PanelItem {
  int id = 0;
  int column = 0;
  std::string text;
  bool momentary = false;
};

// Window options of the skin.
inline constexpr uint32_t kWindowNoPlayButton = 0x10000;
inline constexpr uint32_t kWindowTogglesInHead = 0x100000;
// Strip option: one strip column per track (else two).
inline constexpr uint32_t kStripOneTrackPerColumn = 0x1;

// The head's labels (650 "AUX 1" .. 656 "Volume"), then the section
// toggles when the window options put them there.
[[nodiscard]] std::vector<PanelItem> MixerHeadItems(uint32_t windowOptions);
// The tail's buttons in creation order: Play/Stop unless the options take
// it out, the section toggles unless they are in the head, the set-up
// files, presets, global switches, grouping, resets and the input
// attenuation radio buttons "  0 dB" .. "-18 dB".
[[nodiscard]] std::vector<PanelItem> MixerTailItems(uint32_t windowOptions);
// The section toggles 421, 438, 422, 439, 429, 434, 442, 443.
[[nodiscard]] std::vector<PanelItem> SectionToggleItems();

// The strip counts the window keeps.
struct StripAreaCounts {
  int visible = 0;  // strips in view
  int saved = 0;    // the visible count when the area was hidden
  int shown = 0;    // strips the mixer shows (its tracks)
};
// Hides or shows the strip area: the width change of the area and of the
// sections to its right (hide: -(visible / per column, rounded down) x
// strip width; show: +(visible / per column, rounded up) x strip width),
// 0 when there is nothing to hide or show. Showing takes the saved count
// back; for an arrangement that is not being built a missing saved count,
// or one above the shown strips, becomes the shown strips, at most 8.
int ShowStripArea(StripAreaCounts& counts, bool hide, int tracksPerColumn, int stripWidth, bool settledArrangement);
// Button 423 of the console: the strip area hidden or shown by
// ShowStripArea's counts; the scroll bar, the strip area and the sections
// right of it (master, tail) shrink or move by the width change, and the
// window and its frame with them. The width change, 0 when there was
// nothing to hide or show.
int ShowMixerStripArea(ProjektInfo* project, bool hide);
// Button 432: the master section hidden (everything right of it moves left
// by its width) or shown again, the window and its frame narrower or wider
// by as much; only for an arrangement with a console and a master. The
// width change, 0 when there was nothing to hide or show.
int ShowMasterSection(ProjektInfo* project, bool hide);

// What "Reset Stereo" / "Reset Mono" set for each track: pan (0..1 knob),
// the link button's state.
struct TrackResetResult {
  double pan = 0.5;
  bool linked = false;
  bool linkButton = false;
};
// The reset plan for tracks of the given channel counts: the tracks to be
// spread (mono for stereo, stereo for mono) go hard left and right in
// turn, linked, the odd ones with their link button on; the others
// centred with their odd link buttons off.
[[nodiscard]] std::vector<TrackResetResult> PlanStereoReset(const std::vector<int>& channels, bool monoReset);

// The message that asks before a reset, and the settings bit that stops it.
// The help topic of the console (its Help button, F1).
inline constexpr int kMixerHelpTopic = 131297;
inline constexpr int kResetQuestion = 754;
inline constexpr uint32_t kResetQuestionOff = 0x1000000;  // "Flags2"
// Asks 754 unless *flags2 has the bit; an answer never to ask again sets
// it. True to go on.
bool ConfirmMixerReset(int captionId, uint32_t* flags2);

// The tracks' mix for "Reset Stereo" (mono = false) or "Reset Mono": every
// AUX send gone (ResetAllAuxSends), mute and solo cleared, volume and gain at unity, the pan from the plan (the
// track's pan word); the master faders at unity unless multiCard, the
// master link on for stereo, off for mono. The plan, for the strips' link
// buttons. Empty for a project without master.
std::vector<TrackResetResult> ResetMixerStereo(ProjektInfo* project, bool mono = false, bool multiCard = false);

// Every effect of the mix back to where a new arrangement starts: each
// track's EQ at its default bands and bypassed, its dynamics, distortion
// and delay off and their settings dropped, its plug-ins removed; the
// master's EQ likewise, its distortion off and its plug-ins removed (an
// undo step made after it gives them back). The strips and
// the master follow. 0 (nothing done) for a project without master.
int ResetAllMixEffects(ProjektInfo* project);
// With faders, first every track's volume at unity and pan centred and
// both master faders at unity; then the effects (ResetAllMixEffects).
int ResetMixer(ProjektInfo* project, bool withFaders);
// Every track's and the master's EQ at the default bands, no output gain,
// bypassed. 0 for a project without master.
int ResetAllEqBands(ProjektInfo* project);
// The tail's Group (link) and De-group buttons and the console's G and U
// keys: the selected controls take a new link number of the focus's, so
// that they move together, or lose their link. 0 when nothing is selected.
int GroupSelectedControls(ProjektInfo* project, bool link);

// The tail's buttons in the mixer's tail panel (703), one column of them
// in creation order where the skin places none; without a skin entry a
// button shows its item's text. "Reset Stereo" and "Reset Mono" ask first
// (ConfirmMixerReset on the settings word "Flags2", never again once the
// user says so), then reset the
// mix (ResetMixerStereo), link the strips the plan pairs and bring every
// strip and master control to the new values, as one undo step; "Peak
// Reset" clears the meters and the peak displays; "Solo State" and "Mute
// State" switch every track's solo or mute off, keeping the set, or bring
// the kept set back, their lamp lit while any track is switched; "Mute FX"
// mutes the master's effects while lit; "Reset" takes every AUX send away;
// "Reset FX" asks as the resets do, then resets the effects (ResetMixer
// without faders) and the EQ reset button every EQ, each one undo step;
// "Group" and "De-group." (GroupSelectedControls) never take the
// selection themselves; the input dB column lights the one clicked;
// "Load Set-up" and "Save Set-up" read and write a mixer set-up file the
// user names (".MIX"), the console following a loaded one; "Oszi", "Help"
// and the set-up button (417) open the playback analysers (or store and
// close them), the console's help topic, the mixer set-up dialog and the
// mixer preset menu (433), and "?" (315) opens or closes the play
// parameters, through the shell's hooks; "MultiCard" does not switch while the
// arrangement plays.
void BuildMixerTailSection(ProjectMixer* mixer);
// The press of a tail button (id, column; on: the button's new state) as
// the window hands it on. 1 when the button did something.
int OnMixerTailButton(ProjektInfo* project, int id, int column, bool on);
// The console's Play/Stop and space bar: a start plays the arrangement the
// console shows, whose window comes forward first (a user working in a
// wave project sees what plays); a stop stops whatever plays.
void PlayOrStopMixerProject(ProjektInfo* project);

// The input attenuation radio buttons (412): the index chosen (0..3) and
// each column's value.
int SelectInputAttenuation(int column, double values[4]);

}  // namespace rx
