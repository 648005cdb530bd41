// The surround panner window on an arrangement's track, opened as the
// program opens it: the field moved with the pointer, the fields typed and
// left, the two settings dialogs, OK and Cancel, and the rules of the field
// and the drawn movements that need no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/surround_commands.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/track_meters.h"
#include "engine/services/mix_records.h"
#include "engine/playback/transport.h"
#include "engine/storage/envelope_range.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/project/projects.h"
#include "engine/tests/project_test_util.h"
#include "effects/simple/register_simple_effects.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/skin/skin_pictures.h"
#include "io/services/surround_transitions.h"
#include "io/surround/panner_dialogs.h"
#include "io/surround/panner_geometry.h"
#include "io/surround/panner_links.h"
#include "io/surround/panner_style.h"
#include "io/surround/panner_templates.h"
#include "io/surround/panner_window.h"
#include "io/surround/surround_file.h"
#include "io/surround/surround_gains.h"
#include "io/surround/surround_mix.h"
#include "io/surround/surround_switch.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace uit = ui::testing;

bool SameWords(const SurroundSetup& a, const SurroundSetup& b) {
  // The handles of the window and the live block are the record's own.
  SurroundSetup x = a, y = b;
  x.panDialog = y.panDialog = 0;
  x.extra = y.extra = 0;
  x.panelOpen = y.panelOpen = 0;
  x.windowLeft = y.windowLeft = 0;
  x.windowTop = y.windowTop = 0;
  const auto* wx = reinterpret_cast<const int32_t*>(&x);
  const auto* wy = reinterpret_cast<const int32_t*>(&y);
  for (int i = 0; i < kSurroundRecordWords; ++i)
    if (wx[i] != wy[i]) {
      ADD_FAILURE() << "word " << i << " differs";
      return false;
    }
  return true;
}

class SurroundPannerTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    uit::ResetEnvironment();
    ProjectTest::SetUp();
    InstallSurroundPanner();
    arr_ = Arrangement("panner", 3, 44100, 441000);
    ASSERT_NE(arr_, nullptr);
    track_ = GetTrackByIndex(arr_, 1);
    ASSERT_NE(track_, nullptr);
    ASSERT_EQ(SetTrackSurround(arr_, track_, 1, 0), 1);
    setup_ = GetTrackSurroundSetup(track_);
  }
  void TearDown() override {
    CVAVIDO::CloseAll(arr_);
    uit::DestroyAllWindows();
    uit::Pump();
    guard_.reset();
    SetSurroundPannerHooks(SurroundPannerHooks{});
    ProjectTest::TearDown();
  }
  CVAVIDO* Open(SampleInfo* track = nullptr) {
    if (track == nullptr) track = track_;
    EXPECT_EQ(OpenSurroundPanner(arr_, track), 1);
    uit::Pump();
    return CVAVIDO::Find(GetTrackSurroundSetup(track));
  }
  // Types `text` into a field of `dialog` and leaves it.
  static void Type(HWND dialog, int id, const char* text, UINT leave = EN_KILLFOCUS) {
    ::SetDlgItemText(dialog, id, text);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, leave), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static void Press(HWND dialog, int id) {
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static void Tick(HWND dialog, int id, bool on) {
    ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
    Press(dialog, id);
  }
  // Runs `work` on the modal dialog the next command opens.
  void OnModal(std::function<void(HWND)> work) { guard_ = std::make_unique<uit::ModalGuard>(std::move(work)); }

  ProjektInfo* arr_ = nullptr;
  SampleInfo* track_ = nullptr;
  SurroundSetup* setup_ = nullptr;
  std::unique_ptr<uit::ModalGuard> guard_;
  size_t shownBefore_ = 0;
};

TEST_F(SurroundPannerTest, TheEditorCommandOpensTheSecondTracksPannerOnceAndRaisesItAgain) {
  EXPECT_EQ(RunSurroundCommand(arr_, 33536), 1);
  uit::Pump();
  CVAVIDO* first = CVAVIDO::Find(setup_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Track(), track_);
  EXPECT_EQ(setup_->panelOpen, 1);
  EXPECT_NE(setup_->panDialog, 0u);
  EXPECT_TRUE(::IsWindowVisible(first->GetSafeHwnd()));
  // A second open brings the same window back.
  EXPECT_EQ(RunSurroundCommand(arr_, 33536), 1);
  EXPECT_EQ(CVAVIDO::Find(setup_), first);
  EXPECT_EQ(OpenSurroundPanner(arr_, track_), 1);
  EXPECT_EQ(CVAVIDO::Find(setup_), first);
  ::SendMessage(first->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  uit::Pump();
  EXPECT_EQ(CVAVIDO::Find(setup_), nullptr);
  EXPECT_EQ(setup_->panelOpen, 0);
  EXPECT_EQ(setup_->panDialog, 0u);
}

TEST_F(SurroundPannerTest, DraggingTheSourceMovesItAndADropAtTheEdgeLandsTwelvePixelsInside) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const RECT f = p->FieldRect();
  const int w = f.right - f.left, fh = f.bottom - f.top;
  ASSERT_GT(w, 100);
  const int modified = arr_->pi_Modified;
  const POINT from = p->SourcePixel(0);
  // To the left front corner, past the field's edge.
  uit::Drag(h, from, POINT{f.left - 30, f.top - 30});
  uit::Pump();
  EXPECT_EQ(setup_->sourceX[0], PixelToFieldX(kPannerDropMargin, w));
  EXPECT_EQ(setup_->sourceY[0], PixelToFieldY(kPannerDropMargin, fh));
  EXPECT_GT(setup_->sourceX[0], 0);
  EXPECT_GT(arr_->pi_Modified, modified);
  // The left front speaker now takes most of the sound, the right nearly none.
  EXPECT_GT(setup_->resultDb[0][0], setup_->resultDb[1][0] + 6.0f);
  // The position fields show it in display units.
  EXPECT_EQ(::GetDlgItemString(h, panner::kPosX),
            std::to_string(static_cast<int>(std::lround(SurroundDisplayValue(kSurroundValueX, setup_->sourceX[0], setup_->pannerMode, 44100)))));
}

TEST_F(SurroundPannerTest, CancelPutsBackTheSetUpAsItWasAlsoAfterTheSubDialogsAndALoad) {
  // The shown levels as the panner computes them.
  ComputeSurroundGains(arr_, setup_, 0, 2, nullptr);
  const SurroundSetup before = *setup_;
  // A set-up file to load, written from another place.
  SurroundSetup other = *setup_;
  other.sourceX[0] = 120;
  other.sourceY[0] = 80;
  other.pannerMode = 2;
  const std::string file = Folder() + "other.sur";
  ASSERT_TRUE(WriteSurroundSetupFile(arr_, &other, file));

  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  uit::Drag(h, p->SourcePixel(0), POINT{p->FieldRect().left + 40, p->FieldRect().top + 30});
  Type(h, panner::kCentre, "40");
  Tick(h, panner::kShowName, true);
  // Both settings dialogs left with OK after a change.
  OnModal([](HWND d) {
    Type(d, bass::kLfeVolume, "-12");
    Tick(d, bass::kLfeOnly, true);
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenBass);
  OnModal([](HWND d) {
    Type(d, pansettings::kOffset, "-6");
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenPanSettings);
  bridge_->bridge.QueueFileDialogAnswer({file});
  Press(h, panner::kLoadSetup);
  uit::Pump();
  EXPECT_EQ(setup_->sourceX[0], 120);
  EXPECT_EQ(setup_->pannerMode, 2);

  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  uit::Pump();
  EXPECT_EQ(CVAVIDO::Find(setup_), nullptr);
  EXPECT_TRUE(SameWords(*setup_, before));
  EXPECT_EQ(setup_->panelOpen, 0);
}

TEST_F(SurroundPannerTest, TheSettingsDialogsCancelRestoresTheirValuesExactly) {
  setup_->fadeOffset = 1.5f;
  setup_->lfeVolume = 0.25f;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  float seenOffset = 0.0f, seenVolume = 0.0f;
  OnModal([&](HWND d) {
    Type(d, pansettings::kOffset, "-6");
    seenOffset = setup_->fadeOffset;  // written at once, heard while open
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenPanSettings);
  EXPECT_NEAR(seenOffset, 0.501187f, 1e-5f);
  EXPECT_EQ(setup_->fadeOffset, 1.5f);
  OnModal([&](HWND d) {
    Type(d, bass::kLfeVolume, "0");
    seenVolume = setup_->lfeVolume;
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenBass);
  EXPECT_EQ(seenVolume, 1.0f);
  EXPECT_EQ(setup_->lfeVolume, 0.25f);
}

// The curve field takes any number. Typed far below the bar's range the
// sound field grows so steep that the computation ran out of the double
// range and gave NaN gains: the track played garbage. A source standing on
// a speaker keeps that speaker at the field's offset however steep the
// curve; no typed value gives the mix or the panner's displays a NaN.
TEST_F(SurroundPannerTest, ACurveTypedFarOutsideTheBarStillGivesTheMixNumbers) {
  const SpeakerLayout& layout = *GetSpeakerLayout(arr_);
  const char* const typed[] = {"-50", "-1000", "1e300", "200", "nan", "-inf"};
  for (const char* curve : typed) {
    SCOPED_TRACE(curve);
    setup_->sourceX[0] = layout.iconX[0];
    setup_->sourceY[0] = layout.iconY[0];
    CVAVIDO* p = Open();
    ASSERT_NE(p, nullptr);
    OnModal([&](HWND d) {
      Type(d, pansettings::kCurve, curve, EN_CHANGE);
      ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Press(p->GetSafeHwnd(), panner::kOpenPanSettings);
    const auto finite = [](const float* from, const float* to) {
      return std::all_of(from, to, [](float v) { return std::isfinite(v); });
    };
    for (int flags : {0, kGainsFold}) {
      SurroundGains g{};
      ComputeSurroundGains(layout, *setup_, flags, &g, nullptr);
      EXPECT_TRUE(finite(std::begin(g.g), std::end(g.g))) << "flags " << flags;
      if (flags == 0 && std::isfinite(setup_->fadeCurvePara) && setup_->fadeCurvePara < 100.0f) {
        EXPECT_NEAR(g.g[0], setup_->fadeOffset, 1e-6) << "the speaker the source stands on";
      }
    }
    for (const auto& speaker : setup_->resultDb) EXPECT_FALSE(std::isnan(speaker[0]) || std::isnan(speaker[1]));
    const DistanceCurve& shown = PannerDistanceCurve();
    EXPECT_TRUE(finite(std::begin(shown.v), std::end(shown.v)));
    CVAVIDO::CloseAll(arr_);
    uit::Pump();
  }
}

TEST_F(SurroundPannerTest, TypedValuesAreKeptToTheirRanges) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  // The panner's own fields.
  struct Case {
    int id;
    const char* typed;
    float SurroundSetup::*field;
    float expected;
    const char* shown;
  } const panner[] = {
      {panner::kCentre, "150", &SurroundSetup::centerLevel, 1.0f, "100"},
      {panner::kCentre, "-20", &SurroundSetup::centerLevel, 0.0f, "0"},
      {panner::kCentre, "50", &SurroundSetup::centerLevel, 0.5f, "50"},
      {panner::kLfe, "5", &SurroundSetup::lfeVolume, static_cast<float>(std::pow(10.0, 0.25)), "5"},
      {panner::kLfe, "40", &SurroundSetup::lfeVolume, static_cast<float>(std::pow(10.0, 0.5)), "10"},
  };
  for (const Case& c : panner) {
    Type(h, c.id, c.typed);
    EXPECT_NEAR(setup_->*c.field, c.expected, 1e-6f) << c.typed;
    EXPECT_EQ(::GetDlgItemString(h, c.id), c.shown) << c.typed;
  }
  // The middle shows as 0, not "-0"; the other source follows in its mode.
  Type(h, panner::kPosX, "0");
  EXPECT_EQ(setup_->sourceX[0], 500);
  EXPECT_EQ(::GetDlgItemString(h, panner::kPosX), "0");
  // -90 dB or less mutes the LFE.
  Type(h, panner::kLfe, "-100");
  EXPECT_EQ(setup_->lfeOn, 0);
  EXPECT_EQ(::GetDlgItemString(h, panner::kLfe), "mute");

  // The bass dialog's LFE volume and the pan settings' source.
  std::vector<std::string> bassShown;
  std::vector<float> bassStored;
  OnModal([&](HWND d) {
    for (const char* typed : {"20", "-120", "-6"}) {
      Type(d, bass::kLfeVolume, typed);
      bassShown.push_back(::GetDlgItemString(d, bass::kLfeVolume));
      bassStored.push_back(setup_->lfeVolume);
    }
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenBass);
  EXPECT_EQ(bassShown, (std::vector<std::string>{"10.00", "-90.00", "-6.00"}));
  ASSERT_EQ(bassStored.size(), 3u);
  EXPECT_NEAR(bassStored[0], std::pow(10.0, 0.5), 1e-6);
  EXPECT_NEAR(bassStored[1], std::pow(10.0, -4.5), 1e-9);

  std::vector<int> xs, ys;
  OnModal([&](HWND d) {
    for (const char* typed : {"1200", "-5", "640"}) {
      Type(d, pansettings::kSourceX, typed, EN_CHANGE);
      xs.push_back(setup_->sourceX[0]);
    }
    for (const char* typed : {"900", "300"}) {
      Type(d, pansettings::kSourceY, typed, EN_CHANGE);
      ys.push_back(setup_->sourceY[0]);
    }
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(h, panner::kOpenPanSettings);
  EXPECT_EQ(xs, (std::vector<int>{1000, 0, 640}));
  EXPECT_EQ(ys, (std::vector<int>{666, 300}));
}

TEST_F(SurroundPannerTest, LinkAllTracksReachesEveryTrack) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  OnModal([](HWND d) {
    Tick(d, pansettings::kLinkAll, true);
    Type(d, pansettings::kCurve, "33", EN_CHANGE);
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(p->GetSafeHwnd(), panner::kOpenPanSettings);
  EXPECT_EQ(GetSpeakerLayout(arr_)->linkAllTracks, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetTrackSurroundSetup(GetTrackByIndex(arr_, i))->fadeCurvePara, 33.0f) << i;
  // A centre typed in the panner reaches them too, the source points do not.
  const int otherX = GetTrackSurroundSetup(GetTrackByIndex(arr_, 2))->sourceX[0];
  Type(p->GetSafeHwnd(), panner::kCentre, "30");
  Type(p->GetSafeHwnd(), panner::kPosX, "-80");
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(GetTrackSurroundSetup(GetTrackByIndex(arr_, i))->centerLevel, 0.3f) << i;
  EXPECT_EQ(GetTrackSurroundSetup(GetTrackByIndex(arr_, 2))->sourceX[0], otherX);
}

TEST_F(SurroundPannerTest, TheSpeakerComboReachesTheLastSpeakerAndNoFurther) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const SpeakerLayout& layout = *GetSpeakerLayout(arr_);
  const int count = GetSpeakerCount(&layout);
  ASSERT_EQ(::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_GETCOUNT, 0, 0), count);
  ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kSpeakerCombo, CBN_SELCHANGE), 0);
  EXPECT_EQ(p->SelectedSpeaker(), layout.channelOfSpeaker[count - 1]);
  // Past the end (the speaker count itself) stays on the last speaker.
  EXPECT_EQ(SpeakerOfComboEntry(layout, count), layout.channelOfSpeaker[count - 1]);
  EXPECT_EQ(SpeakerOfComboEntry(layout, -3), layout.channelOfSpeaker[0]);
  // A level typed for it goes to that speaker.
  Type(h, panner::kSpeakerLevel, "-6");
  const int s = p->SelectedSpeaker();
  const bool lfe = s == layout.mainSpeakerCount + layout.lfeSpeakerCount - 1 && layout.lfeSpeakerCount > 0;
  EXPECT_NEAR(lfe ? setup_->lfeVolume : setup_->speakerLevel[s], std::pow(10.0, -0.3), 1e-6);
}

TEST_F(SurroundPannerTest, TheBassDialogShowsALevelJustBelowUnityAsZeroWithoutSign) {
  setup_->lfeVolume = 0.99999f;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  std::string shown;
  OnModal([&](HWND d) {
    shown = ::GetDlgItemString(d, bass::kLfeVolume);
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  Press(p->GetSafeHwnd(), panner::kOpenBass);
  EXPECT_EQ(shown, "0.00");
}

// The LFE speaker switched in the bass dialog comes and goes in the
// speaker list. The LFE field follows it for a track that plays through
// the layout; a track in surround plays the two-channel surround mix, in
// which the LFE takes no part, and its panner shows no LFE field at all.
TEST_F(SurroundPannerTest, TheLfeSpeakerSwitchedInTheBassDialogComesAndGoesInTheSpeakerListAndTheLfeField) {
  const SpeakerLayout& layout = *GetSpeakerLayout(arr_);
  ASSERT_GT(layout.lfeSpeakerCount, 0);
  const int all = GetSpeakerCount(&layout);
  for (const bool inSurround : {false, true}) {
    SCOPED_TRACE(inSurround ? "track in surround" : "track playing through the layout");
    ASSERT_EQ(SetTrackSurround(arr_, track_, inSurround ? 1 : 0, 0), inSurround ? 1 : 0);
    GetSpeakerLayout(arr_)->surroundOutput = inSurround ? 0 : 1;
    CVAVIDO* p = Open();
    ASSERT_NE(p, nullptr);
    HWND h = p->GetSafeHwnd();
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(h, panner::kLfe)) != FALSE, !inSurround) << "opened";
    struct Case {
      bool lfe;
      int entries;
    } const cases[] = {{false, all - 1}, {true, all}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.lfe);
      // The last entry chosen before, then the LFE switched in the dialog.
      ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_SETCURSEL, static_cast<WPARAM>(all - 1), 0);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kSpeakerCombo, CBN_SELCHANGE), 0);
      OnModal([&](HWND d) {
        Tick(d, bass::kLfeActive, c.lfe);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      });
      Press(h, panner::kOpenBass);
      EXPECT_EQ(layout.lfeSpeakerCount > 0, c.lfe);
      ASSERT_EQ(::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_GETCOUNT, 0, 0), c.entries);
      EXPECT_EQ(::IsWindowVisible(::GetDlgItem(h, panner::kLfe)) != FALSE, c.lfe && !inSurround);
      // The last entry is the last speaker there is.
      ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_SETCURSEL, static_cast<WPARAM>(c.entries - 1), 0);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kSpeakerCombo, CBN_SELCHANGE), 0);
      EXPECT_EQ(p->SelectedSpeaker(), SpeakerOfComboEntry(layout, c.entries - 1));
    }
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    uit::Pump();
  }
}

