// The preset and noise-print popup menus of an effect, built without a
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effectui/rack/preset_menus.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/base/files.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/environment.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/tests/test_effects.h"

namespace {

// An effect of any id with presets "P0", "P1" ... of one parameter each.
class PresetEffect : public CAudioEffect {
 public:
  PresetEffect(AudioEffectId id, int presets, int32_t noisePrintBuffer = -1) : CAudioEffect(0, 0x3) {
    SetEffectIdField(id);
    AddParameter(0, "value", 0.0f, 100.0f, 0.0f, 0);
    for (int i = 0; i < presets; ++i) {
      const float v = static_cast<float>(i);
      AddPresetValues(("P" + std::to_string(i)).c_str(), &v, 1);
    }
    if (noisePrintBuffer >= 0) AddStringParameter(noisePrintBuffer, "noise print", 260, "", 1, 0);
  }
};

// What the menu shows: "-" for a separator, a trailing "*" for the checked
// item, the id after "=".
std::vector<std::string> Items(HMENU m) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    const UINT state = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.emplace_back("-");
      continue;
    }
    char text[80] = {};
    GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(std::string(text) + ((state & MF_CHECKED) ? "*" : "") + "=" +
                  std::to_string(GetMenuItemID(m, i)));
  }
  return out;
}

class PresetMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_ = CreatePopupMenu();
    request_.menu = menu_;
    request_.leading[0] = {"Load...", 10, 0};
    request_.leading[1] = {"Save...", 11, 0};
    request_.leading[2] = {nullptr, 0, MF_SEPARATOR};
    request_.firstId = 1000;
    request_.lastId = 1999;
  }
  void TearDown() override { DestroyMenu(menu_); }
  HMENU menu_ = nullptr;
  EffectPresetMenuRequest request_;
};

TEST_F(PresetMenus, PresetItemsIdsAndCheckedEntry) {
  // An id without localised names: the items are the stored names.
  PresetEffect e(500, 4);
  e.ApplyPreset(2);
  request_.effect = &e;
  AppendMenu(menu_, MF_STRING, 1, "stale");  // the menu is emptied first
  EXPECT_EQ(BuildEffectPresetMenu(&request_), 3);
  EXPECT_EQ(Items(menu_), (std::vector<std::string>{"Load...=10", "Save...=11", "-", "P1=1000", "P2*=1001", "P3=1002"}));
  EXPECT_EQ(request_.checked, 1);

  // The caller's last id ends the list.
  request_.lastId = 1001;
  EXPECT_EQ(BuildEffectPresetMenu(&request_), 2);
  EXPECT_EQ(GetMenuItemCount(menu_), 5);

  // No matching preset: nothing is checked; a long name is cut to 63.
  e.SetParameterValueById(0, 55.0f);
  const float v = 99.0f;
  e.AddPresetValues(std::string(70, 'n').c_str(), &v, 1);
  request_.lastId = 1999;
  EXPECT_EQ(BuildEffectPresetMenu(&request_), 4);
  EXPECT_EQ(request_.checked, -1);
  char text[80] = {};
  GetMenuString(menu_, 1003, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text).size(), 63u);

  request_.effect = nullptr;
  EXPECT_EQ(BuildEffectPresetMenu(&request_), afx::kBadArgument);
}

