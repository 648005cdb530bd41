#include "guikit/controls/tooltip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "guikit/framework/ini_reader.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/recorded_picture.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

class Recorder : public QVToolTipMarkupSink {
 public:
  std::vector<std::string> events;
  bool linksWork = true;
  void ApplyStyleSection(const std::string& s) override { events.push_back("style " + s); }
  void AddStaticSection(const std::string& s) override { events.push_back("static " + s); }
  bool AddLinkSection(bool picture, const std::string& s, const std::string& content) override {
    events.push_back(std::string(picture ? "picture " : "text ") + s + " " + content);
    return linksWork;
  }
};

TEST(ToolTipMarkupTest, TranslationOfEntitiesTagsAndMarkers) {
  // Section names are cut to their first 63 characters.
  const std::string name63(63, 'n'), name64 = "m" + std::string(63, 'n');
  const std::string style63 = "</TT_STYLE INI=\"" + name63 + "\">", style64 = "</TT_STYLE INI=\"" + name64 + "\">";
  struct Case {
    const char* what;
    const char* markup;
    const char* want;
    std::vector<std::string> events;
  } cases[] = {
      {"a section name of 63 characters", style63.c_str(), "", {"style " + name63}},
      {"a longer one keeps its first 63", style64.c_str(), "", {"style " + name64.substr(0, 63)}},
      {"an entity yields what it holds", "a&<;b", "a<b", {}},
      {"an ampersand without semicolon stays", "R&B", "R&B", {}},
      {"a text link without INI is plain text", "x<TL>click</TL>y", "xclicky", {}},
      {"a text link with a section is its marker", "x<TL INI=\"L1\">go</TL>y", "x\x02y", {"text L1 go"}},
      {"a picture link", "<gl INI=\"P\">p</gl>", "\x01", {"picture P p"}},
      {"a style tag switches at its place", "a</TT_STYLE INI=\"S\">b", "ab", {"style S"}},
      {"a static tag", "</TT_STATIC INI=\"Q\">", "", {"static Q"}},
      {"other elements with a section vanish", "a<B INI=\"Z\">gone</B>c", "ac", {}},
      {"other elements without one keep their content", "a<B>kept</B>c", "akeptc", {}},
      {"a quote outside the tag gives no section", "<TL INI=\"L>x</TL>\"", "x\"", {}},
      {"the caller's marker bytes are dropped", "a\x01" "b\x02" "c", "abc", {}},
      {"an unclosed element stays text", "a<TL INI=\"L\">b", "a<TL INI=\"L\">b", {}},
      {"a tag without end stays text", "a<b", "a<b", {}},
      // A semicolon after a tag closes no entity: only an ampersand opens one.
      {"a link before a semicolon", "x<TL INI=\"L1\">go</TL>;y", "x\x02;y", {"text L1 go"}},
      {"an element before a semicolon", "a<B>kept</B>;c", "akept;c", {}},
      {"an entity after a tag", "<B>k</B>&<;", "k<", {}},
      {"two entities", "&<;&>;", "<>", {}},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(QVToolTipTranslateMarkup(c.markup, &r), c.want) << c.what;
    EXPECT_EQ(r.events, c.events) << c.what;
  }
  Recorder failing;
  failing.linksWork = false;
  EXPECT_EQ(QVToolTipTranslateMarkup("a<TL INI=\"L\">b</TL>c", &failing), "ac");
}

// A style that no file touched, band by band, and a link's colours by state.
TEST(ToolTipMarkupTest, AStyleStartsFromTheTemplatesDefaults) {
  const QVToolTipStyle s;
  EXPECT_EQ(s.styleFlags, 0u);
  EXPECT_EQ(s.borderColour, RGB(0, 0, 0));
  EXPECT_EQ(s.borderSize, 2);
  const int spacing[4] = {s.spacing.left, s.spacing.top, s.spacing.right, s.spacing.bottom};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spacing[i], 3) << "side " << i;
  EXPECT_EQ(s.rounding.cx, 11);
  EXPECT_EQ(s.rounding.cy, 11);
  EXPECT_EQ(s.forcedWidth, -1);
  const struct {
    const char* name;
    const QVToolTipBand& band;
    COLORREF background;
  } bands[] = {{"header", s.header, RGB(240, 240, 255)},
               {"body", s.body, RGB(255, 255, 225)},
               {"footer", s.footer, RGB(240, 240, 255)}};
  for (const auto& b : bands) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.band.background, b.background);
    EXPECT_EQ(b.band.foreground, RGB(0, 0, 0));
    EXPECT_EQ(b.band.borderColour, RGB(0, 0, 0));
    EXPECT_EQ(b.band.borderSize, 0);
    EXPECT_EQ(b.band.alignment, 6);
    EXPECT_EQ(b.band.lines, 0);
    const int inner[4] = {b.band.spacing.left, b.band.spacing.top, b.band.spacing.right, b.band.spacing.bottom};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inner[i], 3) << "side " << i;
  }
  const QVToolTipLink link;
  EXPECT_EQ(link.plainColour, RGB(40, 40, 200));
  EXPECT_EQ(link.pressedColour, RGB(50, 50, 50));
  EXPECT_EQ(link.hoverColour, RGB(100, 100, 100));
  EXPECT_EQ(link.state, 1) << "plain";
}

TEST(ToolTipMarkupTest, StyleKeysReadColoursAndNumbersStrictly) {
  CQVIniFileReader ini;
  const char text[] =
      "[S]\nTT_BORDERCOLOR=1,2,3\nTT_HR_BGCOLOR=256,0,0\nTT_BR_BGCOLOR=1,2,3,4\nTT_FR_BGCOLOR=9, 8 ,7\n"
      "TT_BORDERSIZE=\nTT_SPACING=1,2\nTT_FORCEDWIDTH=-5\nTT_HR_NUMOFLINES=1\n"
      "[T]\nTT_SPACING=4 ,5 , 6,7\n";
  ASSERT_TRUE(ini.OpenText(text, sizeof text - 1));
  QVToolTipStyle s;
  QVToolTipReadStyle(ini, "S", &s);
  EXPECT_EQ(s.borderColour, RGB(1, 2, 3));
  EXPECT_EQ(s.header.background, RGB(240, 240, 255));  // 256 is out of range
  EXPECT_EQ(s.body.background, RGB(255, 255, 225));    // a fourth part
  EXPECT_EQ(s.footer.background, RGB(9, 8, 7));
  EXPECT_EQ(s.borderSize, 0);  // present but empty counts as zero
  EXPECT_EQ(s.spacing.left, 1);
  EXPECT_EQ(s.spacing.top, 2);
  EXPECT_EQ(s.spacing.right, 0);
  EXPECT_EQ(s.forcedWidth, -5);
  EXPECT_EQ(s.header.lines, 1);
  EXPECT_EQ(s.rounding.cx, 11);  // missing keeps
  // Blanks after a number and before its comma are passed over.
  QVToolTipStyle t;
  QVToolTipReadStyle(ini, "T", &t);
  EXPECT_EQ(t.spacing.left, 4);
  EXPECT_EQ(t.spacing.top, 5);
  EXPECT_EQ(t.spacing.right, 6);
  EXPECT_EQ(t.spacing.bottom, 7);
}