// A letter held while the source is dragged keeps its line (X: across,
// Y or Z: along), its distance from the centre (C) or its direction (A,
// across the centre when the pointer goes behind it), also where the
// source is let go; Shift holds it where it stands.
TEST_F(SurroundPannerTest, ALetterHeldWhileDraggingKeepsTheSourcesLineDistanceOrDirection) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const RECT f = p->FieldRect();
  const int w = f.right - f.left, fh = f.bottom - f.top;
  const auto pixel = [&](FieldPoint q) { return POINT{f.left + FieldToPixelX(q.x, w), f.top + FieldToPixelY(q.y, fh)}; };
  const struct Case {
    const char* name;
    int key, mods;
    FieldPoint start, to, expect;
  } cases[] = {
      {"no key", 0, uit::kNone, {300, 200}, {800, 500}, {800, 500}},
      {"X", 'X', uit::kNone, {300, 200}, {800, 500}, {800, 200}},
      {"Y", 'Y', uit::kNone, {300, 200}, {800, 500}, {300, 500}},
      {"Z", 'Z', uit::kNone, {300, 200}, {800, 500}, {300, 500}},
      {"C", 'C', uit::kNone, {500, 133}, {900, 333}, {700, 333}},
      {"A, behind the centre", 'A', uit::kNone, {500, 133}, {500, 533}, {500, 533}},
      {"A, to the side", 'A', uit::kNone, {500, 233}, {900, 333}, {500, 0}},
      {"Shift", 0, uit::kShift, {300, 200}, {800, 500}, {300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup_->sourceX[0] = c.start.x, setup_->sourceY[0] = c.start.y;
    if (c.key != 0) uit::KeyDown(c.key);
    uit::Drag(h, pixel(c.start), pixel(c.to), 4, uit::kLeft, c.mods);
    if (c.key != 0) uit::KeyUp(c.key);
    uit::Pump();
    // A pixel is about one and a half field units.
    EXPECT_NEAR(setup_->sourceX[0], c.expect.x, 3);
    EXPECT_NEAR(setup_->sourceY[0], c.expect.y, 3);
  }
  // The letters went nowhere else: no field took them as text.
  EXPECT_EQ(::GetDlgItemString(h, panner::kPosX), std::to_string(static_cast<int>(std::lround(
                                                     SurroundDisplayValue(kSurroundValueX, setup_->sourceX[0], 0, 44100)))));
}

// The groups of controls the panner shows: a track in surround gets the
// field and its controls, the display options and the surround switch, and
// neither the LFE field nor the link group (no track gets that); matrix mode places no source
// and hides the field with everything that places one, until another mode
// brings them back; a track not in surround has no display options; the
// Draw button is there for those who make transitions.
TEST_F(SurroundPannerTest, ThePannerShowsTheGroupsOfItsTrackAndMode) {
  SampleInfo* first = GetTrackByIndex(arr_, 0);
  const int fieldControls[] = {panner::kPosX, panner::kWidth, panner::kCentre, panner::kSpeakerCombo,
                               panner::kOpenPanSettings, panner::kAutomation, panner::kShowName};
  const int always[] = {panner::kModeCombo, panner::kSourceModeCombo, panner::kPresetCombo, panner::kTrackSurroundSwitch};
  const struct Case {
    const char* name;
    bool surroundTrack, transitions;
    int mode;  // chosen in the combo after opening
    bool field, display, draw;
  } cases[] = {
      {"sound field", true, false, 0, true, true, false},
      {"matrix", true, false, 3, false, false, false},
      {"back from matrix", true, false, 1, true, true, false},
      {"angle, for transitions", true, true, 2, true, true, true},
      {"not in surround", false, false, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleInfo* track = c.surroundTrack ? track_ : first;
    if (c.transitions) SetShellStateHooks({[](int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }, [] { return false; }});
    CVAVIDO* p = Open(track);
    ASSERT_NE(p, nullptr);
    HWND h = p->GetSafeHwnd();
    ::SendDlgItemMessage(h, panner::kModeCombo, CB_SETCURSEL, static_cast<WPARAM>(c.mode), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kModeCombo, CBN_SELCHANGE), 0);
    uit::Pump();
    const auto shown = [&](int id) { return ::IsWindowVisible(::GetDlgItem(h, id)) != FALSE; };
    EXPECT_EQ(p->FieldShown(), c.field);
    for (int id : fieldControls) {
      if (id != panner::kShowName) {
        EXPECT_EQ(shown(id), c.field) << id;
      }
    }
    EXPECT_EQ(shown(panner::kShowName), c.display);
    EXPECT_EQ(shown(panner::kDraw), c.draw);
    for (int id : always) EXPECT_TRUE(shown(id)) << id;
    // No LFE in the two-channel surround mix; a track not in surround keeps
    // the field of its layout's LFE speaker.
    EXPECT_EQ(shown(panner::kLfe), !c.surroundTrack);
    EXPECT_FALSE(shown(panner::kGroupCombo));
    if (!c.field) {
      // The hidden field takes no press.
      const int x = GetTrackSurroundSetup(track)->sourceX[0];
      const RECT f = p->FieldRect();
      uit::Drag(h, POINT{f.left + 20, f.top + 20}, POINT{f.left + 40, f.top + 30});
      EXPECT_EQ(GetTrackSurroundSetup(track)->sourceX[0], x);
    }
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    uit::Pump();
    SetShellStateHooks({});
  }
}

// One of the three buttons under the output meter is down at a time, and
// the output meter shows the surround mix's two channels as 12-pixel bars
// 8 apart. The switch of the global speaker settings is the program's:
// every panner shows it as it was last set, in whichever panner.
TEST_F(SurroundPannerTest, TheChoiceButtonsAreOneOfThreeAndTheGlobalSpeakerSwitchIsEveryPanners) {
  SampleInfo* first = GetTrackByIndex(arr_, 0);
  ASSERT_EQ(SetTrackSurround(arr_, first, 1, 0), 1);
  SetGlobalSpeakerSettings(false);
  CVAVIDO* p = Open();
  CVAVIDO* q = Open(first);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  HWND h = p->GetSafeHwnd(), g = q->GetSafeHwnd();
  const auto down = [](HWND w, int id) { return ::IsDlgButtonChecked(w, id) == BST_CHECKED; };
  EXPECT_EQ(p->Choice(), panner::kChoiceFirst);
  for (const int pressed : {int{panner::kChoiceFirst} + 1, int{panner::kChoiceLast}, int{panner::kChoiceLast},
                            int{panner::kChoiceFirst}}) {
    SCOPED_TRACE(pressed);
    Press(h, pressed);
    for (int b = panner::kChoiceFirst; b <= panner::kChoiceLast; ++b) EXPECT_EQ(down(h, b), b == pressed) << b;
    EXPECT_EQ(p->Choice(), pressed);
  }
  const CQV_PeakMeterCtrl* out = p->Meter(1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetChannelStart(1) - out->GetChannelStart(0), 12 + 8);
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    Tick(on ? h : g, panner::kGlobalSpeakers, on);
    EXPECT_EQ(GlobalSpeakerSettings(), on);
    EXPECT_EQ(down(h, panner::kGlobalSpeakers), on);
    EXPECT_EQ(down(g, panner::kGlobalSpeakers), on);
  }
  // A panner opened later shows it too.
  ::SendMessage(g, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  uit::Pump();
  q = Open(first);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(down(q->GetSafeHwnd(), panner::kGlobalSpeakers));
  SetGlobalSpeakerSettings(false);
}

// The LFE switched off, on and off again in the bass dialog, and a Cancel
// after switching it: the list of speakers (the layout's map from entries
// to speakers, and the panner's combo) loses the LFE's entry and no other,
// the speakers after it moving up, and gets it back at its place.
TEST_F(SurroundPannerTest, TheLfeSwitchedOffAndOnTakesItsEntryOutOfTheSpeakerMapAndPutsItBack) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const SpeakerLayout& layout = *GetSpeakerLayout(arr_);
  using Map = std::vector<int>;
  using Names = std::vector<std::string>;
  const auto map = [&] { return Map(layout.channelOfSpeaker, layout.channelOfSpeaker + GetSpeakerCount(&layout)); };
  const auto combo = [&] {
    Names out;
    const auto n = ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[128] = {};
      ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  };
  const Map with = {0, 1, 4, 5, 2, 3}, without = {0, 1, 4, 2, 3};
  const Names withNames = {"Left", "Right", "Center", "Low Freq. Effect", "Left surround", "Right surround"};
  const Names withoutNames = {"Left", "Right", "Center", "Left surround", "Right surround"};
  ASSERT_EQ(map(), with);
  const struct Case {
    const char* name;
    bool lfe;
    int close;  // how the dialog ends
    Map shown;
    Names names;
  } cases[] = {
      {"off", false, IDOK, without, withoutNames},
      {"on", true, IDOK, with, withNames},
      {"off, cancelled", false, IDCANCEL, with, withNames},
      {"off again", false, IDOK, without, withoutNames},
      {"on, cancelled", true, IDCANCEL, without, withoutNames},
      {"on again", true, IDOK, with, withNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map inDialog;
    OnModal([&](HWND d) {
      Tick(d, bass::kLfeActive, c.lfe);
      inDialog = map();
      ::SendMessage(d, WM_COMMAND, MAKEWPARAM(c.close, BN_CLICKED), 0);
    });
    Press(h, panner::kOpenBass);
    EXPECT_EQ(inDialog, c.lfe ? with : without) << "while the dialog is open";
    EXPECT_EQ(map(), c.shown);
    EXPECT_EQ(combo(), c.names);
    // Every entry of the list names a speaker there is, each once.
    Map sorted = map();
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<int>(i));
  }
}

