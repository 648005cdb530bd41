// The templates the FFT processor and its scale options window are made
// from, before the skin and the layout file take the controls over: the
// regions with their rectangles, the texts, which controls start hidden or
// disabled, what each frame holds, and the eight pieces that frame the
// graph two units wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effectui/fftproc/axis_scaling_window.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"

namespace {

using rx::ui::dlg::DialogItem;
using rx::ui::dlg::DialogTemplate;
using D = CDSP9;
using S = CDSP9_ScaleOptions;

// Position and size in dialog template units, not two corners: the right and bottom edges are x +
// cx and y + cy. The tables below fill it by position, in the order x, y, cx, cy.
struct Rect {
  int x, y, cx, cy;
};

// Every control of the template by id; a template that holds an id twice
// fails.
std::map<int, DialogItem> ById(const DialogTemplate& t) {
  std::map<int, DialogItem> items;
  // Ids 0 and -1 are what controls without an id of their own share, so they may repeat and are
  // left out of the map.
  for (const DialogItem& it : t.items)
    if (it.id != 0 && it.id != -1) {
      // On a repeated id emplace keeps the first control and returns false. The check is
      // non-fatal, so the test goes on with that first one.
      EXPECT_TRUE(items.emplace(it.id, it).second) << "id " << it.id << " twice";
    }
  return items;
}

// The template's controls by id, once its caption and size are checked.
std::map<int, DialogItem> ItemsOf(const DialogTemplate& t, const char* caption, short cx, short cy) {
  // EXPECT and not ASSERT: gtest's fatal checks return without a value, which a function that
  // returns the map cannot do.
  EXPECT_EQ(t.caption, caption);
  EXPECT_EQ(t.cx, cx);
  EXPECT_EQ(t.cy, cy);
  return ById(t);
}

// The rectangle a control takes when it is closed: a drop-down list counts
// with its edit field only.
Rect Closed(const DialogItem& it) {
  // A drop-down list's template height includes the opened list. Any combo box is therefore cut to
  // 14 units: one given as 100 high counts as 14, one of 12 stays 12.
  const bool dropDown = it.className == "ComboBox";
  return {it.x, it.y, it.cx, dropDown ? std::min<int>(it.cy, 14) : it.cy};
}

// Shared edges count as inside. The bottom row of the FFT dialog, y 262 and 20 high, ends at 282
// and so just fits a dialog 282 high.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

// Rectangles that only touch do not overlap, as the comparisons are strict: one from y 0 with
// height 19 and one starting at y 19 give 19 < 19, which is false.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// What each frame of a template holds: the frame's id and the ids inside it.
struct Holds {
  int frame;
  std::vector<int> contents;
};

void ExpectFramesHold(const std::map<int, DialogItem>& items, const std::vector<Holds>& frames) {
  for (const Holds& h : frames) {
    SCOPED_TRACE(::testing::Message() << "frame " << h.frame);
    // A failed ASSERT leaves this helper only: the frames after it go unchecked, but the calling
    // test runs on. It also keeps at() below from throwing on a missing id.
    ASSERT_TRUE(items.count(h.frame));
    const DialogItem& f = items.at(h.frame);
    for (int id : h.contents) {
      ASSERT_TRUE(items.count(id)) << id;
      // Contents are measured closed, so the long list of a combo box does not count as sticking
      // out of a low frame such as the 19 units of the preset row.
      const Rect r = Closed(items.at(id));
      EXPECT_TRUE(Inside(r, {f.x, f.y, f.cx, f.cy}))
          << id << " at " << r.x << "," << r.y << " " << r.cx << "x" << r.cy << " outside " << f.x << "," << f.y
          << " " << f.cx << "x" << f.cy;
    }
  }
}

// Compares the big regions with exact rectangles, then the rows of small controls only by the
// coordinate they share and their order from left to right.
TEST(FftProcessorTemplate, TheRegionsLieWhereTheTemplateTableSays) {
  const std::map<int, DialogItem> items = ItemsOf(D::Template(), "FFT Filter Realtime", 525, 282);
  const struct {
    int id;
    const char* text;
    Rect at;
  } regions[] = {
      {D::kFramePresets, "", {0, 0, 525, 19}},
      {D::kFrameGraph, "Filter settings", {3, 21, 372, 239}},
      {D::kFrameStrength, "Strength", {379, 21, 48, 198}},
      {D::kFrameVolume, "Vol.", {430, 21, 48, 198}},
      {D::kFramePeak, "In     Out", {481, 21, 40, 198}},
      {D::kFrameCloner, "Reviv Azovuv", {379, 221, 99, 39}},
      {D::kBypass, "&Bypass", {480, 247, 40, 10}},
      {D::kFrameButtons, "", {0, 262, 525, 20}},
      {D::kFrameBig, "", {0, 19, 525, 243}},
      {D::kGraph, "", {10, 58, 357, 174}},
  };
  for (const auto& r : regions) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(items.count(r.id));
    const DialogItem& it = items.at(r.id);
    EXPECT_EQ(it.text, r.text);
    // Compared as vectors because Rect has no equality operator; a mismatch then prints all four
    // numbers of both sides.
    EXPECT_EQ((std::vector<int>{it.x, it.y, it.cx, it.cy}), (std::vector<int>{r.at.x, r.at.y, r.at.cx, r.at.cy}));
  }
  // The bypass is a push-like check box.
  const DWORD bypass = items.at(D::kBypass).style;
  // The button type is a number in the low style bits, not a set of flags, so it has to be masked
  // out and compared whole. BS_PUSHLIKE is a flag of its own and can be tested alone. A
  // BS_CHECKBOX does not change its check mark by itself when clicked; its owner has to.
  EXPECT_EQ(bypass & BS_TYPEMASK, static_cast<DWORD>(BS_CHECKBOX));
  EXPECT_NE(bypass & BS_PUSHLIKE, 0u);
  // Rows the table gives one coordinate of: the pens at y 35, the separators
  // at y 39 with the tools between them, the legend at y 242 from left to
  // right.
  std::vector<int> pens, tools;
  // Pen and tool ids go up in steps of two, so the last one is the first plus 2 * (count - 1).
  for (int p = 0; p < D::kPens; ++p) pens.push_back(D::kPen1 + 2 * p);
  for (int k = 0; k < D::kTools; ++k) tools.push_back(D::kTool1 + 2 * k);
  // Pins the far end of both id runs, so a changed count or first id shows up here before the
  // positions are looked at.
  EXPECT_EQ(pens.back(), 4934);
  EXPECT_EQ(tools.back(), 4924);
  for (int id : pens) {
    ASSERT_TRUE(items.count(id)) << id;
    EXPECT_EQ(items.at(id).y, 35) << id;
  }
  for (int id : {D::kSeparator1, D::kSeparator2}) {
    ASSERT_TRUE(items.count(id)) << id;
    EXPECT_EQ(items.at(id).y, 39) << id;
  }
  const DialogItem& left = items.at(D::kSeparator1);
  const DialogItem& right = items.at(D::kSeparator2);
  for (int id : tools) {
    ASSERT_TRUE(items.count(id)) << id;
    // A tool may touch a separator but not reach into it: it starts at or after the left one's
    // right edge and ends at or before the right one's left edge.
    EXPECT_GE(items.at(id).x, left.x + left.cx) << id;
    EXPECT_LE(items.at(id).x + items.at(id).cx, right.x) << id;
  }
  const struct {
    int id;
    const char* text;
  } legend[] = {{4915, "---"}, {777, "Filter"}, {771, "---"}, {772, "Edited"}, {773, "---"}, {774, "Original"}};
  // Holds the right edge of the entry before. The legend table must therefore stay in screen
  // order, which is not the order of the ids; the first entry only has to start at 0 or later.
  int lastRight = 0;
  for (const auto& l : legend) {
    SCOPED_TRACE(l.id);
    ASSERT_TRUE(items.count(l.id));
    const DialogItem& it = items.at(l.id);
    EXPECT_EQ(it.y, 242);
    EXPECT_EQ(it.text, l.text);
    EXPECT_EQ(it.className, "Static");
    EXPECT_GE(it.x, lastRight) << "after the one before it";
    lastRight = it.x + it.cx;
  }
}

