// Surround transitions chosen in the crossfade popup of an object's start,
// as the user reaches them in the project window: the file's paths land in
// the two objects' lanes, Undo gives back the objects as they were, a
// damaged file is reported and changes nothing, "None (reset crossfade)"
// pulls the objects apart, and the popup checks what the object carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/marker_list.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/fx_kinds.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/project/project_shell.h"
#include "engine/project/viewmap.h"
#include "engine/services/automation_store.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/tests/edit_object_util.h"
#include "io/services/surround_transition_menu.h"
#include "io/services/surround_transitions.h"
#include "platform/base/files.h"
#include "platform/ui/menu/menu.h"
#include "shell/document/popup_commands.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/arrangement_view_hooks.h"
#include "shell/view/track_switches.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

// A transition as the writer lays it out: A, B, E for the outgoing object
// (time reversed on reading), C, D, F for the incoming one.
constexpr char kSwirl[] =
    "[SurroundListA]\n"
    "pointA000=0.000000 0.500000\n"
    "pointA001=0.250000 1.000000\n"
    "pointA002=1.000000 0.000000\n"
    "\n"
    "[SurroundListB]\n"
    "pointB000=0.500000 0.250000\n"
    "\n"
    "[SurroundListC]\n"
    "pointC000=0.000000 0.000000\n"
    "pointC001=0.750000 0.500000\n"
    "\n"
    "[SurroundListD]\n"
    "pointD000=1.000000 1.000000\n"
    "\n"
    "[SurroundListE]\n"
    "pointE000=0.000000 0.666667\n"
    "pointE001=1.000000 0.000000\n"
    "\n"
    "[SurroundListF]\n"
    "pointF000=0.000000 0.000000\n"
    "pointF001=1.000000 0.666667\n"
    "\n";
constexpr char kBroken[] = "[SurroundListA]\npointA000=0.5 half\n";

// The check marks of the transition submenu as the frame shows it.
struct SubmenuChecks {
  bool seen = false;
  bool none = false;
  std::vector<std::pair<std::string, bool>> items;
};
SubmenuChecks* g_checks = nullptr;
WNDPROC g_frameProc = nullptr;

LRESULT CheckRecordingFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = ::CallWindowProc(g_frameProc, hwnd, msg, wParam, lParam);
  if (msg == WM_INITMENUPOPUP && g_checks != nullptr) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if ((::GetMenuState(menu, kTransitionNoneItem, MF_BYCOMMAND) & 0xFFFF) != 0xFFFF) {
      g_checks->seen = true;
      g_checks->none = (::GetMenuState(menu, kTransitionNoneItem, MF_BYCOMMAND) & MF_CHECKED) != 0;
      g_checks->items.clear();
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        const UINT id = ::GetMenuItemID(menu, i);
        if (id < kTransitionItemFirst || id > kPopupCommandLast) continue;
        char text[256] = {};
        (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        g_checks->items.emplace_back(text, (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0);
      }
    }
  }
  return r;
}

// Everything of an object that a transition or its removal touches.
std::string Describe(const PlayListEntry* o) {
  std::ostringstream s;
  s << o->ple_StartZeit << " " << o->ple_EndZeit << " " << o->ple_SourceOffset << " " << o->ple_SourceEnd << " fade "
    << o->ple_FadeIn << "/" << o->ple_FadeOut << " eff " << o->ple_FadeInLen << "/" << o->ple_FadeOutLen << " shape "
    << o->ple_FadeShape[0] << "/" << o->ple_FadeShape[1] << "\n";
  for (const auto* l = ListFirstAs<RubberBand>(&o->ple_Envelopes); l != nullptr && o->ple_EnvelopeCount > 0;
       l = ListNextAs(l)) {
    s << "lane " << l->number << " flags " << (l->laneFlags & kLaneFlagged) << " '"
      << std::string(l->laneName, strnlen(l->laneName, sizeof l->laneName)) << "':";
    for (const auto* p = ListFirstAs<RubberListEntry>(&l->points); p != nullptr; p = ListNextAs(p))
      s << " " << p->position << "=" << p->value;
    s << "\n";
  }
  return s.str();
}

using Points = std::vector<std::pair<int64_t, float>>;
Points LanePoints(PlayListEntry* o, int32_t lane) {
  Points out;
  const RubberBand* l = FindAutomationLane(o, lane, false);
  if (l == nullptr) return out;
  for (const auto* p = ListFirstAs<RubberListEntry>(&l->points); p != nullptr; p = ListNextAs(p))
    out.emplace_back(p->position, p->value);
  return out;
}

class SurroundTransitionPopupTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    viewtest::ViewMouseTest::SetUp();
    g_checks = &checks_;
    g_frameProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CheckRecordingFrameProc)));
    folder_ = GetPresetFolder("");
    ASSERT_TRUE(platform::CreateFolderTree(folder_));
    Write("Swirl.sut", kSwirl);
    Write("Broken.sut", kBroken);
    vip_ = Arrangement("transitions", 2, 44100, 441000);
    src_ = Wave("src", 441000);
    // The outgoing object, and the incoming one fading in over its end.
    out_ = edittest::PlaceObject(vip_, src_, 0, 0, 0, 100000, false);
    in_ = edittest::PlaceObject(vip_, src_, 0, 100000, 100000, 220000, true);
    ASSERT_NE(out_, nullptr);
    ASSERT_NE(in_, nullptr);
    ShiftObject(in_, -20000);  // free places only: the overlap is made by hand
    ASSERT_EQ(ListPrevAs(in_), out_);
    in_->ple_FadeIn = 10000;
    (void)UpdateObjectDerivedPositions(in_, 0x10, 0);
    in_->ple_FadeInLen = 10000;
    Settings().MouseMode = kModeObject;
    view_ = ShowWhole(vip_, 800, 400);
    view_->RunLayout();
  }
  void TearDown() override {
    (void)::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    g_checks = nullptr;
    for (const std::string& f : written_) std::remove(f.c_str());
    viewtest::ViewMouseTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
    written_.push_back(path);
  }
  // The position of a transition file in the popup's list.
  int IndexOf(const std::string& title) {
    for (int i = 0;; ++i) {
      char name[260] = {};
      if (BuildPresetMenu(nullptr, "*.sut", name, sizeof name, i, 0, "", nullptr) != 1) return -1;
      if (title == name) return i;
    }
  }
  // The incoming object's start in the lane, where the crossfade popup opens.
  POINT FadePoint(int track, const PlayListEntry* object) {
    const ViewMapping& lane = GetTrackByIndex(vip_, track)->si_Views[0];
    const int64_t into = std::min<int64_t>(2000, std::max<int64_t>(1, object->ple_FadeInLen / 2));
    return POINT{PositionToPixel(&lane, object->ple_StartZeit + into), lane.vm_Y0 + lane.vm_Height / 2};
  }
  // Right click on the fade, into "Surround transitions", `downs` items
  // down from "None", and Return (Escape when `choose` is false).
  // `mods` are held on every key (Shift chooses in track mode).
  bool ChooseInSubmenu(int downs, bool choose = true, int track = 0, const PlayListEntry* object = nullptr,
                       int mods = ut::kNone) {
    if (object == nullptr) {
      // Undo may have put a copy in place of the incoming object.
      const std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip_, track);
      object = objects.size() > 1 ? objects[1] : in_;
    }
    bool up = false;
    {
      ut::ModalGuard guard([&](HWND) {
        up = up || GetTrackingMenuWindow() != nullptr;
        ut::Key(VK_UP, mods);  // the submenu is the popup's last item
        ut::Key(VK_RIGHT, mods);
        for (int i = 0; i < downs; ++i) ut::Key(VK_DOWN, mods);
        if (choose) {
          ut::Key(VK_RETURN, mods);
        } else {
          ut::Key(VK_ESCAPE);
          ut::Key(VK_ESCAPE);
        }
      });
      ut::Advance(1000);
      const POINT at = FadePoint(track, object);
      ut::MouseDown(view_->m_hWnd, at, ut::kRight);
      ut::MouseUp(view_->m_hWnd, at, ut::kRight);
      ut::Pump();
    }
    ut::Pump();
    return up;
  }
  // The objects of the first track now (Undo may put copies in place).
  std::vector<PlayListEntry*> Objects() { return edittest::TrackObjects(vip_, 0); }
  void Undo() {
    frame_->SendMessage(WM_COMMAND, 32968, 0);
    ut::Pump();
  }
  void Redo() {
    frame_->SendMessage(WM_COMMAND, 32969, 0);
    ut::Pump();
  }
  // Every object of the first track, as Describe gives them.
  std::string DescribeTrack() {
    std::string all;
    for (PlayListEntry* o : Objects()) all += Describe(o);
    return all;
  }

  SubmenuChecks checks_;
  std::string folder_;
  std::vector<std::string> written_;
  ProjektInfo* vip_ = nullptr;
  ProjektInfo* src_ = nullptr;
  PlayListEntry* out_ = nullptr;
  PlayListEntry* in_ = nullptr;
  CVel4View* view_ = nullptr;
};

TEST_F(SurroundTransitionPopupTest, AChosenTransitionFillsBothObjectsAndUndoGivesThemBack) {
  const std::string outBefore = Describe(out_), inBefore = Describe(in_);
  const int swirl = IndexOf("Swirl");
  ASSERT_GE(swirl, 0);
  ASSERT_TRUE(ChooseInSubmenu(3 + swirl));
  EXPECT_EQ(PopupCommandKind(), kPopupSurroundTransitions);

  // The outgoing object's lists run backwards: t 0.25 lands at 24576.
  const float twoThirds = static_cast<float>(0.666667f * 32768.0);
  EXPECT_EQ(LanePoints(out_, kOutPathXCurveLane), (Points{{0, 0.0f}, {24576, 32768.0f}, {32768, 16384.0f}}));
  EXPECT_EQ(LanePoints(out_, kOutPathYCurveLane), (Points{{16384, 8192.0f}}));
  EXPECT_EQ(LanePoints(out_, kFadeOutCurveLane), (Points{{0, 0.0f}, {32768, twoThirds}}));
  EXPECT_EQ(LanePoints(in_, kInPathXCurveLane), (Points{{0, 0.0f}, {24576, 16384.0f}}));
  EXPECT_EQ(LanePoints(in_, kInPathYCurveLane), (Points{{32768, 32768.0f}}));
  EXPECT_EQ(LanePoints(in_, kFadeInCurveLane), (Points{{0, 0.0f}, {32768, twoThirds}}));
  EXPECT_EQ(CurrentSurroundTransitionName(in_), "Swirl");
  // The short fade-in grows to the overlap with the outgoing object; both
  // fades follow their curves as drawn, and the mix's envelopes are on.
  EXPECT_EQ(in_->ple_FadeIn, 20000);
  EXPECT_EQ(in_->ple_FadeShape[0], 100);
  EXPECT_EQ(out_->ple_FadeShape[1], 100);
  EXPECT_TRUE(HasActiveSurroundTransition(in_));
  EXPECT_FALSE(LanePoints(in_, kFadeInEnvelopeLane).empty());
  EXPECT_FALSE(LanePoints(out_, kOutPathXEnvelopeLane).empty());

  Undo();
  std::vector<PlayListEntry*> objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(Describe(objects[0]), outBefore);
  EXPECT_EQ(Describe(objects[1]), inBefore);
}

