#pragma once
// What the curve window needs of a project's ruler when its top strip shows
// one (x flag 0x20): the hit tests of its markers and grid area and the
// menus they open. The project window's layer installs these at start; the
// curve window only calls them. User-interface thread only.
#include <cstdint>
#include <functional>

#include "platform/ui/win/cwnd.h"

namespace rx {
struct ProjektInfo;
}
using rx::ProjektInfo;

// The stretch of the project's time line the strip shows: client columns
// left .. left + width stand for the positions first .. last, the visible
// x range of the curve window.
struct FreehandRulerSpan {
  int left = 0, width = 0;
  int64_t first = 0, last = 0;
};

struct FreehandRulerHooks {
  // The ruler window of a project (null: the project has none).
  std::function<CWnd*(ProjektInfo* project)> rulerWindow;
  // Marker index + 1 under a point of the ruler window, 0 for none.
  std::function<int(ProjektInfo* project, POINT at)> hitMarker;
  // Whether the point lies in the ruler's grid area.
  std::function<bool(ProjektInfo* project, POINT at)> hitGridArea;
  std::function<void(ProjektInfo* project, CWnd* window, POINT at, int marker)> showMarkerMenu;
  // A named menu of the program at a point of the window.
  std::function<bool(ProjektInfo* project, CWnd* window, POINT at, const char* menu, int flags)> showNamedMenu;
  // A left press in the strip and the drag it starts, the point in the
  // ruler's own rows (the strip's top is the ruler's top); keys are the
  // message's MK_ flags. The press tells whether the ruler took it.
  std::function<int(ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan& span)> press;
  std::function<void(ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan& span)> track;
  std::function<void(ProjektInfo* project, int x, int y, uint32_t keys, const FreehandRulerSpan& span)> release;
  // The ruler element under a point: kRulerMarkerEdge, kRulerRangeEdge or
  // -1 for none.
  std::function<int(ProjektInfo* project, int x, int y, const FreehandRulerSpan& span)> hitTest;
  // Draws the project's time ruler with its markers into the strip of a
  // device context the curve window owns.
  std::function<void(ProjektInfo* project, HDC dc, const RECT& strip, const FreehandRulerSpan& span)> draw;
  // Whether range edges may be dragged (the program's option and the
  // project's own flag); only then does a range edge show the sizing cursor.
  std::function<bool(ProjektInfo* project)> rangeEdgesMovable;
  // A right press in the strip, when installed in place of the ruler
  // window's hit tests: the marker menu over a marker, else the grid
  // menu, at `screen`; `at` is the point in the ruler's own rows (as for
  // `press`). Whether a menu was shown.
  std::function<bool(ProjektInfo* project, POINT at, POINT screen, const FreehandRulerSpan& span)> stripMenu;
  // The project shown in the mixer, when the curve window names none.
  std::function<ProjektInfo*()> mixerProject;
};

void SetFreehandRulerHooks(FreehandRulerHooks hooks);
const FreehandRulerHooks& GetFreehandRulerHooks();

inline constexpr int kRulerMarkerEdge = 0;
inline constexpr int kRulerRangeEdge = 2;

// The menu of the ruler's grid area.
inline constexpr const char* kFreehandGridMenu = "POPUP_GRID";