// Checks class and caption of the listed controls, then the start state of every control that has
// an id, so a new control that starts hidden or disabled must be entered in one of the two sets.
TEST(FftProcessorTemplate, EachControlCarriesItsTextAndTheListedOnesStartHidden) {
  const DialogTemplate t = D::Template();
  const std::map<int, DialogItem> items = ById(t);
  const struct {
    int id;
    const char* cls;
    const char* text;
  } texts[] = {
      {D::kPresetLabel, "Static", "Preset:"},   {D::kDbLabel, "Static", "dB"},
      {D::kPercentLabel, "Static", "%"},        {D::kSave, "Button", "&Save"},
      {D::kLoad, "Button", "&Load"},            {D::kErase, "Button", "Erase"},
      {D::kResetPeak, "Button", "R&eset"},      {D::kSourceFile, "Button", "File"},
      {D::kSourceInput, "Button", "FX Input"},  {D::kPlayStop, "Button", "&Play/Stop"},
      {IDOK, "Button", "OK"},                   {IDCANCEL, "Button", "&Cancel"},
      {D::kHelp, "Button", "Help"},             {D::kLearn, "Button", "Le&arn"},
      {D::kPlaySolo, "Button", "Play solo"},    {D::kCreateCopy, "Button", "Create copy"},
      {D::kScaleOptions, "Button", "Scaling& options"}, {D::kReset, "Button", "Rese&t"},
      {D::kPresetList, "ComboBox", ""},         {D::kFilterModeList, "ComboBox", ""},
      {D::kLevelEdit, "Edit", ""},              {D::kCloneEdit, "Edit", ""},
      {D::kLevelFader, "msctls_trackbar32", ""}, {D::kCloneFader, "msctls_trackbar32", ""},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(items.count(c.id));
    EXPECT_EQ(items.at(c.id).className, c.cls);
    EXPECT_EQ(items.at(c.id).text, c.text);
  }
  // Unlike the bypass, this one is an automatic check box, which toggles its own mark on a click.
  EXPECT_EQ(items.at(D::kCreateCopy).style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX)) << "a check box";
  // Hidden: the big frame, Play solo and Create copy; hidden and disabled:
  // the bypass, both separators and the five tools. Everything else shows,
  // enabled.
  const std::set<int> hidden = {D::kFrameBig, D::kPlaySolo, D::kCreateCopy};
  // Being in this set means hidden as well as disabled, so its ids are not repeated in the other
  // set.
  std::set<int> disabled = {D::kBypass, D::kSeparator1, D::kSeparator2};
  for (int k = 0; k < D::kTools; ++k) disabled.insert(D::kTool1 + 2 * k);
  for (const auto& [id, it] : items) {
    SCOPED_TRACE(id);
    const bool shown = (it.style & WS_VISIBLE) != 0, enabled = (it.style & WS_DISABLED) == 0;
    // Play solo, in the hidden set only, must be invisible yet enabled; the bypass, in the
    // disabled set, must be neither visible nor enabled; an id in neither set must be both.
    EXPECT_EQ(shown, !hidden.count(id) && !disabled.count(id));
    EXPECT_EQ(enabled, !disabled.count(id));
  }
  // The loop above walks the template's controls, so a listed id that the template lacks would go
  // unnoticed there. These two loops catch it.
  for (int id : hidden) EXPECT_TRUE(items.count(id)) << id;
  for (int id : disabled) EXPECT_TRUE(items.count(id)) << id;
}

