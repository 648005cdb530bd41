#pragma once
// The owner-drawn 3-D button face of the colour dialogs and the
// accelerator editor, in the system colours. User-interface thread.
#include "platform/ui/gdi/gdi.h"

namespace rx {

// A frame in the window-frame colour with open corners, the inside in the
// face colour (-1: the system button face), raised or pressed edges, and
// the text centred on one line (none for null).
void Draw3DButtonFace(HDC dc, const RECT& rect, bool pressed, COLORREF face, const char* text);

}  // namespace rx