TEST_F(SurroundTransitionPopupTest, ThePopupChecksTheTransitionTheObjectCarries) {
  ASSERT_TRUE(ChooseInSubmenu(0, false));
  ASSERT_TRUE(checks_.seen);
  EXPECT_TRUE(checks_.none) << "no transition yet";
  for (const auto& [text, checked] : checks_.items) EXPECT_FALSE(checked) << text;

  ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf("Swirl")));
  ASSERT_TRUE(HasActiveSurroundTransition(in_));
  checks_ = {};
  ASSERT_TRUE(ChooseInSubmenu(0, false));
  ASSERT_TRUE(checks_.seen);
  EXPECT_FALSE(checks_.none);
  int checkedItems = 0;
  for (const auto& [text, checked] : checks_.items) {
    checkedItems += checked;
    EXPECT_EQ(checked, text == "Swirl") << text;
  }
  EXPECT_EQ(checkedItems, 1);

  // "None" takes the transition away again.
  ASSERT_TRUE(ChooseInSubmenu(0));
  EXPECT_FALSE(HasActiveSurroundTransition(in_));
  EXPECT_TRUE(CurrentSurroundTransitionName(in_).empty());
  EXPECT_TRUE(LanePoints(in_, kInPathXCurveLane).empty());
  EXPECT_TRUE(LanePoints(out_, kOutPathXCurveLane).empty());
}

// The popup checks the transition by the name the lane holds. A name the
// lane holds whole is checked only where the file's name is the same:
// another file whose name begins with it (up to the lane's 28 characters
// and one more) stays unchecked. Only a name cut to the lane's size (29
// characters of a longer one) is taken by its start.
TEST_F(SurroundTransitionPopupTest, TheCheckFollowsTheNameTheLaneHolds) {
  const std::string of28 = "TwentyEightCharacterSweepNam";
  ASSERT_EQ(of28.size(), 28u);
  const std::string longName = "AVeryLongSurroundTransitionNameOfForty";
  struct Case {
    const char* what;
    std::string chosen, sibling;  // sibling empty: none
    std::string lane;             // the name the lane keeps
  } const cases[] = {
      {"a name longer than the lane", longName, "", longName.substr(0, 29)},
      {"a short name and a longer one it begins", "Sweep", "Sweeping", "Sweep"},
      {"28 characters and one more", of28, of28 + "e", of28},
      {"28 characters and the lane's 29 and more", of28, of28 + "eWithMore", of28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.chosen + ".sut", kSwirl);
    if (!c.sibling.empty()) Write(c.sibling + ".sut", kSwirl);
    ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf(c.chosen)));
    ASSERT_EQ(CurrentSurroundTransitionName(Objects()[1]), c.lane);
    checks_ = {};
    ASSERT_TRUE(ChooseInSubmenu(0, false));
    ASSERT_TRUE(checks_.seen);
    int checked = 0;
    for (const auto& [text, on] : checks_.items) {
      checked += on;
      EXPECT_EQ(on, text == c.chosen) << text;
    }
    EXPECT_EQ(checked, 1);
    for (const std::string& name : {c.chosen, c.sibling}) {
      if (!name.empty()) (void)std::remove((folder_ + name + ".sut").c_str());
    }
  }
}

TEST_F(SurroundTransitionPopupTest, AFileListedWithItsExtensionInAnyCaseIsRead) {
  for (const char* file : {"Upper.SUT", "Mixed.Sut"}) {
    SCOPED_TRACE(file);
    const std::string title = std::string(file).substr(0, 5);
    Write(file, kSwirl);
    const int index = IndexOf(title);
    ASSERT_GE(index, 0) << "the list shows it";
    ASSERT_TRUE(ChooseInSubmenu(0));  // "None" first
    ASSERT_FALSE(HasActiveSurroundTransition(in_));
    ASSERT_TRUE(ChooseInSubmenu(3 + index));
    EXPECT_TRUE(HasActiveSurroundTransition(in_));
    EXPECT_EQ(CurrentSurroundTransitionName(in_), title) << "the popup can check it";
    EXPECT_EQ(LanePoints(in_, kInPathXCurveLane), (Points{{0, 0.0f}, {24576, 16384.0f}}));
  }
}

TEST_F(SurroundTransitionPopupTest, ResetCrossfadePullsTheObjectsApart) {
  PlayListEntry* after = edittest::PlaceObject(vip_, src_, 0, 300000, 0, 50000, false);
  ASSERT_NE(after, nullptr);
  in_->ple_FadeIn = 20000;
  MarkerListEntry* before = AddCdMarker(vip_, 40000, 0, "1");
  MarkerListEntry* at = AddCdMarker(vip_, 80000, 0, "2");
  ASSERT_NE(before, nullptr);
  ASSERT_NE(at, nullptr);
  ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf("Swirl")));
  ASSERT_TRUE(HasActiveSurroundTransition(in_));

  ASSERT_TRUE(ChooseInSubmenu(1));  // "None (reset crossfade)"
  EXPECT_FALSE(HasActiveSurroundTransition(in_));
  EXPECT_EQ(in_->ple_StartZeit, 100000) << "moved right by the old fade-in";
  EXPECT_EQ(after->ple_StartZeit, 320000);
  EXPECT_EQ(out_->ple_StartZeit, 0);
  EXPECT_EQ(in_->ple_FadeIn, static_cast<int32_t>(44100 * GetFxOptionWords().crossfadeMs * 0.001));
  EXPECT_EQ(before->ml_Position, 40000);
  EXPECT_EQ(at->ml_Position, 100000);

  // A fade-in of 0 only removes the transition.
  ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Swirl"), in_), kTransitionApplied);
  ASSERT_TRUE(HasActiveSurroundTransition(in_));
  in_->ple_FadeIn = 0;
  EXPECT_EQ(ApplySurroundTransition(vip_, -2, nullptr), kTransitionApplied);
  EXPECT_FALSE(HasActiveSurroundTransition(in_));
  EXPECT_EQ(in_->ple_StartZeit, 100000);
  EXPECT_EQ(after->ple_StartZeit, 320000);
}

