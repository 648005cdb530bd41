// Stored ranges from the keyboard of a project window: Shift with a
// function key stores the marked range under that key (Shift+F11 under a
// name the user types), the key alone brings it back; the menu commands
// go the same way through the main frame.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/marker_list.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/edit/wave_undo.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/services/project_view.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/markers.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

class StoredRangeKeys : public ProjectFrameTest {
 protected:
  StoredRangeKeys() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ui::InstallQtUserBridge();
    frame_->MoveWindow(0, 0, 1200, 900);
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    ProjectFrameTest::TearDown();
  }
  CVel4View* Show(ProjektInfo* p) {
    Windowed(p);
    CVel4View* view = GetProjectView(p);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    ::MoveWindow(::GetParent(view->m_hWnd), 0, 0, 900, 500, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    view->SetFocus();
    ut::Pump();
    return view;
  }
  static void Mark(ProjektInfo* p, int64_t left, int64_t right) {
    RangeInfo r = p->pi_RangeInfo;
    r.ri_Left = left;
    r.ri_Right = right;
    ApplyRangeSelection(p, r, 1);
  }
  static void Press(int vk, int mods) {
    ut::Key(vk, mods);
    ut::Pump();
  }
  static int64_t StoredStart(ProjektInfo* p, const char* name) {
    const MarkerListEntry* e = FindRangeByName(p, name);
    return e != nullptr ? e->ml_Position : -1;
  }
};

TEST_F(StoredRangeKeys, ShiftWithAFunctionKeyStoresTheRangeAndTheKeyBringsItBack) {
  ProjektInfo* wave = Wave("stored-keys", 40000, 44100);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(Show(wave), nullptr);
  struct Case {
    const char* what;
    int key;
    const char* name;
    int64_t left, right;
  };
  const Case cases[] = {
      {"Shift+F2", VK_F2, "F2", 1000, 3000},
      {"Shift+F5", VK_F5, "F5", 5000, 9000},
      {"Shift+F9", VK_F9, "F9", 20000, 36000},
      {"Shift+F1, the first", VK_F1, "F1", 100, 900},
      {"Shift+F10, the last", VK_F10, "F10", 10000, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mark(wave, c.left, c.right);
    Press(c.key, ut::kShift);
    EXPECT_EQ(StoredStart(wave, c.name), c.left);
  }
  // Stored again under the same key: the one entry moves.
  const int32_t ranges = wave->pi_RangeCount;
  Mark(wave, 7000, 8000);
  Press(VK_F5, ut::kShift);
  EXPECT_EQ(wave->pi_RangeCount, ranges);
  EXPECT_EQ(StoredStart(wave, "F5"), 7000);
  // The keys alone select them; a key without a stored range changes nothing.
  for (const Case& c : {Case{"F2", VK_F2, "F2", 1000, 3000}, Case{"F9", VK_F9, "F9", 20000, 36000},
                        Case{"F5", VK_F5, "F5", 7000, 8000}, Case{"F1", VK_F1, "F1", 100, 900},
                        Case{"F10", VK_F10, "F10", 10000, 12000}, Case{"F7 (none)", VK_F7, "F7", 10000, 12000}}) {
    SCOPED_TRACE(c.what);
    Press(c.key, ut::kNone);
    ut::SaveSnapshot(ut::Snapshot(GetProjectView(wave)->m_hWnd), std::string("stored-range-key-") + c.what);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Right, c.right);
  }
  // With Ctrl the keys are other commands': nothing stored; F12 stores
  // nothing either.
  Mark(wave, 100, 200);
  Press(VK_F3, ut::kShift | ut::kCtrl);
  EXPECT_EQ(FindRangeByName(wave, "F3"), nullptr);
  const int32_t before = wave->pi_RangeCount;
  Press(VK_F12, ut::kShift);
  EXPECT_EQ(FindRangeByName(wave, "F12"), nullptr);
  EXPECT_EQ(wave->pi_RangeCount, before);
  // An empty range is refused with the needs-a-range message.
  Mark(wave, 300, 300);
  std::vector<std::string> shown;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    shown.push_back(q.text);
    return 1;
  });
  Press(VK_F6, ut::kShift);
  ui::SetDialogAnswerer({});
  EXPECT_EQ(FindRangeByName(wave, "F6"), nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"This function needs a marked Field!"}));
}

