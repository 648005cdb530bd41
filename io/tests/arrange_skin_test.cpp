// The arrangement skin read from "vip.ini": the element table's bounds,
// twin section names filling one element, element keys that touch only
// their own flag, clipping of placed items, menu colours and variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/tests/sctrl_test_util.h"

namespace rx {
namespace {

using namespace sctrltest;

class ArrangeSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("arrange-skin");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    UnloadArrangeSkin();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  int Load(const std::string& text) {
    WriteFile(folder_ / "vip.ini", text);
    return LoadArrangeSkin(folder_.string().c_str(), nullptr);
  }
  std::filesystem::path folder_;
};

TEST_F(ArrangeSkinTest, TheElementTableHasIdsOneTo130AndTwoVariants) {
  ASSERT_EQ(Load("[dialog]\n"), 1);
  EXPECT_EQ(GetSkinElement(131, 0), nullptr);
  EXPECT_EQ(GetSkinElement(0, 0), nullptr);
  EXPECT_EQ(GetSkinElement(5, 2), nullptr);
  EXPECT_EQ(GetSkinElement(5, -1), nullptr);
  EXPECT_EQ(GetSkinElement(130, 1), &GetArrangeSkin().elements[130][1]);
  EXPECT_EQ(GetArrangeSkin().trackheight_full, 50);
  EXPECT_EQ(GetArrangeSkin().trackgapcolor[1], 0x73716Fu);
}

TEST_F(ArrangeSkinTest, ElementKeysFillTheirElement) {
  WriteFile(folder_ / "tile.bmp", SolidBmp24(6, 40, 0x808080));
  ASSERT_EQ(Load("[TRACKLEFT_TILE]\nbbox=1,2,+6,40\n"
                 "[TRACKRIGHT_TILE]\nskin=1\nbitmap0=tile.bmp\n"
                 "[MUTE_BUTTON]\ncolorrect=2,2,8,8\ntextoptions=2\nvisualgroup=5\ntextcolorRGB=10,20,30\ny_hide=12\n"),
            1);
  const SkinElement* left = GetSkinElement(19, 0);
  EXPECT_EQ(left->bbox.right, 7);
  EXPECT_EQ(left->bbox.bottom, 42);
  const SkinElement* twin = GetSkinElement(19, 1);
  ASSERT_NE(twin->pictures[0], nullptr) << "the twin name fills the same element";
  EXPECT_EQ(twin->parts[0].bottom, 40);
  const SkinElement* mute = GetSkinElement(5, 0);
  EXPECT_TRUE(mute->flags & kSkinElementColourFill);
  EXPECT_EQ(mute->bbox3.right, 8);
  EXPECT_EQ(mute->flags & 0x3F, 5u);
  EXPECT_TRUE(mute->flags & 0x10000);
  EXPECT_TRUE(mute->flags & 0x200000);
  EXPECT_TRUE(mute->flags & 0x20000) << "text option bit 0 clear";
  EXPECT_EQ(mute->y_hide, 12);
  EXPECT_EQ(GetSkinTextColour(5), RGB(10, 20, 30));
  EXPECT_EQ(GetSkinTextColour(72), 0xFFFFFFu);
  const uint32_t before = mute->flags;
  ASSERT_EQ(ReadArrangeSkinText(&GetArrangeSkin(), "[MUTE_BUTTON]\ncolorreplace=0\n", 29), 1);
  EXPECT_EQ(GetSkinElement(5, 0)->flags, before & ~kSkinElementColourFill) << "only the fill flag is cleared";
}

TEST_F(ArrangeSkinTest, AllowClippingCutsWhatWouldOtherwiseBeHidden) {
  struct Case {
    int allow;
    int height;
  };
  for (const Case c : {Case{0, 0}, Case{1, 15}}) {
    ASSERT_EQ(Load("[dialog]\nallowclipping=" + std::to_string(c.allow) + "\n[SOLO_BUTTON]\nbbox=0,10,+20,20\n"), 1);
    SkinItem item;
    PlaceSkinItem(&item, 6, 100, 50, 75);  // the item spans 60..80, the line is at 75
    EXPECT_EQ(item.id, 6);
    EXPECT_EQ(item.y, 60);
    EXPECT_EQ(item.height, c.height) << c.allow;
    SkinItem free;
    PlaceSkinItem(&free, 6, 100, 50, 200);
    EXPECT_EQ(free.height, 20);
  }
}

TEST_F(ArrangeSkinTest, MenuColoursAndVariantsFollowTheSkin) {
  ASSERT_EQ(Load("[dialog]\nmenufgcolor=255,0,0\ntrackheight_skin1=40\n[VOLUME_FADER]\nskin=1\nbbox=3,3,+10,10\n"), 1);
  COLORREF colours[4];
  GetArrangeSkinMenuColours(RGB(200, 200, 200), RGB(0, 0, 0), colours);
  EXPECT_EQ(colours[0], RGB(200, 200, 200));
  EXPECT_EQ(colours[1], RGB(255, 0, 0));
  EXPECT_EQ(colours[2], RGB(255, 0, 0)) << "an unset selected background is the text colour";
  EXPECT_EQ(colours[3], RGB(200, 200, 200));
  EXPECT_EQ(SelectSkinVariantForHeight(30, 1), 1);
  EXPECT_EQ(SelectSkinVariantForHeight(30, 2), 0) << "variant 1 of element 2 has nothing";
  EXPECT_EQ(SelectSkinVariantForHeight(50, 1), 0);
}

// Pictures given to an element by their pixels (the project windows' own
// elements): each state a slice of the picture, drawn with the key colour
// left out; a reload or null pixels take them away again.
TEST_F(ArrangeSkinTest, AnElementGivenPixelsHoldsItsStatesSideBySide) {
  constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kKey = 0xFF00FF;
  // Two states of 3 x 2: red with a key pixel, blue with a key pixel.
  const std::vector<uint32_t> pixels = {kRed, kKey, kRed, kBlue, kBlue, kKey,
                                        kRed, kRed, kRed, kBlue, kBlue, kBlue};
  ASSERT_EQ(Load("[dialog]\n"), 1);
  EXPECT_EQ(GetDrawnSkinElement(36, 0), nullptr) << "a skin without the element draws none";
  EXPECT_FALSE(SetSkinElementPixels(131, 0, 6, 2, pixels.data(), RGB(255, 0, 255), 2));
  EXPECT_FALSE(SetSkinElementPixels(36, 2, 6, 2, pixels.data(), RGB(255, 0, 255), 2));
  ASSERT_TRUE(SetSkinElementPixels(36, 0, 6, 2, pixels.data(), RGB(255, 0, 255), 2));
  const SkinElement* e = GetDrawnSkinElement(36, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->pictures[1], e->pictures[0]);
  EXPECT_EQ(e->pictures[2], nullptr);
  struct Case {
    int part;
    COLORREF at[3][2];  // columns 0..2, rows 0..1; RGB(1, 2, 3) where the key left the canvas
  } cases[] = {
      {0, {{RGB(255, 0, 0), RGB(255, 0, 0)}, {RGB(1, 2, 3), RGB(255, 0, 0)}, {RGB(255, 0, 0), RGB(255, 0, 0)}}},
      {1, {{RGB(0, 0, 255), RGB(0, 0, 255)}, {RGB(0, 0, 255), RGB(0, 0, 255)}, {RGB(1, 2, 3), RGB(0, 0, 255)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(e->parts[c.part].right - e->parts[c.part].left, 3);
    EXPECT_EQ(e->parts[c.part].bottom, 2);
    Canvas canvas(8, 4);
    SctrlDrawPicturePart(e->pictures[c.part], canvas.dc(), 1, 1, &e->parts[c.part],
                         SCTRL_DRAW_UNSCALED | SCTRL_DRAW_TRANSPARENT);
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 2; ++y) EXPECT_EQ(canvas.At(1 + x, 1 + y), c.at[x][y]) << x << "," << y;
    EXPECT_EQ(canvas.At(4, 1), RGB(1, 2, 3)) << "one state only";
  }
  ASSERT_TRUE(SetSkinElementPixels(36, 0, 6, 2, nullptr, 0, 1));
  EXPECT_EQ(GetDrawnSkinElement(36, 0), nullptr);
  ASSERT_TRUE(SetSkinElementPixels(36, 0, 6, 2, pixels.data(), RGB(255, 0, 255), 1));
  ASSERT_EQ(Load("[dialog]\n"), 1);
  EXPECT_EQ(GetDrawnSkinElement(36, 0), nullptr) << "loading a skin clears what was given before";
}

// A skin's picture for an element is what the project windows draw; the
// element's own part rectangle cuts it, and a picture the folder lacks
// leaves the element without one.
TEST_F(ArrangeSkinTest, ASkinFilesPictureIsTheElementDrawn) {
  WriteFile(folder_ / "mark.bmp", Bmp24(4, 3, std::vector<uint32_t>(12, 0x00FF00)));
  ASSERT_EQ(Load("[MARKER_NORMAL]\nbitmap0=mark.bmp\n[MARKER_PAUSE]\nbitmap0=mark.bmp,1,0,3,2\n"
                 "[MARKER_PUNCHIN]\nbitmap0=gone.bmp\n"),
            1);
  struct Case {
    int id;
    bool drawn;
    int width, height;
  } cases[] = {{36, true, 4, 3}, {37, true, 2, 2}, {38, false, 0, 0}, {39, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SkinElement* e = GetDrawnSkinElement(c.id, 0);
    ASSERT_EQ(e != nullptr, c.drawn);
    if (!e) continue;
    EXPECT_EQ(e->parts[0].right - e->parts[0].left, c.width);
    EXPECT_EQ(e->parts[0].bottom - e->parts[0].top, c.height);
  }
}

}  // namespace
}  // namespace rx
