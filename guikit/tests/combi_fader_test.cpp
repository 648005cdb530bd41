#include "guikit/controls/combi_fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "guikit/controls/static.h"
#include "guikit/tests/edit_level_bar.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

std::vector<short> g_directions;
LRESULT Recording(CWnd*, UINT msg, WPARAM wParam, LPARAM lParam) {
  EXPECT_EQ(msg, WM_QVGUI_COMBIFADERUPDATE);
  EXPECT_EQ(HIWORD(wParam), 100);
  g_directions.push_back(reinterpret_cast<QVCombiFaderUpdate*>(lParam)->direction);
  return 0;
}

class CombiFaderTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    g_directions.clear();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  // With a level bar: blue on white under a client 100 px wide.
  CQV_Edit* MakeEdit(int id, float minimum, float maximum, bool levelBar = false) {
    auto edit = std::make_unique<CQV_Edit>();
    QVEditInitData init;
    init.options = QVE_OPT_CREATE | QVE_OPT_INIT;
    if (levelBar) {
      init.options |= QVE_OPT_LEVELDISPLAY;
      init.flags |= QVE_BORDER_OWNERDRAWN | QVE_LEVELDISPLAY;
      init.level.colour = RGB(0, 0, 200);
      init.level.background = RGB(255, 255, 255);
    }
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10 + 30 * int(edits_.size()), 110, 35 + 30 * int(edits_.size())};
    init.flags |= QVE_FLOAT_EDIT;
    init.step = 1;
    init.minimum = minimum;
    init.maximum = maximum;
    EXPECT_TRUE(edit->InitFromData(&parent_, UINT(id), &init));
    edits_.push_back(std::move(edit));
    return edits_.back().get();
  }
  CQV_CombiFader* MakeFader(int id, UINT xflags = 0) {
    auto fader = std::make_unique<CQV_CombiFader>();
    QVFaderInitData init;
    init.options = QVF_OPT_CREATE | QVF_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{200, 10 + 40 * int(faders_.size()), 230, 40 + 40 * int(faders_.size())};
    init.maximum = 100;
    init.xflags = xflags;
    EXPECT_TRUE(fader->InitFromData(&parent_, UINT(id), &init));
    faders_.push_back(std::move(fader));
    return faders_.back().get();
  }
  static int LevelBarLength(const CQV_Edit* edit) { return guikit_test::LevelBarLength(*edit, RGB(0, 0, 200)); }
  // New text in the edit, which tells its listeners at once.
  static void Type(CQV_Edit* edit, const char* text) {
    edit->SetWindowText(text);
    t::Pump();
  }

  CWnd parent_;
  std::vector<std::unique_ptr<CQV_Edit>> edits_;
  std::vector<std::unique_ptr<CQV_CombiFader>> faders_;
};

