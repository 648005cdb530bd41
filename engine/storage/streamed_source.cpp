#include "engine/storage/streamed_source.h"

#include <algorithm>

#include "engine/core/records.h"
#include "engine/playback/object_positions.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/storage_reader.h"

namespace rx {

void PrepareStreamedSource(ProjektInfo* source, const PlayListEntry* object, int64_t from, int64_t to) {
  if (source == nullptr || object == nullptr || to <= from) return;
  const SampleInfo* sample = object->ple_SI;
  const SampleFileInfo* file = sample != nullptr ? sample->si_Extension : nullptr;
  if (file == nullptr || file->sfi_Reader == nullptr) return;
  // The object's source frame of a project position, as the object's read
  // finds it.
  int64_t first = std::max(from, object->ple_StartZeit) + object->ple_SourceOffset - object->ple_StartZeit;
  int64_t frames = to - std::max(from, object->ple_StartZeit);
  const int64_t loopStart = object->ple_LoopStart;
  const int64_t loopEnd = object->ple_LoopEnd;
  if ((object->ple_Flags & kObjectLoop) != 0 && loopEnd > loopStart) {
    // The read runs up to the loop end and goes on from the loop start, so
    // a block that wraps needs two stretches; one from before the loop
    // start already covers the whole loop.
    const bool inLoop = first >= loopStart;
    if (inLoop) first = loopStart + (first - loopStart) % (loopEnd - loopStart);
    if (first < 0) return;
    const int64_t head = std::min(frames, loopEnd - first);
    if (head > 0) file->sfi_Reader->Prepare(first, head);
    const int64_t wrapped = inLoop ? std::min(frames - head, first - loopStart) : 0;
    if (wrapped > 0) file->sfi_Reader->Prepare(loopStart, wrapped);
    return;
  }
  frames = std::min(frames, object->ple_SourceEnd - first);
  if (first < 0 || frames <= 0) return;
  file->sfi_Reader->Prepare(first, frames);
}

}  // namespace rx
