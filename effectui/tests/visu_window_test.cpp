// An analyser window of the playback group as the program runs it: opened
// by the services the menu command calls, fed through FeedVisualisation as
// the renderer feeds a wave project's output, ticked by its timer. The
// spectroscope's bands stand at the tone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effects/compute/playback_visualisation.h"
#include "effectui/analysers/visu_dlg.h"
#include "effectui/services/visualisation_opening.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_context_menu.h"
#include "effectui/visual/visu_window.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/base/files.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

TEST(VisuWindowTest, TheSpectroscopeShowsATonesBandAndEscapeLeavesItOpen) {
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  VisuWindow* window = VisuWindowOf(FindVisualisationDialog(3, 0));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Caption(), "Spectroscope (Master)");
  rx::recordedcontrols::ExpectRecordedControls(window->GetSafeHwnd(), "effectui/tests", "frequency-scope-opened");
  auto project = std::make_unique<ProjektInfo>();
  project->pi_Kind = kProjektWave;
  AudioOutUnit unit;
  unit.project = project.get();
  unit.framesPerBuffer = 4000;
  unit.channels = 2;
  std::vector<int16_t> block(8000);
  int64_t at = 0;
  auto feed = [&] {
    for (int i = 0; i < 4000; ++i)
      block[2 * i] = block[2 * i + 1] =
          static_cast<int16_t>(20000 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(at + i) / 44100));
    (void)FeedVisualisation(&unit, reinterpret_cast<const float*>(block.data()), 4000, -1, 0,
                            static_cast<int32_t>(at), 0, 0, nullptr);
    at += 4000;
  };
  for (int tick = 0; tick < 6; ++tick) {
    feed();
    window->Tick();
  }
  EXPECT_EQ(PlaybackVisuGroup().RingCapacity(), kVisuMinRingFrames);
  ASSERT_TRUE(window->HasResult());
  // The band holding 1 kHz stands far above the bands an octave away.
  const std::vector<float>& edges = window->BandEdges();
  ASSERT_EQ(edges.size(), 20u);
  // A band alone in its bins takes those up to the next band's edge: the
  // tone lies in the last band whose edge is below it.
  size_t tone = 0;
  while (tone + 1 < edges.size() && edges[tone + 1] < 1000.0f) ++tone;
  ASSERT_LT(edges[tone], 1000.0f);
  const auto& r = window->Records();
  // 20000 / 32768 full scale through a von Hann window: a quarter of it.
  EXPECT_NEAR(r[tone].w[0], 0.25 * 20000 / 32768, 0.02);
  for (size_t b = 0; b < edges.size(); ++b) {
    if (edges[b] < 450.0f || edges[b] > 2200.0f) {
      EXPECT_LT(r[b].w[0], 0.01f) << "band " << b;
    }
  }
  ::SendMessage(window->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  window->Dialog()->SendMessage(WM_COMMAND, IDCANCEL, 0);
  MSG escape{window->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(window->Dialog()->PreTranslateMessage(&escape)) << "Escape is swallowed";
  EXPECT_EQ(FindVisualisationDialog(0, 0), window->Dialog()) << "Escape does not close an analyser";
  CloseVisualisationWindows();
  EXPECT_EQ(FindVisualisationDialog(0, 0), nullptr);
}

// The analyser commands change the window activated last: its kind, or
// settings it takes anew.
TEST(VisuWindowTest, AWindowChangesItsKindAndTakesChangedSettings) {
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  VisuWindow* window = MostRecentPlaybackVisuWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), 3);
  EXPECT_FALSE(window->ChangeKind(9)) << "no tuner analyser";
  EXPECT_FALSE(window->ChangeKind(5));
  EXPECT_EQ(window->Kind(), 3);
  ASSERT_TRUE(window->ChangeKind(2));
  EXPECT_EQ(window->Kind(), 2);
  EXPECT_EQ(window->Caption(), "Peak meter (Master)");
  // The window's frame shows the new caption too.
  ASSERT_NE(window->Dialog(), nullptr);
  char shown[128] = {};
  ::GetWindowText(window->Dialog()->GetSafeHwnd(), shown, sizeof shown);
  EXPECT_STREQ(shown, "Peak meter (Master)");
  EXPECT_EQ(PlaybackVisuGroup().RegisteredCount(), 1) << "the spectroscope's analyser left the group";
  ASSERT_TRUE(window->ChangeKind(3));
  // The program keeps what a window was set to for the next opening: the
  // settings go back as they were, so a later test opens the spectroscope
  // as a first start does.
  const VisuSettings held = *window->MutableSettings();
  window->MutableSettings()->analyzerBands = 40;
  window->ApplySettings();
  EXPECT_EQ(window->Records().size(), 40u);
  EXPECT_EQ(window->BandEdges().size(), 40u);
  *window->MutableSettings() = held;
  window->ApplySettings();
  CloseVisualisationWindows();
  EXPECT_EQ(MostRecentPlaybackVisuWindow(), nullptr);
}

