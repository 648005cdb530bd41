#pragma once
// Scrolling the console's strips: the scroll row below the strip area (the
// left button 503, the bar 502, the right button 504), shown while some
// strips but not all are in view, and the console's width, which holds
// whole columns of strips (a strip, or a pair in the paired layout)
// between the head and the master and tail panels.
//
// User-interface thread only.

namespace rx {

struct ProjectMixer;
struct ProjektInfo;

inline constexpr int kScrollBarId = 502, kScrollLeftId = 503, kScrollRightId = 504;

// Adds the scroll row to the strip area (track 0xffff).
void BuildMixerScrollControls(ProjectMixer* mixer);
// The row is drawn only while some strips are out of view.
void ShowMixerScrollControls(ProjectMixer* mixer);
// The console's client area became `clientWidth` pixels wide, the console
// drawn at `scale` (the zoom): as many whole columns as fit at that scale
// are shown, never more than there are strips; the strip area, the scroll
// row and the panels right of it follow. The console's new width in skin
// pixels (unscaled); the frame itself is left to the caller.
int FitMixerToWidth(ProjectMixer* mixer, int clientWidth, double scale = 1.0);
// A view with room for more strips than there are (a new console's eight
// columns' worth, strips taken away) gives up the columns none fills: the
// visible count, the strip area, the scroll row and the console lose them,
// the master and tail move left, an open frame narrows with it. The scroll
// row shows only while some strips are out of view. The columns removed.
int AdjustVisibleStrips(ProjectMixer* mixer);
// The strip area `dx` skin pixels wider (or narrower): the scroll row
// stretches with it, the panels right of it (master, spare, tail) move
// along and the console's width changes by as much. The one way the strip
// area changes its width (the user's resize, the strips hidden or shown);
// the frame is left to the caller.
void WidenMixerStripArea(ProjectMixer* mixer, int dx);

}  // namespace rx
