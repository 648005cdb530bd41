// The offline FFT filter's and dehisser's files: the last state read only
// after the first opening, the preset pairs and their companions, the
// checks on every value read, and the preset lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_files.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"

namespace {

namespace fs = std::filesystem;
namespace pf = rx::platform;

// The tests below work on process-wide settings, curve buffers and a preset folder on disk, so
// this fixture brings them to a known start before a test and clears the buffers and the folder
// after it. A test sets fields through the references that OfflineSettings() and OfflineBuffers()
// return, lets the code save or load, then inspects the files or the same state again. Buffers
// have to be allocated after Resolution is set, because a curve holds Resolution / 2 floats. Files
// changed directly on disk need the profile cache cleared before they are read as settings, which
// the helpers here do.
class OfflineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frees first, while the struct still holds the curve pointers; assigning the fresh struct
    // before this would lose them.
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    FftFilterSavedBlock() = OfflineSavedBlock{};
    // Whether an opening counts as the first is remembered apart from the settings, so resetting
    // those is not enough; without this call the first-opening tests would depend on the order of
    // the tests.
    ForgetOfflineFftFilterOpenings();
    fs::remove_all(OfflinePresetFolder());
    fs::create_directories(OfflinePresetFolder());
    // The folder was emptied behind the profile reader's back, so text cached from an earlier test
    // could otherwise still answer for a file of the same name.
    pf::ClearProfileCache();
  }
  void TearDown() override {
    FreeOfflineSpectralBuffers();
    fs::remove_all(OfflinePresetFolder());
    pf::ClearProfileCache();
  }
  static std::string At(const std::string& name) { return OfflinePresetFolder() + name; }
  // Binary mode keeps the line ends exactly as given. The temporary stream is closed at the end of
  // its statement, so the text is on disk before the cache is dropped.
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    pf::ClearProfileCache();
  }
  // Reads past the profile cache, byte for byte; a file that cannot be opened gives an empty
  // string.
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Drops the cache first so that the value comes from the file just saved. The fallback text
  // tells a missing key from one stored empty.
  static std::string Key(const std::string& path, const char* section, const char* key) {
    pf::ClearProfileCache();
    return pf::GetProfileString(path, section, key, "<none>");
  }
};

TEST_F(OfflineFiles, LastStateOnlyAfterTheFirstOpening) {
  // A state from an earlier program run is not read at the first opening.
  WriteText(At("fftfilt.tfi"), "[Spektral-Filter-Parameter]\r\nResolution=8192\r\nEdit_Mode=3\r\n");
  // The file above says 8192 and Edit_Mode 3, yet the defaults 2048 and 2 must stand after this
  // call.
  BeginOfflineFftFilterSession();
  EXPECT_EQ(OfflineSettings().Resolution, 2048);
  // The size list shows the same 2048 points before any buffer is made.
  EXPECT_EQ(256 << OfflineBuffers().resolutionIndex, 2048);
  EXPECT_EQ(OfflineSettings().Mode, 1);
  EXPECT_EQ(OfflineSettings().Edit_Mode, 2);
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  // Marks one bin at 2048 points. The next allocation, at 4096, carries the curve over to the
  // finer bins, so bin 10 lands on bin 20, which is checked after the reopening.
  OfflineBuffers().filterStatic[10] = 0.25f;
  OfflineSettings().Resolution = 4096;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSettings().Vol = -7.6f;
  // Mode does not survive the closing: the reopened session is expected back in Mode 1, while
  // size, volume and curves return as they were saved.
  OfflineSettings().Mode = 3;
  ASSERT_TRUE(EndOfflineFftFilterSession());
  // The volume is stored as a whole number with the fraction cut off, not rounded: -7.6 gives -7,
  // where rounding would give -8. The reopened session therefore has -7.0.
  EXPECT_EQ(Key(At("fftfilt.tfi"), kSpectralFilterSection, "Vol"), "-7");
  EXPECT_EQ(Key(At("fftfilt.tfi"), kSpectralFilterSection, "Volold"), "1.000000");
  // Three curves of N/2 = 2048 bins at 4 bytes a float, 24576 bytes in all.
  EXPECT_EQ(fs::file_size(At("fftfilt.tfix")), 3u * 2048u * 4u);
  // With the buffers gone and the settings back at their defaults, the size 4096 and the curve
  // values can only come from the files. The openings are not forgotten here, so the next one
  // counts as the second of the same run.
  FreeOfflineSpectralBuffers();

  OfflineSettings() = OfflineSpectralSettings{};
  BeginOfflineFftFilterSession();
  EXPECT_EQ(OfflineSettings().Resolution, 4096);
  // The index counts doublings from 256: 256 << 4 is 4096.
  EXPECT_EQ(OfflineBuffers().resolutionIndex, 4);
  EXPECT_EQ(OfflineBuffers().allocatedSize, 4096);
  EXPECT_EQ(OfflineSettings().Mode, 1);
  EXPECT_FLOAT_EQ(OfflineSettings().Vol, -7.0f);
  EXPECT_EQ(OfflineBuffers().filterStatic[20], 0.25f);  // 10 at 2048 points, twice at 4096
  // Bin 22 comes from the old bin 11, which was never touched, so the mark has not spread to its
  // neighbour.
  EXPECT_EQ(OfflineBuffers().filterStatic[22], 1.0f);
}