// A colour's value is read up to the longest a key may hold and no
// further: at that length it counts, one more and the key is refused.
TEST(ToolTipMarkupTest, AColourValueCountsUpToTheLongestAKeyMayHold) {
  const struct Case {
    size_t length;
    bool read;
  } cases[] = {{5, true}, {126, true}, {127, true}, {128, false}, {147, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string value = "1," + std::string(c.length - 5, ' ') + "2,3";
    ASSERT_EQ(value.size(), c.length);
    const std::string text = "[S]\nTT_BORDERCOLOR=" + value + "\n";
    CQVIniFileReader ini;
    ASSERT_TRUE(ini.OpenText(text.c_str(), int(text.size())));
    QVToolTipStyle s;
    const COLORREF before = s.borderColour;
    QVToolTipReadStyle(ini, "S", &s);
    EXPECT_EQ(s.borderColour, c.read ? RGB(1, 2, 3) : before);
  }
}

// Sizes a style file may ask for are bounded: sums of a few of them make
// the window, and thousands of pixels each made a tip of gigabytes that
// took seconds to show.
TEST(ToolTipMarkupTest, HostileSizesInTheStyleFileKeepTheTipSmall) {
  CQVIniFileReader ini;
  const char text[] =
      "[HUGE]\nTT_DWSTYLE=3\nTT_BORDERSIZE=99999\nTT_SPACING=32767,32767,32767,32767\nTT_ROUNDED=32767,32767\n"
      "TT_HR_BORDERSIZE=32767\nTT_HR_SPACING=32767,32767,32767,32767\nTT_HR_NUMOFLINES=1\n"
      "TT_BR_BORDERSIZE=32767\nTT_BR_SPACING=32767,32767,32767,32767\n"
      "TT_FR_BORDERSIZE=32767\nTT_FR_SPACING=32767,32767,32767,32767\nTT_FR_NUMOFLINES=1\n"
      "[NEGATIVE]\nTT_BORDERSIZE=-9\nTT_SPACING=-5,-5,-5,-5\nTT_ROUNDED=-4,-4\nTT_BR_BORDERSIZE=-3\n";
  ASSERT_TRUE(ini.OpenText(text, sizeof text - 1));
  QVToolTipMeasure m;
  m.text = [](const std::string& x) { return SIZE{LONG(6 * x.size()), 10}; };
  m.link = [](int) { return SIZE{}; };
  QVToolTipStyle huge;
  QVToolTipReadStyle(ini, "HUGE", &huge);
  const QVToolTipLayout l = QVToolTipLayOut("head\nbody\nfoot", &huge, m);
  const QVToolTipPlacement p = QVToolTipPlace(POINT{10, 10}, 0, l.window, RECT{0, 0, 1920, 1080}, huge);
  EXPECT_LE(p.size.cx, 8192);
  EXPECT_LE(p.size.cy, 8192);
  EXPECT_GT(p.size.cx, 1000) << "the sizes still count, only bounded";
  QVToolTipStyle negative;
  QVToolTipReadStyle(ini, "NEGATIVE", &negative);
  const QVToolTipLayout n = QVToolTipLayOut("x", &negative, m);
  // No frame and no frame spacing: the text and the body's default spacing.
  EXPECT_EQ(n.window.cx, 6 + 6);
  EXPECT_EQ(n.window.cy, 10 + 6);
}

// Every character 6 wide, lines 10 high, links 30 x 16.
QVToolTipMeasure FixedMeasure() {
  QVToolTipMeasure m;
  m.text = [](const std::string& s) { return SIZE{LONG(6 * s.size()), 10}; };
  m.link = [](int) { return SIZE{30, 16}; };
  return m;
}

TEST(ToolTipLayoutTest, BandsAddTheirSpacingAndOneAtEachChange) {
  QVToolTipStyle s;
  s.header.lines = 1;
  s.footer.lines = 1;
  s.header.alignment = QVTT_ALIGN_LEFT;
  s.body.alignment = QVTT_ALIGN_RIGHT;
  s.footer.alignment = QVTT_ALIGN_CENTRE;
  s.header.borderSize = 1;
  s.footer.spacing = RECT{3, 4, 3, 5};
  const QVToolTipLayout l = QVToolTipLayOut("head\nbody text\nfoot", &s, FixedMeasure());
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_TRUE(l.multiLine);
  // Width: 54 + body extra 6 + frame 10.
  EXPECT_EQ(l.window.cx, 70);
  // 30 of lines + frame 10 + header 3+3+2 + footer 4+5 + body 3+3.
  EXPECT_EQ(l.window.cy, 63);
  EXPECT_EQ(s.header.height, 18);
  EXPECT_EQ(s.footer.height, 19);
  EXPECT_EQ(s.body.height, 10);
  const std::vector<POINT> at = QVToolTipLinePositions(l, s, POINT{0, 0});
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[0].y, 2 + 3 + 3 + 1);  // frame border, frame spacing, header spacing and border
  EXPECT_EQ(at[0].x, 2 + 3 + 3 + 1);
  // + line + header bottom 3 + border 1 + body top 3 + border 0 + 1
  EXPECT_EQ(at[1].y, at[0].y + 10 + 3 + 1 + 3 + 0 + 1);
  EXPECT_EQ(at[1].x, 70 - (2 + 3 + 3) - 54);
  // + line + body bottom 3 + footer top 4 + 1
  EXPECT_EQ(at[2].y, at[1].y + 10 + 3 + 4 + 1);
  EXPECT_EQ(at[2].x, 8 + (70 - 8 - 8 - 24) / 2);
}

