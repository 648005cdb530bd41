/*
 * Paints the room response picture from one shared graph state. InitRoomSimGraph supplies the
 * rectangle, pens and brushes, DrawRoomSimGraph does nothing until they exist, and
 * FreeRoomSimGraph gives them back. A drawing first works out how many taps the settings leave of
 * the response, then lays the grid, the envelope and the peaks over one another. It ends by
 * storing the inputs that GraphInputsChanged compares. LevelY and LevelLabel use the same offsets
 * and scales in opposite directions, so a change to one must be made in the other.
 */
#include "effectui/dialogs/roomsim_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/convolution/channel_pairs.h"
#include "effects/convolution/stream_values.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/vpointer_holder.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

using rx::ProjektInfo;

namespace roomsim {

namespace {

// Pixel counts from the plot's top, not fractions of its height. On the linear scale 0 lies at 168
// and 1.0 at 168 - 167 = 1; a peak of 1.0 gives 168 - 170 = -2 and is held at the top edge.
constexpr float kLinearOffset = 168.0f, kLinearScale = 167.0f, kPeakScale = 170.0f;
constexpr float kLogOffset = 283.0f, kLogScale = 38.0f, kLogArgument = 2.5e7f;

// R and T of the response as the engine takes them.
RoomSimSettings Measured(const RoomSimSettings& s, const ProjektInfo* response) {
  RoomSimSettings m = s;
  const rx::SampleInfo* first = response != nullptr ? rx::ListFirstAs<rx::SampleInfo>(&response->pi_Samples) : nullptr;
  const int64_t frames = first != nullptr ? rx::conv::TrackFrames(first) : 0;
  m.responseLength = std::min(frames, rx::conv::kRoomSimMaxResponse);
  // The percentage is held to 1..100, so taps never exceeds responseLength: a length of 50 with
  // 96000 frames taken gives 48000 taps. Without a response both are 0.
  m.taps = static_cast<int64_t>(static_cast<double>(std::clamp(s.length, 1, 100)) *
                                static_cast<double>(m.responseLength) * 0.01);
  return m;
}

// Hundredths of a second; thousandths where the divisions lie closer than
// a hundredth apart, so that no two of them read alike.
std::string TimeText(double seconds, bool fine = false) {
  char text[32];
  // From 1000 seconds on the fraction is cut off: 1234.56 reads 1234.
  if (seconds >= 1000.0) std::snprintf(text, sizeof text, "%d", static_cast<int>(seconds));
  else std::snprintf(text, sizeof text, fine ? "%#.3f" : "%#.2f", seconds);
  return text;
}

void Text(HDC dc, int x, int y, const std::string& t) { ::TextOut(dc, x, y, t.c_str(), static_cast<int>(t.size())); }

// The magnitudes of the first `taps` values of the response's first channel.
std::vector<float> ReadMagnitudes(ProjektInfo* response, int64_t taps) {
  // An empty vector stands for no response, no sample or no data; the drawing then has no points
  // and leaves out peaks and times.
  std::vector<float> out;
  rx::SampleInfo* first = response != nullptr ? rx::ListFirstAs<rx::SampleInfo>(&response->pi_Samples) : nullptr;
  if (first == nullptr || taps <= 0) return out;
  rx::VPointerHolder cursor(first, 0, 0);
  if (cursor.vp == nullptr) return out;
  const int stride = first->si_Channels == 2 ? 2 : 1;
  const float scale = rx::conv::ScaleOf(first) / 32768.0f;
  out.resize(static_cast<size_t>(taps));
  // The loop has no index into the samples, so the walk relies on Read moving cursor.vp on by the
  // stride. The absolute value lets negative swings count as peaks too.
  for (float& v : out) v = std::fabs(rx::conv::Read(cursor.vp, stride) * scale);
  return out;
}

}  // namespace

GraphInputs InputsOf(const RoomSimSettings& s, const ProjektInfo* response) {
  // The values are matched to the fields by position, and the first four are all ints: a changed
  // order in GraphInputs would swap them without an error.
  return GraphInputs{s.diffuseDamping, s.length, s.firstReflections, s.levelDisplay, response};
}

RoomSimGraph& GetRoomSimGraph() {
  // Built at the first call and kept until the program ends. It has no destructor that deletes the
  // pens and brushes; FreeRoomSimGraph has to do that.
  static RoomSimGraph graph;
  return graph;
}

void InitRoomSimGraph(const RECT& plot, COLORREF background) {
  // Releases the objects of an earlier call, so a repeated call with another rectangle or colour
  // leaks nothing.
  FreeRoomSimGraph();
  RoomSimGraph& g = GetRoomSimGraph();
  g.rect = plot;
  g.gridPen = ::CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
  g.curvePen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
  g.peakPen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  g.plotBrush = ::CreateSolidBrush(RGB(0, 0, 0));
  g.marginBrush = ::CreateSolidBrush(background);
}

void FreeRoomSimGraph() {
  RoomSimGraph& g = GetRoomSimGraph();
  // Pens and brushes are all GDI objects, so one loop can delete them through a common handle
  // type. Clearing the handles makes a second call harmless and stops DrawRoomSimGraph at its test
  // of gridPen.
  for (HGDIOBJ* o : {reinterpret_cast<HGDIOBJ*>(&g.gridPen), reinterpret_cast<HGDIOBJ*>(&g.curvePen),
                     reinterpret_cast<HGDIOBJ*>(&g.peakPen), reinterpret_cast<HGDIOBJ*>(&g.plotBrush),
                     reinterpret_cast<HGDIOBJ*>(&g.marginBrush)}) {
    if (*o != nullptr) ::DeleteObject(*o);
    *o = nullptr;
  }
}

bool GraphInputsChanged(const RoomSimSettings& s, const ProjektInfo* response) {
  const RoomSimGraph& g = GetRoomSimGraph();
  // The response is compared by its address; after a change inside the same project,
  // ForgetGraphInputs is what forces a new drawing.
  return !g.remembered || !(g.last == InputsOf(s, response));
}

void ForgetGraphInputs() { GetRoomSimGraph().remembered = false; }

int LevelY(const RECT& plot, int display, double value, bool peak) {
  double y;
  if (display == 2) {
    // The added 1.0 keeps the logarithm finite at 0, which lands at 283 and is held at the bottom
    // if the plot is lower. A value of 0.01 gives log10(250001) * 38 = 205.1, so the point lies
    // about 78 pixels below the top.
    y = plot.top + kLogOffset - std::log10(value * kLogArgument + 1.0) * kLogScale;
  } else {
    y = plot.top + kLinearOffset - value * (peak ? kPeakScale : kLinearScale);
  }
  return static_cast<int>(std::clamp(y, static_cast<double>(plot.top), static_cast<double>(plot.bottom)));
}

std::string LevelLabel(const RECT& plot, int display, int line) {
  if (line <= 0) return "0";
  if (line >= kLevelDivisions) return "dB";
  // The same whole-number division places the grid line in DrawRoomSimGraph, so the label belongs
  // to the height where the line is drawn.
  const int y = plot.top + line * (plot.bottom - plot.top) / kLevelDivisions;
  int level;
  if (display == 2) {
    level = line == 4 ? -80
                      : static_cast<int>(20.0 * std::log10(32768.0 * (std::pow(10.0, (plot.top + kLogOffset - y) / kLogScale) - 1.0) *
                                                     4e-8) -
                                         91.0);
  } else {
    level = static_cast<int>(20.0 * std::log10(32768.0 * (plot.top + kLinearOffset - y) / kLinearScale) - 90.0);
  }
  char text[16];
  // With "%.d" a level of exactly 0 prints no characters, so that line stays without a label.
  std::snprintf(text, sizeof text, level <= -100 ? "%d" : "%.d", level);
  return text;
}

std::vector<PointSpan> PeakSpans(int64_t taps) {
  std::vector<PointSpan> spans;
  if (taps <= 0) return spans;
  if (taps < kGraphPoints) {
    spans.resize(static_cast<size_t>(taps));
    for (int64_t i = 0; i < taps; ++i) spans[static_cast<size_t>(i)] = {i, i + 1};
    return spans;
  }
  spans.resize(kGraphPoints);
  for (int p = 0; p < kGraphPoints; ++p) {
    // One span's end is the next one's start, so no tap between them is skipped or read twice:
    // 5000 taps give 0..2, 2..4, 4..7. The product is taken in 64 bits because point times taps
    // can outgrow an int.
    const int64_t first = static_cast<int64_t>(p) * taps / kGraphPoints;
    const int64_t end = static_cast<int64_t>(p + 1) * taps / kGraphPoints;
    spans[static_cast<size_t>(p)] = p < kGraphPoints - kUnreadPoints ? PointSpan{first, end} : PointSpan{first, first};
  }
  return spans;
}

void DrawRoomSimGraph(HDC dc, ProjektInfo* response, const RoomSimSettings& settings) {
  RoomSimGraph& g = GetRoomSimGraph();
  if (dc == nullptr || g.gridPen == nullptr) return;
  const RECT& r = g.rect;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  // Counted after the early returns, so a call that paints nothing does not count.
  ++g.draws;
  const RoomSimSettings s = Measured(settings, response);
  // The rate divides the tap positions in the time labels, so it must not be 0.
  const int rate = response != nullptr && response->pi_Rate > 0 ? response->pi_Rate : 44100;
  g.rate = rate;
  // The margins (labels) and the plot.
  RECT all{0, 0, r.right + 4, r.bottom + 4};
  ::FillRect(dc, &all, g.marginBrush);
  ::FillRect(dc, &r, g.plotBrush);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  // The old font and pen go back at the end. A pen still selected into a device context cannot be
  // deleted, so FreeRoomSimGraph depends on it.
  HGDIOBJ oldPen = ::SelectObject(dc, g.gridPen);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  // Time grid and level grid.
  for (int i = 0; i <= kTimeDivisions; ++i) {
    // The last line would fall on r.right, which the filled plot does not include, so it moves one
    // pixel in.
    const int x = std::min(r.left + i * width / kTimeDivisions, static_cast<int>(r.right) - 1);
    ::MoveToEx(dc, x, r.top, nullptr);
    ::LineTo(dc, x, r.bottom);
  }
  Text(dc, static_cast<int>(width + 0.66 * r.left), r.top - 16, "s");
  for (int line = 0; line <= kLevelDivisions; ++line) {
    const int y = std::min(r.top + line * height / kLevelDivisions, static_cast<int>(r.bottom) - 1);
    ::MoveToEx(dc, r.left, y, nullptr);
    ::LineTo(dc, r.right, y);
    const std::string label = LevelLabel(r, s.levelDisplay, line);
    if (line == 0) Text(dc, r.left - 14, y, label);
    else if (line == kLevelDivisions) Text(dc, r.left - 20, y - 15, label);
    else Text(dc, r.left - (label.size() <= 2 ? 16 : 22), y - 5, label);
  }
  // The envelope over the plot's width in pixels.
  ::SelectObject(dc, g.curvePen);
  for (int i = 0; i <= kGraphPoints; ++i) {
    // The envelope is asked by pixel column here, not by tap. In a plot 300 wide, points 0 to 6
    // share column 0 and point 7 is the first in column 1.
    const int64_t x = static_cast<int64_t>(i) * width / kGraphPoints;
    const int y = LevelY(r, s.levelDisplay, rx::conv::RoomSimEnvelope(s, width, x), false);
    const int px = std::min(static_cast<int>(r.left + x), static_cast<int>(r.right) - 1);
    if (i == 0) ::MoveToEx(dc, px, y, nullptr);
    else ::LineTo(dc, px, y);
  }
  // The response's peaks under the envelope, and the times above.
  ::SelectObject(dc, g.peakPen);
  ::SetTextColor(dc, RGB(0, 0, 0));
  const std::vector<float> magnitude = ReadMagnitudes(response, s.taps);
  const std::vector<PointSpan> spans = PeakSpans(static_cast<int64_t>(magnitude.size()));
  const bool many = static_cast<int64_t>(magnitude.size()) >= kGraphPoints;
  const int64_t points = static_cast<int64_t>(spans.size());
  int division = 0;
  for (int64_t p = 0; p < points; ++p) {
    float peak = 0.0f;
    // Starting at the span's first tap gives a silent or empty span a valid time as well. Among
    // equal peaks the earliest stays.
    int64_t loudest = spans[static_cast<size_t>(p)].first;
    for (int64_t t = spans[static_cast<size_t>(p)].first; t < spans[static_cast<size_t>(p)].end; ++t) {
      if (magnitude[static_cast<size_t>(t)] > peak) {
        peak = magnitude[static_cast<size_t>(t)];
        loudest = t;
      }
    }
    const float e = rx::conv::RoomSimEnvelope(s, many ? kGraphPoints : points, p);
    const int x = std::min(static_cast<int>(r.left + p * width / points), static_cast<int>(r.right) - 1);
    const int y = LevelY(r, s.levelDisplay, peak * e, true);
    if (p == 0) ::MoveToEx(dc, x, y, nullptr);
    else ::LineTo(dc, x, y);
    // Writes a label at the first point that reaches the division: with 2048 points, division 3
    // comes at point 768, as 768 * 8 = 3 * 2048. Its time is that of the loudest tap in the span,
    // not the exact grid time.
    if (many && division < kTimeDivisions && p * kTimeDivisions >= static_cast<int64_t>(division) * points) {
      const int lx = division * width / kTimeDivisions + r.left / 2 + 10;
      Text(dc, lx, r.top - 16, TimeText(static_cast<double>(loudest) / rate));
      ::MoveToEx(dc, x, y, nullptr);
      ++division;
    }
  }
  if (!many && points > 0) {
    const double duration = static_cast<double>(points) / rate;
    for (int d = 0; d < kTimeDivisions; ++d) {
      const int lx = d == 0 ? r.left : r.left / 2 + d * width / kTimeDivisions + 10;
      // 1000 taps at 44100 Hz last 0.0227 s, so the divisions are 0.0028 s apart and get three
      // decimals.
      Text(dc, lx, r.top - 16, TimeText(duration * d / kTimeDivisions, duration / kTimeDivisions < 0.01));
    }
  }
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldFont);
  g.last = InputsOf(settings, response);
  g.remembered = true;
}

}  // namespace roomsim