// Opens and closes without a change, so the file shows both the default of a key and the way it is
// written.
TEST_F(OfflineFiles, TheFirstOpeningClosesWithTheDefaultOfEveryKey) {
  BeginOfflineFftFilterSession();
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  ASSERT_TRUE(EndOfflineFftFilterSession());
  // Compared as text, which pins the number format too: Vol is written without decimals, Volold
  // with six.
  const struct {
    const char* key;
    const char* value;
  } defaults[] = {
      {"Resolution", "2048"},   {"Mode", "1"},           {"Analyse_Precision", "0"}, {"Morph_Mode", "2"},
      {"Drawmode", "1"},        {"Notes_vs_kHz", "1"},   {"Threshold", "-120"},      {"Freq_lin_vs_log", "2"},
      {"dB_lin_vs_log", "2"},   {"Edit_Mode", "2"},      {"Max_Range", "30"},        {"Min_Range", "-114"},
      {"Channels", "3"},        {"Gitter", "2"},         {"Number_Figures", "2"},    {"Filter_Precision", "3"},
      {"Analyse_Accuracy", "1"}, {"Scrollx", "1"},       {"Scrolly", "600"},         {"Zoomx", "0"},
      {"Zoomy", "600"},         {"Zoomy_Filter", "500"}, {"Anal_Frames", "1"},       {"Vol", "0"},
      {"Volold", "1.000000"},
  };
  for (const auto& d : defaults)
    EXPECT_EQ(Key(At("fftfilt.tfi"), kSpectralFilterSection, d.key), d.value) << d.key;
  EXPECT_EQ(OfflineBuffers().resolutionIndex, 3);
}

// Writing and reading find the companion by different rules. Writing replaces the extension with
// .ffx; reading appends an x to a .frf name in either letter case and uses .ffx for the other
// names.
TEST_F(OfflineFiles, CompanionPaths) {
  struct Case {
    const char* chosen;
    const char* settingsWritten;
    const char* curvesWritten;
    const char* curvesRead;
  };
  for (const Case c : {Case{"/p/a.frf", "/p/a.frf", "/p/a.ffx", "/p/a.frfx"},
                       Case{"/p/a.FRF", "/p/a.FRF", "/p/a.ffx", "/p/a.FRFx"},
                       Case{"/p/a.fff", "/p/a.fff", "/p/a.ffx", "/p/a.ffx"},
                       Case{"/p/a", "/p/a.fff", "/p/a.ffx", "/p/a.ffx"},
                       Case{"/p.d/a.txt", "/p.d/a.txt", "/p.d/a.ffx", "/p.d/a.ffx"}}) {
    EXPECT_EQ(PresetSettingsPathForWrite(c.chosen), c.settingsWritten) << c.chosen;
    // The curve path is derived from the settings path that results, not from the chosen name:
    // "/p/a" first becomes "/p/a.fff" and then "/p/a.ffx".
    EXPECT_EQ(PresetCurvePathForWrite(PresetSettingsPathForWrite(c.chosen)), c.curvesWritten) << c.chosen;
    EXPECT_EQ(PresetCurvePathForRead(c.chosen), c.curvesRead) << c.chosen;
  }
}

// With kByEditMode the current Edit_Mode decides what goes into the companion. Both curve modes
// write 3 * 2048 * 4 = 24576 bytes at 4096 points; Edit_Mode 1 still creates the file but leaves
// it empty, as file_size would throw on a missing one.
TEST_F(OfflineFiles, CompanionFollowsEditMode) {
  OfflineSettings().Resolution = 4096;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  // The mark sits in an output curve and not in a filter, so finding it in the file proves which
  // family of curves was stored.
  OfflineBuffers().outEnd[7] = 9.0f;
  struct Case {
    int16_t edit;
    uintmax_t bytes;
  };
  for (const Case c : {Case{2, 24576}, Case{3, 24576}, Case{1, 0}}) {
    OfflineSettings().Edit_Mode = c.edit;
    const std::string p = At("e" + std::to_string(c.edit) + ".fff");
    ASSERT_TRUE(WriteSpectralFilterFiles(p, PresetCurvePathForWrite(p), PresetCurves::kByEditMode));
    EXPECT_EQ(fs::file_size(PresetCurvePathForWrite(p)), c.bytes) << c.edit;
  }
  // Edit_Mode 3 stores the output curves.
  std::ifstream f(At("e3.ffx"), std::ios::binary);
  // The sets follow each other as static, start, end. Bin 7 of the third lies after two sets of
  // 2048 floats, at byte (4096 + 7) * 4 = 16412.
  f.seekg((2 * 2048 + 7) * 4);
  float v = 0;
  f.read(reinterpret_cast<char*>(&v), 4);
  EXPECT_EQ(v, 9.0f);
}

