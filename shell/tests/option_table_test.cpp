// The options table as the program ini gives it: option 65 read from its
// section whatever the file holds, ids without a row, and an option that the
// ini keeps as the user wrote it, however the run sets it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/mixing/surround_hooks.h"
#include "platform/base/profile.h"
#include "shell/services/option_table.h"

namespace rx {
namespace {

class OptionTable : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    SetOptionValue(kOptionSaveSurroundTransitions, 0);
    std::filesystem::remove_all(folder_);
  }
  // A fresh ini of its own per case: the profile reader keeps what it read.
  std::string Ini(const std::string& text) {
    const std::string path = folder_ + "/program" + std::to_string(++count_) + ".ini";
    if (!text.empty()) std::ofstream(path) << text;
    return path;
  }
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const std::string folder_ = "/tmp/rx-options-" + std::to_string(::getpid());
  int count_ = 0;
};

TEST_F(OptionTable, Option65FromTheIni) {
  const struct Case {
    const char* what;
    const char* text;  // empty: no file
    int value;
  } cases[] = {
      {"no ini", "", 0},
      {"no section", "[Factors]\nFlags=5\n", 0},
      {"key in another section", "[Factors]\nSaveSurroundTransitions=1\n", 0},
      {"on", "[Setup]\nSaveSurroundTransitions=1\n", 1},
      {"any other number", "[Setup]\nSaveSurroundTransitions=2\n", 2},
      {"blanks around it", "[Setup]\nSaveSurroundTransitions =  1  \n", 1},
      {"not a number: the default", "[Setup]\nSaveSurroundTransitions=on\n", 0},
      {"empty: the default", "[Setup]\nSaveSurroundTransitions=\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOptionValue(kOptionSaveSurroundTransitions, 5);  // what a run before left
    ReadOptionTable(Ini(c.text));
    EXPECT_EQ(GetOptionValue(kOptionSaveSurroundTransitions), c.value);
    for (const int id : {-1, 0, 64, 66, 101, 102}) EXPECT_EQ(GetOptionValue(id), 0) << "id " << id;
    SetOptionValue(102, 3);
    EXPECT_EQ(GetOptionValue(102), 0);
  }
}

// Option 65 is read at start and never written: a run that sets it (to
// another value or to the one it had) leaves the ini as the user wrote it,
// and an ini without the key gets none.
TEST_F(OptionTable, Option65IsNeverWrittenBack) {
  const struct Case {
    const char* what;
    const char* text;
    int set;
  } cases[] = {
      {"set to another value", "[Setup]\nSaveSurroundTransitions=1\n", 0},
      {"set to its own value", "[Setup]\nSaveSurroundTransitions=1\n", 1},
      {"set where the ini lacks it", "[Factors]\nFlags=5\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = Ini(c.text);
    ReadOptionTable(ini);
    SetOptionValue(kOptionSaveSurroundTransitions, c.set);
    EXPECT_EQ(GetOptionValue(kOptionSaveSurroundTransitions), c.set) << "for the rest of the run";
    WriteOptionTable(ini);
    EXPECT_EQ(Text(ini), c.text);
  }
}

}  // namespace
}  // namespace rx
