/*
 * Gives the effects' graph code a hook that plots its points pixel by pixel, taking the untyped
 * device context as an HDC.
 */
#include "effectui/services/graph_drawing.h"

#include "effects/framework/graph_plot.h"
#include "platform/ui/gdi/gdi.h"

namespace {

void SetPixels(void* deviceContext, const int32_t* xs, const int32_t* ys, int32_t count, uint32_t colour) {
  HDC dc = static_cast<HDC>(deviceContext);
  for (int32_t i = 0; i < count; ++i) SetPixelV(dc, xs[i], ys[i], static_cast<COLORREF>(colour));
}

}  // namespace

void InstallGraphDrawing() { SetGraphPixelsHook(&SetPixels); }
