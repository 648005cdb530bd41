/*
 * Copies a mono sample into a stereo one through a read cursor and a write cursor, writing each
 * value twice, and frees both cursors before returning.
 */
#include "engine/storage/sample_channels.h"

#include <algorithm>

#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx {

int64_t ConvertSampleMonoToStereo(SampleInfo* mono, SampleInfo* stereo, int64_t start, int64_t write, int64_t frames) {
  if (mono == nullptr || stereo == nullptr || start < 0 || write < 0) return -1;
  // si_Size counts single values, so half of the stereo size is its frames: with 1000 values and
  // write 400, at most 100 frames fit.
  frames = std::min({frames, mono->si_Size - start, stereo->si_Size / 2 - write});
  if (frames <= 0) return 0;
  VPointer* in = CreateVPointerAuto(mono, start, 0, __FILE__, __LINE__, 1);
  VPointer* out = CreateVPointerAuto(stereo, write * 2, kCursorWrite | (stereo->si_Peak != nullptr ? kCursorOverview : 0u), __FILE__, __LINE__, 1);
  // Stays -1 when a cursor could not be made.
  int64_t done = -1;
  if (in != nullptr && out != nullptr) {
    for (done = 0; done < frames && ProcessRunFlag.load() != 0; ++done) {
      if (in->vp_Current == nullptr || out->vp_Current == nullptr) {
        done = -1;
        break;
      }
      const float v = ReadVPointerSample(in);
      WriteVPointerSample(out, v);
      WriteVPointerSample(out, v);
    }
  }
  FreeVPointer(out, __FILE__, __LINE__);
  FreeVPointer(in, __FILE__, __LINE__);
  return done;
}

}  // namespace rx
