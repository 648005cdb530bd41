// Prints cut out of a project by the denoiser in its chain: where the cut
// starts, how long it is at the project's rate, what the user is told when
// the project ends first, storing it as a user file in the noise-print
// folder (a full disk keeps the old file) and copies at the effect's rate;
// the folder's samples in the list, applied (at the effect's rate, with
// their additions; damaged ones refused) and played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/playback/track_meters.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/project_test_util.h"
#include "effects/restoration/noise_print_preview.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_file.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"

namespace {

using rx::projecttest::ProjectTest;

// 16-bit material whose frame i holds (i mod 20000) - 10000 on the first
// channel and its negation on the second: a frame's value tells where it
// came from.
int16_t Marker(int64_t i, int32_t c) {
  const auto v = static_cast<int16_t>(i % 20000 - 10000);
  return c == 0 ? v : static_cast<int16_t>(-v);
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class NoisePrintCut : public ProjectTest {
 protected:
  void SetUp() override {
    home_ = Folder() + "home";
    std::filesystem::create_directories(home_);
    const char* old = std::getenv("RESTORIX_HOME");
    oldHome_ = old != nullptr ? old : "";
    hadHome_ = old != nullptr;
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    ProjectTest::SetUp();
    SetDenoiserCompanionHooks(DenoiserCompanionHooks{&rx::GetActiveProject, nullptr});
    compound_ = std::make_unique<CCompoundDenoisDehiss>(203);
    ASSERT_GE(compound_->EnsureEngineInterface(), 0);
  }
  void TearDown() override {
    compound_.reset();
    SetDenoiserCompanionHooks(DenoiserCompanionHooks{});
    ProjectTest::TearDown();
    if (hadHome_) {
      setenv("RESTORIX_HOME", oldHome_.c_str(), 1);
    } else {
      unsetenv("RESTORIX_HOME");
    }
  }
  CVirtualDenoiser& Denoiser() { return *compound_->Denoiser(); }
  CDSP1& Companion() { return *compound_->Companion(); }
  // A stereo wave of marker frames with the marked range [left, right],
  // the active project the denoiser's module opens on.
  ProjektInfo* Material(int64_t frames, int32_t rate, int64_t left, int64_t right) {
    ProjektInfo* w = Wave("material", frames, rate, 16, rx::kSiRam, 2);
    if (w == nullptr) return nullptr;
    for (int32_t c = 0; c < 2; ++c) {
      std::vector<int16_t> v(static_cast<size_t>(frames));
      for (int64_t i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = Marker(i, c);
      if (!rx::WriteSampleValues(rx::GetProjektSample(w, c), 0, v.data(), 2 * frames)) return nullptr;
    }
    w->pi_RangeInfo.ri_Left = left;
    w->pi_RangeInfo.ri_Right = right;
    rx::SetActiveProject(w);
    material_ = w;
    // The rack opening on the project prepares the companion for it.
    if (Denoiser().BeforeOpenDialog() != 0) return nullptr;
    return w;
  }
  // A stereo wave of noise of the given peak, the user's own sample.
  ProjektInfo* NoiseWave(const char* name, int64_t frames, int32_t peak, uint32_t seed) {
    ProjektInfo* w = Wave(name, frames, 44100, 16, rx::kSiRam, 2);
    if (w == nullptr) return nullptr;
    for (int32_t c = 0; c < 2; ++c) {
      std::vector<int16_t> v(static_cast<size_t>(frames));
      for (int16_t& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) % (2 * peak + 1) - peak);
      }
      if (!rx::WriteSampleValues(rx::GetProjektSample(w, c), 0, v.data(), 2 * frames)) return nullptr;
    }
    return w;
  }
  // The first half of a noise spectrum (buffer 11 .. 16) as it is now.
  std::vector<float> Spectrum(int32_t id) {
    CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
    const int32_t half = compound_->Interface()->Engine()->FFTLength() / 2;
    int32_t count = 0;
    const float* f = b.GetBuffer(id, 0, &count);
    if (f == nullptr || count < half) return {};
    return std::vector<float>(f, f + half);
  }
  // The first and last frame of the print's channel c.
  std::pair<float, float> Ends(ProjektInfo* print, int32_t c) {
    float first = 0.0f, last = 0.0f;
    rx::SampleInfo* s = rx::GetProjektSample(print, c);
    EXPECT_TRUE(ReadSampleValues16(s, 0, 1, 1, &first));
    EXPECT_TRUE(ReadSampleValues16(s, print->pi_Length - 1, 1, 1, &last));
    return {first, last};
  }
  ProjektInfo* material_ = nullptr;
  std::string home_, oldHome_;
  bool hadHome_ = false;
  std::unique_ptr<CCompoundDenoisDehiss> compound_;
};

TEST_F(NoisePrintCut, TheCutStartsInTheRangeAndTakesItsLengthAtTheProjectsRate) {
  struct Case {
    float length, autoFlag;
    int32_t rate;
    int64_t frames, position, left, right;
    int64_t start, taken;
    bool clamped;
  } cases[] = {
      {500.0f, 0.0f, 44100, 200000, 5000, 1000, 90000, 5000, 4410, false},       // 2205 raised to 4410
      {25000.0f, 0.0f, 44100, 200000, 5000, 1000, 90000, 5000, 110250, false},   // 110250, the longest
      {5000.0f, 1.0f, 44100, 200000, 5000, 1000, 90000, 5000, 11025, false},     // automatic whatever "Length"
      {5000.0f, 1.0f, 48000, 200000, 5000, 1000, 90000, 5000, 12000, false},     // at the project's own rate
      {5000.0f, 0.0f, 8000, 200000, 5000, 1000, 90000, 5000, 4000, false},
      {5000.0f, 1.0f, 44100, 200000, 200, 1000, 90000, 1000, 11025, false},      // before the range: its start
      {5000.0f, 1.0f, 44100, 200000, -1, 1000, 90000, 1000, 11025, false},       // none given: the range start
      {5000.0f, 1.0f, 44100, 200000, 150000, 1000, 90000, 90000, 11025, false},  // after it: its end
      {5000.0f, 1.0f, 44100, 60000, 55000, 0, 60000, 55000, 5000, true},         // the project ends first
  };
  for (const Case& c : cases) {
    ASSERT_NE(Material(c.frames, c.rate, c.left, c.right), nullptr);
    Denoiser().SetParameterValueById(3, c.length);
    Denoiser().SetParameterValueById(4, c.autoFlag);
    bool clamped = !c.clamped;
    ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, c.position, &clamped), 1) << c.position << " " << c.rate;
    EXPECT_EQ(clamped, c.clamped) << c.position;
    ProjektInfo* print = Companion().NoisePrintProject();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->pi_Length, c.taken) << c.length << " " << c.rate;
    EXPECT_EQ(rx::GetProjectSampleRate(print), c.rate);
    for (int32_t ch = 0; ch < 2; ++ch) {
      const auto [first, last] = Ends(print, ch);
      EXPECT_EQ(first, Marker(c.start, ch)) << c.position << " channel " << ch;
      EXPECT_EQ(last, Marker(c.start + c.taken - 1, ch)) << c.position << " channel " << ch;
    }
    EXPECT_EQ(Denoiser().NoisePrintName(), "NoisePrint");
    ASSERT_GT(Companion().Count(), 0);
    EXPECT_EQ(Companion().Entry(0), "NoisePrint");
    // Analysed and backed up at the engine's size.
    CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
    EXPECT_EQ(b.GetDenoiserParameter("NoisePrintFFTSize"), compound_->Interface()->Engine()->FFTLength());
    int32_t count = 0;
    const float* backup = b.GetBuffer(14, 0, &count);
    ASSERT_NE(backup, nullptr);
    EXPECT_GT(backup[40], 0.0f) << c.position;
    // The print stays with the companion; the next take closes it.
    rx::SetActiveProject(nullptr);
    rx::CloseProjekt(material_, 1);
  }
  // Nothing after the start: no print, nothing left open, and said so.
  ProjektInfo* w = Material(1000, 44100, 1000, 1000);
  ASSERT_NE(w, nullptr);
  bool clamped = false;
  EXPECT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 5000, &clamped), 0);
  EXPECT_TRUE(clamped);
  EXPECT_FALSE(Companion().HasNoisePrintProject());
  EXPECT_EQ(rx::GetNoisePrintProjekt(0), nullptr);
}

