// What a project window hands on when the user moves the cursor or lets
// the button go: the cursor to the other programs of the suite over the
// sync messages, the marked range to the current undo step, and a repair
// of arrangement records that a gesture left broken.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/length_limits.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/viewmap.h"
#include "engine/tests/project_test_util.h"
#include "platform/testing/expect_failure.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/interprog.h"
#include "shell/dialogs/arrangement_integrity.h"
#include "shell/services/cm_sync_window.h"
#include "engine/periphery/periph_cmsync.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/tests/sync_test_windows.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/markers.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

using rx::testing::ExpectInternalFailure;
using synctest::MakeWindow;
using synctest::OwnSyncProc;
using viewtest::LaneY;
using viewtest::ViewMouseTest;
namespace ut = ui::testing;

struct Heard {
  WPARAM code;
  std::string text;
};
std::vector<Heard> g_heard;

UINT g_syncMessage = 0;
LRESULT PeerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != 0 && m == g_syncMessage) {
    const char* text = ui::win::TextArgument(l);
    g_heard.push_back(Heard{w, text ? text : ""});
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

// A melodrom that announced itself to this program's main window: every
// sync message restorix sends reaches its window.
class CursorSyncTest : public ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    g_heard.clear();
    SetRuntimeFlag(kRuntimeSyncMessages, true);
    SetCmSyncEnabled(true);
    SetCmSyncSpeedFactor(1.0);
    own_ = MakeWindow("RxCursorSyncOwn", OwnSyncProc);
    peer_ = MakeWindow("RxCursorSyncPeer", PeerProc);
    g_syncMessage = RegisterWindowMessage(kCmSyncMessageName);
    SyncRegisterMessages(own_, kSyncKindRestorix);
    ut::Pump();
    const UINT open = RegisterWindowMessage("CmOpenMessage");
    ASSERT_EQ(SendMessage(own_, open, kSyncKindMelodrom, reinterpret_cast<LPARAM>(peer_)), 1);
    ASSERT_EQ(GetCmSyncPeers().size(), 1u);
  }
  void TearDown() override {
    SyncBroadcastClose();
    if (IsWindow(own_)) DestroyWindow(own_);
    if (IsWindow(peer_)) DestroyWindow(peer_);
    SetRuntimeFlag(kRuntimeSyncMessages, false);
    SetCmSyncEnabled(true);
    SetCmSyncSpeedFactor(1.0);
    ViewMouseTest::TearDown();
  }
  // The texts of code 100 the peer heard since the last call.
  std::vector<std::string> Positions() {
    std::vector<std::string> out;
    for (const Heard& h : g_heard)
      if (h.code == 100) out.push_back(h.text);
    g_heard.clear();
    return out;
  }

  HWND own_ = nullptr, peer_ = nullptr;
};

// ms of a sample position at 44.1 kHz, worked out apart from the program.
std::string Ms(int64_t position, double factor = 1.0) {
  const int64_t ms = std::llround(static_cast<double>(position) * 1000.0 / 44100.0);
  return std::to_string(static_cast<int64_t>(static_cast<double>(ms) / factor));
}

TEST_F(CursorSyncTest, TheCursorReachesThePeerInMsUnlessSyncIsOff) {
  ProjektInfo* p = WaveWindow(441000);
  CVel4View* view = Show(p);
  const HWND w = view->m_hWnd;
  const ViewMapping* m = GetMasterMapping(p, 0);
  const int y = LaneY(p, 0);
  auto pos = [&](int x) { return PixelToPosition(m, x); };
  auto click = [&](int x, int mods) {
    ut::Advance(1000);  // no double click with the click before
    ut::MouseDown(w, POINT{x, y}, ut::kLeft, mods);
    ut::Advance(20);
    ut::MouseUp(w, POINT{x, y}, ut::kLeft, mods);
  };
  const int64_t L = pos(100), R = pos(150);
  struct Case {
    const char* what;
    bool syncOn;
    double factor;
    std::function<void()> act;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"a click in the lane", true, 1.0, [&] { click(200, ut::kNone); }, {Ms(pos(200))}},
      {"a click at the speed factor 2", true, 2.0, [&] { click(200, ut::kNone); }, {Ms(pos(200), 2.0)}},
      {"Shift-click left of the range", true, 1.0, [&] { click(50, ut::kShift); }, {Ms(pos(50))}},
      // The right end moves; the peer hears the start, which stays.
      {"Shift-click right of the range", true, 1.0, [&] { click(400, ut::kShift); }, {Ms(L)}},
      {"the range start to the project start", true, 1.0,
       [&] { ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeToStart, 0); }, {"0"}},
      {"a click with sync off", false, 1.0, [&] { click(200, ut::kNone); }, {}},
      {"the range start moved with sync off", false, 1.0,
       [&] { ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeToStart, 0); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->pi_RangeInfo = RangeInfo{L, R, 32767, -32768, 0, 0};
    SetCmSyncEnabled(c.syncOn);
    SetCmSyncSpeedFactor(c.factor);
    (void)Positions();
    c.act();
    EXPECT_EQ(Positions(), c.heard);
  }
}

