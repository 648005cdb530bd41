#include "guikit/controls/tree_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;
constexpr UINT kNotify = 1177;

// The parent: records every notification (code and entry, or the value of
// the hover-zone code) and answers the heights.
class Owner : public CWnd {
 public:
  std::vector<std::pair<UINT, HTLITEM>> told;
  std::vector<LPARAM> zones;
  std::vector<UINT> keyFlags;  // of every kTlnKey
  std::vector<HTLITEM> drawn;  // every kTlnDrawItem's entry
  LRESULT keyAnswer = 0;
  int height = 20;  // below 0: no answer, the control's own height stands

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != kNotify) return CWnd::WindowProc(msg, wParam, lParam);
    if (wParam == kTlnHoverZone) {
      zones.push_back(lParam);
      return 0;
    }
    auto* n = reinterpret_cast<TreeListNotify*>(lParam);
    if (wParam == kTlnMeasureItem) {
      if (height >= 0) n->height = height;
      return 0;
    }
    if (wParam == kTlnDrawItem) drawn.push_back(n->item);
    if (wParam == kTlnDrawItem || wParam == kTlnEraseBackground || wParam == kTlnMouseMove) return 0;
    told.emplace_back(static_cast<UINT>(wParam), n->item);
    if (wParam == kTlnKey) {
      keyFlags.push_back(n->keyFlags);
      return keyAnswer;
    }
    return 0;
  }
};

// Two categories of eight topics each; entries 20 high in an inner area of
// 100 from y 10.
class TreeListTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    tree_ = CreateQVTreeListCtrl(&owner_, RECT{0, 0, 100, 100}, 0, 0);
    ASSERT_NE(tree_, nullptr);
    tree_->SetAreaRect(kTreeListAreaClient, RECT{0, 0, 200, 120});
    tree_->SetAreaRect(kTreeListAreaInner, RECT{0, 10, 200, 110});
    tree_->SetIndent(10);
    tree_->SetIcons(RECT{}, 1, 16, 16);
    tree_->SetNotifyMessage(kNotify, 0);
    for (const char* name : {"Restore", "Master"}) {
      HTLITEM category = tree_->InsertItem(name, nullptr);
      categories_.push_back(category);
      for (int i = 0; i < 8; ++i)
        topics_.push_back(tree_->InsertItem((std::string(name) + std::to_string(i)).c_str(), category));
    }
    t::Pump();
  }
  void TearDown() override {
    EXPECT_TRUE(DestroyQVTreeListCtrl(tree_));
    owner_.DestroyWindow();
    WindowTest::TearDown();
  }
  HWND hwnd() const { return tree_->GetSafeHwnd(); }

  Owner owner_;
  CQVTreeListCtrl* tree_ = nullptr;
  std::vector<HTLITEM> categories_;
  std::vector<HTLITEM> topics_;  // Restore0..7, Master0..7
};

// The numbers the panel that hosts the control answers to: notification
// codes, expand codes, the next-sibling code and the hover zones.
TEST(TreeListCodes, EachCodeHasThePanelsNumber) {
  const struct {
    const char* name;
    long long value, number;
  } codes[] = {{"double click", kTlnDoubleClick, 2},
               {"click", kTlnClick, 4},
               {"collapsed", kTlnCollapsed, 8},
               {"expanded", kTlnExpanded, 9},
               {"selection moved", kTlnSelectionMoved, 11},
               {"erase background", kTlnEraseBackground, 18},
               {"draw item", kTlnDrawItem, 19},
               {"mouse move", kTlnMouseMove, 22},
               {"key", kTlnKey, 26},
               {"measure item", kTlnMeasureItem, 28},
               {"hover zone", kTlnHoverZone, 32},
               {"collapse", kTlCollapse, 1},
               {"expand", kTlExpand, 2},
               {"toggle", kTlToggle, 3},
               {"next sibling", kTlNextSibling, 1},
               {"zone up", kTlZoneUp, 2},
               {"zone down", kTlZoneDown, 4},
               {"system key pressed", kTlSystemKeyPressed, 2},
               {"system key released", kTlSystemKeyReleased, 4}};
  for (const auto& c : codes) EXPECT_EQ(c.value, c.number) << c.name;
}

