// The denoiser's settings files: reading, writing, matching and deleting
// through the denoiser's command entry, with a scripted user bridge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/restoration/restoration_effects.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

namespace {

namespace pf = rx::platform;

// Drives the denoiser's settings commands through a fixture that holds a scripted bridge, a
// compound and the temporary folder. Members are built in declaration order, so the scripted
// bridge is installed before the compound exists, and the destructor body puts the previous bridge
// back while the scripted one is still alive. The first test feeds file texts to code 6 and checks
// the parameters they produce. The second carries a single file through codes 7, 9 and 8, where
// each step relies on the file and parameters left by the steps before it. Dialog and requester
// answers have to be queued before the command that asks for them.
struct SettingsRig {
  pf::ScriptedUserBridge bridge;
  pf::UserBridge* previous = pf::SetUserBridge(&bridge);
  CCompoundDenoisDehiss compound{3};
  CVirtualDenoiser* d = compound.Denoiser();
  std::string dir = ::testing::TempDir();
  ~SettingsRig() { pf::SetUserBridge(previous); }

  // The temporary stream closes at the end of its own statement, so the bytes are on disk before
  // the cache is cleared. Without the clearing, a read could be answered from an earlier text
  // under the same path.
  std::string Write(const char* name, const std::string& text) {
    const std::string path = dir + name;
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
  // The argument works both ways: the path goes in through the buffer, and whatever the command
  // leaves there comes back in file. The cast passes the character array itself, not a pointer to
  // a pointer.
  int Code(int code, std::string* file) {
    char buffer[260] = {};
    // Copying at most 259 characters into the zeroed 260 keeps the terminator in place even for an
    // overlong path.
    std::strncpy(buffer, file->c_str(), 259);
    const int answer = d->GetEngineObject(code, reinterpret_cast<void**>(buffer));
    *file = buffer;
    return answer;
  }
  int Name(const char* name) { return d->GetEngineObject(1, reinterpret_cast<void**>(const_cast<char*>(name))); }
  size_t Messages() const {
    size_t n = 0;
    for (const auto& q : bridge.Questions()) n += q.kind == pf::ScriptedUserBridge::Asked::kMessageBox;
    return n;
  }
};

TEST(NoisePrintSettings, ReadDefaultsClampsAndMissingSample) {
  struct Case {
    const char* what;
    const char* text;
    int answer;
    float mode, audioType, strength, mix, filterQuality;
    size_t messages;
  } cases[] = {
      // No keys: the empty sample names no file, so mode and quality stay.
      {"section only", "[Denoising]\r\n", -2, 0.5f, -1, 50, 12, 11, 1},
      {"clamped, filter derived from the unclamped type",
       "[Denoising]\r\nMode=5\r\nAudioType=7\r\nStrength=33.5\r\nMixVel50=20\r\nNoiseSample=/nowhere/Hum.wav\r\n", 0,
       1, 3, 33.5f, 20, 11, 0},
      {"filter from audio type 1", "[Denoising]\r\nMode=-4\r\nAudioType=1\r\nNoiseSample=/x/y.wav\r\n", 0, -1, 1, 50,
       12, 2, 0},
      {"filter mode given", "[Denoising]\r\nAudioType=3\r\nFilterMode=3\r\nNoiseSample=/x/y.wav\r\n", 0, -1, 3, 50, 12,
       3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRig r;
    // None of the modes expected from a successful read is 0.5, so finding it afterwards proves
    // that the read left the mode alone.
    r.d->SetParameterValueById(31, 0.5f, false, false);
    std::string file = r.Write("read.nrd", c.text);
    EXPECT_EQ(r.Code(6, &file), c.answer);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(31), c.mode);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(35), c.audioType);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(0), c.strength);
    EXPECT_FLOAT_EQ(r.d->GetParameterValueById(1), c.mix);
    EXPECT_FLOAT_EQ(r.compound.Dehisser()->GetParameterValueById(15), c.filterQuality);
    EXPECT_EQ(r.Messages(), c.messages);
    char preset[260] = {};
    r.d->ReadBufferParameter(preset, 36, 259);
    // The path is kept as the preset even when the read answered -2.
    EXPECT_EQ(std::string(preset), file);
  }
}

TEST(NoisePrintSettings, WriteMatchAndDelete) {
  SettingsRig r;
  const std::string target = r.dir + "written.nrd";
  // A file left by an earlier run would turn the first save into the question about an existing
  // file.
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
  r.bridge.QueueFileDialogAnswer({r.dir + "written.txt"});
  EXPECT_EQ(r.Code(7, &file), 0);
  // The chosen .txt name comes back with the .nrd extension.
  EXPECT_EQ(file, target);
  const std::string bytes = SettingsRig::Bytes(target);
  const std::string expected =
      "[Denoising]\nMode=0\nQuality=0\nAudioType=3\nFlagHumTracking=0\nFlagAdaptiveThreshold=0\n"
      "FlagSubBassFilter=0\nStrength=50.000000\nMixVel50=12.000000\nFilterMode=11\nNoiseSample=Buzz_50Hz_Bright_1\n";
  std::string normalised;
  for (char ch : bytes)
    if (ch != '\r') normalised += ch;
  EXPECT_EQ(normalised, expected);

  // Matching needs the stored sample name (parameter 35) as well.
  r.d->SetStringParameter("Buzz_50Hz_Bright_1", 35, 0);
  EXPECT_EQ(r.d->GetEngineObject(9, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), 0);
  // The file holds 50.000000. 49.9 fails and 50.9 matches, which fits a comparison of whole parts
  // (49 and 50); rounding would give the opposite answers.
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
  // The file is gone by now, and the answer is the same -2 as for a declined deletion.
  EXPECT_EQ(r.d->GetEngineObject(8, reinterpret_cast<void**>(const_cast<char*>(target.c_str()))), -2);
}

}  // namespace
