// The built-in arrangement skin's element boxes: the position bar runs
// twenty rows down from its place, the value bar keeps a pixel either
// side, and no other element has a box of its own.
#include <gtest/gtest.h>

#include "shell/view/view_skin.h"

namespace rx {
namespace {

TEST(ViewSkinBoxes, OnlyThePositionAndValueBarsHaveABox) {
  struct Case {
    int id;
    BOOL has;
    RECT box;  // at (10, 20)
  };
  const Case cases[] = {
      {kSkinPositionBar, TRUE, RECT{10, 20, 10, 40}},
      {kSkinValueBar, TRUE, RECT{9, 20, 11, 21}},
      {kSkinPositionBar - 1, FALSE, RECT{10, 20, 10, 20}},
      {kSkinValueBar + 1, FALSE, RECT{10, 20, 10, 20}},
      {1, FALSE, RECT{10, 20, 10, 20}},
      {130, FALSE, RECT{10, 20, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    RECT r{-7, -7, -7, -7};
    EXPECT_EQ(GetSkinElementRect(c.id, &r, 10, 20, 0), c.has);
    EXPECT_EQ(r.left, c.box.left);
    EXPECT_EQ(r.top, c.box.top);
    EXPECT_EQ(r.right, c.box.right);
    EXPECT_EQ(r.bottom, c.box.bottom);
  }
  EXPECT_EQ(GetSkinElementRect(kSkinPositionBar, nullptr, 10, 20, 0), FALSE);
}

}  // namespace
}  // namespace rx
