// Shortening paths to a width.
#include <gtest/gtest.h>

#include <string>

#include "shell/services/storage_ui_paths.h"

namespace rx {
namespace {

// One unit per character keeps the expected cuts readable.
int Chars(const std::string& s) { return static_cast<int>(s.size()); }

// The width is in the units of the measuring function, here characters.
struct CompactCase {
  const char* path;
  int width;
  const char* expected;
};

class CompactPathTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactPathTest, DropsOneFolderPerRound) {
  EXPECT_EQ(CompactPath(GetParam().path, GetParam().width, Chars), GetParam().expected);
}

// The trailing blank of a shortened path counts towards the width: "C:...\ccc\song.wav " takes 19,
// so it fits 19 but loses "ccc" at 18. The root or first folder and the file name stay even when
// too wide, as at width 5; with no folder to drop, the path comes back unchanged, without dots or
// blank.
INSTANTIATE_TEST_SUITE_P(
    Paths, CompactPathTest,
    ::testing::Values(CompactCase{"C:\\a\\bb\\ccc\\song.wav", 100, "C:\\a\\bb\\ccc\\song.wav"},
                      CompactCase{"C:\\aaaaaa\\bb\\song.wav", 20, "C:...\\bb\\song.wav "},
                      CompactCase{"C:\\a\\bb\\ccc\\song.wav", 19, "C:...\\ccc\\song.wav "},
                      CompactCase{"C:\\a\\bb\\ccc\\song.wav", 18, "C:...\\song.wav "},
                      CompactCase{"/home/user/music/song.wav", 24, "/home.../music/song.wav "},
                      CompactCase{"/home/user/music/song.wav", 5, "/home.../song.wav "},
                      CompactCase{"song.wav", 2, "song.wav"},
                      CompactCase{"/song.wav", 2, "/song.wav"}));

}  // namespace
}  // namespace rx