// On an object that carries no transition "None" has nothing to take
// away, nor has "None (reset crossfade)" without a fade-in to reset: the
// objects stay as they are (no empty lanes hung on them) and the history
// takes no step. A fade-in to reset is a change of its own, which Undo
// takes back exactly.
TEST_F(SurroundTransitionPopupTest, NoneOnAnObjectWithoutTransitionChangesOnlyWhatItResets) {
  struct Case {
    const char* what;
    UINT command;
    int32_t fadeIn;
    bool throughPopup;  // a fade-in of 0 leaves no fade to open the popup on
    bool changes;
  } const cases[] = {
      {"None", 42027, 10000, true, false},
      {"None (reset crossfade), no fade-in", 42040, 0, false, false},
      {"None, no fade-in", 42027, 0, false, false},
      {"None (reset crossfade) with a fade-in", 42040, 10000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry* in = Objects()[1];
    ASSERT_FALSE(HasActiveSurroundTransition(in));
    in->ple_FadeIn = c.fadeIn;
    (void)UpdateObjectDerivedPositions(in, 0x10, 0);
    in->ple_FadeInLen = c.fadeIn;
    view_->RunLayout();
    const std::string before = DescribeTrack();
    const int steps = vip_->pi_UndoCount, changes = vip_->pi_ChangeCount;
    if (c.throughPopup) {
      ASSERT_TRUE(ChooseInSubmenu(c.command == 42027 ? 0 : 1));
    } else {
      SetPopupCommandKind(kPopupSurroundTransitions);
      frame_->SendMessage(WM_COMMAND, c.command, 0);
      ut::Pump();
    }
    if (!c.changes) {
      EXPECT_EQ(DescribeTrack(), before);
      // A history still empty keeps the state before (no step to undo).
      EXPECT_EQ(vip_->pi_UndoCount, std::max(steps, 1)) << "no step";
      EXPECT_EQ(vip_->pi_ChangeCount, changes);
      continue;
    }
    EXPECT_NE(DescribeTrack(), before);
    EXPECT_EQ(vip_->pi_UndoCount, std::max(steps, 1) + 1) << "one step";
    EXPECT_EQ(Objects()[1]->ple_StartZeit, 80000 + c.fadeIn) << "moved right by the old fade-in";
    Undo();
    EXPECT_EQ(DescribeTrack(), before);
  }
}

TEST_F(SurroundTransitionPopupTest, AnObjectWithoutPredecessorKeepsItsFadeInsideItself) {
  // A lone object of 120000 samples on the second track: the transition's
  // five seconds (220500) would reach past its end, and resetting the
  // crossfade would then push it right by all of them.
  struct Case {
    int64_t at;
    int32_t fadeOut;
    int32_t fadeIn;  // what the transition leaves
  } const cases[] = {{50000, 0, 120000}, {300000, 30000, 90000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fadeOut);
    for (PlayListEntry* o : edittest::TrackObjects(vip_)) o->ple_Flags &= ~kObjectSelected;
    PlayListEntry* lone = edittest::PlaceObject(vip_, src_, 1, c.at, 0, 120000, true);
    ASSERT_NE(lone, nullptr);
    const PlayListEntry* prev = ListPrevAs(lone);
    ASSERT_TRUE(prev == nullptr || prev->ple_EndZeit < lone->ple_StartZeit) << "nothing fades out under it";
    lone->ple_FadeOut = c.fadeOut;
    lone->ple_FadeIn = 4000;  // a short fade, where the popup opens
    (void)UpdateObjectDerivedPositions(lone, 0x10, 0);
    lone->ple_FadeInLen = 4000;
    view_->RunLayout();
    const int64_t start = lone->ple_StartZeit, end = lone->ple_EndZeit;
    ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf("Swirl"), true, 1, lone));
    ASSERT_TRUE(HasActiveSurroundTransition(lone));
    EXPECT_EQ(lone->ple_FadeIn, c.fadeIn);
    EXPECT_EQ(lone->ple_StartZeit, start);
    EXPECT_EQ(lone->ple_EndZeit, end);

    ASSERT_TRUE(ChooseInSubmenu(1, true, 1, lone));  // "None (reset crossfade)"
    EXPECT_FALSE(HasActiveSurroundTransition(lone));
    EXPECT_EQ(lone->ple_StartZeit, start + c.fadeIn) << "moved by the fade it had, not by five seconds";
  }
}

std::vector<std::string>* g_usage = nullptr;

