// Palette files of the preset folder and the colour ramps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_palettes.h"
#include "engine/services/edit_presetmenu.h"

namespace rx {
namespace {

// Checks palette files loaded into colour tables, and the functions that turn a level into a
// colour. The fixture makes sure the preset folder exists, and its helpers build palette text and
// write it there as a .pal file, which LoadPalette then finds by bare name. Tables are filled with
// a marker colour beforehand where a test must tell untouched entries from written ones. The ramp
// test at the end needs no files and so stands outside the fixture.
class VisuPalettes : public ::testing::Test {
 protected:
  // An ofstream creates no directories, so without this each Write would fail silently; a folder
  // that already exists is no error.
  void SetUp() override { std::filesystem::create_directories(GetPresetFolder("")); }
  // Binary mode keeps "\n" as one byte on every platform. The temporary stream is closed at the
  // end of its statement, so the text is on disk before the caller loads it, and an existing file
  // of that name is replaced. No separator is added, so the folder string must end in one.
  static std::string Write(const std::string& name, const std::string& text) {
    const std::string path = GetPresetFolder("") + name + ".pal";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Green is the line's own index, so a colour found in the table tells which line it came from.
  // `red` is a plain function pointer: only lambdas without captures fit.
  static std::string Lines(int count, int (*red)(int)) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(red(i)) + " " + std::to_string(i) + " 7\n";
    return s;
  }
};

TEST_F(VisuPalettes, LinesLandAtTheirScaledEntriesAndTheRestTakesTheLastColour) {
  std::vector<uint32_t> table(256, 0xDEADBEEF);
  Write("red", "255 0 0\n");
  ASSERT_TRUE(LoadPalette("red", table.data(), 256, 1.0));
  for (uint32_t c : table) ASSERT_EQ(c, Rgb(255, 0, 0));

  Write("ramp", Lines(256, [](int i) { return 255 - i; }));
  ASSERT_TRUE(LoadPalette("ramp", table.data(), 256, 1.0));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], Rgb(255 - i, i, 7)) << i;

  Write("half", Lines(128, [](int i) { return i; }));
  ASSERT_TRUE(LoadPalette("half", table.data(), 256, 2.0));
  EXPECT_EQ(table[0], Rgb(0, 0, 7));
  for (int i = 1; i < 128; ++i) {
    ASSERT_EQ(table[2 * i - 1], Rgb(i, i, 7)) << i;
    ASSERT_EQ(table[2 * i], Rgb(i, i, 7)) << i;
  }

  // An empty line ends the palette: the rest gets the last colour at the
  // positions the next lines would have had.
  Write("short", "1 2 3\n4 5 6\n\n7 8 9\n");
  // The table still holds the previous palette, where entry 3 was Rgb(2, 2, 7); finding 0 there
  // shows that loading clears the table first.
  ASSERT_TRUE(LoadPalette("short", table.data(), 8, 2.0));
  EXPECT_EQ(table[0], Rgb(1, 2, 3));
  EXPECT_EQ(table[1], Rgb(4, 5, 6));
  EXPECT_EQ(table[2], Rgb(4, 5, 6));
  EXPECT_EQ(table[4], Rgb(4, 5, 6));
  EXPECT_EQ(table[6], Rgb(4, 5, 6));
  EXPECT_EQ(table[3], 0u) << "between the positions the table stays clear";

  // Values modulo 256; a missing number keeps the one of the line before.
  Write("odd", "300 -1 2\n9\n");
  // 300 - 256 = 44 and -1 wraps to 255. The second line gives only red, so green 255 and blue 2
  // carry over.
  ASSERT_TRUE(LoadPalette("odd", table.data(), 2, 1.0));
  EXPECT_EQ(table[0], Rgb(44, 255, 2));
  EXPECT_EQ(table[1], Rgb(9, 255, 2));