TEST_F(NoisePrintCut, AStoredPrintIsAUserFileAfterTheTakenPrintAndAFullDiskKeepsTheOldOne) {
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  Denoiser().SetParameterValueById(4, 1.0f);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 3000), 1);
  const std::string folder = rx::NoisePrintSampleFolder();
  const std::string path = folder + "MyNoisePrint_User.wav";
  // The wizard's default name.
  EXPECT_EQ(Denoiser().AddUserNoisePrint("MyNoisePrint", 0, false), 1);
  const std::string stored = Slurp(path);
  // A 16-bit stereo wave of the print's 11025 frames.
  ASSERT_GE(stored.size(), 44u);
  EXPECT_EQ(stored.substr(0, 4), "RIFF");
  EXPECT_EQ(stored.substr(8, 4), "WAVE");
  const size_t data = stored.find("data");
  ASSERT_NE(data, std::string::npos);
  ASSERT_GE(stored.size(), data + 8);
  uint32_t dataBytes = 0;
  for (int i = 3; i >= 0; --i) dataBytes = dataBytes << 8 | static_cast<uint8_t>(stored[data + 4 + i]);
  EXPECT_EQ(dataBytes, 11025u * 4u);
  ASSERT_GE(Companion().Count(), 2);
  EXPECT_EQ(Companion().Entry(0), "NoisePrint");
  EXPECT_EQ(Companion().Entry(1), "MyNoisePrint_User");
  // Again without overwrite: refused, the file as it was.
  EXPECT_EQ(Denoiser().AddUserNoisePrint("MyNoisePrint", 0, false), -1);
  EXPECT_EQ(Slurp(path), stored);

  // A new print stored over it on a disk that fills up after a few
  // writes: the old print is never gone, and no work file is left.
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 60000), 1);
  for (int passing = 0; passing < 4; ++passing) {
    int result = 1;
    {
      rx::platform::ScopedWriteFault full(passing);
      result = Denoiser().AddUserNoisePrint("MyNoisePrint_User", 0, true);
    }
    EXPECT_EQ(result, 0) << passing;
    EXPECT_EQ(Slurp(path), stored) << passing;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_TRUE(e.path().extension() == ".wav" || e.is_directory()) << e.path();
  }
  // With room again the new print takes its place.
  EXPECT_EQ(Denoiser().AddUserNoisePrint("MyNoisePrint_User", 0, true), 1);
  EXPECT_NE(Slurp(path), stored);
  EXPECT_EQ(Slurp(path).size(), stored.size());
}

