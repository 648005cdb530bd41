#include "effects/dsp/rack_displays.h"

#include <atomic>

namespace {
std::atomic<bool> g_shown[3] = {};
}  // namespace

void SetRackDisplayShown(RackDisplayKind kind, bool shown) {
  if (kind >= kRackBrillianceDisplay && kind <= kRackSpectrumDisplay) g_shown[kind].store(shown);
}
bool IsRackBrillianceDisplayShown() { return g_shown[kRackBrillianceDisplay].load(std::memory_order_relaxed); }
bool IsRackDenoiserDisplayShown() { return g_shown[kRackDenoiserDisplay].load(std::memory_order_relaxed); }
bool IsRackSpectrumDisplayShown() { return g_shown[kRackSpectrumDisplay].load(std::memory_order_relaxed); }
bool IsAnyRackDisplayShown() {
  return IsRackBrillianceDisplayShown() || IsRackDenoiserDisplayShown() || IsRackSpectrumDisplayShown();
}