// A tip of one line is a one-line tip, two and more lines make it a
// multi-line one, wrapped lines counting as lines; the height grows by one
// line each.
TEST(ToolTipLayoutTest, TwoLinesOrMoreMakeAMultiLineTip) {
  const struct Case {
    const char* text;
    int forced;
    size_t lines;
    bool multi;
  } cases[] = {
      {"one", -1, 1, false},          {"one\ntwo", -1, 2, true},          {"one\ntwo\nthree", -1, 3, true},
      {"aaaa bbbb", -1, 1, false},    {"aaaa bbbb", 30, 2, true},          {"a\nb\nc\nd\ne", -1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QVToolTipStyle s;
    s.forcedWidth = c.forced;
    const QVToolTipLayout l = QVToolTipLayOut(c.text, &s, FixedMeasure());
    EXPECT_EQ(l.lines.size(), c.lines);
    EXPECT_EQ(l.multiLine, c.multi);
    QVToolTipStyle one;
    EXPECT_EQ(l.window.cy - QVToolTipLayOut("x", &one, FixedMeasure()).window.cy, LONG(10 * (c.lines - 1)));
  }
}

// A forced width wraps every line that is too long, the last as the first,
// and leaves the short ones between them whole.
TEST(ToolTipLayoutTest, AForcedWidthWrapsEveryLongLine) {
  QVToolTipStyle s;
  s.forcedWidth = 60;
  const QVToolTipLayout l = QVToolTipLayOut("aaaa bbbb cccc\nshort\ndddd eeee ffff", &s, FixedMeasure());
  EXPECT_EQ(l.text, "aaaa\nbbbb\ncccc\nshort\ndddd\neeee\nffff");
}

TEST(ToolTipLayoutTest, ForcedWidthWrapsAtSpacesOnly) {
  struct Case {
    const char* what;
    int forced;
    const char* text;
    const char* want;
  } cases[] = {
      {"no limit", -1, "aaaa bbbb cccc", "aaaa bbbb cccc"},
      {"0 never wraps", 0, "aaaa bbbb cccc", "aaaa bbbb cccc"},
      // The limit is the forced width less the frame border (2) and the
      // body's spacing (3 + 3) on both sides: 10.
      {"a limit of 0 never wraps", 10, "aaaa bbbb cccc", "aaaa bbbb cccc"},
      {"a limit of 1 wraps", 11, "aaaa bbbb cccc", "aaaa\nbbbb\ncccc"},
      {"a line as wide as the limit stays", 84 + 10, "aaaa bbbb cccc", "aaaa bbbb cccc"},
      {"a line one wider than the limit wraps", 84 + 9, "aaaa bbbb cccc", "aaaa bbbb\ncccc"},
      {"cut at the last space passed", 60, "aaaa bbbb cccc", "aaaa\nbbbb\ncccc"},
      {"one long word stays", 30, "abcdefghijkl", "abcdefghijkl"},
      {"the line keeps spaces before the last one", 60, "aaaa    bbbbbbb", "aaaa   \nbbbbbbb"},
      {"leading spaces of the rest go", 60, "aaaa bbbbbbb   cc", "aaaa\nbbbbbbb \ncc"},
      {"a rest that fits stays whole", 70, "aaaaaaaa bbbbbbbb c d", "aaaaaaaa\nbbbbbbbb\nc d"},
  };
  for (const Case& c : cases) {
    QVToolTipStyle s;
    s.forcedWidth = c.forced;
    const QVToolTipLayout l = QVToolTipLayOut(c.text, &s, FixedMeasure());
    EXPECT_EQ(l.text, c.want) << c.what;
  }
}

// A wrapped line measures each link by its own number in the whole text:
// the links of the lines before it, wrapped or not, are counted first.
// Here only the third link is wide, so a line is cut before its link only
// when that link is taken for the third.
TEST(ToolTipLayoutTest, AWrappedLineMeasuresItsLinksByTheirNumberInTheText) {
  QVToolTipMeasure m = FixedMeasure();
  m.link = [](int n) { return SIZE{n == 2 ? 600 : 6, 10}; };
  const std::string picture(1, kQVTTPictureLinkMarker), text(1, kQVTTTextLinkMarker);
  const struct Case {
    const char* what;
    std::string markup, want;
  } cases[] = {
      // The second link is 6 wide: "aa \x..b" fills 30 of the limit of 40.
      {"a picture link before", picture + "\naa " + text + "b cc", picture + "\naa " + text + "b\ncc"},
      {"a text link before", text + "\naa " + picture + "b cc", text + "\naa " + picture + "b\ncc"},
      // Two links before: the line's link is the wide third one.
      {"two links before", picture + text + "\naa " + text + "b cc", picture + text + "\naa\n" + text + "b\ncc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVToolTipStyle s;
    s.forcedWidth = 50;  // a limit of 40: less the frame border 2 and the body's spacing 3 + 3
    EXPECT_EQ(QVToolTipLayOut(c.markup, &s, m).text, c.want);
  }
}

TEST(ToolTipLayoutTest, PlacementBelowAboveAndAtTheRightEdge) {
  const RECT screen{0, 0, 800, 600};
  QVToolTipStyle plain;
  struct Case {
    const char* what;
    POINT at;
    UINT flags;
    int x, y;
  } cases[] = {
      {"below and right", POINT{100, 100}, 0, 102, 118},
      {"above with 0x10", POINT{100, 100}, QVTT_SHOW_ABOVE, 102, 100 - 40 - 5},
      {"moved left at the right edge", POINT{790, 100}, 0, 800 - 120, 118},
      {"moved up at the bottom", POINT{100, 590}, 0, 102, 600 - 40},
  };
  for (const Case& c : cases) {
    const QVToolTipPlacement p = QVToolTipPlace(c.at, c.flags, SIZE{120, 40}, screen, plain);
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
  }
  QVToolTipStyle balloon;
  balloon.styleFlags = QVTT_STYLE_BALLOON;
  const QVToolTipPlacement inside = QVToolTipPlace(POINT{100, 100}, 0, SIZE{120, 40}, screen, balloon);
  EXPECT_TRUE(inside.tailTop);
  EXPECT_EQ(inside.size.cy, 54);
  EXPECT_EQ(inside.origin.y, 14);
  EXPECT_EQ(inside.tail[0].x, 0);
  EXPECT_EQ(inside.tail[1].x, 27);  // min(54 / 2, 120 / 4)
  EXPECT_EQ(inside.tail[2].x, 54);  // min(54, 60)
  // 20 over the edge, the middle still inside: moved, not mirrored.
  const QVToolTipPlacement moved = QVToolTipPlace(POINT{698, 100}, 0, SIZE{120, 40}, screen, balloon);
  EXPECT_EQ(moved.x, 680);
  EXPECT_EQ(moved.tail[0].x, 20);
  EXPECT_EQ(moved.tail[1].x, 47);
  // The middle beyond the edge: mirrored and moved.
  const QVToolTipPlacement mirrored = QVToolTipPlace(POINT{760, 100}, 0, SIZE{120, 40}, screen, balloon);
  EXPECT_EQ(mirrored.x, 680);
  EXPECT_EQ(mirrored.tail[0].x, 82);
  EXPECT_EQ(mirrored.tail[1].x, 82 - 27);
  EXPECT_EQ(mirrored.tail[2].x, 82 - 54);
  // At the edges of both rules: the window's right edge on the screen's
  // (not moved), one past (moved by 1); the middle on the edge (moved only),
  // one past (mirrored too).
  const struct Edge {
    int pointX;
    int x, tail0, tail1;
  } edges[] = {{678, 680, 0, 27}, {679, 680, 1, 28}, {738, 680, 60, 87}, {739, 680, 61, 61 - 27}};
  for (const Edge& e : edges) {
    const QVToolTipPlacement at = QVToolTipPlace(POINT{e.pointX, 100}, 0, SIZE{120, 40}, screen, balloon);
    EXPECT_EQ(at.x, e.x) << e.pointX;
    EXPECT_EQ(at.tail[0].x, e.tail0) << e.pointX;
    EXPECT_EQ(at.tail[1].x, e.tail1) << e.pointX;
  }
  // Near the bottom the tail goes below and the tip above the pointer.
  const QVToolTipPlacement low = QVToolTipPlace(POINT{100, 560}, 0, SIZE{120, 40}, screen, balloon);
  EXPECT_FALSE(low.tailTop);
  EXPECT_EQ(low.y, 578 - 54 - 18);
  EXPECT_EQ(low.tail[0].y, 54);
  // Fitting exactly above the screen's bottom still has the tail on top.
  EXPECT_TRUE(QVToolTipPlace(POINT{100, 600 - 54 - 18}, 0, SIZE{120, 40}, screen, balloon).tailTop);
  EXPECT_FALSE(QVToolTipPlace(POINT{100, 600 - 54 - 17}, 0, SIZE{120, 40}, screen, balloon).tailTop);
}

class ToolTipWindowTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    folder_.Write("bitmaps/Default/surface.ini",
                  "[TT_DEFAULT_STYLE]\nTT_BR_BGCOLOR=10,20,30\n"
                  "[WIDE]\nTT_BR_BGCOLOR=200,0,0\n"
                  "[TEXT]\nLNK_ACTIONFLAG=1\nLNK_ACTION=open help\n"
                  "[NUMBER]\nLNK_ACTIONFLAG=4\nLNK_ACTION=1234\n"
                  "[NOFLAG]\nLNK_ACTION=x\n"
                  "[BIGLINK]\nLNK_ACTIONFLAG=1\nLNK_ACTION=big\nLNK_FONT=BIGFONT\n[BIGFONT]\nHEIGHT=-30\n");
    SetSkinFolder(folder_.Path("bitmaps"));
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  void TearDown() override {
    SetSkinFolder(folder_.Path("nowhere"));
    WindowTest::TearDown();
  }
  // Shows `markup` in the style `style` and takes its one link through its
  // states, plain (1), under the pointer (2) and pressed (3): `look` sees the
  // tip as drawn in each, with the link's place.
  void ThroughTheLinkStates(const char* style, const char* markup,
                            const std::function<void(int state, const QImage& shot, const RECT& link)>& look) {
    CQV_ToolTip tip;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, style));
    const POINT at{20, 20};
    ASSERT_TRUE(tip.ShowText(markup, &at, 0));
    t::Pump();
    ASSERT_EQ(tip.Tool(0)->links.size(), 1u);
    const RECT r = tip.Tool(0)->links[0].rect;
    ASSERT_GT(r.right, r.left);
    const LPARAM on = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int state = 1; state <= 3; ++state) {
      if (state == 2) ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, on);
      if (state == 3) ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, on);
      ASSERT_EQ(tip.Tool(0)->links[0].state, state);
      ::InvalidateRect(tip.GetSafeHwnd(), nullptr, TRUE);
      ::UpdateWindow(tip.GetSafeHwnd());
      t::Pump();
      look(state, t::Snapshot(tip.GetSafeHwnd()), r);
    }
  }
  // The pointer at a point of the parent.
  void PointAt(POINT client) {
    ::ClientToScreen(parent_.GetSafeHwnd(), &client);
    ui::win::SetCursorPosition(client);
  }
  // `tip` made over `tool` of the parent and shown at `shownAt` with its
  // check every 100 ms, the pointer at `pointer` (parent points).
  void ShowChecked(CQV_ToolTip* tip, const char* text, const RECT& tool, POINT pointer, POINT shownAt) {
    ASSERT_TRUE(tip->Create(&parent_, 0x1803, nullptr));
    tip->SetShowDelay(100);
    ASSERT_TRUE(tip->SetToolText(text, 0, &tool));
    PointAt(pointer);
    ::ClientToScreen(parent_.GetSafeHwnd(), &shownAt);
    ASSERT_TRUE(tip->Show(0, &shownAt, QVTT_SHOW_CHECKTIMER));
  }
  guikit_test::TempFolder folder_;
  CWnd parent_;
};

// A point finds the first tool whose rectangle holds it, its edges
// included on all four sides; a tool without a rectangle is never found.
TEST_F(ToolTipWindowTest, APointFindsTheToolWhoseRectangleHoldsItEdgesIncluded) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const RECT first{10, 10, 50, 30}, second{40, 20, 80, 60};
  (void)tip.AddTool("none", nullptr);
  const int ids[3] = {-1, tip.AddTool("first", &first), tip.AddTool("second", &second)};  // ids + 1
  ASSERT_GE(ids[1], 0);
  ASSERT_GE(ids[2], 0);
  const struct Case {
    POINT at;
    int tool;  // index, -1 none
  } cases[] = {
      {{10, 10}, 1}, {{50, 30}, 1}, {{50, 10}, 1}, {{10, 30}, 1}, {{45, 25}, 1},  // the first of two holding it
      {{9, 10}, -1}, {{10, 9}, -1}, {{51, 25}, 2}, {{30, 31}, -1}, {{80, 60}, 2}, {{81, 60}, -1}, {{80, 61}, -1},
  };
  for (const Case& c : cases) {
    const POINT p = c.at;
    EXPECT_EQ(tip.ToolFromPoint(&p), c.tool < 0 ? nullptr : tip.Tool(ids[c.tool] - 1)) << p.x << "," << p.y;
  }
  EXPECT_EQ(tip.ToolFromPoint(nullptr), nullptr);
}