TEST(FftProcessorTemplate, EachFrameHoldsItsControls) {
  const std::map<int, DialogItem> items = ById(D::Template());
  std::vector<int> graphRegion;
  for (int p = 0; p < D::kPens; ++p) graphRegion.push_back(D::kPen1 + 2 * p);
  for (int k = 0; k < D::kTools; ++k) graphRegion.push_back(D::kTool1 + 2 * k);
  // A braced list in a range-for needs one element type; int{} makes the named ids agree with the
  // plain numbers beside them.
  for (int id : {int{D::kSeparator1}, int{D::kSeparator2}, int{D::kScaleOptions}, int{D::kGraph}, int{D::kReset},
                 4915, 777, 771, 772, 773, 774})
    graphRegion.push_back(id);
  // Counts through the border ids, so they have to stay consecutive: an id in this range without a
  // control fails in ExpectFramesHold.
  for (int id = D::kBorderTop; id <= D::kBorderBottomLeft; ++id) graphRegion.push_back(id);
  ExpectFramesHold(items, {
                              {D::kFramePresets, {D::kPresetLabel, D::kPresetList, D::kSave, D::kLoad, D::kErase}},
                              {D::kFrameGraph, graphRegion},
                              {D::kFrameStrength, {D::kCloneFader, D::kCloneEdit, D::kPercentLabel}},
                              {D::kFrameVolume, {D::kLevelFader, D::kLevelEdit, D::kDbLabel}},
                              {D::kFramePeak, {D::kMeter, D::kResetPeak}},
                              {D::kFrameCloner, {D::kLearn, D::kSourceFile, D::kSourceInput}},
                              {D::kFrameButtons, {D::kPlayStop, D::kPlaySolo, D::kCreateCopy, IDOK, IDCANCEL, D::kHelp}},
                          });
  // The frames of the columns and the dialog's rows keep inside the dialog
  // and apart from each other.
  const int frames[] = {D::kFramePresets, D::kFrameGraph, D::kFrameStrength, D::kFrameVolume,
                        D::kFramePeak, D::kFrameCloner, D::kFrameButtons};
  // The big frame is left out of this list because it spans y 19 to 262 and so lies over the
  // column frames by design.
  for (int a : frames) {
    const DialogItem& fa = items.at(a);
    EXPECT_TRUE(Inside({fa.x, fa.y, fa.cx, fa.cy}, {0, 0, 525, 282})) << a;
    for (int b : frames) {
      const DialogItem& fb = items.at(b);
      // Takes each pair once and never compares a frame with itself.
      if (a < b) {
        EXPECT_FALSE(Overlap({fa.x, fa.y, fa.cx, fa.cy}, {fb.x, fb.y, fb.cx, fb.cy})) << a << " " << b;
      }
    }
  }
}

