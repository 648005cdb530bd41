#pragma once
// The destructive echo: the echo and its hall run over a marked range of a
// wave project in blocks of 8192 frames, the last block what remains (so
// nothing past the range is written). The offline settings keep their
// values from one use to the next. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/mixing/kernel_records.h"

namespace rx {
struct AudioOutUnit;
}

namespace rx::echo {

inline constexpr int64_t kEchoOfflineBlockFrames = 8192;
inline constexpr int kEchoProgressTextId = 21332;  // "At creating the echo"

struct OfflineEchoBlock {
  EchoSettings echo;
  ReverbState hall;
  bool defaultsSet = false;
};
// The defaults on first use.
OfflineEchoBlock& GetOfflineEcho();

// Blocks of a range: floor(frames / 8192) + 1, the last one the rest.
int64_t EchoOfflineBlockCount(int64_t frames);

// [start, end) of `source` echoed into `destination` from writeStart
// (stereo tracks as interleaved pairs, two mono tracks together, a mono
// track alone). 1 after a run (also when stopped by the user: the blocks
// written stay), 0 when it does not start: the destination may not be
// changed, or no memory for the echo (nothing written then).
int ApplyEchoOffline(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end, int64_t writeStart);
// Frees the offline records' buffers.
void FreeOfflineEchoBuffers();

// The preview (play mode 101): BeginEchoPreview makes the offline
// records' buffers (false without memory: the fill then plays the input);
// the fill, on the playback thread, runs the project's first track from
// the unit's position through them, the echo running on from block to
// block, exactly `bytes` written (silence after the end). It allocates
// nothing.
inline constexpr int kEchoPreviewMode = 101;
bool BeginEchoPreview(ProjektInfo* project);
int EchoPreviewFill(rx::AudioOutUnit* unit, uint8_t* block, int bytes);

// Kind 39 runs ApplyEchoOffline with the offline settings; play mode 101
// fills with EchoPreviewFill.
void InstallEchoOfflineProcessor();

}  // namespace rx::echo
