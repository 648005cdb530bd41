#pragma once
// The surround panner inside the mix: a track routed through the panner,
// and an object whose fades carry it through the surround field, are
// panned over the project's speaker layout and encoded in place as matrix
// surround stereo (see surround_encoder.h). Position automation (a track's
// envelopes 1 and 3, an object's fade lanes) is followed in pieces of a
// tenth of a second with the gains ramped across each piece. The two
// passes of a surround mixdown render the front or the rear alone.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
struct SurroundSetup;

// ---- playback thread: no allocation, no lock, no wait -----------------------------------
// A surround track's block: `frames` stereo float frames from frame
// `offset` of `buffer`, at project position `position`.
void ProcessTrackSurround(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position, int32_t frames,
                          int32_t offset);
// The automated path. object null: the track's envelopes over project
// positions [start, end). An object: its fade lanes (type 6 fade-in, 8
// fade-out) over [start, end) counted from the fade's first frame; mode
// the bounce state word. `buffer` holds frame `start` first. volume 65535
// is unity. 1 when it ran.
int ProcessSurroundAutomation(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, float* buffer,
                              int64_t start, int64_t end, int type, int mode, int32_t volume = 65535);
// The length of an automation piece at a rate: a tenth of it, 4410 when
// that is 1000 or less.
[[nodiscard]] int64_t SurroundPieceLength(int rate);

// ---- user-interface thread ----------------------------------------------------------------
// Where the track's position automation puts the main source at project
// position `position`, in field units as the mix places it (an envelope
// without points keeps the set-up's own coordinate): place[0] X, place[1] Y.
void TrackAutomationPlace(SampleInfo* track, const SurroundSetup& setup, int64_t position, float place[2]);
// Play preparation of a surround track and its objects: their live blocks
// made and the rear filters designed for the project rate.
void PrepareTrackSurround(ProjektInfo* project, SampleInfo* track);
// The rear filter of a track's live block designed for the project rate,
// its history cleared.
void ResetSurroundTrackEq(ProjektInfo* project, SampleInfo* track);
// At start: installs the panner into the mix, the effect-slot dialogs and
// the room simulation.
void InstallSurroundPanner();

}  // namespace rx