TEST_F(SurroundPannerTest, ThePannerOfALaterTrackCascadesAndOneTallerThanTheAreaOpensAtItsTop) {
  struct Case {
    int track, freeHeight, top;
  } const cases[] = {
      {2, 1000, 135}, {0, 1000, 45}, {3, 100, 80}, {30, 500, 395}, {4, 0, 0}, {4, -200, 0}, {-1, 300, 45},
  };
  for (const Case& c : cases) EXPECT_EQ(PannerCascadeTop(c.track, c.freeHeight), c.top) << c.track << " " << c.freeHeight;
  // Without a main window the free area has no height: the panner of track
  // index 2 opens at its top.
  CVAVIDO* p = Open(GetTrackByIndex(arr_, 2));
  ASSERT_NE(p, nullptr);
  RECT r{};
  ::GetWindowRect(p->GetSafeHwnd(), &r);
  EXPECT_EQ(r.top, 0);
  // A stored place wins.
  ::SendMessage(p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  uit::Pump();
  SurroundSetup* s = GetTrackSurroundSetup(GetTrackByIndex(arr_, 2));
  s->windowLeft = 70;
  s->windowTop = 90;
  p = Open(GetTrackByIndex(arr_, 2));
  ASSERT_NE(p, nullptr);
  ::GetWindowRect(p->GetSafeHwnd(), &r);
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 90);
}

TEST_F(SurroundPannerTest, TheJoystickTakesAPointWithinSevenPixelsOnly) {
  struct Case {
    int dx, dy;
    bool takes;
  } const cases[] = {{0, 0, true}, {7, 7, true}, {-7, 7, true}, {8, 8, false}, {8, 0, false}, {0, -8, false}};
  for (const Case& c : cases) EXPECT_EQ(JoystickTakes(100 + c.dx, 50 + c.dy, 100, 50), c.takes) << c.dx << "," << c.dy;

  // Through the window: a press on the source moves it with the stick; a
  // press away from every point takes nothing.
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  const RECT f = p->FieldRect();
  const int w = f.right - f.left;
  auto stick = [&](int fieldX, int fieldY) {
    return std::pair<int, int>{fieldX * 65 + 64, fieldY * 65 + 64};
  };
  setup_->sourceX[0] = 500, setup_->sourceY[0] = 333;
  const auto far = stick(100, 100);
  p->JoystickDown(far.first, far.second);
  p->JoystickUp(far.first, far.second);
  EXPECT_EQ(setup_->sourceX[0], 500);
  const auto on = stick(500, 333);
  p->JoystickDown(on.first, on.second);
  const auto to = stick(700, 200);
  p->JoystickMove(to.first, to.second);
  p->JoystickUp(to.first, to.second);
  EXPECT_NEAR(setup_->sourceX[0], 700, 1000.0 / w + 1);
  EXPECT_NEAR(setup_->sourceY[0], 200, 666.0 / (f.bottom - f.top) + 1);
}

TEST_F(SurroundPannerTest, APresetOfTheFolderLoadsFromTheComboAndCancelTakesItBack) {
  const std::string folder = GetPresetFolder("");
  ASSERT_TRUE(platform::CreateFolderTree(folder));
  SurroundSetup wide = *setup_;
  wide.sourceX[0] = 700;
  wide.sourceY[0] = 100;
  const std::string file = folder + "Wide.sur";
  ASSERT_TRUE(WriteSurroundSetupFile(arr_, &wide, file));
  ComputeSurroundGains(arr_, setup_, 0, 2, nullptr);
  const SurroundSetup before = *setup_;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  auto choose = [&](int entry) {
    ::SendDlgItemMessage(h, panner::kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kPresetCombo, CBN_SELCHANGE), 0);
  };
  // "Wide", the empty entry, "Load...", "Save...".
  ASSERT_EQ(::SendDlgItemMessage(h, panner::kPresetCombo, CB_GETCOUNT, 0, 0), 4);
  choose(1);
  EXPECT_TRUE(SameWords(*setup_, before)) << "the empty entry does nothing";
  choose(0);
  EXPECT_EQ(setup_->sourceX[0], 700);
  EXPECT_EQ(setup_->sourceY[0], 100);
  // A preset gone from the folder loads nothing.
  setup_->sourceX[0] = 650;
  std::remove(file.c_str());
  choose(0);
  EXPECT_EQ(setup_->sourceX[0], 650);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  uit::Pump();
  EXPECT_TRUE(SameWords(*setup_, before));
}

TEST_F(SurroundPannerTest, APresetWhoseExtensionIsInAnotherCaseLoadsFromTheCombo) {
  const std::string folder = GetPresetFolder("");
  ASSERT_TRUE(platform::CreateFolderTree(folder));
  struct Case {
    const char* file;
    int x;
  } const cases[] = {{"Upper.SUR", 610}, {"Mixed.Sur", 620}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SurroundSetup other = *setup_;
    other.sourceX[0] = c.x;
    ASSERT_TRUE(WriteSurroundSetupFile(arr_, &other, folder + c.file));
  }
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  // "Mixed", "Upper", the empty entry, "Load...", "Save...".
  ASSERT_EQ(::SendDlgItemMessage(h, panner::kPresetCombo, CB_GETCOUNT, 0, 0), 5);
  for (int entry = 0; entry < 2; ++entry) {
    char name[64] = {};
    ::SendDlgItemMessage(h, panner::kPresetCombo, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(name));
    ::SendDlgItemMessage(h, panner::kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kPresetCombo, CBN_SELCHANGE), 0);
    EXPECT_EQ(setup_->sourceX[0], std::string(name) == "Upper" ? 610 : 620) << name;
  }
  for (const Case& c : cases) std::remove((folder + c.file).c_str());
}

TEST_F(SurroundPannerTest, SaveSuppliesTheExtensionOnlyToANameWithout) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* typed;
    const char* written;
  } const cases[] = {{"Plain", "Plain.sur"}, {"Mine.SUR", "Mine.SUR"}, {"Kept.sur", "Kept.sur"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bridge_->bridge.QueueFileDialogAnswer({Folder() + c.typed});
    Press(p->GetSafeHwnd(), panner::kSaveSetup);
    uit::Pump();
    EXPECT_TRUE(platform::FileExists(Folder() + c.written));
    if (std::string(c.written) != std::string(c.typed) + ".sur") {
      EXPECT_FALSE(platform::FileExists(Folder() + c.typed + ".sur")) << "no second extension";
    }
    // What was written loads back.
    SurroundSetup back{};
    EXPECT_TRUE(ReadSurroundSetupFile(arr_, track_, Folder() + c.written, &back));
  }
  // Save and Load ask with the effect set-up files' title.
  bridge_->bridge.ClearQuestions();
  Press(p->GetSafeHwnd(), panner::kLoadSetup);
  Press(p->GetSafeHwnd(), panner::kSaveSetup);
  uit::Pump();
  std::vector<std::string> titles;
  for (const auto& q : bridge_->bridge.Questions())
    if (q.kind == platform::ScriptedUserBridge::Asked::kFileDialog) titles.push_back(q.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"Name for Effect Set-up file...", "Name for Effect Set-up file..."}));
}

// A set-up file is a few kilobytes. One of hundreds of megabytes (a
// damaged or wrongly named file) was read whole into memory several times
// over, on Load and also on a save over it. Load now refuses it with its
// message and the set-up stays; a save over it writes a set-up file anew.
TEST_F(SurroundPannerTest, AHugeSetUpFileIsRefusedByLoadAndReplacedBySave) {
  const std::string file = Folder() + "huge.sur";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[SurroundPan]\r\nVersion=9001\r\nXSourcePositionStatic=-90\r\n", f);
    const std::string filler = "; " + std::string(1000, 'x') + "\r\n";
    for (int i = 0; i < 6000; ++i) std::fputs(filler.c_str(), f);
    std::fclose(f);
  }
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  setup_->sourceX[0] = 610;
  const SurroundSetup before = *setup_;
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueFileDialogAnswer({file});
  Press(p->GetSafeHwnd(), panner::kLoadSetup);
  uit::Pump();
  EXPECT_TRUE(SameWords(*setup_, before));
  bool told = false;
  for (const auto& q : bridge_->bridge.Questions()) told = told || q.text == "Could not read " + file;
  EXPECT_TRUE(told);
  bridge_->bridge.QueueFileDialogAnswer({file});
  Press(p->GetSafeHwnd(), panner::kSaveSetup);
  uit::Pump();
  EXPECT_LT(platform::FileSize(file), 64 * 1024);
  SurroundSetup back = *setup_;
  back.sourceX[0] = 0;
  EXPECT_TRUE(ReadSurroundSetupFile(arr_, track_, file, &back));
  EXPECT_EQ(back.sourceX[0], 610);
  std::remove(file.c_str());
}

TEST_F(SurroundPannerTest, APannerWhoseProjectClosedLetsGoOfItAndCloses) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  ASSERT_EQ(CloseProjekt(arr_, 1), 1);
  arr_ = nullptr;
  // A click and a typed value reach nothing of the closed project.
  uit::Click(h, POINT{p->FieldRect().left + 20, p->FieldRect().top + 20});
  uit::Pump();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(CVAVIDO::Find(setup_), nullptr);
}

TEST_F(SurroundPannerTest, JoiningALinkGroupTakesTheGroupsSettingsButNotItsSources) {
  SurroundSetup* other = GetTrackSurroundSetup(GetTrackByIndex(arr_, 2));
  other->linkGroup = 3;
  other->centerLevel = 0.4f;
  other->pannerMode = 1;
  other->sourceX[0] = 77;
  other->lfeVolume = 0.125f;
  const int ownX = setup_->sourceX[0];
  const float ownLfe = setup_->lfeVolume;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  struct Case {
    int entry, group;
    float centre;
  } const cases[] = {{0, 0, 1.0f}, {3, 3, 0.4f}};
  for (const Case& c : cases) {
    setup_->centerLevel = 1.0f;
    ::SendDlgItemMessage(h, panner::kGroupCombo, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kGroupCombo, CBN_SELCHANGE), 0);
    EXPECT_EQ(setup_->linkGroup, c.group) << c.entry;
    EXPECT_EQ(setup_->centerLevel, c.centre) << c.entry;
  }
  EXPECT_EQ(setup_->pannerMode, 1);
  EXPECT_EQ(setup_->sourceX[0], ownX);
  EXPECT_EQ(setup_->lfeVolume, ownLfe);
  // Out of range groups are kept to 0 .. 16.
  SetLinkGroup(arr_, track_, setup_, 40);
  EXPECT_EQ(setup_->linkGroup, 16);
  SetLinkGroup(arr_, track_, setup_, -2);
  EXPECT_EQ(setup_->linkGroup, 0);
}

TEST_F(SurroundPannerTest, WithTheTransitionOptionDrawModeMarksTheTransitionsLengthFromTheStart) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  Tick(h, panner::kAutomation, true);
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = 30000;
  SetShellStateHooks({[](int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }, [] { return false; }});
  Tick(h, panner::kDraw, true);
  SetShellStateHooks({});
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_CHECKED)) << "no range asked for";
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Right, 44100 * kTransitionLengthMs / 1000);
}

// The points of a track envelope: position and value.
std::vector<std::pair<int64_t, float>> EnvelopePoints(SampleInfo* track, int envelope) {
  std::vector<std::pair<int64_t, float>> out;
  for (auto* p = ListFirstAs<RubberListEntry>(&track->si_Envelopes[envelope].points); p != nullptr; p = ListNextAs(p))
    out.emplace_back(p->position, p->value);
  return out;
}

TEST_F(SurroundPannerTest, AMovementDrawnInTheFieldIsSpreadOverTheMarkedRangeAsOneStep) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  // Draw mode needs position automation and a marked range.
  Tick(h, panner::kDraw, true);
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_UNCHECKED)) << "no automation yet";
  Tick(h, panner::kAutomation, true);
  EXPECT_NE(track_->si_MixFlags & kTrackSurroundAutomation, 0u);
  shownBefore_ = Messages().size();
  Tick(h, panner::kDraw, true);
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_UNCHECKED)) << "no range marked";
  EXPECT_EQ(Messages().size(), shownBefore_ + 1) << "the user is told";
  arr_->pi_RangeInfo.ri_Left = 10000;
  arr_->pi_RangeInfo.ri_Right = 110000;
  Tick(h, panner::kDraw, true);
  ASSERT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_CHECKED));
  const int sourceX = setup_->sourceX[0], sourceY = setup_->sourceY[0];

  // A click alone is a path of one point: nothing is written, and there is
  // no step to undo.
  const RECT f = p->FieldRect();
  const int beforeClick = arr_->pi_UndoCount;
  uit::Click(h, POINT{f.left + 30, f.top + 30});
  EXPECT_TRUE(EnvelopePoints(track_, 1).empty());
  EXPECT_TRUE(EnvelopePoints(track_, 3).empty());
  EXPECT_EQ(arr_->pi_UndoCount, beforeClick);

  // From the left front to the right rear: the press and four moves.
  const int steps = arr_->pi_UndoCount;
  uit::Drag(h, POINT{f.left, f.top}, POINT{f.right - 1, f.bottom - 1}, 4);
  uit::Pump();
  const auto x = EnvelopePoints(track_, 1), y = EnvelopePoints(track_, 3);
  std::vector<int64_t> at;
  for (const auto& [position, value] : x)
    if (position >= 10000 && position < 110000) at.push_back(position);
  EXPECT_EQ(at, (std::vector<int64_t>{10000, 30000, 50000, 70000, 90000, 109999}));
  ASSERT_FALSE(x.empty());
  ASSERT_FALSE(y.empty());
  // The left front corner is the top of both envelopes, the right rear their bottom.
  const auto first = std::find_if(x.begin(), x.end(), [](const auto& q) { return q.first == 10000; });
  ASSERT_NE(first, x.end());
  EXPECT_NEAR(first->second, 32768.0f, 1.0f);
  EXPECT_LT(x.back().second, -30000.0f);
  EXPECT_LT(y.back().second, -30000.0f);
  EXPECT_EQ(arr_->pi_UndoCount, std::max(steps, 1) + 1) << "one step for the drawn movement";
  // The source goes back to where it stood before the drawing.
  EXPECT_EQ(setup_->sourceX[0], sourceX);
  EXPECT_EQ(setup_->sourceY[0], sourceY);
  EXPECT_EQ(setup_->editFlags & kSurroundRecording, 0);
}