VisuSettings g_slots[kPlaybackVisSlots];
VisuSettings* TestSlot(int group, int number) { return group == 1 ? &g_slots[number - 1] : nullptr; }

// The windows are stored into the saved slots and reopened from them.
TEST(VisuWindowTest, WindowsAreStoredInTheirSlotsAndReopenedFromThem) {
  for (VisuSettings& s : g_slots) s = VisuSettings{};
  g_slots[4].type = 2;
  g_slots[4].flags = 1;  // open once, but no window is there now
  SetVisuSlotAccess(&TestSlot);
  // The slots stored open open their windows, and then no default one.
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  EXPECT_NE(FindVisualisationDialog(2, 0), nullptr) << "slot 5's peak meter";
  CloseVisualisationWindows();
  // Slot 1 never stored: a spectroscope; the store marks slot 1 open and
  // clears the others.
  g_slots[4] = VisuSettings{};
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  EXPECT_NE(FindVisualisationDialog(3, 0), nullptr);
  StoreVisualisationWindowRects(TRUE);
  EXPECT_EQ(g_slots[0].type, 3);
  EXPECT_EQ(g_slots[0].flags & 1, 1);
  EXPECT_EQ(g_slots[0].right - g_slots[0].left, 400) << "the window's rectangle";
  for (int n = 1; n < kPlaybackVisSlots; ++n) EXPECT_EQ(g_slots[n].flags & 1, 0) << n;
  CloseVisualisationWindows();
  StoreVisualisationWindowRects(TRUE);
  EXPECT_EQ(g_slots[0].flags & 1, 1) << "with no window open the slots keep what was stored";
  // Slot 1 holds a peak meter not open when stored: a peak meter opens.
  g_slots[0].type = 2;
  g_slots[0].flags = 0;
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 1);
  EXPECT_NE(FindVisualisationDialog(2, 0), nullptr);
  CloseVisualisationWindows();
  // Kinds without an analyser give no window.
  for (const int32_t kind : {5, 9, 12}) {
    VisuSettings s;
    s.type = kind;
    EXPECT_EQ(VisuWindow::Open(nullptr, s, PlaybackVisuGroup()), nullptr) << kind;
  }
  SetVisuSlotAccess(nullptr);
}

