// The FFT filter's preset and curve files, against fixed file contents:
// the keys applied on reading, the curve brought onto the filter's bins,
// what saving writes, and deleting through the filter's command entry.
#include "effects/restoration/fft_filter_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_interface.h"
#include "effects/restoration/restoration_effects.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"

namespace {

namespace pf = rx::platform;

// Puts a compound effect and a scripted user bridge in place for one test. Member order matters:
// the bridge exists before it is installed, and it is installed before the compound is built. The
// helpers write preset files into the test directory and turn curves into bytes, so a test can
// compare whole files.
struct PresetRig {
  pf::ScriptedUserBridge bridge;
  pf::UserBridge* previous = pf::SetUserBridge(&bridge);
  CCompoundDenoisDehiss compound{203};
  CVirtualFFT_Filter* f = compound.Filter();
  std::string dir = ::testing::TempDir();
  // The body runs before the members are destroyed, so the earlier bridge is back in place while
  // the scripted one still exists and no pointer to a dead object stays installed.
  ~PresetRig() { pf::SetUserBridge(previous); }

  // Replaces a file's content. The stream is a temporary that closes at the end of its statement,
  // so the bytes are on disk before the profile cache is cleared. Without the clearing, a test
  // that rewrites a name could get the keys of its former content. Binary mode keeps line ends and
  // curve bytes as given.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir + name;
    std::ofstream(path, std::ios::binary) << bytes;
    pf::ClearProfileCache();
    return path;
  }
  // Returns the raw content. A file that can't be opened gives an empty string, just as an empty
  // file does.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Gives the byte form of a curve file: four bytes per value, lowest byte first, whatever the
  // host's own order. 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
  static std::string Floats(const std::vector<float>& v) {
    std::string out;
    for (float x : v) {
      uint32_t bits = 0;
      std::memcpy(&bits, &x, 4);
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(bits >> (8 * b)));
    }
    return out;
  }
  // Asks the filter for a buffer of 1024 values and drops the reported count, so callers index
  // below 1024. Tests that fill the curve themselves call GetBufferData directly for a writable
  // pointer.
  const float* Buffer(int32_t id) {
    int32_t n = 0;
    return static_cast<const float*>(f->GetBufferData(id, 1024, &n));
  }
};