TEST_F(SurroundPannerTest, ASourceDraggedWhileThePlayGoesOnIsRecordedIntoThePositionEnvelopesAsOneStep) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  Tick(h, panner::kAutomation, true);
  ASSERT_NE(track_->si_MixFlags & kTrackSurroundAutomation, 0u);
  const int staticX = setup_->sourceX[0], staticY = setup_->sourceY[0];
  const RECT f = p->FieldRect();
  const int w = f.right - f.left, fh = f.bottom - f.top;
  arr_->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
  ASSERT_EQ(PreLoadPlay(arr_, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(arr_, 0), 1);
  AudioOutUnit* unit = GetPlayUnitOfProject(arr_);
  ASSERT_NE(unit, nullptr);
  // Where the device has played to when the pointer does each thing.
  struct Step {
    int64_t played;
    POINT at;  // in the field
  } const steps[] = {{10000, {w / 4, fh / 4}}, {20000, {w / 2, fh / 2}}, {30000, {w * 3 / 4, fh * 3 / 4}},
                     {40000, {w * 3 / 4, fh * 3 / 4}}};
  auto client = [&](POINT q) { return POINT{f.left + q.x, f.top + q.y}; };
  const int undoBefore = arr_->pi_UndoCount;
  unit->playPosition.store(steps[0].played);
  uit::MouseDown(h, client(steps[0].at));
  // While it is dragged the mix hears the source where the pointer is.
  EXPECT_EQ(setup_->sourceX[0], PixelToFieldX(steps[0].at.x, w));
  EXPECT_NE(setup_->editFlags & kSurroundRecording, 0);
  unit->playPosition.store(steps[1].played);
  uit::MouseMove(h, client(steps[1].at), uit::kLeft);
  unit->playPosition.store(steps[2].played);
  uit::MouseMove(h, client(steps[2].at), uit::kLeft);
  unit->playPosition.store(steps[3].played);
  uit::MouseUp(h, client(steps[3].at));
  StopPlayback(0x3);
  uit::Pump();

  // Each piece of the play holds the place the source had then.
  for (int envelope : {1, 3}) {
    SCOPED_TRACE(envelope);
    const auto points = EnvelopePoints(track_, envelope);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().first, 10000);
    EXPECT_EQ(points.back().first, 39999);
    for (const auto& [position, value] : points) {
      const int piece = static_cast<int>((position - 10000) / 10000);
      ASSERT_GE(piece, 0);
      ASSERT_LT(piece, 3);
      const POINT at = steps[piece].at;
      const PathValues v = SourceEnvelopeValues(PixelToFieldX(at.x, w), PixelToFieldY(at.y, fh));
      EXPECT_FLOAT_EQ(value, envelope == 1 ? v.x : v.y) << position;
    }
  }
  // The left front quarter lies left and in front: both envelopes above 0.
  EXPECT_GT(EnvelopePoints(track_, 1).front().second, 0.0f);
  EXPECT_GT(EnvelopePoints(track_, 3).front().second, 0.0f);
  EXPECT_EQ(arr_->pi_UndoCount, std::max(undoBefore, 1) + 1) << "one step for the recorded movement";
  // The recording is over: the source is back where it stood, and the mix
  // follows the envelopes.
  EXPECT_EQ(setup_->editFlags & kSurroundRecording, 0);
  EXPECT_EQ(setup_->sourceX[0], staticX);
  EXPECT_EQ(setup_->sourceY[0], staticY);
  // Without a play the drag records nothing and leaves no step to undo.
  const auto before = EnvelopePoints(track_, 1);
  const int undoAfter = arr_->pi_UndoCount;
  uit::Drag(h, client(steps[0].at), client(steps[2].at));
  uit::Pump();
  EXPECT_EQ(EnvelopePoints(track_, 1), before);
  EXPECT_EQ(arr_->pi_UndoCount, undoAfter);
}

TEST_F(SurroundPannerTest, ALiveRecordingEndsWhenThePlayLeavesTheMarkedRange) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  Tick(h, panner::kAutomation, true);
  const RECT f = p->FieldRect();
  arr_->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
  ASSERT_EQ(PreLoadPlay(arr_, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(arr_, 0), 1);
  AudioOutUnit* unit = GetPlayUnitOfProject(arr_);
  ASSERT_NE(unit, nullptr);
  struct Case {
    int64_t left, right;  // the marked range
    int64_t endsAt;       // the last recorded sample + 1; 0: the drag goes on past it
  } const cases[] = {{5000, 50000, 50000}, {5000, 30000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    for (int e : {1, 3}) {
      while (auto* q = ListFirstAs<RubberListEntry>(&track_->si_Envelopes[e].points)) RemoveTrackEnvelopePoint(track_, e, q);
    }
    arr_->pi_RangeInfo.ri_Left = c.left;
    arr_->pi_RangeInfo.ri_Right = c.right;
    unit->playPosition.store(10000);
    uit::MouseDown(h, POINT{f.left + 40, f.top + 40});
    unit->playPosition.store(60000);
    uit::MouseMove(h, POINT{f.left + 80, f.top + 40}, uit::kLeft);
    // A range longer than 32000 samples ends the recording at its end; the
    // pointer's later moves are no drag any more.
    EXPECT_EQ((setup_->editFlags & kSurroundRecording) == 0, c.endsAt != 0);
    unit->playPosition.store(70000);
    uit::MouseMove(h, POINT{f.left + 120, f.top + 40}, uit::kLeft);
    uit::MouseUp(h, POINT{f.left + 120, f.top + 40});
    const auto points = EnvelopePoints(track_, 1);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().first, c.endsAt != 0 ? c.endsAt - 1 : 69999);
  }
  StopPlayback(0x3);
}

TEST_F(SurroundPannerTest, WithPositionAutomationTheFieldShowsTheSourceWhereTheEnvelopesHaveItAtTheCursor) {
  // From the left front at 0 to the right rear at 100000.
  for (int e : {1, 3}) {
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 0, 32768.0f), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 100000, -32768.0f), nullptr);
  }
  setup_->sourceX[0] = 300, setup_->sourceY[0] = 200;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const RECT f = p->FieldRect();
  const int w = f.right - f.left, fh = f.bottom - f.top;
  auto shown = [&](int x, int y) { return POINT{f.left + FieldToPixelX(x, w), f.top + FieldToPixelY(y, fh)}; };
  auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
  // Without automation the set-up's own place.
  EXPECT_TRUE(same(p->SourcePixel(0), shown(300, 200)));
  Tick(h, panner::kAutomation, true);
  struct Case {
    int64_t cursor;
    int x, y;
  } const cases[] = {{0, 0, 0}, {50000, 500, 333}, {100000, 1000, 666}, {300000, 1000, 666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = c.cursor;
    uit::Advance(150);
    EXPECT_NEAR(p->SourcePixel(0).x, shown(c.x, c.y).x, 1);
    EXPECT_NEAR(p->SourcePixel(0).y, shown(c.x, c.y).y, 1);
  }
  // The levels shown are those of the place followed: at the right rear
  // the right surround takes more than the left front.
  EXPECT_GT(setup_->resultDb[5][0] + setup_->resultDb[5][1], setup_->resultDb[0][0] + setup_->resultDb[0][1]);
  // The set-up's own place is untouched, and comes back with automation off.
  EXPECT_EQ(setup_->sourceX[0], 300);
  Tick(h, panner::kAutomation, false);
  EXPECT_TRUE(same(p->SourcePixel(0), shown(300, 200)));
}

TEST(PannerField, ShownNumbersLoseTheSignOfZeroAndTypedOnesReadTenCharacters) {
  struct Shown {
    const char* format;
    double v;
    const char* text;
  } const shown[] = {{"%.2f", -0.001, "0.00"}, {"%.0f", -0.4, "0"}, {"%.1f", -0.04, "0.0"},
                     {"%.1f", -1.5, "-1.5"}, {"%.2f", 0.0, "0.00"}, {"%.0f", -12.0, "-12"}};
  for (const Shown& c : shown) EXPECT_EQ(PannerNumberText(c.format, c.v), c.text) << c.v;
  struct Typed {
    const char* text;
    double v;
  } const typed[] = {{"12.5", 12.5}, {"-6", -6.0}, {"", 0.0}, {"abc", 0.0}, {"123456789012", 1234567890.0}};
  for (const Typed& c : typed) EXPECT_EQ(PannerTypedNumber(c.text), c.v) << c.text;
  // The LFE field and the bass dialog's volume field follow the same rule.
  EXPECT_EQ(LfeFieldText(1, 0.99f), "0");
  std::string bass;
  (void)BassVolumeFromTyped(-0.001, &bass);
  EXPECT_EQ(bass, "0.00");
}

TEST(PannerField, LevelCirclesRampAndSpeakerLabels) {
  struct Level {
    double db;
    int radius;
  } const levels[] = {{0.0, 36}, {-25.0, 18}, {-50.0, 0}, {-60.0, 0}, {6.0, 36}};
  for (const Level& l : levels) EXPECT_EQ(LevelCircleRadius(l.db), l.radius) << l.db;
  EXPECT_EQ(PannerRampColour(0.0), RGB(255, 0, 0));
  EXPECT_EQ(PannerRampColour(-40.0), RGB(0, 0, 150));
  EXPECT_EQ(PannerRampColour(-1000000.0), PannerRampColour(-127.0));
  EXPECT_DOUBLE_EQ(SpeakerLevelDb(-1000000.0, -1000000.0), -90.0);
  EXPECT_NEAR(SpeakerLevelDb(0.0, 0.0), 6.0206, 1e-4);

  struct Name {
    const char* name;
    const char* label;
  } const names[] = {{"Right surround", "Rs"},  {"Left surround", "Ls"}, {"Low Freq. Effect", "LFE"},
                     {"Center", "C"},           {"Left", "L"},           {"Rear 2 Left", "R2L"},
                     {"", ""}};
  for (const Name& n : names) EXPECT_EQ(AbbreviateSpeakerName(n.name), n.label) << n.name;
  EXPECT_EQ(AbbreviateSpeakerName("Alpha Beta Gamma", 3), "AB");
  EXPECT_EQ(LfeFieldText(1, 0.0f), "-90");
  EXPECT_EQ(LfeFieldText(0, 1.0f), "mute");
}

TEST(PannerField, DrawnPathsSpreadOverTheRangeAndStopAtTheirLimit) {
  EXPECT_TRUE(DrawnPathPositions(0, 1000000, 2).empty());
  EXPECT_TRUE(DrawnPathPositions(0, 1000000, 0).empty());
  EXPECT_TRUE(DrawnPathPositions(500, 500, 10).empty());
  const std::vector<int64_t> at = DrawnPathPositions(1000, 1001000, 500);
  ASSERT_EQ(at.size(), 500u);
  EXPECT_EQ(at.front(), 1000);
  for (size_t i = 1; i < at.size(); ++i) ASSERT_EQ(at[i] - at[i - 1], 2000) << i;
  // Never past the range's last sample.
  const std::vector<int64_t> tight = DrawnPathPositions(0, 10, 7);
  EXPECT_LE(tight.back(), 9);

  DrawnPath path;
  for (int i = 0; i < kMaxDrawnPathPoints; ++i) ASSERT_TRUE(path.Append(i % 300, i % 200));
  EXPECT_FALSE(path.Append(1, 1));
  EXPECT_EQ(path.Count(), kMaxDrawnPathPoints);

  // The envelope values of the field's corners and centre.
  struct Value {
    int px, py;
    float x, y;
  } const values[] = {{0, 0, 32768.0f, 32768.0f}, {300, 200, -32768.0f, -32768.0f}, {150, 100, 0.0f, 0.0f}};
  for (const Value& v : values) {
    const PathValues got = DrawnPathValues(v.px, v.py, 300, 200);
    EXPECT_NEAR(got.x, v.x, 70.0f) << v.px;
    EXPECT_NEAR(got.y, v.y, 120.0f) << v.py;
  }
}

TEST(PannerField, DropsKeepTheMarginAndTheSecondSourceFollowsByMode) {
  struct Drop {
    int px, py;
    FieldPoint at;
  } const drops[] = {{-50, -50, {40, 39}}, {350, 250, {960, 626}}, {150, 100, {500, 333}}};
  for (const Drop& d : drops) {
    const FieldPoint p = DropPosition(d.px, d.py, 300, 200);
    EXPECT_EQ(p.x, d.at.x) << d.px;
    EXPECT_EQ(p.y, d.at.y) << d.py;
  }
  SurroundSetup s{};
  InitSurroundSetup(&s);
  struct Follow {
    int mode, x, y;
  } const follows[] = {{1, 200, 566}, {2, 800, 100}, {3, 800, 566}, {4, 400, 70}, {0, -1, -1}, {5, -1, -1}};
  for (const Follow& f : follows) {
    s.sourceMode = f.mode;
    s.sourceX[0] = 200, s.sourceY[0] = 100;
    s.sourceX[1] = -1, s.sourceY[1] = -1;
    s.parallelVectorX = 200.0f, s.parallelVectorY = 30.0f;
    (void)FollowSecondSource(&s, 0, 1);
    EXPECT_EQ(s.sourceX[1], f.x) << f.mode;
    EXPECT_EQ(s.sourceY[1], f.y) << f.mode;
  }
}

