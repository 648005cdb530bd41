// The rack modules' older controls made from a Surface.ini fixture: track
// geometry and scales of the scaled fader and meter, text styles, framed
// placement and missing keys.
#include "guikit/legacy/skin_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guikit/framework/skin_data.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class SkinControlsTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    folder_.Write("Surface.ini",
                  "[Comp]\r\nSectionOffset=0,0\r\nGain=20,40,200,60\r\nGainScale_0=200,0\r\nGainScale_1=110,-20\r\n"
                  "GainScale_2=28,-60\r\nLevel=10,10,30,110\r\nLevelScale_0=110,0\r\nLevelScale_1=60,-20\r\n"
                  "LevelScale_2=10,-60\r\nLevelBlocks=10\r\nName=40,70,140,90\r\nNameColor=1,2,3\r\n"
                  "NameHeight=150\r\n");
    SetSkinFolder(folder_.Path(""));
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(module_.Create(300, 200, 3));
  }
  void TearDown() override {
    SetSkinFolder(folder_.Path("none"));
    WindowTest::TearDown();
  }
  RECT PlacedRect(CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    owner_.ScreenToClient(&r);
    return r;
  }
  guikit_test::TempFolder folder_;
  CWnd owner_;
  CDIB module_;
};

TEST_F(SkinControlsTest, ScaledFaderTrackAndScaleComeFromItsKey) {
  const SkinTrack t = FaderTrackOf(RECT{20, 40, 200, 60}, 16, 20);
  EXPECT_TRUE(t.horizontal);
  EXPECT_EQ(t.length, 164);
  EXPECT_EQ(t.origin, 28);
  CScaledFader fader;
  CreateSkinScaledFader(&fader, "Gain", 5, -20.0f, 16, 20, 0, &owner_, "Comp", &module_, &module_, nullptr);
  // Skin position 110 is track position 82: the start value -20 sits there.
  EXPECT_EQ(fader.GetPos(), 82);
  EXPECT_FLOAT_EQ(fader.ValueAt(82), -20.0f);
  EXPECT_EQ(fader.TrackLength(), 172);  // client 180 less half the thumb
  const RECT r = PlacedRect(fader);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 40);
}

TEST_F(SkinControlsTest, ScaledMeterIsVerticalWithBlocksFromTheSkin) {
  const SkinTrack t = MeterTrackOf(RECT{10, 10, 30, 110});
  EXPECT_FALSE(t.horizontal);
  EXPECT_EQ(t.length, 100);
  EXPECT_EQ(t.origin, 110);
  CScaledPeakMeter meter;
  CreateSkinScaledMeterFramed(&meter, "Level", 6, JN_PeakMeterCtrl::kBlocks, &owner_, "Comp", &module_, &module_, nullptr);
  // Skin position 60 is track position 50.
  EXPECT_EQ(meter.PositionAt(-20.0f), 50);
  meter.SetValue(-20.0f);
  EXPECT_EQ(meter.Bar(), 60);  // 50 raised to the next of 10 blocks
  const RECT r = PlacedRect(meter);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 7);
}

