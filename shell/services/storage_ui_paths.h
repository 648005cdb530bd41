#pragma once
// Fitting paths and combo-box lists to the width of their windows.
// No Qt here.
#include <functional>
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

// Shortens `path` until `width` of it is at most `maxWidth`: the drive part
// (up to the first separator, "/" or "\"), "...", the rest of the path from
// a later separator on and a space, dropping one more folder each round.
// A path that fits is returned unchanged; when even the file name alone does
// not fit, that shortest form is returned.
std::string CompactPath(const std::string& path, int maxWidth,
                        const std::function<int(const std::string&)>& width);

// CompactPath to the client width of the window, measured in the standard
// variable-width font.
void CompactPathToWindow(HWND window, std::string& path);

// Sets the drop-down width of a combo box to its widest item text plus a
// vertical scroll bar and two edges.
void AdjustComboDroppedWidth(HWND combo);

}  // namespace rx
