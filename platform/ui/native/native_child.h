#pragma once
// X11 windows inside our own windows, for code that draws into a window of
// its own through its own display connection (a plug-in's editor). The
// handle such code gets is the X11 window id.
//
// User-interface thread only.
#include <cstdint>

#include "platform/ui/win/winapi.h"

namespace rx::ui {

// An X11 window of `width` x `height` at the client origin of `host`,
// mapped and flushed so that another connection may use it at once. Under a
// screen of X11 windows it is a child of the host's top-level window; under
// the offscreen platform with an X display at hand, a child of the root
// placed where the host would be. 0 when there is no X display.
[[nodiscard]] uintptr_t CreateNativeChild(HWND host, int width, int height);
// Moves the window to the client origin of `host` with the new size.
void PlaceNativeChild(uintptr_t window, HWND host, int width, int height);
void DestroyNativeChild(uintptr_t window);
// The window's size as the X server has it; false for no such window.
[[nodiscard]] bool NativeChildSize(uintptr_t window, int* width, int* height);

}  // namespace rx::ui