TEST_F(CursorSyncTest, ADraggedMarkerTakesThePeersCursorAlong) {
  ProjektInfo* vip = Arrangement("syncmarker", 2, 44100, 500000);
  CVel4View* view = ShowWhole(vip, 500, 400);
  const HWND w = view->m_hWnd;
  const int ry = view->Layout().panes[0].top - 12;  // the marker row of the ruler
  MarkerListEntry* marker = SetMarker(vip, 1, 100000);
  ASSERT_NE(marker, nullptr);
  const int x = PositionToPixel(GetMasterMapping(vip, 0), 100000);
  ut::Advance(1000);
  ut::MouseDown(w, POINT{x, ry});
  ut::Advance(300);
  (void)Positions();
  ut::MouseMove(w, POINT{x + 40, ry}, ut::kLeft);
  ut::MouseUp(w, POINT{x + 40, ry});
  ASSERT_NE(marker->ml_Position, 100000);
  const std::vector<std::string> heard = Positions();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), Ms(marker->ml_Position));
}

// The range at the button up goes into the arrangement's current undo
// step, so that stepping back and forth brings back the range each step
// was left with rather than the one it was taken with.
TEST_F(ViewMouseTest, ARangeMarkedAfterAStepComesBackWithUndoAndRedo) {
  ProjektInfo* vip = Arrangement("rangeundo", 2, 44100, 441000);
  CVel4View* view = Show(vip);
  const HWND w = view->m_hWnd;
  const ViewMapping* m = GetMasterMapping(vip, 0);
  const int y = LaneY(vip, 0);
  auto drag = [&](int from, int to) {
    ut::Advance(1000);
    ut::MouseDown(w, POINT{from, y});
    ut::Advance(200);
    ut::MouseMove(w, POINT{to, y}, ut::kLeft);
    ut::MouseUp(w, POINT{to, y});
  };
  auto ends = [&] { return std::pair(vip->pi_RangeInfo.ri_Left, vip->pi_RangeInfo.ri_Right); };
  ASSERT_NE(CreateUndoProjekt(vip, 513, 0, 0, 0), nullptr);
  drag(220, 300);
  const auto first = ends();
  ASSERT_EQ(first, std::pair(PixelToPosition(m, 220), PixelToPosition(m, 300)));
  // A marker set takes its step with the range of the moment.
  ASSERT_NE(SetMarker(vip, 1, 300000), nullptr);
  drag(320, 420);
  const auto second = ends();
  ASSERT_NE(second, first);

  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_EQ(vip->pi_MarkerCount[0], 0);
  EXPECT_EQ(ends(), first);
  ASSERT_GE(RedoProjektStep(vip), 0);
  EXPECT_EQ(vip->pi_MarkerCount[0], 1);
  EXPECT_EQ(ends(), second);

  // Undo switched off for arrangements: no step holds the range.
  GetProjectSettings().undoVirtual = false;
  const RangeInfo stored = GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_RangeInfo;
  drag(240, 260);
  EXPECT_EQ(GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_RangeInfo.ri_Left, stored.ri_Left);
  EXPECT_EQ(GetUndoSnapshotAt(vip, vip->pi_UndoPosition)->pi_RangeInfo.ri_Right, stored.ri_Right);
}