// A curve file read back fills each of the three sets from its own third
// of the file, up to each set's last bin: the filters, or by Edit_Mode 3
// the outputs.
TEST_F(OfflineFiles, ACurveFileFillsEverySetFromItsOwnPart) {
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  constexpr int32_t half = 512;
  std::string bytes;
  // Each value names its own place: set 0 runs from 1000 to 1511, set 1 from 2000 to 2511 and set
  // 2 from 3000 to 3511. A value read into the wrong set or bin is therefore recognisable, and all
  // of them are exact in a float.
  for (int set = 0; set < 3; ++set)
    for (int32_t k = 0; k < half; ++k) {
      const float v = 1000.0f * (set + 1) + static_cast<float>(k);
      uint32_t u = 0;
      std::memcpy(&u, &v, 4);
      // Low byte first, the byte order in which the curve files are read.
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(u >> (8 * b)));
    }
  const std::string path = At("sets.ffx");
  std::ofstream(path, std::ios::binary) << bytes;
  OfflineSpectralBuffers& b = OfflineBuffers();
  // The rows keep raw curve pointers, so the buffers must not be allocated again until the loop
  // below is done.
  const struct {
    const char* what;
    int16_t edit;
    PresetCurves which;
    float* sets[3];
  } cases[] = {
      {"filters", 2, PresetCurves::kFilterCurves, {b.filterStatic, b.filterStart, b.filterEnd}},
      {"outputs by Edit_Mode 3", 3, PresetCurves::kByEditMode, {b.outStatic, b.outStart, b.outEnd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineSettings().Edit_Mode = c.edit;
    ASSERT_TRUE(ReadSpectralFilterCurves(path, c.which));
    // First, middle and last bin of a set; the last one shows that a set is filled to its end and
    // does not run into the next.
    for (int set = 0; set < 3; ++set)
      for (int32_t k : {0, half / 2, half - 1}) EXPECT_EQ(c.sets[set][k], 1000.0f * (set + 1) + k) << set << " " << k;
  }
}

// A setup read: the size index of N (256 is index 0), the analysis first,
// then the companion's filters for Edit_Mode 2 and 3, the outputs
// recombined; with Edit_Mode 3 each of the three sets limited to the larger
// analysis sum and every filter scaled by 0.2.
TEST_F(OfflineFiles, ASetupReadLimitsEachSetAndScalesTheFiltersInEditMode3) {
  // The analysis below is 1.0 in each bin. In Edit_Mode 3 a stored filter of 4 or 8 is limited to
  // 1 and scaled to 0.2, while 0.5 is under the limit and becomes 0.1. Edit_Mode 2 takes the
  // stored values unchanged, and Edit_Mode 1 leaves the filters at 1.0 although a companion
  // exists.
  const struct {
    int32_t resolution;
    int16_t edit, index;
    float filters[3];  // after the read; the companion holds 4, 0.5 and 8
  } cases[] = {
      {256, 3, 0, {0.2f, 0.1f, 0.2f}},
      {1024, 3, 2, {0.2f, 0.1f, 0.2f}},
      {1024, 2, 2, {4.0f, 0.5f, 8.0f}},
      {512, 1, 1, {1.0f, 1.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.resolution << " Edit_Mode " << c.edit);
    // Starts each row without curves; the filters of the row before would otherwise be carried
    // into the new size and spoil the row that expects 1.0.
    FreeOfflineSpectralBuffers();
    OfflineBuffers() = OfflineSpectralBuffers{};
    // A wrong index on purpose: 7 stands for 32768 points, which no row uses, so the read has to
    // set it, also for index 0.
    OfflineBuffers().resolutionIndex = 7;
    const int32_t half = c.resolution / 2;
    WriteText(At("setup.fff"), "[Spektral-Filter-Parameter]\nResolution=" + std::to_string(c.resolution) +
                                   "\nEdit_Mode=" + std::to_string(c.edit) + "\nMode=1\n");
    std::string bytes;
    for (const float v : {4.0f, 0.5f, 8.0f})
      for (int32_t k = 0; k < half; ++k) {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(u >> (8 * b)));
      }
    std::ofstream(At("setup.ffx"), std::ios::binary) << bytes;
    // Takes the place of the real analysis and fills the three input curves. It writes into
    // buffers sized by the Resolution just read, so the setup read must have allocated them before
    // it calls this.
    auto analyse = [](void*) {
      OfflineSpectralBuffers& b = OfflineBuffers();
      for (float* in : {b.inStatic, b.inStart, b.inEnd}) std::fill(in, in + OfflineSettings().Resolution / 2, 1.0f);
    };
    ASSERT_TRUE(ReadOfflineFftSetup(At("setup.fff"), analyse, nullptr));
    const OfflineSpectralBuffers& b = OfflineBuffers();
    EXPECT_EQ(b.resolutionIndex, c.index);
    EXPECT_EQ(OfflineSettings().Mode, 1);
    const float* filters[3] = {b.filterStatic, b.filterStart, b.filterEnd};
    const float* outs[3] = {b.outStatic, b.outStart, b.outEnd};
    for (int set = 0; set < 3; ++set)
      for (int32_t k : {0, half - 1}) {
        // The outputs are the inputs times the filters, and the inputs are 1.0, so both are
        // expected at the same value. The tolerance is there because 0.2 has no exact float.
        EXPECT_NEAR(filters[set][k], c.filters[set], 1e-5f) << set << " " << k;
        EXPECT_NEAR(outs[set][k], c.filters[set], 1e-5f) << set << " " << k;
      }
  }
}

TEST_F(OfflineFiles, PairIsWrittenTogether) {
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  // The companion's place is taken by a folder: neither file may change.
  fs::create_directories(At("blocked.ffx"));
  EXPECT_FALSE(WriteSpectralFilterFiles(At("blocked.fff"), At("blocked.ffx"), PresetCurves::kFilterCurves));
  EXPECT_FALSE(fs::exists(At("blocked.fff")));
  // The failed save must also clean up after itself: no temporary file may stay in the preset
  // folder.
  for (const auto& e : fs::directory_iterator(OfflinePresetFolder()))
    EXPECT_EQ(e.path().filename().string().find("rxtmp"), std::string::npos) << e.path();
}

TEST_F(OfflineFiles, AFullDiskLeavesTheStoredPairAsItWas) {
  // An older pair at 2048, then a save at 4096 that runs out of room: the
  // stored settings and curves must still belong together, for a preset and
  // for the last state alike (curves of one size read with the settings of
  // another would put every curve set at the wrong offset).
  struct Case {
    const char* settings;
    const char* curves;
    bool state;
  };
  // The last state is saved under names the save function picks itself, so the second row has to
  // name those same files.
  for (const Case c : {Case{"p.fff", "p.ffx", false}, Case{"fftfilt.tfi", "fftfilt.tfix", true}}) {
    SCOPED_TRACE(c.settings);
    OfflineSettings().Resolution = 2048;
    OfflineSettings().Edit_Mode = 2;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    // The mark differs between the two saves, 0.25 and then 0.75, and so does the companion's
    // size, 12288 bytes against 24576; a half-replaced pair would show in either.
    OfflineBuffers().filterStart[5] = 0.25f;
    const auto save = [&] {
      return c.state ? SaveOfflineFftFilterState()
                     : WriteSpectralFilterFiles(At(c.settings), At(c.curves), PresetCurves::kFilterCurves);
    };
    ASSERT_TRUE(save());
    const std::string settingsBefore = ReadText(At(c.settings));
    const std::string curvesBefore = ReadText(At(c.curves));
    OfflineSettings().Resolution = 4096;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineBuffers().filterStart[5] = 0.75f;
    // Moves the failure one write further each time, so that the save breaks off at each of its
    // stages in turn.
    for (int passing : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "writes passing " << passing);
      bool saved = false;
      {
        // The inner block ends the fault before the files are looked at.
        pf::ScopedWriteFault full(passing);
        saved = save();
      }
      // A save that got through has replaced the pair, so comparing with the older contents would
      // no longer hold.
      if (saved) break;  // the fault came after the last write
      EXPECT_EQ(ReadText(At(c.settings)), settingsBefore);
      // Compared as a bool, so a mismatch does not print the binary curves.
      EXPECT_TRUE(ReadText(At(c.curves)) == curvesBefore);
      for (const auto& e : fs::directory_iterator(OfflinePresetFolder()))
        EXPECT_EQ(e.path().filename().string().find("rxtmp"), std::string::npos) << e.path();
    }
    pf::ClearProfileCache();
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
  }
}

