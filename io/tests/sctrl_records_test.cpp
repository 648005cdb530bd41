// The skin-control records: which kinds can be allocated, re-typing a
// slider, the depth-first lookup, labels cut to their buffer and the tree
// taken apart again.
#include <gtest/gtest.h>

#include <string>

#include "io/sctrl/copy_string.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {
namespace {

// Owns the root window of a test. It is allocated and then initialised, the order each record
// needs, and destroyed at the end of the scope, so a test destroys a control itself only when that
// is what it checks.
struct WindowOwner {
  WindowOwner() {
    window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window, SCTRL_WINDOW, 0, 0, 400, 300);
  }
  ~WindowOwner() { SctrlDestroyControl(window); }
  SctrlWindow* window;
};

TEST(SctrlRecords, OnlyTheAllocatableKindsAreMade) {
  struct Case {
    int kind;
    bool made;
  };
  const Case cases[] = {{0, true},    {1, true},    {10, false},  {11, true},  {12, true},   {13, true},
                        {20, true},   {30, true},   {35, true},   {36, true},  {40, true},   {41, true},
                        {50, true},   {100, true},  {101, false}, {102, false}, {103, false}, {1000, false},
                        {1001, true}, {-1, false},  {999, false}};
  for (const Case& c : cases) {
    SctrlControl* control = SctrlAllocControl(c.kind);
    EXPECT_EQ(control != nullptr, c.made) << "kind " << c.kind;
    if (control) {
      // The kind is already set by the allocation; the initialisation that follows is given the
      // same one.
      EXPECT_EQ(control->sc_kind, c.kind);
      SctrlInitControl(control, c.kind, 0, 0, 1, 1);
      SctrlDestroyControl(control);
    }
  }
}

TEST(SctrlRecords, ControlsAreCreatedInsideTheirParentWithDefaults) {
  WindowOwner owner;
  SctrlControl* group = SctrlCreateControl(owner.window, SCTRL_GROUP, 10, 20, 100, 100);
  SctrlControl* fader = SctrlCreateControl(group, SCTRL_FADER, 5, 6, 20, 120);
  ASSERT_NE(fader, nullptr);
  // Positions are given relative to the parent but kept relative to the window: 10 + 5 = 15 and 20
  // + 6 = 26, and the size of 20 x 120 then gives 35 and 146.
  EXPECT_EQ(fader->sc_rect.left, 15);
  EXPECT_EQ(fader->sc_rect.top, 26);
  EXPECT_EQ(fader->sc_rect.right, 35);
  EXPECT_EQ(fader->sc_rect.bottom, 146);
  EXPECT_EQ(fader->sc_window, owner.window);
  EXPECT_EQ(fader->sc_parent, group);
  EXPECT_EQ(fader->sc_track, kSctrlNoTrack);
  EXPECT_EQ(fader->sc_state, 3u);
  EXPECT_STREQ(fader->sc_format, "%.2f");
  EXPECT_TRUE(fader->sc_style & SCTRL_STYLE_SMALL_FONT);
  SctrlSlider* s = SctrlAsSlider(fader);
  EXPECT_DOUBLE_EQ(s->sc_default, 1.0);
  EXPECT_EQ(s->sc_geom[1], 10);
  EXPECT_EQ(s->sc_draw_mode, 5);
  EXPECT_EQ(static_cast<SctrlGroup*>(group)->sc_child_count, 1);
  // Once the strips are built new sliders draw the background behind them.
  owner.window->sw_options |= SCTRL_OPT_STRIPS_BUILT | SCTRL_OPT_MIXER_SKIN;
  SctrlControl* knob = SctrlCreateControl(group, SCTRL_KNOB, 0, 0, 32, 32);
  SctrlControl* button = SctrlCreateControl(group, SCTRL_BUTTON, 0, 0, 32, 32);
  EXPECT_EQ(knob->sc_draw_mode, 4);
  EXPECT_TRUE(button->sc_style & SCTRL_STYLE_FULL_REPAINT);
  EXPECT_EQ(SctrlCreateControl(fader, SCTRL_STATIC, 0, 0, 1, 1), nullptr) << "a leaf holds no children";
}

// Not called in these tests; its address stands for a handler that must survive the change of
// kind.
void Changed(SctrlControl*, ProjektInfo*, int, int, float) {}

