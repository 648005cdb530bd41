#pragma once
// What the project windows ask of the mixer window's channel strips and its
// play modes. A track has a strip while its arrangement has a mixer; the
// strips are taken down and built again from the mixer. The AUX-send
// commands act on the current track's sends. No strip holds the focus yet
// and the window's modes are not part of this version: those queries
// answer so, and the requests that act on them tell the user the window is
// missing and change nothing. User-interface thread.

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// The mixer strip record of a track; null while the track has none.
// Opaque to the callers.
struct MixerStrip;
[[nodiscard]] MixerStrip* HasMixerStrip(const SampleInfo* track);
// Removes the strips of every track of a project (before its tracks are
// added, removed or reloaded), and makes them again after it.
void DestroyMixerStrips(ProjektInfo* project);
int RebuildMixerStrips(ProjektInfo* project);

// The pre-fader bit of the current track's pending AUX send (0 or 1); -1
// without a pending send that has a bus (io/mixer/aux_sends.h).
[[nodiscard]] int GetMixerStripOption(const ProjektInfo* project);
// Toggles that bit; -1 without such a send (nothing changes).
int ToggleMixerStripOption(ProjektInfo* project);
// Resets the AUX sends of the current track: its send list goes. 1 (also
// when the track had none).
int ResetMixerStripAuxSends(ProjektInfo* project);
// Switches the window's focused control on (1) or off (0) on the selected
// tracks. 0 without the window (the user is told), 1 done.
int SetMixerControlOnSelectedTracks(ProjektInfo* project, int on);

// The mixer's master width control (214) shows the middle band's width of
// the multiband stereo enhancer (effect 235) in the master chain of the
// project the mixer shows, as width x 0.005 (0 .. 1 for 0 .. 200 %).
// Nothing for another project, without that effect, or while no mixer
// window takes its controls' values.
inline constexpr int kMixerWidthControl = 214;
void SyncMixerStereoWidth(ProjektInfo* project);
// The mixer window takes the values of its master section's controls here
// while it is open; null when it closes.
using MixerControlValueSink = void (*)(ProjektInfo* project, int control, float value);
void SetMixerControlValueSink(MixerControlValueSink sink);

// The monitor mode of the mixer: off while the window is missing.
[[nodiscard]] int GetMonitorMode(const ProjektInfo* project);
// 0 without the window (the user is told), 1 switched.
int SetMonitorMode(ProjektInfo* project, int on);
// The multi-soundcard play mode of an arrangement: 1 while it plays
// through the one device of the program (the only mode without the window).
[[nodiscard]] int GetMultiDeviceMode(const ProjektInfo* project);
// 0 without the window (the user is told), 1 set.
int SetMultiDeviceMode(ProjektInfo* project, int on);

}  // namespace rx
