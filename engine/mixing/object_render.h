#pragma once
// Rendering a track's objects into its block: each object reads its source
// window (looping, from memory or the file), becomes stereo, is shaped by
// its fade-in, gain and fade-out, and is mixed into the track buffer, where
// overlapping objects add up. Buffers are interleaved stereo float.
//
// Mixing thread. The object walk holds ListAccess index 0, so the object
// list cannot change under it. A memory source never allocates.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"

namespace rx {

struct AudioOutUnit;

// ple_Flags
inline constexpr uint32_t kObjRightOff = 0x80;
inline constexpr uint32_t kObjNoProcessing = 0x20000;
inline constexpr uint32_t kObjInvertLeft = 0x80000;
inline constexpr uint32_t kObjInvertRight = 0x100000;
inline constexpr uint32_t kObjLeftOff = 0x200000;
inline constexpr uint32_t kObjCosineFadeIn = 0x2000000;
inline constexpr uint32_t kObjCosineFadeOut = 0x4000000;
// ple_State, the object's state word (the mix's second flag word). It is
// not ple_Flags1, the switch word (0x2 separate gains, 0x100 effects off,
// 0x400 EQ on), nor ple_Flags2, whose stretch-mode bits 0x20 and 0x10000
// would read as "being recorded into" and "fade-in not shaped".
inline constexpr uint32_t kObjPreviewGroup1 = 0x1;
inline constexpr uint32_t kObjPreviewGroup2 = 0x2;
inline constexpr uint32_t kObjRecordedInto = 0x20;
inline constexpr uint32_t kObjMuted = 0x100;
inline constexpr uint32_t kObjRungOut = 0x200;
inline constexpr uint32_t kObjMuted2 = 0x4000;
inline constexpr uint32_t kObjFadeOutPlain = 0x8000;
inline constexpr uint32_t kObjFadeInPlain = 0x10000;
inline constexpr uint32_t kObjEchoActive = 0x1000000;

// filled (in and out): frames of the track buffer from offset that hold
// sound. refresh 0x1: the first mix-in replaces; 0x2: re-examine effects.
// Mixing thread. Under PlayBufferLock (the refill) the walk takes no list
// lock and never waits, as no object list changes without that lock
// (ObjectListEdit); elsewhere it waits for list lock 0.
int RenderTrackObjects(AudioOutUnit* unit, MixJob* job, SampleInfo* track, float* objectBuffer, float* trackBuffer,
                       int64_t position, int32_t frames, int32_t offset, int refresh, int* filled);
int RenderObject(AudioOutUnit* unit, MixJob* job, PlayListEntry* object, SampleInfo* track, float* objectBuffer,
                 float* trackBuffer, int32_t frames, int32_t offset, int64_t position, int refresh, int* filled);
// User-interface thread, while the object does not play: its silence
// count afresh and its effect chains started globally, so that no mix block
// has to start them. StopObjectChainsPlay stops them locally and globally.
void PrepareObjectChainsForPlay(ProjektInfo* project, PlayListEntry* object);
void StopObjectChainsPlay(PlayListEntry* object);
// count frames of the object from project position sourcePosition into
// buffer at bufferOffset frames; read 0 gives silence. A read that fails
// leaves silence, never stale samples.
int ObjectFill(AudioOutUnit* unit, MixJob* job, PlayListEntry* object, SampleInfo* track, float* buffer,
               int32_t count, int64_t sourcePosition, int32_t bufferOffset, int64_t blockPosition, int read);
// count interleaved source samples from samplePosition into buffer at
// bufferOffset samples, as float. 0 when the source ends before them or
// the file read fails.
int ReadObjectSamples(AudioOutUnit* unit, ProjektInfo* project, PlayListEntry* object, SampleInfo* track,
                      int64_t count, SampleInfo* sample, float* buffer, int64_t samplePosition, int64_t bufferOffset,
                      int64_t blockPosition);
// Stored samples of `width` bytes (1 8-bit, unsigned with 128 as zero when
// asked, 2 16-bit, 4 float) to
// float. In place (source inside buffer) works from the end backwards.
void ConvertSourceSamples(int width, float* buffer, const void* source, int64_t count, bool unsignedBytes);

// Fades over interleaved samples (fadeLength and fadePosition too).
void FadeIn(float* buffer, int64_t bufferOffset, const PlayListEntry* object, const SampleInfo* track,
            int64_t fadeLength, int64_t fadePosition, int64_t count, int channels);
void FadeOut(float* buffer, int64_t bufferOffset, const PlayListEntry* object, const SampleInfo* track,
             int64_t fadeLength, int64_t fadePosition, int64_t count, int channels);
void ApplyObjectGain(float* buffer, int64_t bufferOffset, int64_t count, uint32_t gain);
[[nodiscard]] int IsObjectMuted(const PlayListEntry* object, const SampleInfo* track);
void MonoToStereoFloat(float* buffer, int64_t frames, int64_t offset);
// Mix count samples of a stereo destination (from destinationOffset) from a
// one-channel source (count / 2 consecutive samples from sourceOffset) or a
// stereo source (count samples), offsets in samples, at pan (-0x8000 hard
// left: only the left channel is written; 0x7FFF hard right: only the
// right). replace overwrites the channels written instead of adding. The
// mix's frames are float in either engine, where the object renderer has
// applied the mix shift already: shift is not applied again. Nothing for
// count <= 0.
void MixInMono(const float* source, int64_t sourceOffset, float* destination, int64_t destinationOffset, int count,
               int pan, int shift, bool replace);
void MixInStereo(const float* source, int64_t sourceOffset, float* destination, int64_t destinationOffset, int count,
                 int pan, int shift, bool replace);
void MonoToStereo16(int16_t* buffer, int64_t frames);

}  // namespace rx