// An edit's text into buffers from just too small to roomy: as much as fits
// before the end mark, ended always; an unknown edit or no room gives none.
TEST_F(CombiFaderTest, AnEditsTextFillsTheBufferUpToItsEndMark) {
  CQV_Edit* edit = MakeEdit(401, 0, 10);
  CQV_CombiFader* fader = MakeFader(402);
  ASSERT_TRUE(fader->AddEdit(401, 0, 100, 0, nullptr));
  Type(edit, "12.5");
  struct Case {
    int editId, length;
    int count;
    const char* text;
  } cases[] = {{401, 6, 4, "12.5"}, {401, 5, 4, "12.5"}, {401, 4, 3, "12."}, {401, 2, 1, "1"},
               {401, 1, 0, ""},     {999, 6, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.editId) + " into " + std::to_string(c.length));
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(fader->GetEditText(c.editId, buffer, c.length), c.count);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.length], 'x') << "nothing written beyond the buffer";
  }
  char untouched = 'x';
  EXPECT_EQ(fader->GetEditText(401, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(CombiFaderTest, EditToFaderClampsToTheFaderEndsAndKeepsTheText) {
  // 1 as the 512th character, 2 as the 513th: only the first 512 are read.
  const std::string longText = std::string(511, '0') + "12";
  struct Case {
    const char* what;
    float editMin, editMax;
    int faderMin, faderMax;
    const char* typed;
    int wantPos;
  } cases[] = {
      {"inside", 0, 10, 0, 100, "2.5", 25},
      {"above the edit range", 0, 10, 0, 100, "50", 100},
      {"below the edit range", 0, 10, 0, 100, "-3", 0},
      {"not a number converts as 0", 0, 10, 20, 120, "abc", 20},
      {"a zero span maps to the fader minimum", 5, 5, 20, 120, "7", 20},
      {"far above: the top end, not wrapped round", 0, 10, 0, 100, "1e12", 100},
      {"far below: the bottom end", 0, 10, 0, 100, "-1e12", 0},
      {"beyond an int after scaling", 0, 1, -50, 50, "30000000", 50},
      {"the first 512 characters", 0, 10, 0, 100, longText.c_str(), 10},
  };
  int id = 500;
  for (const Case& c : cases) {
    CQV_Edit* edit = MakeEdit(++id, c.editMin, c.editMax);
    CQV_CombiFader* fader = MakeFader(id + 100);
    ASSERT_TRUE(fader->AddEdit(id, c.faderMin, c.faderMax, (c.faderMin + c.faderMax) / 3, nullptr));
    fader->SelectEdit(id);
    ASSERT_EQ(fader->GetCurrentEditId(), id);
    Type(edit, c.typed);
    EXPECT_EQ(fader->GetPos(), c.wantPos) << c.what;
    EXPECT_EQ(edit->GetText(), c.typed) << c.what;
  }
}

TEST_F(CombiFaderTest, FaderMovesRewriteTheCurrentEditOnlyAndNeverNest) {
  CQV_Edit* a = MakeEdit(501, 0, 10);
  CQV_Edit* b = MakeEdit(502, 0, 10);
  CQV_CombiFader* fader = MakeFader(600);
  ASSERT_TRUE(fader->AddEdit(501, 0, 100, 0, &Recording));
  ASSERT_TRUE(fader->AddEdit(502, 0, 100, 0, &Recording));
  EXPECT_FALSE(fader->AddEdit(999, 0, 100, 0, nullptr));  // no such edit
  EXPECT_EQ(fader->EntryCount(), 2);
  fader->SelectEdit(501);
  Type(a, "4");
  EXPECT_EQ(fader->GetPos(), 40);
  // Every conversion the fader started is edit-to-fader: the fader's own
  // move inside it must not start the other direction.
  for (short d : g_directions) EXPECT_EQ(d, QVCF_EDIT_TO_FADER);
  g_directions.clear();
  fader->SetPosEx(70, TRUE, FALSE);
  ASSERT_EQ(g_directions.size(), 1u);
  EXPECT_EQ(g_directions[0], QVCF_FADER_TO_EDIT);
  EXPECT_NEAR(a->GetValue(), 7.0, 1e-6);
  EXPECT_NE(b->GetText(), a->GetText());
  // Focusing the other edit switches the fader to it; the first keeps its
  // position as the alternate value.
  b->SetFocus();
  t::Pump();
  EXPECT_EQ(fader->GetCurrentEditId(), 502);
  EXPECT_EQ(fader->GetEntry(0)->alternate, 70);
  // Only the field the fader serves shows its active frame.
  EXPECT_FALSE(a->GetRuntimeState() & QVE_RUNTIME_HAS_ACTIVEFRAME);
  EXPECT_TRUE(b->GetRuntimeState() & QVE_RUNTIME_HAS_ACTIVEFRAME);
  fader->SelectEdit(501);
  EXPECT_TRUE(a->GetRuntimeState() & QVE_RUNTIME_HAS_ACTIVEFRAME);
  EXPECT_FALSE(b->GetRuntimeState() & QVE_RUNTIME_HAS_ACTIVEFRAME);
}

// A release over the fader while its current edit has the focus selects
// the edit's whole text for typing over; a release while another field
// has the focus leaves that field's selection alone.
TEST_F(CombiFaderTest, AReleaseOverTheFaderSelectsTheWholeTextOfItsFocusedCurrentEdit) {
  CQV_Edit* a = MakeEdit(501, 0, 10);
  CQV_Edit* b = MakeEdit(502, 0, 10);
  CQV_CombiFader* fader = MakeFader(600);
  ASSERT_TRUE(fader->AddEdit(501, 0, 100, 0, &Recording));
  ASSERT_TRUE(fader->AddEdit(502, 0, 100, 0, &Recording));
  a->SetWindowText("4.25");
  b->SetWindowText("7.5");
  struct Case {
    CQV_Edit* current;
    CQV_Edit* focused;
    CQV_Edit* whole;  // the edit whose whole text is selected afterwards; the other keeps 1..2
  } cases[] = {{a, a, a}, {b, b, b}, {a, b, nullptr}, {b, a, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current->GetDlgCtrlID() << " focused " << c.focused->GetDlgCtrlID());
    c.focused->SetFocus();
    t::Pump();
    fader->SelectEdit(c.current->GetDlgCtrlID());  // after the focus, which selects too
    ASSERT_EQ(fader->GetCurrentEditId(), c.current->GetDlgCtrlID());
    for (CQV_Edit* e : {a, b}) e->SendMessage(EM_SETSEL, 1, 2);
    fader->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 15));
    t::Pump();
    for (CQV_Edit* e : {a, b}) {
      SCOPED_TRACE(e->GetDlgCtrlID());
      DWORD start = 99, end = 99;
      e->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      ASSERT_GT(e->GetText().size(), 2u);
      EXPECT_EQ(start, e == c.whole ? 0u : 1u);
      EXPECT_EQ(end, e == c.whole ? DWORD(e->GetText().size()) : 2u);
    }
  }
}

