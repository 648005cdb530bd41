/*
 * Measures levels by running samples through one value visitor, and turns the figures into a
 * silence threshold or a pair of markers. EstimateSilenceThreshold works on the track's overviews
 * in three passes: a limit for what counts as loud, the outermost loud values, then the quietest
 * block well inside them, whose level sets the threshold in the shared current silence profile.
 * FindQuietInOut reads the samples themselves and rates overlapping windows with MeanAbsLevel
 * before it sets its markers. Object times pass through ObjectMap on the way to source frames and
 * back.
 */
#include "engine/edit/wizard_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/edit/edit_notify.h"
#include "engine/edit/range_walk.h"
#include "engine/edit/silence_profiles.h"
#include "engine/recording/punch_markers.h"

namespace rx {

namespace {

using edit_detail::Channels;
using edit_detail::KernelCursor;

// Calls visit(value on the 16-bit scale) for each value of [from, to).
template <class Visit>
bool EachValue(SampleInfo* s, int64_t from, int64_t to, Visit visit) {
  // The span is cut to the values the sample has, so a start below 0 or an end past the size is
  // accepted. False means that visit never ran, which lets the mean functions return 0 early.
  if (s == nullptr) return false;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, s->si_Size);
  if (from >= to) return false;
  KernelCursor cursor(s, from, to, 0, 0, 0, 0);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return false;
  for (int64_t i = from; i < to; ++i) visit(ReadVPointerSample16(vp));
  return true;
}

// Object positions: arrangement time to source frames and back.
struct ObjectMap {
  double stretch = 1.0;
  int64_t offset = 0, start = 0;
  explicit ObjectMap(const PlayListEntry* o) {
    if (o == nullptr) return;
    // ToArrangement divides by the stretch, so a value of 0 or below is read as 1.
    stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
    offset = o->ple_SourceOffset;
    start = o->ple_StartZeit;
  }
  // The offset counts frames before stretching, so it is added first and the sum is scaled. With
  // start 1000, offset 500 and stretch 2, time 1200 gives (200 + 500) * 2 = 1400, and
  // ToArrangement(1400) gives 700 - 500 + 1000 = 1200. Both casts drop fractions, so other values
  // can return a frame off.
  int64_t ToSource(int64_t at) const { return static_cast<int64_t>(static_cast<double>(at - start + offset) * stretch); }
  int64_t ToArrangement(int64_t source) const {
    return static_cast<int64_t>(static_cast<double>(source) / stretch) - offset + start;
  }
};

// A marker of the pause detection at the position: one already there is
// taken over (its kind cleared), else a new one is made.
void SetQuietMarker(ProjektInfo* target, int64_t at, const char* name) {
  MarkerListEntry* m = nullptr;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&target->pi_Markers[0]); e; e = ListNextAs(e)) {
    if (e->ml_Position == at) {
      m = e;
      m->ml_TypeBits = 0;
      SetMarkerName(m, name);
      break;
    }
  }
  if (m == nullptr) m = NewCursorEntry(target, at, name, 0);
  if (m == nullptr) return;
  m->ml_State |= kMarkerStatePauseDetection;
  m->ml_Number = kQuietMarkerNumber;
}

}  // namespace