TEST_F(NoisePrintCut, APrintAtAnotherRateIsUsedAsACopyInResam) {
  struct Case {
    int32_t from, to;
    const char* copy;
  } cases[] = {
      {48000, 44100, "Hiss#44kHz.wav"},
      {44100, 8000, "Hiss#08kHz.wav"},
      {22050, 96000, "Hiss#96kHz.wav"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Material(50000, 44100, 0, 50000), nullptr);
    ProjektInfo* hiss = Wave("Hiss.wav", 24000, c.from, 16, rx::kSiRam, 1);
    ASSERT_NE(hiss, nullptr);
    ProjektInfo* copy = Companion().MakeResampledCopy(hiss, c.to);
    ASSERT_NE(copy, nullptr) << c.to;
    EXPECT_STREQ(copy->pi_Name, c.copy);
    EXPECT_EQ(std::string(copy->pi_Folder), std::string(hiss->pi_Folder) + "Resam/");
    EXPECT_EQ(rx::GetProjectSampleRate(copy), c.to);
    EXPECT_NEAR(static_cast<double>(copy->pi_Length), 24000.0 * c.to / c.from, 2.0) << c.to;
    // The list and the print's name keep the source's name.
    EXPECT_EQ(NoisePrintListName(copy->pi_Name), "Hiss");
    EXPECT_EQ(Companion().MakeResampledCopy(hiss, c.from), nullptr);  // its own rate: no copy
    rx::SetActiveProject(nullptr);
    rx::CloseProjekt(copy, 1);
    rx::CloseProjekt(hiss, 1);
    rx::CloseProjekt(material_, 1);
  }

  // A search preview at 48 kHz handed to a denoiser running at 44.1 kHz is
  // taken whole, as a copy at the effect's rate.
  ASSERT_NE(Material(50000, 44100, 0, 50000), nullptr);
  compound_->SetProperty(1, 44100);
  Denoiser().SetProperty(1, 44100);
  ProjektInfo* preview = Wave("preview", 48000, 48000, 16, rx::kSiRam, 2);
  ASSERT_NE(preview, nullptr);
  int object = 0;
  ASSERT_EQ(Denoiser().TakeNoisePrint(preview, &object, 0), 1);
  ProjektInfo* print = Companion().NoisePrintProject();
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(rx::GetProjectSampleRate(print), 44100);
  EXPECT_NEAR(static_cast<double>(print->pi_Length), 44100.0, 2.0);
  EXPECT_EQ(NoisePrintListName(print->pi_Name), "NoisePrintSampleTemp");
  EXPECT_EQ(Companion().Entry(0), "NoisePrint");
  // Stored, it goes beside the listed prints, not among the copies.
  std::string stored;
  EXPECT_EQ(Companion().StoreUserNoisePrint("Preview", nullptr, false, &stored), 1);
  EXPECT_EQ(stored, rx::NoisePrintSampleFolder() + "Preview_User.wav");
  EXPECT_TRUE(std::filesystem::exists(stored));
}

// A WAV file of the folder: 16-bit noise of a fixed seed, or 32-bit float
// values as given.
void WriteSample(const std::string& path, int32_t rate, int32_t channels, int64_t frames, uint32_t seed = 7) {
  const rx::audio::WaveFormat f = rx::audio::MakeWaveFormat(channels, static_cast<uint32_t>(rate), 16);
  const uint32_t bytes = static_cast<uint32_t>(frames * channels * 2);
  std::vector<uint8_t> out = rx::audio::WaveFileHeader(f, bytes);
  for (int64_t i = 0; i < frames * channels; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const auto v = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) / 16 - 1024);
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}
void WriteFloatSample(const std::string& path, const std::vector<float>& values) {
  const rx::audio::WaveFormat f = rx::audio::MakeWaveFormat(1, 44100, 32, true);
  std::vector<uint8_t> out = rx::audio::WaveFileHeader(f, static_cast<uint32_t>(values.size() * 4));
  const auto* b = reinterpret_cast<const uint8_t*>(values.data());
  out.insert(out.end(), b, b + values.size() * 4);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Plays the denoiser's print through a player that keeps what it was
// handed: true when exactly one sample file was played, its header in
// *layout.
bool PlayedPrint(CVirtualDenoiser* denoiser, rx::audio::WaveFileLayout* layout) {
  static std::vector<std::string> played;
  played.clear();
  SetNoisePrintPreviewPlayer([](const char* path) {
    played.push_back(Slurp(path));
    return 1;
  });
  const int started = denoiser->PlayNoisePrintSource();
  SetNoisePrintPreviewPlayer(nullptr);
  return started == 1 && played.size() == 1 &&
         rx::audio::ParseWaveFileHeader(reinterpret_cast<const uint8_t*>(played[0].data()), played[0].size(), layout);
}

std::vector<std::string> Listed(CDSP1& c) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < c.Count(); ++i) names.push_back(c.Entry(i));
  return names;
}