// The filter's command 3 gives its engine the view's first-use values,
// the spectrum range, the graph's colours and its tick counts, whatever
// the view held before; the output volume stays the effect's.
TEST(FftFilterPresets, TheViewDefaultsCommandSetsEveryField) {
  PresetRig rig;
  ASSERT_NE(rig.f, nullptr);
  void* engineObject = nullptr;
  // Command 2 hands the engine interface out through an untyped pointer, which the cast on the
  // next line turns back into its class.
  ASSERT_EQ(rig.f->ExecuteCommand(2, &engineObject), 0);
  auto* dsp = static_cast<CAECFFTInterface*>(engineObject);
  ASSERT_NE(dsp, nullptr);
  CDSPEngine* e = dsp->Engine();
  ASSERT_NE(e, nullptr);
  SpectrumGraph& g = e->Graph();
  SpectrumViewSettings& v = g.filterView;
  // 77 is none of the values expected below, so a field the command skipped shows up as a
  // mismatch. Resolution and Filter_Precision are not filled here; for them only the final value
  // is checked.
  for (int16_t* f : {&v.Analyse_Precision, &v.Drawmode, &v.Freq_lin_vs_log, &v.dB_lin_vs_log, &v.Zoomx, &v.Zoomy,
                     &v.Notes_vs_kHz, &v.Threshold, &v.Edit_Mode, &v.Max_Range, &v.Min_Range, &v.Channels,
                     &v.Gitter, &v.Number_Figures, &v.Analyse_Accuracy, &v.Anal_Frames, &v.Mode, &v.Morph_Mode})
    *f = 77;
  v.Scrollx = v.Scrolly = v.Zoomy_Filter = 77.0f;
  // The volume gets a value of its own because it must survive the command: the table expects -7
  // again.
  v.Vol = -7.0f;
  ASSERT_EQ(rig.f->ExecuteCommand(3, nullptr), 0);
  // The values are read here, after the command, and widened to double so that whole and
  // fractional fields share one exact comparison. The level scale is therefore compared with 1.1f
  // widened the same way, as plain 1.1 would differ. Colours hold red in the lowest byte: 47, 104,
  // 144 make 0x90682F.
  const struct {
    const char* field;
    double value, want;
  } fields[] = {
      {"Resolution", double(v.Resolution), 2048},        {"Analyse_Precision", double(v.Analyse_Precision), 0},
      {"Drawmode", double(v.Drawmode), 1},               {"Freq_lin_vs_log", double(v.Freq_lin_vs_log), 2},
      {"dB_lin_vs_log", double(v.dB_lin_vs_log), 2},     {"Scrollx", double(v.Scrollx), 1.0},
      {"Scrolly", double(v.Scrolly), 600},               {"Zoomy_Filter", double(v.Zoomy_Filter), 600},
      {"Zoomx", double(v.Zoomx), 0},                     {"Zoomy", double(v.Zoomy), 600},
      {"Notes_vs_kHz", double(v.Notes_vs_kHz), 1},       {"Threshold", double(v.Threshold), -120},
      {"Edit_Mode", double(v.Edit_Mode), 2},             {"Max_Range", double(v.Max_Range), 32},
      {"Min_Range", double(v.Min_Range), -150},          {"Channels", double(v.Channels), 3},
      {"Gitter", double(v.Gitter), 2},                   {"Number_Figures", double(v.Number_Figures), 3},
      {"Filter_Precision", double(v.Filter_Precision), 3}, {"Analyse_Accuracy", double(v.Analyse_Accuracy), 1},
      {"Anal_Frames", double(v.Anal_Frames), 1},         {"Mode", double(v.Mode), 1},
      {"Morph_Mode", double(v.Morph_Mode), 2},           {"Vol", double(v.Vol), -7},
      {"SpektrMin", double(e->SpectrumRange()[0]), 2500}, {"SpektrMax", double(e->SpectrumRange()[1]), 9200000},
      {"analysis FFT size", double(g.info.analysisFftSize), 2048}, {"FFT size", double(g.info.fftSize), 2048},
      {"switch 1", double(g.info.stageSwitches[0]), 1},  {"switch 2", double(g.info.stageSwitches[1]), 0},
      {"switch 3", double(g.info.stageSwitches[2]), 1},  {"switch 4", double(g.info.stageSwitches[3]), 1},
      {"resolution index", double(g.info.resolutionIndex), 3},
      {"applied volume gain", double(g.info.appliedVolumeGain), 1.0},
      {"zoom level", double(g.mapping.zoomLevel), 0},    {"saved zoom level", double(g.mapping.savedZoomLevel), 0},
      {"level scale", double(g.info.levelScale), double(1.1f)},
      {"Hz ticks", double(g.layout.hzTicks), 6},         {"note ticks", double(g.layout.noteTicks), 12},
      {"level divisions", double(g.layout.levelDivisions), 6}, {"gain divisions", double(g.layout.gainDivisions), 5},
      {"background", double(g.layout.colours[kGraphBackground]), double(47 | 104 << 8 | 144 << 16)},
      {"grid", double(g.layout.colours[kGraphGrid]), double(94 | 136 << 8 | 165 << 16)},
  };
  // A mismatch doesn't end the test, so one run names each field that is wrong.
  for (const auto& f : fields) EXPECT_EQ(f.value, f.want) << f.field;
  // The pens of all three sets: output cyan, filter red, analysis yellow.
  for (int set = 0; set < 3; ++set) {
    // The pens of one set lie three entries from those of the next, hence the step of 3. With red
    // in the low byte, 0xFFFF00 is green plus blue.
    EXPECT_EQ(g.layout.colours[kGraphOut1 + 3 * set], 0xFFFF00u) << set;
    EXPECT_EQ(g.layout.colours[kGraphFilter1 + 3 * set], 0x0000FFu) << set;
    EXPECT_EQ(g.layout.colours[kGraphIn1 + 3 * set], 0x00FFFFu) << set;
  }
}