TEST_F(SurroundTransitionPopupTest, WithShiftAndTheOptionTheTransitionLandsOnTheFirstTwoTracks) {
  SetShellStateHooks({[](int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }, nullptr});
  // The window's own services, as the program has them.
  const ArrangementEditHooks savedView = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  std::vector<std::string> usage;
  g_usage = &usage;
  auto savedUsage = GetEffectSlotHooks().recordUsageEvent;
  GetEffectSlotHooks().recordUsageEvent = [](const char* name) { g_usage->push_back(name); };
  // The panes show a part from the middle, the second track plays plain.
  (void)ShowSection(vip_, 100000, 300000);
  ASSERT_EQ(GetTrackByIndex(vip_, 1)->si_MixFlags & (kTrackSurround | kTrackVolumeEnvelopeShown), 0u);
  const std::string objectsBefore = DescribeTrack();
  EXPECT_FALSE(HasSurroundTransitions(vip_));
  ut::KeyDown(VK_SHIFT, ut::kShift);
  const bool up = ChooseInSubmenu(3 + IndexOf("Swirl"), true, 0, nullptr, ut::kShift);
  ut::KeyUp(VK_SHIFT);
  ASSERT_TRUE(up);
  SampleInfo* first = GetTrackByIndex(vip_, 0);
  SampleInfo* second = GetTrackByIndex(vip_, 1);
  using TrackPoints = std::vector<std::pair<int64_t, float>>;
  auto points = [](const RubberBand& e) {
    TrackPoints out;
    for (const auto* p = ListFirstAs<RubberListEntry>(&e.points); p != nullptr; p = ListNextAs(p))
      out.emplace_back(p->position, p->value);
    return out;
  };
  // Five seconds at 44100: t 0.25 is 55125; v 0.5 is the middle (0).
  struct Case {
    const char* list;
    const RubberBand* envelope;
    TrackPoints expected;
  } const cases[] = {
      {"A: X of track 1", &first->si_Envelopes[1], {{0, 0.0f}, {55125, 32768.0f}, {220500, -32768.0f}}},
      {"B: Y of track 1", &first->si_Envelopes[3], {{110250, -16384.0f}}},
      {"C: X of track 2", &second->si_Envelopes[1], {{0, -32768.0f}, {165375, 0.0f}}},
      {"D: Y of track 2", &second->si_Envelopes[3], {{220500, 32768.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(points(*c.envelope), c.expected);
    EXPECT_STREQ(c.envelope->laneName, "Swirl");
  }
  // The volumes come back to full scale from the export's 2/3.
  for (const RubberBand* volume : {&first->si_Envelopes[0], &second->si_Envelopes[0]}) {
    const TrackPoints v = points(*volume);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(std::max(v[0].second, v[1].second), 32767.0f, 1.5f);
    EXPECT_FLOAT_EQ(std::min(v[0].second, v[1].second), -32768.0f);
  }
  EXPECT_EQ(first->si_MixFlags & 0x40050000u, 0x40050000u);
  EXPECT_EQ(second->si_MixFlags & 0x40040000u, 0x40040000u);
  // The project's surround mode is on: the second track plays through the
  // panner too, its rear filter made for the rate, and it was counted.
  EXPECT_NE(second->si_MixFlags & kTrackSurround, 0u);
  const SurroundExtra* live = SurroundExtraOf(GetTrackSurroundSetup(second));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->designRate, 44100);
  EXPECT_EQ(std::count(usage.begin(), usage.end(), std::string("Surround Mode activated.fct")), 1);
  // Both tracks show their curves, and every pane shows the transition's
  // five seconds from the start.
  for (SampleInfo* t : {first, second}) {
    EXPECT_NE(t->si_MixFlags & kTrackVolumeEnvelopeShown, 0u);
    EXPECT_EQ(t->si_Views[0].vm_First, 0);
    EXPECT_EQ(t->si_Views[0].vm_Last, 220500);
  }
  EXPECT_EQ(DescribeTrack(), objectsBefore) << "no object takes the transition";
  EXPECT_FALSE(HasSurroundTransitions(vip_));
  GetEffectSlotHooks().recordUsageEvent = savedUsage;
  g_usage = nullptr;
  GetArrangementEditHooks() = savedView;

  // Without Shift the object takes it, and "None" takes it away again.
  ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf("Swirl")));
  EXPECT_TRUE(HasSurroundTransitions(vip_));
  ASSERT_TRUE(ChooseInSubmenu(0));
  EXPECT_FALSE(HasSurroundTransitions(vip_));
  SetShellStateHooks({});
}

TEST_F(SurroundTransitionPopupTest, UndoAndRedoFollowEveryChoice) {
  Write("Spiral.sut", "[SurroundListC]\npointC000=0.5 1.0\n\n[SurroundListA]\npointA000=0.5 0.0\n");
  struct Choice {
    const char* what;
    const char* file;  // the transition item, or none for the first two items
    int downs;         // below "None", without a file
  };
  const Choice choices[] = {
      {"a transition", "Swirl", 0},   {"None", nullptr, 0},
      {"the transition again", "Swirl", 0}, {"a second transition over it", "Spiral", 0},
      {"None (reset crossfade)", nullptr, 1},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.what);
    const std::string before = DescribeTrack();
    const int steps = vip_->pi_UndoCount;
    const int downs = c.file != nullptr ? 3 + IndexOf(c.file) : c.downs;
    ASSERT_GE(downs, 0);
    // Undo puts copies in place: the popup must find the selected one again.
    ASSERT_TRUE(ChooseInSubmenu(downs));
    const std::string after = DescribeTrack();
    EXPECT_NE(after, before);
    // The first step also keeps the state before it.
    EXPECT_EQ(vip_->pi_UndoCount, std::max(steps, 1) + 1) << "one step per choice";
    Undo();
    EXPECT_EQ(DescribeTrack(), before);
    Redo();
    EXPECT_EQ(DescribeTrack(), after);
  }
}

TEST_F(SurroundTransitionPopupTest, WithoutASelectedObjectNoChoiceChangesAnything) {
  PlayListEntry* plain = edittest::PlaceObject(vip_, src_, 1, 50000, 0, 50000, false);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Swirl"), in_), kTransitionApplied);
  for (PlayListEntry* o : Objects()) o->ple_Flags &= ~kObjectSelected;
  const std::string before = DescribeTrack() + Describe(plain);
  const int steps = vip_->pi_UndoCount;
  const int changes = vip_->pi_ChangeCount;
  struct Command {
    const char* what;
    UINT id;
  };
  const Command commands[] = {
      {"None", 42027}, {"None (reset crossfade)", 42040}, {"Apply to all other", 42044},
      {"a transition item", kTransitionItemFirst + static_cast<UINT>(IndexOf("Swirl"))},
  };
  shown_.clear();
  for (const Command& c : commands) {
    SCOPED_TRACE(c.what);
    SetPopupCommandKind(kPopupSurroundTransitions);
    frame_->SendMessage(WM_COMMAND, c.id, 0);
    ut::Pump();
    EXPECT_EQ(DescribeTrack() + Describe(plain), before);
    EXPECT_EQ(vip_->pi_UndoCount, steps);
    EXPECT_EQ(vip_->pi_ChangeCount, changes);
  }
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// A file that does not read as a transition (damaged, short, another
// kind) is reported to the user and changes nothing: the two objects stay
// as they were and the history takes no step of its own.
TEST_F(SurroundTransitionPopupTest, ADamagedOrShortFileIsReportedAndChangesNothing) {
  struct File {
    const char* what;
    const char* name;  // the fixture's own file, or one written here
    std::string text;
    int64_t size = 0;  // when set, the file is extended (sparse) to this size
  };
  const File files[] = {
      {"a point that is not a number", "Broken", ""},
      {"an empty file", nullptr, ""},
      {"cut inside a point", nullptr, "[SurroundListC]\npointC000=0.5"},
      {"cut inside a header's point list", nullptr, std::string(kSwirl).substr(0, 60)},
      {"only comments", nullptr, "; made by hand\n# nothing else\n"},
      {"bytes of another file", nullptr, std::string("RIFF\x10\0\0\0WAVEfmt ", 16)},
      // Reading this whole would take more memory than the machine has.
      {"a terabyte behind a good header", nullptr, "[SurroundListA]\npointA000=0.5 0.5\n", int64_t{1} << 40},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.what);
    std::string name = f.name != nullptr ? f.name : "Short" + std::to_string(&f - files);
    if (f.name == nullptr) Write(name + ".sut", f.text.c_str());
    if (f.size > 0) {
      ASSERT_EQ(::truncate((folder_ + name + ".sut").c_str(), f.size), 0) << std::strerror(errno);
    }
    const int index = IndexOf(name);
    ASSERT_GE(index, 0);
    const std::string before = DescribeTrack();
    std::vector<PlayListEntry*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    const std::string outBefore = Describe(objects[0]), inBefore = Describe(objects[1]);
    const int steps = vip_->pi_UndoCount;
    shown_.clear();
    ASSERT_TRUE(ChooseInSubmenu(3 + index));
    EXPECT_EQ(DescribeTrack(), before);
    objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Describe(objects[0]), outBefore);
    EXPECT_EQ(Describe(objects[1]), inBefore);
    EXPECT_LE(vip_->pi_UndoCount, std::max(steps, 1)) << "no step of its own beyond the state before";
    ASSERT_FALSE(shown_.empty()) << "the user is told";
    EXPECT_NE(shown_.back().find("damaged"), std::string::npos) << shown_.back();
  }
}