// The pieces make a ring two units wide around the graph, the corners 4 x 4
// in the ring's corners, the edges as long as the graph's sides.
TEST(FftProcessorTemplate, EightPiecesFrameTheGraphTwoUnitsWide) {
  const std::map<int, DialogItem> items = ById(D::Template());
  ASSERT_TRUE(items.count(D::kGraph));
  const DialogItem& g = items.at(D::kGraph);
  // The outer edges of the ring. With the graph at 10, 58 and 357 x 174 in size they are left 8,
  // top 56, right 369 and bottom 234. The top left corner piece then covers 8..12 by 56..60, two
  // units into the graph each way, which is why the pieces must lie in front of it.
  const int left = g.x - 2, top = g.y - 2, right = g.x + g.cx + 2, bottom = g.y + g.cy + 2;
  const struct {
    int id;
    Rect want;
  } pieces[] = {
      {D::kBorderTopLeft, {left, top, 4, 4}},
      {D::kBorderTop, {g.x, top, g.cx, 2}},
      {D::kBorderTopRight, {right - 4, top, 4, 4}},
      {D::kBorderLeft, {left, g.y, 2, g.cy}},
      {D::kBorderRight, {g.x + g.cx, g.y, 2, g.cy}},
      {D::kBorderBottomLeft, {left, bottom - 4, 4, 4}},
      {D::kBorderBottom, {g.x, g.y + g.cy, g.cx, 2}},
      {D::kBorderBottomRight, {right - 4, bottom - 4, 4, 4}},
  };
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.id);
    ASSERT_TRUE(items.count(p.id));
    const DialogItem& it = items.at(p.id);
    EXPECT_EQ(it.className, "Static");
    EXPECT_EQ((std::vector<int>{it.x, it.y, it.cx, it.cy}),
              (std::vector<int>{p.want.x, p.want.y, p.want.cx, p.want.cy}));
  }
  // In front of the graph: the template lists them before it.
  auto order = [&](int id) {
    const DialogTemplate t = D::Template();
    // Gives the control's place in the template. A missing id gives -1, which is lower than any
    // real place and would pass the comparison below, so it is the loop above that asserts the
    // pieces exist.
    for (size_t i = 0; i < t.items.size(); ++i)
      if (t.items[i].id == id) return static_cast<int>(i);
    return -1;
  };
  for (int id = D::kBorderTop; id <= D::kBorderBottomLeft; ++id) EXPECT_LT(order(id), order(D::kGraph)) << id;
}