// With two windows open each is found by its kind, the second one too,
// and a hidden first one is passed over when only shown ones count.
TEST(VisuWindowTest, EachOpenWindowIsFoundByItsKindAndByBeingShown) {
  // Closing stores each kind's settings, its window's place among them, for
  // its next opening: the settings file goes back as it was, so that later
  // tests open the kinds as a first start does.
  const std::string ini = ProgramIniPath();
  std::string kept;
  const bool hadIni = platform::ReadWholeFile(ini, kept);
  for (VisuSettings& s : g_slots) s = VisuSettings{};
  g_slots[0].type = 3;
  g_slots[0].flags = 1;
  g_slots[1].type = 2;
  g_slots[1].flags = 1;
  SetVisuSlotAccess(&TestSlot);
  ASSERT_EQ(OpenVisualisationWindows(nullptr, 1, 1, 2), 2);
  const std::vector<VisuWindow*> open = OpenPlaybackVisuWindows();
  ASSERT_EQ(open.size(), 2u);
  CWnd* spectroscope = FindVisualisationDialog(3, 0);
  CWnd* meter = FindVisualisationDialog(2, 0);
  ASSERT_NE(spectroscope, nullptr);
  ASSERT_NE(meter, nullptr);
  EXPECT_NE(spectroscope, meter);
  EXPECT_EQ(VisuWindowOf(meter)->Kind(), 2);
  EXPECT_EQ(FindVisualisationDialog(7, 0), nullptr) << "no window of that kind is open";
  // The first in the list hidden: only the other is found among the shown.
  CWnd* first = open[0]->Dialog();
  CWnd* second = open[1]->Dialog();
  EXPECT_EQ(FindVisualisationDialog(0, 0), first);
  first->ShowWindow(SW_HIDE);
  EXPECT_EQ(FindVisualisationDialog(0, 1), second);
  EXPECT_EQ(FindVisualisationDialog(open[0]->Kind(), 1), nullptr);
  EXPECT_EQ(FindVisualisationDialog(open[0]->Kind(), 0), first);
  CloseVisualisationWindows();
  for (VisuSettings& s : g_slots) s = VisuSettings{};
  SetVisuSlotAccess(nullptr);
  if (hadIni) {
    EXPECT_EQ(platform::WriteFileAtomically(ini, kept), platform::FileResult::kOk);
  } else {
    (void)platform::DeleteFile(ini);
  }
}

// A window's band count as it opens and when set: a count of 0 takes 5, a
// meter never has more bars than the ring has channels, the count it has
// already changes nothing.
TEST(VisuWindowTest, BandCountsAtTheirEnds) {
  struct Case {
    const char* what;
    int32_t kind, settingsBands, ringChannels;
    int32_t opened;  // bars or bands as it opens
    int32_t set;     // the count set afterwards
    bool changed;
    int32_t after;
  } cases[] = {
      {"a spectroscope of 0 bands opens with 5", kVisuFft1, 0, 2, 5, 0, false, 5},
      {"a spectroscope set to 8 bands", kVisuFft1, 20, 2, 20, 8, true, 8},
      {"a spectroscope set to the count it has", kVisuFft1, 20, 2, 20, 20, false, 20},
      {"a spectroscope set below 1 takes its settings' count", kVisuFft1, 20, 2, 20, -3, false, 20},
      {"a spectroscope of 8192 bands opens with 512 and keeps them", kVisuFft1, 8192, 2, 512, 0, false, 512},
      {"a spectrogramme of 8192 bands opens with one a bin", kVisuFft2, 8192, 2, 1024, 0, false, 1024},
      {"a spectrogramme of 1000 bands keeps them", kVisuFft2, 1000, 2, 1000, 0, false, 1000},
      {"a meter of a mono ring asked for 4 bars keeps 1", kVisuPeak, 2, 1, 1, 4, false, 1},
      {"a meter of a stereo ring has 2 bars", kVisuPeak, 2, 2, 2, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, c.ringChannels));
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.analyzerBands = c.settingsBands;
    std::unique_ptr<VisuWindow> w(VisuWindow::Open(nullptr, s, PlaybackVisuGroup()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(static_cast<int32_t>(w->Records().size()), c.opened);
    EXPECT_EQ(w->SetBandCount(c.set), c.changed);
    EXPECT_EQ(static_cast<int32_t>(w->Records().size()), c.after);
    if (c.kind != kVisuPeak) {
      EXPECT_EQ(w->Settings().analyzerBands, c.after);
    }
  }
  ASSERT_TRUE(PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2));
}