// Shift+F11 and the menu's "Other..." ask for the name; cancelling stores
// nothing. The menu's store and go-to commands reach the view through the
// frame.
TEST_F(StoredRangeKeys, OtherAsksForTheNameAndTheMenuCommandsDoTheSame) {
  ProjektInfo* wave = Wave("stored-other", 40000, 44100);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(Show(wave), nullptr);
  struct Case {
    const char* what;
    bool byKey;
    const char* typed;
    bool ok;
    bool stored;
  };
  const Case cases[] = {
      {"Shift+F11, named", true, "Chorus", true, true},
      {"the menu's Other..., cancelled", false, "Bridge", false, false},
      {"the menu's Other..., named", false, "Outro", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mark(wave, 2000, 4000);
    int asked = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      ++asked;
      ::SetDlgItemText(h, kMarkerNameField, c.typed);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    if (c.byKey) {
      Press(VK_F11, ut::kShift);
    } else {
      Send(kCmdStoreRangeOther);
    }
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FindRangeByName(wave, c.typed) != nullptr, c.stored);
  }
  Mark(wave, 11000, 12000);
  Send(kCmdStoreRangeF1 + 3);  // "4\tShft+F4"
  EXPECT_EQ(StoredStart(wave, "F4"), 11000);
  Mark(wave, 0, 0);
  Send(kCmdGoToStoredRangeF2 + 2);  // "4\tF4"
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 11000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 12000);
}

// Storing a range in an arrangement is a step of its own: under a new key,
// under the last key the list has (F10), and again under a key it already
// holds (the stored range redefined). Undo gives back the arrangement's
// saved bytes of before, Redo those of after.
TEST_F(StoredRangeKeys, StoringAndRedefiningARangeInAnArrangementIsUndoneByteForByte) {
  GetWaveUndoSettings().undoFlags |= 0x1;
  ProjektInfo* vip = Arrangement("stored-steps", 2, 44100, 40000);
  ASSERT_NE(vip, nullptr);
  ASSERT_NE(Show(vip), nullptr);
  auto bytes = [&] {
    projectfile::ProjectFileDocument doc;
    std::string error;
    EXPECT_TRUE(projectfile::BuildVipDocument(vip, 0, Folder() + "stored.VIP", &doc, &error)) << error;
    doc.info.SetI32(projectfile::ProjectInfoChunk::kSaved, 0);
    // The range marked last is the user's, kept by no step.
    doc.header.SetRange(0, 0);
    return projectfile::WriteProjectFileBytes(doc);
  };
  struct Case {
    const char* what;
    UINT command;
    const char* name;
    int64_t left, right;
  };
  const Case cases[] = {
      {"F1 stored", kCmdStoreRangeF1, "F1", 1000, 3000},
      {"F10, the last key, stored", kCmdStoreRangeF1 + 9, "F10", 5000, 9000},
      {"F1 redefined", kCmdStoreRangeF1, "F1", 20000, 36000},
      {"F10 redefined", kCmdStoreRangeF1 + 9, "F10", 100, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mark(vip, c.left, c.right);
    const std::string before = bytes();
    const int32_t ranges = vip->pi_RangeCount;
    Send(c.command);
    EXPECT_EQ(StoredStart(vip, c.name), c.left);
    const std::string after = bytes();
    ASSERT_TRUE(after != before) << "nothing stored";
    Send(32968);
    EXPECT_TRUE(bytes() == before) << "Undo";
    EXPECT_EQ(vip->pi_RangeCount, ranges);
    Send(32969);
    EXPECT_TRUE(bytes() == after) << "Redo";
    EXPECT_EQ(StoredStart(vip, c.name), c.left);
  }
}

// A stored range of no tracks in particular (-1 and -1) comes back over
// every track of the arrangement; one with its own tracks over those, a
// -1 at one end alone kept.
TEST_F(StoredRangeKeys, AStoredRangeOfEveryTrackComesBackOverAllTracks) {
  ProjektInfo* vip = Arrangement("stored-tracks", 2, 44100, 40000);
  ASSERT_NE(vip, nullptr);
  ASSERT_NE(Show(vip), nullptr);
  Mark(vip, 1000, 3000);
  Press(VK_F4, ut::kShift);
  MarkerListEntry* e = FindRangeByName(vip, "F4");
  ASSERT_NE(e, nullptr);
  struct Case {
    int32_t start, end;
    int32_t wantStart, wantEnd;
  };
  for (const Case c : {Case{-1, -1, 0, 1}, Case{1, 1, 1, 1}, Case{-1, 0, -1, 0}, Case{0, -1, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << "stored tracks " << c.start << ".." << c.end);
    e->ml_StartChannel = c.start;
    e->ml_EndChannel = c.end;
    Mark(vip, 5000, 6000);
    Press(VK_F4, ut::kNone);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 1000);
    EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, c.wantStart);
    EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, c.wantEnd);
  }
}

}  // namespace
}  // namespace rx