TEST_F(ToolTipWindowTest, StyleSectionsOfTheFileAndTheMarkup) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "TT_DEFAULT_STYLE"));
  ASSERT_NE(tip.Tool(0), nullptr);
  EXPECT_EQ(tip.Tool(0)->style.body.background, RGB(10, 20, 30));
  const int id = tip.AddTool("plain", nullptr);
  ASSERT_EQ(id, 2);
  EXPECT_EQ(tip.Tool(1)->style.body.background, RGB(10, 20, 30));  // the template's
  ASSERT_TRUE(tip.SetToolText("a</TT_STYLE INI=\"WIDE\">b<TL INI=\"NOFLAG\">c</TL>", 1, nullptr));
  EXPECT_EQ(tip.Tool(1)->style.body.background, RGB(200, 0, 0));
  EXPECT_EQ(tip.Tool(1)->text, "ab");  // a link without its action flag is not made
  EXPECT_FALSE(tip.SetToolText("x", 7, nullptr));
  EXPECT_FALSE(tip.Show(7, nullptr, 0));
  tip.SetLock(TRUE);
  EXPECT_TRUE(tip.SetToolText("locked", 1, nullptr));
  EXPECT_EQ(tip.Tool(1)->text, "ab");
}

TEST_F(ToolTipWindowTest, ShownTipSitsBelowThePointerAndHides) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const POINT at{50, 60};
  ASSERT_TRUE(tip.ShowText("hello", &at, 0));
  EXPECT_TRUE(tip.Flags() & QVTT_SHOW_VISIBLE);
  RECT r{};
  ::GetWindowRect(tip.GetSafeHwnd(), &r);
  EXPECT_EQ(r.left, 52);
  EXPECT_EQ(r.top, 78);
  EXPECT_GT(r.right - r.left, 10);
  tip.Hide();
  EXPECT_FALSE(::IsWindowVisible(tip.GetSafeHwnd()));
}

// The text posted with a link must outlive the tool's next text: the
// receiver gets a copy of its own.
// A link read from its section has no place until the tip is painted:
// its rectangle starts as (-1, -1, -1, -1), plain, in the default font, so
// no point of the tip presses it before then.
TEST_F(ToolTipWindowTest, ALinkStartsWithoutAPlacePlainInTheDefaultFont) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const RECT area{0, 0, 50, 50};
  const int id = tip.AddTool("a tool", &area);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(tip.AddTextLink("TEXT", "link", id - 1, nullptr));
  const QVToolTipTool* tool = tip.Tool(id - 1);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->links.size(), 1u);
  const QVToolTipLink& link = tool->links[0];
  EXPECT_EQ(link.rect.left, -1);
  EXPECT_EQ(link.rect.top, -1);
  EXPECT_EQ(link.rect.right, -1);
  EXPECT_EQ(link.rect.bottom, -1);
  EXPECT_EQ(link.state, 1);
  EXPECT_EQ(link.font, 0);
}

// A link that names a font section is laid out in that font, the first
// such link of the tip too, and a second link of the same font shares it.
TEST_F(ToolTipWindowTest, ALinkNamingAFontIsLaidOutInIt) {
  const auto widths = [&](const char* markup) {
    CQV_ToolTip tip;
    EXPECT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
    const POINT at{20, 20};
    EXPECT_TRUE(tip.ShowText(markup, &at, 0));
    t::Pump();
    std::vector<int> out;
    for (const QVToolTipLink& l : tip.Tool(0)->links) out.push_back(l.rect.right - l.rect.left);
    return out;
  };
  const std::vector<int> plain = widths("x<TL INI=\"TEXT\">link</TL> <TL INI=\"TEXT\">link</TL>");
  const std::vector<int> big = widths("x<TL INI=\"BIGLINK\">link</TL> <TL INI=\"BIGLINK\">link</TL>");
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(big.size(), 2u);
  EXPECT_GT(big[0], 2 * plain[0]) << "the first link";
  EXPECT_EQ(big[1], big[0]) << "the second link";
}

// A release acts on a link whose rectangle holds the pointer, its edges
// included, and on none a pixel outside.
TEST_F(ToolTipWindowTest, AReleaseOnALinksEdgeActsAndOnePixelOutsideDoesNot) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const POINT at{20, 20};
  ASSERT_TRUE(tip.ShowText("<TL INI=\"NUMBER\">link</TL>", &at, 0));
  t::Pump();
  const QVToolTipTool* tool = tip.Tool(0);
  ASSERT_EQ(tool->links.size(), 1u);
  const RECT l = tool->links[0].rect;
  ASSERT_GT(l.right, l.left);
  ASSERT_GT(l.bottom, l.top);
  struct Case {
    const char* where;
    POINT p;
    bool acts;
  } cases[] = {
      {"top left corner", {l.left, l.top}, true},       {"bottom right corner", {l.right, l.bottom}, true},
      {"left of it", {l.left - 1, l.top}, false},       {"right of it", {l.right + 1, l.bottom}, false},
      {"above it", {l.left, l.top - 1}, false},         {"below it", {l.right, l.bottom + 1}, false},
  };
  for (const Case& c : cases) {
    t::MessageSpy spy(parent_.GetSafeHwnd());
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.p.x, c.p.y));
    t::Pump();
    EXPECT_EQ(spy.Count(WM_QVTT_LINKACTION), c.acts ? 1 : 0) << c.where;
  }
}