TEST_F(OfflineFiles, ValuesReadAreChecked) {
  WriteText(At("odd.fff"),
            "[Spektral-Filter-Parameter]\r\nResolution=262144\r\nThreshold=150\r\nMin_Range=-250\r\n"
            "Max_Range=250\r\nFilter_Precision=6\r\nEdit_Mode=70000\r\nMode=9\r\nVol=nan\r\nVolold=-3\r\n");
  // Both fields start off their defaults, so a refused value that leaves the field alone can be
  // told from one that resets it.
  OfflineSettings().Resolution = 1024;
  OfflineSettings().Filter_Precision = 7;
  float level = 5.0f;
  // Returns the size as the file states it, even when it is not taken: the caller sees 262144
  // while Resolution stays at 1024.
  EXPECT_EQ(ReadSpectralFilterSettings(At("odd.fff"), &OfflineSettings(), &level), 262144);
  const OfflineSpectralSettings& s = OfflineSettings();
  EXPECT_EQ(s.Resolution, 1024);
  EXPECT_EQ(s.Threshold, 100);
  EXPECT_EQ(s.Min_Range, -200);
  EXPECT_EQ(s.Max_Range, 200);
  // Unlike the ranges, a precision that is not among the accepted ones is not moved to a
  // neighbour: 6 is dropped and the earlier 7 stays.
  EXPECT_EQ(s.Filter_Precision, 7);
  EXPECT_EQ(s.Edit_Mode, 3);
  EXPECT_EQ(s.Mode, 3);
  // Text that is no number gives 0 for the volume, and a negative Volold gives the neutral level
  // 1.0 in place of the 5.0 set above.
  EXPECT_EQ(s.Vol, 0.0f);
  EXPECT_EQ(level, 1.0f);
  EXPECT_EQ(LimitThreshold(150), 100);
  EXPECT_EQ(LimitThreshold(-250), -200);
  EXPECT_EQ(LimitMaxRange(250), 200);

  // A companion longer than its size is read only as far as three curves.
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  // One mebibyte, where three curves of 512 floats need 6144 bytes; reading it whole would run
  // past the buffers.
  std::ofstream(At("big.ffx"), std::ios::binary) << std::string(1 << 20, '\x7f');
  EXPECT_TRUE(ReadSpectralFilterCurves(At("big.ffx"), PresetCurves::kFilterCurves));
  EXPECT_EQ(OfflineBuffers().filterStatic[3], 1e6f);  // a huge gain is limited
  // Three floats that are not numbers, in a file far shorter than one curve. The read still
  // succeeds, and bin 0 goes from the 1e6 of the step before to 1.0.
  std::ofstream(At("nan.ffx"), std::ios::binary) << std::string(12, '\xff');
  EXPECT_TRUE(ReadSpectralFilterCurves(At("nan.ffx"), PresetCurves::kFilterCurves));
  EXPECT_EQ(OfflineBuffers().filterStatic[0], 1.0f);
}