TEST_F(TreeListTest, ExpansionIsToldOnlyWhenItChangesAndHidesWhatItCloses) {
  HTLITEM restore = categories_[0];
  HTLITEM child = tree_->GetNextItem(restore, kTlNextSibling);
  EXPECT_EQ(child, categories_[1]) << "siblings at the top";
  struct Step {
    UINT code;
    std::vector<std::pair<UINT, HTLITEM>> told;
  } steps[] = {{kTlExpand, {{kTlnExpanded, restore}}},
               {kTlExpand, {}},
               {kTlToggle, {{kTlnCollapsed, restore}}},
               {kTlCollapse, {}},
               {kTlToggle, {{kTlnExpanded, restore}}}};
  for (const Step& s : steps) {
    owner_.told.clear();
    EXPECT_TRUE(tree_->Expand(restore, s.code));
    EXPECT_EQ(owner_.told, s.told) << s.code;
  }
  EXPECT_FALSE(tree_->Expand(nullptr, kTlExpand));
  EXPECT_FALSE(tree_->Expand(restore, 7));
  // A selected topic under a category that closes is no longer selected.
  RECT r{};
  ASSERT_TRUE(tree_->GetItemRect(categories_[0], &r, FALSE));
  t::Click(hwnd(), POINT{100, r.bottom + 5});  // the first topic
  ASSERT_NE(tree_->GetSelectedItem(), nullptr);
  EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "Restore0");
  EXPECT_TRUE(tree_->Expand(restore, kTlCollapse));
  EXPECT_EQ(tree_->GetSelectedItem(), nullptr);
}

TEST_F(TreeListTest, AClickOpensOrADoubleClickDependingOnTheStyleAndTheIconExpands) {
  struct Case {
    DWORD style;
    bool doubleClick;
    int x;
    std::vector<UINT> codes;
  } cases[] = {
      {0, false, 100, {kTlnClick}},
      {kTlStyleDoubleClickOpens, false, 100, {}},
      {kTlStyleDoubleClickOpens, true, 100, {kTlnDoubleClick}},
      {0, false, 20, {kTlnExpanded}},  // left of the text: the expander
      {0, false, 30, {kTlnClick}},     // indent 10 + icon 16: the text starts here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x + (c.doubleClick ? 1000 : 0) + static_cast<int>(c.style));
    t::Advance(1000);  // no double click made of two cases
    tree_->SetStyle(c.style);
    (void)tree_->Expand(categories_[1], kTlCollapse);
    owner_.told.clear();
    RECT r{};
    ASSERT_TRUE(tree_->GetItemRect(categories_[1], &r, FALSE));
    const POINT at{c.x, (r.top + r.bottom) / 2};
    if (c.doubleClick) t::DoubleClick(hwnd(), at);
    else t::Click(hwnd(), at);
    std::vector<UINT> codes;
    for (const auto& [code, item] : owner_.told) {
      codes.push_back(code);
      EXPECT_EQ(item, categories_[1]);
    }
    EXPECT_EQ(codes, c.codes);
  }
}