// A file with points past the ends of time and value, as a hand edit
// leaves one, is played held at those ends: the user gets the transition,
// not the message of a damaged file, and the lanes stay within the fade.
TEST_F(SurroundTransitionPopupTest, PointsPastTheEndsAreHeldThereAndTheTransitionApplies) {
  Write("Wild.sut",
        "[SurroundListA]\npointA000=7.0 0.5\npointA001=-2 1.5\n\n"
        "[SurroundListC]\npointC000=-0.5 -1\npointC001=7.0 0.5\n\n"
        "[SurroundListF]\npointF000=0.25 1e9\n");
  const int index = IndexOf("Wild");
  ASSERT_GE(index, 0);
  shown_.clear();
  ASSERT_TRUE(ChooseInSubmenu(3 + index));
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  // The outgoing object's time runs backwards: 7.0 held at 1 lands at 0.
  EXPECT_EQ(LanePoints(out_, kOutPathXCurveLane), (Points{{0, 16384.0f}, {32768, 32768.0f}}));
  EXPECT_EQ(LanePoints(in_, kInPathXCurveLane), (Points{{0, 0.0f}, {32768, 16384.0f}}));
  EXPECT_EQ(LanePoints(in_, kFadeInCurveLane), (Points{{8192, 32768.0f}}));
  EXPECT_EQ(CurrentSurroundTransitionName(in_), "Wild");
  EXPECT_TRUE(HasActiveSurroundTransition(in_));
}

int g_pick = 0;
int PickFixed(int) { return g_pick; }

TEST_F(SurroundTransitionPopupTest, CreatingTransitionsAtTheCdTracksIsOneUndoStep) {
  // "Create surround transitions" needs two CD tracks: one at each title.
  for (int64_t at : {int64_t{0}, in_->ple_StartZeit}) {
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Position = m->ml_End = at;
    m->ml_TypeBits = kMarkerCdTrackStart;
    SetMarkerName(m, "track");
    InsertMarkerSorted(vip_, m, 0);
  }
  ASSERT_EQ(CountCdTrackMarkers(vip_), 2);
  // The incoming title carries a transition already: it only takes the
  // chosen one; the first title, at the project's start, takes it too.
  Write("Glide.sut", kSwirl);
  ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Swirl"), in_), kTransitionApplied);
  ASSERT_EQ(CurrentSurroundTransitionName(in_), "Swirl");
  const std::string before = DescribeTrack();
  const int steps = vip_->pi_UndoCount;
  g_pick = IndexOf("Glide");
  ASSERT_GE(g_pick, 0);
  SetTransitionChooser(&PickFixed);
  // The command reaches the transitions through the panner's hook, as the
  // program installs it at start.
  const SurroundPannerHooks saved = GetSurroundPannerHooks();
  SurroundPannerHooks hooks = saved;
  hooks.createTransitions = &CreateSurroundTransitions;
  SetSurroundPannerHooks(hooks);
  shown_.clear();
  // "Continue" to the question.
  ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    return q.kind == ui::DialogQuestion::Kind::kRequester ? 0 : 1;
  });
  // With the automatic crossfades on, the first title at the project's
  // start fades in with the transitions' crossfade.
  const bool autoCrossfade = GetProjectSettings().autoCrossfade;
  GetProjectSettings().autoCrossfade = true;
  ASSERT_EQ(Objects()[0]->ple_Flags & kObjFlagAutoCrossfade, 0u);
  frame_->SendMessage(WM_COMMAND, 42039, 0);
  ut::Pump();
  SetSurroundPannerHooks(saved);
  SetTransitionChooser(nullptr);
  ASSERT_EQ(shown_.size(), 1u) << "the question, and nothing else";
  GetProjectSettings().autoCrossfade = autoCrossfade;
  EXPECT_NE(Objects()[0]->ple_Flags & kObjFlagAutoCrossfade, 0u);
  EXPECT_EQ(CurrentSurroundTransitionName(Objects()[1]), "Glide");
  EXPECT_EQ(vip_->pi_UndoCount, std::max(steps, 1) + 1) << "one step for all titles";
  EXPECT_NE(DescribeTrack(), before);
  Undo();
  EXPECT_EQ(DescribeTrack(), before);
}

// A CD track start on the first track at `at`.
void AddCdTrackMarker(ProjektInfo* project, int64_t at) {
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Position = m->ml_End = at;
  m->ml_TypeBits = kMarkerCdTrackStart;
  SetMarkerName(m, "track");
  InsertMarkerSorted(project, m, 0);
}