// Every key of a settings file reaches its own field: each written off its
// default, and each read again at both ends of its range and one beyond.
TEST_F(OfflineFiles, EveryKeyReadReachesItsFieldWithinItsRange) {
  using S = OfflineSpectralSettings;
  // Each row ties a key to the field it must reach. The getters return double, so integer and
  // float fields share one table, and the values used are exact in both.
  const struct {
    const char* key;
    std::function<double(const S&)> field;
    const char* text;
    double want;
  } keys[] = {
      {"Resolution", [](const S& s) { return s.Resolution; }, "8192", 8192},
      {"Mode", [](const S& s) { return s.Mode; }, "3", 3},
      {"Analyse_Precision", [](const S& s) { return s.Analyse_Precision; }, "2", 2},
      {"Morph_Mode", [](const S& s) { return s.Morph_Mode; }, "4", 4},
      {"Drawmode", [](const S& s) { return s.Drawmode; }, "2", 2},
      {"Notes_vs_kHz", [](const S& s) { return s.Notes_vs_kHz; }, "2", 2},
      {"Threshold", [](const S& s) { return s.Threshold; }, "-80", -80},
      {"Freq_lin_vs_log", [](const S& s) { return s.Freq_lin_vs_log; }, "1", 1},
      {"dB_lin_vs_log", [](const S& s) { return s.dB_lin_vs_log; }, "1", 1},
      {"Edit_Mode", [](const S& s) { return s.Edit_Mode; }, "3", 3},
      {"Max_Range", [](const S& s) { return s.Max_Range; }, "12", 12},
      {"Min_Range", [](const S& s) { return s.Min_Range; }, "-60", -60},
      {"Channels", [](const S& s) { return s.Channels; }, "1", 1},
      {"Gitter", [](const S& s) { return s.Gitter; }, "1", 1},
      {"Number_Figures", [](const S& s) { return s.Number_Figures; }, "3", 3},
      {"Filter_Precision", [](const S& s) { return s.Filter_Precision; }, "4", 4},
      {"Analyse_Accuracy", [](const S& s) { return s.Analyse_Accuracy; }, "2", 2},
      {"Scrollx", [](const S& s) { return s.Scrollx; }, "250", 250},
      {"Scrolly", [](const S& s) { return s.Scrolly; }, "-300", -300},
      {"Zoomx", [](const S& s) { return s.Zoomx; }, "77", 77},
      {"Zoomy", [](const S& s) { return s.Zoomy; }, "450", 450},
      {"Zoomy_Filter", [](const S& s) { return s.Zoomy_Filter; }, "321", 321},
      {"Anal_Frames", [](const S& s) { return s.Anal_Frames; }, "12", 12},
      {"Vol", [](const S& s) { return s.Vol; }, "-6.5", -6.5},
  };
  std::string text = "[Spektral-Filter-Parameter]\r\n";
  for (const auto& k : keys) text += std::string(k.key) + "=" + k.text + "\r\n";
  text += "Volold=0.5\r\n";
  WriteText(At("all.fff"), text);
  // Volold has no row in the table because it is returned through this separate pointer and not in
  // the settings.
  float level = 0.0f;
  EXPECT_EQ(ReadSpectralFilterSettings(At("all.fff"), &OfflineSettings(), &level), 8192);
  for (const auto& k : keys) EXPECT_DOUBLE_EQ(k.field(OfflineSettings()), k.want) << k.key;
  EXPECT_FLOAT_EQ(level, 0.5f);

  // Each bounded key at its ends and one beyond: the ends are kept, beyond
  // them the nearer end is taken.
  const struct {
    const char* key;
    int lo, hi;
    std::function<double(const S&)> field;
  } ranges[] = {
      {"Mode", 1, 3, [](const S& s) { return s.Mode; }},
      {"Analyse_Precision", 0, 2, [](const S& s) { return s.Analyse_Precision; }},
      {"Morph_Mode", 1, 4, [](const S& s) { return s.Morph_Mode; }},
      {"Drawmode", 1, 2, [](const S& s) { return s.Drawmode; }},
      {"Notes_vs_kHz", 1, 2, [](const S& s) { return s.Notes_vs_kHz; }},
      {"Threshold", -200, 100, [](const S& s) { return s.Threshold; }},
      {"Freq_lin_vs_log", 1, 2, [](const S& s) { return s.Freq_lin_vs_log; }},
      {"dB_lin_vs_log", 1, 2, [](const S& s) { return s.dB_lin_vs_log; }},
      {"Edit_Mode", 1, 3, [](const S& s) { return s.Edit_Mode; }},
      {"Max_Range", -50, 200, [](const S& s) { return s.Max_Range; }},
      {"Min_Range", -200, 0, [](const S& s) { return s.Min_Range; }},
      {"Channels", 1, 3, [](const S& s) { return s.Channels; }},
      {"Gitter", 1, 2, [](const S& s) { return s.Gitter; }},
      {"Number_Figures", 1, 3, [](const S& s) { return s.Number_Figures; }},
      {"Analyse_Accuracy", 1, 2, [](const S& s) { return s.Analyse_Accuracy; }},
      {"Zoomx", 0, 1000, [](const S& s) { return s.Zoomx; }},
      {"Zoomy", 0, 1000, [](const S& s) { return s.Zoomy; }},
      {"Zoomy_Filter", 0, 1000, [](const S& s) { return s.Zoomy_Filter; }},
      {"Scrollx", 0, 1000, [](const S& s) { return s.Scrollx; }},
      {"Scrolly", -32768, 32767, [](const S& s) { return s.Scrolly; }},
      {"Anal_Frames", 1, 60, [](const S& s) { return s.Anal_Frames; }},
      {"Vol", -40, 20, [](const S& s) { return s.Vol; }},
  };
  // For Mode this writes 1, 3, 0 and 4 and expects 1, 3, 1 and 3. Scrolly shows why the limit must
  // come before the value is narrowed: -32769 has to give -32768 and not wrap round to 32767.
  for (const auto& r : ranges) {
    for (const auto& [value, want] : {std::pair{r.lo, r.lo}, std::pair{r.hi, r.hi}, std::pair{r.lo - 1, r.lo},
                                      std::pair{r.hi + 1, r.hi}}) {
      // The same path is rewritten for each value, so this depends on WriteText dropping the
      // cached text.
      WriteText(At("one.fff"), "[Spektral-Filter-Parameter]\r\n" + std::string(r.key) + "=" + std::to_string(value) + "\r\n");
      OfflineSettings() = OfflineSpectralSettings{};
      (void)ReadSpectralFilterSettings(At("one.fff"), &OfflineSettings(), &level);
      EXPECT_DOUBLE_EQ(r.field(OfflineSettings()), want) << r.key << "=" << value;
    }
  }
  // The frame sizes a run takes, from 256 to 131072, and none else.
  for (const auto& [value, taken] : {std::pair{256, true}, std::pair{131072, true}, std::pair{128, false},
                                     std::pair{262144, false}, std::pair{3000, false}}) {
    // Sizes are accepted or refused, not limited: 128, 262144 and 3000, which is no power of two,
    // leave the default 2048 in place, and the return value still reports what the file said.
    WriteText(At("one.fff"), "[Spektral-Filter-Parameter]\r\nResolution=" + std::to_string(value) + "\r\n");
    OfflineSettings() = OfflineSpectralSettings{};
    EXPECT_EQ(ReadSpectralFilterSettings(At("one.fff"), &OfflineSettings(), &level), value);
    EXPECT_EQ(OfflineSettings().Resolution, taken ? value : 2048) << value;
  }
}

