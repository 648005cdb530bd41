#pragma once
// A track's effect slots run in the order its settings keep, and the small
// block operations the mix uses around them. Mixing thread, under the
// PlayLock the mix takes per track; nothing allocates.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"

namespace rx {

struct MasterMixState;

// The slot ids a track's order may hold.
inline constexpr uint8_t kFxSlotEq = 2;
inline constexpr uint8_t kFxSlotDynamics = 4;
inline constexpr uint8_t kFxSlotPluginPost = 38;
inline constexpr uint8_t kFxSlotDelay = 39;
inline constexpr uint8_t kFxSlotDistortion = 69;
inline constexpr uint8_t kFxSlotPluginPre = 70;
inline constexpr uint8_t kFxSlotVolume = 71;
inline constexpr uint8_t kFxSlotGain = 72;
inline constexpr uint8_t kFxSlotAuxPost = 73;
inline constexpr uint8_t kFxSlotAuxPre = 74;
inline constexpr uint8_t kFxSlotPan = 75;
inline constexpr uint8_t kFxSlotInserts = 200;

// Master flags the slots read.
inline constexpr uint32_t kMasterTrackFxBypassed = 0x20;
inline constexpr uint32_t kMasterMono = 0x10000000;
// The plug-in slots' switch in a track's or the master's flags.
inline constexpr uint32_t kTrackPluginsOn = 0x800;

// Runs the slots of a track's order on `block` (frames stereo or mono
// frames from the track's offset). Unless `cleaned`, non-finite and
// denormal values are removed before the first slot and after each that
// changed the block. Nothing without a master state or frames.
void ProcessTrackFxFloat(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block,
                         int32_t frames, TrackFxBlock* context, int cleaned);

// The same run on a 16-bit block: the 16-bit kernels, clamps counted in
// the clip counters (a one-channel track on the right side ends with its
// count in the right counter). The aux sends and the insert chains, which
// this mix runs on float frames, pass such a block.
void ProcessTrackFx16(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, int16_t* block,
                      int32_t frames, TrackFxBlock* context);

// The same run in pieces, for a mix that runs the EQ and the dynamics of
// several stereo tracks side by side: RunTrackSlots stops on an EQ or
// dynamics slot that would run on a stereo block and answers which; the
// caller runs that kernel for its tracks (ProcessTrackEqFloatLanes with
// cleanInput = EqNeedsClean(cursor); ProcessDynamicsFloatLanes with
// cleanInput = cursor.unclean and cleanOutput = !cleaned), hands the result
// to FinishLaneEq or FinishLaneDynamics and calls RunTrackSlots again,
// until it answers kNone (the run is complete). The pieces together change
// the block exactly as ProcessTrackFxFloat does. The arguments stay the
// same for every piece of one run.
enum class LaneSlot { kNone, kEq, kDynamics };
struct TrackSlotCursor {
  int next = -1;  // the slot of the order to run next; -1 before the run
  bool clean = false;
  // The first cleaning is still owed: the slot that acts first does it,
  // a lane kernel on its way in.
  bool unclean = false;
};
[[nodiscard]] inline bool EqNeedsClean(const TrackSlotCursor& c) { return !c.clean || c.unclean; }
[[nodiscard]] LaneSlot RunTrackSlots(ProjektInfo* project, SampleInfo* track, int32_t index, int channels,
                                     float* block, int32_t frames, TrackFxBlock* context, int cleaned,
                                     TrackSlotCursor* cursor);
void FinishLaneEq(TrackSlotCursor* cursor, bool leavesClean);
void FinishLaneDynamics(TrackSlotCursor* cursor);

// User-interface thread, when play is prepared: starts the track's
// FX-insert chains globally and locally for the real-time mix (stereo
// float, one play buffer a block), so that no block has to.
void PrepareTrackChainsForPlay(ProjektInfo* project, SampleInfo* track);

void ClearChannel(float* block, int channel, int frames, int stride);
// Mixing thread. The master's mono output (flag 0x10000000 of the unit's
// master state): each frame becomes (L + R) / 2 (16-bit: the sum halved
// toward 0). While a multichannel export runs, only a project with flag
// 0x4000000 is summed: the export's channels must stay apart. The master
// is the unit's own snapshot, as the project's state is found under a lock.
void MasterMonoSumFloat(const ProjektInfo* project, const MasterMixState* master, float* block, int frames);
void MasterMonoSum16(const ProjektInfo* project, const MasterMixState* master, int16_t* block, int frames);

}  // namespace rx
