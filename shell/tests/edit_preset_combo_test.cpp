// Preset combo boxes filled from a preset folder: translated texts, item
// data kept in the array, exact extensions and the "??" pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/edit_presetmenu.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/preset_combo.h"

namespace rx {
namespace {

// Fills a real combo box, under a parent window that is not shown, from preset files written to
// disk, and checks the rows that result. Put writes the files, CollectPresetFiles adds rows to the
// combo and names to an array, and Items reads each row back as its text plus the name behind it.
// That name is reached through a pointer kept as item data, so Items may run only while the array
// still holds its strings.
class PresetComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardControls();
    std::filesystem::remove_all(GetPresetFolder(""));
    parent_ = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    ASSERT_NE(CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, parent_,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(kCombo)), nullptr, nullptr),
              nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    std::filesystem::remove_all(GetPresetFolder(""));
  }
  static void Put(const std::string& name, const std::string& text = "x") {
    const std::string folder = GetPresetFolder("Reverb");
    // A failed ASSERT returns from Put alone; the calling test runs on.
    ASSERT_TRUE(platform::CreateFolderTree(folder));
    ASSERT_EQ(platform::WriteFileAtomically(folder + name, text), platform::FileResult::kOk);
  }
  std::vector<std::pair<std::string, std::string>> Items() {
    std::vector<std::pair<std::string, std::string>> out;
    const int n = static_cast<int>(SendDlgItemMessage(parent_, kCombo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT takes no buffer size, so a row's text must stay below 260 characters.
      char text[260] = {};
      SendDlgItemMessage(parent_, kCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      auto* data = reinterpret_cast<std::string*>(SendDlgItemMessage(parent_, kCombo, CB_GETITEMDATA, i, 0));
      out.emplace_back(text, data != nullptr ? *data : "?");
    }
    return out;
  }
  static constexpr int kCombo = 5;
  HWND parent_ = nullptr;
};

TEST_F(PresetComboTest, PresetsOfAFolderWithTheirNamesKept) {
  Put("Hall.rev");
  Put("Room.rev");
  Put("Room.revx");  // one letter longer: not listed
  Put("Plate.re");
  // The section is the file name without its extension: Hall.rev shows as "Big hall" but keeps
  // "Hall" as item data, while Room has no section and shows its own name.
  Put("translation.ini", "[Hall]\nname=Big hall\n");
  PresetNameArray names;
  // The path ends in a file "x" that was never written; the presets beside it are what gets
  // listed.
  EXPECT_TRUE(CollectPresetFiles(parent_, kCombo, ".rev", &names, GetPresetFolder("Reverb") + "x"));
  auto items = Items();
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"Big hall", "Hall"}, {"Room", "Room"}}));
  EXPECT_EQ(names.size(), 2u);
  // A second fill adds no text twice.
  EXPECT_FALSE(CollectPresetFiles(parent_, kCombo, "rev", &names, GetPresetFolder("Reverb") + "x"));
  EXPECT_EQ(Items().size(), 2u);
  // Rows still in the combo point at these strings, so it is emptied below before Items reads it
  // again.
  DeleteArrayElements(&names);
  EXPECT_TRUE(names.empty());

  // "??": two more characters of any kind, the name kept with its extension.
  SendDlgItemMessage(parent_, kCombo, CB_RESETCONTENT, 0, 0);
  Put("A.fx01");
  Put("B.fx1");
  EXPECT_TRUE(CollectPresetFiles(parent_, kCombo, "fx??", &names, GetPresetFolder("Reverb") + "x"));
  EXPECT_EQ(Items(), (std::vector<std::pair<std::string, std::string>>{{"A", "A.fx01"}}));
}

}  // namespace
}  // namespace rx
