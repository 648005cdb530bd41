#pragma once
// The handles of an arrangement object in a lane (trim start and end, the
// fade handles at the top) and its selection mark, an inverted strip along
// the lane's bottom with the handles: inverting twice gives the picture
// back, so a selection toggles without a repaint. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kMinHandleObjectWidth = 20;
inline constexpr int kDefaultHandleWidth = 6;
inline constexpr int kDefaultHandleHeight = 6;

struct ObjectHandles {
  RECT trimStart{-1, -1, -1, -1};
  RECT trimEnd{-1, -1, -1, -1};
  RECT fadeIn{-1, -1, -1, -1};
  RECT fadeOut{-1, -1, -1, -1};
  [[nodiscard]] bool any() const { return trimStart.left >= 0 || trimEnd.left >= 0 || fadeIn.left >= 0 || fadeOut.left >= 0; }
};

// The handles of the object in the lane of `mapping`; none for an object
// less than 20 pixels wide, none at an end outside the section.
[[nodiscard]] ObjectHandles ComputeObjectHandles(const PlayListEntry* object, const ViewMapping* mapping);
// Inverts the object's selection mark in the lane.
// (With the project, in its window's layout.)
void DrawObjectSelection(HDC dc, const PlayListEntry* object, const ViewMapping* mapping,
                         const ProjektInfo* project = nullptr);

}  // namespace rx