TEST(PannerLinks, CopyMasksTakeTheirFieldsOnly) {
  SurroundSetup a{}, b{};
  InitSurroundSetup(&a);
  InitSurroundSetup(&b);
  b.sourceX[0] = 11, b.lfeVolume = 0.5f, b.centerLevel = 0.25f, b.trackFlags = kSurroundLfeOnly | 0x40;
  b.pannerMode = 2, b.sourceMode = 3, b.panLawLevel = 4.5f;
  CopySurroundSetup(&a, b, kLinkGroupMask);
  EXPECT_NE(a.sourceX[0], 11);
  EXPECT_NE(a.lfeVolume, 0.5f);
  EXPECT_NE(a.sourceMode, 3);
  EXPECT_EQ(a.centerLevel, 0.25f);
  EXPECT_EQ(a.pannerMode, 2);
  EXPECT_EQ(a.panLawLevel, 4.5f);
  // The LFE-only bit stays the target's unless asked for.
  EXPECT_EQ(a.trackFlags, 0x40);
  CopySurroundSetup(&a, b, kCopyTrackFlags | kCopyLfeOnlyToo);
  EXPECT_EQ(a.trackFlags, kSurroundLfeOnly | 0x40);
}


// A block of a sine tone at `db` dBFS on both channels, as a track's
// stereo mix buffer holds it.
std::vector<float> ToneBlock(double db, int frames) {
  std::vector<float> b(2 * static_cast<size_t>(frames));
  const double a = std::pow(10.0, db / 20.0);
  for (int i = 0; i < frames; ++i)
    b[2 * i] = b[2 * i + 1] = static_cast<float>(a * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * i / 44100.0));
  return b;
}

double PeakDbOf(const std::vector<float>& b, int side) {
  float p = 0.0f;
  for (size_t i = side; i < b.size(); i += 2) p = std::max(p, std::fabs(b[i]));
  return 20.0 * std::log10(static_cast<double>(p));
}

TEST_F(SurroundPannerTest, TheMetersShowThePlayingTracksLevelsFallWhenItStopsAndStartAgainAtTheNextPlay) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const CQV_PeakMeterCtrl* in = p->Meter(0);
  const CQV_PeakMeterCtrl* out = p->Meter(1);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // The meters stand where their placeholders are, at their pictures' size.
  for (int id : {panner::kInputMeter, panner::kOutputMeter}) {
    RECT r{};
    ::GetClientRect(::GetDlgItem(h, id), &r);
    EXPECT_EQ(r.bottom, 232) << id;
    EXPECT_EQ(r.right, id == panner::kInputMeter ? 40 : 72) << id;
  }
  EXPECT_EQ(in->GetChannelStart(1), 30);
  EXPECT_EQ(out->GetChannelStart(0), 22);
  auto tick = [&] { ::SendMessage(h, WM_TIMER, 31278, 0); };
  auto play = [&](double db) {
    std::vector<float> block = ToneBlock(db, 4410);
    ProcessTrackSurround(arr_, track_, block.data(), 0, 4410, 0);
    tick();
    return block;
  };
  ASSERT_EQ(PreLoadPlay(arr_, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(arr_, 0), 1);
  const std::vector<float> encoded = play(-6.0);
  // A tone at -6 dBFS reads -6 dB on both input bars: 173 of the 232
  // pixels, between the knees at 84 pixels from the top (-10 dB) and the
  // top less the 20-pixel head (0 dB).
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(in->GetPeak(c), -6.0, 0.05);
    EXPECT_EQ(in->GetChannelPosition(c), 173);
    // The output meter shows what the panner made of it.
    EXPECT_NEAR(out->GetPeak(c), PeakDbOf(encoded, c), 0.01);
    EXPECT_GT(out->GetChannelPosition(c), 0);
  }
  // Stopped, the words keep the last block, yet the bars fall to nothing
  // while the peak marks hold.
  StopPlayback(0x3);
  uit::Pump();
  tick();
  for (int i = 0; i < 40; ++i)
    for (int id : {panner::kInputMeter, panner::kOutputMeter}) ::SendMessage(::GetDlgItem(h, id), WM_TIMER, kQVPeakRecoilTimer, 0);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(in->GetChannelPosition(c), 0);
    EXPECT_EQ(out->GetChannelPosition(c), 0);
    EXPECT_NEAR(in->GetPeak(c), -6.0, 0.05);
  }
  // The next play starts the marks again: a quieter tone is its own peak.
  ASSERT_EQ(PreLoadPlay(arr_, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(arr_, 0), 1);
  (void)play(-20.0);
  for (int c = 0; c < 2; ++c) EXPECT_NEAR(in->GetPeak(c), -20.0, 0.05);
  StopPlayback(0x3);
}

TEST_F(SurroundPannerTest, TheSurroundReverbButtonsSwitchTheSecondTracksReverbAndEcho) {
  RegisterSimpleEffects();
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  auto effect = [&](int family) { return GetTrackChainEffect(arr_, track_, family, false, nullptr); };
  auto on = [&](int family) {
    CAudioEffect* e = effect(family);
    return e != nullptr && e->IsOn() && !e->IsBypassed();
  };
  ASSERT_EQ(SetSecondTrackSurround(arr_, -2), 0);
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kReverbSwitch), BST_UNCHECKED);
  Tick(h, panner::kReverbSwitch, true);
  EXPECT_TRUE(on(21));
  EXPECT_TRUE(on(40));
  EXPECT_EQ(SetSecondTrackSurround(arr_, -2), 1);
  EXPECT_EQ(SetSecondTrackSurround(arr_, 32), 1) << "32 leaves the state";
  Tick(h, panner::kReverbSwitch, false);
  EXPECT_FALSE(on(21));
  EXPECT_FALSE(on(40));
  EXPECT_EQ(SetSecondTrackSurround(arr_, 32), 0);
  // Edit switches it on and shows that on the switch.
  Press(h, panner::kReverbEdit);
  uit::Pump();
  EXPECT_TRUE(on(21));
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kReverbSwitch), BST_CHECKED);
  // -1 toggles; 16 switches off, also when it is off already.
  EXPECT_EQ(SetSecondTrackSurround(arr_, -1), 0);
  EXPECT_FALSE(on(21));
  EXPECT_EQ(SetSecondTrackSurround(arr_, 16), 0);
  // Without a second track there is no surround reverb.
  ProjektInfo* one = Arrangement("one", 1, 44100, 44100);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(SetSecondTrackSurround(one, 1), 0);
}


TEST_F(SurroundPannerTest, TheSpeakerDelaysAreTypedPerSpeakerAndSideAndNeverBelowZero) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  struct Case {
    int entry;    // of the speaker combo
    int field;
    const char* typed;
  } const cases[] = {{0, panner::kDelayLeft, "100"}, {0, panner::kDelayRight, "250"}, {2, panner::kDelayLeft, "-40"}};
  const SpeakerLayout* layout = FindSpeakerLayout(arr_);
  ASSERT_NE(layout, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kSpeakerCombo, CBN_SELCHANGE), 0);
    const int speaker = p->SelectedSpeaker();
    EXPECT_EQ(speaker, GetSpeakerChannel(layout, c.entry));
    const float other = setup_->speakerDelay[speaker][c.field == panner::kDelayLeft ? 1 : 0];
    Type(h, c.field, c.typed);
    const double typed = std::max(std::atof(c.typed), 0.0);
    const float want = static_cast<float>(SurroundInternalValue(kSurroundValueDelay, typed, setup_->pannerMode, 44100));
    EXPECT_FLOAT_EQ(setup_->speakerDelay[speaker][c.field == panner::kDelayLeft ? 0 : 1], want);
    EXPECT_FLOAT_EQ(setup_->speakerDelay[speaker][c.field == panner::kDelayLeft ? 1 : 0], other) << "the other side stays";
    char shown[32] = {};
    ::GetDlgItemText(h, c.field, shown, sizeof shown);
    EXPECT_EQ(std::atof(shown), typed);
  }
  // Another speaker shows its own delays.
  ::SendDlgItemMessage(h, panner::kSpeakerCombo, CB_SETCURSEL, 1, 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kSpeakerCombo, CBN_SELCHANGE), 0);
  char shown[32] = {};
  ::GetDlgItemText(h, panner::kDelayLeft, shown, sizeof shown);
  EXPECT_STREQ(shown, "0");
}

TEST_F(SurroundPannerTest, ATrackTakenOutOfSurroundDisablesTheSurroundControlsAndTheField) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  // (The bass management follows the layout, not the track: the table of
  // TheSurroundSwitchAndTheBassButtonFollowTheLayoutInEveryState.)
  const int ids[] = {panner::kAutomation, panner::kShowVolume, panner::kShowName, panner::kShowSoundField,
                     panner::kShowPanDelay, panner::kOpenPanSettings, panner::kSaveSetup, panner::kLoadSetup};
  for (int id : ids) EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
  const RECT f = p->FieldRect();
  const POINT from = p->SourcePixel(0);
  const POINT to{f.left + 30, f.top + 30};
  Tick(h, panner::kTrackSurroundSwitch, false);
  ASSERT_EQ(track_->si_MixFlags & kTrackSurround, 0u);
  for (int id : ids) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
  const int x = setup_->sourceX[0], y = setup_->sourceY[0];
  uit::Drag(h, from, to);
  uit::Pump();
  EXPECT_EQ(setup_->sourceX[0], x) << "the field takes no drag";
  EXPECT_EQ(setup_->sourceY[0], y);
  Tick(h, panner::kTrackSurroundSwitch, true);
  for (int id : ids) EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
  uit::Drag(h, from, to);
  uit::Pump();
  EXPECT_NE(setup_->sourceX[0], x) << "back in surround the field takes it";
}

// The track's own surround switch and the bass management answer to the
// layout alone: a project that plays through the layout greys the switch
// (every track is in the room) and offers the bass management; otherwise
// the switch shows the track's routing and the bass management is grey.
// Neither changes with what the user selected, dragged or linked.
TEST_F(SurroundPannerTest, TheSurroundSwitchAndTheBassButtonFollowTheLayoutInEveryState) {
  struct Case {
    const char* what;
    bool wholeProject;  // the layout's surround output
    bool inSurround;
    std::function<void(CVAVIDO*, HWND)> then;
    bool switchEnabled, switchChecked, bassEnabled;
  };
  const auto nothing = [](CVAVIDO*, HWND) {};
  const Case cases[] = {
      {"in surround, nothing selected", false, true, nothing, true, true, false},
      {"in surround, a source dragged", false, true,
       [](CVAVIDO* p, HWND h) {
         const RECT f = p->FieldRect();
         uit::Drag(h, p->SourcePixel(0), POINT{f.left + 40, f.top + 40});
       },
       true, true, false},
      {"in surround, linked to all tracks", false, true,
       [this](CVAVIDO*, HWND h) {
         GetSpeakerLayout(arr_)->linkAllTracks = 1;
         Type(h, panner::kCentre, "80");
       },
       true, true, false},
      {"in surround, in link group 3", false, true,
       [](CVAVIDO*, HWND h) {
         ::SendDlgItemMessage(h, panner::kGroupCombo, CB_SETCURSEL, 3, 0);
         ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kGroupCombo, CBN_SELCHANGE), 0);
       },
       true, true, false},
      {"surround switched off in the panner", false, true,
       [](CVAVIDO*, HWND h) { Tick(h, panner::kTrackSurroundSwitch, false); }, true, false, false},
      {"not in surround when opened", false, false, nothing, true, false, false},
      {"the project plays through the layout", true, true, nothing, false, true, true},
      {"through the layout, a source dragged", true, false,
       [](CVAVIDO* p, HWND h) {
         const RECT f = p->FieldRect();
         uit::Drag(h, p->SourcePixel(0), POINT{f.left + 40, f.top + 40});
       },
       false, false, true},
      {"through the layout, linked", true, true,
       [this](CVAVIDO*, HWND h) {
         GetSpeakerLayout(arr_)->linkAllTracks = 1;
         Type(h, panner::kCentre, "80");
       },
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSpeakerLayout(arr_)->surroundOutput = c.wholeProject ? 1 : 0;
    GetSpeakerLayout(arr_)->linkAllTracks = 0;
    ASSERT_EQ(SetTrackSurround(arr_, track_, c.inSurround ? 1 : 0, 0), c.inSurround ? 1 : 0);
    CVAVIDO* p = Open();
    ASSERT_NE(p, nullptr);
    HWND h = p->GetSafeHwnd();
    c.then(p, h);
    uit::Pump();
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(h, panner::kTrackSurroundSwitch)) != FALSE, c.switchEnabled);
    EXPECT_EQ(::IsDlgButtonChecked(h, panner::kTrackSurroundSwitch) == BST_CHECKED, c.switchChecked);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(h, panner::kOpenBass)) != FALSE, c.bassEnabled);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    uit::Pump();
  }
  GetSpeakerLayout(arr_)->surroundOutput = 0;
  GetSpeakerLayout(arr_)->linkAllTracks = 0;
}

// The scroll bar under the field moves the width of the sound field: a
// line by 1, a page by 10, the thumb from the top (100) down; the value
// beside it and the width field follow, the far speakers hear more of a
// wide field, and Cancel gives the old width back.
TEST_F(SurroundPannerTest, TheWidthBarMovesTheFieldsWidthAndTheFarSpeakersHearIt) {
  setup_->sourceX[0] = 100, setup_->sourceY[0] = 100;
  setup_->fadeLength = 40;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  HWND bar = ::GetDlgItem(h, panner::kWidthBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 60) << "upside down: 40 stands 60 from the top";
  auto scroll = [&](int code, int thumb = 0) {
    ::SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(bar));
    uit::Pump();
  };
  auto rightDb = [&] { return SpeakerLevelDb(setup_->resultDb[1][0], setup_->resultDb[1][1]); };
  struct Case {
    int code, thumb, width;
    const char* shown;
  } const cases[] = {{SB_PAGEUP, 0, 50, " 50"},      {SB_LINEUP, 0, 51, " 51"},    {SB_LINEDOWN, 0, 50, " 50"},
                     {SB_PAGEDOWN, 0, 40, " 40"},    {SB_THUMBTRACK, 20, 80, " 80"}, {SB_TOP, 0, 100, "100"},
                     {SB_PAGEUP, 0, 100, "100"},     {SB_BOTTOM, 0, 0, "  0"},     {SB_PAGEDOWN, 0, 0, "  0"},
                     {SB_THUMBPOSITION, 90, 10, " 10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    scroll(c.code, c.thumb);
    EXPECT_EQ(setup_->fadeLength, c.width);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 100 - c.width);
    EXPECT_EQ(::GetDlgItemString(h, panner::kWidthBarText), c.shown);
    EXPECT_EQ(std::stod(::GetDlgItemString(h, panner::kWidth)),
              SurroundDisplayValue(kSurroundValueWidth, c.width, 0, 44100));
  }
  // A source at the left front: the right speaker is out of reach of a
  // narrow field and hears a wide one.
  const double narrow = rightDb();
  scroll(SB_TOP);
  const double wide = rightDb();
  EXPECT_LE(narrow, -90.0);
  EXPECT_GT(wide, -30.0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  uit::Pump();
  EXPECT_EQ(setup_->fadeLength, 40);
}

