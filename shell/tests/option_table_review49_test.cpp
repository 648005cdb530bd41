// What the exit writes back of the options table when the user's ini holds
// texts the program cannot read, or lacks a section: only the rows kept in
// the ini that the run set, each as a decimal number; every other key stays
// as the user wrote it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/profile.h"
#include "shell/services/option_table.h"

namespace rx {
namespace {

struct Row {
  int id;
  const char* section;
  const char* key;
  int def;
  bool saved;
};

// The rows with their sections, defaults and write-back, as the settings
// have them.
constexpr Row kRows[] = {
    {7, "Setup", "NoScrubbingFades", 0, false},
    {10, "Factors", "VSTMaxBufferSize", 0, true},
    {11, "Factors", "VSTAutoBufferSize", 256, true},
    {12, "Factors", "DirectXMaxBufferSize", 0, true},
    {13, "Factors", "DirectXStartBufferSize", 0, true},
    {19, "Factors", "ToggleKeyForScrubbMode1", 45, true},
    {20, "Factors", "ToggleKeyForScrubbMode2", 96, true},
    {25, "Factors", "MouseWheelScrubbModeToggleKey", 0, true},
    {26, "Factors", "MouseWheelScrubbPlaySpeed", 250, false},
    {30, "Factors", "HWControllerScrubbPlaySpeed", 1000, false},
    {37, "Factors", "HWControllerScrubbDeltaMin", 10, false},
    {47, "Factors", "DisableSetCursorBeforeRecordStart", 0, false},
    {49, "Setup", "HighZezozozozoPriority", 0, false},
    {65, "Setup", "SaveSurroundTransitions", 0, false},
    {74, "Setup", "OldZezozozozoFileOpen", 0, false},
};

class OptionTableReview : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    ReadOptionTable(Ini(""));
    std::filesystem::remove_all(folder_);
  }
  std::string Ini(const std::string& text) {
    const std::string path = folder_ + "/program" + std::to_string(++count_) + ".ini";
    if (!text.empty()) std::ofstream(path) << text;
    return path;
  }
  const std::string folder_ = "/tmp/rx-options-review-" + std::to_string(::getpid());
  int count_ = 0;
};

// Every key holds a text without a number: each option reads its default.
// The run sets every other row; at exit a kept row that was set is written
// as its number, and every other key keeps the user's text.
TEST_F(OptionTableReview, TheExitWritesOnlyKeptRowsTheRunSet) {
  std::string text;
  for (const Row& r : kRows) text += std::string("[") + r.section + "]\n" + r.key + "=fast\n";
  const std::string ini = Ini(text);
  ReadOptionTable(ini);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    EXPECT_EQ(GetOptionValue(r.id), r.def) << r.key;
    if (i % 2 == 0) {
      EXPECT_EQ(SetOptionValue(r.id, 3000 + r.id), 3000 + r.id) << r.key;
    }
  }
  WriteOptionTable(ini);
  platform::ClearProfileCache();
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    const bool written = r.saved && i % 2 == 0;
    EXPECT_EQ(platform::GetProfileString(ini, r.section, r.key, "none"),
              written ? std::to_string(3000 + r.id) : "fast")
        << r.key;
  }
}

// An ini without the options' sections: every option reads its default,
// and a kept row the run set is written into a section made for it, while
// rows not kept get no key.
TEST_F(OptionTableReview, MissingSectionsGiveDefaultsAndGetOnlyKeptRows) {
  const std::string ini = Ini("[Other]\nVSTAutoBufferSize=12\nSaveSurroundTransitions=1\n");
  ReadOptionTable(ini);
  for (const Row& r : kRows) {
    EXPECT_EQ(GetOptionValue(r.id), r.def) << r.key;
    EXPECT_EQ(SetOptionValue(r.id, -7), -7) << r.key;
  }
  WriteOptionTable(ini);
  platform::ClearProfileCache();
  for (const Row& r : kRows) {
    EXPECT_EQ(platform::GetProfileString(ini, r.section, r.key, "none"), r.saved ? "-7" : "none") << r.key;
  }
  EXPECT_EQ(platform::GetProfileString(ini, "Other", "VSTAutoBufferSize", "none"), "12");
  EXPECT_EQ(platform::GetProfileString(ini, "Other", "SaveSurroundTransitions", "none"), "1");
}

}  // namespace
}  // namespace rx
