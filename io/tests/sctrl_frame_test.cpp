// The skinned frame window driven by real input of the window layer: a
// fader dragged with the mouse, a second press on another fader within
// and after the double-click time, the key sequence of the designer within
// and after its 1.5 s, Home toggling a fader, the in-place edit refusing a
// value outside the range, and a caption kept on the desktop.
#include <gtest/gtest.h>

#include <string>

#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/tests/sctrl_test_util.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

using namespace sctrltest;
using namespace ui::testing;

class SctrlFrameTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder_ = MakeTempFolder("sctrl-frame");
    WriteFile(folder_ / "back.bmp", SolidBmp24(200, 160, 0x303840));
    WriteFile(folder_ / "body.bmp", SolidBmp24(20, 130, 0x202020));
    WriteFile(folder_ / "thumb.bmp", SolidBmp24(18, 30, 0xE0E0E0));
    InitSctrl(folder_.string().c_str());
    window_ = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window_, SCTRL_WINDOW, 0, 0, 200, 160);
    window_->sw_pos[0] = 50;
    window_->sw_pos[1] = 60;
    RegisterSctrlWindow(&entry_, 7, window_);
    SctrlInitPictureList(&entry_.pictures, folder_.string().c_str());
    window_->sw_pictures = &entry_.pictures;
    SctrlLoadPicture(window_, 0, "back.bmp");
    fader_ = SctrlAsSlider(SctrlCreateControl(window_, SCTRL_FADER, 10, 10, 20, 130));
    SctrlLoadPictures(fader_, "body.bmp", "thumb.bmp", nullptr);
    SctrlSetValueBox(fader_, 0, 142, 30, RGB(255, 255, 255));
    fader_->sc_value = 0.5;  // thumb from y 60 to 90
    frame_ = CreateSctrlFrame(window_, false, false, "sctrl", nullptr);
    ASSERT_NE(frame_, nullptr);
    ShowWindow(frame_, SW_SHOW);
    SetFocus(frame_);
    Pump();
  }
  void TearDown() override {
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterSctrlWindow(&entry_);
    SctrlDestroyControl(window_);
    SctrlFreePictureList(&entry_.pictures);
    ExitSctrl();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    WindowTest::TearDown();
  }
  std::filesystem::path folder_;
  SctrlWindowEntry entry_;
  SctrlWindow* window_ = nullptr;
  SctrlSlider* fader_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(SctrlFrameTest, TheFramePaintsItsSkinAndAFaderFollowsTheMouse) {
  QImage shot = Snapshot(frame_);
  SaveSnapshot(shot, "sctrl-frame");
  EXPECT_EQ(PixelAt(shot, 100, 100), RGB(0x30, 0x38, 0x40)) << "the window background";
  EXPECT_EQ(PixelAt(shot, 12, 20), RGB(0x20, 0x20, 0x20)) << "the fader body";
  EXPECT_EQ(PixelAt(shot, 15, 70), RGB(0xE0, 0xE0, 0xE0)) << "the thumb at 0.5";
  EXPECT_EQ(PixelAt(shot, 35, 20), RGB(0x30, 0x38, 0x40)) << "the copied block beside the body shows the window";
  Drag(frame_, POINT{20, 70}, POINT{20, 50}, 4);
  EXPECT_NEAR(fader_->sc_value, 0.7, 1e-9);
  Pump();
  shot = Snapshot(frame_);
  EXPECT_EQ(PixelAt(shot, 15, 45), RGB(0xE0, 0xE0, 0xE0)) << "the thumb moved up with the value";
  EXPECT_EQ(PixelAt(shot, 15, 85), RGB(0x20, 0x20, 0x20));
  SaveSnapshot(shot, "sctrl-frame-moved");
}

TEST_F(SctrlFrameTest, APressAfterARestartIsNoDoubleClick) {
  Click(frame_, POINT{20, 70});
  fader_->sc_value = 0.5;
  // The library starts again and the clock stands where it stood: the next
  // press is a press of its own, which does not toggle the fader home.
  InitSctrl(folder_.string().c_str());
  ResetEnvironment();
  SetFocus(frame_);
  Click(frame_, POINT{20, 70});
  EXPECT_DOUBLE_EQ(fader_->sc_value, 0.5);
  Advance(100);
  Click(frame_, POINT{20, 70});
  EXPECT_DOUBLE_EQ(fader_->sc_value, 1.0) << "a real double click still toggles";
}

