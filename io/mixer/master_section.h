#pragma once
// The master section of the mixer (group 702): the two master faders and
// their link, the master equaliser with its bypass lamp (320), the
// normalisation of the master gains to the measured peaks and the output
// device label. Every handler works on the project's MasterMixState and
// does nothing without one. The master EQ is heard while playing: an edit
// hands the designed bands to the mix whole (PublishMasterEq).
//
// User-interface thread; the mix reads the gains and flags without a lock.
#include <cstddef>
#include <cstdint>

namespace rx {

struct MasterMixState;
struct ProjectMixer;
struct ProjektInfo;

// Master flag bits.
inline constexpr uint32_t kMasterFadersLinked = 0x1;
inline constexpr uint32_t kMasterEffectsMuted = 0x20;
inline constexpr uint32_t kMasterPluginsOn = 0x800;
inline constexpr uint32_t kMasterEqBypassed = 0x400000;
inline constexpr uint32_t kMasterMono = 0x10000000;
inline constexpr uint32_t kMasterMixToFile = 0x20000000;
// The strip option that keeps the EQ lamps lit while their EQ is flat.
inline constexpr uint32_t kStripOptionEqLampStays = 0x200;
inline constexpr int kMasterLinkGroup = 64000;
inline constexpr int kNoPeakDataMessage = 1051;
inline constexpr int kMasterNormButton = 312;
// The master width that holds the column right of the faders (its right edge).
inline constexpr int kMasterColumnRight = 200;
inline constexpr int kMasterLinkButton = 310;

// The gains after a normalisation to the peaks (dB; -100 none): each gain
// x 0.99 x 10^(-peak / 20), both by the larger peak when linked. False
// (gains unchanged) without both peaks.
bool NormalizeMasterGains(float gains[2], double leftPeakDb, double rightPeakDb, bool linked);
// The same for the project's master from the master peak hold; then every
// meter and peak is reset, the master faders follow and one undo step is
// taken. Without peak data message 1051 and nothing changes. 1 when
// normalised.
int NormalizeMasterToPeak(ProjektInfo* project);

// The output button's text (at most 128 characters of the name): "???" for
// index -1, "-------" below it, else "2 x index + 1:name", a name longer
// than 18 characters as its first 9, "..." and its last 6.
void FormatMasterOutputLabel(int32_t deviceIndex, const char* deviceName, char* text, size_t size);

// Knob mappings of the master EQ: gain (position x 200 - 100) x 0.2 dB,
// frequency 10^(position x 3.4 + 1) within 1 Hz .. rate / 2 - 1.
[[nodiscard]] double MasterEqKnobToGain(double position);
[[nodiscard]] double MasterEqKnobToFrequency(double position, int32_t rate);

// Whether the master EQ lamp (320) is lit for the state.
[[nodiscard]] bool MasterEqLampLit(const MasterMixState* state, uint32_t stripOptions);
// A flat master EQ is bypassed (the lamp goes out unless the strip
// options keep it); one with settings is left. The lamp's state after.
bool BypassMasterEqIfFlat(MasterMixState* state, uint32_t stripOptions);
// Knob 212 column `band`: the band's gain; off the centre the EQ is
// switched in, at the centre bypassed when flat. The lamp's state after.
bool SetMasterEqGainFromKnob(ProjektInfo* project, int band, double position, uint32_t stripOptions);
// Knob 217: the band's frequency. The lamp's state after.
bool SetMasterEqFrequencyFromKnob(ProjektInfo* project, int band, double position, uint32_t stripOptions);
// Button 320: above 0.5 the EQ is switched in, else bypassed.
void SetMasterEqButton(ProjektInfo* project, double value);

// Fader 210 column 0 (left) or 1 (right): the gain from the fader's dB.
void SetMasterGainFromFader(ProjektInfo* project, int column, double position);
// Button 310: the faders' link (flag 0x1). Linked, the two master faders
// are one relative link (64000): a drag of either moves the other by as
// much; unlinked each sets its own side. The console's faders and lamp
// follow. Marks a multitrack project modified; takes no undo step (the
// button's click does).
void SetMasterLink(ProjektInfo* project, bool on);
// The link lamp and the faders' link as the master's flag has them (after
// an Undo, a reset, a loaded set-up). How many controls changed.
int RefreshMasterLink(ProjektInfo* project);
// Button 402: the master effects muted (flag 0x20).
void SetMasterEffectsMuted(ProjektInfo* project, bool muted);
// Button 328: master mono.
void SetMasterMono(ProjektInfo* project, bool mono);

// The controls of the mixer's master group (702): the master faders 210
// (left, right) at the master gains, the master meters 221 beside them,
// the peak displays 223 below and the "Norm" button 312 left of those
// with the "Link" button 310 beside it. The mixer's meters are made with
// them, and right of them the master EQ and the master modules
// (master_eq_controls.h, master_module_controls.h).
void BuildMixerMasterSection(ProjectMixer* mixer);
// The fader position that shows a master gain.
[[nodiscard]] double MasterGainToFaderPosition(float gain);
// The master faders moved to the gains (after an Undo, a loaded set-up),
// save one the mouse holds; how many moved.
int RefreshMasterFaders(ProjektInfo* project);

}  // namespace rx