// Loads a preset with a curve made for another sample rate and FFT size, then checks parameters by
// id and the curve at chosen bins. The text holds a Version, which the view keys such as ScrollY
// need in order to be applied.
TEST(FftFilterPresets, KeysAreAppliedAndTheCurveIsBroughtOntoTheBins) {
  PresetRig rig;
  ASSERT_NE(rig.f, nullptr);
  // A curve of 4 values at 8000 Hz (bins at 0, 1000, 2000, 3000 Hz) read
  // at 16000 Hz into 1024 bins of 7.8125 Hz: linear between the stored
  // frequencies, the last value above them.
  const std::string path = rig.Write(
      "church.frf",
      "[FFT-Filter-Parameter]\r\nMix=12.5\r\nLevelFigure=-3.0\r\nVersion=9000\r\nRange=3\r\nScrollY=77\r\n"
      "SpectralSim=0\r\nFFTSize=8\r\nFFTSampleRate=8000\r\nDrawmode=2\r\n");
  // The curve's file name is the preset's name with an x added. The loader is given only the
  // preset's path and finds the curve from it.
  rig.Write("church.frfx", PresetRig::Floats({1.0f, 0.5f, 0.25f, 2.0f}));
  ASSERT_TRUE(LoadFftPreset(rig.f, path, 16000, 2048));
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 12.5f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(7), -3.0f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(17), 77.0f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(19), 26.0f);  // "Range" 3
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(16), 1000.0f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(20), 2.0f);
  const float* curve = rig.Buffer(10);
  ASSERT_NE(curve, nullptr);
  EXPECT_FLOAT_EQ(curve[0], 1.0f);
  // Bin 64 lies at 64 x 7.8125 = 500 Hz, halfway between the stored 1.0 at 0 Hz and 0.5 at 1000
  // Hz.
  EXPECT_NEAR(curve[64], 0.75f, 1e-6f);   // 500 Hz
  EXPECT_NEAR(curve[128], 0.5f, 1e-6f);   // 1000 Hz
  // 2500 Hz is halfway between 0.25 at 2000 Hz and 2.0 at 3000 Hz: (0.25 + 2.0) / 2 = 1.125.
  EXPECT_NEAR(curve[320], 1.125f, 1e-6f); // 2500 Hz
  EXPECT_FLOAT_EQ(curve[1000], 2.0f);     // 7812.5 Hz
}

// Saves a preset, checks the text and the curve bytes, then changes the filter and loads the file
// again. The saved text has no Version, so the load must bring back the curve but leave the view
// alone.
TEST(FftFilterPresets, AWrittenPresetWithoutVersionLeavesTheView) {
  PresetRig rig;
  std::vector<float> flat(1025, 1.0f);
  int32_t n = 0;
  auto* curve = static_cast<float*>(rig.f->GetBufferData(10, 1024, &n));
  ASSERT_NE(curve, nullptr);
  // A ramp gives each bin its own value, so a shifted or stretched curve can't pass for the right
  // one.
  for (int32_t i = 0; i < 1024; ++i) curve[i] = 1.0f + 0.001f * static_cast<float>(i);
  rig.f->SetParameterValueById(1, 7.25f, false, true);
  std::string path = rig.dir + "plain.txt";
  // Removes what an earlier run may have left, so the text checked below comes from this save
  // alone.
  std::remove((rig.dir + "plain.frf").c_str());
  ASSERT_TRUE(SaveFftPreset(rig.f, &path, 44100, 2048));
  // The save puts its own extension in place of the given one and reports the final name through
  // the pointer.
  EXPECT_EQ(path, rig.dir + "plain.frf");
  const std::string text = PresetRig::Bytes(path);
  EXPECT_NE(text.find("UserSaved=1"), std::string::npos);
  EXPECT_NE(text.find("Mix=7.250000"), std::string::npos);
  EXPECT_NE(text.find("Resolution=2048"), std::string::npos);
  EXPECT_NE(text.find("FFTSize=2048"), std::string::npos);
  EXPECT_NE(text.find("FFTSampleRate=44100"), std::string::npos);
  EXPECT_EQ(text.find("Version"), std::string::npos);
  const std::string bytes = PresetRig::Bytes(path + "x");
  ASSERT_EQ(bytes.size(), 4096u);
  std::vector<float> want(curve, curve + 1024);
  // The companion is nothing but the 1024 values: 1024 x 4 = 4096 bytes, with no header.
  EXPECT_EQ(bytes, PresetRig::Floats(want));
  // Read back: the view keys stay as they are without "Version".
  rig.f->SetParameterValueById(17, 321.0f, false, true);
  pf::ClearProfileCache();
  // With the curve zeroed, the value found at bin 500 after the load can only come from the file.
  for (int32_t i = 0; i < 1024; ++i) curve[i] = 0.0f;
  ASSERT_TRUE(LoadFftPreset(rig.f, path, 44100, 2048));
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(17), 321.0f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 7.25f);
  // Rate and FFT size are those of the save, so bins map one to one: 1 + 0.001 x 500 = 1.5.
  EXPECT_FLOAT_EQ(rig.Buffer(10)[500], 1.5f);
}

