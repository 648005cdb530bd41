#pragma once
// The dynamics, distortion and delay knobs of a channel strip: the
// dynamics ratio (205), the distortion amount (197) and the delay's mix
// level (204). A turn off the resting place switches its effect on and
// lights the effect's button; a drag is one undo step, taken when the
// mouse lets go. The dynamics record takes its values as the dynamics
// dialog's do (PutDynamicsState); the delay's level words are single
// words the mix reads as they come.
//
// User-interface thread.

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct SctrlGroup;

void BuildStripDynamicsKnobs(ProjektInfo* project, SctrlGroup* strip, int index, const SampleInfo* track);
// Moves the knobs the mouse does not hold to the track's values and lights
// the dynamics (275), distortion (281) and delay (276) buttons by their
// switches; the number of controls that changed.
int RefreshStripDynamics(ProjektInfo* project, SctrlGroup* strip, int index, SampleInfo* track);

// Knob 205: ratio 1 + 10 x position; any position but 0 switches the
// dynamics on. Knob 197: amount trunc(position x 200 - 100); any position
// but the centre switches the distortion on. Knob 204: mix level word
// trunc(position x 32767) (with a linked dry level its complement as the
// second word); any position but 0 switches the delay on. False without the
// track.
bool SetTrackDynamicsRatioFromKnob(ProjektInfo* project, SampleInfo* track, double position);
bool SetTrackDistortionFromKnob(ProjektInfo* project, SampleInfo* track, double position);
bool SetTrackDelayLevelFromKnob(ProjektInfo* project, SampleInfo* track, double position);

}  // namespace rx
