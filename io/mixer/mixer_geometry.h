#pragma once
// How many channel strips a mixer window of a given client width shows, as
// the resizing of a zoomed mixer computes it. Pure; any thread.

namespace rx {

struct StripRoom {
  int clientWidth = 0;
  double scale = 1.0;      // the window's scale (1.0 unzoomed)
  int fixedWidth = 0;      // head + tail (+ master while it is shown)
  int trackWidth = 0;      // one column: a strip, or a pair in the paired layout
  bool paired = true;
  int stripCount = 0;      // strips the project has
  bool noStrips = false;   // the project shows none
};

// The visible strip count: the room rounded to whole columns (pairs count
// twice), limited to the strips there are and, paired, made even.
[[nodiscard]] int VisibleStripsFor(const StripRoom& room);

// The whole columns a view of `visible` strips holds beyond those its
// strips fill: the strip count is the limit (1 in the single layout with
// columns wider than 400), in the paired layout rounded up to whole pairs,
// so that a last strip without partner keeps its column. 0 when the view
// holds no more than that.
[[nodiscard]] int SurplusStripColumns(int visible, int stripCount, bool paired, int trackWidth);

// The first strip after scrolling to `position`: at most strip count -
// visible (one more when that is odd in the paired layout), at least 0.
[[nodiscard]] int LimitFirstStrip(int position, int visible, int stripCount, bool paired);

}  // namespace rx
