// The entries of the shell's hook tables that the export and the meters
// call: without the shell each answers as a program without windows, with
// a handler installed it is called once with the caller's values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/meter_records.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"
#include "engine/project/project_shell.h"
#include "engine/project/view_options.h"
#include "engine/recording/record_meters.h"

namespace rx {
namespace {

TEST(ShellHookEntries, TheVideoProgramIsToldOnlyWhereTheShellInstalledIt) {
  const auto kept = GetShellHooks().openVideoProgram;
  GetShellHooks().openVideoProgram = nullptr;
  EXPECT_EQ(OpenVideoProgramWith("/discs/one.WX"), -1) << "none told";
  std::vector<std::string> told;
  GetShellHooks().openVideoProgram = [&](const std::string& disc) {
    told.push_back(disc);
    return 2;
  };
  EXPECT_EQ(OpenVideoProgramWith("/discs/one.WX"), 2);
  EXPECT_EQ(told, std::vector<std::string>{"/discs/one.WX"});
  GetShellHooks().openVideoProgram = kept;
}

TEST(ShellHookEntries, MeterSegmentsArePaintedThroughTheInstalledPainterOnly) {
  const MeterPaintHooks kept = GetMeterPaintHooks();
  GetMeterPaintHooks() = MeterPaintHooks{};
  int window = 0;
  ProjektInfo project{};
  project.pi_Window = &window;
  project.pi_ViewOptionSet = 0;
  ASSERT_NE(ProjectViewOptions(&project) & kViewMeters, 0u);
  PeakMeter m{};
  LayoutPeakMeter(nullptr, &m, 0, 0, 480, 10, kMeterShown);
  const HDC dc = reinterpret_cast<HDC>(uintptr_t{0x40});
  // Without a painter the segments only keep their drawn-state bits.
  DrawPeakMeter(&m, &project, dc);
  EXPECT_NE(m.segments[0].state & (kSegmentDrawnLit | kSegmentDrawnUnlit), 0u);

  struct Painted {
    HDC dc;
    int32_t left, top, right, bottom;
    COLORREF colour;
  };
  std::vector<Painted> painted;
  GetMeterPaintHooks().paintSegment = [&](HDC d, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c) {
    painted.push_back({d, l, t, r, b, c});
  };
  DrawPeakMeter(&m, &project, dc);
  ASSERT_EQ(painted.size(), static_cast<size_t>(kMeterSegments)) << "each segment once";
  for (int i = 0; i < kMeterSegments; ++i) {
    SCOPED_TRACE(i);
    const PeakMeterSegment& s = m.segments[i];
    const bool lit = (s.state & kSegmentDrawnLit) != 0;
    EXPECT_EQ(painted[i].dc, dc);
    EXPECT_EQ(painted[i].left, s.left);
    EXPECT_EQ(painted[i].top, s.top);
    EXPECT_EQ(painted[i].right, s.right);
    EXPECT_EQ(painted[i].bottom, s.bottom);
    EXPECT_EQ(painted[i].colour, lit ? s.litColour : s.unlitColour);
  }
  GetMeterPaintHooks() = kept;
}

}  // namespace
}  // namespace rx
