#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "platform/base/files.h"

namespace {

TEST(NoisePrintTake, LengthFollowsTheSettingAndTheRealRate) {
  struct Case {
    float length, autoFlag;
    int32_t rate;
    int64_t frames;
  } cases[] = {
      {500.0f, 0.0f, 44100, 4410},      // 2205 raised to the shortest print
      {25000.0f, 0.0f, 44100, 110250},  // the longest
      {5000.0f, 0.0f, 44100, 22050},
      {5000.0f, 1.0f, 44100, 11025},  // the automatic length whatever "Length" says
      {5000.0f, 1.0f, 48000, 12000},  // at the effect's real rate
      {25000.0f, 0.0f, 96000, 240000},
  };
  for (const Case& c : cases) {
    CCompoundDenoisDehiss compound(203);
    CVirtualDenoiser& d = *compound.Denoiser();
    d.SetProperty(1, c.rate);
    d.SetParameterValueById(3, c.length);
    d.SetParameterValueById(4, c.autoFlag);
    EXPECT_EQ(d.NoisePrintFrames(), c.frames) << c.length << " " << c.autoFlag << " " << c.rate;
  }
}

TEST(NoisePrintTake, StartHeldInTheRangeAndLengthToTheMaterial) {
  struct Case {
    int64_t position, left, right, material, length;
    int64_t start, taken;
    bool clamped;
  } cases[] = {
      {-1, 1000, 9000, 100000, 4410, 1000, 4410, false},    // negative: the range start
      {200, 1000, 9000, 100000, 4410, 1000, 4410, false},   // before the range: its start
      {5000, 1000, 9000, 100000, 4410, 5000, 4410, false},
      {20000, 1000, 9000, 100000, 4410, 9000, 4410, false},  // after it: its end, running past it
      {5000, 1000, 9000, 7000, 4410, 5000, 2000, true},     // cut at the material's end
      {5000, 1000, 9000, 3000, 4410, 3000, 0, true},
  };
  for (const Case& c : cases) {
    const NoisePrintTake t = NoisePrintTakeSpan(c.position, c.left, c.right, c.material, c.length);
    EXPECT_EQ(t.start, c.start) << c.position << " " << c.material;
    EXPECT_EQ(t.length, c.taken) << c.position << " " << c.material;
    EXPECT_EQ(t.clamped, c.clamped) << c.position << " " << c.material;
  }

  // Through the denoiser: a take near the end of the material uses only
  // what is there and says so; nothing after it is read.
  CCompoundDenoisDehiss compound(203);
  CVirtualDenoiser& d = *compound.Denoiser();
  d.SetParameterValueById(4, 1.0f);  // 11025 frames wanted
  std::vector<float> material(2 * 12000);
  for (size_t i = 0; i < material.size(); ++i) material[i] = 0.01f * static_cast<float>(std::sin(0.37 * i * i));
  bool clamped = false;
  EXPECT_EQ(d.TakeNoisePrintFromMaterial(material.data(), 12000, 2, 6000, 0, 12000, &clamped), 1);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(d.NoisePrintName(), "NoisePrint");
  EXPECT_EQ(d.TakeNoisePrintFromMaterial(material.data(), 12000, 2, 12000, 0, 12000, &clamped), 0);
}

TEST(NoisePrintFiles, ResampledCopyNamesAndUserNames) {
  struct Case {
    const char* path;
    int32_t rate;
    const char* copy;
  } cases[] = {
      {"/p/NoisePrintSamples/Hiss.wav", 44100, "/p/NoisePrintSamples/Resam/Hiss#44kHz.wav"},
      {"/p/NoisePrintSamples/Hiss.wav", 8000, "/p/NoisePrintSamples/Resam/Hiss#08kHz.wav"},
      {"C:\\x\\Tape Hum.wav", 96000, "C:\\x\\Resam/Tape Hum#96kHz.wav"},
      {"Hiss.wav", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResampledNoisePrintPath(c.path, c.rate), c.copy) << c.path;
  EXPECT_EQ(NoisePrintListName("/p/Resam/Hiss#44kHz.wav"), "Hiss");
  EXPECT_EQ(NoisePrintListName("Hiss.wav"), "Hiss");
  EXPECT_EQ(UserNoisePrintBaseName("MyNoisePrint"), "MyNoisePrint_User");
  EXPECT_EQ(UserNoisePrintBaseName("Mine_User.wav"), "Mine_User");
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(NoisePrintFiles, StoreWritesWholeAndRefusesWithoutOverwrite) {
  const std::string folder = testing::TempDir() + "noiseprint_store";
  std::remove((folder + "/MyNoisePrint_User.wav").c_str());
  (void)rx::platform::CreateFolderTree(folder);
  std::string path;
  EXPECT_EQ(StoreUserNoisePrintFile(folder, "MyNoisePrint", "first", false, &path), 1);
  EXPECT_EQ(path, folder + "/MyNoisePrint_User.wav");
  EXPECT_EQ(Slurp(path), "first");
  EXPECT_EQ(StoreUserNoisePrintFile(folder, "MyNoisePrint", "second", false, nullptr), -1);
  EXPECT_EQ(Slurp(path), "first");
  EXPECT_EQ(StoreUserNoisePrintFile(folder, "MyNoisePrint", "second", true, nullptr), 1);
  EXPECT_EQ(Slurp(path), "second");
  // A folder that cannot be written keeps nothing half-made and says so.
  EXPECT_EQ(StoreUserNoisePrintFile(folder + "/missing/deeper", "X", "bytes", true, nullptr), 0);
  EXPECT_EQ(StoreUserNoisePrintFile(folder, "", "bytes", true, nullptr), 0);
}

}  // namespace

namespace {

// The first channel's print after taking `frames` frames of quiet noise
// whose frames from `loudFrom` on are 20 times louder.
std::vector<float> PrintOf(int64_t frames, int64_t loudFrom, int32_t channels) {
  CCompoundDenoisDehiss c(203);
  CVirtualDenoiser& d = *c.Denoiser();
  d.SetParameterValueById(4, 0.0f);      // a set length,
  d.SetParameterValueById(3, 25000.0f);  // the longest: 110250 frames
  std::vector<float> noise(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < noise.size(); ++i) {
    const float gain = static_cast<int64_t>(i) / channels >= loudFrom ? 0.2f : 0.01f;
    noise[i] = gain * static_cast<float>(std::sin(0.37 * static_cast<double>(i) * static_cast<double>(i)));
  }
  if (d.TakeNoisePrint(noise.data(), frames, channels) != 1) return {};
  CDSPParamBridge& bridge = *c.Interface()->Engine()->Bridge();
  int32_t count = 0;
  const float* a = bridge.GetBuffer(11, 0, &count);
  const float* b = bridge.GetBuffer(12, 0, &count);
  if (a == nullptr || b == nullptr || count < 64) return {};
  std::vector<float> out(a, a + 64);
  if (channels == 1) {
    // A mono print: both channels carry the same spectrum.
    for (int i = 0; i < 64; ++i)
      if (a[i] != b[i]) return {};
  }
  return out;
}

TEST(NoisePrintTake, LongPrintsAreEstimatedFromTheirFirstFrames) {
  const std::vector<float> quiet = PrintOf(20000, 1 << 30, 2);
  ASSERT_FALSE(quiet.empty());
  // 100001 frames: only the first 20000 count, the loud rest is not heard.
  const std::vector<float> longer = PrintOf(100001, 20000, 2);
  ASSERT_EQ(longer.size(), quiet.size());
  for (size_t i = 0; i < quiet.size(); ++i) EXPECT_FLOAT_EQ(longer[i], quiet[i]) << i;
  // Exactly 100000 frames: all of them count.
  const std::vector<float> all = PrintOf(100000, 20000, 2);
  ASSERT_FALSE(all.empty());
  EXPECT_GT(all[20], 4.0f * quiet[20]);
  EXPECT_FALSE(PrintOf(30000, 1 << 30, 1).empty());
}

}  // namespace