TEST_F(NoisePrintCut, TheTakenPrintPlaysWithinItsRangeAndWithoutOneTheRackIsRefreshed) {
  static int refreshes = 0;
  refreshes = 0;
  DenoiserCompanionHooks hooks{&rx::GetActiveProject, nullptr};
  hooks.refreshEffectRack = [] { ++refreshes; };
  SetDenoiserCompanionHooks(hooks);
  ASSERT_NE(Material(200000, 44100, 1000, 90000), nullptr);
  EXPECT_EQ(Denoiser().PlayNoiseSample(), 0);  // nothing taken yet
  EXPECT_EQ(refreshes, 1);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 5000, nullptr), 1);
  ProjektInfo* print = Companion().NoisePrintProject();
  ASSERT_NE(print, nullptr);
  print->pi_RangeInfo.ri_Left = 100;
  print->pi_RangeInfo.ri_Right = 600;
  print->pi_PlayMode = 0;
  (void)Denoiser().PlayNoiseSample();
  (void)rx::StopForEffectPreview();
  EXPECT_EQ(print->pi_PlayMode, 8);  // handed to the preview
  EXPECT_EQ(print->pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(print->pi_RangeInfo.ri_Right, 600);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(NoisePrintCut, TheFolderSamplesAreListedUserPrintsFirstAndTemporariesNever) {
  const std::string folder = rx::NoisePrintSampleFolder();
  std::filesystem::create_directories(folder + "Resam");
  for (const char* name : {"Attic", "Hall_User", "SoundCloneSampleTemp", "TapeNoise_Weak", "Cellar_User"})
    WriteSample(folder + name + ".wav", 44100, 1, 5000);
  WriteSample(folder + "Resam/Attic#48kHz.wav", 48000, 1, 5000);   // copies are not listed
  std::ofstream(folder + "Attic.nsa") << "[NoiseSampleAdditions]\r\n";  // nor additions
  WriteSample(folder + "NoisePrintSampleTemp.wav", 44100, 1, 5000);
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 0), 1);
  Companion().BuildNoisePrintList("NoisePrint");
  const std::vector<std::string> names = Listed(Companion());
  ASSERT_GE(names.size(), 19u);
  EXPECT_EQ(names[0], "NoisePrint");
  // The user prints right after the taken one, in folder order.
  std::vector<std::string> users(names.begin() + 1, names.begin() + 3);
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::string>{"Cellar_User", "Hall_User"}));
  EXPECT_EQ(names[3], BuiltInNoisePrintNames[0]);
  EXPECT_EQ(names.back(), "Attic");
  EXPECT_EQ(std::count(names.begin(), names.end(), "TapeNoise_Weak"), 1);  // the built-in name, served by its file
  for (const char* never : {"NoisePrintSampleTemp", "SoundCloneSampleTemp", "Attic#48kHz"})
    EXPECT_EQ(std::count(names.begin(), names.end(), never), 0) << never;

  // "Default" is kept only while its sample is there.
  struct Case {
    bool file;
    std::string selected;
  } cases[] = {{false, DefaultNoisePrintName()}, {true, "Default"}};
  for (const Case& c : cases) {
    if (c.file) WriteSample(folder + "Default.wav", 44100, 1, 5000);
    Companion().BuildNoisePrintList("Default");
    ASSERT_GE(Companion().Selection(), 0) << c.file;
    EXPECT_EQ(Companion().Entry(Companion().Selection()), c.selected) << c.file;
  }
}

// The list's entries by text: the material's print under one name at a
// time and at the top, user prints after it, others at the end; the
// selection follows its entry, a removed selection falls to the first.
TEST_F(NoisePrintCut, ListEntriesAreAddedRemovedAndSelectedByTheirText) {
  CDSP1& c = Companion();
  c.BuildNoisePrintList(BuiltInNoisePrintNames[1]);
  const std::vector<std::string> builtIn = Listed(c);
  ASSERT_FALSE(builtIn.empty());
  const struct Step {
    const char* op;  // "add", "remove", "select"
    const char* text;
    bool result;
    std::vector<std::string> head;  // the first entries after
    const char* selected;
  } steps[] = {
      {"add", "NoisePrint", true, {"NoisePrint", builtIn[0]}, "NoisePrint"},
      {"add", "Hall_User", true, {"NoisePrint", "Hall_User", builtIn[0]}, "Hall_User"},
      {"select", BuiltInNoisePrintNames[1], true, {"NoisePrint", "Hall_User"}, BuiltInNoisePrintNames[1]},
      {"add", "NoisePrint*", true, {"NoisePrint*", "Hall_User", builtIn[0]}, "NoisePrint*"},
      {"add", "NoisePrintSampleTemp", false, {"NoisePrint*", "Hall_User"}, "NoisePrint*"},
      {"select", "Nowhere", false, {"NoisePrint*", "Hall_User"}, "NoisePrint*"},
      {"remove", "Hall_User", true, {"NoisePrint*", builtIn[0]}, "NoisePrint*"},
      {"remove", "NoisePrint*", true, {builtIn[0]}, builtIn[0].c_str()},
      {"remove", "NoisePrint*", false, {builtIn[0]}, builtIn[0].c_str()},
      {"add", "Attic", true, {builtIn[0]}, "Attic"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.op) + " " + s.text);
    const std::string op = s.op;
    const bool r = op == "add" ? c.AddListEntry(s.text) : op == "remove" ? c.RemoveListEntry(s.text) : c.SelectListEntry(s.text);
    EXPECT_EQ(r, s.result);
    const std::vector<std::string> names = Listed(c);
    ASSERT_GE(names.size(), s.head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(s.head.size())), s.head);
    ASSERT_GE(c.Selection(), 0);
    EXPECT_EQ(c.Entry(c.Selection()), s.selected);
  }
  EXPECT_EQ(Listed(c).back(), "Attic");
  // A sample in the folder by its exact name.
  const std::string folder = rx::NoisePrintSampleFolder();
  std::filesystem::create_directories(folder);
  WriteSample(folder + "Attic.wav", 44100, 1, 500);
  std::ofstream(folder + "Cellar.nsa") << "[NoiseSampleAdditions]\r\n";
  for (const auto& [name, exists] : std::vector<std::pair<std::string, bool>>{
           {"Attic", true}, {"attic", false}, {"Cellar", false}, {"Att", false}})
    EXPECT_EQ(CDSP1::NoisePrintFileExists(name), exists) << name;
}

