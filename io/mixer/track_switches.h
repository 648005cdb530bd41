#pragma once
// The switches of the channel strips: mute (301), solo (302), automation
// (305), record arm (279) and input monitoring (285), each with its
// exclusive click (Shift+Alt, or Shift alone with option 63) and its double
// click on the same track; the solo carried through the submix routing; the
// window-wide solo and mute buttons that store the switched set and bring
// it back; and the links of the strips: a link button (300) chains
// neighbouring tracks into one group whose controls move together, the
// second track's pan the other way.
//
// User-interface thread. The mix reads the switch words at its next block.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SctrlControl;

inline constexpr int kSwitchMute = 2, kSwitchSolo = 4, kSwitchAutomation = 0x100;
// The stereo-link bit of TrackMixSettings::flags: linked with the next track.
inline constexpr uint32_t kMixStereoLink = 0x1;
inline constexpr uint32_t kMixAutomation = 0x100;

// Option 63 of the option table: Shift alone makes a click exclusive.
void SetExclusiveClickOption(bool shiftAlone);
[[nodiscard]] bool IsExclusiveStripClick(uint32_t keys);

// Soloing a track solos the submix buses it feeds, up the chain; soloing a
// bus solos its sources that are not muted; un-soloing takes a bus down
// only when none of its other sources is soloed still.
void PropagateTrackSolo(ProjektInfo* project, int track, bool on, bool towardsSources, bool towardsBus);

// which: kSwitchMute, kSwitchSolo or kSwitchAutomation. track < 0: the
// window-wide button: with some track switched the set is stored (not for
// an exclusive mute) and every switch goes off; with none the stored set
// comes back. With a track: exclusive clears the switch on every track
// first. 1 done, 0 nothing to act on.
int SetTrackMixSwitch(ProjektInfo* project, int track, bool on, int which, bool exclusive, bool undo);

// The strips' handlers (control, project, track, column, value); the keys
// of the click are those of the mouse event being handled.
void OnMuteButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
void OnSoloButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
void OnAutomationButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
void OnStereoLinkButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value);

// Puts the strip controls of tracks a and b (b < 0: a alone) into the
// groups base x 64 + their slot, b's pan inverted. Unlink takes them out.
void LinkStripControls(ProjektInfo* project, int a, int b, int base);
void UnlinkStripControls(ProjektInfo* project, int a, int b);
// The link group of a track's control (id, column 0), -1 without one; the
// group base is that divided by 64.
[[nodiscard]] int GetControlLinkGroup(ProjektInfo* project, int track, int id, int column, bool* inverted);
// Links the strips again from the tracks' link bits (after a rebuild).
void RelinkStripsFromTracks(ProjektInfo* project);
// Sets the link buttons from the link bits.
void UpdateStereoLinkButtons(ProjektInfo* project);

}  // namespace rx