// The width field is heard while it is typed: each change of its text
// moves the width, the bar and its value, and leaves the text alone.
TEST_F(SurroundPannerTest, TheWidthIsTakenWhileItIsTyped) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  HWND bar = ::GetDlgItem(h, panner::kWidthBar);
  struct Case {
    const char* typed;
    double percent;
  } const cases[] = {{"1", 1.0}, {"10", 10.0}, {"100", 100.0}, {"250", 100.0}, {"-5", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(h, panner::kWidth, c.typed, EN_CHANGE);
    const int width = static_cast<int>(SurroundInternalValue(kSurroundValueWidth, c.percent, 0, 44100));
    EXPECT_EQ(setup_->fadeLength, width);
    EXPECT_EQ(::GetDlgItemString(h, panner::kWidth), c.typed);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 100 - std::clamp(width, 0, 100));
  }
  // In panning-law mode the field is the pan law.
  ::SendDlgItemMessage(h, panner::kModeCombo, CB_SETCURSEL, 1, 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kModeCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(::GetDlgItem(h, panner::kModeCombo)));
  Type(h, panner::kWidth, "4.5", EN_CHANGE);
  EXPECT_FLOAT_EQ(setup_->panLawLevel, static_cast<float>(SurroundInternalValue(kSurroundValuePanLaw, 4.5, 1, 44100)));
}

// With every track linked, the width moved in one panner shows at once in
// the open panner of another track, which is reloaded; the panner moved
// from is left as it is.
TEST_F(SurroundPannerTest, ALinkedChangeReloadsTheOtherTracksOpenPanners) {
  SampleInfo* first = GetTrackByIndex(arr_, 0);
  ASSERT_EQ(SetTrackSurround(arr_, first, 1, 0), 1);
  CVAVIDO* p = Open();
  CVAVIDO* q = Open(first);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  GetSpeakerLayout(arr_)->linkAllTracks = 1;
  HWND h = p->GetSafeHwnd();
  ::SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(::GetDlgItem(h, panner::kWidthBar)));
  uit::Pump();
  EXPECT_EQ(GetTrackSurroundSetup(first)->fadeLength, 100);
  EXPECT_EQ(::GetDlgItemString(q->GetSafeHwnd(), panner::kWidthBarText), "100");
  EXPECT_EQ(::GetScrollPos(::GetDlgItem(q->GetSafeHwnd(), panner::kWidthBar), SB_CTL), 0);
  // Asked to reload the others of track 1, track 0's panner shows its
  // set-up again; track 1's own is not touched.
  GetTrackSurroundSetup(first)->fadeLength = 30;
  setup_->fadeLength = 70;
  RefreshTrackPanners(0, 1, arr_);
  EXPECT_EQ(::GetDlgItemString(q->GetSafeHwnd(), panner::kWidthBarText), " 30");
  EXPECT_EQ(::GetDlgItemString(h, panner::kWidthBarText), "100");
  GetSpeakerLayout(arr_)->linkAllTracks = 0;
}

TEST_F(SurroundPannerTest, TheWidthBarIsDisabledWithTheSurroundControls) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  HWND bar = ::GetDlgItem(h, panner::kWidthBar);
  Tick(h, panner::kTrackSurroundSwitch, false);
  EXPECT_FALSE(::IsWindowEnabled(bar));
  const int width = setup_->fadeLength;
  ::SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(setup_->fadeLength, width);
}

TEST(PannerField, LegendsReadFromPlusHundredToMinusHundredAcrossTheFieldsSpan) {
  const std::vector<LegendLabel> x = XLegendLabels(40, 440, 10);
  const char* texts[] = {"100", "75", "50", "25", "0%", "-25", "-50", "-75", "-100"};
  ASSERT_EQ(x.size(), 9u);
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].text, texts[i]);
    EXPECT_EQ(x[i].x, 40 + 50 * static_cast<int>(i));
    EXPECT_EQ(x[i].y, 10);
  }
  // Vertical: 100 is not written; each text stands with its middle on its
  // tick, right-aligned 3 pixels inside.
  const std::vector<LegendLabel> y = YLegendLabels(20, 286, 60, 12);
  ASSERT_EQ(y.size(), 8u);
  for (size_t i = 0; i < y.size(); ++i) {
    EXPECT_EQ(y[i].text, texts[i + 1]);
    EXPECT_EQ(y[i].x, 57);
    EXPECT_EQ(y[i].y, static_cast<int>((static_cast<double>(i) - 3.0) / 4.0 * 133.0 + 153.0) + 6);
  }
  EXPECT_TRUE(XLegendLabels(0, 100, 0, 0).empty());
}

TEST(PannerField, SoundFieldRingsShrinkTowardsTheSourceAndGrowWithTheWidth) {
  SurroundSetup s;
  InitSurroundSetup(&s);
  const std::vector<LevelRing> rings = SoundFieldRings(s, 400);
  ASSERT_GT(rings.size(), 5u);
  for (size_t i = 1; i < rings.size(); ++i) {
    EXPECT_LE(rings[i].radius, rings[i - 1].radius - 2) << "rings closer than 2 pixels are left out";
    EXPECT_GT(rings[i].db, rings[i - 1].db);
  }
  EXPECT_GE(rings.front().db, -90.0);
  EXPECT_LE(rings.back().db, 0.0);
  // The outermost ring lies inside the sound field's radius.
  EXPECT_LE(rings.front().radius, static_cast<int>(SoundFieldRadius(s) * 400 / 1000.0));
  s.fadeLength = 90;
  EXPECT_GT(SoundFieldRings(s, 400).front().radius, rings.front().radius);
  s.fadeOffset = 0.0f;
  EXPECT_TRUE(SoundFieldRings(s, 400).empty());
}

TEST(PannerField, AngleWedgesNarrowTowardsTheSourcesDirectionAndWidenWithTheWidth) {
  SurroundSetup s;
  InitSurroundSetup(&s);
  s.fadeLength = 40;
  // A source straight to the right, half way out on a circle of 80 pixels.
  const AngleWedges a = SourceAngleWedges(s, 40, 0, 80);
  EXPECT_FLOAT_EQ(static_cast<float>(a.direction), 90.0f);
  ASSERT_EQ(a.wedges.size(), 49u) << "t = 50 is silence and left out";
  // Spread |(1 - 40 / 80) x 40 x 7.2| = 144 degrees: wedge t spreads t x 1.44.
  EXPECT_NEAR(a.wedges.front().halfWidth, 49 * 1.44, 1e-9);
  EXPECT_NEAR(a.wedges.back().halfWidth, 1.44, 1e-9);
  for (size_t i = 1; i < a.wedges.size(); ++i) {
    EXPECT_LT(a.wedges[i].halfWidth, a.wedges[i - 1].halfWidth);
    EXPECT_GT(a.wedges[i].db, a.wedges[i - 1].db);
  }
  EXPECT_LT(a.wedges.back().db, 0.0);
  EXPECT_GT(a.wedges.back().db, -1.0);
  // On the circle itself the spread is the least, 5 degrees.
  EXPECT_NEAR(SourceAngleWedges(s, 0, -80, 80).wedges.back().halfWidth, 0.05, 1e-9);
  EXPECT_FLOAT_EQ(static_cast<float>(SourceAngleWedges(s, 0, -80, 80).direction), 0.0f);
  s.fadeLength = 80;
  EXPECT_GT(SourceAngleWedges(s, 40, 0, 80).wedges.front().halfWidth, a.wedges.front().halfWidth);
  EXPECT_TRUE(SourceAngleWedges(s, 40, 0, 0).wedges.empty());
}

// Drawn where the rules say: the legends left of and above the field in
// the legend colour, the rings around the source in sound-field mode; in
// angle mode the field takes the strips and no legend is drawn.
TEST_F(SurroundPannerTest, TheFieldIsDrawnWithItsLegendsAndRings) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  auto shot = [&] {
    ::InvalidateRect(h, nullptr, TRUE);
    ::UpdateWindow(h);
    uit::Pump();
    QImage image = uit::Snapshot(h);
    RECT outer{};
    ::GetWindowRect(h, &outer);
    POINT origin{0, 0};
    ::ClientToScreen(h, &origin);
    const int ox = image.width() == outer.right - outer.left ? origin.x - outer.left : 0;
    const int oy = image.width() == outer.right - outer.left ? origin.y - outer.top : 0;
    return std::make_tuple(image, ox, oy);
  };
  const COLORREF legend = RGB(196, 210, 223);
  const RECT f = p->FieldRect();
  {
    auto [image, ox, oy] = shot();
    const QRect xStrip(ox + f.left - 14, oy + f.top - 12, f.right - f.left + 28, 12);
    const QRect yStrip(ox + f.left - 25, oy + f.top, 25, f.bottom - f.top + 10);
    const QRect xs = uit::InkBox(image, xStrip, legend), ys = uit::InkBox(image, yStrip, legend);
    ASSERT_FALSE(xs.isEmpty()) << "no X legend above the field";
    ASSERT_FALSE(ys.isEmpty()) << "no Y legend left of the field";
    // "100" at the left edge to "-100" at the right one, centred on them.
    EXPECT_NEAR(xs.left(), ox + f.left - 8, 8);
    EXPECT_NEAR(xs.right(), ox + f.right + 10, 10);
    // From "75" under the top to "-100" at the bottom.
    EXPECT_LE(ys.right(), ox + f.left - 3);
    EXPECT_NEAR(ys.bottom(), oy + f.bottom + 5, 6);
    // Rings of the ramp's colours around the source, inside the field.
    const POINT s = p->SourcePixel(0);
    int ramp = 0;
    for (const LevelRing& r : SoundFieldRings(*setup_, f.right - f.left))
      ramp += image.rect().contains(ox + s.x - r.radius, oy + s.y) &&
              (uit::PixelAt(image, ox + s.x - r.radius, oy + s.y) & 0xFFFFFF) == PannerRampColour(r.db);
    EXPECT_GT(ramp, 3) << "no level rings around the source";
    uit::SaveSnapshot(image, "panner_sound_field");
  }
  // Angle mode: no legends, the field reaches into their strips.
  ::SendDlgItemMessage(h, panner::kModeCombo, CB_SETCURSEL, 2, 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kModeCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(::GetDlgItem(h, panner::kModeCombo)));
  const RECT a = p->FieldRect();
  EXPECT_EQ(a.left, f.left - 25);
  EXPECT_EQ(a.top, f.top - 12);
  EXPECT_EQ(a.right, f.right);
  auto [image, ox, oy] = shot();
  EXPECT_TRUE(uit::InkBox(image, QRect(ox + a.left - 25, oy + a.top, 20, a.bottom - a.top), legend).isEmpty());
  uit::SaveSnapshot(image, "panner_angle");
  // The wedges: from the centre towards the source (straight behind) the
  // field is lit, straight ahead it keeps its ground.
  const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2, ah = a.bottom - a.top;
  const int inner = ah / 2 - 4 - (ah * 60 / 666 - 8);
  const COLORREF behind = uit::PixelAt(image, ox + cx + 3, oy + cy + inner / 2);
  const COLORREF ahead = uit::PixelAt(image, ox + cx + 3, oy + cy - inner / 2);
  EXPECT_GT(GetRValue(behind) + GetBValue(behind), GetRValue(ahead) + GetBValue(ahead) + 40)
      << std::hex << behind << " behind, " << ahead << " ahead";
}