// Which way a scaled meter or fader runs, decided from the raw rectangle
// at the boundary: a meter is horizontal only when it is wider than tall (a
// square one is vertical), a fader when its free length down, less the
// thumb, is the smaller. The way shows in where the skin position 14 of
// the scale's first point lands on the track: counted from the left edge
// when horizontal, up from the bottom (less half the thumb) when vertical.
TEST_F(SkinControlsTest, ASquareTrackIsVerticalAndAPixelMoreEitherWayDecides) {
  const struct Case {
    const char* rect;
    bool horizontal;
    int length, position;
  } meters[] = {
      {"10,10,30,30", false, 20, 30 - 14},  // square
      {"10,10,30,31", false, 21, 31 - 14},  // a pixel taller
      {"10,10,31,30", true, 21, 14 - 10},   // a pixel wider
  },
    faders[] = {
        // thumb 4 x 6: free across 16
        {"10,10,30,32", false, 16, 29 - 14},  // free down 16 as well
        {"10,10,30,31", true, 16, 14 - 12},   // free down 15
        {"10,10,30,33", false, 17, 30 - 14},  // free down 17
        {"10,10,30,30", true, 16, 14 - 12},   // a square picture, the thumb taller than wide
    };
  const auto skin = [&](const char* rect) {
    folder_.Write("Surface.ini", std::string("[Way]\r\nT=") + rect + "\r\nTScale_0=14,0\r\nTScale_1=26,-60\r\n");
    SetSkinFolder(folder_.Path(""));
  };
  for (const Case& c : meters) {
    SCOPED_TRACE(std::string("meter ") + c.rect);
    skin(c.rect);
    RECT raw{};
    ASSERT_EQ(GetSkinRect("Way", "T", &raw), 1);
    EXPECT_EQ(MeterTrackOf(raw).horizontal, c.horizontal);
    CScaledPeakMeter meter;
    CreateSkinScaledMeter(&meter, "T", 6, 0, &owner_, "Way", &module_, &module_, nullptr, nullptr);
    ASSERT_NE(meter.GetSafeHwnd(), nullptr);
    EXPECT_EQ(meter.Length(), c.length);
    EXPECT_EQ(meter.PositionAt(0.0f), c.position);
    meter.DestroyWindow();
  }
  for (const Case& c : faders) {
    SCOPED_TRACE(std::string("fader ") + c.rect);
    skin(c.rect);
    RECT raw{};
    ASSERT_EQ(GetSkinRect("Way", "T", &raw), 1);
    EXPECT_EQ(FaderTrackOf(raw, 4, 6).horizontal, c.horizontal);
    CScaledFader fader;
    CreateSkinScaledFader(&fader, "T", 5, 0.0f, 4, 6, c.horizontal ? 0 : JN_Fader::kHorizontal, &owner_, "Way",
                          &module_, &module_, nullptr);
    ASSERT_NE(fader.GetSafeHwnd(), nullptr);
    EXPECT_EQ(fader.GetPos(), c.position);
    EXPECT_EQ(fader.PositionAt(0.0f), c.position);
    // The window's size along the way it runs, less half the thumb that way.
    EXPECT_EQ(fader.TrackLength(), c.horizontal ? 20 - 2 : raw.bottom - raw.top - 3);
    fader.DestroyWindow();
  }
}

