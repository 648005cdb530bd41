#pragma once
// The record of one segment level meter, as the track's mix extension and
// the master mix state keep it. Its behaviour lives with the meters
// (engine/playback/track_meters.h).
#include <cstdint>

namespace rx {

inline constexpr int kMeterSegments = 48;

struct PeakMeterSegment {
  int32_t left, top, right, bottom;
  uint32_t litColour, unlitColour;  // 0x00BBGGRR
  uint32_t state;                   // 0x4 drawn lit, 0x8 drawn unlit
  int32_t threshold;                // level on the 65536 scale
};

struct PeakMeter {
  PeakMeterSegment segments[kMeterSegments];
  int32_t segmentCount;
  int32_t left, width, top, height;
  uint32_t flags;
  int32_t holdThreshold;  // on the 65536 scale
  int32_t peak;           // as fed: 16-bit magnitudes, 32767 and above clip
  int32_t lastTime;       // ms
  double fallFactor;
  int32_t reserved;
  int32_t externalDrawer;
};

}  // namespace rx
