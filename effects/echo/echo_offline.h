#pragma once
// The destructive echo: the echo and its hall run over a marked range of a
// wave project in blocks of 8192 frames, the last block what remains (so
// nothing past the range is written). The offline settings keep their
// values from one use to the next. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/mixing/kernel_records.h"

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

// Kind 39 runs ApplyEchoOffline with the offline settings.
void InstallEchoOfflineProcessor();

}  // namespace rx::echo