TEST_F(NoisePrintCut, TheChosenPrintStaysChosenWhileTheListChangesAndAnEmptyListHasNone) {
  CDSP1& c = Companion();
  c.BuildNoisePrintList(BuiltInNoisePrintNames[2]);
  const std::vector<std::string> b = Listed(c);
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(c.Entry(c.Selection()), BuiltInNoisePrintNames[2]);
  // The effect chooses by index (a stored setting) without applying: flag 1.
  const auto choose = [&](int32_t index) { return Denoiser().SelectNoisePrint(index, nullptr, 1); };
  struct Step {
    std::string what;
    std::function<bool()> run;
    bool result;
    std::string selected;  // empty: no selection
  };
  const std::vector<Step> steps = {
      {"choose 3", [&] { return choose(3) == 0x101; }, true, b[3]},
      {"remove an entry above the chosen", [&] { return c.RemoveListEntry(b[1]); }, true, b[3]},
      {"a stored index past the end", [&] { return choose(c.Count() + 4) == 0x101; }, false, b[3]},
      {"a stored index below 0", [&] { return choose(-1) == 0x101; }, false, b[3]},
      {"a stored index past the end, applied: the print in use stays",
       [&] {
         const std::string inUse = Denoiser().NoisePrintName();
         return Denoiser().SelectNoisePrint(c.Count(), nullptr, 0) == 0 && Denoiser().NoisePrintName() == inUse;
       },
       true, b[3]},
      {"remove an entry below the chosen", [&] { return c.RemoveListEntry(b[4]); }, true, b[3]},
      {"remove the chosen", [&] { return c.RemoveListEntry(b[3]); }, true, b[0]},
      {"remove what is not listed", [&] { return c.RemoveListEntry(b[3]); }, false, b[0]},
      {"empty the list",
       [&] {
         bool all = true;
         while (c.Count() > 0) all = c.RemoveListEntry(c.Entry(0)) && all;
         return all;
       },
       true, ""},
      {"choose in the empty list", [&] { return choose(0) == 0x101; }, false, ""},
      {"apply with nothing chosen", [&] { return c.ApplySelectedNoisePrint(); }, false, ""},
      {"add into the emptied list", [&] { return c.AddListEntry("Attic"); }, true, "Attic"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.run(), s.result);
    if (s.selected.empty()) {
      EXPECT_EQ(c.Count(), 0);
      EXPECT_EQ(c.Selection(), -1);
      EXPECT_EQ(Denoiser().GetSelectedNoisePrintIndex(), 0);
      EXPECT_EQ(c.Entry(0), "");
    } else {
      ASSERT_GE(c.Selection(), 0);
      EXPECT_EQ(c.Entry(c.Selection()), s.selected);
      EXPECT_EQ(Denoiser().GetSelectedNoisePrintIndex(), 1 + c.Selection());
    }
  }
}

TEST_F(NoisePrintCut, AFolderSampleIsAnalysedAtTheEffectsRateWithItsAdditionsAndPlays) {
  const std::string folder = rx::NoisePrintSampleFolder();
  std::filesystem::create_directories(folder);
  WriteSample(folder + "Attic.wav", 48000, 2, 24000);
  // Values beyond a parameter's range are held to it.
  std::ofstream(folder + "Attic.nsa") << "[NoiseSampleAdditions]\r\nNoiseLevel=999\r\nNoiseReduction=30\r\n"
                                         "CamcorderNoiseFlag=1\r\n";
  ASSERT_NE(Material(50000, 44100, 0, 50000), nullptr);
  compound_->SetProperty(1, 44100);
  Denoiser().SetProperty(1, 44100);
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  Denoiser().SelectNoisePrint(-1, "Attic", 0);
  EXPECT_EQ(Denoiser().NoisePrintName(), "Attic");
  ProjektInfo* used = Companion().NoiseSampleProject();
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(rx::GetProjectSampleRate(used), 44100);
  EXPECT_EQ(std::string(used->pi_Name).rfind("Attic#44kHz.", 0), 0u) << used->pi_Name;
  EXPECT_EQ(std::string(used->pi_Folder), folder + "Resam/");
  EXPECT_TRUE(std::filesystem::exists(folder + "Resam/Attic#44kHz.wav"));  // the samples keep their extension
  CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
  int32_t count = 0;
  const float* left = b.GetBuffer(11, 0, &count);
  ASSERT_NE(left, nullptr);
  const int32_t half = compound_->Interface()->Engine()->FFTLength() / 2;
  // The sample's own noise, not the built-in print that was applied before.
  std::vector<float> attic(left, left + half);
  Denoiser().SelectNoisePrint(0, nullptr, 0);  // another print
  Denoiser().SelectNoisePrint(-1, "Attic", 0);
  EXPECT_EQ(Companion().NoiseSampleProject(), used);  // the copy made before, not a second one
  left = b.GetBuffer(11, 0, &count);
  EXPECT_TRUE(std::equal(attic.begin(), attic.end(), left));
  EXPECT_GT(*std::max_element(attic.begin(), attic.end()), 0.0f);
  EXPECT_FLOAT_EQ(Denoiser().GetParameterValueById(0), 100.0f);
  EXPECT_FLOAT_EQ(Denoiser().GetParameterValueById(1), 30.0f);
  EXPECT_FLOAT_EQ(Denoiser().GetParameterValueById(26), 1.0f);

  // Played from its copy at the effect's rate; the additions come again.
  Denoiser().SetParameterValueById(1, 5.0f);
  rx::audio::WaveFileLayout layout;
  ASSERT_TRUE(PlayedPrint(&Denoiser(), &layout));
  EXPECT_EQ(layout.format.channels, 2);
  EXPECT_EQ(layout.format.sampleRate, 44100u);
  EXPECT_FLOAT_EQ(Denoiser().GetParameterValueById(1), 30.0f);
}