TEST_F(ToolTipWindowTest, LinksPostTheirNumberOrAnOwnedCopyOfTheirText) {
  struct Case {
    const char* section;
    WPARAM flag;
    const char* text;  // null: the number
    LPARAM number;
  } cases[] = {{"TEXT", 1, "open help", 0}, {"NUMBER", 4, nullptr, 1234}};
  for (const Case& c : cases) {
    CQV_ToolTip tip;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
    const std::string markup = std::string("<TL INI=\"") + c.section + "\">link</TL>";
    const POINT at{20, 20};
    ASSERT_TRUE(tip.ShowText(markup.c_str(), &at, 0));
    t::Pump();
    const QVToolTipTool* tool = tip.Tool(0);
    ASSERT_EQ(tool->links.size(), 1u);
    const RECT link = tool->links[0].rect;
    ASSERT_GT(link.right, link.left) << "the link was painted";
    t::MessageSpy spy(parent_.GetSafeHwnd());
    const LPARAM where = MAKELPARAM((link.left + link.right) / 2, (link.top + link.bottom) / 2);
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONUP, 0, where);
    ASSERT_TRUE(tip.SetToolText("something else entirely", 0, nullptr));
    t::Pump();
    const MSG* m = spy.Last(WM_QVTT_LINKACTION);
    ASSERT_NE(m, nullptr) << c.section;
    EXPECT_EQ(m->wParam, c.flag);
    if (c.text) {
      EXPECT_STREQ(reinterpret_cast<const char*>(m->lParam), c.text);
      QVToolTipFreeLinkText(m->lParam);
    } else {
      EXPECT_EQ(m->lParam, c.number);
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A picture link's stretch margins come from the style file too: bounded
// like the other sizes, so a huge pair neither overflows the link's width
// nor makes a window of a hundred thousand pixels.
TEST_F(ToolTipWindowTest, HugeLinkStretchMarginsStayBounded) {
  for (const char* name : {"LnkU.bmp", "LnkH.bmp", "LnkD.bmp"}) {
    std::ifstream in(RX_SOURCE_DIR + "/data/bitmaps/" + name, std::ios::binary);
    folder_.Write(std::string("bitmaps/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  folder_.Write("bitmaps/Default/surface.ini",
                "[WIDE]\nLNK_PLACEMENT=0,0,48,16\nLNK_ACTIONFLAG=0\nLNK_STRETCH=100000,2147483647\n");
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const POINT at{10, 10};
  ASSERT_TRUE(tip.ShowText("see <GL INI=\"WIDE\">more</GL>", &at, 0));
  t::Pump();
  ASSERT_EQ(tip.Tool(0)->links.size(), 1u);
  RECT r{};
  ::GetWindowRect(tip.GetSafeHwnd(), &r);
  EXPECT_GT(r.right - r.left, 48);
  EXPECT_LE(r.right - r.left, 4096);
}

// The style file and link pictures the program ships.
TEST_F(ToolTipWindowTest, TheShippedStyleAndLinkPicturesLoad) {
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "TT_DEFAULT_STYLE"));
  const QVToolTipStyle& s = tip.Tool(0)->style;
  EXPECT_EQ(s.styleFlags, UINT(QVTT_STYLE_ROUNDED));
  EXPECT_EQ(s.forcedWidth, 320);
  EXPECT_EQ(s.body.background, RGB(255, 255, 225));
  ASSERT_TRUE(tip.SetToolText("see <GL INI=\"TT_LINK_DEFAULT\">more</GL>", 0, nullptr));
  ASSERT_EQ(tip.Tool(0)->links.size(), 1u);
  const QVToolTipLink& link = tip.Tool(0)->links[0];
  EXPECT_EQ(link.picture, 1);
  EXPECT_EQ(link.plain->Width(), 48);
  EXPECT_EQ(link.stretch[0], 6);
  const POINT at{30, 30};
  EXPECT_TRUE(tip.Show(0, &at, 0));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The check runs on timer 739314, every 600 ms unless told otherwise, and
// only for a tip shown with it.
TEST_F(ToolTipWindowTest, TheCheckRunsOnItsOwnTimerAtItsInterval) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const RECT tool{0, 0, 50, 50};
  ASSERT_TRUE(tip.SetToolText("over the control", 0, &tool));
  PointAt(POINT{20, 20});
  POINT at{20, 20};
  ::ClientToScreen(parent_.GetSafeHwnd(), &at);
  ASSERT_TRUE(tip.Show(0, &at, QVTT_SHOW_CHECKTIMER));
  guikit_test::ExpectTicksEvery(tip.GetSafeHwnd(), 739314, 600);
  tip.SetShowDelay(100);
  ASSERT_TRUE(tip.Show(0, &at, QVTT_SHOW_CHECKTIMER));
  guikit_test::ExpectTicksEvery(tip.GetSafeHwnd(), 739314, 100);
  ASSERT_TRUE(tip.Show(0, &at, 0));
  t::MessageSpy spy(tip.GetSafeHwnd());
  t::Advance(700);
  EXPECT_EQ(guikit_test::TimerTicks(spy, 739314), 0) << "shown without the check";
}

TEST_F(ToolTipWindowTest, TheCheckTimerHidesTheTipWhenThePointerLeavesTheTool) {
  CQV_ToolTip tip;
  ShowChecked(&tip, "over the control", RECT{0, 0, 50, 50}, POINT{20, 20}, POINT{20, 20});
  t::Advance(100);
  EXPECT_TRUE(tip.Flags() & QVTT_SHOW_VISIBLE) << "still over the tool";
  PointAt(POINT{120, 120});
  t::Advance(100);
  EXPECT_FALSE(tip.Flags() & QVTT_SHOW_VISIBLE);
  EXPECT_FALSE(::IsWindowVisible(tip.GetSafeHwnd()));
}

// The check keeps the tip while the pointer is inside its tool, edges
// included, and hides it one pixel beyond any edge.
TEST_F(ToolTipWindowTest, TheCheckTimerKeepsTheTipUpToEachEdgeOfTheTool) {
  const RECT tool{100, 10, 150, 50};
  struct Case {
    POINT pointer;  // in the parent
    bool stays;
  } cases[] = {{{100, 10}, true}, {{99, 30}, false}, {{125, 9}, false}, {{150, 50}, true},
               {{151, 30}, false}, {{125, 51}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
    CQV_ToolTip tip;
    // Shown below the tool, the tip stands clear of the probes.
    ShowChecked(&tip, "x", tool, POINT{125, 30}, POINT{5, 230});
    t::Advance(100);
    ASSERT_TRUE(tip.Flags() & QVTT_SHOW_VISIBLE);
    PointAt(c.pointer);
    t::Advance(100);
    EXPECT_EQ((tip.Flags() & QVTT_SHOW_VISIBLE) != 0, c.stays);
    EXPECT_EQ(::IsWindowVisible(tip.GetSafeHwnd()) != FALSE, c.stays);
  }
}

// A press on the tip stops the check (the tip stays while the button is
// held) and the release starts it again: then leaving the tool hides the
// tip as before.
TEST_F(ToolTipWindowTest, AClickOnTheTipPausesTheCheckAndTheReleaseResumesIt) {
  CQV_ToolTip tip;
  ShowChecked(&tip, "over the control", RECT{0, 0, 50, 50}, POINT{20, 20}, POINT{20, 20});
  ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_FALSE(tip.Flags() & QVTT_SHOW_CHECKTIMER);
  PointAt(POINT{120, 120});
  t::Advance(300);
  EXPECT_TRUE(tip.Flags() & QVTT_SHOW_VISIBLE) << "no check while the button is down";
  ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(tip.Flags() & QVTT_SHOW_CHECKTIMER);
  t::Advance(100);
  EXPECT_FALSE(tip.Flags() & QVTT_SHOW_VISIBLE) << "the check runs again after the release";
  EXPECT_FALSE(::IsWindowVisible(tip.GetSafeHwnd()));
}

// Rectangles and colours of the style file: present keys are read, a
// missing one reads nothing (a rectangle then is 0, 0, 1, 1); the section's
// offset moves a rectangle only when asked, and only one with a bottom.
TEST_F(ToolTipWindowTest, StyleRectanglesAndColoursAreReadWithTheSectionsOffset) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLACE]\nAREA=1,2,30,40\nFLAT=1,2,30,0\nSectionOffset=5,7\nCOLOUR=1,2,3\n"
                "[NOOFFSET]\nAREA=1,2,30,40\nSectionOffset=0,0\n[DOWN]\nAREA=1,2,30,40\nSectionOffset=0,7\n");
  CQV_ToolTip tip;
  struct Case {
    const char* section;
    const char* key;
    BOOL offset;
    int read;
    RECT want;
  } cases[] = {
      {"PLACE", "AREA", FALSE, 1, {1, 2, 30, 40}},     {"PLACE", "AREA", TRUE, 1, {6, 9, 35, 47}},
      {"PLACE", "FLAT", TRUE, 1, {1, 2, 30, 0}},       {"NOOFFSET", "AREA", TRUE, 1, {1, 2, 30, 40}},
      {"DOWN", "AREA", TRUE, 1, {1, 9, 30, 47}},       {"PLACE", "MISSING", TRUE, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "." + c.key + (c.offset ? " offset" : ""));
    RECT r{9, 9, 9, 9};
    EXPECT_EQ(tip.ReadRect(c.section, c.key, &r, 0, c.offset), c.read);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  const std::string file = folder_.Path("bitmaps/Default/surface.ini");
  COLORREF colour = RGB(9, 9, 9);
  EXPECT_EQ(tip.ReadColor(file.c_str(), "PLACE", "COLOUR", &colour, 0), 1);
  EXPECT_EQ(colour, RGB(1, 2, 3));
  colour = RGB(9, 9, 9);
  EXPECT_EQ(tip.ReadColor(file.c_str(), "PLACE", "NOCOLOUR", &colour, 0), 0);
  EXPECT_EQ(colour, RGB(9, 9, 9));
}

TEST_F(ToolTipWindowTest, OneLineIsFilledWithTheBodyColourAndFramed) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLAIN]\nTT_BR_BGCOLOR=10,200,30\nTT_BORDERCOLOR=200,0,0\nTT_BORDERSIZE=2\nTT_HR_BGCOLOR=0,0,255\n");
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "PLAIN"));
  const POINT at{10, 10};
  ASSERT_TRUE(tip.ShowText("x", &at, 0));
  t::Pump();
  EXPECT_FALSE(tip.Flags() & QVTT_SHOW_MULTILINE);
  const QImage shot = t::Snapshot(tip.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "tooltip-shot");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(t::PixelAt(shot, 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(t::PixelAt(shot, 1, shot.height() - 1), RGB(200, 0, 0));
  EXPECT_EQ(t::PixelAt(shot, 3, 3), RGB(10, 200, 30));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(ToolTipWindowTest, HeaderBodyAndFooterBandsArePaintedInTheirColours) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[BANDS]\nTT_BORDERSIZE=1\nTT_SPACING=0,0,0,0\nTT_HR_NUMOFLINES=1\nTT_FR_NUMOFLINES=1\n"
                "TT_HR_BGCOLOR=0,0,250\nTT_BR_BGCOLOR=0,250,0\nTT_FR_BGCOLOR=250,0,0\n"
                "[NOFOOT]\nTT_BORDERSIZE=1\nTT_SPACING=0,0,0,0\nTT_HR_NUMOFLINES=0\nTT_FR_NUMOFLINES=0\n"
                "TT_HR_BGCOLOR=0,0,250\nTT_BR_BGCOLOR=0,250,0\nTT_FR_BGCOLOR=250,0,0\n");
  {
    // Without header and footer lines the body fills the tip.
    CQV_ToolTip plain;
    ASSERT_TRUE(plain.Create(&parent_, 0x1803, "NOFOOT"));
    const POINT at{10, 10};
    ASSERT_TRUE(plain.ShowText("head\nbody\nfoot", &at, 0));
    t::Pump();
    const QImage shot = t::Snapshot(plain.GetSafeHwnd());
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(t::PixelAt(shot, 2, shot.height() - 3), RGB(0, 250, 0));
    EXPECT_EQ(t::PixelAt(shot, 2, 2), RGB(0, 250, 0));
  }
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "BANDS"));
  const POINT at{10, 10};
  ASSERT_TRUE(tip.ShowText("head\nbody\nfoot", &at, 0));
  t::Pump();
  EXPECT_TRUE(tip.Flags() & QVTT_SHOW_MULTILINE);
  const QImage shot = t::Snapshot(tip.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "tooltip-shot");
  ASSERT_FALSE(shot.isNull());
  const QVToolTipStyle& s = tip.Tool(0)->style;
  ASSERT_GT(s.header.height, 0);
  const int x = 2;  // inside the frame, left of the text
  EXPECT_EQ(t::PixelAt(shot, x, 1 + s.header.height / 2), RGB(0, 0, 250));
  EXPECT_EQ(t::PixelAt(shot, x, 1 + s.header.height + 3 + s.body.height / 2), RGB(0, 250, 0));
  EXPECT_EQ(t::PixelAt(shot, x, shot.height() - 1 - s.footer.height / 2), RGB(250, 0, 0));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A link is under the pointer from its first pixel to its last, both ways:
// moved over it shows it hovered, pressed on it shows it pressed; a pixel
// past any edge is outside, and the link stays plain or as it was.
TEST_F(ToolTipWindowTest, ALinkHoversAndPressesFromItsFirstPixelToItsLastAndNotBeyond) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const POINT at{20, 20};
  ASSERT_TRUE(tip.ShowText("see <TL INI=\"TEXT\">the link</TL> here", &at, 0));
  t::Pump();
  QVToolTipTool* tool = tip.Tool(0);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->links.size(), 1u);
  const RECT r = tool->links[0].rect;
  ASSERT_GT(r.right - r.left, 2);
  ASSERT_GT(r.bottom - r.top, 2);
  const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  struct Case {
    const char* where;
    POINT p;
    bool inside;
  };
  const Case cases[] = {{"the top left pixel", {r.left, r.top}, true},
                        {"the bottom right pixel", {r.right - 1, r.bottom - 1}, true},
                        {"the top right pixel", {r.right - 1, r.top}, true},
                        {"the bottom left pixel", {r.left, r.bottom - 1}, true},
                        {"left of it", {r.left - 1, my}, false},
                        {"right of it", {r.right, my}, false},
                        {"above it", {mx, r.top - 1}, false},
                        {"below it", {mx, r.bottom}, false}};
  auto state = [&] { return tip.Tool(0)->links[0].state; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const LPARAM where = MAKELPARAM(c.p.x, c.p.y);
    // Away first, so that each point starts from a plain link.
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    ASSERT_EQ(state(), 1);
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, where);
    EXPECT_EQ(state(), c.inside ? 2 : 1) << "moved over";
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    EXPECT_EQ(state(), c.inside ? 3 : 1) << "pressed";
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, where);
    EXPECT_EQ(state(), c.inside ? 3 : 1) << "held";
    // Let go away from the link: no action, and the link plain again.
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(state(), 1);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A static picture in each of the nine cells of the tip (rows top, middle,
// bottom times columns left, centre, right), with a start offset: where it
// is drawn, found as the pixels it changes, moves from cell to cell by the
// offsets the cells give.
TEST_F(ToolTipWindowTest, AStaticPictureStandsInEachOfTheNineCellsOfTheTip) {
  std::ifstream in(RX_SOURCE_DIR + "/data/bitmaps/LnkU.bmp", std::ios::binary);
  folder_.Write("bitmaps/LnkU.bmp", std::string(std::istreambuf_iterator<char>(in), {}));
  const char* text = "a line of text long enough\nfor a picture\nto move about in\nits window";
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
  };
  auto shot = [&](int alignment, int* w, int* h) {
    std::string ini = "[PLAIN]\nTT_BR_BGCOLOR=250,250,250\nTT_BORDERSIZE=1\n";
    if (alignment >= 0)
      ini += "[PIC]\nTT_STATIC_RECT=0,0,12,8\nTT_STATIC_START=5,3\nTT_STATIC_ALIGNMENT=" + std::to_string(alignment) +
             "\n";
    folder_.Write("bitmaps/Default/surface.ini", ini);
    CQV_ToolTip tip;
    EXPECT_TRUE(tip.Create(&parent_, 0x1803, "PLAIN"));
    const POINT at{10, 10};
    const std::string markup = std::string(alignment >= 0 ? "</TT_STATIC INI=\"PIC\">" : "") + text;
    EXPECT_TRUE(tip.ShowText(markup.c_str(), &at, 0));
    t::Pump();
    if (alignment >= 0) {
      EXPECT_EQ(tip.Tool(0)->statics.size(), 1u);
    }
    RECT c{};
    ::GetClientRect(tip.GetSafeHwnd(), &c);
    *w = c.right;
    *h = c.bottom;
    return t::Snapshot(tip.GetSafeHwnd());
  };
  int w = 0, h = 0;
  const QImage plain = shot(-1, &w, &h);
  ASSERT_FALSE(plain.isNull());
  auto changed = [&](const QImage& with) {
    Box b;
    for (int y = 0; y < std::min(with.height(), plain.height()); ++y)
      for (int x = 0; x < std::min(with.width(), plain.width()); ++x)
        if (t::PixelAt(with, x, y) != t::PixelAt(plain, x, y)) {
          b.left = std::min(b.left, x), b.top = std::min(b.top, y);
          b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
        }
    return b;
  };
  Box boxes[9];
  for (int a = 0; a < 9; ++a) {
    int cw = 0, ch = 0;
    boxes[a] = changed(shot(a, &cw, &ch));
    ASSERT_EQ(cw, w) << "the picture leaves the tip's size alone";
    ASSERT_EQ(ch, h);
    ASSERT_GE(boxes[a].right, boxes[a].left) << "cell " << a << " drew nothing";
  }
  // The picture's place in each cell, 12 x 8 with the start offset (5, 3):
  // counted from the window's client area, the part of the picture that
  // shows sits at the same place within it, so the drawn boxes move as the
  // places do.
  const int pw = 12, ph = 8, sx = 5, sy = 3;
  const POINT place[9] = {{sx, sy},
                          {w / 2 - pw / 2, 0},
                          {w - pw - sx, sy},
                          {0, h / 2 - ph / 2},
                          {w / 2 - pw / 2, h / 2 - ph / 2},
                          {w - pw, h / 2 - ph / 2},
                          {sx, h - ph - sy},
                          {w / 2 - pw / 2, h - ph - sy},
                          {w - pw - sx, h - ph - sy}};
  for (int a = 1; a < 9; ++a) {
    SCOPED_TRACE("cell " + std::to_string(a));
    EXPECT_EQ(boxes[a].left - boxes[0].left, place[a].x - place[0].x);
    EXPECT_EQ(boxes[a].top - boxes[0].top, place[a].y - place[0].y);
    EXPECT_EQ(boxes[a].right - boxes[a].left, boxes[0].right - boxes[0].left) << "the whole picture";
    EXPECT_EQ(boxes[a].bottom - boxes[a].top, boxes[0].bottom - boxes[0].top) << "the whole picture";
  }
  // A number past the nine cells names none: the picture stands at the
  // band's corner, its start offset not taken.
  int cw = 0, ch = 0;
  const Box beyond = changed(shot(9, &cw, &ch));
  ASSERT_GE(beyond.right, beyond.left) << "drawn at the corner";
  EXPECT_EQ(beyond.left - boxes[0].left, -sx);
  EXPECT_EQ(beyond.top - boxes[0].top, -sy);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A text link is drawn in the colour of its state: plain, under the
// pointer, pressed; each state's text shows in its own colour and in no
// other state's.
TEST_F(ToolTipWindowTest, ATextLinkIsDrawnInTheColourOfEachState) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLAIN]\nTT_BR_BGCOLOR=250,250,250\nTT_BR_FGCOLOR=250,250,250\n"
                "[TEXT]\nLNK_ACTIONFLAG=1\nLNK_ACTION=open help\nLNK_PLAIN=220,0,0\nLNK_MOVER=0,200,0\n"
                "LNK_PRESS=0,0,230\n");
  ThroughTheLinkStates("PLAIN", "<TL INI=\"TEXT\">MMMM WWWW</TL>", [](int state, const QImage& shot, const RECT& r) {
    SCOPED_TRACE(state == 1 ? "plain" : state == 2 ? "under the pointer" : "pressed");
    rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "tooltip-shot");
    // Which of the three colours the link's pixels lean to: red, green, blue.
    std::set<int> seen;
    for (int y = r.top; y < r.bottom && y < shot.height(); ++y)
      for (int x = r.left; x < r.right && x < shot.width(); ++x) {
        const COLORREF c = t::PixelAt(shot, x, y);
        const int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int k = 0; k < 3; ++k)
          if (v[k] > 120 && v[(k + 1) % 3] < 90 && v[(k + 2) % 3] < 90) seen.insert(k);
      }
    EXPECT_EQ(seen, std::set<int>{state - 1});
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A tip with two links, a text one and a number one: whichever the pointer
// is over shows hovered, then pressed, and the other stays plain; let go on
// it, it posts its own action, not its neighbour's.
TEST_F(ToolTipWindowTest, OfTwoLinksTheOneUnderThePointerHoversPressesAndActs) {
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
  const POINT at{20, 20};
  ASSERT_TRUE(tip.ShowText("<TL INI=\"TEXT\">first</TL> and <TL INI=\"NUMBER\">second</TL>", &at, 0));
  t::Pump();
  ASSERT_EQ(tip.Tool(0)->links.size(), 2u);
  const WPARAM flags[2] = {1, 4};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the first link" : "the second link");
    const size_t other = 1 - i;
    const RECT r = tip.Tool(0)->links[i].rect;
    ASSERT_GT(r.right, r.left) << "the link was painted";
    const LPARAM on = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto state = [&](size_t k) { return tip.Tool(0)->links[k].state; };
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    ::SendMessage(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, on);
    EXPECT_EQ(state(i), 2) << "moved over";
    EXPECT_EQ(state(other), 1);
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, on);
    EXPECT_EQ(state(i), 3) << "pressed";
    EXPECT_EQ(state(other), 1);
    t::MessageSpy spy(parent_.GetSafeHwnd());
    ::SendMessage(tip.GetSafeHwnd(), WM_LBUTTONUP, 0, on);
    t::Pump();
    const MSG* m = spy.Last(WM_QVTT_LINKACTION);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wParam, flags[i]);
    if (flags[i] == 1) QVToolTipFreeLinkText(m->lParam);
    else EXPECT_EQ(m->lParam, 1234);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The shown tip takes the shape of its body: a plain one its rectangle,