float MeanAbsLevel(SampleInfo* sample, int64_t from, int64_t to) {
  double sum = 0.0;
  int64_t n = 0;
  if (!EachValue(sample, from, to, [&](float v) {
        sum += std::fabs(v);
        ++n;
      })) {
    return 0.0f;
  }
  // Divides by the values visited, not by to - from: a span of -10 to 10 averages ten values, so
  // the part cut off does not lower the mean.
  return n > 0 ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

int32_t PeakLevel(SampleInfo* sample, int64_t from, int64_t to) {
  if (sample == nullptr || (sample->si_Width != 1 && sample->si_Width != 2 && sample->si_Width != 4)) return 0;
  float peak = 0.0f;
  EachValue(sample, from, to, [&](float v) { peak = std::max(peak, std::fabs(v)); });
  // The fraction is dropped, so a peak of 0.9 returns 0. A span that cannot be read leaves the
  // peak at 0.
  return static_cast<int32_t>(peak);
}

// Signs cancel here: 300 and -100 give 100, where MeanAbsLevel gives 200. What remains is the
// constant offset of the material.
float MeanLevel(SampleInfo* sample, int64_t from, int64_t to) {
  double sum = 0.0;
  int64_t n = 0;
  if (!EachValue(sample, from, to, [&](float v) {
        sum += v;
        ++n;
      })) {
    return 0.0f;
  }
  return n > 0 ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

int EstimateSilenceThreshold(ProjektInfo* wave, ProjektInfo*, const PlayListEntry* object, double thresholdDb) {
  SampleInfo* s = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (s == nullptr || s->si_Peak == nullptr || s->si_Peak->si_Size == 0) return 1;
  SampleInfo* overview = s->si_Peak;
  const int ch = Channels(s);
  double level = std::pow(10.0, thresholdDb * 0.05) * 32767.0;
  int64_t d = 0, e = wave->pi_Length;
  if (object != nullptr) {
    const ObjectMap map(object);
    d = static_cast<int64_t>(static_cast<double>(object->ple_SourceOffset) * map.stretch);
    e = static_cast<int64_t>(static_cast<double>(object->ple_SourceEnd) * map.stretch);
  }

  // The second overview level gives a first idea of the loud part: half
  // the first level that reaches the threshold.
  SampleInfo* upper = overview->si_Peak;
  if (upper != nullptr && upper->si_Size > 0) {
    // One value of this level stands for 16384 interleaved values, so 8192 frames in stereo. Two
    // values are left out at each end of the span.
    const int64_t g = 16384 / ch;
    float top = 0.0f;
    const int64_t first = d / g + 2;
    const int64_t last = std::min(e / g - 2, upper->si_Size);
    if (first < last) {
      KernelCursor cursor(upper, first, last, 0, 0, 0, 0);
      for (int64_t i = first; i < last && cursor.get() != nullptr && top < level; ++i) {
        top = std::max(top, std::fabs(ReadVPointerSample16(cursor.get())));
      }
    }
    // At -40 dB the level is 327.67. A first hit of 500 lowers it to 250, while a hit of 1000
    // leaves it alone. When nothing reaches it, half the loudest value is taken, so quiet
    // recordings still have a loud part.
    if (top * 0.5 < level) level = top * 0.5;
  } else {
    level = 0.0;  // the first and the last value count as loud
  }

  // First and last loud overview value of the span.
  const int64_t lo = std::max<int64_t>(d * ch / 128, 0);
  const int64_t hi = std::min(e * ch / 128, overview->si_Size);
  if (lo >= hi) return 1;
  std::vector<float> values;
  values.reserve(static_cast<size_t>(hi - lo));
  EachValue(overview, lo, hi, [&](float v) { values.push_back(std::fabs(v)); });
  const auto loud = [&](float v) { return v >= level; };
  const auto firstLoud = std::find_if(values.begin(), values.end(), loud);
  const auto lastLoud = std::find_if(values.rbegin(), values.rend(), loud);
  if (firstLoud == values.end()) return 1;
  const int64_t margin = 441000 * ch / 128;
  const int64_t innerStart = lo + (firstLoud - values.begin()) + margin;
  // The reverse iterator is turned into a forward index: with ten values and the last loud one at
  // 7, rend - lastLoud is 8, less 1 gives 7.
  const int64_t innerEnd = lo + (values.rend() - lastLoud - 1) - margin;
  const auto outside = [&](int64_t i) { return i < 0 || i >= overview->si_Size; };
  // The margin is 441000 frames, 6890 overview values in stereo. If either inner border leaves the
  // overview, the profile keeps its old threshold.
  if (outside(innerStart) || outside(innerEnd)) return 1;

  // The quietest block of 200 values inside, by its loudest value.
  float quietest = 32768.0f;
  if (innerStart <= innerEnd) {
    for (int64_t b = innerStart; b <= innerEnd; b += 200) {
      float top = 0.0f;
      // innerEnd is itself part of the search, hence the + 1; the last block may hold fewer than
      // 200 values.
      EachValue(overview, b, std::min(b + 200, innerEnd + 1), [&](float v) { top = std::max(top, std::fabs(v)); });
      quietest = std::min(quietest, top);
    }
    quietest = std::max(quietest, 1.0f);
  }
  SilenceProfile& profile = CurrentSilenceProfile();
  // A quietest value of 328 with a factor of 2 gives about -33.97 dB. After the bounds are applied
  // the cast cuts toward zero, so -33 is stored.
  double db = 20.0 * std::log10(quietest * profile.levelFactor / 32767.0);
  db = std::max<double>(db, profile.lowestThresholdDb);
  db = std::min<double>(db, profile.highestThresholdDb);
  profile.thresholdDb = static_cast<int>(db);
  return 1;
}

int64_t FindQuietInOut(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object, int64_t from,
                       int64_t to, float* minLevel) {
  SampleInfo* s = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (s == nullptr) return -1;
  const ObjectMap map(object);
  const int64_t a = object != nullptr ? map.ToSource(from) : from;
  const int64_t b = object != nullptr ? map.ToSource(to) : to;
  if (b <= a) return -1;
  // Only windows that lie wholly inside the span.
  const int64_t span = b - a;
  // A span of 44100 frames gives (44100 - 22050) / 11025 + 1 = 3 windows, the last ending exactly
  // at the span's end.
  const int64_t windows = span >= kQuietWindowFrames ? (span - kQuietWindowFrames) / kQuietWindowStep + 1 : 0;
  if (windows == 0) return -1;
  const int ch = Channels(s);
  std::vector<float> level(static_cast<size_t>(windows));
  float m = 32767.0f;
  for (int64_t k = 0; k < windows; ++k) {
    const int64_t w = a + k * kQuietWindowStep;
    level[static_cast<size_t>(k)] = MeanAbsLevel(s, w * ch, (w + kQuietWindowFrames) * ch);
    m = std::min(m, level[static_cast<size_t>(k)]);
  }
  // Written before the marker search, so it is set even if that search finds nothing; the earlier
  // returns leave it untouched.
  if (minLevel != nullptr) *minLevel = m;
  ProjektInfo* target = arrangement != nullptr ? arrangement : wave;
  const auto at = [&](int64_t k) {
    const int64_t source = a + k * kQuietWindowStep;
    return object != nullptr ? map.ToArrangement(source) : source;
  };
  int64_t in = -1, out = -1;
  // With a minimum of 100 the start accepts windows up to 120 and the end only up to 110. Whatever
  // passes the end's test passes this one too, so "TI" never lies after "TO".
  for (int64_t k = 0; k < windows && in < 0; ++k) {
    if (level[static_cast<size_t>(k)] <= 1.2f * m) in = k;
  }
  for (int64_t k = windows - 1; k >= 0 && out < 0; --k) {
    if (level[static_cast<size_t>(k)] <= 1.1f * m) out = k;
  }
  if (in < 0 || out < 0) return -1;
  SetQuietMarker(target, at(in), "TI");
  SetQuietMarker(target, at(out), "TO");
  NotifyMarkersChanged(target, nullptr, 1);
  return at(out);
}

}  // namespace rx