TEST(ScaleOptionsTemplate, EveryControlOfTheTableWithItsKindAndCaption) {
  const std::map<int, DialogItem> items = ItemsOf(S::Template(), "Scaling options", 172, 207);
  // kChoice and kToggle are both checkable buttons; they differ in that a toggle is drawn like a
  // push button.
  enum Kind { kStatic, kChoice, kToggle, kFrame, kEdit };
  const struct {
    int id;
    Kind kind;
    const char* text;
  } rows[] = {
      {4479, kStatic, "View dB:"},     {S::kLevelLog, kChoice, "log."},     {S::kLevelLinear, kChoice, "lin."},
      {4480, kStatic, "Freq.:"},       {S::kFreqLinear, kChoice, "lin."},   {S::kFreqLog, kChoice, "log."},
      {768, kStatic, "Freq. log.:"},   {S::kHz, kChoice, "Hz"},             {S::kNotes, kChoice, "Notes"},
      {770, kStatic, "Display:"},      {S::kCurvesMode, kChoice, "Curves"}, {S::kBarsMode, kChoice, "Bars"},
      {771, kStatic, "Increase filter curve size:"},
      {S::kZoom1, kToggle, "None"},    {S::kZoom5, kToggle, "5:1"},         {S::kZoom10, kToggle, "10:1"},
      {S::kZoom20, kToggle, "20:1"},
      {4944, kFrame, "Value display"}, {4945, kFrame, "Frequency display"}, {4947, kFrame, "Curve display"},
      {4483, kStatic, "Value range:"}, {4481, kStatic, "Min:"},             {4484, kStatic, "dB"},
      {S::kMinEdit, kEdit, ""},        {4482, kStatic, "Max:"},             {4485, kStatic, "dB"},
      {S::kMaxEdit, kEdit, ""},
  };
  // Together with the lookup of each row this makes the two sets of ids equal. Controls with id 0
  // or -1 are not counted, since ById drops them.
  EXPECT_EQ(items.size(), std::size(rows)) << "the table's controls and no more";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(items.count(r.id));
    const DialogItem& it = items.at(r.id);
    EXPECT_EQ(it.text, r.text);
    EXPECT_NE(it.style & WS_VISIBLE, 0u);
    // Only meaningful for the Button class, so only the button cases below read it; other classes
    // use the same low bits for their own styles.
    const DWORD type = it.style & BS_TYPEMASK;
    switch (r.kind) {
      case kStatic: EXPECT_EQ(it.className, "Static"); break;
      case kEdit: EXPECT_EQ(it.className, "Edit"); break;
      case kFrame:
        EXPECT_EQ(it.className, "Button");
        EXPECT_EQ(type, static_cast<DWORD>(BS_GROUPBOX));
        break;
      case kChoice:
      case kToggle:
        EXPECT_EQ(it.className, "Button");
        // Rules out the two types that cannot be checked instead of naming one, so radio buttons
        // and check boxes both pass. BS_PUSHBUTTON is 0, so a button with no type set fails too.
        EXPECT_NE(type, static_cast<DWORD>(BS_GROUPBOX));
        EXPECT_NE(type, static_cast<DWORD>(BS_PUSHBUTTON));
        EXPECT_EQ((it.style & BS_PUSHLIKE) != 0, r.kind == kToggle);
        break;
    }
  }
}

