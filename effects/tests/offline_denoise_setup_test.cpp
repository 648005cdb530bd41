/*
 * Checks the offline denoiser's settings through real files in the test temp directory: text is
 * written, parsed into a setup and compared field by field, and a setup is written back and its
 * keys listed. Both directions go through the profile cache, so it is cleared after each write and
 * before the next read.
 */
#include "effects/restoration/offline_denoise_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/base/profile.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anyone reads it.
  std::ofstream(path, std::ios::binary) << text;
  rx::platform::ClearProfileCache();
  return path;
}

TEST(OfflineDenoiseSetupFile, ReadsItsKeysWithTheirDefaults) {
  struct Case {
    const char* text;
    int precision, strength, mix, resolution;
  } cases[] = {
      // No "Precision": the normal precision, not 1 (which never ends a run).
      {"[Denoising]\nStrength=7\n", 3, 7, 40, 2},
      {"[Denoising]\nPrecision=8\nMixVel50=12\nRes=3\n", 8, 4, 12, 3},
      // "Mix" present: no mixing whatever "MixVel50" says.
      {"[Denoising]\nMixVel50=12\nMix=1\n", 3, 4, 40, 2},
      // The real-time denoiser's decimal texts: their integer part.
      {"[Denoising]\nStrength=50.0\nMixVel50=12.0\n", 3, 50, 12, 2},
      // Text that is no number reads 0.
      {"[Denoising]\nStrength=abc\nPrecision=x\n", 0, 0, 40, 2},
      {"", 3, 4, 40, 2},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The counter gives each case its own file, setup0.nrd, setup1.nrd and so on.
    const OfflineDenoiseSetup s = ReadOfflineDenoiseSetup(WriteFile("setup" + std::to_string(i++) + ".nrd", c.text));
    EXPECT_EQ(s.precision, c.precision);
    EXPECT_EQ(s.strength, c.strength);
    EXPECT_EQ(s.mix, c.mix);
    EXPECT_EQ(s.resolution, c.resolution);
    // No case's text sets release or level scale, so their defaults must come back each time.
    EXPECT_EQ(s.release, 10);
    EXPECT_EQ(s.levelScale, 2);
  }
  EXPECT_EQ(OfflineDenoiseFftSize(1), 2048);
  EXPECT_EQ(OfflineDenoiseFftSize(3), 8192);
  // A step of 0 yields 0, not a fallback size.
  EXPECT_EQ(OfflineDenoiseFftSize(0), 0);
}

TEST(OfflineDenoiseSetupFile, WritesTheFourteenKeysAndKeepsTheOthers) {
  const std::string path = WriteFile("written.nrd", "[Denoising]\nFilterMode=2\nMix=1\n");
  OfflineDenoiseSetup s;
  s.strength = 9;
  s.mix = 20;
  ASSERT_TRUE(WriteOfflineDenoiseSetup(path, s));
  rx::platform::ClearProfileCache();
  const std::vector<std::string> keys = rx::platform::GetProfileKeys(path, "Denoising");
  // Sixteen names: the two already in the file keep their place in front, then the fourteen
  // written ones follow in this order.
  const std::vector<std::string> want = {"FilterMode", "Mix",     "Presaudio", "Presnoise", "Precision", "StrengthFine",
                                         "Strength",   "Stren",   "Res",       "Attack",    "Release",   "Smooth",
                                         "MixVel50",   "Histo",   "Scalex",    "Scaley"};
  EXPECT_EQ(keys, want);
  EXPECT_EQ(rx::platform::GetProfileString(path, "Denoising", "Strength", ""), "9");
  EXPECT_EQ(rx::platform::GetProfileString(path, "Denoising", "FilterMode", ""), "2");
}

}  // namespace