TEST(SctrlRecords, AKnobTurnedIntoAFaderKeepsWhatItWasGiven) {
  WindowOwner owner;
  SctrlControl* knob = SctrlCreateControl(owner.window, SCTRL_KNOB, 0, 0, 32, 32);
  SctrlSlider* s = SctrlAsSlider(knob);
  s->sc_value = 0.37;
  s->sc_slider_style |= SCTRL_SLIDER_VALUE_BOX;
  SctrlSetId(knob, 201, 3, 1);
  knob->sc_on_change = Changed;
  // A made-up address that is compared but not followed. It is cleared at the end of the knob's
  // checks, before the owner destroys the tree.
  auto* fakePicture = reinterpret_cast<SctrlPicture*>(0x1234);
  knob->sc_picture[1] = fakePicture;
  SctrlChangeSliderKind(knob, SCTRL_FADER);
  EXPECT_EQ(knob->sc_kind, SCTRL_FADER);
  EXPECT_DOUBLE_EQ(s->sc_value, 0.37);
  // A slider created as a fader starts with a default of 1.0, so 0.0 shows that re-typing does not
  // run the fader's full set-up.
  EXPECT_DOUBLE_EQ(s->sc_default, 0.0) << "the default stays the knob's";
  EXPECT_EQ(knob->sc_picture[1], fakePicture);
  EXPECT_EQ(knob->sc_id, 201);
  EXPECT_EQ(knob->sc_track, 3);
  EXPECT_EQ(knob->sc_column, 1);
  EXPECT_EQ(knob->sc_on_change, &Changed);
  EXPECT_EQ(s->sc_geom[0], 1);
  EXPECT_EQ(s->sc_geom[1], 10);
  EXPECT_EQ(s->sc_geom[2], 30);
  // The bits that shape a knob or a horizontal fader go, while the value box set by the test
  // stays.
  EXPECT_EQ(s->sc_slider_style & (SCTRL_SLIDER_KNOB_CIRCLE | SCTRL_SLIDER_HFADER_VERTICAL), 0u);
  EXPECT_TRUE(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX);
  EXPECT_TRUE(knob->sc_state & SCTRL_STATE_KIND_CHANGED);
  EXPECT_EQ(knob->sc_parent, owner.window) << "still in its parent's list";
  knob->sc_picture[1] = nullptr;

  // A button, or a change to the same kind, stays as it is.
  SctrlControl* button = SctrlCreateControl(owner.window, SCTRL_BUTTON, 0, 0, 8, 8);
  SctrlChangeSliderKind(button, SCTRL_FADER);
  EXPECT_EQ(button->sc_kind, SCTRL_BUTTON);
  // The change to the same kind must not set the record up again: the value is still 0.37, and the
  // mark of the first change is still there.
  SctrlChangeSliderKind(knob, SCTRL_FADER);
  EXPECT_EQ(knob->sc_state & SCTRL_STATE_KIND_CHANGED, SCTRL_STATE_KIND_CHANGED);
  EXPECT_DOUBLE_EQ(s->sc_value, 0.37);
}

TEST(SctrlRecords, LookupWalksDepthFirstAndNeverReturnsAGroupForAnyId) {
  WindowOwner owner;
  SctrlControl* group = SctrlCreateControl(owner.window, SCTRL_GROUP, 0, 0, 100, 100);
  SctrlSetId(group, 700, kSctrlNoTrack, 0);
  SctrlControl* first = SctrlCreateControl(group, SCTRL_BUTTON, 0, 0, 8, 8);
  SctrlSetId(first, 301, 2, 0);
  SctrlControl* second = SctrlCreateControl(group, SCTRL_FADER, 0, 0, 8, 8);
  SctrlSetId(second, 200, 2, 0);
  SctrlControl* third = SctrlCreateControl(owner.window, SCTRL_FADER, 0, 0, 8, 8);
  SctrlSetId(third, 200, 5, 1);
  struct Case {
    int id, track, column;
    SctrlControl* expected;
  };
  // A -1 matches anything in its place. An open id skips the group, although the walk meets it
  // first, and gives the button inside; asking for 700 does give the group. Id 200 exists twice:
  // the one in the group comes first, and track 5 or column 1 picks the other.
  const Case cases[] = {{-1, -1, -1, first}, {700, -1, -1, group}, {200, -1, -1, second}, {200, 5, -1, third},
                        {200, -1, 1, third}, {200, 4, -1, nullptr}, {999, -1, -1, nullptr}};
  for (const Case& c : cases)
    EXPECT_EQ(SctrlFindControl(owner.window, c.id, c.track, c.column), c.expected)
        << c.id << "/" << c.track << "/" << c.column;
  static_cast<SctrlButton*>(first)->sc_variant = 2;
  EXPECT_EQ(SctrlFindButtonState(owner.window, 301, 2, 0), 2);
  // Id 200 on this track is a fader, which has no button state, so the answer is 0.
  EXPECT_EQ(SctrlFindButtonState(owner.window, 200, 2, 0), 0);
  third->sc_link = 73000;
  EXPECT_EQ(SctrlFindLinked(owner.window, 73000), third);
  owner.window->sw_options |= SCTRL_OPT_DESTROYING;
  EXPECT_EQ(SctrlFindControl(owner.window, -1, -1, -1), nullptr) << "nothing is found while the window goes";
  // Taken back before the owner destroys the window, so that its destruction starts from the
  // ordinary state.
  owner.window->sw_options &= ~SCTRL_OPT_DESTROYING;
}

