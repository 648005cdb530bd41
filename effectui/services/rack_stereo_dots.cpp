#include "effectui/services/rack_stereo_dots.h"

#include <chrono>

#include "effects/compute/goniometer.h"
#include "effects/compute/master_block_feed.h"

namespace rx {

namespace {

constexpr COLORREF kDefaultTrace = 0x0A0AFF;
constexpr COLORREF kDefaultBackground = 0x0A288C;
constexpr int64_t kDrawSpacingMs = 30;
constexpr int32_t kDots = PlaybackLevelFeed::kFrames;

struct ScopeState {
  int32_t colour = -1;
  int32_t xs[kDots] = {}, ys[kDots] = {};
  int32_t dots = 0;
  int64_t lastDrawMs = -1;
  int16_t samples[2 * kDots] = {};
};

ScopeState& Scope() {
  static ScopeState state;
  return state;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void SetRackPhaseScopeColour(int32_t colour) { Scope().colour = colour; }

COLORREF RackPhaseScopeTrace() {
  const int32_t c = Scope().colour;
  return c == -1 ? kDefaultTrace : static_cast<COLORREF>(c) & 0xFFFFFF;
}

COLORREF RackPhaseScopeBackground() {
  const int32_t c = Scope().colour;
  if (c == -1) return kDefaultBackground;
  const uint32_t t = static_cast<uint32_t>(c);
  return static_cast<COLORREF>((((t >> 16) & 0xFF) / 2) << 16 | (((t >> 8) & 0xFF) / 2) << 8 | (t & 0xFF) / 2);
}

void ClearRackPhaseScope() {
  Scope().dots = 0;
  Scope().lastDrawMs = -1;
}

void DrawRackPhaseScope(HDC dc, const RECT* rect) {
  if (dc == nullptr || rect == nullptr) return;
  if (rect->right - rect->left <= 1 || rect->bottom - rect->top <= 1) return;
  ScopeState& s = Scope();
  // Within 30 ms of the last draw a newer block waits in the feed for a
  // later paint rather than being taken and lost.
  const int64_t now = NowMs();
  if (s.lastDrawMs < 0 || now - s.lastDrawMs >= kDrawSpacingMs || now < s.lastDrawMs) {
    bool fresh = false;
    const int32_t frames = ThePlaybackLevelFeed().TakeSamples(s.samples, kDots, &fresh);
    if (fresh) {
      s.lastDrawMs = now;
      const GraphArea area{rect->left, rect->top, rect->right, rect->bottom};
      s.dots = StereoImagePoints(s.samples, frames, area, s.xs, s.ys);
    }
  }
  // The display's face is drawn afresh under every paint, so the dots of
  // the last draw need no erasing: they are set again, on the same face,
  // until a newer block (or a clear) replaces them.
  const COLORREF trace = RackPhaseScopeTrace();
  for (int32_t i = 0; i < s.dots; ++i) SetPixelV(dc, s.xs[i], s.ys[i], trace);
}

void PaintStereoMeter(HDC dc, RECT* inner, void* active) {
  if (active != nullptr && !*static_cast<const bool*>(active)) return;
  DrawRackPhaseScope(dc, inner);
}

void SetStereoMeterColor(COLORREF colour) { SetRackPhaseScopeColour(static_cast<int32_t>(colour & 0xFFFFFF)); }

}  // namespace rx