TEST_F(OfflineFiles, SpectralSimulationPresetsAreRefused) {
  // Holds a valid filter section as well. The refusal has to come before any setting is taken, so
  // 512 must not reach Resolution.
  WriteText(At("sim.frf"), "[FFT-Filter-Parameter]\r\nSpectralSim=1\r\n[Spektral-Filter-Parameter]\r\nResolution=512\r\n");
  std::string message;
  EXPECT_FALSE(LoadOfflineFftPreset(At("sim.frf"), &message));
  EXPECT_EQ(message, kSpectralSimPresetText);
  EXPECT_EQ(OfflineSettings().Resolution, 2048);
}

TEST_F(OfflineFiles, DehisserPresets) {
  // Fractions are cut off when the preset is written: 12.7 comes back as 12 and 9.9 as 9.
  OfflineSettings().absorption = 12.7f;
  OfflineSettings().mix = 9.9f;
  OfflineSettings().Filter_Precision = 7;
  ASSERT_TRUE(WriteDehPreset(At("a.deh")));
  OfflineSettings() = OfflineSpectralSettings{};
  OfflineSettings().bypassDehiss = 1;
  ASSERT_TRUE(ReadDehPreset(At("a.deh"), DehRead::kFromList));
  EXPECT_EQ(OfflineSettings().absorption, 12.0f);
  EXPECT_EQ(OfflineSettings().mix, 9.0f);
  EXPECT_EQ(OfflineSettings().Filter_Precision, 7);
  EXPECT_EQ(OfflineSettings().bypassDehiss, 0);

  struct Case {
    int mode;
    DehRead how;
    int32_t precision;
  };
  WriteText(At("m.deh"), "");
  // The files hold just ModeFilter, and the way of reading matters for mode 2: from the list it
  // gives precision 3, from a load it comes out at 4, the value set beforehand. Mode 1 gives 8
  // either way.
  for (const Case c : {Case{2, DehRead::kFromList, 3}, Case{2, DehRead::kFromLoad, 4}, Case{3, DehRead::kFromLoad, 3},
                       Case{1, DehRead::kFromList, 8}, Case{1, DehRead::kFromLoad, 8}}) {
    WriteText(At("m.deh"), "[Dehisser]\r\nModeFilter=" + std::to_string(c.mode) + "\r\n");
    OfflineSettings().Filter_Precision = 4;
    ASSERT_TRUE(ReadDehPreset(At("m.deh"), c.how));
    EXPECT_EQ(OfflineSettings().Filter_Precision, c.precision) << c.mode;
  }

  // .dhf: the companion holds N/2 values; an older one of 1024 still reads.
  OfflineSettings().Resolution = 4096;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  // Bin 1500 lies beyond the 1024 values of an older companion but inside the 2048 of this size,
  // so it tells the two kinds of file apart.
  OfflineBuffers().filterStatic[1500] = 0.5f;
  OfflineSettings().bypassDehiss = 1;
  ASSERT_TRUE(WriteDhfPreset(At("b.dhf")));
  EXPECT_EQ(fs::file_size(At("b.dhfx")), 2048u * 4u);
  // Overwrites the value in memory, so the 0.5 expected after the read must come from the file.
  OfflineBuffers().filterStatic[1500] = 1.0f;
  ASSERT_TRUE(ReadDhfPreset(At("b.dhf")));
  EXPECT_EQ(OfflineBuffers().filterStatic[1500], 0.5f);
  EXPECT_EQ(OfflineSettings().bypassDehiss, 0);
  std::vector<float> old(1024, 0.25f);
  // Replaces the companion with 4096 bytes. Reading it sets bins 0 to 1023; bin 1500 keeps the 0.5
  // of the read before.
  std::ofstream(At("b.dhfx"), std::ios::binary).write(reinterpret_cast<const char*>(old.data()), 4096);
  ASSERT_TRUE(ReadDhfPreset(At("b.dhf")));
  EXPECT_EQ(OfflineBuffers().filterStatic[1023], 0.25f);
  EXPECT_EQ(OfflineBuffers().filterStatic[1500], 0.5f);

  // A save that cannot write its settings leaves the stored pair as it was:
  // neither a new curve beside the old settings nor a stray temporary file.
  OfflineSettings().bypassDehiss = 1;
  // Stores a full pair again, since the companion was just cut to the older size; the failed saves
  // below are measured against this one.
  ASSERT_TRUE(WriteDhfPreset(At("b.dhf")));
  const std::string settingsBefore = ReadText(At("b.dhf"));
  const uintmax_t companionBefore = fs::file_size(At("b.dhfx"));
  OfflineBuffers().filterStatic[1500] = 0.125f;
  OfflineSettings().bypassDehiss = 0;
  for (int passing : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "writes passing " << passing);
    bool saved = false;
    {
      rx::platform::ScopedWriteFault full(passing);
      saved = WriteDhfPreset(At("b.dhf"));
    }
    if (saved) continue;  // the fault came after the last write
    EXPECT_EQ(ReadText(At("b.dhf")), settingsBefore);
    // Old and new curve have the same size, so this catches a cut-off file only; the read below
    // checks the stored value itself.
    EXPECT_EQ(fs::file_size(At("b.dhfx")), companionBefore);
    OfflineBuffers().filterStatic[1500] = 1.0f;
    ASSERT_TRUE(ReadDhfPreset(At("b.dhf")));
    EXPECT_EQ(OfflineBuffers().filterStatic[1500], 0.5f);
    // Puts back the unsaved value that the read replaced; otherwise the next attempt would save
    // what is already stored and a leak could not be seen.
    OfflineBuffers().filterStatic[1500] = 0.125f;
    int files = 0;  // the settings, the curve and the settings' lock file
    for (const auto& e : fs::directory_iterator(fs::path(At("b.dhf")).parent_path()))
      if (e.path().filename().string().rfind("b.dhf", 0) == 0) ++files;
    EXPECT_EQ(files, 3);
  }

  EXPECT_TRUE(DeleteOfflinePreset("b", {".dhf", ".dhfx"}));
  EXPECT_FALSE(fs::exists(At("b.dhf")));
  EXPECT_FALSE(fs::exists(At("b.dhfx")));
}