// A square law, as a dialog might use for a frequency: position = 2 v^2,
// so that the bar (the fader position) and the typed value part ways.
LRESULT SquareLaw(CWnd*, UINT, WPARAM, LPARAM lParam) {
  auto* u = reinterpret_cast<QVCombiFaderUpdate*>(lParam);
  if (u->direction == QVCF_EDIT_TO_FADER)
    u->position = int(2 * u->value * u->value);
  else
    u->value = std::sqrt(float(u->position) / 2);
  u->handled = 1;
  return 0;
}

TEST_F(CombiFaderTest, TheEditsLevelBarShowsTheFaderPositionInItsEntrysRange) {
  CQV_Edit* a = MakeEdit(501, 0, 10, true);
  CQV_Edit* b = MakeEdit(502, 0, 10, true);
  CQV_CombiFader* fader = MakeFader(600);
  ASSERT_TRUE(fader->AddEdit(501, 0, 200, 0, &SquareLaw));
  ASSERT_TRUE(fader->AddEdit(502, 100, 300, 100, nullptr));
  fader->SelectEdit(501);
  Type(a, "5");
  ASSERT_EQ(fader->GetPos(), 50);
  EXPECT_EQ(LevelBarLength(a), 25) << "position 50 of 0..200, not the value 5 of 0..10";
  fader->SetPosEx(128, TRUE, FALSE);
  EXPECT_EQ(a->GetText().substr(0, 1), "8");
  EXPECT_EQ(LevelBarLength(a), 64) << "a fader move: position 128 of 0..200";
  // The other entry's range starts at 100: its bar counts from there.
  fader->SelectEdit(502);
  Type(b, "2.5");
  ASSERT_EQ(fader->GetPos(), 150);
  EXPECT_EQ(LevelBarLength(b), 25) << "position 150 of 100..300";
  fader->SetPosEx(250, TRUE, FALSE);
  EXPECT_EQ(LevelBarLength(b), 75);
  EXPECT_EQ(LevelBarLength(a), 64) << "the field the fader no longer serves keeps its bar";
}

TEST_F(CombiFaderTest, TheDialogConvertsByMessage) {
  class Dialog : public CWnd {
   public:
    int seen = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_QVGUI_COMBIFADERUPDATE) {
        ++seen;
        auto* u = reinterpret_cast<QVCombiFaderUpdate*>(lParam);
        EXPECT_EQ(LOWORD(wParam), u->faderId);
        u->handled = 1;
        u->position = 33;
        return 0;
      }
      return CWnd::WindowProc(msg, wParam, lParam);
    }
  } dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  CQV_Edit edit;
  QVEditInitData ei;
  ei.options = QVE_OPT_CREATE | QVE_OPT_INIT;
  ei.style = WS_CHILD | WS_VISIBLE;
  ei.rect = RECT{0, 0, 100, 20};
  ei.flags = QVE_FLOAT_EDIT;
  ei.maximum = 10;
  ASSERT_TRUE(edit.InitFromData(&dialog, 501, &ei));
  CQV_CombiFader fader;
  QVFaderInitData fi;
  fi.options = QVF_OPT_CREATE | QVF_OPT_INIT;
  fi.style = WS_CHILD | WS_VISIBLE;
  fi.rect = RECT{150, 0, 180, 100};
  fi.maximum = 100;
  fi.xflags = QVCF_XFLG_UPDATEMESSAGE;
  ASSERT_TRUE(fader.InitFromData(&dialog, 600, &fi));
  ASSERT_TRUE(fader.AddEdit(501, 0, 100, 0, nullptr));
  fader.SelectEdit(501);
  EXPECT_EQ(fader.GetPos(), 33);
  EXPECT_GE(dialog.seen, 1);
  fader.DestroyWindow();
  edit.DestroyWindow();
}

