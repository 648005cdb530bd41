/*
 * Converts a client width into a strip count, finds surplus columns and bounds scrolling, without
 * any stored state.
 */
#include "io/mixer/mixer_geometry.h"

#include <algorithm>
#include <cmath>

namespace rx {

int VisibleStripsFor(const StripRoom& r) {
  if (r.noStrips || r.trackWidth <= 0 || r.scale <= 0) return 0;
  // Rounds to nearest: 1000 wide, 200 fixed and 100 per column at scale 0.5 gives 900 / 50 = 18
  // columns.
  int visible = int(std::lround((r.clientWidth - r.scale * r.fixedWidth) / (r.scale * r.trackWidth)));
  if (r.paired) visible *= 2;
  else if (r.trackWidth > 400 && visible > 1) visible = 1;
  if (visible < 0) visible = 0;
  if (visible > r.stripCount) visible = r.stripCount;
  // Runs after the clamp, so 5 paired strips can yield 6.
  if (r.paired && (visible & 1)) ++visible;
  return visible;
}

int SurplusStripColumns(int visible, int stripCount, bool paired, int trackWidth) {
  int limit = std::max(stripCount, 0);
  if (!paired && trackWidth > 400) limit = std::min(limit, 1);
  if (paired) limit += limit & 1;
  const int x = visible - limit;
  if (x <= 0) return 0;
  return paired ? (x + 1) / 2 : x;
}

int LimitFirstStrip(int position, int visible, int stripCount, bool paired) {
  int limit = stripCount - visible;
  if (paired && (limit & 1)) ++limit;
  if (position > limit) position = limit;
  // Tested last, since a view larger than the strip count makes the limit negative.
  if (position < 0) position = 0;
  return position;
}

}  // namespace rx