TEST(SctrlRecords, TextsAreCutToTheirBuffers) {
  WindowOwner owner;
  SctrlControl* c = SctrlCreateControl(owner.window, SCTRL_STATIC, 0, 0, 8, 8);
  const std::string sixty(60, 'x');
  SctrlSetText(c, sixty.c_str(), 3, -1);
  // Sixty characters are cut to 49, with the terminator after them.
  EXPECT_EQ(std::string(c->sc_text), std::string(49, 'x'));
  EXPECT_EQ(c->sc_text_dx, 3);
  EXPECT_EQ(c->sc_text_dy, 0);
  // The comparison is made after the cut. Otherwise a text too long for the buffer would count as
  // changed on each update.
  EXPECT_FALSE(SctrlUpdateText(c, sixty.c_str(), -1)) << "the same 49 characters";
  // The last argument limits the characters taken, here 3 of 6; -1 sets no limit beyond the
  // buffer.
  EXPECT_TRUE(SctrlUpdateText(c, "abcdef", 3));
  EXPECT_STREQ(c->sc_text, "abc");

  struct Case {
    const char* source;
    int n;
    const char* expected;
  };
  // The count includes the terminator, so 3 leaves room for two characters and 1 for none. A null
  // source leaves the buffer as it was.
  const Case cases[] = {{"hello", 1, ""}, {"hello", 3, "he"}, {"hi", 10, "hi"}, {nullptr, 4, "untouched"}};
  for (const Case& k : cases) {
    char buffer[16] = "untouched";
    CopyStringN(buffer, k.source, k.n);
    EXPECT_STREQ(buffer, k.expected) << k.n;
  }
  char buffer[4] = "abc";
  CopyStringN(buffer, "zz", 0);
  EXPECT_STREQ(buffer, "abc") << "no room, nothing written";
}

TEST(SctrlRecords, DestroyingForgetsTheControlAndTakesItsSelectionAlong) {
  WindowOwner owner;
  SctrlControl* group = SctrlCreateControl(owner.window, SCTRL_GROUP, 0, 0, 100, 100);
  SctrlControl* a = SctrlCreateControl(group, SCTRL_FADER, 0, 0, 8, 8);
  SctrlControl* b = SctrlCreateControl(owner.window, SCTRL_BUTTON, 0, 0, 8, 8);
  a->sc_style |= SCTRL_STYLE_SELECTED;
  // The selection is set by hand, so the window's count must be raised along with the style bit
  // for the two to agree.
  owner.window->sw_selected_count = 1;
  owner.window->sw_focus = a;
  owner.window->sw_hot = b;
  // Destroying the group also destroys the fader inside it, so the selected count falls to 0 and
  // the focus is cleared. The pointers group and a are dead from here on.
  SctrlDestroyControl(group);
  EXPECT_EQ(owner.window->sw_selected_count, 0);
  EXPECT_EQ(owner.window->sw_focus, nullptr);
  EXPECT_EQ(owner.window->sc_children->first, b);
  EXPECT_EQ(owner.window->sc_child_count, 1);
  // Removing the last child must clear both ends of the list as well as the hot control.
  SctrlDestroyControl(b);
  EXPECT_EQ(owner.window->sw_hot, nullptr);
  EXPECT_EQ(owner.window->sc_children->first, nullptr);
  EXPECT_EQ(owner.window->sc_children->last, nullptr);
}

}  // namespace
}  // namespace rx