// every pixel of it, a rounded one without its corners.
TEST_F(ToolTipWindowTest, TheShownTipTakesTheShapeOfItsBody) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[SQUARE]\nTT_BR_BGCOLOR=10,200,30\n"
                "[ROUND]\nTT_BR_BGCOLOR=10,200,30\nTT_DWSTYLE=" + std::to_string(QVTT_STYLE_ROUNDED) +
                    "\nTT_ROUNDED=12,12\n");
  const struct Case {
    const char* style;
    bool cornersCut;
  } cases[] = {{"SQUARE", false}, {"ROUND", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CQV_ToolTip tip;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, c.style));
    const POINT at{10, 10};
    ASSERT_TRUE(tip.ShowText("a tip of some width\nand two lines", &at, 0));
    t::Pump();
    RECT w{};
    ::GetWindowRect(tip.GetSafeHwnd(), &w);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(tip.GetSafeHwnd(), shape), ERROR) << "the tip has a shape";
    const int cx = w.right - w.left, cy = w.bottom - w.top;
    EXPECT_TRUE(::PtInRegion(shape, cx / 2, cy / 2));
    for (const POINT corner : {POINT{0, 0}, POINT{cx - 1, 0}, POINT{0, cy - 1}, POINT{cx - 1, cy - 1}})
      EXPECT_EQ(::PtInRegion(shape, corner.x, corner.y) == FALSE, c.cornersCut) << corner.x << "," << corner.y;
    if (!c.cornersCut) {
      RECT box{};
      ::GetRgnBox(shape, &box);
      EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}), std::vector<LONG>({0, 0, cx, cy}));
    }
    ::DeleteObject(shape);
    tip.Hide();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every static picture of a tip is drawn, the last as the first: one in
// the top left cell and one in the bottom right both change their corner.
TEST_F(ToolTipWindowTest, EveryStaticPictureOfATipIsDrawn) {
  std::ifstream in(RX_SOURCE_DIR + "/data/bitmaps/LnkU.bmp", std::ios::binary);
  folder_.Write("bitmaps/LnkU.bmp", std::string(std::istreambuf_iterator<char>(in), {}));
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLAIN]\nTT_BR_BGCOLOR=250,250,250\nTT_BORDERSIZE=1\n"
                "[FIRST]\nTT_STATIC_RECT=0,0,12,8\nTT_STATIC_ALIGNMENT=0\n"
                "[LAST]\nTT_STATIC_RECT=0,0,12,8\nTT_STATIC_ALIGNMENT=8\n");
  const char* text = "a line of text long enough\nfor two pictures\nin two corners\nof its window";
  auto shot = [&](const std::string& statics) {
    CQV_ToolTip tip;
    EXPECT_TRUE(tip.Create(&parent_, 0x1803, "PLAIN"));
    const POINT at{10, 10};
    EXPECT_TRUE(tip.ShowText((statics + text).c_str(), &at, 0));
    t::Pump();
    return t::Snapshot(tip.GetSafeHwnd());
  };
  const QImage plain = shot("");
  const QImage both = shot("</TT_STATIC INI=\"FIRST\"></TT_STATIC INI=\"LAST\">");
  ASSERT_EQ(both.size(), plain.size());
  const int w = plain.width(), h = plain.height();
  auto changedIn = [&](QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (t::PixelAt(both, x, y) != t::PixelAt(plain, x, y)) return true;
    return false;
  };
  EXPECT_TRUE(changedIn(QRect(0, 0, w / 3, h / 3))) << "the first picture, top left";
  EXPECT_TRUE(changedIn(QRect(w - w / 3, h - h / 3, w / 3, h / 3))) << "the last picture, bottom right";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A picture link shows the picture of its state: plain, under the pointer,
