// The analyser windows and their group's one window list: what the
// services open is what the group's operations find, store, reopen and
// close, for the playback group and for the record group the record window
// opens; a recorded block moves the record group's meter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "effects/compute/playback_visualisation.h"
#include "effectui/analysers/visu_dlg.h"
#include "effectui/services/visualisation_opening.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"
#include "engine/recording/record_units.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

VisuSettings g_play[kPlaybackVisSlots];
VisuSettings g_rec[kRecordVisSlots];
VisuSettings* Slot(int group, int number) { return group == 1 ? &g_play[number - 1] : &g_rec[number - 1]; }

struct Slots {
  Slots() {
    for (VisuSettings& s : g_play) s = VisuSettings{};
    for (VisuSettings& s : g_rec) s = VisuSettings{};
    SetVisuSlotAccess(&Slot);
  }
  ~Slots() {
    CloseVisualisationWindows();
    CloseRecordVisualisation();
    SetVisuSlotAccess(nullptr);
  }
};

VisuSettings Defaults(int32_t kind) {
  VisuSettings s;
  EXPECT_TRUE(SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
  return s;
}

TEST(VisuWindowList, WindowsTheServicesOpenAreTheGroupsOwn) {
  Slots slots;
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  VisuWindowList& group = PlaybackVisuGroup();
  ASSERT_EQ(group.WindowCount(), 1);
  auto* first = dynamic_cast<VisuWindow*>(group.WindowByNumber(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<CWnd*>(first->Dialog()), FindVisualisationDialog(0, 0));
  EXPECT_EQ(first->Number(), 1);
  // A window opened beside it is the group's second, and the more recent.
  VisuWindow* second = first->OpenNew();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(group.WindowByNumber(2), second);
  second->Activate();
  EXPECT_EQ(MostRecentOfGroups(group, RecordVisuGroup(), 1), second);
  EXPECT_EQ(MostRecentPlaybackVisuWindow(), second);
  const struct {
    int which;
    bool found;
  } finds[] = {{1, true}, {-1, true}, {2, false}, {0, false}, {3, false}};
  for (const auto& f : finds) EXPECT_EQ(FindVisualisationWindow(false, f.which), f.found) << f.which;
  // Saving the most recent window's place writes its slot alone.
  ASSERT_TRUE(FindVisualisationWindow(true, 1));
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(second->GetSafeHwnd(), &r));
  EXPECT_EQ(g_play[1].left, r.left);
  EXPECT_EQ(g_play[1].right, r.right);
  EXPECT_EQ(g_play[0].right, 0) << "slot 1 was not saved";
  // Closing all closes both, and the group's analysers with them.
  const HWND dialogs[] = {first->GetSafeHwnd(), second->GetSafeHwnd()};
  CloseVisualisationWindows();
  EXPECT_EQ(group.WindowCount(), 0);
  EXPECT_EQ(group.RegisteredCount(), 0);
  for (HWND d : dialogs) EXPECT_FALSE(::IsWindow(d));
  EXPECT_EQ(FindVisualisationDialog(0, 0), nullptr);
  EXPECT_FALSE(FindVisualisationWindow(false, -1));
}

// Windows 1 and 3 of the group's own and window 2 an effect's: slots 1 and
// 3 are stored open, slot 2 and the rest not; reopened they are windows 1
// and 2 of their kinds, at their places.
TEST(VisuWindowList, StoredWindowsReopenInTheirOrder) {
  Slots slots;
  CDialog effect;
  VisuWindow* one = VisuWindow::Open(nullptr, Defaults(kVisuOsci), PlaybackVisuGroup());
  VisuWindow* two = VisuWindow::Open(nullptr, Defaults(kVisuPhase), PlaybackVisuGroup(), &effect);
  VisuWindow* three = VisuWindow::Open(nullptr, Defaults(kVisuBit), PlaybackVisuGroup());
  ASSERT_TRUE(one != nullptr && two != nullptr && three != nullptr);
  EXPECT_EQ(three->Number(), 3);
  ::SetWindowPos(three->GetSafeHwnd(), nullptr, 30, 40, 260, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  StoreVisualisationWindowRects(TRUE);
  const struct {
    int slot;
    bool open;
    int32_t kind;
  } stored[] = {{1, true, kVisuOsci}, {2, false, -1}, {3, true, kVisuBit}, {4, false, -1}, {10, false, -1}};
  for (const auto& s : stored) {
    SCOPED_TRACE(s.slot);
    EXPECT_EQ((g_play[s.slot - 1].flags & 1) != 0, s.open);
    if (s.open) {
      EXPECT_EQ(g_play[s.slot - 1].type, s.kind);
    }
  }
  EXPECT_EQ(g_play[2].left, 30);
  EXPECT_EQ(g_play[2].right - g_play[2].left, 260);
  CloseVisualisationWindows();
  EXPECT_EQ(PlaybackVisuGroup().WindowCount(), 0) << "the effect's window is closed with the rest";
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 2);
  auto* a = dynamic_cast<VisuWindow*>(PlaybackVisuGroup().WindowByNumber(1));
  auto* b = dynamic_cast<VisuWindow*>(PlaybackVisuGroup().WindowByNumber(2));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(a->Kind(), kVisuOsci);
  EXPECT_EQ(b->Kind(), kVisuBit);
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(b->GetSafeHwnd(), &r));
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right - r.left, 260);
}

