#pragma once
// The room simulator's response graph: the envelope the room parameters
// lay over the impulse response (a cyan curve) and the response's peaks
// under that envelope (green), over a time axis in seconds and a level
// axis in dB, linear or logarithmic. Drawn into a picture the dialog
// shows in its placeholder's place.
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "effects/convolution/room_sim_engine.h"
#include "platform/ui/win/winapi.h"

namespace rx {
struct ProjektInfo;
}

namespace roomsim {

inline constexpr int kGraphPoints = 2048;
inline constexpr int kTimeDivisions = 8;
inline constexpr int kLevelDivisions = 5;
// The points at the right end that read no taps.
inline constexpr int kUnreadPoints = 10;

// What a drawing depends on; the gain and the dry share change nothing of it.
struct GraphInputs {
  int diffuseDamping = -1, length = -1, firstReflections = -1, levelDisplay = -1;
  const rx::ProjektInfo* response = nullptr;
  bool operator==(const GraphInputs&) const = default;
};
GraphInputs InputsOf(const RoomSimSettings& s, const rx::ProjektInfo* response);

struct RoomSimGraph {
  RECT rect{};  // the plot, in the picture's coordinates
  int rate = 44100;
  HPEN gridPen = nullptr, curvePen = nullptr, peakPen = nullptr;
  HBRUSH plotBrush = nullptr, marginBrush = nullptr;
  bool remembered = false;
  GraphInputs last;
  // Whole drawings made, for the dialog's tests of when it redraws.
  int draws = 0;
};
RoomSimGraph& GetRoomSimGraph();

// Takes the plot rectangle and makes the pens and brushes (margins in the
// dialog's background colour).
void InitRoomSimGraph(const RECT& plot, COLORREF background);
// Deletes every pen and brush made and clears their handles.
void FreeRoomSimGraph();
// True when a graph input differs from the last drawing (always after
// ForgetGraphInputs).
bool GraphInputsChanged(const RoomSimSettings& s, const rx::ProjektInfo* response);
void ForgetGraphInputs();
// Draws the whole graph into `dc` and remembers the inputs. `response` may
// be null: the grid and the envelope alone then.
void DrawRoomSimGraph(HDC dc, rx::ProjektInfo* response, const RoomSimSettings& s);

// The height of a magnitude (|sample| / 32768, or an envelope factor) in
// the plot: dB linear (display 1) or logarithmic (2), held within it.
// Peaks map on the linear scale a little steeper than the curve.
int LevelY(const RECT& plot, int display, double value, bool peak);
// The label of level line 0..5 (top to bottom): "0", the line's level, "dB".
std::string LevelLabel(const RECT& plot, int display, int line);
// The taps each point reads: at least 2048 taps give 2048 points of
// about taps / 2048 each (kept in step with the exact fraction), the last
// ten reading none; fewer taps give one point per tap.
struct PointSpan {
  int64_t first = 0, end = 0;
};
std::vector<PointSpan> PeakSpans(int64_t taps);

}  // namespace roomsim
