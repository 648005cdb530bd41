#pragma once
// The surround pan display (206) of a channel strip: for a track routed
// through the surround panner it stands where the pan knob (201) stands on
// other tracks, shows the panner's mode letter and the main source's place
// on the panner field, and a right click opens the track's panner (as one
// on the pan knob does).
//
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct SctrlGroup;
struct SurroundSetup;

// Where the display draws a source: 0..1 from the left and from the bottom.
struct SurroundDisplayPoint {
  double x = 0.5, y = 0.5;
};
// The main source of the set-up on the display: the panner field is 1000
// units wide and 666 deep, its front at the top (y 0).
[[nodiscard]] SurroundDisplayPoint SurroundDisplayFromSource(int32_t sourceX, int32_t sourceY);
// The point the track's pan automation gives: envelope 1 pans left to
// right (its positive values to the left), envelope 3 front to back.
[[nodiscard]] SurroundDisplayPoint SurroundDisplayFromEnvelopes(int32_t envelope1, int32_t envelope3);
// The display shows no point for a set-up without one (matrix mode).
inline constexpr double kSurroundDisplayNoPoint = -1.875;

// Adds the display of the track at `index` to `strip` (visual group 5,
// shown by ShowStripPanControls).
void BuildStripSurroundDisplay(SctrlGroup* strip, int index, SampleInfo* track);
// Shows the display and hides the pan knob of every surround track, the
// reverse for the others; the number of strips that changed.
int ShowStripPanControls(ProjektInfo* project);
// Moves the displays of the surround tracks to their sources at `position`
// (the automation's point while it drives a panner not being edited); the
// number of displays redrawn.
int UpdateSurroundPanDisplays(ProjektInfo* project, int64_t position);

// The pan automation of a track at a position: installed by the shell,
// which owns the envelopes. False when the track has none.
using SurroundEnvelopeReader = bool (*)(ProjektInfo* project, SampleInfo* track, int64_t position,
                                        int32_t* envelope1, int32_t* envelope3);
void SetSurroundEnvelopeReader(SurroundEnvelopeReader reader);

}  // namespace rx