std::vector<std::string>* g_used = nullptr;
void RecordUsed(const char* name) {
  if (g_used != nullptr) g_used->push_back(name);
}

TEST_F(SurroundTransitionPopupTest, CreatedTransitionsAreCountedAmongTheFunctionsUsed) {
  AddCdTrackMarker(vip_, 0);
  AddCdTrackMarker(vip_, in_->ple_StartZeit);
  ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Swirl"), in_), kTransitionApplied);
  g_pick = IndexOf("Swirl");
  SetTransitionChooser(&PickFixed);
  const SurroundPannerHooks saved = GetSurroundPannerHooks();
  SurroundPannerHooks hooks = saved;
  hooks.createTransitions = &CreateSurroundTransitions;
  SetSurroundPannerHooks(hooks);
  std::vector<std::string> used;
  g_used = &used;
  auto& effectHooks = GetEffectSlotHooks();
  const auto savedRecord = effectHooks.recordUsageEvent;
  effectHooks.recordUsageEvent = &RecordUsed;
  ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
    return q.kind == ui::DialogQuestion::Kind::kRequester ? 0 : 1;
  });
  frame_->SendMessage(WM_COMMAND, 42039, 0);
  ut::Pump();
  effectHooks.recordUsageEvent = savedRecord;
  g_used = nullptr;
  SetSurroundPannerHooks(saved);
  SetTransitionChooser(nullptr);
  EXPECT_EQ(std::count(used.begin(), used.end(), "Auto Surround Transitions.fct"), 1);
}

TEST_F(SurroundTransitionPopupTest, TooFewCdTracksOfferTheSplitAndGoOnOnlyWithTwo) {
  // One CD track only: the user is asked whether track markers should be
  // searched; the transitions are made only when the split leaves two.
  AddCdTrackMarker(vip_, 0);
  ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Swirl"), in_), kTransitionApplied);
  const std::string before = DescribeTrack();
  g_pick = IndexOf("Swirl");
  SetTransitionChooser(&PickFixed);
  const SurroundPannerHooks saved = GetSurroundPannerHooks();
  SurroundPannerHooks hooks = saved;
  hooks.createTransitions = &CreateSurroundTransitions;
  SetSurroundPannerHooks(hooks);
  ArrangementEditHooks& arr = GetArrangementEditHooks();
  const auto savedSplit = arr.splitTitlesAtTrackMarkers;
  struct Case {
    const char* what;
    int answer;        // to the split question: 0 Split, 1 Cancel
    bool splitFinds;   // the split's search adds the second track start
    bool splitCalled;
    bool changed;
  };
  const Case cases[] = {
      {"Cancel", 1, false, false, false},
      {"Split finding nothing", 0, false, true, false},
      {"Split finding a second track", 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool called = false;
    arr.splitTitlesAtTrackMarkers = [&](ProjektInfo* p) {
      called = true;
      if (c.splitFinds) AddCdTrackMarker(p, in_->ple_StartZeit);
    };
    std::vector<std::string> asked;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      asked.push_back(q.text);
      if (q.kind != ui::DialogQuestion::Kind::kRequester) return 1;
      return q.text.find("Should track markers be searched?") != std::string::npos ? c.answer : 0;
    });
    const int steps = vip_->pi_UndoCount;
    frame_->SendMessage(WM_COMMAND, 42039, 0);
    ut::Pump();
    arr.splitTitlesAtTrackMarkers = savedSplit;
    const auto question = std::find_if(asked.begin(), asked.end(), [](const std::string& t) {
      return t.find("more tracks available in the project.\n\nShould track markers be searched?") != std::string::npos;
    });
    EXPECT_NE(question, asked.end()) << "the split is offered";
    EXPECT_EQ(called, c.splitCalled);
    EXPECT_EQ(vip_->pi_UndoCount > steps, c.changed);
    if (!c.changed) {
      EXPECT_EQ(DescribeTrack(), before);
    }
  }
  SetSurroundPannerHooks(saved);
  SetTransitionChooser(nullptr);
}

TEST_F(SurroundTransitionPopupTest, TitlesClosedUpAtATrackStartGiveTheIncomingTitleTheTransition) {
  // Two long titles behind the fixture's pair; the second starts a CD
  // track and carries no transition yet: the range around its start is cut
  // and the titles meet there.
  PlayListEntry* outgoing = edittest::PlaceObject(vip_, src_, 0, 500000, 0, 441000, false);
  ASSERT_NE(outgoing, nullptr);
  PlayListEntry* incoming = edittest::PlaceObject(vip_, src_, 0, 941000, 0, 441000, false);
  ASSERT_NE(incoming, nullptr);
  vip_->pi_Length = std::max<int64_t>(vip_->pi_Length, 1382000);
  AddCdTrackMarker(vip_, 0);
  AddCdTrackMarker(vip_, 941000);
  const std::string before = DescribeTrack();
  const int64_t total = [&] {
    int64_t sum = 0;
    for (PlayListEntry* o : Objects()) sum += o->ple_EndZeit - o->ple_StartZeit;
    return sum;
  }();
  g_pick = IndexOf("Swirl");
  SetTransitionChooser(&PickFixed);
  const SurroundPannerHooks saved = GetSurroundPannerHooks();
  SurroundPannerHooks hooks = saved;
  hooks.createTransitions = &CreateSurroundTransitions;
  SetSurroundPannerHooks(hooks);
  ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
    return q.kind == ui::DialogQuestion::Kind::kRequester ? 0 : 1;
  });
  frame_->SendMessage(WM_COMMAND, 42039, 0);
  ut::Pump();
  SetSurroundPannerHooks(saved);
  SetTransitionChooser(nullptr);
  const std::vector<PlayListEntry*> now = Objects();
  ASSERT_GE(now.size(), 2u);
  PlayListEntry* last = now.back();
  PlayListEntry* beforeLast = now[now.size() - 2];
  int64_t sum = 0;
  for (PlayListEntry* o : now) sum += o->ple_EndZeit - o->ple_StartZeit;
  EXPECT_LT(sum, total) << "the range around the track start is cut";
  EXPECT_EQ(CurrentSurroundTransitionName(last), "Swirl") << "the title that comes in takes the transition";
  EXPECT_LT(last->ple_StartZeit, 941000);
  // The track start follows the incoming title.
  std::vector<int64_t> starts;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip_->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
    if (IsCdTrackMarker(m)) starts.push_back(m->ml_Position);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1], 941000 - 220500);
  EXPECT_EQ(CurrentSurroundTransitionName(beforeLast), "") << "the outgoing title only hands over";
  Undo();
  EXPECT_EQ(DescribeTrack(), before);
}

