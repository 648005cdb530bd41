#pragma once
// The master equaliser of the mixer's master group: a gain knob (212) and
// a frequency knob (217) for each of the four bands, the EQ switch (320)
// with its lamp and the label above them. A right click on any of them
// opens the parametric equaliser on the master bands (EditMasterEq). Each
// drag, click or dialog is one undo step; an Undo moves the knobs back
// (RefreshMasterEqControls).
//
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjectMixer;
struct ProjektInfo;

inline constexpr int kMasterEqGainKnob = 212;
inline constexpr int kMasterEqFrequencyKnob = 217;
inline constexpr int kMasterEqButton = 320;
inline constexpr int kMasterEqLabel = 659;

// Adds the EQ controls to the mixer's master group.
void BuildMasterEqControls(ProjectMixer* mixer);
// Moves the knobs the mouse does not hold to the master bands and lights
// 320 by the EQ's switch; how many controls changed.
int RefreshMasterEqControls(ProjektInfo* project);
// The master EQ switched in and edited in the parametric equaliser (master
// mode): OK keeps the bands, Cancel puts back the ones before. The bands
// reach the mix whole, a flat EQ is bypassed after, and a change is one
// undo step. 1 when the dialog ran.
int EditMasterEq(ProjektInfo* project);
// The master chain gets the mixer wrapper of a master slot (the EQ 2, the
// distortion 69) when it lacks it, switched on and right before the
// master volume: only a wrapper in the chain is heard, in play and in an
// export. False without a chain to put it in.
bool EnsureMasterSlotWrapper(ProjektInfo* project, int slot);

}  // namespace rx
