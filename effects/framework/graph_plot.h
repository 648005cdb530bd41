#pragma once
// Effects compute the points of their graphs; the user interface, which owns
// the drawing layer, installs the hook that sets them on a device context.
// Without a hook nothing is drawn.
#include <cstdint>

// Sets `count` pixels (xs[i], ys[i]) in `colour` (0x00BBGGRR) on the device
// context, with a pen of its own that it releases before returning.
using GraphPixelsHook = void (*)(void* deviceContext, const int32_t* xs, const int32_t* ys, int32_t count,
                                 uint32_t colour);

// User-interface thread, at start.
void SetGraphPixelsHook(GraphPixelsHook hook);
// User-interface thread: false when no hook is installed.
bool PlotGraphPixels(void* deviceContext, const int32_t* xs, const int32_t* ys, int32_t count, uint32_t colour);