// The arrangement's current snapshot follows every range and section the
// user sets, so Undo comes back to the range marked last before a step;
// an edit that moves the range on its way leaves the state before as it
// was, and its own step holds the range it set.
TEST_F(ViewMouseTest, UndoReturnsToTheRangeMarkedBeforeAnEditThatMovedIt) {
  ProjektInfo* vip = Arrangement("viewundo", 2, 44100, 441000);
  CVel4View* view = ShowWhole(vip, 500, 400);
  ViewMapping* m = GetMasterMapping(vip, 0);
  auto standing = [&] { return GetUndoSnapshotAt(vip, vip->pi_UndoPosition); };
  auto ends = [](const ProjektInfo* p) { return std::pair(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right); };
  ASSERT_NE(CreateUndoProjekt(vip, 513, 0, 0, 0), nullptr);

  // A range and a section set by commands, not by the mouse.
  SetRangeBounds(vip, 100000, 150000);
  EXPECT_EQ(ends(standing()), (std::pair<int64_t, int64_t>(100000, 150000)));
  SetSection(vip, 50000, 250000);
  ApplyPaneSection(vip, 0, 0, 0);
  const ViewMapping& kept = ListFirstAs<SampleInfo>(&standing()->pi_Samples)->si_Views[0];
  EXPECT_EQ(kept.vm_First, m->vm_First);
  EXPECT_EQ(kept.vm_Last, m->vm_Last);
  const auto marked = ends(vip);

  // An edit that marks another range before its step.
  ArrangementEditStep step;
  ASSERT_TRUE(step.Begin(vip));
  SetRangeBounds(vip, 300000, 320000);
  SetSection(vip, 280000, 340000);
  ApplyPaneSection(vip, 0, 0, 0);
  vip->pi_Length += 44100;
  ASSERT_TRUE(step.Commit({503, "Add tracks/Copy"}));

  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_EQ(vip->pi_Length, 441000);
  EXPECT_EQ(ends(vip), marked);
  EXPECT_EQ(ListFirstAs<SampleInfo>(&standing()->pi_Samples)->si_Views[0].vm_First, 50000);
  ASSERT_GE(RedoProjektStep(vip), 0);
  EXPECT_EQ(ends(vip), (std::pair<int64_t, int64_t>(300000, 320000)));
  (void)view;
}

// ---- the arrangement repair ----------------------------------------------------

ListNode* Node(PlayListEntry* o) { return reinterpret_cast<ListNode*>(o); }

class IntegrityTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ut::ResetEnvironment();
    ResetIntegrityCheckTime();
    wave_ = Wave("source", 100000);
    vip_ = Arrangement("damaged", 2, 44100, 100000);
    ASSERT_NE(wave_, nullptr);
    ASSERT_NE(vip_, nullptr);
    track_ = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
    for (int64_t at : {0, 20000, 40000}) objects_.push_back(projecttest::PlaceObject(track_, wave_, at, at + 10000));
    ASSERT_EQ(track_->si_ObjectCount, 3);
  }
  void TearDown() override {
    ResetIntegrityCheckTime();
    ProjectTest::TearDown();
  }
  std::vector<PlayListEntry*> Forward() const {
    std::vector<PlayListEntry*> out;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track_->si_Objects); o && out.size() < 10; o = ListNextAs(o))
      out.push_back(o);
    return out;
  }
  std::vector<PlayListEntry*> Backward() const {
    std::vector<PlayListEntry*> out;
    for (PlayListEntry* o = ListLastAs<PlayListEntry>(&track_->si_Objects); o && out.size() < 10; o = ListPrevAs(o))
      out.insert(out.begin(), o);
    return out;
  }

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  SampleInfo* track_ = nullptr;
  std::vector<PlayListEntry*> objects_;
};