// The spectroscope's channel choice holds from the first block a new
// window reads: a tone in one channel only, and what the tone's band shows.
TEST(VisuWindowTest, TheChannelChoiceHoldsFromTheFirstBlock) {
  const struct {
    const char* what;
    uint32_t choice;
    bool toneLeft;
    double level;  // of the tone's band, as a share of a tone in both channels
  } cases[] = {
      {"left only, tone left", 0x100, true, 1.0},   {"left only, tone right", 0x100, false, 0.0},
      {"right only, tone right", 0x200, false, 1.0}, {"right only, tone left", 0x200, true, 0.0},
      {"both, tone left", 0x000, true, 0.5},        {"left minus right, tone right", 0x300, false, 0.5},
  };
  auto project = std::make_unique<ProjektInfo>();
  project->pi_Kind = kProjektWave;
  AudioOutUnit unit;
  unit.project = project.get();
  unit.framesPerBuffer = 4000;
  unit.channels = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2));
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.flags = static_cast<int32_t>((static_cast<uint32_t>(s.flags) & ~0x300u) | c.choice);
    std::unique_ptr<VisuWindow> w(VisuWindow::Open(nullptr, s, PlaybackVisuGroup()));
    ASSERT_NE(w, nullptr);
    std::vector<int16_t> block(8000, 0);
    for (int i = 0; i < 4000; ++i)
      block[static_cast<size_t>(2 * i + (c.toneLeft ? 0 : 1))] =
          static_cast<int16_t>(20000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 44100));
    (void)FeedVisualisation(&unit, reinterpret_cast<const float*>(block.data()), 4000, -1, 0, 0, 0, 0, nullptr);
    (void)w->Tick();
    ASSERT_TRUE(w->HasResult());
    const std::vector<float>& edges = w->BandEdges();
    size_t tone = 0;
    while (tone + 1 < edges.size() && edges[tone + 1] < 1000.0f) ++tone;
    EXPECT_NEAR(w->Records()[tone].w[0], c.level * 0.25 * 20000 / 32768, 0.02);
  }
}

// The caption begins with the text of the kind's command in the analyser's
// context menu; the kinds that menu does not list show stars.
TEST(VisuWindowTest, EachKindsCaptionNamesItsCommand) {
  const struct {
    int32_t kind;
    const char* caption;
  } cases[] = {
      {kVisuOsci, "Oscillograph (Master)"},    {kVisuPhase, "Phase correlation (Master)"},
      {kVisuPeak, "Peak meter (Master)"},      {kVisuFft1, "Spectroscope (Master)"},
      {kVisuFft2, "Spectrogramme (Master)"},   {kVisuCorr, "***** (Master)"},
      {kVisuDir, "***** (Master)"},            {kVisuBit, "***** (Master)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    std::unique_ptr<VisuWindow> w(VisuWindow::Open(nullptr, s, PlaybackVisuGroup()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), c.caption);
  }
}

// The kinds without an analyser: no window of them is made, and a window
// asked to become one stays what it was, still fed.
TEST(VisuWindowTest, KindsWithoutAnAnalyserMakeNoWindow) {
  for (const int32_t kind : {static_cast<int32_t>(kVisuTuner), static_cast<int32_t>(kVisuFft3), -1, 10}) {
    SCOPED_TRACE(kind);
    VisuSettings s;
    (void)SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly);
    s.type = kind;
    EXPECT_EQ(VisuWindow::Open(nullptr, s, PlaybackVisuGroup()), nullptr);
    VisuSettings meter;
    ASSERT_TRUE(SetVisualisationDefaults(meter, kVisuPeak, kVisModePlayback | kVisDefaultsBuiltInOnly));
    std::unique_ptr<VisuWindow> w(VisuWindow::Open(nullptr, meter, PlaybackVisuGroup()));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ChangeKind(kind));
    EXPECT_EQ(w->Kind(), kVisuPeak);
    EXPECT_TRUE(w->Registered());
  }
}

