#pragma once
// Rendering a wave project into an output unit's device buffers: the play
// range of a play mode, reading the next block forwards or backwards with
// loops and end-of-range silence, varispeed through the 16.16 resampler,
// composing the device buffer from the channel buffers, the play-position
// events, the edit cursor and the preview range.
#include <cstdint>

#include "engine/core/edit_channel_bits.h"

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;
struct SampleInfo;

// Play-mode bits and values of a project (pi_PlayMode).
inline constexpr uint32_t kPlayStopAtEnd = 0x8;
inline constexpr uint32_t kPlayBackwards = 0x10;
inline constexpr uint32_t kPlayIntoRange = 0x40;
inline constexpr uint32_t kPlayFromRangeStart = 0x80;
inline constexpr uint32_t kPlayFromRangeEnd = 0x100;
inline constexpr uint32_t kPlayUpToRangeStart = 0x200;
inline constexpr uint32_t kPlayUpToRangeEnd = 0x400;
inline constexpr uint32_t kPlayOverCut = 0x800;
inline constexpr uint32_t kPlayPreviewLoop = 0x200000;
inline constexpr uint32_t kPlayPreviewOnce = 0x200008;
inline constexpr uint32_t kPlayWithPreRoll = 0x2000000;
// Forward play stops at the end of the range when the mode has any of these.
inline constexpr uint32_t kPlayStopMask = 0x615F788;

// Output subformats of a unit.
inline constexpr int32_t kOutput16 = 0;
inline constexpr int32_t kOutput24 = 4;
inline constexpr int32_t kOutput32 = 5;
inline constexpr int32_t kOutputFloat = 16;

// pi_Flags: play in mono.
inline constexpr uint32_t kPiPlayMono = 0x40;

// ---- program-wide values (user-interface thread writes, any thread reads) ---------------
void SetPreRollMillis(int ms);  // 2000 until the settings say otherwise
[[nodiscard]] int GetPreRollMillis();
void SetPreviewPlayRange(int64_t start, int64_t end);
[[nodiscard]] int64_t GetPreviewRangeStart();
[[nodiscard]] int64_t GetPreviewRangeEnd();
void MovePreviewRangeToCursor(const ProjektInfo* project);
// The play speed the last rendered buffer used (16.16 precision).
[[nodiscard]] double GetSpeedInEffect();

// ---- play range (playback thread and user-interface thread) --------------------------
void ComputePlayRange(const ProjektInfo* project, int64_t left, int64_t right, uint32_t mode, int64_t* start,
                      int64_t* end);
// 1 when the unit's range is non-empty; 0 when it is empty or the unit has
// no project. `jumped` (may be null) is set when the render position did
// not follow on.
int UpdateUnitPlayRange(AudioOutUnit* unit, uint8_t* jumped);

// Writes the project's dirty cached sample pages to their files: the disk
// cache streams object data straight from the files, so an edit still held
// in the page cache would not be heard. Wave projects on disk write all
// their pages; arrangements those of every object's source on disk.
// 1 when everything reached the disk.
int FlushProjektSamplePages(ProjektInfo* project);
// The same before an offline render into a file (mixdown, exports, CD
// image): a disk that refuses the pages is told to the user ("Error
// occurred while writing data!") and sets the abort request. False then,
// and the render must not begin.
[[nodiscard]] bool FlushPagesBeforeRender(ProjektInfo* project);
// Tells the user that the disk refused what a render wrote ("Error
// occurred while writing data!") and sets the abort request.
// With the system's reason (an errno value) when it is known.
void ReportRenderWriteError(int error = 0);

// ---- cursor (user-interface thread) ------------------------------------------------
// Sets the cursor (and an empty range) at a 64-bit position; pushes a real
// range into the history. Positions past the end change nothing; negative
// ones become 0. Flag 0x20 keeps the range; flag 0x1 restarts the play
// there when the project plays.
int SetCursorPosition(ProjektInfo* project, int64_t position, uint32_t flags, int pane);
[[nodiscard]] int64_t GetCursorPosition(const ProjektInfo* project);
void PushRangeHistory(ProjektInfo* project);

// ---- rendering (playback thread, or the thread of an offline mixdown) ------------------
[[nodiscard]] int64_t GetUnitAudiblePosition(const AudioOutUnit* unit);
// 1 when the next device buffer is filled, 0 when nothing was rendered.
int RenderUnitBuffer(AudioOutUnit* unit, int compose, int bufferNumber, int word1, int word2);
// 0 failure; 1 the range end (or start) was reached, looped or silence;
// 2 read without reaching it.
int ReadUnitBlockForward(AudioOutUnit* unit, int bufferNumber, uint8_t* block);
int ReadUnitBlockBackward(AudioOutUnit* unit, int bufferNumber, uint8_t* block);
int ReadUnitTracks(AudioOutUnit* unit, int frames, int bufferNumber);
int ReadTrackSamples(AudioOutUnit* unit, int64_t count, SampleInfo* sample, uint8_t* buffer, int64_t first,
                     int64_t at);
void FillUnitSilence(AudioOutUnit* unit, int frames);
void CopyUnitFrames(AudioOutUnit* unit, int frames, int from, int to);
void CopyUnitFramesDown(AudioOutUnit* unit, int frames, int upperEnd, int to);
void MuteUneditedChannel(const ProjektInfo* project, AudioOutUnit* unit, uint8_t* block);
void MeasureBlockPeaks(const uint8_t* block, int frames, int bitsPerSample, int isFloat, int channels, int* left,
                       int* right);
void ReverseSampleBlock(int32_t subformat, uint8_t* block, int samples, int channels);
// The play-position events of a block (lead unit with a device only).
void RecordPlayPositionEvents(AudioOutUnit* unit, int64_t position, int frames);
void PushPlayPositionEvent(int64_t position);
// Bytes of one output sample of a subformat.
[[nodiscard]] int OutputSampleBytes(int32_t subformat);

}  // namespace rx
