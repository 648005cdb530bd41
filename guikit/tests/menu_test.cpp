/*
 * Checks the owner-drawn CQV_Menu: its default style, how it measures and paints entries, how it
 * is refilled or loaded from a resource, and how CDynMenu finds a live menu by its handle. No menu
 * is opened on screen. The tests build the MEASUREITEMSTRUCT or DRAWITEMSTRUCT that the system
 * would send, pass it to the menu, and read back the sizes or the pixels of a memory bitmap.
 * Painting needs the item data the menu attached to the entry, so it is fetched from the menu
 * first. Tests that finish with a menu detach its handle and destroy it themselves.
 */
#include "guikit/controls/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "guikit/controls/control_defaults.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class MenuTest : public ui::testing::WindowTest {
 protected:
  // The extent of a caption as entries are measured, in a font of the style.
  static SIZE Extent(const LOGFONT& font, const std::string& caption) {
    // The measured text is wider than the caption: five spaces before it, two spaces and an arrow
    // after it. Measuring the bare caption would give too small a width.
    const std::string text = "     " + caption + "  >";
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT f = ::CreateFontIndirect(&font);
    // The previous font is kept so that it can be selected again before the new one is deleted; a
    // GDI font should not be deleted while a device context still uses it.
    HGDIOBJ old = ::SelectObject(dc, f);
    SIZE s{};
    ::GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
    ::SelectObject(dc, old);
    ::DeleteObject(f);
    ::DeleteDC(dc);
    return s;
  }
  static MEASUREITEMSTRUCT Measure(CQV_Menu& menu, UINT id) {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemID = id;
    // The menu writes its answer into the struct, which starts zeroed, so a size it does not set
    // shows up as 0.
    menu.MeasureItem(&m);
    return m;
  }
};

