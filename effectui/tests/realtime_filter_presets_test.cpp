// The FFT processor's preset list from a folder of files: which files count
// (either section at the start, within the first 31 characters; any case of
// the extension), the order, the spectral simulations after a separator
// (read from the section the file has), the ".dhf" presets last, and a
// name listed once; and the files an entry's datum stands for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "effectui/fftproc/realtime_filter_presets.h"

namespace {

namespace fs = std::filesystem;

class FftPresetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("fft-presets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::vector<std::pair<std::string, std::string>> List() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const FftPresetEntry& e : ListFftProcessorPresets(dir_.string())) out.emplace_back(e.text, e.datum);
    return out;
  }
  fs::path dir_;
};

TEST_F(FftPresetFolder, TheListTakesEachKindOfFileInItsPlace) {
  Write("a_tone.FRF", "[Spektral-Filter-Parameter]\nResolution=2048\n");
  Write("b_hum.frf", "[FFT-Filter-Parameter]\nResolution=2048\n");
  Write("c_sim.frf", "[FFT-Filter-Parameter]\nSpectralSim=1\n");
  Write("d_sim.frf", "[Spektral-Filter-Parameter]\nSpectralSim=1\n");
  Write("d_unsim.frf", "[Spektral-Filter-Parameter]\nSpectralSim=0\n");
  Write("e_plain.frf", "Resolution=2048\n");
  Write("f_at20.frf", std::string(20, ' ') + "[FFT-Filter-Parameter]\n");  // ends at character 31
  Write("f_at21.frf", std::string(21, ' ') + "[FFT-Filter-Parameter]\n");  // one too far
  Write("g_hiss.dhf", "[Dehisser]\n");
  Write("b_hum.dhf", "[Dehisser]\n");  // its name is listed already
  Write("notes.txt", "[FFT-Filter-Parameter]\n");
  fs::create_directories(dir_ / "h_folder.frf");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"a_tone", "a_tone"}, {"b_hum", "b_hum"}, {"d_unsim", "d_unsim"}, {"f_at20", "f_at20"}, {"", ""},
      {"c_sim", "c_sim"},   {"d_sim", "d_sim"}, {"g_hiss", "g_hiss.dhf"},
  };
  EXPECT_EQ(List(), want);
}

TEST_F(FftPresetFolder, WithoutSimulationsThereIsNoSeparator) {
  Write("one.frf", "[FFT-Filter-Parameter]\n");
  Write("two.frf", "[FFT-Filter-Parameter]\n");
  Write("three.dhf", "");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"one", "one"}, {"two", "two"}, {"three", "three.dhf"}};
  EXPECT_EQ(List(), want);
  // Only simulations: the separator stands first.
  fs::remove(dir_ / "one.frf");
  fs::remove(dir_ / "three.dhf");
  Write("two.frf", "[FFT-Filter-Parameter]\nSpectralSim=1\n");
  const std::vector<std::pair<std::string, std::string>> sims = {{"", ""}, {"two", "two"}};
  EXPECT_EQ(List(), sims);
  EXPECT_TRUE(ListFftProcessorPresets((dir_ / "missing").string()).empty());
}

TEST(FftPresetFiles, TheFilesOfEachKindOfDatum) {
  const struct {
    const char* folder;
    const char* datum;
    const char* preset;
    const char* companion;
  } cases[] = {
      {"/p", "", "", ""},
      {"/p", " ", "", ""},
      {"/p", "hum", "/p/hum.frf", "/p/hum.frfx"},
      {"/p/", "hum", "/p/hum.frf", "/p/hum.frfx"},
      {"/p", "hum.frf", "/p/hum.frf", "/p/hum.frfx"},
      {"/p", "hum.old", "/p/hum.frf", "/p/hum.frfx"},
      {"/p", "hiss.dhf", "/p/hiss.dhf", "/p/hiss.dhfx"},
      {"/p", "HISS.DHF", "/p/HISS.DHF", "/p/HISS.DHFx"},
      {"/p", "a.dhf", "/p/a.dhf", "/p/a.dhfx"},
      {"/p", ".dhf", "/p/.frf", "/p/.frfx"},  // no name before the extension
      {"/p", "v1.2/hum", "/p/v1.2/hum.frf", "/p/v1.2/hum.frfx"},
      {"", "hum", "hum.frf", "hum.frfx"},
  };
  for (const auto& c : cases) {
    const FftPresetFiles f = FftPresetFilesOf(c.folder, c.datum);
    EXPECT_EQ(f.preset, c.preset) << c.folder << " " << c.datum;
    EXPECT_EQ(f.companion, c.companion) << c.folder << " " << c.datum;
  }
}

}  // namespace
