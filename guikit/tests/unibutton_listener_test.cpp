#include "guikit/controls/unibutton_listener.h"

#include <gtest/gtest.h>

namespace rx {
namespace {

TEST(UniButtonListener, DefaultsNeverVetoAndNeverEat) {
  CQV_UniButtonListener listener;
  CQV_Sender sender(nullptr, nullptr);
  POINT p{};
  EXPECT_TRUE(listener.OnButtonDownQuery(&sender, 0, &p));
  EXPECT_FALSE(listener.OnPreTranslateMessage(&sender, nullptr));
  EXPECT_FALSE(listener.OnButtonMove(&sender, 1, 2));
  // Reachable through the registry base by its run-time type only.
  CQV_Listener* base = &listener;
  EXPECT_NE(dynamic_cast<CQV_UniButtonListener*>(base), nullptr);
}

}  // namespace
}  // namespace rx
