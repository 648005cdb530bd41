#include "engine/services/edit_peaklevel.h"

#include <algorithm>
#include <cmath>

#include "engine/edit/range_walk.h"
#include "engine/project/overview.h"

namespace rx {
namespace {

using edit_detail::KernelCursor;

constexpr uint32_t kTrackNotMeasured = 0x20;  // si_Flags2

struct Peaks {
  float value[2] = {0.0f, 0.0f};  // per channel of a stereo track, [0] for mono
  void Add(int c, float v) { value[c] = std::max(value[c], std::fabs(v)); }
};

// Which channels of a frame count: both, or the one of the channel mode.
struct Channels {
  int count = 1;      // values per frame
  bool take[2] = {true, true};
};

Channels ChannelsOf(const SampleInfo* s, int32_t mode) {
  Channels c;
  c.count = s->si_Channels == 2 ? 2 : 1;
  if (c.count == 2 && (mode & 3) == kChannelModeRight) c.take[0] = false;
  if (c.count == 2 && (mode & 3) == kChannelModeLeft) c.take[1] = false;
  return c;
}

// The values of frames [first, last) of a track, or of the overview
// blocks [first, last) of its overview: one value per channel each.
void ReadPeaks(SampleInfo* from, const Channels& ch, int64_t first, int64_t last, int textId, Peaks* out) {
  if (first >= last) return;
  KernelCursor cursor(from, first * ch.count, last * ch.count, 0, textId, 0, 0);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return;
  for (int64_t k = first; k < last; ++k) {
    for (int c = 0; c < ch.count; ++c) {
      const float v = ReadVPointerSample(vp);
      if (ch.take[c]) out->Add(c, v);
    }
  }
}

bool OverviewUsable(const ProjektInfo* project, const SampleInfo* s, const Channels& ch, int64_t frames) {
  if (project != nullptr && (project->pi_Flags & kPiOverviewInvalid)) return false;
  const SampleInfo* overview = s->si_Peak;
  return overview != nullptr && overview->si_Size >= (frames / kOverviewBlock) * ch.count;
}

// The frames of a sample, the range clamped to them.
bool ClampRange(const SampleInfo* s, int64_t* start, int64_t* end) {
  const int64_t frames = s->si_Size / (s->si_Channels == 2 ? 2 : 1);
  *start = std::max<int64_t>(*start, 0);
  *end = std::min(*end, frames);
  return *start < *end;
}

Peaks Measure(ProjektInfo* project, SampleInfo* s, int64_t start, int64_t end, const Channels& ch) {
  Peaks p;
  const int64_t frames = s->si_Size / ch.count;
  if (end - start <= kDirectPeakFrames || !OverviewUsable(project, s, ch, frames)) {
    ReadPeaks(s, ch, start, end, 0, &p);
    return p;
  }
  // The head up to the first whole block and the tail after the last one
  // are read; the whole blocks in between come from the overview.
  const int64_t firstBlock = (start + kOverviewBlock - 1) / kOverviewBlock;
  const int64_t lastBlock = end / kOverviewBlock;
  ReadPeaks(s, ch, start, firstBlock * kOverviewBlock, 0, &p);
  ReadPeaks(s->si_Peak, ch, firstBlock, lastBlock, kSearchMaximumTextId, &p);
  ReadPeaks(s, ch, lastBlock * kOverviewBlock, end, 0, &p);
  return p;
}

double Scaled(const SampleInfo* s, float peak, int normalised) {
  if (s->si_Width == 4) return normalised ? peak : peak * 8388608.0;
  if (!normalised) return peak;
  return s->si_Width == 1 ? peak / 128.0 : peak / 32768.0;
}

}  // namespace

double MeasurePeakLevel(ProjektInfo* project, SampleInfo* sample, int64_t start, int64_t end, int32_t channelMode,
                        int normalised) {
  if (sample == nullptr || (sample->si_Flags2 & kTrackNotMeasured)) return 0.0;
  if (!ClampRange(sample, &start, &end)) return 0.0;
  const Channels ch = ChannelsOf(sample, channelMode);
  const Peaks p = Measure(project, sample, start, end, ch);
  return Scaled(sample, std::max(p.value[0], p.value[1]), normalised);
}

bool MeasureStereoPeakLevels(ProjektInfo* project, SampleInfo* sample, int64_t start, int64_t end, double* left,
                             double* right, int normalised) {
  if (left != nullptr) *left = 0.0;
  if (right != nullptr) *right = 0.0;
  if (sample == nullptr || sample->si_Channels != 2 || left == nullptr || right == nullptr) return false;
  if (sample->si_Flags2 & kTrackNotMeasured) return false;
  if (!ClampRange(sample, &start, &end)) return false;
  const Peaks p = Measure(project, sample, start, end, ChannelsOf(sample, 0));
  *left = Scaled(sample, p.value[0], normalised);
  *right = Scaled(sample, p.value[1], normalised);
  return true;
}

}  // namespace rx