// The keys walk the rows and stop at both ends: down with nothing selected
// takes the first row, up at the first and down at the last stay; right
// and plus open a category, left and minus close it. The owner hears every
// key first with the entry it finds selected, and a move after it.
TEST_F(TreeListTest, TheKeysWalkTheRowsStopAtBothEndsAndOpenAndClose) {
  ASSERT_TRUE(tree_->Expand(categories_[0], kTlExpand));  // Restore, Restore0..7, Master
  HTLITEM restore = categories_[0], master = categories_[1];
  HTLITEM first = topics_[0], last = topics_[7];
  ASSERT_EQ(tree_->GetItemText(last), "Restore7");
  ::SetFocus(hwnd());
  owner_.told.clear();
  using Told = std::vector<std::pair<UINT, HTLITEM>>;
  struct Step {
    const char* what;
    HTLITEM from;  // selected before the key
    int vk;
    HTLITEM to;  // selected after it
    Told moved;  // what the owner hears after the key itself
  } steps[] = {
      {"down from nothing: the first row", nullptr, VK_DOWN, restore, {{kTlnSelectionMoved, restore}}},
      {"up at the first row stays", restore, VK_UP, restore, {{kTlnSelectionMoved, restore}}},
      {"down from the first row", restore, VK_DOWN, first, {{kTlnSelectionMoved, first}}},
      {"up from the second row", first, VK_UP, restore, {{kTlnSelectionMoved, restore}}},
      {"down from the last topic: the next category", last, VK_DOWN, master, {{kTlnSelectionMoved, master}}},
      {"down at the last row stays", master, VK_DOWN, master, {{kTlnSelectionMoved, master}}},
      {"up from the last row", master, VK_UP, last, {{kTlnSelectionMoved, last}}},
      {"right opens", master, VK_RIGHT, master, {{kTlnExpanded, master}}},
      {"right again: already open", master, VK_RIGHT, master, {}},
      {"left closes", master, VK_LEFT, master, {{kTlnCollapsed, master}}},
      {"plus opens", master, VK_ADD, master, {{kTlnExpanded, master}}},
      {"minus closes", master, VK_SUBTRACT, master, {{kTlnCollapsed, master}}},
      {"right on a topic without children", first, VK_RIGHT, first, {}},
      {"left with nothing selected", nullptr, VK_LEFT, nullptr, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(tree_->SelectItem(s.from));
    owner_.told.clear();
    owner_.keyFlags.clear();
    t::Key(s.vk);
    EXPECT_EQ(tree_->GetSelectedItem(), s.to);
    Told want{{kTlnKey, s.from}};
    want.insert(want.end(), s.moved.begin(), s.moved.end());
    EXPECT_EQ(owner_.told, want);
    EXPECT_EQ(owner_.keyFlags, std::vector<UINT>{kTlKeyPressed});
  }
  // An owner that answers the key takes it: nothing moves.
  ASSERT_TRUE(tree_->SelectItem(first));
  owner_.keyAnswer = 1;
  owner_.told.clear();
  t::Key(VK_DOWN);
  EXPECT_EQ(tree_->GetSelectedItem(), first);
  EXPECT_EQ(owner_.told, (Told{{kTlnKey, first}}));
  owner_.keyAnswer = 0;
  // With Alt the key is only told.
  owner_.told.clear();
  owner_.keyFlags.clear();
  t::Key(VK_DOWN, t::kAlt);
  EXPECT_EQ(tree_->GetSelectedItem(), first);
  ASSERT_FALSE(owner_.keyFlags.empty());
  EXPECT_EQ(owner_.keyFlags[0], kTlSystemKeyPressed);
  for (const auto& [code, item] : owner_.told) EXPECT_EQ(code, kTlnKey);
}

// Nine rows do not fit the 100 pixels: the bands at the inner area's edges
// scroll while the mouse rests there and say so; the wheel scrolls only
// with its style.
TEST_F(TreeListTest, TheEdgeBandsAndTheWheelScrollWhenThereIsMoreToSee) {
  (void)tree_->Expand(categories_[0], kTlExpand);
  ASSERT_EQ(tree_->ContentHeight(), 20 * 10);
  EXPECT_EQ(tree_->ScrollPosition(), 0);
  t::MouseMove(hwnd(), POINT{100, 12});  // the top band: nothing above
  EXPECT_TRUE(owner_.zones.empty());
  t::MouseMove(hwnd(), POINT{100, 105});
  EXPECT_EQ(owner_.zones, (std::vector<LPARAM>{kTlZoneDown}));
  t::Advance(600);
  EXPECT_EQ(tree_->ScrollPosition(), 100) << "scrolled to the end, no further";
  t::MouseMove(hwnd(), POINT{100, 60});
  EXPECT_EQ(owner_.zones, (std::vector<LPARAM>{kTlZoneDown, kTlZoneNone}));
  t::Advance(600);
  EXPECT_EQ(tree_->ScrollPosition(), 100);
  t::MouseMove(hwnd(), POINT{100, 12});
  EXPECT_EQ(owner_.zones.back(), kTlZoneUp);
  t::Advance(120);
  EXPECT_EQ(tree_->ScrollPosition(), 80);
  t::MouseMove(hwnd(), POINT{100, 60});

  tree_->SetFocus();  // the wheel goes to the focus
  t::Wheel(hwnd(), POINT{100, 60}, -120);
  EXPECT_EQ(tree_->ScrollPosition(), 80) << "no wheel without its style";
  tree_->SetStyle(kTlStyleWheelScrolls);
  t::Wheel(hwnd(), POINT{100, 60}, 120);
  EXPECT_EQ(tree_->ScrollPosition(), 20);
  // The rows follow the scrolling: the hit test finds the shown entry.
  EXPECT_EQ(tree_->GetItemText(tree_->HitTest(100, 15, nullptr)), "Restore0");
}

// The list scrolls as far as its rows reach past the inner area and no
// further: not at all while they fit, exactly filled included, and back to
// the top on the way up. Rows that shrink take a list scrolled to their
// old end back to their new one.
TEST_F(TreeListTest, TheScrollRangeIsWhatTheRowsReachPastTheArea) {
  const struct Case {
    int rowHeight, furthest;
  } cases[] = {{20, 0}, {49, 0}, {50, 0}, {51, 2}, {70, 40}, {80, 60}};
  tree_->SetStyle(kTlStyleWheelScrolls);
  tree_->SetFocus();
  auto measure = [&](int height) {
    owner_.height = height;
    tree_->SetAreaRect(kTreeListAreaInner, RECT{0, 10, 200, 110});  // measured anew
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rowHeight);
    measure(90);
    for (int i = 0; i < 12; ++i) t::Wheel(hwnd(), POINT{100, 60}, -120);
    ASSERT_EQ(tree_->ScrollPosition(), 80);
    measure(c.rowHeight);
    ASSERT_EQ(tree_->ContentHeight(), 2 * c.rowHeight);
    EXPECT_EQ(tree_->ScrollPosition(), c.furthest) << "taken back to the new end";
    for (int i = 0; i < 12; ++i) t::Wheel(hwnd(), POINT{100, 60}, 120);
    EXPECT_EQ(tree_->ScrollPosition(), 0);
    for (int i = 0; i < 12; ++i) t::Wheel(hwnd(), POINT{100, 60}, -120);
    EXPECT_EQ(tree_->ScrollPosition(), c.furthest);
    t::MouseMove(hwnd(), POINT{100, 105});
    t::Advance(600);
    EXPECT_EQ(tree_->ScrollPosition(), c.furthest) << "the lower band scrolls no further";
    t::MouseMove(hwnd(), POINT{100, 60});
  }
}