// The built-in style, field by field.
TEST(MenuStyleTest, TheBuiltInStyleHasItsOwnSizesAndColours) {
  const MenuStyle m;
  // Sizes and colours are all held as long, so one table and one comparison serve both. The font
  // height here is 0 because a bare style has no font yet; a CQV_Menu fills it in, as the next
  // test shows.
  const struct {
    const char* name;
    long got, want;
  } fields[] = {{"item width", m.itemWidth, 5},
                {"item height", m.itemHeight, 10},
                {"font height", m.fontHeight, 11},
                {"selected font height", m.selectedFontHeight, 11},
                {"text", long(m.text), 0x000000},
                {"selected text", long(m.selectedText), 0x000000},
                {"disabled text", long(m.disabledText), 0x808080},
                {"selected background", long(m.selectedBackground), 0x003000},
                {"background", long(m.background), 0x003000},
                {"title background", long(m.titleBackground), 0x003000},
                {"title text", long(m.titleText), 0x000000},
                {"title rule", long(m.titleRule), 0x000000},
                {"default text", long(m.defaultText), 0x000000},
                {"default selected text", long(m.defaultSelectedText), 0x000000},
                {"font height", m.font.lfHeight, 0},
                {"mask", m.mask, 0}};
  for (const auto& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
}

// A new menu takes the toolkit's default font 11 high for every kind of
// entry, bold for titles and the default entry.
TEST_F(MenuTest, ANewMenuTakesTheToolkitsFontElevenHigh) {
  LOGFONT toolkit{};
  QVGetDefaultFont(&toolkit);
  CQV_Menu menu;
  const MenuStyle& m = menu.Style();
  const struct {
    const char* name;
    const LOGFONT& font;
    LONG weight;
  } fonts[] = {{"plain", m.font, toolkit.lfWeight},
               {"selected", m.selectedFont, toolkit.lfWeight},
               {"title", m.titleFont, 700},
               {"default entry", m.defaultFont, 700}};
  for (const auto& f : fonts) {
    EXPECT_STREQ(f.font.lfFaceName, toolkit.lfFaceName) << f.name;
    // A negative lfHeight asks for the height of the characters, a positive one for that of the
    // whole cell, so the sign matters as well as the 11.
    EXPECT_EQ(f.font.lfHeight, -11) << f.name;
    EXPECT_EQ(f.font.lfWeight, f.weight) << f.name;
  }
  ::DestroyMenu(menu.Detach());
}

// All entries share one width, the largest measured, so the short captions "A" and "B" come out as
// wide as the long one. Text entries add 3 to the width and 2 to the height of the text; the
// separator takes the style's item height of 10 instead.
TEST_F(MenuTest, EntriesTakeTheWidestCaptionAndNeverShrink) {
  CQV_Menu menu;
  menu.Append(0, 1, "A");
  menu.Append(0, 2, "A much longer caption");
  menu.Append(MF_SEPARATOR, 0, "");
  menu.Append(0, 3, "B");
  const SIZE widest = Extent(menu.Style().font, "A much longer caption");
  struct Case {
    UINT id;
    UINT width, height;
  } cases[] = {{1, UINT(widest.cx + 3), UINT(widest.cy + 2)},
               {3, UINT(widest.cx + 3), UINT(widest.cy + 2)},
               {0, UINT(widest.cx + 3), 10u}};
  for (const Case& c : cases) {
    const MEASUREITEMSTRUCT m = Measure(menu, c.id);
    EXPECT_EQ(m.itemWidth, c.width) << c.id;
    EXPECT_EQ(m.itemHeight, c.height) << c.id;
  }
  menu.SetFontHeights(24, 24);
  // Measured while the font is still 24 high, because this is what makes the menu's remembered
  // width grow.
  const UINT grown = Measure(menu, 1).itemWidth;
  EXPECT_GT(grown, UINT(widest.cx + 3));
  menu.SetFontHeights(8, 8);
  // The text is now narrower than at first, yet the width stays at the largest value reached.
  EXPECT_EQ(Measure(menu, 1).itemWidth, grown);
  ::DestroyMenu(menu.Detach());
}

TEST_F(MenuTest, ACheckedEntryShowsTheSevenBarTick) {
  CQV_Menu menu;
  menu.SetTextColors(RGB(255, 0, 0), RGB(0, 0, 255));
  menu.SetBackColors(RGB(255, 255, 255), RGB(255, 255, 255));
  // The empty caption leaves no text in the entry, so red pixels can come only from the tick.
  menu.Append(MF_CHECKED, 1, "");
  HDC display = ::GetDC(nullptr);
  HDC screen = ::CreateCompatibleDC(display);
  // The bitmap is made from the display context. A fresh memory context holds a monochrome bitmap,
  // and one made compatible with it would lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(display, 60, 20);
  ::ReleaseDC(nullptr, display);
  HGDIOBJ old = ::SelectObject(screen, bitmap);
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_MENU;
  d.itemID = 1;
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = ODS_CHECKED;
  d.hDC = screen;
  d.rcItem = RECT{0, 0, 60, 20};
  // DrawItem is given the entry's own data, as the system would pass it with a real draw request;
  // TRUE looks the entry up by position.
  d.itemData = reinterpret_cast<uintptr_t>(menu.GetItemData(0, TRUE));
  ASSERT_NE(d.itemData, 0u);
  menu.DrawItem(&d);
  const int mid = 10;
  // Tops of the seven bars relative to the middle row, one column each from x = 4. Each bar is
  // three pixels high: for i = 2 column 6 is red in rows 11 to 13 and white in row 14. The tick
  // falls to that column and then rises to rows 7 to 9 in column 10.
  const int tops[7] = {-1, 0, 1, 0, -1, -2, -3};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(::GetPixel(screen, 4 + i, mid + tops[i]), RGB(255, 0, 0)) << i;
    EXPECT_EQ(::GetPixel(screen, 4 + i, mid + tops[i] + 2), RGB(255, 0, 0)) << i;
    EXPECT_EQ(::GetPixel(screen, 4 + i, mid + tops[i] + 3), RGB(255, 255, 255)) << i;
  }
  ::SelectObject(screen, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(screen);
  ::DestroyMenu(menu.Detach());
}

// Each kind of entry is painted in its own colours: plain, selected (drawn
// whole or on the change of the selection), the menu's default entry (the
// last one here, so every entry before it is looked at first), a title with
// its rule and the separators, plain or etched.
TEST_F(MenuTest, EveryKindOfEntryIsPaintedInItsOwnColours) {
  // The colours all differ, so one pixel tells which setting painted it. The near-white background
  // also stays distinct from the pure white of an etched line.
  const COLORREF text = RGB(200, 0, 0), selectedText = RGB(0, 0, 200), back = RGB(250, 250, 250),
                 selectedBack = RGB(0, 90, 0), titleBack = RGB(30, 30, 90), titleText = RGB(255, 255, 0),
                 rule = RGB(0, 255, 255), defaultText = RGB(150, 0, 150), defaultSelected = RGB(255, 128, 0);
  struct Case {
    const char* what;
    UINT menuFlags;
    int position;  // 0 plain, 1 title, 2 ruled title, 3 separator, 4 default entry, 5 inserted greyed
    UINT action, state;
    COLORREF fill;  // at the entry's corner
    COLORREF ink;   // some pixel of the text or line has it
    COLORREF notInk;
  } cases[] = {
      {"plain", QVM_OWNERDRAW, 0, ODA_DRAWENTIRE, 0, back, text, selectedText},
      {"plain selected", QVM_OWNERDRAW, 0, ODA_DRAWENTIRE, ODS_SELECTED, selectedBack, selectedText, text},
      {"selection arrives", QVM_OWNERDRAW, 0, ODA_SELECT, ODS_SELECTED, selectedBack, selectedText, text},
      {"selection leaves", QVM_OWNERDRAW, 0, ODA_SELECT, 0, back, text, selectedText},
      {"title", QVM_OWNERDRAW, 1, ODA_DRAWENTIRE, 0, titleBack, titleText, rule},
      {"ruled title", QVM_OWNERDRAW, 2, ODA_DRAWENTIRE, 0, titleBack, rule, text},
      {"separator", QVM_OWNERDRAW, 3, ODA_DRAWENTIRE, 0, back, text, RGB(128, 128, 128)},
      {"etched separator", QVM_OWNERDRAW | QVM_ETCHED_SEPARATORS, 3, ODA_DRAWENTIRE, 0, back, RGB(128, 128, 128),
       text},
      {"default entry", QVM_OWNERDRAW, 4, ODA_DRAWENTIRE, 0, back, defaultText, text},
      {"default entry selected", QVM_OWNERDRAW, 4, ODA_DRAWENTIRE, ODS_SELECTED, selectedBack, defaultSelected,
       selectedText},
      // The flags it was inserted with are no title style: greyed is not a title.
      {"inserted greyed", QVM_OWNERDRAW, 5, ODA_DRAWENTIRE, ODS_DISABLED, back, RGB(128, 128, 128), titleText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh menu, so styles and the remembered width do not carry over from the
    // case before.
    CQV_Menu menu(nullptr, c.menuFlags);
    menu.SetTextColors(text, selectedText);
    menu.SetBackColors(back, selectedBack);
    menu.SetTitleColors(titleBack, titleText, rule);
    LOGFONT font = menu.Style().font;
    // The default entry gets the same font as the plain ones, so only its colours set it apart.
    menu.SetDefaultItemStyle(font, defaultText, defaultSelected);
    ASSERT_TRUE(menu.Append(0, 1, "MMMM WWWW"));
    ASSERT_TRUE(menu.Append(0, 2, "MMMM WWWW"));
    ASSERT_TRUE(menu.Append(0, 3, "MMMM WWWW"));
    ASSERT_TRUE(menu.Append(MF_SEPARATOR, 0, ""));
    ASSERT_TRUE(menu.Append(0, 5, "MMMM WWWW"));
    // Five entries stand at positions 0 to 4, so inserting at 5 puts this one at the end.
    ASSERT_TRUE(menu.Insert(5, MF_BYPOSITION | MF_GRAYED, 6, "MMMM WWWW"));
    // Entries are named by position here, not by id: style 2 makes position 1 a title and style 4
    // makes position 2 a ruled one.
    ASSERT_TRUE(menu.AddItemStyle(1, 2));
    ASSERT_TRUE(menu.AddItemStyle(2, 4));
    // TRUE means that 4 is a position; the entry there has id 5.
    ASSERT_TRUE(SetMenuDefaultItem(menu.GetSafeHmenu(), 4, TRUE));
    HDC display = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(display);
    HBITMAP bitmap = ::CreateCompatibleBitmap(display, 120, 20);
    ::ReleaseDC(nullptr, display);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, 120, 20};
    // A colour that no case expects covers the bitmap first, so a pixel DrawItem leaves alone
    // cannot pass for a painted one.
    HBRUSH grey = ::CreateSolidBrush(RGB(1, 2, 3));
    ::FillRect(dc, &all, grey);
    ::DeleteObject(grey);
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    // Ids run one ahead of positions, except for the separator, which was added with id 0.
    d.itemID = c.position == 3 ? 0 : UINT(c.position + 1);
    d.itemAction = c.action;
    d.itemState = c.state;
    d.hDC = dc;
    d.rcItem = all;
    d.itemData = reinterpret_cast<uintptr_t>(menu.GetItemData(UINT(c.position), TRUE));
    ASSERT_NE(d.itemData, 0u);
    menu.DrawItem(&d);
    // Opposite corners are checked, so a fill that stops short of the right or bottom edge is
    // noticed.
    EXPECT_EQ(::GetPixel(dc, 0, 0), c.fill);
    EXPECT_EQ(::GetPixel(dc, 119, 19), c.fill);
    // One exact pixel of the ink is enough, so blended pixels at smoothed glyph edges do no harm.
    // A single exact pixel of the other colour anywhere fails the case.
    bool ink = false, notInk = false;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x) {
        const COLORREF p = ::GetPixel(dc, x, y);
        ink = ink || p == c.ink;
        notInk = notInk || p == c.notInk;
      }
    EXPECT_TRUE(ink);
    EXPECT_FALSE(notInk);
    if (c.position == 2) {
      // The rule: one row two above the bottom, five in from either end.
      const struct {
        // Both ends are probed on either side of the limit: in a width of 120 the rule runs from
        // column 5 to column 114, in row 18 of 20.
        int x, y;
        bool rule;
      } rulePixels[] = {{4, 18, false}, {5, 18, true},   {114, 18, true}, {115, 18, false},
                        {60, 18, true}, {60, 17, false}, {60, 19, false}};
      for (const auto& p : rulePixels)
        EXPECT_EQ(::GetPixel(dc, p.x, p.y) == rule, p.rule) << p.x << "," << p.y;
    }
    if (c.position == 3) {
      // The separator across the middle row: five in from either end in
      // the text colour, or etched four in, dark over light.
      const bool etched = (c.menuFlags & QVM_ETCHED_SEPARATORS) != 0;
      const COLORREF dark = etched ? RGB(128, 128, 128) : text;
      // The right end mirrors the left at 119 - in: a plain line covers columns 5 to 114, an
      // etched one 4 to 115. The etched line has its dark row at 10 and its white row at 11.
      const int in = etched ? 4 : 5;
      const struct {
        int x, y;
        COLORREF want;
      } linePixels[] = {{in - 1, 10, back},   {in, 10, dark},  {119 - in, 10, dark}, {120 - in, 10, back},
                        {60, 9, back},        {60, 11, etched ? RGB(255, 255, 255) : back},
                        {in, 11, etched ? RGB(255, 255, 255) : back}, {60, 12, back}};
      for (const auto& p : linePixels) EXPECT_EQ(::GetPixel(dc, p.x, p.y), p.want) << p.x << "," << p.y;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::DestroyMenu(menu.Detach());
  }
}

TEST_F(MenuTest, RemoveAllFreesTheEntriesOfARefilledMenu) {
  CQV_Menu menu;
  HMENU sub = ::CreatePopupMenu();
  ::AppendMenu(sub, MF_STRING, 9, "inner");
  for (int fill = 0; fill < 3; ++fill) {
    // The first round empties a menu that holds nothing. The later rounds append the same sub-menu
    // again, so RemoveAll has to take its entry off without destroying the sub-menu.
    menu.RemoveAll();
    menu.Append(0, 1, "one");
    menu.Append(0, 2, "two");
    menu.AppendPopup(sub, "more", 0);
  }
  // Both counts have to be 3; nine would mean that the entries of earlier rounds had stayed.
  EXPECT_EQ(menu.ItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
  char text[16];
  // The returned length leaves out the terminating null, hence 3 for "two".
  EXPECT_EQ(menu.GetMenuString(1, text, sizeof text, MF_BYPOSITION), 3);
  EXPECT_STREQ(text, "two");
  ::DestroyMenu(sub);
  ::DestroyMenu(menu.Detach());
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A menu loaded from the program's resources takes the entries of the
// resource's first popup, whatever follows it; a resource of plain
// entries gives them as they are. An empty name only keeps the flags.
TEST_F(MenuTest, AResourceMenuTakesItsFirstPopupsEntries) {
  using ui::dlg::MenuResource;
  using ui::dlg::MenuResourceItem;
  // A popup carries its entries and no id, a command an id and no entries; the loader has to tell
  // the two kinds apart.
  const auto popup = [](const char* text, std::vector<MenuResourceItem> entries) {
    MenuResourceItem item;
    item.text = text;
    item.popup = true;
    item.entries = std::move(entries);
    return item;
  };
  const auto command = [](const char* text, UINT id) {
    MenuResourceItem item;
    item.text = text;
    item.id = id;
    return item;
  };
  ui::dlg::ProgramModule().AddMenu("ONE_POPUP", MenuResource{popup("File", {command("Open", 11), command("Save", 12)})});
  ui::dlg::ProgramModule().AddMenu(
      "TWO_POPUPS", MenuResource{popup("File", {command("Open", 11), command("Save", 12), command("Quit", 13)}),
                                 popup("Edit", {command("Cut", 21)})});
  ui::dlg::ProgramModule().AddMenu("FLAT", MenuResource{command("Alpha", 31), command("Beta", 32)});
  const struct Case {
    const char* name;
    std::vector<std::string> texts;
  } cases[] = {
      {"ONE_POPUP", {"Open", "Save"}},
      {"TWO_POPUPS", {"Open", "Save", "Quit"}},
      {"FLAT", {"Alpha", "Beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQV_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(c.name, 0x5));
    EXPECT_EQ(menu.Flags(), 0x5u);
    std::vector<std::string> texts;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      // Cleared for each entry, so a failed read gives an empty string and not the text of the
      // entry before.
      char text[32] = {};
      (void)menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
      texts.emplace_back(text);
    }
    EXPECT_EQ(texts, c.texts);
    ::DestroyMenu(menu.Detach());
  }
  CQV_Menu unnamed;
  // The load reports failure for an empty name, but the flags are stored all the same.
  EXPECT_FALSE(unnamed.LoadFromResource("", 0x3));
  EXPECT_EQ(unnamed.Flags(), 0x3u);
  EXPECT_FALSE(unnamed.LoadFromResource("NO_SUCH_MENU", 0x1));
  // After failed loads there may be no menu handle at all, so it is destroyed only if Detach
  // returns one.
  if (HMENU h = unnamed.Detach()) ::DestroyMenu(h);
}

// Each live menu is found by its handle, the first made and the last alike;
// a handle of no live menu, a gone one's among them, finds nothing.
TEST_F(MenuTest, EveryLiveMenuIsFoundByItsHandleAndAGoneOneNoMore) {
  EXPECT_EQ(CDynMenu::FromHandle(nullptr), nullptr);
  auto first = std::make_unique<CDynMenu>();
  auto middle = std::make_unique<CDynMenu>();
  auto last = std::make_unique<CDynMenu>();
  // The lookups start only after all three menus exist, so the first must still be found once
  // others have been added.
  for (CDynMenu* m : {first.get(), middle.get(), last.get()}) {
    ASSERT_NE(m->GetSafeHmenu(), nullptr);
    EXPECT_EQ(CDynMenu::FromHandle(m->GetSafeHmenu()), m);
  }
  HMENU plain = ::CreatePopupMenu();
  EXPECT_EQ(CDynMenu::FromHandle(plain), nullptr) << "a menu the toolkit did not make";
  ::DestroyMenu(plain);
  // The handle is saved first, because after the reset there is no object left to ask for it.
  const HMENU gone = middle->GetSafeHmenu();
  middle.reset();
  // The old handle serves only as a lookup key. No menu may be created between the reset and this
  // line, since the system could give a new one the same handle value.
  EXPECT_EQ(CDynMenu::FromHandle(gone), nullptr);
  // Taking out the middle menu must not cut off those made before and after it.
  EXPECT_EQ(CDynMenu::FromHandle(last->GetSafeHmenu()), last.get());
  EXPECT_EQ(CDynMenu::FromHandle(first->GetSafeHmenu()), first.get());
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The system's look: every colour of the menu taken from the system's
// colours of its part, none left at the menu's own.
TEST_F(MenuTest, TheSystemsLookSetsEveryColourFromItsPart) {
  CQV_Menu menu;
  // Each colour first gets a value of its own, so one that UseSystemColors passed over would
  // normally show up as that value.
  menu.SetTextColors(RGB(1, 1, 1), RGB(2, 2, 2));
  menu.SetBackColors(RGB(3, 3, 3), RGB(4, 4, 4));
  menu.SetDisabledTextColor(RGB(5, 5, 5));
  menu.SetTitleColors(RGB(6, 6, 6), RGB(7, 7, 7), RGB(8, 8, 8));
  menu.UseSystemColors();
  const MenuStyle& s = menu.Style();
  // The rows copy the colours, so the table has to be built after UseSystemColors. The two colours
  // of the default entry are not among them.
  const struct Row {
    const char* part;
    COLORREF got;
    int system;
  } rows[] = {{"text", s.text, COLOR_MENUTEXT},
              {"selected text", s.selectedText, COLOR_HIGHLIGHTTEXT},
              {"background", s.background, COLOR_MENU},
              {"selected background", s.selectedBackground, COLOR_HIGHLIGHT},
              {"disabled text", s.disabledText, COLOR_GRAYTEXT},
              {"title background", s.titleBackground, COLOR_MENU},
              {"title text", s.titleText, COLOR_MENUTEXT},
              {"title rule", s.titleRule, COLOR_BTNSHADOW}};
  for (const Row& r : rows) EXPECT_EQ(r.got, ::GetSysColor(r.system)) << r.part;
}

}  // namespace
}  // namespace rx
