#pragma once
// The output units of playback: one per output device, each with a ring of
// up to 10 device buffers. The units live in one program-wide array;
// opening, preloading and starting them is the transport's business, what
// goes into a buffer the renderer's.
#include <atomic>
#include <cstdint>

#include "engine/playback/mix_kernels.h"
#include "engine/mixing/plugin_block.h"
#include "platform/audio/wave.h"

namespace rx {

struct ProjektInfo;
struct AudioOutUnit;

inline constexpr int kOutputUnitCount = 128;
inline constexpr int kUnitRingSize = 10;

// Unit states.
inline constexpr int32_t kUnitClosed = 0;
inline constexpr int32_t kUnitOpened = 0x100;
inline constexpr int32_t kUnitPreloaded = 0x200;
inline constexpr int32_t kUnitStarted = 0x300;
inline constexpr int32_t kUnitStopped = 0x400;
inline constexpr int32_t kUnitReset = 0x500;

// Unit modes: the project is rendered; a sample file is streamed.
inline constexpr int32_t kUnitModeProject = 1;
inline constexpr int32_t kUnitModeStream = 100;

// Renderer flags: the direction changed or the speed fell to 0; the speed
// left 0 (restart from standstill).
inline constexpr uint32_t kRenderDirectionChanged = 0x10;
inline constexpr uint32_t kRenderRestart = 0x4;

// One ring slot's bookkeeping; the header's user word points at it.
struct WaveInstance {
  int32_t sizeTag = 72;
  audio::WaveHeader* header = nullptr;
  uint32_t reserved = 0;
  int64_t positionStamp = 0;  // the play position once the device played this buffer
  int32_t last = 0;           // the last buffer of the play
  audio::WaveOut* device = nullptr;
  uint8_t* data = nullptr;
  AudioOutUnit* unit = nullptr;
  int16_t index = 0;
  int32_t state = 0;  // 1 sent, 2 returned
};

struct AudioOutUnit {
  audio::WaveOut* device = nullptr;
  int32_t deviceId = 0;  // -1: renders only, never touches a device
  uintptr_t ownerWindow = 0;
  std::atomic<int32_t> state{kUnitClosed};
  uint32_t flags = 0;
  // Sample position of the buffer the device finished last; -1 when stopped.
  // Written by the playback thread, read by the user-interface thread.
  std::atomic<int64_t> playPosition{-1};
  int32_t lead = 0;
  WaveInstance* instances[kUnitRingSize] = {};
  audio::WaveHeader headers[kUnitRingSize] = {};
  uint8_t* data[kUnitRingSize] = {};
  uint8_t* renderTargets[kUnitRingSize] = {};
  int32_t bufferBytes = 0;
  int32_t bufferCount = 0;
  int32_t framesPerBuffer = 0;      // nominal
  int32_t framesThisBuffer = 0;     // of the buffer being rendered
  int32_t bitsPerSample = 16;
  int32_t bytesPerSample = 2;
  int32_t channels = 2;
  int32_t sampleRate = 44100;
  ProjektInfo* project = nullptr;
  std::atomic<int32_t> queued{0};
  int32_t firstTrack = 0;
  int32_t endTrack = 0;
  int64_t audiblePosition = 0;
  int64_t renderPosition = 0;
  int64_t playRangeStart = 0;
  int64_t playRangeEnd = 0;
  int32_t ringIndex = 0;
  int64_t cursorDrawn = 0;
  int32_t mode = kUnitModeProject;
  void* beatMarkerEffect = nullptr;
  int32_t shownQueued = 0;
  int32_t maxQueued = 0;
  int32_t errorCount = 0;
  std::atomic<int32_t> endState{0};
  uint32_t arrivalTime = 0;
  uint32_t previousTime = 0;
  int32_t bufferMs = 0;
  int32_t measuredCount = 0;
  int32_t measuredSum = 0;
  float load = 0.0f;
  int32_t outputSubformat = 0;  // 0 16-bit, 4 24-bit, 5 32-bit
  ProjektInfo* outputRecordProject = nullptr;
  int64_t renderedTotal = 0;
  void* streamFile = nullptr;
  int64_t streamBytesLeft = 0;
  int32_t streamSampleSize = 2;
  int32_t playModeCopy = 0;
  int32_t deviceSlot = 0;
  int32_t unitIndex = 0;
  std::atomic<uint32_t> rendererFlags{0};
  int32_t inUse = 0;
  int32_t outputDevice = 0;  // index of the device it plays on
  // Device position extension: the last raw device position and the
  // correction added when the device counter fell back.
  int64_t lastRawPosition = 0;
  int64_t positionCorrection = 0;
  // What the renderer keeps between buffers: the read buffer of each
  // track (in the output subformat, interleaved by the track's channels),
  // the block composed at varispeed, the write frame inside the track
  // buffers, frames prepared beyond the audible position (the multitrack
  // mix), the speed flags and the two resamplers' states.
  uint8_t* trackBuffers[2] = {};
  uint8_t* speedBlock = nullptr;
  int32_t writeFrame = 0;
  int32_t pendingFrames = 0;
  uint32_t speedFlags = 0;
  ResampleState resample16;
  ResampleState resampleWide;
  ResampleStateFloat resampleFloat;
  int32_t ditherWords[2] = {};
  // The arrangement mix: its float work buffers (framesPerBuffer stereo
  // frames each, made when the unit is preloaded), the master state it
  // plays into, the frames mixed beyond what was reported, and the fade
  // word (0x4 fade in next, 0x8 fading out, 0x10 stop requested).
  float* mixBuffer = nullptr;
  float* mixTrackBuffer = nullptr;
  float* mixObjectBuffer = nullptr;
  // Track blocks for the tracks whose EQ and dynamics run side by side
  // (kMixLaneTracks blocks of framesPerBuffer stereo frames, one after the
  // other); null: one track at a time.
  float* mixLaneBuffers = nullptr;
  int32_t mixFrames = 0;
  // The plug-in host's scratch block of this unit's mix (the objects'
  // second pass), set aside with the work buffers.
  PluginScratch mixScratch;
  void* mixMaster = nullptr;
  int64_t mixedFrames = 0;
  uint32_t fadeWord = 0;
  // Sizes of the blocks the transport allocated for this unit.
  int64_t dataBytes = 0;
  int64_t trackBytes = 0;
};

// The program's 128 output units; unit i serves output device i.
AudioOutUnit* OutputUnits();
// True when `p` points at one of the 128 units.
[[nodiscard]] bool IsAudioOutUnit(const void* p);

}  // namespace rx
