#pragma once
// Mixing one stretch of positions of an arrangement: which tracks sound
// (mute, solo, record arming and punch, closed buses), their objects, their
// bus inputs, their effect slots while their tails ring, their meters, and
// where their block goes (the output, a submix or aux bus later in the
// track list). The bus helpers also serve the aux-send slots.
//
// Mixing thread (the playback thread, the user-interface thread without
// one, or a mixdown's thread). No allocation in a block: bus inputs are
// made when play is prepared (PrepareArrangementMix), or for a track
// made while play runs (PrepareTrackMixWhilePlaying).
#include <cstdint>

#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"

namespace rx {

struct AudioOutUnit;

// si_MixFlags
inline constexpr uint32_t kTrackMute = 0x1;
inline constexpr uint32_t kTrackSolo = 0x4;
inline constexpr uint32_t kTrackMuteAlways = 0x10;
inline constexpr uint32_t kTrackArmed = 0x100;
inline constexpr uint32_t kTrackOff = 0x400;
inline constexpr uint32_t kTrackShapedFadeOut = 0x1000;
inline constexpr uint32_t kTrackSurround = 0x10000;
inline constexpr uint32_t kTrackNoOutput = 0x80000;
// TrackMixExtension flags: the console's request that the mix measure the
// track's peaks (with a positive meter-hold count).
inline constexpr uint32_t kTrackMeterWanted = 0x2;
// si_PlayState
inline constexpr uint32_t kPlaySilent = 0x2;
inline constexpr uint32_t kPlayFxBypass = 0x200;
inline constexpr uint32_t kPlaySoloMuted = 0x400;
inline constexpr uint32_t kPlayNotToSubmix = 0x8000;
inline constexpr uint32_t kPlayNoOutput = 0x10000;
inline constexpr uint32_t kPlayMutedNow = 0x20000;
inline constexpr uint32_t kPlayForced = 0x400000;
inline constexpr uint32_t kPlayNeverMuted = 0x8000000;
// si_TrackFlags (the bus state word)
inline constexpr uint32_t kBusToSubmix = 0x1;
inline constexpr uint32_t kBusSubmix = 0x2;
inline constexpr uint32_t kBusAux = 0x4;
inline constexpr uint32_t kBusInputSeen = 0x40;
inline constexpr uint32_t kBusClosed = 0x200;
inline constexpr uint32_t kBusReplace = 0x1000;
inline constexpr uint32_t kBusSubtract = 0x2000;

// MixBuffer flags.
inline constexpr uint32_t kMixCopy = 0x1;
inline constexpr uint32_t kMixDestinationAtStart = 0x4;
inline constexpr uint32_t kMixSourceAtStart = 0x8;
inline constexpr uint32_t kMixNegate = 0x40;

// The silence counter at which a track's effects stop running.
inline constexpr int32_t kTrackSilenceFrames = 1000;

[[nodiscard]] int TrackChannels(const SampleInfo* track);
// The other track of a linked left/right pair: the next track of a left one
// (0x800), the previous of a right one (0x1000), when it carries the
// opposite mark; else null.
[[nodiscard]] SampleInfo* GetLinkedTrack(const SampleInfo* track);
// The side of the shared stereo track buffer that a half of a linked pair
// writes (0 left, 1 right); -1 for a stereo track, which writes both.
[[nodiscard]] int TrackSide(const SampleInfo* track);
// Zeroes frames stereo frames from offset: both channels with side -1, else
// only that side, so that a half never clears its partner's samples.
void ZeroFramesOfSide(float* buffer, int frames, int offset, int side);
// Track `index` (from 0) of an arrangement; null past its last track, for a
// negative index and for a project that is no arrangement (a wave project's
// samples are its channels).
[[nodiscard]] SampleInfo* GetTrackByIndex(const ProjektInfo* project, int32_t index);

// 1 when every sample of the stereo frames is below 2^-31 (0 for other
// channel counts).
[[nodiscard]] int IsBlockSilent(const float* buffer, int channels, int ignored, int frames, int offset);
// Flag 0x200 counts mono samples instead of stereo frames.
void ZeroFrames(float* buffer, int frames, int offset, uint32_t flags);
void MixBuffer(float* dst, const float* src, int offset, int frames, int ignored, uint32_t flags, float gain);

// Track tests. mode -1 is the mix's question; -2 and -3 are the variants
// of the mixer and the linked-pair code.
[[nodiscard]] int IsTrackOff(const SampleInfo* track);
[[nodiscard]] int TrackPlaysOnOutput(const ProjektInfo* project, const SampleInfo* track, int32_t outputId);
[[nodiscard]] int IsTrackMuted(const ProjektInfo* project, const SampleInfo* track, int mode);
// 0: the track is silent in this block. May shorten *frames (a block that
// crosses the punch-in) or give the frames that stay silent before the
// punch-out.
[[nodiscard]] int ClipTrackToPunch(const MixJob* job, const SampleInfo* track, int64_t position, int32_t* frames,
                                   int32_t* leadingSilence);
[[nodiscard]] int TrackHasOutput(const ProjektInfo* project, const SampleInfo* track);
// An armed track plays its record unit's live input in place of its objects
// while the inputs run (a recording or input monitoring), when its
// monitoring switch is on or the live-input setting monitors every armed
// track. Any thread: reads plain words.
[[nodiscard]] bool TrackPlaysInput(const SampleInfo* track);
// Whether the mix measures the track's peaks: while the view shows track
// meters, for the console's request or a shown header meter of the track.
[[nodiscard]] int TrackWantsMeter(const ProjektInfo* project, const SampleInfo* track);
// User-interface thread, while the project plays: the 16-bit mix posts no
// meter events, so the peaks of the block it mixed last for each metered
// track go to the track's meters (FeedTrackMeters). The number of tracks
// fed; -1 in the float engine, whose events carry them.
int FeedTrackMetersFromMix(ProjektInfo* project, int32_t time);

// Bus inputs. EnsureBusInput may allocate: only while play is prepared.
int EnsureBusInput(SampleInfo* track, int frames);
int EnsureBusInputCore(TrackBusInput* input, int reserveBytes);
struct BusSend {
  int32_t reserveFrames = 0;
  float gain = 1.0f;
};
int AddToBusInput(TrackBusInput* input, int writeOffset, const float* src, int srcOffset, int frames, uint32_t flags,
                  const BusSend* send);
void ConsumeBusInput(TrackBusInput* input, int frames);
int AddBusInputToTrack(SampleInfo* track, float* buffer, int offset, int frames, int* filled, TrackBusInput* input);
void ApplyBusReplace(SampleInfo* track, float* buffer, int offset, int frames, TrackBusInput* input, int added);
// The block's frames of a track whose signal is replaced by its bus input
// (bus state 0x1000): frame 0 is the block's first frame. Null unless the
// input is plain (no ring) and holds at least frames frames.
[[nodiscard]] float* BusReplaceBlock(SampleInfo* track, int frames);
int RouteToSubmix(const ProjektInfo* project, SampleInfo* track, int32_t targetIndex, float* buffer, int offset,
                  int frames);
// The aux-send array: a header of two words (count; flags, 0x1 all off)
// and count entries of three words (target index; flags 0x1 off, 0x2 post
// fader, 0x8 may target the sender; level as a float).
void SendToAuxBuses(const ProjektInfo* project, SampleInfo* track, int32_t trackIndex, const TrackFxBlock* block,
                    int postFader);

// side: as ZeroFramesOfSide.
void ZeroUnfilledFrames(float* buffer, int offset, int frames, int* filled, int leadingSilence, int side = -1);
void TrackSilenceBeforeFx(SampleInfo* track, float* buffer, int offset, int frames, int* filled,
                          int* silenceState, int* skipFx);
void TrackSilenceAfterFx(SampleInfo* track, const float* buffer, int offset, int frames, int silenceState,
                         int* skipFx);
void LatchClipToMeters(SampleInfo* track, TrackMixExtension* extension, int outputIndex);

// Runs the track's slots unless its play state bypasses them. 1.
int ProcessTrackFx(ProjektInfo* project, int32_t trackIndex, int channels, SampleInfo* track, TrackFxBlock* block);

// Stereo tracks whose EQ and dynamics run side by side in one block, at
// most: the unit keeps a block for each (mixLaneBuffers).
inline constexpr int kMixLaneTracks = 8;

// Mixes [position, position + frames) into mixBuffer from frame `offset`.
// trackBuffer and floatTemp hold at least offset + frames frames. 0 failure.
// With the unit's lane blocks, runs of plain stereo tracks (no bus, no
// bounce) are rendered into those first and have their EQ and dynamics run
// side by side; every track's block, state and share of the mix come out
// as one track at a time gives them.
int MixProjectBlock(AudioOutUnit* unit, MixJob* job, float* mixBuffer, float* trackBuffer, float* floatTemp,
                    int64_t position, int32_t frames, int32_t offset, int outputIndex);

// CopyTrackMixSettings flags.
inline constexpr uint32_t kCopyMixPluginSlots = 0x20000;    // the two plug-in slots and the slot table too
inline constexpr uint32_t kCopyMixAuxSends = 0x80000;       // the aux sends too
inline constexpr uint32_t kCopyMixSetUp = 0x40000;          // rebuild echo buffers and the distortion curve
inline constexpr uint32_t kCopyMixLevelsOnly = 0x800000;    // exactly this: volume, gain and pan only
inline constexpr uint32_t kCopyMixRouting = 0x400000;       // output, input device and input mode
inline constexpr uint32_t kCopyMixFlagsWhole = 0x1000;      // with routing: the whole track flag word; and the
                                                            // effect chains are shared, not duplicated
inline constexpr uint32_t kCopyMixFlagsMasked = 0x2000;     // with routing: all but kCopyMixKeptFlags
inline constexpr uint32_t kCopyMixKeepArmed = 0x1000000;    // a changed input device keeps the arming
inline constexpr uint32_t kCopyMixKeptFlags = 0x3D70;

// Copies src's mix settings over dst's (user-interface thread, not while
// dst plays). The copy owns its echo buffers, distortion curve and effect
// chains (or holds references to src's); dst keeps its bus input, and its
// aux sends and plug-in slots unless the flags copy those.
void CopyTrackMixSettings(ProjektInfo* project, SampleInfo* dst, const SampleInfo* src, uint32_t flags);
// Drops what a copied TrackMixSettings must not share and, with setUp,
// builds its own echo buffers and distortion curve at the project rate.
void ResetTrackRealtimeState(ProjektInfo* project, TrackMixSettings* tms, bool setUp);

// User-interface thread, before play: makes the bus inputs and the mix
// extensions of every track, designs the EQs and dynamics for the rate and
// resets the mix for play (ResetProjectMixForPlay: states afresh, chains
// started), so that no block allocates.
void PrepareArrangementMix(ProjektInfo* project, int32_t framesPerBuffer);
// User-interface thread, under the refill lock (PlayBufferLock) or before
// the record is linked in, for a track record made or replaced while units
// play the project (an undo gives back deleted tracks as new records): the
// same records at the size play was prepared with, before a block can see
// the track. Nothing while no unit plays: the next preparation makes them.
void PrepareTrackMixWhilePlaying(ProjektInfo* project, SampleInfo* track);
// Whether units play the project now (its mix was prepared for play): the
// records made for it must then be made before a block can see them.
[[nodiscard]] bool ProjectMixPlays(ProjektInfo* project);
// User-interface thread, at program start and when play is prepared: the
// answers the dynamics set-up asks of the program (whether play runs, the
// played project's rate, the sample scale). The mix is float in either
// engine format, so its dynamics work at full scale 1.0. A distortion-curve
// builder installed by a higher layer stays.
void InstallMixDynamicsEnvironment();
// User-interface thread, when the last unit playing the project lets it
// go: the master, track and object chains stop locally and globally.
void StopProjectMixChains(ProjektInfo* project);

}  // namespace rx