TEST(FftFilterPresets, ACloneIsNamedSoAndAnOldCurveCountsByTheResolution) {
  PresetRig rig;
  // Id 29 is the simulation flag. While it is set, a save adds " (Clone)" before the extension
  // unless the name already contains "clone" in upper or lower case.
  rig.f->SetParameterValueById(29, 1.0f, false, true);
  struct Case {
    const char* given;
    const char* saved;
  } cases[] = {{"Church.frf", "Church (Clone).frf"}, {"sound clone.frf", "sound clone.frf"},
               {"MyCLONE.frf", "MyCLONE.frf"}};
  for (const Case& c : cases) {
    std::string path = rig.dir + c.given;
    ASSERT_TRUE(SaveFftPreset(rig.f, &path, 0, 2048)) << c.given;
    EXPECT_EQ(path, rig.dir + c.saved);
    EXPECT_TRUE(pf::FileExists(path + "x"));
  }
  // An old file: no "FFTSize", "Resolution" 4096 under "Dehisser", 4096
  // floats of data: read as 2048 values (the first half).
  std::vector<float> values(4096);
  // The halves differ so that the count used can be seen. Read as 2048 values, bin 1023 falls on
  // value 2046, which is 3; read as 4096 values it would fall on value 4092, which is 9.
  for (size_t i = 0; i < values.size(); ++i) values[i] = i < 2048 ? 3.0f : 9.0f;
  const std::string path = rig.Write("old.frf", "[Dehisser]\r\nResolution=4096\r\n[FFT-Filter-Parameter]\r\n");
  rig.Write("old.frfx", PresetRig::Floats(values));
  // The result is the file's size in bytes, 4096 x 4 = 16384, though only half of the values are
  // used.
  EXPECT_EQ(LoadPresetCurve(rig.f, path, path + "x", kFftPresetSection, false, 44100, 2048), 16384);
  EXPECT_FLOAT_EQ(rig.Buffer(10)[1023], 3.0f);
  // Missing files and buffers give 0 and change nothing.
  EXPECT_EQ(LoadPresetCurve(rig.f, path, rig.dir + "none.frfx", kFftPresetSection, false, 44100, 2048), 0);
  EXPECT_EQ(LoadPresetCurve(nullptr, path, path + "x", kFftPresetSection, false, 44100, 2048), 0);
  // The directory doesn't exist, so the curve file can't be created and the save reports 0.
  EXPECT_EQ(SavePresetCurve(rig.f, path, rig.dir + "no/such/dir/x.frfx", kFftPresetSection, false, 44100, 2048), 0);
  // A curve file far larger than any curve is not read (a sparse file: no
  // disk is used), and the curve stays as it was.
  const std::string huge = rig.Write("huge.frfx", "");
  // Growing the empty file this way gives it a length of 256 MiB.
  ASSERT_EQ(::truncate(huge.c_str(), int64_t{256} << 20), 0);
  EXPECT_EQ(LoadPresetCurve(rig.f, path, huge, kFftPresetSection, false, 44100, 2048), 0);
  EXPECT_FLOAT_EQ(rig.Buffer(10)[1023], 3.0f);
  std::remove(huge.c_str());
}