TEST_F(IntegrityTest, DamagedRecordsAreMendedWithoutLosingSoundObjects) {
  struct Case {
    const char* what;
    std::function<void(std::vector<PlayListEntry*>&, SampleInfo*)> damage;
    std::vector<int> kept;  // the objects left, by their index
    int64_t firstStart, firstEnd;
    int cutOff = -1;        // an object the damage took out of reach
  };
  const Case cases[] = {
      {"a link that does not point back", [](auto& o, SampleInfo*) { Node(o[2])->pred = Node(o[0]); }, {0, 1, 2}, 0,
       10000},
      {"a wrong count", [](auto&, SampleInfo* t) { t->si_ObjectCount = 7; }, {0, 1, 2}, 0, 10000},
      {"a list that loops", [](auto& o, SampleInfo*) { Node(o[2])->succ = Node(o[1]); }, {0, 1, 2}, 0, 10000},
      {"a list that ends in nothing", [](auto& o, SampleInfo*) { Node(o[1])->succ = nullptr; }, {0, 1}, 0, 10000, 2},
      {"a start before 0", [](auto& o, SampleInfo*) { o[0]->ple_StartZeit = -500; }, {0, 1, 2}, 0, 10500},
      {"no length", [](auto& o, SampleInfo*) { o[1]->ple_EndZeit = o[1]->ple_StartZeit; }, {0, 2}, 0, 10000},
      {"an end before the start", [](auto& o, SampleInfo*) { o[0]->ple_EndZeit = -1; }, {1, 2}, 20000, 30000},
      {"an end beyond an arrangement's length",
       [](auto& o, SampleInfo*) { o[2]->ple_EndZeit = kMaxVirtualLength + 5; }, {0, 1, 2}, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh track each time: the objects of the last case may be gone.
    while (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track_->si_Objects)) DeleteVipObject(vip_, track_, o);
    objects_.clear();
    for (int64_t at : {0, 20000, 40000}) objects_.push_back(projecttest::PlaceObject(track_, wave_, at, at + 10000));
    std::vector<PlayListEntry*> expected;
    for (int i : c.kept) expected.push_back(objects_[i]);
    c.damage(objects_, track_);
    ut::Advance(1000);
    {
      ExpectInternalFailure expect;
      EXPECT_GT(CheckVirtualProjektIntegrity(vip_, 1), 0);
    }
    EXPECT_EQ(Forward(), expected);
    EXPECT_EQ(Backward(), expected);
    EXPECT_EQ(track_->si_ObjectCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(vip_->pi_Mode, 2);
    ASSERT_FALSE(Forward().empty());
    EXPECT_EQ(Forward().front()->ple_StartZeit, c.firstStart);
    EXPECT_EQ(Forward().front()->ple_EndZeit, c.firstEnd);
    for (PlayListEntry* o : Forward()) {
      EXPECT_GE(o->ple_StartZeit, 0);
      EXPECT_GT(o->ple_EndZeit, o->ple_StartZeit);
      EXPECT_LE(o->ple_EndZeit, kMaxVirtualLength);
    }
    // Mended records are left alone at the next look.
    ut::Advance(1000);
    EXPECT_EQ(CheckVirtualProjektIntegrity(vip_, 1), 0);
    if (c.cutOff >= 0) {
      UnLockSample(objects_[c.cutOff]->ple_SI);
      FreePlayListEntry(objects_[c.cutOff], 0);
    }
  }
}

TEST_F(IntegrityTest, TheCheckRunsOnceASecondAndOnlyOnArrangements) {
  EXPECT_EQ(CheckVirtualProjektIntegrity(vip_, 1), 0);  // the first look: all sound
  track_->si_ObjectCount = 9;
  ut::Advance(999);
  EXPECT_EQ(CheckVirtualProjektIntegrity(vip_, 1), 0);
  EXPECT_EQ(track_->si_ObjectCount, 9);
  ut::Advance(1);
  {
    ExpectInternalFailure expect;
    EXPECT_EQ(CheckVirtualProjektIntegrity(vip_, 1), 1);
  }
  EXPECT_EQ(track_->si_ObjectCount, 3);
  // A wave project is no arrangement: its count stays as it is.
  SampleInfo* waveTrack = ListFirstAs<SampleInfo>(&wave_->pi_Samples);
  const int32_t waveCount = wave_->pi_Mode;
  wave_->pi_Mode = waveCount + 4;
  ut::Advance(5000);
  EXPECT_EQ(CheckVirtualProjektIntegrity(wave_, 1), 0);
  EXPECT_EQ(wave_->pi_Mode, waveCount + 4);
  wave_->pi_Mode = waveCount;
  EXPECT_NE(waveTrack, nullptr);
  EXPECT_EQ(CheckVirtualProjektIntegrity(nullptr, 1), 0);
}

// The button up in a project window runs the repair.
TEST_F(ViewMouseTest, TheButtonUpMendsADamagedArrangement) {
  ProjektInfo* vip = Arrangement("mended", 2, 44100, 441000);
  CVel4View* view = Show(vip);
  SampleInfo* second = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  second->si_ObjectCount = 5;
  ResetIntegrityCheckTime();
  ut::Advance(1000);
  {
    ExpectInternalFailure expect;
    ut::MouseDown(view->m_hWnd, POINT{200, LaneY(vip, 0)});
    ut::Advance(20);
    ut::MouseUp(view->m_hWnd, POINT{200, LaneY(vip, 0)});
  }
  EXPECT_EQ(second->si_ObjectCount, 0);
  ResetIntegrityCheckTime();
}

}  // namespace
}  // namespace rx