// Selecting an entry brings it into the inner area, from below and from
// above, by the least scrolling; one already in sight scrolls nothing.
// Rows: Restore, Master, Third and its three topics, 120 pixels in 100.
TEST_F(TreeListTest, ASelectedEntryIsScrolledIntoSight) {
  HTLITEM third = tree_->InsertItem("Third", nullptr);
  std::vector<HTLITEM> topics;
  for (int i = 0; i < 3; ++i) topics.push_back(tree_->InsertItem(("Topic" + std::to_string(i)).c_str(), third));
  (void)tree_->Expand(third, kTlExpand);
  ASSERT_EQ(tree_->ContentHeight(), 20 * 6);
  const struct Case {
    const char* what;
    HTLITEM item;
    int scroll;
  } cases[] = {
      {"the last topic, below the area", topics[2], 20},
      {"a topic in sight", topics[1], 20},
      {"the first row, above", categories_[0], 0},
      {"the fifth row, still in sight", topics[1], 0},
      {"the last row again", topics[2], 20},
      {"the second row, right at the top edge", categories_[1], 20},
      {"none", nullptr, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tree_->SelectItem(c.item));
    EXPECT_EQ(tree_->ScrollPosition(), c.scroll);
  }
}

// Only rows that reach into the inner area (y 10 to 110) are drawn and hit:
// scrolled by 20, the first row ends at its top edge and the seventh
// starts at its bottom edge, so neither is drawn; the hit test takes the
// area's first row and column of pixels and not the ones past its end.
TEST_F(TreeListTest, RowsAreDrawnAndHitInsideTheInnerAreaOnly) {
  ASSERT_TRUE(tree_->HitTest(0, 10, nullptr) != nullptr);
  EXPECT_EQ(tree_->GetItemText(tree_->HitTest(0, 10, nullptr)), "Restore");
  EXPECT_EQ(tree_->GetItemText(tree_->HitTest(199, 49, nullptr)), "Master");
  EXPECT_EQ(tree_->HitTest(200, 15, nullptr), nullptr);
  EXPECT_EQ(tree_->HitTest(-1, 15, nullptr), nullptr);
  EXPECT_EQ(tree_->HitTest(100, 9, nullptr), nullptr);
  (void)tree_->Expand(categories_[0], kTlExpand);
  EXPECT_EQ(tree_->GetItemText(tree_->HitTest(100, 109, nullptr)), "Restore3");
  EXPECT_EQ(tree_->HitTest(100, 110, nullptr), nullptr);
  ASSERT_TRUE(tree_->SelectItem(topics_[4]));  // the sixth row, brought into sight
  ASSERT_EQ(tree_->ScrollPosition(), 20);
  owner_.drawn.clear();
  ::InvalidateRect(hwnd(), nullptr, TRUE);
  ::UpdateWindow(hwnd());
  t::Pump();
  EXPECT_EQ(owner_.drawn, (std::vector<HTLITEM>{topics_[0], topics_[1], topics_[2], topics_[3], topics_[4]}));
  EXPECT_EQ(tree_->GetItemText(tree_->HitTest(100, 10, nullptr)), "Restore0");
}

