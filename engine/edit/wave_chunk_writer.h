#pragma once
// Writing the metadata chunks into an open RIFF file, chunk by chunk: each
// chunk is created with its size still open, its body written, and its size
// fixed from where the writing stopped. UI thread or a save worker, never
// the audio thread (they write to the disk).
#include <cstdint>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"

namespace rx {

// RiffChunkRecord::flags: the size word in the file still waits for the
// chunk's body.
inline constexpr uint32_t kChunkSizeOpen = 0x20;

// Writes the chunk's id (and for a LIST its `fccType`) with a size of 0 at
// the current position and marks the size open. 1, or 0 when the write
// failed.
[[nodiscard]] int CreateRiffChunk(MmioHandle file, RiffChunkRecord* chunk, bool list);

// When the chunk's size is open: its size becomes the bytes from its
// contents to the current position, written into its header. Then moves
// behind the chunk, writing a pad byte after an odd body. `ascendFlags`
// selects nothing yet; pass 0. 1, or 0 when a write failed.
[[nodiscard]] int AscendChunkFixSize(MmioHandle file, RiffChunkRecord* chunk, uint32_t ascendFlags);

// One INFO sub-chunk `id` holding the text with its terminating zero. 0 for
// a null or empty text or a failed write, else 1.
int WriteInfoTextChunk(const char* text, const char* id, MmioHandle file);

// Writes the project's metadata chunks at the current position of `file`,
// which stands inside the RIFF form; the caller ascends the form. With
// `withMarkers` "smpl" (when there is a loop to keep), "cue " and LIST
// "adtl" (left out past kCueChunkFileLimit); always LIST "INFO" (even
// empty), "tuno" and "chrp". The entries take their cue ids. `reserved`
// plays no part. 1, or 0 at the first failed chunk (chunks written before
// it stay in the file).
[[nodiscard]] int WriteWaveMarkerChunks(ProjektInfo* project, MmioHandle file, void* reserved,
                                        bool withMarkers);

}  // namespace rx