TEST(FftFilterPresets, AMissingPresetIsNoLoadAndBytesPastTheCurveAreNotCurve) {
  PresetRig rig;
  // A missing preset applies nothing and answers false (through the
  // filter's command too).
  rig.f->SetParameterValueById(1, 4.5f, false, true);
  std::remove((rig.dir + "gone.frf").c_str());
  EXPECT_FALSE(LoadFftPreset(rig.f, rig.dir + "gone.frf", 44100, 2048));
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 4.5f);
  // The buffer starts as zeros and at most 259 characters are copied, so the text stays
  // terminated.
  char buffer[260] = {};
  std::strncpy(buffer, (rig.dir + "gone.frf").c_str(), 259);
  // Command 8 takes the characters of the path themselves, so the cast only fits the parameter's
  // type; there is no pointer stored in the buffer. A refused load answers -2.
  EXPECT_EQ(rig.f->GetEngineObject(8, reinterpret_cast<void**>(buffer)), -2);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 4.5f);
  // A curve file holds FFTSize / 2 values; whatever follows them is not
  // spread over the bins. The result is still the file's size.
  struct Case {
    // Each row gives the size keys, the number of extra values after the four real ones, and the
    // curve expected at two bins. FFTSize 1 yields 1 / 2 = 0 values in whole numbers, so the curve
    // becomes flat at 1 although the file has data.
    const char* keys;
    size_t tail;
    float at128, at1000;  // 1000 Hz and 7812.5 Hz at 16000 Hz
  } cases[] = {
      {"FFTSize=8\r\nFFTSampleRate=8000\r\n", 0, 0.5f, 2.0f},
      {"FFTSize=8\r\nFFTSampleRate=8000\r\n", 4096, 0.5f, 2.0f},
      {"FFTSize=1\r\nFFTSampleRate=8000\r\n", 4096, 1.0f, 1.0f},  // no values: the flat curve
  };
  for (const Case& c : cases) {
    const std::string path = rig.Write("tail.frf", std::string("[FFT-Filter-Parameter]\r\n") + c.keys);
    std::string curve = PresetRig::Floats({1.0f, 0.5f, 0.25f, 2.0f});
    // The extra values are 100, far from any expected one, so even a small share of them in a bin
    // would fail the check.
    curve += PresetRig::Floats(std::vector<float>(c.tail, 100.0f));
    rig.Write("tail.frfx", curve);
    // With the long tail the answer is 16 + 16384 = 16400 bytes, which shows that the result
    // counts the file and not the values applied.
    EXPECT_EQ(LoadPresetCurve(rig.f, path, path + "x", kFftPresetSection, false, 16000, 2048),
              static_cast<int64_t>(curve.size()))
        << c.keys << c.tail;
    EXPECT_NEAR(rig.Buffer(10)[128], c.at128, 1e-6f) << c.keys << c.tail;
    EXPECT_NEAR(rig.Buffer(10)[1000], c.at1000, 1e-6f) << c.keys << c.tail;
  }
}

TEST(FftFilterPresets, EmptyPathsRefusalsAndDeletingThroughTheFilter) {
  PresetRig rig;
  EXPECT_FALSE(LoadFftPreset(rig.f, "", 44100, 2048));
  EXPECT_FALSE(DeleteFftPreset("", false));
  // The save takes a pointer because it may change the name, so even the empty path has to be a
  // variable.
  std::string empty;
  EXPECT_FALSE(SaveFftPreset(rig.f, &empty, 44100, 2048));  // the file dialog is cancelled
  // A preset the FFT processor wrote (no "UserSaved") is not deleted
  // through the filter.
  const std::string mine = rig.Write("dialog.frf", "[FFT-Filter-Parameter]\r\nMix=3\r\n");
  rig.Write("dialog.frfx", "abcd");
  char buffer[260] = {};
  std::strncpy(buffer, mine.c_str(), 259);
  EXPECT_EQ(rig.f->GetEngineObject(10, reinterpret_cast<void**>(buffer)), -2);
  EXPECT_TRUE(pf::FileExists(mine));
  // A saved one is, after the user agrees; a cancel keeps it.
  std::strncpy(buffer, (rig.dir + "kept").c_str(), 259);
  // Command 9 saves and writes the final name back into the same buffer, which the deletes below
  // then use. The copy before it fills the rest of the buffer with zeros, so nothing of the longer
  // earlier path remains.
  ASSERT_EQ(rig.f->GetEngineObject(9, reinterpret_cast<void**>(buffer)), 0);
  EXPECT_STREQ(buffer, (rig.dir + "kept.frf").c_str());
  // One answer is queued, and the first delete takes it as a cancel. The second delete finds the
  // queue empty and goes through.
  rig.bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(rig.f->GetEngineObject(10, reinterpret_cast<void**>(buffer)), -2);
  EXPECT_TRUE(pf::FileExists(buffer));
  EXPECT_EQ(rig.f->GetEngineObject(10, reinterpret_cast<void**>(buffer)), 0);
  EXPECT_FALSE(pf::FileExists(buffer));
  // The curve file must go together with its preset.
  EXPECT_FALSE(pf::FileExists(std::string(buffer) + "x"));
  // Loading through the filter: 0 for a plain preset.
  std::strncpy(buffer, mine.c_str(), 259);
  EXPECT_EQ(rig.f->GetEngineObject(8, reinterpret_cast<void**>(buffer)), 0);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 3.0f);
}

