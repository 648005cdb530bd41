// The denoiser's settings files: reading, writing, matching and deleting
// through the denoiser's command entry, with a scripted user bridge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/restoration/print_profile_file.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

namespace {

namespace pf = rx::platform;

// Members are initialised in the order of declaration, so bridge and previous must stay first: the
// scripted bridge is then installed before the compound is built. The destructor body puts the old
// bridge back while the scripted one still exists. Each rig starts with a new denoiser and an
// empty script.
struct SettingsRig {
  pf::ScriptedUserBridge bridge;
  pf::UserBridge* previous = pf::SetUserBridge(&bridge);
  CCompoundDenoisDehiss compound{3};
  CVirtualDenoiser* d = compound.Denoiser();
  std::string dir = ::testing::TempDir();
  ~SettingsRig() { pf::SetUserBridge(previous); }

  std::string Write(const char* name, const std::string& text) {
    const std::string path = dir + name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // cache is dropped. Without clearing the cache, a reader could still see the values of an
    // earlier file with the same name.
    std::ofstream(path, std::ios::binary) << text;
    pf::ClearProfileCache();
    return path;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs a command that takes a path and may change it. The void** is really a 260-byte character
  // buffer used in both directions; copying at most 259 characters keeps the final zero. The
  // caller's string is replaced by whatever the command leaves there, which may be empty.
  int Code(int code, std::string* file) {
    char buffer[260] = {};
    std::strncpy(buffer, file->c_str(), 259);
    const int answer = d->GetEngineObject(code, reinterpret_cast<void**>(buffer));
    *file = buffer;
    return answer;
  }
  int Name(const char* name) { return d->GetEngineObject(1, reinterpret_cast<void**>(const_cast<char*>(name))); }
  // Counts message boxes alone, so file dialogs and other questions in the script's record do not
  // disturb the number.
  size_t Messages() const {
    size_t n = 0;
    for (const auto& q : bridge.Questions()) n += q.kind == pf::ScriptedUserBridge::Asked::kMessageBox;
    return n;
  }
};

TEST(NoisePrintSettings, ParsedValuesTakeDefaultsAndClamps) {
  // A missing key takes its default, such as -1 for the mode or 50 for the strength. Present
  // values are clamped: mode 5 becomes 1, -4 becomes -1, and a flag of 3 becomes 1. The filter
  // comes from the audio type as written: 7 is clamped to 3 but still yields filter 11, while type
  // 1 yields 2. "Mode=x" reads as 0, not as missing, whereas nan and -inf fall back to 50 and 12.
  struct Case {
    const char* what;
    const char* text;
    int mode, quality, audioType, flags;
    double strength, mix;
    int filterQuality;
    const char* sample;
  } cases[] = {
      {"section only", "[Denoising]\r\n", -1, -1, -1, 0, 50, 12, 11, ""},
      {"clamped, filter derived from the unclamped type",
       "[Denoising]\r\nMode=5\r\nAudioType=7\r\nStrength=33.5\r\nMixVel50=20\r\nNoiseSample=Hum\r\n", 1, -1, 3, 0,
       33.5, 20, 11, "Hum"},
      {"filter from audio type 1", "[Denoising]\r\nMode=-4\r\nQuality=9\r\nAudioType=1\r\nFlagHumTracking=3\r\n", -1,
       1, 1, 1, 50, 12, 2, ""},
      {"filter mode given", "[Denoising]\r\nAudioType=3\r\nFilterMode=3\r\n", -1, -1, 3, 0, 50, 12, 3, ""},
      {"numbers that are none", "[Denoising]\r\nStrength=nan\r\nMixVel50=-inf\r\nMode=x\r\n", 0, -1, -1, 0, 50, 12, 11,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRig r;
    const NoisePrintSettings v = ParseNoisePrintSettings(r.Write("parse.nrd", c.text));
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.quality, c.quality);
    EXPECT_EQ(v.audioType, c.audioType);
    EXPECT_EQ(v.humTracking, c.flags);
    EXPECT_EQ(v.adaptiveThreshold, 0);
    EXPECT_EQ(v.subBassFilter, 0);
    EXPECT_DOUBLE_EQ(v.strength, c.strength);
    EXPECT_DOUBLE_EQ(v.mix, c.mix);
    EXPECT_EQ(v.filterQuality, c.filterQuality);
    EXPECT_EQ(v.noiseSample, c.sample);
  }
}

// A read checks the noise sample before it applies anything: a missing
// sample file, or a name that is not a plain file name of the noise-print
// folder, leaves the denoiser as it was.
TEST(NoisePrintSettings, ReadChecksTheSampleThenApplies) {
  const std::string samples = rx::GetPresetFolder("NoisePrintSamples");
  std::filesystem::create_directories(samples);
  // Four bytes are enough, because the read needs the sample to exist and does not depend on its
  // audio.
  std::ofstream(samples + "Hum_50.wav") << "RIFF";
  std::filesystem::create_directories(samples + "sub");
  // This file does exist, so the refusal of "sub/Inner" below comes from the folder part and not
  // from a missing sample.
  std::ofstream(samples + "sub/Inner.wav") << "RIFF";
  // The samples made here leave the folder with the test: the print list
  // of a later test reads the same folder.
  struct RemoveSamples {
    std::string folder;
    ~RemoveSamples() {
      std::error_code ignored;
      std::filesystem::remove(folder + "Hum_50.wav", ignored);
      std::filesystem::remove_all(folder + "sub", ignored);
    }
  } removeSamples{samples};
  // Ends right after the equals sign; each case appends its own sample name.
  const std::string body = "[Denoising]\r\nMode=1\r\nQuality=1\r\nAudioType=2\r\nStrength=33.5\r\nNoiseSample=";
  struct Case {
    const char* what;
    std::string sample;
    int answer;
  } cases[] = {
      {"present, its extension replaced", "Hum_50.xyz", 0},
      {"missing", "Hum_60", -2},
      {"empty", "", -2},
      {"folder part", "sub/Inner", -2},
      {"backslash folder part", "sub\\Inner", -2},
      {"absolute", samples + "Hum_50", -2},
      {"parent reference", "..", -2},
      {"parent folder", "../NoisePrintSamples/Hum_50", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRig r;
    // The starting values differ from those in the file (0.5 against 1, 70 against 33.5, 5 against
    // 2), so both an applied and a refused read can be told from them.
    r.d->SetParameterValueById(31, 0.5f, false, false);
    r.d->SetParameterValueById(0, 70.0f, false, false);
    r.compound.Dehisser()->SetParameterValueById(15, 5.0f, false, false);
    std::string file = r.Write("read.nrd", body + c.sample + "\r\n");
    EXPECT_EQ(r.Code(6, &file), c.answer);
    const bool applied = c.answer == 0;
    // A refused read tells the user with exactly one message box, an applied one stays silent.
    EXPECT_EQ(r.Messages(), applied ? 0u : 1u);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(31), applied ? 1.0f : 0.5f);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(34), applied ? 1.0f : r.d->GetParameterValueById(34));
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(35), applied ? 2.0f : r.d->GetParameterValueById(35));
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(0), applied ? 33.5f : 70.0f);
    // The file names no FilterMode, so the 2 is derived from its AudioType=2.
    EXPECT_FLOAT_EQ(r.compound.Dehisser()->GetParameterValueById(15), applied ? 2.0f : 5.0f);
    char preset[260] = {};
    r.d->ReadBufferParameter(preset, 36, 259);
    // Parameter 36 holds the path of the settings file after a successful read and stays empty
    // after a refused one.
    EXPECT_EQ(std::string(preset), applied ? file : std::string());
  }
  // The prints made here would show in every later noise-print list.
  std::filesystem::remove(samples + "Hum_50.wav");
  std::filesystem::remove_all(samples + "sub");
}

