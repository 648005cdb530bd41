#pragma once
// The master effect stage: every output buffer of an arrangement passes
// through the master chain (or, without one, through the unit's own
// tempo/pitch/resample container when the play speed is not 1), which pulls
// the project frames it needs through a fill callback, so that a play speed
// other than 1 consumes more or fewer frames than the buffer holds.
//
// Mixing thread. PlayLock and the stage effect's own lock are only tried,
// and held around the whole stage; a buffer that gets either not is mixed
// past the stage.
#include <cstdint>

struct TAFXFillContext;

namespace rx {

struct AudioOutUnit;
struct MixJob;

// The tempo/pitch/resample container (an effect id); parameter 0 is its
// resample factor. The stage switches it on for a play speed other than 1.
inline constexpr int32_t kResampleContainer = 149;

// Produces frames frames into mixBuffer from frame offset on, then runs the
// master meters and peaks. 1 success, 0 failure.
int RunMasterEffectStage(AudioOutUnit* unit, MixJob* job, void* mixBuffer, void* trackBuffer, float* floatTemp,
                         int64_t position, int32_t frames, int32_t offset, int outputIndex);
// The stage's fill callback: 1 done, 0 a source that is not the stage's
// own, -1 an unknown sample format code.
int MasterStageFill(TAFXFillContext* context);

// Not on the audio thread: stops and releases the unit's own container, when
// it made one.
void ReleaseMasterStageEffect(AudioOutUnit* unit);

// User-interface thread: the play speed reaches the stages here, never in a
// buffer. The unit's stage takes the factor |speed|: the master chain's
// resample member, switched on for a speed other than 1, or else the
// unit's own container, made here (and handed to the buffers) at the first
// speed other than 1. PrepareMasterStage is run as play is prepared (it
// also enters the unit in the list the speed changes reach);
// SetMasterStageSpeeds for every prepared unit whenever the speed is set
// (installed as the play speed's listener); LeaveMasterStage as the unit's
// mix is released.
//
// A change on the thread that refills a buffer (the scrub follower's) is
// not made there: SetMasterStageSpeeds only posts the main frame message
// 957 with wParam kStageSpeedChanged, and ApplyPendingStageSpeeds, run by
// the main frame's handler, gives the stages the speed then current.
void PrepareMasterStage(AudioOutUnit* unit, double speed);
void SetMasterStageSpeeds(double speed);
void ApplyPendingStageSpeeds();
void LeaveMasterStage(AudioOutUnit* unit);

// wParam of message 957 (kMsgBufferDone) that hands the stages a speed
// change of a refill; a returned buffer's message carries its device.
inline constexpr uintptr_t kStageSpeedChanged = 1;

}  // namespace rx