// Closing windows one by one through their dialogs: only the last one
// stores the group, and it is among what is stored, so that it opens
// again at the next start.
TEST(VisuWindowTest, TheLastWindowClosedStoresTheGroupFirst) {
  for (VisuSettings& s : g_slots) s = VisuSettings{};
  SetVisuSlotAccess(&TestSlot);
  const int32_t kinds[] = {kVisuOsci, kVisuPeak, kVisuFft1};
  std::vector<HWND> dialogs;
  for (const int32_t kind : kinds) {
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    VisuWindow* w = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(w, nullptr);
    dialogs.push_back(w->GetSafeHwnd());
  }
  for (size_t i = 0; i < dialogs.size(); ++i) {
    SCOPED_TRACE(i);
    ::SendMessage(dialogs[i], WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(dialogs[i]));
    const bool last = i + 1 == dialogs.size();
    EXPECT_EQ(g_slots[0].flags & 1, last ? 1 : 0) << "stored only by the last close";
  }
  EXPECT_EQ(g_slots[0].type, kVisuFft1) << "the window closed last";
  for (int n = 1; n < kPlaybackVisSlots; ++n) EXPECT_EQ(g_slots[n].flags & 1, 0) << n;
  EXPECT_TRUE(AllVisuWindows().empty());
  SetVisuSlotAccess(nullptr);
}

// The analyser windows' context menu as it is loaded: each entry's command
// number and text, in order, within its submenu; "-" a separator.
TEST(VisuContextMenu, EveryEntryHasItsNumberAndTextInItsPlace) {
  RegisterVisuContextMenu();
  HMENU menu = LoadMenu(nullptr, kVisuMenuName);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> seen;
  const std::function<void(HMENU, const std::string&)> walk = [&](HMENU m, const std::string& in) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char text[128] = {};
      GetMenuString(m, UINT(i), text, sizeof text, MF_BYPOSITION);
      if (HMENU sub = GetSubMenu(m, i)) {
        walk(sub, in + text + "/");
      } else if (GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
        seen.push_back(in + "-");
      } else {
        seen.push_back(in + std::to_string(GetMenuItemID(m, i)) + " " + text);
      }
    }
  };
  walk(GetSubMenu(menu, 0), "");
  DestroyMenu(menu);
  const std::vector<std::string> want = {
      "33708 Oscillograph", "33709 Phase correlation", "33710 Peak meter", "33711 Spectroscope",
      "33719 Spectrogramme", "-",
      "Value Range / Display/33717 -90 dB Min", "Value Range / Display/33716 -60 dB Min",
      "Value Range / Display/33715 -30 dB Min", "Value Range / Display/33884 -10 dB Min ",
      "Value Range / Display/-", "Value Range / Display/33931 -6 dB Max", "Value Range / Display/33718 0 dB Max",
      "Value Range / Display/33714 6 dB Max", "Value Range / Display/-", "Value Range / Display/33713 Grid",
      "Value Range / Display/33930 Non-linear dB scale", "Value Range / Display/33836 Show peak meter values",
      "Value Range / Display/33855 RMS",
      "Speed/33732 Fast", "Speed/33733 Average", "Speed/33734 Slow", "Speed/-", "Speed/33862 User defined...",
      "Peak hold/33839 Show peak hold", "Peak hold/-", "Peak hold/33841 Short peak hold time",
      "Peak hold/33840 Long peak hold time", "Peak hold/33848 Permanent peak hold",
      "Peak hold/33843 User defined...", "Peak hold/-", "Peak hold/33850 Quick peak decay",
      "Peak hold/33851 Medium peak decay", "Peak hold/33854 Slow peak decay", "Peak hold/33853 User defined...",
      "-", "33863 Frequency bands...",
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(VisuMenuText(33713), "Grid");
  EXPECT_EQ(VisuMenuText(33863), "Frequency bands...");
}

}  // namespace
}  // namespace rx