TEST_F(NoisePrintCut, ADamagedFolderSampleIsRefusedWithAMessageAndThePrintInUseStays) {
  const std::string folder = rx::NoisePrintSampleFolder();
  std::filesystem::create_directories(folder);
  std::vector<float> nan(20000, 0.01f);
  nan[12345] = std::nanf("");
  WriteFloatSample(folder + "NotANumber.wav", nan);
  std::vector<float> inf(20000, 0.01f);
  inf[3] = INFINITY;
  WriteFloatSample(folder + "Infinite.wav", inf);
  WriteFloatSample(folder + "Empty.wav", {});
  std::ofstream(folder + "Text.wav") << "no sound in here";
  ASSERT_NE(Material(50000, 44100, 0, 50000), nullptr);
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  const std::string inUse = Denoiser().NoisePrintName();
  CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
  int32_t count = 0;
  const float* left = b.GetBuffer(11, 0, &count);
  const std::vector<float> before(left, left + count);
  for (const char* damaged : {"NotANumber", "Infinite", "Empty", "Text"}) {
    const size_t asked = bridge.Questions().size();
    Denoiser().SelectNoisePrint(-1, damaged, 0);
    EXPECT_EQ(Denoiser().NoisePrintName(), inUse) << damaged;
    ASSERT_GE(Companion().Selection(), 0);
    EXPECT_EQ(Companion().Entry(Companion().Selection()), inUse) << damaged;
    left = b.GetBuffer(11, 0, &count);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), left)) << damaged;
    EXPECT_EQ(bridge.Questions().size(), asked + 1) << damaged;
  }
  rx::platform::SetUserBridge(previous);
}

// Wave files of the folder whose header does not fit their bytes: a data
// chunk cut short or claiming far more than the file holds, a format
// without channels or with a frame size that does not match, a format
// chunk larger than the file. Each is refused with one message (the
// loader's for a format it cannot read, the companion's for samples that
// are not there), and the print in use stays as it was.
std::string WaveBytes(uint16_t channels, uint16_t blockAlign, uint32_t fmtSize, uint32_t dataSize, size_t dataBytes) {
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  u32(static_cast<uint32_t>(36 + dataBytes));
  out += "WAVEfmt ";
  u32(fmtSize);
  u16(1);  // PCM
  u16(channels);
  u32(44100);
  u32(44100u * blockAlign);
  u16(blockAlign);
  u16(16);
  out += "data";
  u32(dataSize);
  uint32_t seed = 5;
  for (size_t i = 0; i + 1 < dataBytes; i += 2) {
    seed = seed * 1664525u + 1013904223u;
    u16(static_cast<uint16_t>(static_cast<int16_t>((seed >> 16) % 601) - 300));
  }
  return out;
}

TEST_F(NoisePrintCut, AFolderSampleWhoseHeaderDoesNotFitItsBytesIsRefusedWithTheMessage) {
  struct Case {
    const char* name;
    uint16_t channels, blockAlign;
    uint32_t fmtSize, dataSize;
    size_t dataBytes;
    bool loaderRefuses;
  } cases[] = {
      {"CutShort", 1, 2, 16, 40000, 4000, false},
      {"HugeCount", 1, 2, 16, 0xFFFFFFF0u, 4000, false},
      {"NoChannels", 0, 2, 16, 4000, 4000, true},
      {"FrameSizeWrong", 1, 3, 16, 4000, 4000, true},
      {"HugeFormat", 1, 2, 0x7FFFFFF0u, 4000, 4000, true},
  };
  const std::string folder = rx::NoisePrintSampleFolder();
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    const std::string bytes = WaveBytes(c.channels, c.blockAlign, c.fmtSize, c.dataSize, c.dataBytes);
    std::ofstream(folder + c.name + ".wav", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_NE(Material(50000, 44100, 0, 50000), nullptr);
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inUse = Denoiser().NoisePrintName();
    int32_t count = 0;
    const float* left = b.GetBuffer(11, 0, &count);
    const std::vector<float> before(left, left + count);
    const size_t asked = bridge.Questions().size();
    Denoiser().SelectNoisePrint(-1, c.name, 0);
    left = b.GetBuffer(11, 0, &count);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(Denoiser().NoisePrintName(), inUse);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), left));
    ASSERT_EQ(bridge.Questions().size(), asked + 1);
    const char* message = c.loaderRefuses ? "The file cannot be loaded" : kDamagedNoisePrintFileText;
    EXPECT_NE(bridge.Questions().back().text.find(message), std::string::npos) << bridge.Questions().back().text;
  }
  rx::platform::SetUserBridge(previous);
}

TEST_F(NoisePrintCut, DroppingTheTakenPrintClosesItsProject) {
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 0), 1);
  ASSERT_NE(rx::GetNoisePrintProjekt(0), nullptr);
  Denoiser().DiscardTemporaryNoisePrint();
  EXPECT_FALSE(Companion().HasNoisePrintProject());
  EXPECT_EQ(rx::GetNoisePrintProjekt(0), nullptr);
  const std::vector<std::string> names = Listed(Companion());
  EXPECT_EQ(std::count(names.begin(), names.end(), "NoisePrint"), 0);
}

