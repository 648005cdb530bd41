#pragma once
// One output buffer of an arrangement: the job of the buffer, the play
// window with its loops, reverse play, skipped range and end, the stretches
// handed to the track mix, the master stage, the conversion to the device
// format, the report of what the buffer sounds, and the unit's fades at
// start and stop.
//
// Mixing thread (the playback thread, or the thread that renders a unit
// without one). Nothing allocates per buffer: the work buffers belong to
// the unit (PrepareUnitMix, user-interface thread, when units are preloaded).
#include <cstdint>

#include "engine/mixing/mix_job.h"

namespace rx {

struct AudioOutUnit;
struct MasterMixState;

// Unit fade word.
inline constexpr uint32_t kUnitFadeIn = 0x4;
inline constexpr uint32_t kUnitFadingOut = 0x8;
inline constexpr uint32_t kUnitStopRequested = 0x10;
inline constexpr int kUnitFadeFrames = 400;

// User-interface thread: makes the unit's mix buffers for an arrangement
// and prepares its tracks; 0 when memory runs out. Nothing for a wave
// project (1).
int PrepareUnitMix(AudioOutUnit* unit);
void ReleaseUnitMix(AudioOutUnit* unit);

// Mixes the unit's next buffer into its device buffer (with keepFloat into
// its float mix buffer only). outputIndex: the output pair whose meters it
// feeds, -1 none. 0 when the unit has no project or a stage failed.
int MixMultitrackBuffer(AudioOutUnit* unit, int outputIndex, int keepFloat);
int MixOutputBlock(MixJob* job, AudioOutUnit* unit, uint8_t* deviceBuffer, float* floatBuffer, float* trackBuffer,
                   float* floatTemp, int32_t frames, int outputIndex, int keepFloat);
// 0 failure, 1 done (also when play ended in the window), 2 done without
// reaching the window's end.
int MixForwardBlock(AudioOutUnit* unit, MixJob* job, float* mixBuffer, float* trackBuffer, float* floatTemp,
                    int32_t frames, int32_t offset, int outputIndex);
int MixReverseBlock(AudioOutUnit* unit, MixJob* job, float* mixBuffer, float* trackBuffer, float* floatTemp,
                    int32_t frames, int32_t offset, int outputIndex);
// Sets the job's window and moves its position into it; 0 when it is empty.
int ComputeMixWindow(AudioOutUnit* unit, MixJob* job);
void RepeatLoopPass(MixJob* job, float* buffer, int32_t frames, int32_t from, int32_t to);
void ReverseBlock(MixJob* job, float* buffer, int32_t offset, int32_t frames);
int MixMasterStage(AudioOutUnit* unit, MixJob* job, float* buffer, float* secondBuffer, int32_t frames,
                   int outputIndex);
void ClearTrackOutputMeters(MixJob* job, ProjektInfo* project, int outputIndex);
[[nodiscard]] int IsOutputRecorded(const ProjektInfo* project, const AudioOutUnit* unit);
void FadeUnitOnStartStop(AudioOutUnit* unit);
void FadeUnitBuffer(AudioOutUnit* unit, uint8_t* buffer, int32_t frames);

}  // namespace rx

namespace rx {
// Where the played segments of each buffer go; the play-position events by
// default. Tests install their own.
using PlayedSegmentSink = void (*)(AudioOutUnit* unit, int64_t start, int64_t length);
void SetPlayedSegmentSink(PlayedSegmentSink sink);
}  // namespace rx