// Follows a loaded curve to the parameters the processing stage reads. The order is that of use:
// make the engine, bind its buffers, read the parameters, load, read again. Nothing is bound a
// second time, so the load itself has to make the new curve reach the stage.
TEST(FftFilterPresets, APresetLoadedThroughTheFilterIsWhatTheStagePlays) {
  PresetRig rig;
  ASSERT_EQ(rig.f->GetEngineObject(3, nullptr), 0);  // the engine is made
  CDSPEngine* engine = rig.compound.Interface()->Engine();
  engine->BindRestorationBuffers();
  engine->ReadRestorationParams();
  ASSERT_NE(engine->Params().filterCurve, nullptr);
  // The starting curve is flat at 1, the baseline for the last check of this test.
  EXPECT_FLOAT_EQ(engine->Params().filterCurve[128], 1.0f);
  const std::string path = rig.Write(
      "hall.frf", "[FFT-Filter-Parameter]\r\nVersion=9000\r\nFFTSize=8\r\nFFTSampleRate=8000\r\n");
  rig.Write("hall.frfx", PresetRig::Floats({1.0f, 0.5f, 0.25f, 2.0f}));
  char buffer[260] = {};
  std::strncpy(buffer, path.c_str(), 259);
  ASSERT_EQ(rig.f->GetEngineObject(8, reinterpret_cast<void**>(buffer)), 0);
  // The next block reads the loaded curve, not the one before it.
  engine->ReadRestorationParams();
  const RestorationParams& p = engine->Params();
  ASSERT_NE(p.filterCurve, nullptr);
  const float* curve = rig.Buffer(10);
  ASSERT_NE(curve, nullptr);
  for (int32_t i : {0, 64, 128, 320, 1000}) EXPECT_EQ(p.filterCurve[i], curve[i]) << i;
  // The equality above would also hold if the load had changed neither curve, so this shows that
  // the stage's curve did move.
  EXPECT_NE(p.filterCurve[128], 1.0f);
}

TEST(FftFilterPresets, ASaveOnAFullDiskKeepsTheOldPresetAndCurve) {
  PresetRig rig;
  int32_t n = 0;
  auto* curve = static_cast<float*>(rig.f->GetBufferData(10, 1024, &n));
  ASSERT_NE(curve, nullptr);
  const std::string oldText = "[FFT-Filter-Parameter]\r\nMix=3.000000\r\nFFTSize=8\r\nFFTSampleRate=8000\r\n";
  const std::string oldCurve = PresetRig::Floats({1.0f, 0.5f, 0.25f, 2.0f});
  // The disk fills after each number of writes in turn: a save either
  // answers true with the new preset and curve, or false with both old.
  bool sawFailure = false, sawSuccess = false;
  // Each round lets one more write through before the disk counts as full, until a save succeeds.
  // This puts the failure at each write of a save in turn; 64 only bounds the loop.
  for (int passing = 0; passing < 64 && !sawSuccess; ++passing) {
    // Both old files are written anew in each round, before the fault is in force, so a round
    // doesn't depend on what the last one left.
    const std::string path = rig.Write("full.frf", oldText);
    rig.Write("full.frfx", oldCurve);
    for (int32_t i = 0; i < 1024; ++i) curve[i] = 0.5f;
    rig.f->SetParameterValueById(1, 9.0f, false, true);
    std::string target = path;
    bool saved = false;
    {
      // The fault lasts only for this block. Reading the results and preparing the next round
      // happen with writes working again.
      pf::ScopedWriteFault full(passing);
      saved = SaveFftPreset(rig.f, &target, 44100, 2048);
    }
    pf::ClearProfileCache();
    if (saved) {
      sawSuccess = true;
      EXPECT_NE(PresetRig::Bytes(path).find("Mix=9.000000"), std::string::npos);
      EXPECT_EQ(PresetRig::Bytes(path + "x"), PresetRig::Floats(std::vector<float>(1024, 0.5f)));
    } else {
      sawFailure = true;
      EXPECT_EQ(PresetRig::Bytes(path), oldText) << "after " << passing << " writes";
      EXPECT_EQ(PresetRig::Bytes(path + "x"), oldCurve) << "after " << passing << " writes";
    }
  }
  // Both outcomes must have been seen. A fault that never took effect would otherwise let the
  // first round succeed and the test pass without trying a failure.
  EXPECT_TRUE(sawFailure);
  EXPECT_TRUE(sawSuccess);
  // The curve alone: a full disk keeps the old file and writes no keys.
  const std::string path = rig.Write("alone.frf", oldText);
  rig.Write("alone.frfx", oldCurve);
  {
    pf::ScopedWriteFault full(0);
    EXPECT_EQ(SavePresetCurve(rig.f, path, path + "x", kFftPresetSection, false, 44100, 2048), 0);
  }
  EXPECT_EQ(PresetRig::Bytes(path + "x"), oldCurve);
  // New keys beside the old curve would be wrong together: FFTSize would say 2048 while the file
  // still holds the four values of FFTSize 8.
  EXPECT_EQ(PresetRig::Bytes(path), oldText);
}

