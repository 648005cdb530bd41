/*
 * Holds one atomic drawing hook and passes plot requests to it.
 */
#include "effects/framework/graph_plot.h"

#include <atomic>

namespace {
std::atomic<GraphPixelsHook> g_pixels{nullptr};
}  // namespace

void SetGraphPixelsHook(GraphPixelsHook hook) { g_pixels.store(hook); }

bool PlotGraphPixels(void* deviceContext, const int32_t* xs, const int32_t* ys, int32_t count, uint32_t colour) {
  // Loaded once, so the null test and the call see the same pointer.
  const GraphPixelsHook hook = g_pixels.load();
  if (hook == nullptr) return false;
  hook(deviceContext, xs, ys, count, colour);
  return true;
}
