#pragma once
// Reads back an edit's level bar as the user sees it. Needs the window
// layer (a WindowTest).
#include "guikit/controls/edit.h"
#include "platform/ui/testing/harness.h"

namespace rx::guikit_test {

// The bar's length in pixels: the run of the bar colour from the left end
// of the level area under the client, after pending paints.
inline int LevelBarLength(const CQV_Edit& edit, COLORREF bar) {
  ui::testing::Pump();
  RECT window{}, inner{};
  edit.GetWindowRect(&window);
  edit.GetClientRect(&inner);
  edit.ClientToScreen(&inner);
  const QImage shot = ui::testing::Snapshot(edit.GetSafeHwnd());
  const int left = inner.left - window.left, row = inner.bottom - window.top;
  int n = 0;
  while (left + n < shot.width() && ui::testing::PixelAt(shot, left + n, row) == bar) ++n;
  return n;
}

}  // namespace rx::guikit_test