// Resized by its edges: never below the designed size and in its
// proportions; the right-hand column and the lower rows follow the edges,
// the input meter stays, and the field grows (two thirds as high as wide,
// above the width bar) and takes a drop 12 pixels inside its new corner.
TEST_F(SurroundPannerTest, AResizedPannerGrowsItsFieldAndMovesItsColumnsWithTheEdges) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  auto client = [&](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(h, id), &r);
    POINT a{r.left, r.top};
    ::ScreenToClient(h, &a);
    return a;
  };
  RECT w{};
  ::GetWindowRect(h, &w);
  const int bw = w.right - w.left, bh = w.bottom - w.top;
  struct Sizing {
    WPARAM edge;
    int width, height, wantWidth, wantHeight;
  } const sizings[] = {{2, 100, 100, bw, bh},             {2, 2 * bw, bh, 2 * bw, 2 * bh},
                       {6, bw, 3 * bh / 2, bw * (3 * bh / 2) / bh, 3 * bh / 2}, {8, bw + 60, bh, bw + 60, (bw + 60) * bh / bw}};
  for (const Sizing& c : sizings) {
    RECT r{10, 20, 10 + c.width, 20 + c.height};
    ::SendMessage(h, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right - r.left, c.wantWidth) << c.edge;
    EXPECT_EQ(r.bottom - r.top, c.wantHeight) << c.edge;
  }
  const RECT f0 = p->FieldRect();
  const POINT ok0 = client(IDOK), in0 = client(panner::kInputMeter), out0 = client(panner::kOutputMeter),
              mode0 = client(panner::kModeCombo), show0 = client(panner::kShowVolume);
  setup_->fieldZoom = 2;
  const int dx = 240, dy = 160;
  ::SetWindowPos(h, nullptr, 0, 0, bw + dx, bh + dy, SWP_NOMOVE | SWP_NOZORDER);
  uit::Pump();
  const POINT ok1 = client(IDOK), in1 = client(panner::kInputMeter), out1 = client(panner::kOutputMeter),
              mode1 = client(panner::kModeCombo), show1 = client(panner::kShowVolume);
  EXPECT_EQ(ok1.x - ok0.x, dx);
  EXPECT_EQ(ok1.y - ok0.y, dy);
  EXPECT_EQ(in1.x, in0.x);
  EXPECT_EQ(in1.y, in0.y);
  EXPECT_EQ(out1.x - out0.x, dx);
  EXPECT_EQ(out1.y, out0.y);
  EXPECT_EQ(mode1.x - mode0.x, dx);
  EXPECT_EQ(mode1.y, mode0.y);
  EXPECT_EQ(show1.x, show0.x);
  EXPECT_EQ(show1.y - show0.y, dy);
  EXPECT_EQ(setup_->fieldZoom, 1);
  const RECT f1 = p->FieldRect();
  const int fw = f1.right - f1.left, fh = f1.bottom - f1.top;
  EXPECT_GT(fw, f0.right - f0.left + dx / 2);
  EXPECT_EQ(f1.right, f0.right + dx);
  EXPECT_NEAR(fh, fw * 2 / 3, 1);
  EXPECT_LT(f1.bottom, client(panner::kWidthBar).y);
  uit::SaveSnapshot(uit::Snapshot(h), "panner_resized");
  // A drop past the new corner lands 12 pixels inside it.
  uit::Drag(h, p->SourcePixel(0), POINT{f1.right + 30, f1.bottom + 30});
  uit::Pump();
  EXPECT_EQ(setup_->sourceX[0], PixelToFieldX(fw - 12, fw));
  EXPECT_EQ(setup_->sourceY[0], PixelToFieldY(fh - 12, fh));
}

// The points are the skin's pictures where it has them: the selected
// source its red ball (see-through round it), a speaker switched off the
// grey one; without them they are drawn.
TEST_F(SurroundPannerTest, ThePointsAreTheSkinsPicturesOrDrawnWithoutThem) {
  auto open = [&] {
    CVAVIDO* p = Open();
    EXPECT_NE(p, nullptr);
    HWND h = p->GetSafeHwnd();
    ::InvalidateRect(h, nullptr, TRUE);
    ::UpdateWindow(h);
    uit::Pump();
    return p;
  };
  auto pixel = [](HWND h, POINT client) {
    const QImage image = uit::Snapshot(h);
    RECT outer{};
    ::GetWindowRect(h, &outer);
    POINT origin{0, 0};
    ::ClientToScreen(h, &origin);
    return uit::PixelAt(image, client.x + origin.x - outer.left, client.y + origin.y - outer.top) & 0xFFFFFF;
  };
  setup_->channelFlags[0] |= 1;
  SetBitmapsFolder(std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/");
  CVAVIDO* p = open();
  HWND h = p->GetSafeHwnd();
  const POINT s = p->SourcePixel(0), l = p->SpeakerPixel(0), r = p->SpeakerPixel(1);
  // The ball's highlight up left of its middle, its body, and the field at
  // its see-through corner.
  EXPECT_EQ(pixel(h, POINT{s.x - 2, s.y - 2}), RGB(255, 150, 150));
  EXPECT_EQ(pixel(h, POINT{s.x + 2, s.y + 2}), RGB(230, 30, 30));
  EXPECT_NE(pixel(h, POINT{s.x - 6, s.y - 6}), RGB(255, 0, 255));
  EXPECT_EQ(pixel(h, POINT{l.x + 2, l.y + 2}), RGB(90, 90, 90)) << "the left speaker is switched off";
  EXPECT_EQ(pixel(h, POINT{r.x - 2, r.y - 2}), RGB(235, 242, 255));
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  uit::Pump();
  SetBitmapsFolder(::testing::TempDir() + "no-such-skin/");
  p = open();
  h = p->GetSafeHwnd();
  EXPECT_EQ(pixel(h, POINT{p->SourcePixel(0).x - 2, p->SourcePixel(0).y - 2}), RGB(230, 30, 30)) << "drawn";
  SetBitmapsFolder("");
}

// The simulator's rear placement: the track goes back behind the centre
// with the sound-field shape of a new second track, its automation off,
// and an open panner shows it at once (a draw in progress stops).
TEST_F(SurroundPannerTest, TheRearPlacementPutsTheTrackBehindTheCentreAndStopsItsAutomation) {
  setup_->sourceX[0] = setup_->staticX[0] = 100;
  setup_->sourceY[0] = setup_->staticY[0] = 100;
  setup_->fadeLength = 5, setup_->fadeCurvePara = 10.0f, setup_->fadeOffset = 0.5f, setup_->sigmaConstFlag = 1;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  Tick(h, panner::kAutomation, true);
  arr_->pi_RangeInfo.ri_Left = 0, arr_->pi_RangeInfo.ri_Right = 20000;
  Tick(h, panner::kDraw, true);
  ASSERT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_CHECKED));
  ASSERT_TRUE(GetSurroundRoomHooks().setTrackRearPlacement);
  GetSurroundRoomHooks().setTrackRearPlacement(arr_, 1);
  uit::Pump();
  EXPECT_EQ(setup_->sourceX[0], 500);
  EXPECT_EQ(setup_->sourceY[0], 533);
  EXPECT_EQ(setup_->staticX[0], 500);
  EXPECT_EQ(setup_->staticY[0], 533);
  EXPECT_EQ(setup_->fadeLength, 48);
  EXPECT_FLOAT_EQ(setup_->fadeCurvePara, 77.0f);
  EXPECT_FLOAT_EQ(setup_->fadeOffset, 1.0f);
  EXPECT_EQ(setup_->sigmaConstFlag, 0);
  EXPECT_EQ(setup_->autoLength, 0);
  EXPECT_EQ(track_->si_MixFlags & (kTrackSurroundAutomation | kTrackSurroundFollows), 0u);
  EXPECT_EQ(setup_->editFlags & (kSurroundRecording | kSurroundAutomated), 0);
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kAutomation), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(::IsDlgButtonChecked(h, panner::kDraw), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(::GetDlgItemString(h, panner::kPosX), "0");
  EXPECT_EQ(::GetDlgItemString(h, panner::kPosY), "-60");
  EXPECT_EQ(::GetDlgItemString(h, panner::kWidthBarText), " 48");
  // The routing stays the simulator's own step: a track out of surround
  // is placed, not routed.
  SampleInfo* third = GetTrackByIndex(arr_, 2);
  ASSERT_NE(third, nullptr);
  ResetTrackSurroundPosition(arr_, 2, 0);
  EXPECT_EQ(third->si_MixFlags & kTrackSurround, 0u);
  EXPECT_EQ(GetTrackSurroundSetup(third)->sourceY[0], 533);
  ResetTrackSurroundPosition(arr_, 2, 1);
  EXPECT_NE(third->si_MixFlags & kTrackSurround, 0u);
  ResetTrackSurroundPosition(arr_, 99, 1);  // no such track: nothing
}

// The cursor moved: with the layout playing the whole project the panner
// follows the automation to the cursor; otherwise it stays at the start of
// the marked range.
TEST_F(SurroundPannerTest, ThePannersFollowTheCursorWhenTheLayoutPlaysTheWholeProject) {
  for (int e : {1, 3}) {
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 0, 32768.0f), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 100000, -32768.0f), nullptr);
  }
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  Tick(h, panner::kAutomation, true);
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = 0;
  const RECT f = p->FieldRect();
  const int w = f.right - f.left;
  ASSERT_TRUE(GetEditNotifyHooks().pannerFollow);
  GetEditNotifyHooks().pannerFollow(arr_, 100000);
  EXPECT_NEAR(p->SourcePixel(0).x, f.left, 1) << "the range start, not the cursor";
  GetSpeakerLayout(arr_)->surroundOutput = 1;
  GetEditNotifyHooks().pannerFollow(arr_, 100000);
  EXPECT_NEAR(p->SourcePixel(0).x, f.left + w, 1);
  GetEditNotifyHooks().pannerFollow(arr_, 50000);
  EXPECT_NEAR(p->SourcePixel(0).x, f.left + w / 2, 1);
  GetSpeakerLayout(arr_)->surroundOutput = 0;
}

