#pragma once
// The controls of one channel strip beside its volume fader: the pan knob
// (201), the input gain knob (207), the AUX knobs (202) and send buttons
// (272), the dynamics, distortion and delay knobs (strip_dynamics.h), the
// EQ knobs (strip_eq.h), the EQ (274), dynamics (275), distortion (281),
// delay (276), plug-in (303) and effect-rack (282) buttons, the plug-in
// slots (strip_plugin_slots.h), the link button (300, on
// odd tracks, on every track with one strip column per track), the mute,
// solo and automation switches with their labels (on even tracks), the
// record (279) and output (270) buttons, the phase button (266), the clip
// button (307, when the skin has one: lit while the track's meters have
// clipped, a press resets them), and the track's name (304, renamed in
// place: the edit commits with the value 1000) and number (277); a press
// on a level meter (220), or on the meter-type button (225, with the skin's
// option for it), resets every meter's peak hold. Each
// control carries the track's index and writes the track's mix settings;
// the effect buttons open the slot's dialog with a right click, and the EQ
// button dragged onto another strip's EQ button or gain knob copies the EQ.
//
// User-interface thread.
namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct SctrlGroup;
struct ProjectMixer;

// Adds the controls to `strip` (whose fader the core made) for the track
// at `index`, set from its mix settings.
void BuildChannelStrip(ProjectMixer* mixer, SctrlGroup* strip, int index, SampleInfo* track);
// Moves the strip controls the mouse does not hold to the tracks' values
// (pan, gain, sends, dynamics, delay, EQ, switches, link buttons, names);
// the number moved.
int RefreshStripControls(ProjektInfo* project);

// The effect-rack button's lamp (282): lit while the track's first chain
// is on and holds its reverb or echo switched on and not bypassed.
[[nodiscard]] int TrackFxLamp(SampleInfo* track);
// The lamp and the plug-in slots of the track's strip follow the track's
// chain (after an editor of its effects ran).
void UpdateTrackFxIndicator(ProjektInfo* project, SampleInfo* track);
// Lets the effect editors the strips open update the lamp when they end.
void InstallTrackFxIndicator();

// The menus of a strip's buttons, shown by the program above (the
// arrangement's track menus) for the control pressed or right-clicked:
// 270 the output, 301 and 302 (right click) the mute's and solo's routing
// menus, 304 (column 1) the track type, 279 and 280 the record input. The
// strip has made the track current first; without a hook that is all.
using StripMenuHook = void (*)(ProjektInfo* project, int track, int controlId);
void SetStripMenuHook(StripMenuHook hook);

}  // namespace rx
