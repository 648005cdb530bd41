#pragma once
// The EQ knobs of a channel strip: a gain knob (203) for each of the four
// bands and, when the skin has them, a frequency knob (208) and a Q knob
// (209) for each. A turn is heard at the next block while the arrangement
// plays (the bands reach the mix whole, PublishTrackEq); a drag is one undo
// step, taken when the mouse lets go. The EQ button (274) lights as the
// EQ switches.
//
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct SctrlGroup;

// Band columns, top to bottom, in which the strip makes its EQ knobs.
inline constexpr int kStripEqColumns[4] = {3, 2, 1, 0};

// Adds the EQ knobs of the track at `index` to `strip`, at its bands.
void BuildStripEqKnobs(ProjektInfo* project, SctrlGroup* strip, int index, const SampleInfo* track);
// Moves the strip's EQ knobs the mouse does not hold to the track's bands
// and lights its EQ button by the EQ's switch; the number of controls that
// changed.
int RefreshStripEq(ProjektInfo* project, SctrlGroup* strip, int index, const SampleInfo* track);

// Knob 203 column `band`: the band's gain from the knob's position; off the
// centre the EQ is switched on, at the centre off unless another band or
// the output gain still sounds. Knob 208: the band's frequency, knob 209
// its Q; both switch the EQ on when it has settings. False (nothing
// changed) without the track or for a band outside 0..3.
bool SetTrackEqGainFromKnob(ProjektInfo* project, SampleInfo* track, int band, double position);
bool SetTrackEqFrequencyFromKnob(ProjektInfo* project, SampleInfo* track, int band, double position);
bool SetTrackEqQFromKnob(ProjektInfo* project, SampleInfo* track, int band, double position);

}  // namespace rx
