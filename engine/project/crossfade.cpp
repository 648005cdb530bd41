/*
 * Blends a source into a target in place, value by value, through three cursors: two read, and one
 * writes back over the target. The arithmetic follows the source's sample width, float or
 * fixed-point, and both loops stop as soon as the run flag falls.
 */
#include "engine/project/crossfade.h"

#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

// Frees whatever cursors were made, also when only some of the three could be.
struct Cursors {
  VPointer* targetIn = nullptr;
  VPointer* sourceIn = nullptr;
  VPointer* out = nullptr;
  bool ok() const { return targetIn && sourceIn && out; }
  ~Cursors() {
    if (out) FreeVPointer(out, __FILE__, __LINE__);
    if (sourceIn) FreeVPointer(sourceIn, __FILE__, __LINE__);
    if (targetIn) FreeVPointer(targetIn, __FILE__, __LINE__);
  }
};

// The write cursor dithers and keeps the overview of every page it leaves.
constexpr uint32_t kWriteMode = 6;

bool Running() { return ProcessRunFlag.load() != 0; }

int64_t FadeFloat(Cursors& c, int64_t count) {
  float t = 0.0f, u = 1.0f;
  const float step = 1.0f / static_cast<float>(count);
  int64_t done = 0;
  for (; done < count && Running(); ++done) {
    // Read before the write below reaches the same place in the target.
    const float target = ReadVPointerSample(c.targetIn);
    const float source = ReadVPointerSample(c.sourceIn);
    WriteVPointerSampleDithered(c.out, source * t + target * u);
    t += step;
    u -= step;
  }
  return done;
}

// 16- and 8-bit samples fade with 31-bit fixed-point weights.
int64_t FadeInteger(Cursors& c, int64_t count, int32_t width) {
  const int64_t step = (int64_t{1} << 31) / count;
  int64_t wOut = int64_t{1} << 31, wIn = 0;
  int64_t done = 0;
  for (; done < count && Running(); ++done) {
    const int64_t target = static_cast<int64_t>(ReadVPointerSample(c.targetIn));
    const int64_t source = static_cast<int64_t>(ReadVPointerSample(c.sourceIn));
    int64_t v;
    if (width == 2) {
      // With count 4, the second value has wIn / 65536 = 8192 and wOut / 65536 = 24576, so source
      // 1000 and target 200 give 13107200 >> 15 = 400.
      v = ((wIn / 65536) * source + target * (wOut / 65536)) >> 15;
    } else {
      v = (source * (wIn >> 16) + target * (wOut >> 16)) >> 15;
    }
    WriteVPointerSample(c.out, static_cast<float>(v));
    wOut -= step;
    wIn += step;
  }
  return done;
}

}  // namespace

int64_t CrossfadeIntoSample(SampleInfo* source, SampleInfo* target, int64_t position,
                            int64_t count) {
  if (source == nullptr || target == nullptr || count <= 0) return 0;
  int64_t done = 0;
  {
    // The inner block ends the cursors before the overview's upper level is built from what they
    // wrote.
    Cursors c;
    c.targetIn = CreateVPointerAuto(target, position, 0, __FILE__, __LINE__, 0);
    c.sourceIn = CreateVPointerAuto(source, 0, 0, __FILE__, __LINE__, 0);
    c.out = CreateVPointer(target, position, kWriteMode, target->si_Width, __FILE__, __LINE__, 0);
    if (c.ok()) {
      done = source->si_Width == 4 ? FadeFloat(c, count) : FadeInteger(c, count, source->si_Width);
    }
  }
  if (target->si_Peak != nullptr) BuildUpperPeakLevel(target, 0, 0, 0);
  return done;
}

}  // namespace rx