TEST(NoisePrintSettings, WriteMatchAndDelete) {
  SettingsRig r;
  const std::string target = r.dir + "written.nrd";
  // A file left by an earlier run would bring up the question about existing files and use up
  // answers meant for later steps.
  std::remove(target.c_str());
  pf::ClearProfileCache();
  std::string file;
  // The temporary print is refused; no name is a failure.
  ASSERT_EQ(r.Name("NoisePrint"), 0);
  EXPECT_EQ(r.Code(7, &file), -11);
  ASSERT_EQ(r.Name("Buzz_50Hz_Bright_1"), 0);
  r.d->SetParameterValueById(35, 3, false, true);
  r.d->SetParameterValueById(0, 50, false, true);
  r.d->SetParameterValueById(1, 12, false, true);
  r.compound.Dehisser()->SetParameterValueById(15, 11, false, true);
  // Cancelled dialog: success, nothing written.
  EXPECT_EQ(r.Code(7, &file), 0);
  EXPECT_FALSE(std::ifstream(target).good());
  // The chosen ".txt" is replaced by ".nrd", and the command hands the final path back through
  // file.
  r.bridge.QueueFileDialogAnswer({r.dir + "written.txt"});
  EXPECT_EQ(r.Code(7, &file), 0);
  EXPECT_EQ(file, target);
  const std::string bytes = SettingsRig::Bytes(target);
  const std::string expected =
      "[Denoising]\nMode=0\nQuality=0\nAudioType=3\nFlagHumTracking=0\nFlagAdaptiveThreshold=0\n"
      "FlagSubBassFilter=0\nStrength=50.000000\nMixVel50=12.000000\nFilterMode=11\nNoiseSample=Buzz_50Hz_Bright_1\n";
  // Carriage returns are dropped, so the comparison holds for either style of line ending.
  std::string normalised;
  for (char ch : bytes)
    if (ch != '\r') normalised += ch;
  EXPECT_EQ(normalised, expected);

  // Matching needs the stored sample name (parameter 35) as well.
  r.d->SetStringParameter("Buzz_50Hz_Bright_1", 35, 0);
  EXPECT_EQ(r.d->GetEngineObject(9, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), 0);
  // The outcomes fit a comparison of whole parts with the stored 50: 49.9 counts as 49 and
  // differs, 50.9 counts as 50 and matches. Rounding to the nearest number would turn both results
  // round.
  r.d->SetParameterValueById(0, 49.9f, false, true);
  EXPECT_EQ(r.d->GetEngineObject(9, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), -2);
  r.d->SetParameterValueById(0, 50.9f, false, true);
  EXPECT_EQ(r.d->GetEngineObject(9, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), 0);

  // An existing file: "New file name", then cancel writes nothing.
  r.bridge.QueueFileDialogAnswer({target});
  r.bridge.QueueRequesterAnswer(1);
  std::string again = target;
  EXPECT_EQ(r.Code(7, &again), 0);
  EXPECT_EQ(again, "");
  EXPECT_EQ(SettingsRig::Bytes(target), bytes);

  // Deleting asks first: declined keeps the file, confirmed removes it.
  r.bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(r.d->GetEngineObject(8, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), -2);
  EXPECT_TRUE(std::ifstream(target).good());
  r.bridge.QueueRequesterAnswer(0);
  EXPECT_EQ(r.d->GetEngineObject(8, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), 0);
  EXPECT_FALSE(std::ifstream(target).good());
  // The file is gone by now, so deleting it again fails with the same -2 as a declined request.
  EXPECT_EQ(r.d->GetEngineObject(8, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), -2);
}

}  // namespace