// Which makers read the block count, and that they take the key's first
// value: the plain meter reads none, the framed ones and the scaled one
// (through the key it is given) do. A level of 30 rises to the next of 4
// blocks (50); with the second value's 10 blocks it would be 40.
TEST_F(SkinControlsTest, FramedAndScaledMetersTakeTheFirstValueOfTheBlockKey) {
  folder_.Write("Surface.ini", "[Blocky]\r\nLevel=10,10,30,110\r\nLevelScale_0=110,0\r\nLevelScale_1=10,-60\r\n"
                               "LevelBlocks=4,10\r\nOther=4,10\r\n");
  SetSkinFolder(folder_.Path(""));
  constexpr int kB = JN_PeakMeterCtrl::kBlocks;
  struct Case {
    const char* name;
    std::function<void(JN_PeakMeterCtrl*)> make;
    bool scaled;
    int bar;
  } cases[] = {
      {"meter", [&](JN_PeakMeterCtrl* m) { CreateSkinMeter(m, "Level", 5, 100, kB, &owner_, "Blocky", &module_, &module_, nullptr); },
       false, 30},
      {"framed meter",
       [&](JN_PeakMeterCtrl* m) { CreateSkinMeterFramed(m, "Level", 6, 100, kB, &owner_, "Blocky", &module_, &module_, nullptr); },
       false, 50},
      {"scaled meter, named key",
       [&](JN_PeakMeterCtrl* m) {
         CreateSkinScaledMeter(static_cast<CScaledPeakMeter*>(m), "Level", 7, kB, &owner_, "Blocky", &module_, &module_,
                               nullptr, "Other");
       },
       true, 50},
      {"framed scaled meter",
       [&](JN_PeakMeterCtrl* m) {
         CreateSkinScaledMeterFramed(static_cast<CScaledPeakMeter*>(m), "Level", 8, kB, &owner_, "Blocky", &module_,
                                     &module_, nullptr);
       },
       true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<JN_PeakMeterCtrl> meter(c.scaled ? new CScaledPeakMeter : new JN_PeakMeterCtrl);
    c.make(meter.get());
    ASSERT_NE(meter->GetSafeHwnd(), nullptr);
    ASSERT_EQ(meter->Length(), 100);
    meter->SetLevel(30);
    EXPECT_EQ(meter->Bar(), c.bar);
    meter->DestroyWindow();
  }
}

TEST_F(SkinControlsTest, TextStylesAndMissingKeys) {
  COLORREF colour = 0x999999;
  int height = 12;
  ReadSkinTextStyle("Comp", "Name", &colour, &height);
  EXPECT_EQ(colour, RGB(1, 2, 3));
  EXPECT_EQ(height, 12);  // 150 is out of range
  colour = 0x999999;
  ReadSkinTextStyle("Comp", "Gain", &colour, &height);
  EXPECT_EQ(colour, 0x999999u);
  JN_Static text;
  CreateSkinStatic(&text, "Name", 7, "Ratio", 13, 0, SS_CENTER, JN_Static::kNotify, &owner_, "Comp", nullptr,
                   nullptr);
  EXPECT_EQ(text.Text(), "Ratio");
  EXPECT_EQ(PlacedRect(text).right, 140);
  JN_Fader missing;
  CreateSkinFader(&missing, "Nothing", 8, 100, 0, 0, 16, 20, JN_Fader::kHorizontal, &owner_, "Comp", &module_,
                  &module_, nullptr);
  ASSERT_NE(missing.GetSafeHwnd(), nullptr);
  const RECT r = PlacedRect(missing);
  EXPECT_EQ(r.right - r.left, 1);
  EXPECT_EQ(r.bottom - r.top, 1);
}

}  // namespace
}  // namespace rx