// The window's double click is a matter of time alone: a Shift-click on a
// second fader 30 pixels from the first one, sooner than the double-click
// time after the click on the first, is a double click (the pair, now
// selected, toggles from the default to its saved value 0); at the
// double-click time or later it is a press that only joins the selection.
TEST_F(SctrlFrameTest, ASecondPressOnAnotherFaderIsADoubleClickOnlyWithinTheTime) {
  SctrlSlider* second = SctrlAsSlider(SctrlCreateControl(window_, SCTRL_FADER, 40, 10, 20, 130));
  ASSERT_NE(second, nullptr);
  SctrlLoadPictures(second, "body.bmp", "thumb.bmp", nullptr);
  struct Case {
    DWORD gap;
    double after;  // both faders' value afterwards
  };
  for (const Case c : {Case{270, 0.0}, Case{499, 0.0}, Case{500, 1.0}, Case{700, 1.0}}) {
    SCOPED_TRACE(c.gap);
    SctrlSelectControl(window_, nullptr, 0);
    fader_->sc_value = second->sc_value = 1.0;  // at the default: thumbs from y 10 to 40
    fader_->sc_toggle_value = second->sc_toggle_value = 0.0;
    Advance(2000);
    Click(frame_, POINT{20, 25});
    Advance(c.gap);
    Click(frame_, POINT{50, 25}, kLeft, kShift);
    EXPECT_DOUBLE_EQ(fader_->sc_value, c.after);
    EXPECT_DOUBLE_EQ(second->sc_value, c.after);
    EXPECT_TRUE(fader_->sc_style & SCTRL_STYLE_SELECTED);
    EXPECT_TRUE(second->sc_style & SCTRL_STYLE_SELECTED);
  }
}

TEST_F(SctrlFrameTest, CtrlTwiceThenMWithinTheWindowTogglesTheDesigner) {
  struct Case {
    DWORD pause;
    bool toggles;
  };
  for (const Case c : {Case{100, true}, Case{1600, false}}) {
    window_->sw_mode &= ~0x20u;
    for (int tap = 0; tap < 2; ++tap) {  // a real tap: the key comes up a little later
      KeyDown(VK_CONTROL);
      Advance(30);
      KeyUp(VK_CONTROL);
      Advance(30);
    }
    Advance(c.pause);
    Key('M');
    EXPECT_EQ((window_->sw_mode & 0x20) != 0, c.toggles) << c.pause;
    Advance(2000);
  }
}

