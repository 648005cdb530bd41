// Direct access to a DC's pixels for callers that blend many of them.
#include <QRegion>

#include "platform/ui/gdi/gdi_internal.h"

using namespace rx::ui::gdi::detail;

namespace rx::ui::gdi {

// Hands the visitor one run per row of each visible rectangle, as offsets from (x, y) and a
// pointer to the run's first pixel. True means the target was usable, even when clipping left
// nothing to visit.
bool VisitDeviceRuns(HDC dc, int x, int y, int width, int height, DeviceRunVisitor visit, void* context) {
  if (!visit || width <= 0 || height <= 0) return false;
  Target t = Begin(dc);
  if (!t.img || t.mono || t.img->depth() != 32) {
    Finish(t);
    return false;
  }
  const QRect area = QRect(x, y, width, height).translated(t.offset);
  for (const QRect& r : t.clip.intersected(area)) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
      visit(context, py - area.top(), r.left() - area.left(), row + r.left(), r.width());
    }
  }
  Finish(t);
  return true;
}

}  // namespace rx::ui::gdi