// Every change the list shows is drawn: opening a category, a new image of
// an entry and a new selection each leave the window to be painted again.
TEST_F(TreeListTest, EveryChangeItShowsRepaintsTheList) {
  const struct {
    const char* what;
    std::function<BOOL()> change;
  } changes[] = {
      {"opening", [&] { return tree_->Expand(categories_[0], kTlExpand); }},
      {"an image", [&] { return tree_->SetItemImage(categories_[1], 2); }},
      {"a selection", [&] { return tree_->SelectItem(categories_[1]); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    ::UpdateWindow(hwnd());
    ::ValidateRect(hwnd(), nullptr);
    RECT dirty{};
    ASSERT_FALSE(::GetUpdateRect(hwnd(), &dirty, FALSE));
    ASSERT_TRUE(c.change());
    EXPECT_TRUE(::GetUpdateRect(hwnd(), &dirty, FALSE));
  }
}

// The edge bands are half a row (10 pixels) inside the inner area's top
// and bottom edges, across its width; each is told when the pointer
// enters it, and leaving for the middle is told as no zone.
TEST_F(TreeListTest, TheEdgeBandsReachHalfARowIntoTheArea) {
  (void)tree_->Expand(categories_[0], kTlExpand);
  ASSERT_TRUE(tree_->SelectItem(topics_[4]));  // scrolled by 20: more to see either way
  ASSERT_EQ(tree_->ScrollPosition(), 20);
  const struct Case {
    POINT at;
    LPARAM zone;
  } cases[] = {
      {{100, 9}, kTlZoneNone},  {{100, 10}, kTlZoneUp},   {{100, 19}, kTlZoneUp},    {{100, 20}, kTlZoneNone},
      {{100, 99}, kTlZoneNone}, {{100, 100}, kTlZoneDown}, {{100, 109}, kTlZoneDown}, {{100, 110}, kTlZoneNone},
      {{0, 12}, kTlZoneUp},     {{199, 105}, kTlZoneDown}, {{200, 12}, kTlZoneNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    t::MouseMove(hwnd(), POINT{100, 60});
    owner_.zones.clear();
    t::MouseMove(hwnd(), c.at);
    EXPECT_EQ(owner_.zones, c.zone == kTlZoneNone ? std::vector<LPARAM>{} : std::vector<LPARAM>{c.zone});
  }
  t::MouseMove(hwnd(), POINT{100, 12});
  owner_.zones.clear();
  t::MouseMove(hwnd(), POINT{100, 60});
  EXPECT_EQ(owner_.zones, (std::vector<LPARAM>{kTlZoneNone}));
  // Rows lower than 8 still have bands of 4.
  tree_->SetItemHeight(6);
  for (const Case& c : {Case{{100, 13}, kTlZoneUp}, Case{{100, 14}, kTlZoneNone}}) {
    SCOPED_TRACE(c.at.y);
    t::MouseMove(hwnd(), POINT{100, 60});
    owner_.zones.clear();
    t::MouseMove(hwnd(), c.at);
    EXPECT_EQ(owner_.zones, c.zone == kTlZoneNone ? std::vector<LPARAM>{} : std::vector<LPARAM>{c.zone});
  }
}

// Every area the owner places is given back as placed, the header's (the
// one numbered apart from the others) too; a number that names no area
// keeps nothing and gives back an empty rectangle.
TEST_F(TreeListTest, EveryAreaGivesBackWhereItWasPlacedAndUnknownOnesNothing) {
  const struct {
    UINT area;
    RECT rect;
  } placed[] = {
      {kTreeListAreaHeader, RECT{0, 0, 200, 8}},   {kTreeListAreaClient, RECT{0, 0, 200, 120}},
      {2, RECT{1, 2, 3, 4}},                       {kTreeListAreaInner, RECT{0, 10, 200, 110}},
      {kTreeListAreaThumb, RECT{190, 20, 200, 40}}, {5, RECT{5, 6, 7, 8}},
      {6, RECT{9, 10, 11, 12}},                     {kTreeListAreaUp, RECT{190, 10, 200, 20}},
      {kTreeListAreaDown, RECT{190, 100, 200, 110}},
  };
  for (const auto& p : placed) tree_->SetAreaRect(p.area, p.rect);
  for (const auto& p : placed) {
    const RECT got = tree_->AreaRect(p.area);
    EXPECT_TRUE(got.left == p.rect.left && got.top == p.rect.top && got.right == p.rect.right &&
                got.bottom == p.rect.bottom)
        << "area " << std::hex << p.area << ": " << std::dec << got.left << "," << got.top << "," << got.right << ","
        << got.bottom;
  }
  for (UINT unknown : {0u, 9u, 0x80000005u, 0x80000007u, 0x00000006u | 0x40000000u}) {
    tree_->SetAreaRect(unknown, RECT{50, 50, 60, 60});
    const RECT got = tree_->AreaRect(unknown);
    EXPECT_TRUE(got.right <= got.left && got.bottom <= got.top) << "area " << std::hex << unknown;
  }
  const RECT header = tree_->AreaRect(kTreeListAreaHeader);
  EXPECT_EQ(header.bottom, 8) << "an unknown number must not land on the header's place";
}

// With nobody drawing the entries, each is drawn in the chosen text colour,
// indented by its depth, the selected one on the chosen background.
// Rows the parent does not measure take the control's item height; a height
// of 0 would stack every row on the first, so it counts as one pixel.
TEST_F(TreeListTest, UnmeasuredRowsTakeTheItemHeightAndNeverNone) {
  owner_.height = -1;
  const struct {
    uint16_t set;
    int height;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}};
  for (const auto& c : cases) {
    tree_->SetItemHeight(c.set);
    EXPECT_EQ(tree_->ItemHeight(), c.height) << c.set;
    ASSERT_TRUE(tree_->Expand(categories_[0], kTlToggle));
    ASSERT_TRUE(tree_->Expand(categories_[0], kTlExpand));
    RECT category{}, topic{};
    ASSERT_TRUE(tree_->GetItemRect(categories_[0], &category, FALSE));
    ASSERT_TRUE(tree_->GetItemRect(topics_[0], &topic, FALSE));
    EXPECT_EQ(category.bottom - category.top, c.height) << c.set;
    EXPECT_EQ(topic.top - category.top, c.height) << c.set;
  }
}

TEST_F(TreeListTest, PlainEntriesTakeTheChosenColoursAndTheirDepth) {
  const COLORREF ink = RGB(200, 0, 0), selected = RGB(0, 160, 0);
  tree_->SetTextColor(ink);
  tree_->SetSelectedBkColor(selected);
  ASSERT_TRUE(tree_->Expand(categories_[0], kTlExpand));
  RECT category{}, topic{};
  ASSERT_TRUE(tree_->GetItemRect(categories_[0], &category, FALSE));
  t::Click(hwnd(), POINT{100, category.bottom + 5});  // the first topic, selected
  ASSERT_NE(tree_->GetSelectedItem(), nullptr);
  ASSERT_TRUE(tree_->GetItemRect(tree_->GetSelectedItem(), &topic, FALSE));
  InvalidateRect(hwnd(), nullptr, TRUE);
  t::Pump();
  const QImage shot = t::Snapshot(hwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "tree-list-shot");
  ASSERT_FALSE(shot.isNull());
  const QRgb inkPixel = qRgb(200, 0, 0), selectedPixel = qRgb(0, 160, 0);
  struct Row {
    const char* what;
    RECT rect;
    int depth;
    bool isSelected;
  } rows[] = {{"category", category, 0, false}, {"topic", topic, 1, true}};
  for (const Row& r : rows) {
    int inkCount = 0, firstInk = shot.width(), background = 0;
    for (int y = r.rect.top; y < r.rect.bottom && y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y) & 0xffffff;
        if (p == (inkPixel & 0xffffff)) {
          ++inkCount;
          firstInk = std::min(firstInk, x);
        }
        if (p == (selectedPixel & 0xffffff)) ++background;
      }
    EXPECT_GT(inkCount, 10) << r.what << ": its text in the chosen colour";
    EXPECT_GE(firstInk, 10 * r.depth + 2) << r.what;
    if (r.isSelected)
      EXPECT_GT(background, (r.rect.bottom - r.rect.top) * 100) << r.what;
    else
      EXPECT_EQ(background, 0) << r.what;
  }
}

}  // namespace
}  // namespace rx