// pressed, each its own.
TEST_F(ToolTipWindowTest, APictureLinkShowsThePictureOfEachState) {
  auto solid = [](BYTE r, BYTE g, BYTE b) {
    std::string rows;
    for (int i = 0; i < 16 * 10; ++i) rows += {char(b), char(g), char(r)};
    return guikit_test::Bmp40(16, 10, 24, 0, "", rows);
  };
  folder_.Write("plain.bmp", solid(220, 0, 0));
  folder_.Write("over.bmp", solid(0, 200, 0));
  folder_.Write("press.bmp", solid(0, 0, 230));
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLAIN]\nTT_BR_BGCOLOR=250,250,250\n"
                "[PIC]\nLNK_ACTIONFLAG=1\nLNK_ACTION=open help\nLNK_PLACEMENT=0,0,16,10\n"
                "LNK_DIBPlain=plain.bmp\nLNK_DIBMover=over.bmp\nLNK_DIBPress=press.bmp\n");
  const COLORREF wanted[4] = {0, RGB(220, 0, 0), RGB(0, 200, 0), RGB(0, 0, 230)};
  ThroughTheLinkStates("PLAIN", "see <GL INI=\"PIC\"></GL> here", [&](int state, const QImage& shot, const RECT& r) {
    EXPECT_EQ(t::PixelAt(shot, (r.left + r.right) / 2, (r.top + r.bottom) / 2), wanted[state]) << "state " << state;
  });
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A stretched picture link keeps its caps' magenta transparent and every
// other colour, blue too, as it is: the left cap from the link's left
// edge, the right cap up to its right edge. A margin of 0 is a margin (only
// -1 is none): there is no cap on that side and the stretched middle, drawn
// as it is, magenta too, reaches the link's edge; the link is the text's
// width plus both margins.
TEST_F(ToolTipWindowTest, AStretchedLinksCapsLeaveOnlyMagentaOut) {
  const COLORREF magenta = RGB(255, 0, 255), blue = RGB(0, 0, 255), green = RGB(0, 160, 0);
  auto column = [&](int x) { return x == 0 || x == 15 ? magenta : (x < 4 || x >= 12) ? blue : green; };
  std::string rows;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = column(x);
      rows += {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c))};
    }
  folder_.Write("caps.bmp", guikit_test::Bmp40(16, 10, 24, 0, "", rows));
  const COLORREF paper = RGB(250, 250, 250);
  struct Probe {
    const char* what;
    int x;  // from the link's left edge; negative: from its right edge (-1 the last pixel)
    COLORREF want;
  };
  const struct Case {
    const char* stretch;
    int margins;
    std::vector<Probe> probes;
  } cases[] = {
      {"4,4",
       8,
       {{"left cap, magenta", 0, paper},
        {"left cap, blue", 1, blue},
        {"left cap, last column", 3, blue},
        {"right cap, first column", -4, blue},
        {"right cap, blue", -2, blue},
        {"right cap, magenta", -1, paper}}},
      {"0,4", 4, {{"no left cap: the middle's magenta", 0, magenta}, {"right cap, magenta", -1, paper}}},
      {"4,0", 4, {{"left cap, magenta", 0, paper}, {"no right cap: the middle's magenta", -1, magenta}}},
  };
  int textWidth = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stretch);
    folder_.Write("bitmaps/Default/surface.ini",
                  std::string("[PLAIN]\nTT_BR_BGCOLOR=250,250,250\n"
                              "[CAPS]\nLNK_ACTIONFLAG=0\nLNK_TEXT=go on\nLNK_PLACEMENT=0,0,16,10\nLNK_STRETCH=") +
                      c.stretch + "\nLNK_DIBPlain=caps.bmp\n");
    CQV_ToolTip tip;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, "PLAIN"));
    const POINT at{20, 20};
    ASSERT_TRUE(tip.ShowText("see <GL INI=\"CAPS\"></GL> here", &at, 0));
    t::Pump();
    ASSERT_EQ(tip.Tool(0)->links.size(), 1u);
    const RECT r = tip.Tool(0)->links[0].rect;
    ASSERT_GT(r.right - r.left, 8);
    if (textWidth < 0) textWidth = r.right - r.left - c.margins;
    EXPECT_EQ(r.right - r.left, textWidth + c.margins);
    const QImage shot = t::Snapshot(tip.GetSafeHwnd());
    const int y = r.top + 1;
    for (const Probe& p : c.probes)
      EXPECT_EQ(t::PixelAt(shot, p.x >= 0 ? r.left + p.x : r.right + p.x, y), p.want) << p.what;
  }
}

// A plain tip's window is its whole rectangle; a rounded one loses its
// corners but keeps the middles of its edges.
TEST_F(ToolTipWindowTest, APlainTipsWindowIsItsRectangleAndARoundedOneLosesItsCorners) {
  folder_.Write("bitmaps/Default/surface.ini",
                "[PLAIN]\nTT_BR_BGCOLOR=250,250,250\n[ROUND]\nTT_DWSTYLE=1\nTT_ROUNDED=12,12\n");
  for (const bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "plain");
    CQV_ToolTip tip;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, rounded ? "ROUND" : "PLAIN"));
    const POINT at{20, 20};
    ASSERT_TRUE(tip.ShowText("a tip with some words in it", &at, 0));
    t::Pump();
    const RECT body = tip.LastPlacement().body;
    const int w = body.right, h = body.bottom;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(tip.GetSafeHwnd(), region), 0);
    const struct {
      POINT p;
      bool plain, round;
    } probes[] = {{{0, 0}, true, false},          {{w - 1, 0}, true, false},     {{0, h - 1}, true, false},
                  {{w - 1, h - 1}, true, false},  {{w / 2, 0}, true, true},      {{0, h / 2}, true, true},
                  {{w - 1, h / 2}, true, true},   {{w / 2, h - 1}, true, true},  {{1, 1}, true, false},
                  {{w / 2, h / 2}, true, true}};
    for (const auto& p : probes)
      EXPECT_EQ(::PtInRegion(region, p.p.x, p.p.y) != FALSE, rounded ? p.round : p.plain) << p.p.x << "," << p.p.y;
    ::DeleteObject(region);
  }
}

// A balloon's window is its body and the tail's triangle (from the corner
// to two points on the middle line), nothing beside them.
TEST_F(ToolTipWindowTest, ABalloonsWindowIsItsBodyAndTheTailsTriangle) {
  folder_.Write("bitmaps/Default/surface.ini", "[BALLOON]\nTT_DWSTYLE=2\nTT_BR_BGCOLOR=250,250,250\n");
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "BALLOON"));
  const POINT at{20, 20};
  ASSERT_TRUE(tip.ShowText("a balloon with some words in it", &at, 0));
  t::Pump();
  const QVToolTipPlacement& pl = tip.LastPlacement();
  ASSERT_TRUE(pl.hasTail);
  ASSERT_TRUE(pl.tailTop);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(tip.GetSafeHwnd(), region), 0);
  const POINT a = pl.tail[0], b = pl.tail[1], c = pl.tail[2];
  const int top = pl.body.top;
  ASSERT_GT(b.y, top) << "the tail reaches into the body";
  const struct {
    const char* what;
    POINT p;
    bool in;
  } probes[] = {
      {"inside the triangle", POINT{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}, true},
      {"inside the body", POINT{(pl.body.left + pl.body.right) / 2, (top + pl.body.bottom) / 2}, true},
      {"above the body, left of the tail", POINT{a.x + 1, top - 1}, false},
      {"above the body, right of the tail", POINT{c.x + 4, top / 2}, false},
      {"above the body at its right end", POINT{pl.body.right - 2, 1}, false},
  };
  for (const auto& p : probes)
    EXPECT_EQ(::PtInRegion(region, p.p.x, p.p.y) != FALSE, p.in) << p.what << " " << p.p.x << "," << p.p.y;
  ::DeleteObject(region);
}

// A tip asks its owner's class before it shows, with the reason of a show
// (1); a refusal keeps it hidden.
TEST_F(ToolTipWindowTest, AShowAsksFirstWithItsReasonAndARefusalKeepsTheTipHidden) {
  class Asking : public CQV_ToolTip {
   public:
    std::vector<int> asked;
    BOOL answer = TRUE;
    BOOL CanShow(int why) override {
      asked.push_back(why);
      return answer;
    }
  };
  for (const BOOL answer : {TRUE, FALSE}) {
    SCOPED_TRACE(answer);
    Asking tip;
    tip.answer = answer;
    ASSERT_TRUE(tip.Create(&parent_, 0x1803, nullptr));
    const POINT at{20, 20};
    EXPECT_EQ(tip.ShowText("hello", &at, 0), answer);
    EXPECT_EQ(tip.asked, std::vector<int>{1});
    EXPECT_EQ(::IsWindowVisible(tip.GetSafeHwnd()) != FALSE, answer != FALSE);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The tip's lines are written in the body's text colour, whatever colour
// the context held before.
TEST_F(ToolTipWindowTest, TheLinesAreWrittenInTheBodysTextColour) {
  folder_.Write("bitmaps/Default/surface.ini", "[INK]\nTT_BR_BGCOLOR=250,250,250\nTT_BR_FGCOLOR=200,0,120\n");
  CQV_ToolTip tip;
  ASSERT_TRUE(tip.Create(&parent_, 0x1803, "INK"));
  const POINT at{20, 20};
  ASSERT_TRUE(tip.ShowText("WWWW MMMM\nsecond line", &at, 0));
  t::Pump();
  const QImage shot = t::Snapshot(tip.GetSafeHwnd());
  ASSERT_FALSE(shot.isNull());
  const QRect all(0, 0, shot.width(), shot.height());
  EXPECT_FALSE(t::InkBox(shot, all, RGB(200, 0, 120)).isEmpty()) << "text in the body's colour";
}

}  // namespace
}  // namespace rx