// Checks the dialog's writer by key order, by text and by reading back. Its key list has no
// UserSaved, the mark that the filter's delete command looks for.
TEST(FftProcessorPresets, TheDialogsPresetHoldsEveryKeyInItsOrder) {
  PresetRig rig;
  rig.f->SetParameterValueById(1, 12.5f, false, true);
  rig.f->SetParameterValueById(17, 77.0f, false, true);
  const std::string path = rig.dir + "full.frf";
  std::remove(path.c_str());
  // The sample rate is given as 0, and the file then states 44100.
  ASSERT_TRUE(WriteFftProcessorPreset(rig.f, path, 0, 2048));
  pf::ClearProfileCache();
  EXPECT_EQ(pf::GetProfileKeys(path, kFftPresetSection),
            (std::vector<std::string>{"Mix", "Mixold", "LevelFigure", "Vol2old", "BypFilter", "ScrollY", "ScrollX",
                                      "ScrollYFilter", "ZoomX", "Resolution", "ModeFilter", "Drawmode", "ShowNotes",
                                      "Freq_lin_vs_log", "dB_lin_vs_log", "Version", "XRangeMin", "XRangeMax",
                                      "YRangeMin", "YRangeMax", "YWholeMin_Scale1", "YWholeMax_Scale1",
                                      "YWholeMin_Scale2", "YWholeMax_Scale2", "FftScaleFlag", "SpectralSim", "FFTSize",
                                      "FFTSampleRate"}));
  const std::string text = PresetRig::Bytes(path);
  // The line ends are part of each search, so the number format is checked too: Mix has six
  // decimals, while ScrollY is a whole number with nothing after it.
  for (const char* line : {"Mix=12.500000\r\n", "ScrollY=77\r\n", "Resolution=2048\r\n", "Version=8920\r\n",
                           "SpectralSim=0\r\n", "FFTSize=2048\r\n", "FFTSampleRate=44100\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(PresetRig::Bytes(path + "x").size(), 4096u);
  // Read back into a filter changed meanwhile: the keys come back.
  rig.f->SetParameterValueById(17, 5.0f, false, true);
  rig.f->SetParameterValueById(1, 3.0f, false, true);
  // The file's own Version, 8920, is not below 8900, so ScrollY is applied again and 5 gives way
  // to 77.
  ASSERT_TRUE(ReadFftProcessorPreset(rig.f, path, path + "x", 44100, 2048));
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(17), 77.0f);
  EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), 12.5f);
}