namespace rx {
namespace {

class SkinButtonsAndKnobsTest : public SkinControlsTest {};

// A button's text colour takes the key's three numbers only when each lies
// in 0..255, its height only in 1..99; a prefix of 250 characters or more
// sets no colour, one longer than 247 no height; a static's style alike.
TEST_F(SkinButtonsAndKnobsTest, TheTextKeysCountOnlyInsideTheirRanges) {
  const std::string p249(249, 'c'), p250(250, 'c'), p247(247, 'h'), p248(248, 'h');
  folder_.Write("Surface.ini", "[T]\r\nZeroColor=0,0,0\r\nTopColor=255,255,255\r\nRedColor=256,0,0\r\n"
                               "GreenColor=0,256,0\r\nBlueColor=0,0,256\r\nLowColor=-1,0,0\r\n"
                               "LowGColor=0,-1,0\r\nLowBColor=0,0,-1\r\nOneHeight=1\r\nTopHeight=99\r\n"
                               "NoneHeight=0\r\nHighHeight=100\r\n" +
                                   p249 + "Color=9,9,9\r\n" + p250 + "Color=9,9,9\r\n" + p247 + "Height=7\r\n" +
                                   p248 + "Height=7\r\n");
  SetSkinFolder(folder_.Path(""));
  const COLORREF fallback = RGB(1, 2, 3), untouched = RGB(4, 5, 6);
  const struct {
    std::string prefix;
    COLORREF colour;
    int height;  // 30: the default; 20: untouched
  } cases[] = {{"Zero", RGB(0, 0, 0), 20},       {"Top", RGB(255, 255, 255), 99}, {"Red", fallback, 20},
               {"Green", fallback, 20},          {"Blue", fallback, 20},          {"Low", fallback, 20},
               {"LowG", fallback, 20},           {"LowB", fallback, 20},          {"One", fallback, 1},
               {"None", fallback, 30},           {"High", fallback, 30},          {p249, RGB(9, 9, 9), 20},
               {p250, untouched, 20},            {p247, fallback, 7},             {p248, fallback, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix.substr(0, 12) + " (" + std::to_string(c.prefix.size()) + ")");
    JN_UniButton button;
    (void)button.SetTextColor(untouched);
    (void)button.SetFontHeight(20);
    ApplySkinButtonText(&button, "T", c.prefix.c_str(), fallback, 30);
    EXPECT_EQ(button.SetTextColor(0), c.colour);
    EXPECT_EQ(button.SetFontHeight(5), c.height);
    // A static's text style reads the same keys, keeping the caller's
    // values where a key does not count.
    COLORREF colour = fallback;
    int height = 20;
    ReadSkinTextStyle("T", c.prefix.c_str(), &colour, &height);
    EXPECT_EQ(colour, c.colour == untouched ? fallback : c.colour);
    EXPECT_EQ(height, c.height == 30 ? 20 : c.height);
  }
}

TEST_F(SkinButtonsAndKnobsTest, ButtonsAndKnobsComeFromTheirKeys) {
  folder_.Write("Surface.ini",
                "[Deck]\r\nPlay=50,60,90,80\r\nPlayColor=10,20,30\r\nPlayHeight=200\r\nVol=100,100,140,140\r\n"
                "VolColor=300,0,0\r\n[Film]\r\nBitmapName=none_there\r\nrcPlacement=10,10,50,50\r\n"
                "NumFramesXY=4,4\r\n[Single]\r\nBitmapName=none_there\r\nrcPlacement=10,10,50,50\r\n");
  SetSkinFolder(folder_.Path(""));
  JN_UniButton play;
  EXPECT_EQ(CreateSkinUniButtonWithText(&play, "Play", 40, 0, RGB(1, 1, 1), 11, nullptr, &owner_, "Deck", &module_,
                                        &module_, nullptr),
            0);
  EXPECT_EQ(PlacedRect(play).left, 50);  // client coordinates, unmoved
  EXPECT_EQ(play.SetTextColor(0), RGB(10, 20, 30));
  EXPECT_EQ(play.SetFontHeight(5), 11);  // 200 is out of range: the default height
  JN_UniButton missing;
  EXPECT_EQ(CreateSkinUniButton(&missing, "Stop", 41, 0, nullptr, &owner_, "Deck", &module_, &module_, nullptr), 0);
  CJonKnob vol;
  CreateSkinKnob(&vol, "Vol", 42, 120, &owner_, "Deck", &module_, nullptr);
  EXPECT_EQ(PlacedRect(vol).left, 97);
  EXPECT_DOUBLE_EQ(vol.PointerDegrees(), 180.0);  // 120 of 240
  EXPECT_EQ(vol.PointerColour(), RGB(0, 0, 100));  // 300 is out of range
  EXPECT_EQ(vol.DefaultColour(), RGB(100, 0, 0));  // no "VolColorDefPos"
  CJonKnob film;
  CreateSkinKnobEx(&film, "Film", 43, 0, &owner_, "Deck", &module_, CJonKnob::kFilmstrip, nullptr, 0);
  EXPECT_EQ(PlacedRect(film).left, 7);
  // A strip whose element names no frame counts is one frame: the top
  // value shows the first frame too.
  CJonKnob single;
  CreateSkinKnobEx(&single, "Single", 44, 240, &owner_, "Deck", &module_, CJonKnob::kFilmstrip, nullptr, 0);
  EXPECT_EQ(single.GetPos(), 240);
  EXPECT_EQ(single.FilmFrame(), 0);
  EXPECT_EQ(film.FilmFrame(), 0);
  film.SetPos(240);
  EXPECT_EQ(film.FilmFrame(), 15) << "the last of four by four";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

class HostileSkinTest : public SkinControlsTest {};

// Numbers at the ends of the 32-bit range (a damaged or hostile
// Surface.ini) must neither wrap a rectangle round nor overflow the track
// arithmetic of the controls made from it; under the sanitizers any such
// overflow stops the test.
TEST_F(HostileSkinTest, ExtremeRectanglesAndOffsetsStopAtTheRangeEnds) {
  folder_.Write("Surface.ini",
                "[Far]\r\nSectionOffset=2147483647,2147483647\r\nBig=2147483647,2147483647,2147483647,"
                "2147483647\r\nWide=-2147483648,-2147483648,2147483647,2147483647\r\n"
                "WideScale_0=2147483647,2147483647\r\nWideScale_1=-2147483648,-2147483648\r\n"
                "WideBlocks=2147483647\r\nBitmapName=x\r\nrcPlacement=1,1,2147483647,2147483647\r\n"
                "[Near]\r\nSectionOffset=-2147483648,-2147483648\r\nSmall=-2147483648,-2147483648,-2,1\r\n"
                "[Odd]\r\nLevel=10,10,30,110\r\nLevelScale_0=2147483647,2147483647\r\n"
                "LevelScale_1=-2147483648,-2147483648\r\nLevelBlocks=2147483647\r\n"
                "[Strip]\r\nBitmapName=strip\r\nrcPlacement=0,0,10,10\r\nNumFramesXY=100000,100000\r\n");
  folder_.Write("strip.bmp", guikit_test::Bmp40(10, 10, 24, 0, "", std::string(320, '\x40')));
  SetSkinFolder(folder_.Path(""));
  RECT r{};
  ASSERT_EQ(GetSkinRect("Far", "Big", &r), 1);
  EXPECT_EQ(r.left, INT32_MAX);
  EXPECT_EQ(r.bottom, INT32_MAX);
  ASSERT_EQ(GetSkinRect("Near", "Small", &r), 1);
  EXPECT_EQ(r.left, INT32_MIN);
  EXPECT_EQ(r.right, INT32_MIN);  // -2 moved down stops at the end
  EXPECT_EQ(r.bottom, -2147483647);
  char name[kSkinTextSize];
  RECT placement{};
  int fx = 0, fy = 0;
  ASSERT_EQ(GetSkinBitmapElement("Far", name, &placement, &fx, &fy, TRUE), 1);
  EXPECT_EQ(placement.left, INT32_MAX);
  const POINT offset{100, 100};
  for (const char* key : {"Big", "Wide"}) {
    JN_Fader fader;
    CreateSkinFaderFramed(&fader, key, 1, 100, 0, 50, 16, 20, JN_Fader::kHorizontal, &owner_, "Far", &module_,
                          &module_, &offset);
    fader.SetPos(70, TRUE);
    fader.MoveBy(10);
    CScaledFader scaled;
    CreateSkinScaledFaderFramed(&scaled, key, 2, 0.0f, 16, 20, 0, &owner_, "Far", &module_, &module_, &offset);
    scaled.MoveBy(10);
    CScaledPeakMeter meter;
    CreateSkinScaledMeterFramed(&meter, key, 3, JN_PeakMeterCtrl::kBlocks, &owner_, "Far", &module_, &module_,
                                &offset);
    meter.SetValue(1.0e30f);
    meter.SetValue(-1.0e30f);
    JN_Static text;
    CreateSkinStaticFramed(&text, key, 4, "x", 12, 0, 0, 0, &owner_, "Far", &module_, &offset);
    JN_UniButton button;
    (void)CreateSkinUniButton(&button, key, 5, 0, &module_, &owner_, "Far", &module_, &module_, &offset);
    CJonKnob knob;
    CreateSkinKnob(&knob, key, 6, 120, &owner_, "Far", &module_, &offset);
    // Out of reach: the controls stay 1 x 1 windows that were never set up.
    RECT placed{};
    knob.GetWindowRect(&placed);
    EXPECT_EQ(placed.right - placed.left, 1) << key;
    owner_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui::testing::Pump();
  }
  // Scale points at the ends of the range on a sane track.
  CScaledFader oddFader;
  CreateSkinScaledFader(&oddFader, "Level", 8, 5.0f, 10, 10, 0, &owner_, "Odd", &module_, &module_, nullptr);
  oddFader.MoveBy(-10);
  CScaledPeakMeter oddMeter;
  CreateSkinScaledMeter(&oddMeter, "Level", 9, JN_PeakMeterCtrl::kBlocks | JN_PeakMeterCtrl::kFalloff, &owner_, "Odd",
                        &module_, &module_, nullptr, nullptr);
  for (const float v : {1.0e30f, -1.0e30f, 0.0f, 3.0e9f}) oddMeter.SetValue(v);
  EXPECT_GE(oddMeter.Bar(), 0);
  EXPECT_LE(oddMeter.Bar(), 100);
  ui::testing::Advance(500);
  ui::testing::Pump();
  // A film strip claiming ten thousand million frames draws its last
  // frame's place (beyond the picture: nothing) without overflowing.
  CJonKnob film;
  CreateSkinKnobEx(&film, "Strip", 7, 240, &owner_, "Deck", &module_, CJonKnob::kFilmstrip, nullptr, 0);
  EXPECT_GT(film.FilmFrame(), 0);
  film.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

class SkinOffsetsTest : public SkinControlsTest {};

// Every kind of control made from a skin key, framed or not: the section's
// offset and the caller's offset move it right by their x parts and down
// by their y parts, each edge, and no other way.
TEST_F(SkinOffsetsTest, EveryControlMovesByTheXAndYPartsOfBothOffsetsApart) {
  const char* const keys =
      "Ctl=20,40,200,60\r\nCtlScale_0=200,0\r\nCtlScale_1=28,-60\r\nLevel=10,10,30,110\r\nLevelScale_0=110,0\r\n"
      "LevelScale_1=10,-60\r\nLevelBlocks=10\r\nKnob=100,100,140,140\r\n";
  const char* const film = "BitmapName=none_there\r\nrcPlacement=10,10,50,50\r\nNumFramesXY=4,4\r\n";
  folder_.Write("Surface.ini", std::string("[Plain]\r\n") + keys + "[Moved]\r\nSectionOffset=3,5\r\n" + keys +
                                   "[FilmPlain]\r\n" + film + "[FilmMoved]\r\nSectionOffset=3,5\r\n" + film);
  SetSkinFolder(folder_.Path(""));
  const POINT none{0, 0}, offset{7, 13};
  // The control a row makes, in the section, with the offset.
  using Make = std::function<CWnd*(const char* section, const POINT* offset)>;
  std::vector<std::unique_ptr<CWnd>> made;
  auto keep = [&](auto* w) {
    made.emplace_back(w);
    return w;
  };
  struct Row {
    const char* what;
    Make make;
  };
  const Row rows[] = {
      {"fader",
       [&](const char* s, const POINT* o) {
         auto* f = keep(new JN_Fader);
         CreateSkinFader(f, "Ctl", 1, 100, 0, 50, 16, 20, JN_Fader::kHorizontal, &owner_, s, &module_, &module_, o);
         return f;
       }},
      {"framed fader",
       [&](const char* s, const POINT* o) {
         auto* f = keep(new JN_Fader);
         CreateSkinFaderFramed(f, "Ctl", 2, 100, 0, 50, 16, 20, JN_Fader::kHorizontal, &owner_, s, &module_,
                               &module_, o);
         return f;
       }},
      {"scaled fader",
       [&](const char* s, const POINT* o) {
         auto* f = keep(new CScaledFader);
         CreateSkinScaledFader(f, "Ctl", 3, -20.0f, 16, 20, 0, &owner_, s, &module_, &module_, o);
         return f;
       }},
      {"framed scaled fader",
       [&](const char* s, const POINT* o) {
         auto* f = keep(new CScaledFader);
         CreateSkinScaledFaderFramed(f, "Ctl", 4, -20.0f, 16, 20, 0, &owner_, s, &module_, &module_, o);
         return f;
       }},
      {"meter",
       [&](const char* s, const POINT* o) {
         auto* m = keep(new JN_PeakMeterCtrl);
         CreateSkinMeter(m, "Level", 5, 100, 0, &owner_, s, &module_, &module_, o);
         return m;
       }},
      {"framed meter",
       [&](const char* s, const POINT* o) {
         auto* m = keep(new JN_PeakMeterCtrl);
         CreateSkinMeterFramed(m, "Level", 6, 100, 0, &owner_, s, &module_, &module_, o);
         return m;
       }},
      {"scaled meter",
       [&](const char* s, const POINT* o) {
         auto* m = keep(new CScaledPeakMeter);
         CreateSkinScaledMeter(m, "Level", 7, JN_PeakMeterCtrl::kBlocks, &owner_, s, &module_, &module_, o,
                               "LevelBlocks");
         return m;
       }},
      {"framed scaled meter",
       [&](const char* s, const POINT* o) {
         auto* m = keep(new CScaledPeakMeter);
         CreateSkinScaledMeterFramed(m, "Level", 8, JN_PeakMeterCtrl::kBlocks, &owner_, s, &module_, &module_, o);
         return m;
       }},
      {"text",
       [&](const char* s, const POINT* o) {
         auto* t = keep(new JN_Static);
         CreateSkinStatic(t, "Ctl", 9, "x", 12, 0, SS_CENTER, 0, &owner_, s, &module_, o);
         return t;
       }},
      {"framed text",
       [&](const char* s, const POINT* o) {
         auto* t = keep(new JN_Static);
         CreateSkinStaticFramed(t, "Ctl", 10, "x", 12, 0, SS_CENTER, 0, &owner_, s, &module_, o);
         return t;
       }},
      {"button",
       [&](const char* s, const POINT* o) {
         auto* b = keep(new JN_UniButton);
         EXPECT_EQ(CreateSkinUniButton(b, "Ctl", 11, 0, &module_, &owner_, s, &module_, &module_, o), 0);
         return b;
       }},
      {"button in client coordinates",
       [&](const char* s, const POINT* o) {
         auto* b = keep(new JN_UniButton);
         EXPECT_EQ(CreateSkinUniButtonClientRect(b, "Ctl", 12, 0, &module_, &owner_, s, &module_, &module_, o), 0);
         return b;
       }},
      {"button with text",
       [&](const char* s, const POINT* o) {
         auto* b = keep(new JN_UniButton);
         EXPECT_EQ(CreateSkinUniButtonWithText(b, "Ctl", 13, 0, RGB(1, 1, 1), 11, nullptr, &owner_, s, &module_,
                                               &module_, o),
                   0);
         return b;
       }},
      {"knob",
       [&](const char* s, const POINT* o) {
         auto* k = keep(new CJonKnob);
         CreateSkinKnob(k, "Knob", 14, 120, &owner_, s, &module_, o);
         return k;
       }},
      {"film strip knob",
       [&](const char* s, const POINT* o) {
         auto* k = keep(new CJonKnob);
         CreateSkinKnobEx(k, std::string(s) == "Plain" ? "FilmPlain" : "FilmMoved", 15, 0, &owner_, s, &module_,
                          CJonKnob::kFilmstrip, o, 0);
         return k;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const RECT plain = PlacedRect(*r.make("Plain", &none));
    const RECT byCaller = PlacedRect(*r.make("Plain", &offset));
    const RECT bySection = PlacedRect(*r.make("Moved", nullptr));
    const RECT byBoth = PlacedRect(*r.make("Moved", &offset));
    ASSERT_GT(plain.right - plain.left, 1) << "not placed";
    struct Moved {
      const char* by;
      RECT at;
      int dx, dy;
    } moved[] = {{"the caller's offset", byCaller, 7, 13},
                 {"the section's offset", bySection, 3, 5},
                 {"both offsets", byBoth, 10, 18}};
    for (const Moved& m : moved) {
      EXPECT_EQ(m.at.left - plain.left, m.dx) << m.by;
      EXPECT_EQ(m.at.right - plain.right, m.dx) << m.by;
      EXPECT_EQ(m.at.top - plain.top, m.dy) << m.by;
      EXPECT_EQ(m.at.bottom - plain.bottom, m.dy) << m.by;
    }
  }
}

}  // namespace
}  // namespace rx
