#pragma once
// A 32-bit top-down DIB section, whose pixels a drawing fills row by row in
// memory before it goes over in one blit. User-interface thread.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

// width x height pixels 0x00RRGGBB, row 0 at the top; the caller deletes
// the bitmap. Null (and *pixels null) when it cannot be made.
HBITMAP CreateTopDownSection32(HDC dc, int width, int height, uint32_t** pixels);

}  // namespace rx