TEST_F(SurroundTransitionPopupTest, AMonoAndAStereoObjectTakeTheTransitionAlike) {
  const int swirl = IndexOf("Swirl");
  ASSERT_GE(swirl, 0);
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
    ProjektInfo* wave = Wave(channels == 1 ? "mono" : "stereo", 441000, 44100, 16, kSiRam, channels);
    ASSERT_NE(wave, nullptr);
    for (PlayListEntry* o : edittest::TrackObjects(vip_)) o->ple_Flags &= ~kObjectSelected;
    // Each pair on the second track, the stereo one behind the mono one.
    const int64_t base = channels == 1 ? 0 : 220000;
    PlayListEntry* out = edittest::PlaceObject(vip_, wave, 1, base, 0, 100000, false);
    PlayListEntry* in = edittest::PlaceObject(vip_, wave, 1, base + 100000, 100000, 220000, true);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    ShiftObject(in, -20000);
    in->ple_FadeIn = 10000;
    (void)UpdateObjectDerivedPositions(in, 0x10, 0);
    in->ple_FadeInLen = 10000;
    view_->RunLayout();
    const std::string untouched = DescribeTrack();

    ASSERT_TRUE(ChooseInSubmenu(3 + swirl, true, 1, in));
    EXPECT_EQ(CurrentSurroundTransitionName(in), "Swirl");
    EXPECT_EQ(LanePoints(in, kInPathXCurveLane), (Points{{0, 0.0f}, {24576, 16384.0f}}));
    EXPECT_EQ(LanePoints(out, kOutPathYCurveLane), (Points{{16384, 8192.0f}}));
    EXPECT_EQ(in->ple_FadeIn, 20000);
    EXPECT_TRUE(HasActiveSurroundTransition(in));
    EXPECT_FALSE(LanePoints(out, kOutPathXEnvelopeLane).empty());
    EXPECT_EQ(DescribeTrack(), untouched) << "the objects of the other track keep what they had";
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// "Apply to all other" on the second track's two crossfades: one carrying
// a transition of its own, one without any.
class CopyTransitionTest : public SurroundTransitionPopupTest {
 protected:
  void SetUp() override {
    SurroundTransitionPopupTest::SetUp();
    Write("Spiral.sut", "[SurroundListC]\npointC000=0.5 1.0\n\n[SurroundListA]\npointA000=0.5 0.0\n");
    for (int i = 0; i < 4; ++i) {
      // Two pairs, each the second object fading in over the first.
      PlayListEntry* o = edittest::PlaceObject(vip_, src_, 1, 200000 * (i / 2) + 100000 * (i % 2), 0, 100000, false);
      ASSERT_NE(o, nullptr);
      if (i % 2 == 1) {
        ShiftObject(o, -30000);
        o->ple_FadeIn = 30000;
        (void)UpdateObjectDerivedPositions(o, 0x10, 0);
        o->ple_FadeInLen = 30000;
      }
      second_.push_back(o);
    }
    ASSERT_EQ(ApplySurroundTransition(vip_, IndexOf("Spiral"), second_[1]), kTransitionApplied);
    ASSERT_TRUE(ChooseInSubmenu(3 + IndexOf("Swirl")));
  }
  std::vector<PlayListEntry*> second_;
};

TEST_F(CopyTransitionTest, ObjectsWithATransitionTakeTheSelectedOnesAndUndoGivesThemBack) {
  const std::string otherPair = Describe(second_[2]) + Describe(second_[3]);
  const std::string first = DescribeTrack();
  std::string before;
  for (PlayListEntry* o : edittest::TrackObjects(vip_, 1)) before += Describe(o);
  ASSERT_TRUE(ChooseInSubmenu(2));  // "Apply to all other"

  struct Lane {
    const char* what;
    PlayListEntry* to;
    PlayListEntry* from;
    int32_t lane;
  };
  const Lane lanes[] = {
      {"the incoming path X", second_[1], in_, kInPathXCurveLane},
      {"the incoming path Y, new to it", second_[1], in_, kInPathYCurveLane},
      {"the fade-in curve", second_[1], in_, kFadeInCurveLane},
      {"the outgoing path X", second_[0], out_, kOutPathXCurveLane},
      {"the outgoing path Y, new to it", second_[0], out_, kOutPathYCurveLane},
      {"the fade-out curve", second_[0], out_, kFadeOutCurveLane},
  };
  for (const Lane& l : lanes) {
    SCOPED_TRACE(l.what);
    EXPECT_EQ(LanePoints(l.to, l.lane), LanePoints(l.from, l.lane));
    ASSERT_NE(FindAutomationLane(l.to, l.lane, false), nullptr);
    EXPECT_NE(FindAutomationLane(l.to, l.lane, false)->laneFlags & kLaneFlagged, 0u);
  }
  EXPECT_EQ(CurrentSurroundTransitionName(second_[1]), "Swirl");
  // The mix follows the copied path over the object's own fade length.
  const Points path = LanePoints(second_[1], kInPathYEnvelopeLane);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back().first, 30000);
  EXPECT_EQ(Describe(second_[2]) + Describe(second_[3]), otherPair) << "a crossfade without a transition gets none";
  EXPECT_EQ(DescribeTrack(), first) << "the selected object and its predecessor keep theirs";

  Undo();
  std::string undone;
  for (PlayListEntry* o : edittest::TrackObjects(vip_, 1)) undone += Describe(o);
  EXPECT_EQ(undone, before);
}

}  // namespace
}  // namespace rx
