/*
 * Copies and zeroes runs of interleaved sample values. The copy functions pass their run to
 * CopySampleRange and differ in checks, progress text and stop flag; ZeroSamples walks the pages
 * itself through a write cursor. ZeroSamples reads ProcessRunFlag but does not set it, so a caller
 * must have it nonzero beforehand or gets 0 back.
 */
#include "engine/edit/copy_samples.h"

#include <algorithm>
#include <cstring>

#include "engine/project/overview.h"
#include "engine/services/edit_copyrange.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"

namespace rx {

// The order of the samples and indexes turns round here: CopySampleRange takes the destination
// first.
int CopySamples(SampleInfo* source, SampleInfo* destination, int64_t sourceIndex,
                int64_t destinationIndex, int64_t count, int progressTextId, int checkEscape) {
  return CopySampleRange(destination, source, destinationIndex, sourceIndex, count, progressTextId,
                         checkEscape ? kCopyCheckEscape : 0);
}

int CopySamplesBackward(SampleInfo* source, SampleInfo* destination, int64_t sourceIndex,
                        int64_t destinationIndex, int64_t count, int progressTextId,
                        int checkEscape) {
  // Tested before the samples, so an empty run succeeds even with null samples.
  if (count <= 0) return 1;
  if (source == nullptr || destination == nullptr || source->si_Width != destination->si_Width) {
    return 0;
  }
  // The shared copy reads an overlapping move from its end.
  return CopySampleRange(destination, source, destinationIndex, sourceIndex, count, progressTextId,
                         checkEscape ? kCopyCheckEscape : 0);
}

// The last two arguments are ignored, and no stop flag is passed on.
int CopyWithConversion(SampleInfo* source, SampleInfo* destination, int64_t sourceIndex,
                       int64_t destinationIndex, int64_t count, int /*progressIndex*/,
                       int /*progressCount*/) {
  return CopySampleRange(destination, source, destinationIndex, sourceIndex, count,
                         kCuttingTextId, 0);
}

int ZeroSamples(SampleInfo* sample, int64_t index, int64_t count, int progressIndex,
                int progressCount, int channelMode) {
  if (count <= 0) return 1;
  if (sample == nullptr || index < 0) return 0;
  // A run past the end is shortened; one that starts at or after the end counts as done.
  count = std::min(count, sample->si_Size - index);
  if (count <= 0) return 1;
  const bool oneChannel = channelMode != 0 && sample->si_Channels == 2;
  const uint32_t mode = kCursorWrite | (sample->si_Peak != nullptr ? kCursorOverview : 0);
  VPointer* vp = CreateVPointerAuto(sample, index, mode, __FILE__, __LINE__, 0);
  if (vp == nullptr) return 0;
  StartProgress(index, index + count, kClearingTextId, progressIndex, progressCount, 0);
  vp->vp_ProgressShown = 1;
  const int32_t w = vp->vp_Width;
  // The value of each frame that is zeroed: mode bit 0 the second.
  const int64_t skip = oneChannel ? ((channelMode & 1) ? 1 : 0) : 0;
  int64_t position = index;
  bool ok = true;
  while (count > 0) {
    if (vp->vp_Current == nullptr) {
      ok = false;
      break;
    }
    const int64_t n = std::min<int64_t>((vp->vp_PageEnd - vp->vp_Current) / w, count);
    if (n <= 0) {
      ok = false;
      break;
    }
    if (!oneChannel) {
      std::memset(vp->vp_Current, 0, static_cast<size_t>(n * w));
    } else {
      for (int64_t i = 0; i < n; ++i) {
        // Parity is taken from the absolute position, so a run may start inside a frame: from
        // index 3 with mode 1, values 3 and 5 are zeroed and 4 stays.
        if ((position + i) % 2 == skip) std::memset(vp->vp_Current + i * w, 0, static_cast<size_t>(w));
      }
    }
    count -= n;
    position += n;
    vp->vp_Current += n * w;
    if (count > 0 && (NextPage(vp) == 0 || ProcessRunFlag.load() == 0)) {
      ok = false;
      break;
    }
    if (count <= 0) vp->vp_Current = vp->vp_PageEnd - w;
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  // Runs after a stop too, because the pages zeroed until then stay zeroed.
  if (sample->si_Peak != nullptr) BuildUpperPeakLevel(sample, 0, 0, 0);
  return ok && ProcessRunFlag.load() != 0 ? 1 : 0;
}

}  // namespace rx
