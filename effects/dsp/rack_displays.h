#pragma once
// What the effect rack shows, for the engines' display and meter feeds. The
// rack sets the marks on the user-interface thread; the engines read them
// on the audio thread, so they are plain atomics rather than the rack's
// lock.
#include <cstdint>

enum RackDisplayKind : int32_t { kRackBrillianceDisplay = 0, kRackDenoiserDisplay, kRackSpectrumDisplay };

void SetRackDisplayShown(RackDisplayKind kind, bool shown);
bool IsRackBrillianceDisplayShown();
bool IsRackDenoiserDisplayShown();
bool IsRackSpectrumDisplayShown();
bool IsAnyRackDisplayShown();

// A meter of the rack that an engine posts spectrum peaks to. Called on the
// audio thread: must neither block nor allocate.
class RackMeterTarget {
 public:
  virtual ~RackMeterTarget() = default;
  virtual void PostMeterValue(float value, uint32_t flags) = 0;
};

// Meter flags of the spectrum feeds: the output meter, and the second
// meter that also shows the output while the FFT filter is off.
inline constexpr uint32_t kSpectrumOutputMeter = 0x50;
inline constexpr uint32_t kSpectrumSecondMeter = 0x30;
// The feeds reach the displays once in so many blocks.
inline constexpr int32_t kRackDisplayEveryBlocks = 4;
// A spectrum's peak magnitude on the meters' scale.
inline constexpr float kSpectrumMeterScale = 517.7551f;