// An effect whose menu has no preset of its own (its only preset is the
// reset one) still opens the menu: the caller's entries stay at hand.
TEST_F(PresetMenus, AMenuWithoutPresetsStillOffersTheCallersEntries) {
  PresetEffect e(500, 1);
  request_.effect = &e;
  ASSERT_EQ(BuildEffectPresetMenu(&request_), 0);
  int opened = 0;
  rx::ui::win::SetModalLoopHook([&](HWND popup) {
    ++opened;
    SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(ShowEffectPresetMenu(&request_), 10u);
  rx::ui::win::SetModalLoopHook(nullptr);
  EXPECT_EQ(opened, 1);
}

TEST_F(PresetMenus, FirstNameAndSeparatorsByEffect) {
  struct Case {
    AudioEffectId id;
    bool keepsFirst;
    std::vector<int> separatorsAfter;  // item numbers, counted from 1
  } cases[] = {
      {500, false, {}}, {24, false, {5, 9}}, {237, false, {2, 3, 10, 11}}, {238, false, {10}},
      {101, true, {}},  {350, true, {}},     {201, false, {}},
  };
  for (const Case& c : cases) {
    PresetEffect e(c.id, 14);
    request_.effect = &e;
    request_.leading[0] = request_.leading[1] = request_.leading[2] = {};
    const int items = BuildEffectPresetMenu(&request_);
    EXPECT_EQ(items, c.keepsFirst ? 14 : 13) << "id " << c.id;
    EXPECT_EQ(GetMenuItemCount(menu_), items + static_cast<int>(c.separatorsAfter.size())) << "id " << c.id;
    std::vector<int> separators;
    int item = 0;
    for (int i = 0; i < GetMenuItemCount(menu_); ++i) {
      if (GetMenuState(menu_, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
        separators.push_back(item);
      else
        ++item;
    }
    EXPECT_EQ(separators, c.separatorsAfter) << "id " << c.id;
    // The first item is the first or the second preset's display name.
    char text[80] = {};
    GetMenuString(menu_, request_.firstId, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, e.GetPresetDisplayNameAt(c.keepsFirst ? 0 : 1)) << "id " << c.id;
  }
}

// The denoiser's settings files in the preset folder, one named for each
// mains frequency, and files of other kinds beside them.
class NoisePrintMenus : public PresetMenus {
 protected:
  void SetUp() override {
    PresetMenus::SetUp();
    folder_ = rx::GetPresetFolder("");
    ASSERT_TRUE(rx::platform::CreateFolderTree(folder_));
    for (const char* name : kFiles)
      ASSERT_EQ(rx::platform::WriteFileAtomically(folder_ + name, "RIFF"), rx::platform::FileResult::kOk);
    SetDenoiserMainsFrequency(50, 0);
  }
  void TearDown() override {
    SetDenoiserMainsFrequency(50, 0);
    std::error_code ec;
    for (const char* name : kFiles) std::filesystem::remove(folder_ + name, ec);
    PresetMenus::TearDown();
  }
  static constexpr const char* kFiles[] = {"Hiss_User.nrd", "Hum.nrd", "Hum_50Hz.nrd", "Hum_60Hz.nrd",
                                           "Hiss.wav", "readme.txt"};
  std::string folder_;
};

TEST_F(NoisePrintMenus, FilesAfterTheLeadingEntriesWithTheCurrentOneChecked) {
  PresetEffect denoiser(350, 2, kNoisePrintNameParameter);
  // Stored with a folder written on another system.
  ASSERT_GT(denoiser.SetStringParameter("C:\\prints\\hum.nrd", kNoisePrintNameParameter, 0), 0);
  request_.effect = &denoiser;
  // Mains at 50 Hz: the 60 Hz file is left out.
  EXPECT_EQ(BuildNoisePrintMenu(&request_), 3);
  EXPECT_EQ(Items(menu_), (std::vector<std::string>{"Load...=10", "Save...=11", "-", "Hiss_User=34600", "Hum*=34601",
                                                    "Hum_50Hz=34602"}));
  EXPECT_EQ(request_.checked, 1);

  char name[64];
  EXPECT_TRUE(GetPresetMenuFileName(34601, name, sizeof name));
  EXPECT_STREQ(name, "Hum");
  EXPECT_TRUE(GetPresetMenuFileName(34600, name, sizeof name));
  EXPECT_STREQ(name, "Hiss_User");
  EXPECT_TRUE(GetPresetMenuFileName(34602, name, sizeof name));
  EXPECT_STREQ(name, "Hum_50Hz");
  EXPECT_FALSE(GetPresetMenuFileName(34603, name, sizeof name));
  EXPECT_FALSE(GetPresetMenuFileName(100, name, sizeof name));

  // Mains at 60 Hz leaves out the 50 Hz file; show mode 2 lists both.
  const struct {
    int mains, showMode;
    std::vector<std::string> files;
  } modes[] = {{60, 0, {"Hiss_User=34600", "Hum*=34601", "Hum_60Hz=34602"}},
               {50, 2, {"Hiss_User=34600", "Hum*=34601", "Hum_50Hz=34602", "Hum_60Hz=34603"}}};
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << m.mains << " Hz, show mode " << m.showMode);
    SetDenoiserMainsFrequency(m.mains, m.showMode);
    EXPECT_EQ(BuildNoisePrintMenu(&request_), static_cast<int>(m.files.size()));
    std::vector<std::string> want{"Load...=10", "Save...=11", "-"};
    want.insert(want.end(), m.files.begin(), m.files.end());
    EXPECT_EQ(Items(menu_), want);
    const std::string last = m.files.back().substr(0, m.files.back().find('='));
    EXPECT_TRUE(GetPresetMenuFileName(34600 + static_cast<UINT>(m.files.size()) - 1, name, sizeof name));
    EXPECT_EQ(std::string(name), last);
  }

  // Only denoisers have noise prints.
  PresetEffect other(500, 2);
  request_.effect = &other;
  EXPECT_EQ(BuildNoisePrintMenu(&request_), afx::kNotSupported);
  EXPECT_EQ(ShowNoisePrintMenu(&request_), 0u);
}

}  // namespace
