#pragma once
// The channel buffers the slot processing borrows: 12 pools of 256
// buffers, pool = kind + 3 x thread slot (kind 0 plug-in inputs, 1 plug-in
// outputs, 2 work buffers of other mix stages; thread slots 0..3, any other
// value means 0). Buffers only grow and are kept for reuse.
//
// Used under the play lock. Reserve on the user-interface thread while play
// is prepared; on the mixing thread a buffer that is long enough is handed
// out without allocating.
#include <cstdint>

namespace rx {

inline constexpr int kScratchInputs = 0;
inline constexpr int kScratchOutputs = 1;
inline constexpr int kScratchWork = 2;
inline constexpr int kScratchChannels = 256;

// 1, or 0 for a count outside 1..255 or when memory cannot be had. With
// `clear` the buffers are zeroed over `length` samples.
int GetScratchChannelBuffers(float** pointers, int32_t length, bool clear, int kind, int count, int threadSlot);
// User-interface thread: the first `count` buffers of both plug-in kinds of
// slot 0 grow to `length` samples. False when memory cannot be had.
bool ReserveScratchChannelBuffers(int32_t length, int count);
// Tests: allocations made for scratch buffers so far.
[[nodiscard]] uint64_t ScratchChannelAllocations();

}  // namespace rx
