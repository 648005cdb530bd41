// The child dialogs a dialog owns: destroyed and deleted with it.
#include "guikit/legacy/sub_forms.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

class SubFormsTest : public ui::testing::WindowTest {};

struct CountedDialog : CDialog {
  explicit CountedDialog(int* deleted) : deleted_(deleted) {}
  ~CountedDialog() override { ++*deleted_; }
  int* deleted_;
};

TEST_F(SubFormsTest, FormsGoWithTheCollection) {
  int deleted = 0;
  {
    CSubFormCollection forms;
    EXPECT_EQ(forms.current, -1);
    // The owner's four numbers and its flag start cleared.
    EXPECT_EQ(forms.value1, 0);
    EXPECT_EQ(forms.value2, 0);
    EXPECT_EQ(forms.value3, 0);
    EXPECT_EQ(forms.value4, 0);
    EXPECT_FALSE(forms.flag);
    EXPECT_EQ(forms.Count(), 0);
    EXPECT_EQ(forms.Add(std::make_unique<CountedDialog>(&deleted)), 0);
    EXPECT_EQ(forms.Add(std::make_unique<CountedDialog>(&deleted)), 1);
    EXPECT_NE(forms.At(1), nullptr);
    EXPECT_EQ(forms.At(2), nullptr);
    EXPECT_EQ(forms.At(-1), nullptr);
  }
  EXPECT_EQ(deleted, 2);
}

}  // namespace
}  // namespace rx
