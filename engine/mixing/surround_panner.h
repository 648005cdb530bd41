#pragma once
// The surround panner as the mix runs it. A panned source is the mean of a
// block's two channels (times the placement's gain), placed in the room by
// a constant-power law over the unit's channel pair:
//
//   left/right  theta = x / 1000 * pi/2:  gl = cos theta, gr = sin theta
//   front/rear  phi   = y / 1000 * pi/2:  f  = cos phi,   r  = sin phi
//   L = m (f gl - r gr)      R = m (f gr + r gl)
//
// At the front (y = 0) this is the sine/cosine pan; towards the rear the
// pair turns until, at the rear middle, the source sits in both channels
// in antiphase, where a matrix surround decoder finds its surround channel.
// L^2 + R^2 = m^2 everywhere: the source keeps its power wherever it is.
// A stereo pair cannot hold the rear sides apart from the front ones at
// constant power, so the rear image comes out mirrored.
//
// The place moves smoothly: every kSurroundStep frames the panner takes the
// place it is asked for into its history and pans by the mean of the last
// kSurroundHistory places (a glide of about 1000 frames).
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
struct SurroundSetup;

// ---- mixing thread: no allocation, no lock ------------------------------------------------
// Pans `frames` interleaved stereo frames of `block` in place for the place
// (x, y) with `gain` (the law above, without the history).
void PanSurroundFrames(float* block, int32_t frames, float x, float y, float gain);
// The same place for one pair of a bounce that renders the room's pairs
// apart (kTransitionFrontPair: L = m f gl, R = m f gr; kTransitionRearPair:
// L = m r gl, R = m r gr); any other pair word gives PanSurroundFrames.
void PanSurroundPair(float* block, int32_t frames, float x, float y, float gain, int pair);
// A surround track's block: frames stereo frames from frame `offset`,
// through the track's set-up and its history.
void PanSurroundTrackBlock(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position, int32_t frames,
                           int32_t offset);
// The surround transition of an object's fade region (region 5 fade-in,
// lane 6; region 6 fade-out, lane 8) over `frames` stereo frames of
// `buffer`. The lane, read at the object's source time from
// sourcePosition on, gives the share of the object's own placement: its
// top value keeps the source there, its bottom value puts it at the set-up's
// transition placement. mode: the bounce state word, whose 0x4 asks for the
// room's front pair and 0x8 for its rear pair (PanSurroundPair), else the
// stereo pair. context: null, or the block's ObjectTransitionPasses, with
// which a rear-pair pass places the object where the front-pair pass did.
// 1 when it ran; 0 without a set-up, without an acting lane, or for other
// than two channels.
int ObjectSurroundTransition(PlayListEntry* object, float* buffer, int64_t sourcePosition, int32_t frames,
                             int channels, int region, void* context, int mode);
// The object fell silent: its panner's running sums and history are cleared.
void ClearObjectSurroundState(PlayListEntry* object);

// ---- user-interface thread ------------------------------------------------------------------
// The made surround EQs of a track designed for the project rate, their
// history cleared.
void ResetSurroundTrackEq(ProjektInfo* project, SampleInfo* track);
// Play preparation of a track and its objects: every panner starts afresh
// (update interval at its minimum) and the surround EQ is reset as above.
void PrepareTrackSurround(ProjektInfo* project, SampleInfo* track);
// At start: installs the panner into the mix, the effect-slot dialogs and
// the room simulation.
void InstallSurroundPanner();

}  // namespace rx