// The record window's opener: a window of the record group, captioned as
// the record's, moved by the recorded blocks; stored into the record slots
// as it closes and reopened from them; the sixth window is refused.
TEST(VisuWindowList, TheRecordGroupOpensShowsTheRecordAndComesBack) {
  Slots slots;
  g_rec[0] = Defaults(kVisuPeak);
  g_rec[0].flags |= 1;
  ASSERT_FALSE(RecordVisualisationOpen());
  ASSERT_EQ(OpenRecordVisualisation(nullptr), 1);
  ASSERT_TRUE(RecordVisualisationOpen());
  EXPECT_EQ(PlaybackVisuGroup().WindowCount(), 0) << "not a playback window";
  auto* meter = dynamic_cast<VisuWindow*>(RecordVisuGroup().WindowByNumber(1));
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->Caption(), "Peak meter (Record)");
  EXPECT_EQ(OpenRecordVisualisation(nullptr), 1) << "a second opening adds nothing";
  // A 1 kHz tone at half scale, recorded in 4096-frame blocks of 16 bits.
  RecordUnit unit;
  unit.channels = 2;
  unit.bits = 16;
  std::vector<int16_t> block(8192);
  for (int b = 0; b < 8; ++b) {
    for (int i = 0; i < 4096; ++i)
      block[2 * i] = block[2 * i + 1] = static_cast<int16_t>(
          16384 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(b * 4096 + i) / 44100));
    unit.visuPosition = static_cast<int64_t>(b) * 4096;
    (void)FeedRecordVisualisation(&unit, block.data(), 4096 * 4, -1);
    (void)meter->Tick();
  }
  ASSERT_TRUE(meter->HasResult());
  ASSERT_EQ(meter->Records().size(), 2u);
  for (const MeterBand& band : meter->Records()) EXPECT_NEAR(band.w[0], 0.5, 0.02);
  EXPECT_EQ(FindVisualisationWindow(false, -1), true) << "the record window is the most recent";
  // Further windows up to five.
  int opened = 1;
  while (meter->OpenNew() != nullptr) ASSERT_LE(++opened, 5);
  EXPECT_EQ(opened, kVisuMaxRecordWindows);
  CloseRecordVisualisation();
  EXPECT_FALSE(RecordVisualisationOpen());
  EXPECT_EQ(RecordVisuGroup().RegisteredCount(), 0);
  for (int n = 1; n <= kRecordVisSlots; ++n) EXPECT_EQ(g_rec[n - 1].flags & 1, 1) << n;
  EXPECT_EQ(g_rec[0].type, kVisuPeak);
  for (int n = 2; n <= kRecordVisSlots; ++n) g_rec[n - 1].flags &= ~1;
  ASSERT_EQ(OpenRecordVisualisation(nullptr), 1);
  auto* again = dynamic_cast<VisuWindow*>(RecordVisuGroup().WindowByNumber(1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Kind(), kVisuPeak);
}

// The record window's displays are stored as the record group's own when
// it closes, with or without the window that owns them while it is open.
TEST(VisuWindowList, TheRecordGroupIsStoredWhenItClosesWhateverOwnsIt) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "record", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  for (CWnd* by : {static_cast<CWnd*>(nullptr), &owner}) {
    SCOPED_TRACE(by != nullptr ? "owned by the record window" : "without an owner");
    Slots slots;
    g_rec[0] = Defaults(kVisuPeak);
    g_rec[0].flags |= 1;
    ASSERT_EQ(OpenRecordVisualisation(by), 1);
    g_rec[0] = VisuSettings{};
    CloseRecordVisualisation();
    EXPECT_FALSE(RecordVisualisationOpen());
    EXPECT_EQ(g_rec[0].flags & 1, 1) << "stored as open";
    EXPECT_EQ(g_rec[0].type, kVisuPeak);
  }
  {
    // The record window parents the record group's dialogs alone: the
    // playback group's, which outlive it, never take it.
    Slots slots;
    ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
    ASSERT_EQ(PlaybackVisuGroup().WindowCount(), 1);
    auto* window = dynamic_cast<VisuWindow*>(PlaybackVisuGroup().WindowByNumber(1));
    ASSERT_NE(window, nullptr);
    HWND dialog = window->GetSafeHwnd();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(::GetParent(dialog), owner.GetSafeHwnd());
  }
  owner.DestroyWindow();
}

}  // namespace
}  // namespace rx
