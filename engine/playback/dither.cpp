#include "engine/playback/dither.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/framework/fill_context.h"
#include "engine/core/random.h"
#include "platform/base/profile.h"

namespace rx {

float DitherNoiseTable[kDitherNoiseTableSize];

namespace {
std::atomic<float> g_bits{0.5f};
std::atomic<int> g_type{kDitherTriangular};
}  // namespace

DitherSettings GetDitherSettings() {
  DitherSettings s;
  s.bits = g_bits.load(std::memory_order_relaxed);
  s.type = g_type.load(std::memory_order_relaxed);
  return s;
}

void SetDitherSettings(const DitherSettings& settings) {
  // NaN fails both comparisons and becomes 0.
  const float bits = settings.bits > 16.0f ? 16.0f : settings.bits >= 0.0f ? settings.bits : 0.0f;
  g_bits.store(bits, std::memory_order_relaxed);
  g_type.store(settings.type, std::memory_order_relaxed);
}

void SetupDitherNoise() {
  const DitherSettings s = GetDitherSettings();
  if (s.type != kDitherRectangular && s.type != kDitherTriangular) {
    for (float& v : DitherNoiseTable) v = 0.0f;
    return;
  }
  const float a = static_cast<float>(std::pow(2.0L, static_cast<long double>(s.bits)) / 128.0L);
  double sum = 0.0;
  for (float& v : DitherNoiseTable) {
    if (s.type == kDitherRectangular) {
      v = static_cast<float>(Random15() - 16384) * a;
    } else {
      const int32_t r1 = Random15();
      const int32_t r2 = Random15();
      v = static_cast<float>(r1 + r2 - 32768) * a * 0.5f;
    }
    sum += v;
  }
  const float mean = static_cast<float>(sum * 0.0000125);
  for (float& v : DitherNoiseTable) v -= mean;
}

int EngineSampleFormat() { return ProgramProcessesInFloat() ? kEngineFloat : kEngine16; }
void SetEngineSampleFormat(int format) { SetProgramProcessesInFloat(format == kEngineFloat); }
int EngineFrameBytes() { return EngineSampleFormat() == kEngineFloat ? 8 : 4; }

}  // namespace rx