double Mean(const std::vector<float>& v) {
  double sum = 0.0;
  for (float x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// An open project named "NoiseSample" is the print from the material: the
// list shows it as "NoisePrint*" while the denoiser did not cut it itself,
// choosing it analyses it, and it stays the user's: neither a drop nor the
// next take closes it, and once the user closes it the companion holds
// nothing of it but the spectra.
TEST_F(NoisePrintCut, AnOpenNoiseSampleIsTheMaterialsPrintAndStaysTheUsers) {
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  ProjektInfo* quiet = NoiseWave("NoiseSample", 30000, 200, 3);
  ASSERT_NE(quiet, nullptr);
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  std::vector<std::string> names = Listed(Companion());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "NoisePrint*");
  EXPECT_EQ(std::count(names.begin(), names.end(), "NoisePrint"), 0);

  const std::vector<float> builtIn = Spectrum(11);
  Denoiser().SelectNoisePrint(0, nullptr, 0);
  EXPECT_EQ(Denoiser().NoisePrintName(), "NoisePrint");
  EXPECT_EQ(Companion().NoisePrintProject(), quiet);
  EXPECT_EQ(Companion().NoiseSampleProject(), quiet);
  const std::vector<float> fromQuiet = Spectrum(11);
  ASSERT_FALSE(fromQuiet.empty());
  EXPECT_NE(fromQuiet, builtIn);
  EXPECT_GT(Mean(fromQuiet), 0.0);
  EXPECT_EQ(Spectrum(14), fromQuiet) << "backed up";
  CDSPParamBridge& b = *compound_->Interface()->Engine()->Bridge();
  EXPECT_EQ(b.GetDenoiserParameter("NoisePrintFFTSize"), compound_->Interface()->Engine()->FFTLength());
  // Played: the noise sample's samples.
  rx::audio::WaveFileLayout layout;
  ASSERT_TRUE(PlayedPrint(&Denoiser(), &layout));
  EXPECT_EQ(layout.format.channels, 2);
  EXPECT_EQ(layout.dataBytes / layout.format.blockAlign, 30000u);
  // The stored name finds the entry again.
  Denoiser().SelectNoisePrint(1, nullptr, 0);
  Denoiser().SelectNoisePrint(-1, "NoisePrint", 0);
  EXPECT_EQ(Companion().Entry(Companion().Selection()), "NoisePrint*");
  EXPECT_EQ(Spectrum(11), fromQuiet);

  // Kept as a user print: into the noise-print folder, not beside the
  // user's project.
  EXPECT_EQ(Denoiser().AddUserNoisePrint("Quiet", 0, false), 1);
  EXPECT_TRUE(std::filesystem::exists(rx::NoisePrintSampleFolder() + "Quiet_User.wav"));
  EXPECT_FALSE(std::filesystem::exists(std::string(quiet->pi_Folder) + "Quiet_User.wav"));

  // Dropped: the print goes, the user's project stays open.
  Denoiser().DiscardTemporaryNoisePrint();
  EXPECT_FALSE(Companion().HasNoisePrintProject());
  EXPECT_TRUE(rx::IsValidPhysicalPI(quiet));

  // The next take stays away from it too; it is shown as the denoiser's own
  // print, and as the noise sample's once the list is built again.
  Denoiser().SelectNoisePrint(0, nullptr, 0);
  ASSERT_EQ(Companion().NoisePrintProject(), quiet);
  Denoiser().SetParameterValueById(4, 1.0f);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 3000), 1);
  EXPECT_TRUE(rx::IsValidPhysicalPI(quiet));
  ProjektInfo* cut = Companion().NoisePrintProject();
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut, quiet);
  EXPECT_STREQ(cut->pi_SourceTag, "NoisePrint");
  EXPECT_STREQ(quiet->pi_SourceTag, "");
  EXPECT_EQ(Companion().Entry(0), "NoisePrint");
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  EXPECT_EQ(Companion().Entry(0), "NoisePrint*");

  // A louder noise sample, chosen again, is analysed again.
  ProjektInfo* loud = NoiseWave("NoiseSample", 30000, 4000, 5);
  ASSERT_EQ(rx::CloseProjekt(quiet, 1), 1);
  ASSERT_NE(loud, nullptr);
  Denoiser().SelectNoisePrint(0, nullptr, 0);
  EXPECT_EQ(Companion().NoisePrintProject(), loud);
  EXPECT_FALSE(rx::IsValidPhysicalPI(cut)) << "the denoiser's own cut is closed when the user's sample takes over";
  const std::vector<float> fromLoud = Spectrum(11);
  EXPECT_GT(Mean(fromLoud), 10.0 * Mean(fromQuiet));

  // Closed by the user: nothing of it is held, the spectra stay as the
  // denoiser's own print.
  ASSERT_EQ(rx::CloseProjekt(loud, 1), 1);
  EXPECT_EQ(Companion().NoisePrintProject(), nullptr);
  EXPECT_FALSE(Companion().HasNoisePrintProject());
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  names = Listed(Companion());
  EXPECT_EQ(names[0], "NoisePrint");
  EXPECT_EQ(std::count(names.begin(), names.end(), "NoisePrint*"), 0);
  Denoiser().SelectNoisePrint(1, nullptr, 0);
  Denoiser().SelectNoisePrint(0, nullptr, 0);
  EXPECT_EQ(Spectrum(11), fromLoud);
  EXPECT_EQ(Denoiser().StoreNoisePrintSample(), 1) << "kept from its spectra";

  // A "NoiseSample" that is a print the denoiser cut (the user renamed
  // it) is listed as "NoisePrint"; without any print nothing is listed.
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 3000), 1);
  ProjektInfo* renamed = Companion().NoisePrintProject();
  ASSERT_NE(renamed, nullptr);
  std::snprintf(renamed->pi_Name, sizeof renamed->pi_Name, "%s", "noisesample");
  Companion().BuildNoisePrintList(Denoiser().NoisePrintName());
  EXPECT_EQ(Companion().Entry(0), "NoisePrint");
  EXPECT_EQ(FindNoiseSampleProjekt(), renamed);
  EXPECT_EQ(bridge.Questions().size(), 0u);
  rx::platform::SetUserBridge(previous);
}