// The panner in front names the layout's current track; with the
// transition option on, the first track's panner says that it is the
// two-channel surround of that track.
TEST_F(SurroundPannerTest, TheActivePannerIsTheCurrentOneAndTheFirstTracksTitleNamesTheTwoChannelSurround) {
  SampleInfo* first = GetTrackByIndex(arr_, 0);
  ASSERT_EQ(SetTrackSurround(arr_, first, 1, 0), 1);
  CVAVIDO* p = Open();
  CVAVIDO* q = Open(first);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(GetSpeakerLayout(arr_)->currentTrack, first->si_TrackNumber);
  // Activated, it shows what was changed outside meanwhile.
  setup_->fadeLength = 77;
  ::SendMessage(p->GetSafeHwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetSpeakerLayout(arr_)->currentTrack, track_->si_TrackNumber);
  EXPECT_EQ(::GetDlgItemString(p->GetSafeHwnd(), panner::kWidthBarText), " 77");
  ::SendMessage(q->GetSafeHwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(GetSpeakerLayout(arr_)->currentTrack, track_->si_TrackNumber);
  char title[300] = {};
  // Each panner names the track it edits.
  ::GetWindowText(q->GetSafeHwnd(), title, sizeof title);
  EXPECT_EQ(std::string(title), std::string("Surround Editor - Track: 1     ") + arr_->pi_Name);
  ::SendMessage(q->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  uit::Pump();
  SetShellStateHooks({[](int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }, [] { return false; }});
  q = Open(first);
  SetShellStateHooks({});
  ASSERT_NE(q, nullptr);
  ::GetWindowText(q->GetSafeHwnd(), title, sizeof title);
  EXPECT_EQ(std::string(title), std::string("2-canal surround - Track: 1     ") + arr_->pi_Name);
  ::GetWindowText(p->GetSafeHwnd(), title, sizeof title);
  EXPECT_EQ(std::string(title), std::string("Surround Editor - Track: 2     ") + arr_->pi_Name) << "only the first track's";
}

}  // namespace

TEST(PannerField, TheStickRedrawsOnlyPastItsJitterAndTheKnobsShowPanAndWidth) {
  struct Move {
    int dx, dy;
    bool moved;
  } const moves[] = {{0, 0, false}, {2, 0, false}, {-2, 2, false}, {3, 0, true}, {0, -3, true}, {-3, 1, true}};
  for (const Move& m : moves) EXPECT_EQ(JoystickMoved(100, 50, 100 + m.dx, 50 + m.dy), m.moved) << m.dx << "," << m.dy;
  struct Pan {
    int32_t pan;
    int position;
  } const pans[] = {{0, 100}, {-32768, 0}, {32767, 199}, {16384, 150}, {-16384, 50}};
  for (const Pan& c : pans) EXPECT_EQ(PannerPanKnobPosition(c.pan), c.position) << c.pan;
  auto bits = [](float f) {
    int32_t w = 0;
    std::memcpy(&w, &f, sizeof w);
    return w;
  };
  struct Width {
    float width;
    int position;
  } const widths[] = {{0.0f, 100}, {-1.0f, 0}, {1.0f, 200}, {0.5f, 150}, {7.0f, 200}, {NAN, 100}};
  for (const Width& c : widths) EXPECT_EQ(PannerWidthKnobPosition(bits(c.width)), c.position) << c.width;
}

TEST(PannerField, PanningLawLegendsStandWhereTheSpeakersDo) {
  // The speakers at +-100 stand at 0.93 (X) and 0.89 (Y) of the half field.
  const std::vector<LegendLabel> x = XLegendLabels(40, 440, 10, 4, kPanLawLegendScaleX);
  ASSERT_EQ(x.size(), 9u);
  EXPECT_EQ(x.front().x, 54);
  EXPECT_EQ(x[4].x, 240);
  EXPECT_EQ(x.back().x, 426);
  const std::vector<LegendLabel> y = YLegendLabels(20, 286, 60, 12, 4, kPanLawLegendScaleY);
  ASSERT_EQ(y.size(), 8u);
  EXPECT_EQ(y.back().y, static_cast<int>(0.89 * 133.0 + 153.0) + 6);
}

TEST(PannerStyleFile, TheSectionSetsWhatItNamesAndTheRestKeepsTheBuiltInLooks) {
  const std::string folder = ::testing::TempDir() + "panner-style/";
  std::filesystem::create_directories(folder);
  {
    std::FILE* f = std::fopen((folder + "v8_style.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[Vel-Other]\nnInputPeakRange=-10\n[Vel-VavIdo]\nnInputPeakRange=-40\n"
               "colorZeroGridLine= 10\t20\t30\nrcDIBPeakOutput=40 0 100 200\nnInputPeaks=0\n",
               f);
    std::fclose(f);
  }
  const PannerStyle built;
  const PannerStyle s = ReadPannerStyle(folder);
  EXPECT_EQ(s.input.range, -40);
  EXPECT_EQ(s.zeroGrid, RGB(10, 20, 30));
  EXPECT_EQ(s.output.picture.right - s.output.picture.left, 60);
  EXPECT_EQ(s.output.picture.bottom, 200);
  EXPECT_EQ(s.inputPeaks, 1) << "a meter keeps one bar";
  EXPECT_EQ(s.legendText, built.legendText);
  EXPECT_EQ(s.output.range, -80);
  EXPECT_EQ(s.volumeBack, RGB(1, 0, 3));
  const PannerStyle none = ReadPannerStyle(folder + "missing/");
  EXPECT_EQ(none.input.range, -60);
  EXPECT_EQ(none.zeroGrid, RGB(64, 79, 112));
  EXPECT_TRUE(PannerGraphicsPresent(std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/"));
  EXPECT_FALSE(PannerGraphicsPresent(folder));
  EXPECT_FALSE(PannerGraphicsPresent(""));
}

// A skin without the panner's pictures: the user is told which folder
// lacks them, and the panner still opens.
TEST_F(SurroundPannerTest, ASkinWithoutThePannersPicturesSaysWhichFolderLacksThem) {
  const std::string folder = ::testing::TempDir() + "no-such-skin/";
  SetBitmapsFolder(folder);
  bridge_->bridge.ClearQuestions();
  CVAVIDO* p = Open();
  SetBitmapsFolder("");
  ASSERT_NE(p, nullptr);
  bool asked = false;
  for (const auto& q : bridge_->bridge.Questions()) asked = asked || q.text == "Dialog graphics missing in: " + folder;
  EXPECT_TRUE(asked);
  EXPECT_NE(p->Meter(0), nullptr);
}

// A style file damaged or hand-edited past sense (pictures far larger
// than a screen or turned inside out, numbers past a word, a meter of
// more bars than it holds): the panner still opens with its meters, and
// none of them is larger than the panner's own window.
TEST_F(SurroundPannerTest, ADamagedStyleFileStillOpensThePannerWithItsMeters) {
  const char* const damages[] = {
      "rcDIBPeakInput=0 0 2147483647 2147483647\nrcDIBPeakOutput=-2147483647 -2147483647 2147483647 2147483647\n",
      "rcDIBPeakInput=500 500 0 0\nnInputPeaks=2000000000\nnInputPeakThickness=2000000000\n",
      "nInputPeaks=99999999999999999999\nnInputPeakDistance=-99999999999999999999\nnPeakMAXThickness=-5\n"
      "nInputPeakRange=0\nnOutputPeakRange=-2147483648\nnInputPeakHighPos=2147483647\n",
      "rcDIBPeakInput=1 2\nnInputPeaks=\ncrPeakMAX=1,2\n[Vel-VavIdo\n",
  };
  int n = 0;
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    const std::string folder = ::testing::TempDir() + "damaged-style-" + std::to_string(n++) + "/";
    std::filesystem::create_directories(folder);
    {
      std::FILE* f = std::fopen((folder + "v8_style.ini").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("[Vel-VavIdo]\n", f);
      std::fputs(damage, f);
      std::fclose(f);
    }
    SetBitmapsFolder(folder);
    CVAVIDO* p = Open();
    SetBitmapsFolder("");
    ASSERT_NE(p, nullptr);
    RECT window{};
    ::GetWindowRect(p->m_hWnd, &window);
    for (int i = 0; i < 2; ++i) {
      if (p->Meter(i) == nullptr) continue;
      RECT r{};
      ::GetWindowRect(p->Meter(i)->m_hWnd, &r);
      EXPECT_LE(r.right - r.left, window.right - window.left) << "meter " << i;
      EXPECT_LE(r.bottom - r.top, window.bottom - window.top) << "meter " << i;
    }
    uit::Pump();
    CVAVIDO::CloseAll(arr_);
    uit::Pump();
  }
}

TEST_F(SurroundPannerTest, TheStickTremblingByTwoPixelsLeavesTheSourceWhereItIs) {
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  const RECT f = p->FieldRect();
  const int w = f.right - f.left;
  auto stick = [&](int fieldX, int fieldY) { return std::pair<int, int>{fieldX * 65 + 64, fieldY * 65 + 64}; };
  setup_->sourceX[0] = 500, setup_->sourceY[0] = 333;
  const auto on = stick(500, 333);
  p->JoystickDown(on.first, on.second);
  const int x = setup_->sourceX[0], y = setup_->sourceY[0];
  // About one pixel to the right and down.
  const auto trembled = stick(500 + 1000 / w, 333 + 666 / (f.bottom - f.top));
  p->JoystickMove(trembled.first, trembled.second);
  EXPECT_EQ(setup_->sourceX[0], x);
  EXPECT_EQ(setup_->sourceY[0], y);
  const auto moved = stick(600, 333);
  p->JoystickMove(moved.first, moved.second);
  p->JoystickUp(moved.first, moved.second);
  EXPECT_NEAR(setup_->sourceX[0], 600, 1000.0 / w + 1);
}

TEST_F(SurroundPannerTest, TheKnobsShowTheTracksPanAndWidthAndTheControlsWithoutATaskChangeNothing) {
  TrackMixSettings* mix = GetTrackMixSettings(nullptr, track_, nullptr);
  ASSERT_NE(mix, nullptr);
  mix->pan = 16384;
  const float half = -0.5f;
  std::memcpy(&mix->stripWord0, &half, sizeof half);
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  EXPECT_EQ(p->KnobPosition(0), 150);
  EXPECT_EQ(p->KnobPosition(1), 50);
  // The output-device information is for a project that plays through the
  // layout.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, panner::kInfo)));
  ComputeSurroundGains(arr_, setup_, 0, 2, nullptr);
  const SurroundSetup before = *setup_;
  for (int id : {panner::kPanLawAll, panner::kLeftToRight, panner::kRightToLeft, panner::kInverseLeft,
                 panner::kInverseRight, panner::kPictureButton1, panner::kPictureButton2, panner::kInfo,
                 panner::kCopy, panner::kPaste, panner::kHelp}) {
    SCOPED_TRACE(id);
    ASSERT_NE(::GetDlgItem(h, id), nullptr);
    ::SetFocus(::GetDlgItem(h, panner::kLfe));
    Press(h, id);
    EXPECT_TRUE(SameWords(*setup_, before));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, panner::kPlay)) << "the space bar keeps playing";
  }
  for (int id : {panner::kPanLaw, panner::kPan1, panner::kPan2}) {
    ASSERT_NE(::GetDlgItem(h, id), nullptr);
    EXPECT_EQ(::GetDlgItemString(h, id), "") << "not filled";
    Type(h, id, "5");
    EXPECT_TRUE(SameWords(*setup_, before));
  }
  // The copy and paste stand with the link group, which the panner hides.
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, panner::kCopy)));
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  uit::Pump();
  GetSpeakerLayout(arr_)->surroundOutput = 1;
  p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(p->GetSafeHwnd(), panner::kInfo)));
  GetSpeakerLayout(arr_)->surroundOutput = 0;
}

// The captions of the last row: each unit stands right after its edit and
// each knob's name right before its knob, on the row and clear of its
// neighbours, shown, and still there after a resize and a mode change.
TEST_F(SurroundPannerTest, TheLastRowsCaptionsStandBesideTheirControls) {
  struct Caption {
    int id;
    const char* text;
    int control;  // the edit or knob it names
    bool after;   // the caption follows the control
  };
  const Caption captions[] = {
      {panner::kPanLawUnit, "dB", panner::kPanLaw, true},
      {panner::kPan1Unit, "deg", panner::kPan1, true},
      {panner::kPan2Unit, "%", panner::kPan2, true},
      {panner::kPanKnobLabel, "Pan", panner::kPanKnob, false},
      {panner::kWidthKnobLabel, "Width", panner::kWidthKnob, false},
  };
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  const auto rectOf = [&](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(h, id), &r);
    return r;
  };
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Caption& c : captions) {
      SCOPED_TRACE(c.text);
      HWND w = ::GetDlgItem(h, c.id);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(::GetDlgItemString(h, c.id), c.text);
      EXPECT_TRUE(::IsWindowVisible(w));
      const RECT r = rectOf(c.id), of = rectOf(c.control);
      // On the control's row, beside it on its side and within 4 pixels.
      EXPECT_LT(r.top, of.bottom);
      EXPECT_GT(r.bottom, of.top);
      if (c.after) {
        EXPECT_GE(r.left, of.right);
        EXPECT_LE(r.left - of.right, 4);
      } else {
        EXPECT_LE(r.right, of.left);
        EXPECT_LE(of.left - r.right, 4);
      }
      // Clear of every other control of the window.
      for (HWND o = ::GetWindow(h, GW_CHILD); o != nullptr; o = ::GetWindow(o, GW_HWNDNEXT)) {
        if (o == w || !::IsWindowVisible(o)) continue;
        const int id = ::GetDlgCtrlID(o);
        // The frames are edges round what they hold.
        if (id == panner::kBigFrame) continue;
        RECT other{}, both{};
        ::GetWindowRect(o, &other);
        EXPECT_FALSE(::IntersectRect(&both, &r, &other)) << "overlaps control " << id;
      }
    }
  };
  check("opened");
  RECT window{};
  ::GetWindowRect(h, &window);
  ::SetWindowPos(h, nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 80,
                 SWP_NOMOVE | SWP_NOZORDER);
  uit::Pump();
  check("resized");
  ::SendDlgItemMessage(h, panner::kModeCombo, CB_SETCURSEL, 1, 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kModeCombo, CBN_SELCHANGE), 0);
  uit::Pump();
  check("panning-law mode");
}

TEST_F(SurroundPannerTest, DeleteTakesTheLoadedPresetFromTheFolderOnceTheUserAgrees) {
  const std::string folder = GetPresetFolder("");
  ASSERT_TRUE(platform::CreateFolderTree(folder));
  SurroundSetup wide = *setup_;
  wide.sourceX[0] = 700;
  const std::string file = folder + "Wide.sur";
  ASSERT_TRUE(WriteSurroundSetupFile(arr_, &wide, file));
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  auto count = [&] { return ::SendDlgItemMessage(h, panner::kPresetCombo, CB_GETCOUNT, 0, 0); };
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, panner::kDeleteSetup)));
  // Nothing chosen: nothing goes.
  Press(h, panner::kDeleteSetup);
  EXPECT_TRUE(platform::FileExists(file));
  ::SendDlgItemMessage(h, panner::kPresetCombo, CB_SETCURSEL, 0, 0);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(panner::kPresetCombo, CBN_SELCHANGE), 0);
  EXPECT_EQ(setup_->sourceX[0], 700);
  EXPECT_EQ(::SendDlgItemMessage(h, panner::kPresetCombo, CB_GETCURSEL, 0, 0), 0) << "the list shows the preset";
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueMessageBoxAnswer(IDCANCEL);
  Press(h, panner::kDeleteSetup);
  EXPECT_TRUE(platform::FileExists(file)) << "the user said no";
  bool asked = false;
  for (const auto& q : bridge_->bridge.Questions()) asked = asked || q.text == "This Pre-set will be deleted. are you sure?";
  EXPECT_TRUE(asked);
  bridge_->bridge.QueueMessageBoxAnswer(IDOK);
  Press(h, panner::kDeleteSetup);
  EXPECT_FALSE(platform::FileExists(file));
  EXPECT_EQ(count(), 2) << "Load... and Save... are left";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, panner::kDeleteSetup)));
  EXPECT_EQ(setup_->sourceX[0], 700) << "the set-up keeps what was loaded";
}

// Switching a display option on shows the place the automation has at the
// start of the marked range.
TEST_F(SurroundPannerTest, ADisplayOptionSwitchedOnShowsTheAutomationAtTheRangeStart) {
  for (int e : {1, 3}) {
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 0, 32768.0f), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(track_, e, 100000, -32768.0f), nullptr);
  }
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = 0;
  Tick(h, panner::kAutomation, true);
  const RECT f = p->FieldRect();
  const int w = f.right - f.left;
  EXPECT_NEAR(p->SourcePixel(0).x, f.left, 1);
  for (int id : {panner::kShowVolume, panner::kShowName, panner::kShowSoundField, panner::kShowPanDelay}) {
    SCOPED_TRACE(id);
    Tick(h, id, false);
    arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = arr_->pi_RangeInfo.ri_Left == 0 ? 100000 : 0;
    Tick(h, id, true);
    EXPECT_NEAR(p->SourcePixel(0).x, arr_->pi_RangeInfo.ri_Left == 0 ? f.left : f.left + w, 1);
  }
}

// Tabbing through a field that shows "mute" or "off" leaves the LFE muted
// and the speaker switched off; it reads as the off state, not as 0 dB.
TEST_F(SurroundPannerTest, LeavingAFieldThatShowsItsOffStateKeepsTheStateOff) {
  setup_->lfeOn = 0;
  setup_->lfeVolume = 0.25f;
  setup_->speakerLevel[0] = 0.0f;
  CVAVIDO* p = Open();
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  ASSERT_EQ(::GetDlgItemString(h, panner::kLfe), "mute");
  ASSERT_EQ(::GetDlgItemString(h, panner::kSpeakerLevel), "off");
  Type(h, panner::kLfe, "mute");
  Type(h, panner::kSpeakerLevel, "off");
  EXPECT_EQ(setup_->lfeOn, 0);
  EXPECT_EQ(setup_->lfeVolume, 0.25f);
  EXPECT_EQ(setup_->speakerLevel[0], 0.0f);
  // A number typed over them still counts.
  Type(h, panner::kLfe, "-6");
  EXPECT_EQ(setup_->lfeOn, 1);
  EXPECT_NEAR(setup_->lfeVolume, std::pow(10.0, -6.0 / 20.0), 1e-6);
}

// Opened on a track not in surround, the panner's "LFE only" and then its
// "Surround active" route the track through the panner to the LFE alone:
// the two-channel surround mix carries nothing of it.
TEST_F(SurroundPannerTest, LfeOnlyTickedBeforeSurroundActiveSilencesTheTrackInTheMix) {
  SampleInfo* first = GetTrackByIndex(arr_, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->si_MixFlags & kTrackSurround, 0u);
  CVAVIDO* p = Open(first);
  ASSERT_NE(p, nullptr);
  HWND h = p->GetSafeHwnd();
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, panner::kLfeOnly)));
  Tick(h, panner::kLfeOnly, true);
  Tick(h, panner::kTrackSurroundSwitch, true);
  ASSERT_NE(first->si_MixFlags & kTrackSurround, 0u);
  std::vector<float> f(2 * 1024, 0.25f);
  ProcessTrackSurround(arr_, first, f.data(), 0, 1024, 0);
  float peak = 0.0f;
  for (float v : f) peak = std::max(peak, std::fabs(v));
  EXPECT_EQ(peak, 0.0f);
}

}  // namespace rx