  // Files at the edges of the format, each into a table of `count` entries
  // with one guard entry behind it.
  const std::string longLine = "1 2 3" + std::string(300, ' ') + "77 77 77\n4 5 6\n";
  // In longLine the 77s start after 305 characters. Were the cut-off rest read as a line of its
  // own, entry 1 would be Rgb(77, 77, 77). At scale 0.1 both lines fall on entry 0, where the
  // later one wins.
  const struct {
    const char* what;
    std::string text;
    int32_t count;
    double scale;
    std::vector<uint32_t> want;
  } files[] = {
      {"an empty file: every entry black", "", 4, 1.0, {0, 0, 0, 0}},
      {"an empty first line: every entry black", "\n1 2 3\n", 3, 1.0, {0, 0, 0}},
      {"one line over two entries fills both", "1 2 3\n", 2, 1.0, {Rgb(1, 2, 3), Rgb(1, 2, 3)}},
      {"one entry", "1 2 3\n4 5 6\n", 1, 1.0, {Rgb(1, 2, 3)}},
      {"a line past 255 characters loses its rest", longLine, 3, 1.0, {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(4, 5, 6)}},
      {"the smallest scale: ten lines an entry", "1 1 1\n2 2 2\n", 2, 0.1, {Rgb(2, 2, 2), Rgb(2, 2, 2)}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    std::vector<uint32_t> t(static_cast<size_t>(f.count) + 1, 0xDEADBEEF);
    Write("edge", f.text);
    ASSERT_TRUE(LoadPalette("edge", t.data(), f.count, f.scale));
    EXPECT_EQ(std::vector<uint32_t>(t.begin(), t.end() - 1), f.want);
    EXPECT_EQ(t.back(), 0xDEADBEEFu) << "nothing written past the table";
  }
}

// A false return has two meanings here: refused arguments leave the table alone, while a missing
// file still fills it with a grey ramp that stays white from entry 255 on.
TEST_F(VisuPalettes, RefusedArgumentsLeaveTheTableAndAMissingFileGivesGrey) {
  std::vector<uint32_t> table(300, 0x123456);
  Write("ok", "1 1 1\n");
  const struct {
    const char* name;
    double scale;
  } refused[] = {{"ok", 0.05}, {"ok", 10.5}, {"", 1.0}, {"../x", 1.0}, {"a/b", 1.0}, {"a\\b", 1.0}};
  for (const auto& r : refused) {
    EXPECT_FALSE(LoadPalette(r.name, table.data(), 300, r.scale)) << r.name << " " << r.scale;
    EXPECT_EQ(table[0], 0x123456u);
  }
  EXPECT_TRUE(LoadPalette("ok", table.data(), 300, 10.0)) << "scale 10 is taken";
  EXPECT_TRUE(LoadPalette("ok", table.data(), 300, 0.1)) << "scale 0.1 is taken";
  // The two accepted loads overwrote the table, so the marker is put back before the next
  // refusals.
  table.assign(300, 0x123456);
  EXPECT_FALSE(LoadPalette("ok", table.data(), 0, 1.0)) << "no entries";
  EXPECT_FALSE(LoadPalette("ok", nullptr, 300, 1.0)) << "no table";
  const std::string ok = GetPresetFolder("") + "ok.pal";
  EXPECT_FALSE(LoadPaletteFile(ok, table.data(), 0, 1.0)) << "a file into no entries";
  EXPECT_FALSE(LoadPaletteFile(ok, table.data(), 300, 10.5));
  EXPECT_EQ(table[0], 0x123456u);
  table.push_back(0x123456);  // a guard entry behind the 300
  EXPECT_FALSE(LoadPalette("absent", table.data(), 300, 1.0));
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[100], Rgb(100, 100, 100));
  EXPECT_EQ(table[254], Rgb(254, 254, 254));
  EXPECT_EQ(table[255], Rgb(255, 255, 255));
  EXPECT_EQ(table[299], Rgb(255, 255, 255));
  EXPECT_EQ(table[300], 0x123456u) << "nothing written past the table";
}

TEST(VisuColourRamps, HeatAndBlends) {
  // With a = x * 256 truncated, blue rises by 8 a row up to row 31, then green rises by 4 while
  // blue falls: row 64 gives green 4 * 32 = 128 and blue 252 - 128 = 124. From row 96 red rises by
  // 8, so row 112 gives 128. From row 192 blue falls from 240 by 8, so row 200 gives 176. Finite
  // values past the end stay red, but infinity gives black.
  const struct {
    double x;
    uint32_t want;
  } heat[] = {{0.0, 0},
              {0.5, Rgb(252, 252, 0)},
              {1.0, Rgb(252, 0, 0)},
              {16 / 256.0, Rgb(0, 0, 128)},
              {64 / 256.0, Rgb(0, 128, 124)},
              {112 / 256.0, Rgb(128, 252, 0)},
              {200 / 256.0, Rgb(252, 0, 176)},
              // x 256 truncated: 100.7 is row 100 of the third part.
              {100.7 / 256, Rgb(32, 252, 0)},
              {31.9 / 256, Rgb(0, 0, 248)},
              // Each row of the ramp at its ends and the first value past them.
              {-1 / 256.0, Rgb(0, 0, 248)},  // 8a modulo 256
              {31 / 256.0, Rgb(0, 0, 248)},
              {32 / 256.0, Rgb(0, 0, 252)},
              {95 / 256.0, Rgb(0, 252, 0)},
              {96 / 256.0, Rgb(0, 252, 0)},
              {127 / 256.0, Rgb(248, 252, 0)},
              {128 / 256.0, Rgb(252, 252, 0)},
              {191 / 256.0, Rgb(252, 0, 252)},
              {192 / 256.0, Rgb(252, 0, 240)},
              {222 / 256.0, Rgb(252, 0, 0)},
              {223 / 256.0, Rgb(252, 0, 0)},
              {2.0, Rgb(252, 0, 0)},
              // No number is the ramp's foot, black, as an empty level is.
              {std::nan(""), 0},
              {-std::numeric_limits<double>::infinity(), 0},
              {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& h : heat) EXPECT_EQ(HeatColour(h.x), h.want) << h.x;
  // Blue falls from a to b while red and green rise, so both directions are covered: halfway gives
  // (10 + 110) / 2 = 60, 120 and 15. Weights outside 0 to 1 are clamped, and NaN counts as 0.
  const uint32_t a = Rgb(10, 20, 30), b = Rgb(110, 220, 0);
  EXPECT_EQ(BlendColours(1.5, a, b), b);
  EXPECT_EQ(BlendColours(-1, a, b), a);
  EXPECT_EQ(BlendColours(std::nan(""), a, b), a);
  EXPECT_EQ(BlendColours(0.5, a, b), Rgb(60, 120, 15));
  EXPECT_EQ(GreyBlend(0), 0x828282u);
  EXPECT_EQ(GreyBlend(1), 0x969696u);
}

}  // namespace
}  // namespace rx