// The other way in: Shift, Ctrl and Alt each pressed and let go in turn,
// then M. A pause past the 1.5 s or another key between them does nothing.
TEST_F(SctrlFrameTest, ShiftCtrlAltThenMTogglesTheDesigner) {
  struct Case {
    const char* what;
    DWORD pause;
    bool extraKey;
    bool toggles;
  };
  const Case cases[] = {{"in time", 100, false, true},
                        {"too late", 1600, false, false},
                        {"a key between", 100, true, false},
                        {"again in time", 100, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool before = (window_->sw_mode & 0x20) != 0;
    for (const int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
      KeyDown(vk);
      Advance(30);
      KeyUp(vk);
      Advance(30);
    }
    if (c.extraKey) Key('K');
    Advance(c.pause);
    Key('M');
    EXPECT_EQ(((window_->sw_mode & 0x20) != 0) != before, c.toggles);
    Advance(2000);
  }
}

TEST_F(SctrlFrameTest, HomeTogglesAFaderBetweenItsDefaultAndItsEarlierValue) {
  Click(frame_, POINT{20, 70});
  ASSERT_EQ(window_->sw_focus, fader_);
  fader_->sc_value = 0.3;
  Key(VK_HOME);
  EXPECT_DOUBLE_EQ(fader_->sc_value, 1.0);
  Key(VK_HOME);
  EXPECT_DOUBLE_EQ(fader_->sc_value, 0.3);
}

TEST_F(SctrlFrameTest, ATypedValueOutsideTheRangeIsIgnored) {
  Click(frame_, POINT{20, 70});
  struct Case {
    const char* typed;
    double expected;
  };
  for (const Case c : {Case{"1.5", 0.5}, Case{"-0.2", 0.5}, Case{"abc", 0.5}, Case{"0.25", 0.25}}) {
    fader_->sc_value = 0.5;
    ASSERT_TRUE(BeginInPlaceEdit(fader_));
    ASSERT_NE(window_->sw_edit_hwnd, nullptr);
    SetWindowText(window_->sw_edit_hwnd, c.typed);
    EndInPlaceEdit(fader_, true);
    EXPECT_EQ(window_->sw_edit, nullptr);
    EXPECT_DOUBLE_EQ(fader_->sc_value, c.expected) << c.typed;
  }
}

// Typed by the keys into the edit: signs and decimal points are text of
// the value like its digits.
TEST_F(SctrlFrameTest, TheEditTakesSignsAndPointsFromTheKeys) {
  Click(frame_, POINT{20, 70});
  ASSERT_TRUE(BeginInPlaceEdit(fader_));
  ASSERT_NE(window_->sw_edit_hwnd, nullptr);
  for (const auto& [vk, text] : {std::pair<int, const char*>{VK_OEM_MINUS, "-"}, {'0', "0"}, {VK_OEM_PERIOD, "."}, {'2', "2"}}) {
    KeyDown(vk, kNone, text);
    KeyUp(vk);
  }
  char typed[32] = {};
  GetWindowText(window_->sw_edit_hwnd, typed, sizeof typed);
  EXPECT_STREQ(typed, "-0.2");
  EndInPlaceEdit(fader_, false);
}

TEST_F(SctrlFrameTest, TheDesignerMovesAndSizesTheFocusWithTheArrowKeys) {
  entry_.stripTable = StripSectionTable;
  SctrlSetId(fader_, 200, kSctrlNoTrack, 0);
  ToggleSctrlDesignMode(window_);
  Click(frame_, POINT{20, 70});
  ASSERT_EQ(window_->sw_focus, fader_);
  const int value = int(fader_->sc_value * 1000);
  Key(VK_RIGHT, kCtrl);
  Key(VK_RIGHT, kCtrl);
  Key(VK_DOWN, kShift);
  EXPECT_EQ(fader_->sc_rect.left, 12);
  EXPECT_EQ(fader_->sc_relx, 12);
  EXPECT_EQ(fader_->sc_height, 131);
  EXPECT_EQ(int(fader_->sc_value * 1000), value) << "a click in the designer only selects";
  char title[200] = {};
  GetWindowText(frame_, title, sizeof title);
  EXPECT_STREQ(title, "VOLUME_FADER :[ 12, 10] parent:[ 12, 10] size:[ 20,131] Move:9");
  Key('1');
  GetWindowText(frame_, title, sizeof title);
  EXPECT_NE(std::string(title).find("Move:91"), std::string::npos) << title;
  Key('1');
  ToggleSctrlDesignMode(window_);
  Key(VK_RIGHT, kCtrl);
  EXPECT_EQ(fader_->sc_rect.left, 12) << "outside the designer nothing moves";
}

TEST(SctrlTitleBar, ACaptionOffTheWorkAreaIsSentBack) {
  const RECT work{0, 0, 1000, 800};
  struct Case {
    RECT window;
    int expected;
  };
  const Case cases[] = {{{100, 100, 400, 300}, 0},
                        {{100, -200, 400, -100}, 2},
                        {{100, 790, 400, 900}, 2},
                        {{-900, -200, -600, -100}, 3},
                        {{1200, 100, 1500, 300}, 3},
                        {{-100, 100, 200, 300}, 0},
                        // Narrower than the close box: its caption is its left end.
                        {{0, 0, 0, 500}, 0},
                        {{300, 210, 305, 400}, 0},
                        {{1200, 100, 1205, 300}, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(TitleBarOffScreen(c.window, work), c.expected) << c.window.left << "," << c.window.top;
}

}  // namespace
}  // namespace rx