TEST(ScaleOptionsTemplate, EachFrameHoldsItsRowsAndNothingOverlaps) {
  const std::map<int, DialogItem> items = ById(S::Template());
  ExpectFramesHold(items, {
                              {4944, {4479, S::kLevelLog, S::kLevelLinear, 4483, 4481, S::kMinEdit, 4484, 4482,
                                      S::kMaxEdit, 4485}},
                              {4945, {4480, S::kFreqLinear, S::kFreqLog, 768, S::kHz, S::kNotes}},
                              {4947, {770, S::kCurvesMode, S::kBarsMode, 771, S::kZoom1, S::kZoom5, S::kZoom10,
                                      S::kZoom20}},
                          });
  for (const auto& [a, ia] : items) {
    // The class has to be tested along with the type bits: a static control with SS_BLACKFRAME has
    // the same low bits, 7, as a group box.
    const bool frameA = (ia.style & BS_TYPEMASK) == BS_GROUPBOX && ia.className == "Button";
    EXPECT_TRUE(Inside(Closed(ia), {0, 0, 172, 207})) << a;
    for (const auto& [b, ib] : items) {
      const bool frameB = (ib.style & BS_TYPEMASK) == BS_GROUPBOX && ib.className == "Button";
      // Frames are compared with frames and controls with controls. A frame and a control inside
      // it overlap of necessity, so mixed pairs are skipped.
      if (a < b && frameA == frameB) {
        EXPECT_FALSE(Overlap(Closed(ia), Closed(ib))) << a << " and " << b;
      }
    }
  }
  // Each row reads from left to right: its caption, then its choices in the
  // order of the table; the four magnifications alike in size.
  const std::vector<std::vector<int>> lines = {
      {4479, S::kLevelLog, S::kLevelLinear}, {4481, S::kMinEdit, 4484, 4482, S::kMaxEdit, 4485},
      {4480, S::kFreqLinear, S::kFreqLog},   {768, S::kHz, S::kNotes},
      {770, S::kCurvesMode, S::kBarsMode},   {S::kZoom1, S::kZoom5, S::kZoom10, S::kZoom20},
  };
  for (const std::vector<int>& line : lines) {
    SCOPED_TRACE(line.front());
    // Starts at the second entry, as each control is compared with its left neighbour; the lists
    // above must therefore be in screen order.
    for (size_t i = 1; i < line.size(); ++i) {
      const DialogItem& before = items.at(line[i - 1]);
      const DialogItem& it = items.at(line[i]);
      EXPECT_GE(it.x, before.x + before.cx) << line[i];
      // On one line: the vertical middles at most a unit apart.
      EXPECT_LE(std::abs((2 * it.y + it.cy) - (2 * before.y + before.cy)), 2) << line[i];
    }
  }
  // The first magnification is the measure for the other three. Their tops and heights must match
  // it exactly, which is stricter than the one unit allowed above.
  const DialogItem& none = items.at(S::kZoom1);
  for (int id : {S::kZoom5, S::kZoom10, S::kZoom20}) {
    EXPECT_EQ(items.at(id).cx, none.cx) << id;
    EXPECT_EQ(items.at(id).cy, none.cy) << id;
    EXPECT_EQ(items.at(id).y, none.y) << id;
  }
}

}  // namespace