// The taken print at another frame size of the engine: estimated again
// from its project, else from the temporary sample the take left; with
// neither the user is told and the spectra stay as they were.
TEST_F(NoisePrintCut, ATakenPrintAtAnotherFrameIsEstimatedAgainOrTheUserIsTold) {
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  Denoiser().SetParameterValueById(4, 1.0f);
  CDSPEngine& engine = *compound_->Interface()->Engine();
  CDSPParamBridge& b = *engine.Bridge();
  const auto frame = [&](float workMode) {
    Denoiser().SetParameterValueById(31, workMode, false, true);
    return compound_->ConfigureEngine(4, true) == 0 ? engine.FFTLength() : 0;
  };
  ASSERT_EQ(frame(0.0f), 2048);
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 3000), 1);
  ProjektInfo* cut = Companion().NoisePrintProject();
  ASSERT_NE(cut, nullptr);
  const std::string temp = rx::NoisePrintSampleFolder() + "NoisePrintSampleTemp.wav";
  struct Case {
    const char* what;
    int32_t frame;
    bool closeCut, tempFile;
    bool estimated;
  } const cases[] = {
      {"from its project", 4096, false, false, true},
      {"from the temporary sample", 2048, true, true, true},
      {"from nothing", 4096, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.closeCut && Companion().NoisePrintProject() != nullptr) {
      ASSERT_EQ(rx::CloseProjekt(Companion().NoisePrintProject(), 1), 1);
    }
    std::filesystem::remove(temp);
    if (c.tempFile) WriteSample(temp, 44100, 2, 20000);
    ASSERT_EQ(frame(c.frame == 4096 ? 1.0f : 0.0f), c.frame);
    Denoiser().SelectNoisePrint(-1, BuiltInNoisePrintNames[0], 0);
    const std::vector<float> before = Spectrum(11);
    const size_t asked = bridge.Questions().size();
    Denoiser().SelectNoisePrint(-1, "NoisePrint", 0);
    const std::vector<float> after = Spectrum(11);
    ASSERT_EQ(after.size(), static_cast<size_t>(c.frame / 2));
    if (c.estimated) {
      EXPECT_EQ(Denoiser().NoisePrintName(), "NoisePrint");
      EXPECT_EQ(b.GetDenoiserParameter("NoisePrintFFTSize"), c.frame);
      EXPECT_NE(after, before);
      EXPECT_GT(Mean(after), 0.0);
      EXPECT_EQ(bridge.Questions().size(), asked);
    } else {
      EXPECT_EQ(after, before);
      EXPECT_EQ(Denoiser().NoisePrintName(), BuiltInNoisePrintNames[0]);
      ASSERT_EQ(bridge.Questions().size(), asked + 1);
      EXPECT_EQ(bridge.Questions().back().text, kNoisePrintGoneText);
    }
  }
  rx::platform::SetUserBridge(previous);
}

// The rack's save button: the user names the print, which is kept in the
// noise-print folder whatever folder was chosen; Cancel keeps nothing.
TEST_F(NoisePrintCut, SavingTheTakenPrintAsksForItsName) {
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  ASSERT_NE(Material(100000, 44100, 0, 100000), nullptr);
  EXPECT_EQ(Denoiser().StoreNoisePrintSample(), 0);  // nothing taken yet
  ASSERT_EQ(Denoiser().TakeNoisePrint(nullptr, nullptr, 0), 1);
  const std::string folder = rx::NoisePrintSampleFolder();
  struct Case {
    std::vector<std::string> answer;
    int result;
    const char* file;
  } const cases[] = {
      {{}, 0, nullptr},
      {{folder + "Attic Hum.wav"}, 1, "Attic Hum_User.wav"},
      {{Folder() + "elsewhere/Cellar_User.wav"}, 1, "Cellar_User.wav"},
  };
  for (const Case& c : cases) {
    bridge.QueueFileDialogAnswer(c.answer);
    EXPECT_EQ(Denoiser().StoreNoisePrintSample(), c.result) << (c.file ? c.file : "cancel");
    if (c.file != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(folder + c.file)) << c.file;
      const std::vector<std::string> names = Listed(Companion());
      EXPECT_EQ(std::count(names.begin(), names.end(), NoisePrintListName(c.file)), 1) << c.file;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Folder() + "elsewhere/Cellar_User.wav"));
  int wavs = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) wavs += e.path().extension() == ".wav";
  EXPECT_EQ(wavs, 2);  // the two stored, nothing more
  rx::platform::SetUserBridge(previous);
}

}  // namespace
