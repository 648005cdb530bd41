/*
 * Holds the state of the two recording level meters and decides which segments light up and what
 * the level verdict says. LayoutRecordMeter has to come first, since it fills in the segment
 * thresholds that RecordSegmentDueLit compares with the peak and the hold. After that
 * UpdateRecordMeterLevels feeds both meters from one unit's peaks, and ResetRecordMeterLevel
 * zeroes a single meter. The verdict functions stand apart and work from a level and the previous
 * verdict.
 */
#include "engine/recording/record_meters.h"

#include <algorithm>
#include <cmath>

#include "engine/playback/track_meters.h"
#include "engine/recording/record_units.h"

namespace rx {
namespace {

PeakMeter g_meters[2];

// Byte order is 0x00BBGGRR, so 0x0000FF is red and 0x0080FF is orange.
constexpr uint32_t kGreen = 0x00FF00, kYellow = 0x00FFFF, kOrange = 0x0080FF, kRed = 0x0000FF;
constexpr uint32_t kDark = 0x404040, kGrey = 0x808080;
// Powers of ten below full scale of segments 1 to 17.
constexpr double kDepth[18] = {0,   3.5, 3.0, 2.75, 2.5, 2.25, 2.0,  1.75, 1.5,
                               1.25, 1.0, 0.75, 0.5, 0.4, 0.3, 0.225, 0.15, 0.075};

}  // namespace

PeakMeter* RecordMeter(int index) { return index == 0 || index == 1 ? &g_meters[index] : nullptr; }

int32_t RecordMeterThreshold(int segment) {
  if (segment <= 0) return 0;
  if (segment == 18) return 32760;
  if (segment >= 19) return 32767;
  // Segment 10 has depth 1.0 and gives 3276; segment 12 has 0.5 and gives 10362. The returns above
  // keep the index within 1 to 17.
  return static_cast<int32_t>(32768.0 / std::pow(10.0, kDepth[segment]));
}

void LayoutRecordMeter(PeakMeter* m, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t flags) {
  if (!m) return;
  m->left = left;
  m->width = width;
  m->top = top;
  m->height = height;
  m->flags = flags;
  m->segmentCount = kRecordMeterSegments;
  m->externalDrawer = 0;
  const int32_t step = height / kRecordMeterSegments + 1;
  for (int i = 0; i < kRecordMeterSegments; ++i) {
    PeakMeterSegment& s = m->segments[i];
    // Segment 0 lies lowest. With height 200 the step is 11, so segment 19 starts at top - 3 and
    // segment 0 at top + 206.
    s.top = top - 3 + (kRecordMeterSegments - 1 - i) * step;
    s.bottom = s.top + step - 1;
    s.left = left + 1;
    s.right = left + width - 1;
    s.threshold = RecordMeterThreshold(i);
    s.state = 0;
    if (i <= 10) {
      s.litColour = kGreen;
      s.unlitColour = kDark;
    } else if (i <= 17) {
      s.litColour = kYellow;
      s.unlitColour = kGrey;
    } else {
      s.litColour = i == 18 ? kOrange : kRed;
      s.unlitColour = kDark;
    }
  }
}

// Segment 0 has threshold 0, so a peak of 0 lights it, and so does a cleared hold.
bool RecordSegmentDueLit(const PeakMeter* m, int segment) {
  const int32_t t = m->segments[segment].threshold;
  return m->peak >= t || t == m->holdThreshold;
}

void UpdateRecordMeterLevels(const RecordUnit* unit, int32_t time) {
  const int32_t peaks[2] = {unit ? unit->peakLeft.load() : 0, unit ? unit->peakRight.load() : 0};
  for (int i = 0; i < 2; ++i) {
    PeakMeter* m = &g_meters[i];
    // The ballistics are the track meters'; the hold is raised on this
    // meter's own 16-bit thresholds.
    const int32_t hold = m->holdThreshold;
    PeakMeterUpdate(m, peaks[i], time);
    m->holdThreshold = hold;
    RaisePeakMeterHold(m, peaks[i]);
  }
}

void ResetRecordMeterLevel(PeakMeter* m, bool clearHold, int bufferBytes) {
  if (!m) return;
  // 1024 bytes give 0.8, 2048 give 0.64 and 0 gives 1.
  m->fallFactor = std::pow(0.8, bufferBytes / 1024.0);
  if (clearHold) m->holdThreshold = 0;
  m->peak = 0;
}

// A level of 700 stays optimal after an optimal verdict but is too low after any other. The upper
// limit has no such margin.
int RecordLevelVerdict(int32_t level, int last) {
  if (level > 29000) return kVerdictTooHigh;
  if (level > 1000 || (level > 500 && last == kVerdictOptimal)) return kVerdictOptimal;
  return kVerdictTooLow;
}

// Any other value, kVerdictNone included, gets the too-low text.
int RecordVerdictText(int verdict) {
  return verdict == kVerdictTooHigh ? kTextLevelTooHigh : verdict == kVerdictOptimal ? kTextLevelOptimal : kTextLevelTooLow;
}

uint32_t RecordVerdictColour(int verdict) {
  return verdict == kVerdictTooHigh ? 0xDCDCF0 : verdict == kVerdictOptimal ? 0xDCF0DC : 0xDCDCDC;
}

}  // namespace rx