TEST(FftProcessorPresets, TheReaderKeepsGuardedKeysBelowVersion8900) {
  // Each row gives a preset, whether a curve file lies beside it, and the expected ids 17, 19 and
  // 1 and curve bin 500. Version 8899 is one below the limit: ScrollY and Range are ignored and
  // 321 and 7 stay, but the curve is still read. In the last row both sections hold a Mix, and the
  // one in Spektral-Filter-Parameter wins, 8 over 9.
  struct Case {
    const char* name;
    const char* text;
    bool companion;
    float scrollY, zoom, mix, curve500;
  } cases[] = {
      {"v9.frf", "[FFT-Filter-Parameter]\r\nVersion=8920\r\nScrollY=77\r\nRange=3\r\nModeFilter=5\r\nMix=4\r\n",
       true, 77, 26, 4, 2.0f},
      {"v8899.frf", "[FFT-Filter-Parameter]\r\nVersion=8899\r\nScrollY=77\r\nRange=3\r\nModeFilter=5\r\nFftSize=4096\r\n",
       true, 321, 7, 20, 2.0f},
      {"nomode.frf", "[FFT-Filter-Parameter]\r\nMix=6\r\n", false, 321, 7, 6, 1.0f},
      {"deh.dhf", "[Spektral-Filter-Parameter]\r\nMix=8\r\n[FFT-Filter-Parameter]\r\nMix=9\r\n", false, 321, 7, 8,
       1.0f},
  };
  for (const Case& c : cases) {
    PresetRig rig;
    rig.f->SetParameterValueById(17, 321.0f, false, true);
    rig.f->SetParameterValueById(19, 7.0f, false, true);
    int32_t n = 0;
    auto* curve = static_cast<float*>(rig.f->GetBufferData(10, 1024, &n));
    ASSERT_NE(curve, nullptr);
    // 0.25 is neither the companion's 2.0 nor the flat 1.0, so an untouched curve would be noticed
    // in each case.
    for (int32_t i = 0; i < 1024; ++i) curve[i] = 0.25f;
    const std::string path = rig.Write(c.name, c.text);
    std::remove((path + "x").c_str());
    // A constant curve reads as 2.0 at any bin, whatever FFT size the reader takes from the keys.
    if (c.companion) rig.Write(std::string(c.name) + "x", PresetRig::Floats(std::vector<float>(1024, 2.0f)));
    ASSERT_TRUE(ReadFftProcessorPreset(rig.f, path, path + "x", 44100, 2048)) << c.name;
    EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(17), c.scrollY) << c.name;
    EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(19), c.zoom) << c.name;
    EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(1), c.mix) << c.name;
    EXPECT_FLOAT_EQ(rig.Buffer(10)[500], c.curve500) << c.name;  // a missing companion: flat
  }
}

TEST(FftProcessorPresets, ASimulationPresetThatFailsLeavesTheSimulationFlag) {
  // Both starting values are needed: from 0 a flag left set by the failed load would show, from 1
  // a flag that it cleared.
  for (float before : {0.0f, 1.0f}) {
    PresetRig rig;
    rig.f->SetParameterValueById(29, before, false, true);
    // The filter cannot apply a simulation preset here (no material to
    // learn from): the load fails.
    const std::string path =
        rig.Write("clone.frf", "[FFT-Filter-Parameter]\r\nSpectralSim=1\r\nUserSaved=1\r\nFFTSize=8\r\n");
    rig.Write("clone.frfx", PresetRig::Floats({1.0f, 0.5f, 0.25f, 2.0f}));
    EXPECT_FALSE(ReadFftProcessorPreset(rig.f, path, path + "x", 44100, 2048));
    EXPECT_FLOAT_EQ(rig.f->GetParameterValueById(29), before);
  }
  PresetRig rig;
  EXPECT_FALSE(ReadFftProcessorPreset(rig.f, rig.dir + "missing.frf", "", 44100, 2048));
}

// Repeats the filling disk for the dialog's writer, which must also tell the user about each
// failed save.
TEST(FftProcessorPresets, ASaveThatFailsKeepsTheOldPresetAndCurve) {
  PresetRig rig;
  const std::string oldText = "[FFT-Filter-Parameter]\r\nMix=3.000000\r\n";
  const std::string oldCurve = PresetRig::Floats({1.0f, 0.5f});
  bool sawFailure = false, sawSuccess = false;
  for (int passing = 0; passing < 64 && !sawSuccess; ++passing) {
    const std::string path = rig.Write("dlg.frf", oldText);
    rig.Write("dlg.frfx", oldCurve);
    // Questions of earlier rounds are dropped, so the message found after a failure belongs to
    // this save.
    rig.bridge.ClearQuestions();
    bool saved = false;
    {
      pf::ScopedWriteFault full(passing);
      saved = WriteFftProcessorPreset(rig.f, path, 44100, 2048);
    }
    pf::ClearProfileCache();
    if (saved) {
      sawSuccess = true;
      EXPECT_NE(PresetRig::Bytes(path).find("Version=8920"), std::string::npos);
    } else {
      sawFailure = true;
      EXPECT_EQ(PresetRig::Bytes(path), oldText) << passing;
      EXPECT_EQ(PresetRig::Bytes(path + "x"), oldCurve) << passing;
      EXPECT_FALSE(rig.bridge.Questions().empty()) << passing;  // the user is told
    }
  }
  EXPECT_TRUE(sawFailure);
  EXPECT_TRUE(sawSuccess);
}

}  // namespace