TEST_F(CombiFaderTest, GroupSelectsEntryKOnlyWhereItExists) {
  MakeEdit(501, 0, 10);
  MakeEdit(502, 0, 10);
  MakeEdit(511, 0, 10);
  MakeEdit(512, 0, 10);
  MakeEdit(513, 0, 10);
  CQV_CombiFader* two = MakeFader(601);
  CQV_CombiFader* three = MakeFader(602);
  for (int id : {501, 502}) ASSERT_TRUE(two->AddEdit(id, 0, 100, 0, nullptr));
  for (int id : {511, 512, 513}) ASSERT_TRUE(three->AddEdit(id, 0, 100, 0, nullptr));
  CQV_CombiFaderGroup group;
  ASSERT_TRUE(group.Create("", WS_CHILD, nullptr, &parent_, 700));
  EXPECT_FALSE(group.AddFader(501));  // an edit, not a combined fader
  ASSERT_TRUE(group.AddFader(601));
  ASSERT_TRUE(group.AddFader(602));
  struct Case {
    int faderId, editId;
    int wantTwo, wantThree;
  } cases[] = {
      {602, 512, 502, 512},
      {602, 513, 502, 513},  // the member with two entries stays
      {601, 501, 501, 511},
      {601, 999, 501, 511},  // not an edit of that fader: nothing
  };
  for (const Case& c : cases) {
    group.SelectEdit(c.faderId, c.editId);
    EXPECT_EQ(two->GetCurrentEditId(), c.wantTwo) << c.editId;
    EXPECT_EQ(three->GetCurrentEditId(), c.wantThree) << c.editId;
  }
  // The labels of the group: the one of the entry's index is active, the
  // last one too.
  CQV_Static labels[3];
  const RECT place{0, 0, 10, 10};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(labels[i].Create("", WS_CHILD, &place, &parent_, UINT(801 + i)));
    ASSERT_TRUE(group.AddLabel(801 + i));
  }
  EXPECT_FALSE(group.AddLabel(601)) << "a fader is no label";
  for (const int edit : {513, 511, 512}) {
    group.SelectEdit(602, edit);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(labels[i].IsActive(), edit - 511 == i) << edit << " label " << i;
  }
  struct Find {
    int editId;
    bool found;
    int faderId;
  } finds[] = {{501, true, 601}, {502, true, 601}, {511, true, 602}, {513, true, 602}, {999, false, -1}};
  for (const Find& f : finds) {
    int found = -1;
    EXPECT_EQ(group.FindFaderOfEdit(f.editId, &found), f.found ? TRUE : FALSE) << f.editId;
    EXPECT_EQ(found, f.faderId) << f.editId;
  }
  // Focus on an edit of one member moves the whole group to its entry.
  struct Focus {
    size_t edit;  // of edits_: 501, 502, 511, 512, 513
    int wantTwo, wantThree;
  } focuses[] = {{1, 502, 512}, {0, 501, 511}, {4, 501, 513}, {1, 502, 512}};
  group.SelectEdit(602, 513);
  for (const Focus& f : focuses) {
    edits_[f.edit]->SetFocus();
    t::Pump();
    EXPECT_EQ(two->GetCurrentEditId(), f.wantTwo) << f.edit;
    EXPECT_EQ(three->GetCurrentEditId(), f.wantThree) << f.edit;
  }
  // The group keeps its members while its window lives and lets them go
  // with it: focus then moves no other member.
  group.ShowWindow(SW_SHOW);
  ::SendMessage(group.GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(10, 10));
  t::Pump();
  int found = -1;
  EXPECT_TRUE(group.FindFaderOfEdit(513, &found));
  group.DestroyWindow();
  EXPECT_FALSE(group.FindFaderOfEdit(513, &found));
  edits_[4]->SetFocus();
  t::Pump();
  EXPECT_EQ(two->GetCurrentEditId(), 502);
}

}  // namespace
}  // namespace rx