TEST_F(OfflineFiles, DamagedDehisserFilterPresetsReadOnlyWhatTheyHold) {
  // Companions of every damaged kind: gains that are no numbers or beyond
  // range, a cut-off last value, nothing at all, a folder in the file's
  // place. The curve keeps what was not read; the settings are read.
  const auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  struct Case {
    const char* name;
    std::string bytes;  // "" with folder: a folder
    bool folder;
    float first[3];
  };
  // NaN and infinity become 1.0, a negative gain becomes 0 and 3e7 is limited to 1e6. The two odd
  // bytes of the cut-off file make no whole float and are ignored, so the bins after the first
  // keep the 0.5 filled in before the read.
  const Case cases[] = {
      {"odd gains", f32(NAN) + f32(INFINITY) + f32(-2.0f), false, {1.0f, 1.0f, 0.0f}},
      {"huge", f32(3e7f), false, {1e6f, 0.5f, 0.5f}},
      {"cut off", f32(0.25f) + std::string("\x01\x02", 2), false, {0.25f, 0.5f, 0.5f}},
      {"empty", "", false, {0.5f, 0.5f, 0.5f}},
      {"folder", "", true, {0.5f, 0.5f, 0.5f}},
  };
  OfflineSettings().Resolution = 2048;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each value is outside what its field takes, except BypDehiss=1, which is valid: reading a
    // filter preset switches that bypass off whatever the file says.
    WriteText(At("d.dhf"), "[Dehisser]\r\nAbsorption=999\r\nMix=-5\r\nRange=7\r\nLevelFigure=nan\r\nVol2old=-1\r\n"
                           "BypDehiss=1\r\nBypFilter=9\r\nSmoothIfPossible=-3\r\n");
    // Clears what the row before left, since the companion's place holds a file in some rows and a
    // folder in another.
    fs::remove_all(At("d.dhfx"));
    if (c.folder)
      fs::create_directories(At("d.dhfx"));
    else
      std::ofstream(At("d.dhfx"), std::ios::binary) << c.bytes;
    for (int k = 0; k < 1024; ++k) OfflineBuffers().filterStatic[k] = 0.5f;
    ASSERT_TRUE(ReadDhfPreset(At("d.dhf")));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(OfflineBuffers().filterStatic[k], c.first[k]) << k;
    EXPECT_EQ(OfflineBuffers().filterStatic[1023], 0.5f);
    const OfflineSpectralSettings& s = OfflineSettings();
    EXPECT_EQ(s.absorption, 100.0f);
    EXPECT_EQ(s.mix, 0.0f);
    EXPECT_EQ(s.range, 3);
    EXPECT_EQ(s.levelFigure, 0.0f);
    // Vol2old is kept with the buffers, not with the settings; the stored -1 gives the neutral
    // gain 1.0.
    EXPECT_EQ(OfflineBuffers().dehissFilterGain, 1.0f);
    EXPECT_EQ(s.bypassDehiss, 0);
    EXPECT_EQ(s.bypassFilter, 1);
    EXPECT_EQ(s.smoothIfPossible, 0);
  }
  // A preset that is not there reads nothing.
  OfflineSettings().absorption = 33.0f;
  EXPECT_FALSE(ReadDhfPreset(At("gone.dhf")));
  EXPECT_EQ(OfflineSettings().absorption, 33.0f);
}

TEST_F(OfflineFiles, PresetListsAndEntryZero) {
  WriteText(At("one.fff"), "");
  WriteText(At("two.FFF"), "");
  WriteText(At("x.deh"), "");
  const std::vector<std::string> list = OfflinePresetList("*.fff");
  // The entry for an unsaved preset comes first, then the two .fff files, with the extension
  // matched in either case and left off the name; x.deh does not match the pattern.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], kNotSavedPresetEntry);
  EXPECT_EQ(std::count(list.begin(), list.end(), "one"), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), "two"), 1);
  // The placeholder entry, a blank, a name leading out of the folder and an empty name are refused
  // before anything is deleted.
  for (const char* never : {kNotSavedPresetEntry, " ", "../one", ""}) EXPECT_FALSE(DeleteOfflinePreset(never, {".fff"}));
  EXPECT_FALSE(LoadOfflineFftPreset(At(std::string(kNotSavedPresetEntry) + ".fff"), nullptr));
  EXPECT_TRUE(fs::exists(At("one.fff")));
}

}  // namespace
