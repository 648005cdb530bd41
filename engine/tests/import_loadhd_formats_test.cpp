// Files that the import reads but that cannot be used in place as they are,
// and AIFF files read in place through their reader: the loader must still
// open them, and a copy it makes must neither land beside the user's file
// nor outlive the project. The files are made by
// sox and ffmpeg, and the values read back are compared with sox's own
// decoding of them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

void RunTool(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

// sox's decoding of a file as 32-bit integers (full scale 2^31).
std::vector<int32_t> SoxValues(const std::string& path, const std::string& effects) {
  const std::string raw = path + ".s32";
  const std::string cmd = "sox '" + path + "' -t s32 '" + raw + "' " + effects;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<int32_t> v;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    int32_t x;
    while (std::fread(&x, 4, 1, f) == 1) v.push_back(x);
    std::fclose(f);
  }
  std::remove(raw.c_str());
  return v;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

class LoadHdFormatsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    source_ = Folder() + "source/";
    temp_ = Folder() + "temp/";
    std::filesystem::create_directories(source_);
    SetTempFilesSetting(temp_);
    // No import folder chosen by the user: the program decides where copies go.
    SetImportTargetFolder("");
  }
  void TearDown() override {
    chmod(source_.c_str(), 0755);
    SetTempFilesSetting("");
    ProjectTest::TearDown();
  }

  // The values of the project's first sample, scaled as sox gives them.
  static std::vector<int32_t> ProjectValues(ProjektInfo* p) {
    SampleInfo* s = GetProjektSample(p, 0);
    const int64_t values = p->pi_Length * ((s->si_Flags & kSiStereo) ? 2 : 1);
    std::vector<int32_t> out;
    if (s->si_Width == 2) {
      std::vector<int16_t> v(static_cast<size_t>(values));
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), values * 2));
      for (int16_t x : v) out.push_back(static_cast<int32_t>(x) * 65536);
    } else {
      std::vector<float> v(static_cast<size_t>(values));
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), values * 4));
      // Exact for 24-bit sources; 32-bit ones are held as float, so only
      // the float's precision is kept.
      for (float x : v) out.push_back(static_cast<int32_t>(static_cast<double>(x) * 2147483648.0));
    }
    return out;
  }

  std::string source_, temp_;
};

TEST_F(LoadHdFormatsTest, OpensTheWavesTheImportReads) {
  const struct Case {
    const char* name;
    const char* make;       // sox options for the file
    const char* convert;    // ffmpeg options that make it anew, or null
    const char* channels;   // sox effect picking what the first project holds
    bool stereo;
    int32_t tolerance;      // in 2^-31 units: the float's precision for 32-bit data
    const char* ext = ".wav";
  } cases[] = {
      {"24-bit stereo", "-b 24 -c 2", nullptr, "", true, 0},
      {"32-bit integer mono", "-e signed -b 32 -c 1", nullptr, "", false, 256},
      {"RF64 stereo", "-b 16 -c 2", "-c:a pcm_s16le -rf64 always", "", true, 0},
      // AIFF files are read in place through their reader, whatever their
      // byte order and coding.
      {"AIFF 16-bit stereo", "-b 16 -c 2", nullptr, "", true, 0, ".aiff"},
      {"AIFF 24-bit mono", "-b 24 -c 1", nullptr, "", false, 0, ".aiff"},
      {"AIFF 8-bit mono", "-b 8 -c 1", nullptr, "", false, 0, ".aif"},
      {"AIFF 32-bit integer stereo", "-e signed -b 32 -c 2", nullptr, "", true, 256, ".aiff"},
      {"AIFF-C float mono", "-e floating-point -b 32 -c 1", nullptr, "", false, 256, ".aifc"},
      {"AIFF-C little-endian stereo", "-b 16 -c 2", "-c:a pcm_s16le", "", true, 0, ".aiff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string made = source_ + "made" + c.ext;
    std::string path = source_ + "in" + c.ext;
    RunTool(std::string("sox -n -r 8000 ") + c.make + " '" + made +
        "' synth 0.1 sine 300 sine 500 sine 700 sine 900 sine 1100 sine 1300 gain -2");
    if (c.convert != nullptr) {
      RunTool("ffmpeg -nostdin -v error -y -i '" + made + "' " + c.convert + " '" + path + "'");
      std::remove(made.c_str());
    } else {
      std::filesystem::rename(made, path);
    }
    const std::vector<int32_t> expected = SoxValues(path, c.channels);
    ASSERT_FALSE(expected.empty());
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::set<std::string> tempBefore = Listing(GetTempFolder());

    // The second open of a file used in place goes through the project
    // file the first one left beside it.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      std::string opened = path;
      ProjektInfo* p = LoadHDProjekt(opened, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
      if (p == nullptr) {
        ADD_FAILURE() << "not opened: " << (Messages().empty() ? "" : Messages().back());
        break;
      }
      EXPECT_EQ(GetProjektSample(p, 0)->si_Flags & kSiStereo ? true : false, c.stereo);
      const std::vector<int32_t> got = ProjectValues(p);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_LE(std::abs(static_cast<int64_t>(got[i]) - expected[i]), c.tolerance) << "value " << i;
      }
      CloseAllProjekte(0);
    }
    // Used in place or copied, the user's file is left as it was, and no
    // work file outlives the projects.
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(Listing(GetTempFolder()), tempBefore);
    std::filesystem::remove_all(source_);
    std::filesystem::create_directories(source_);
  }
}

TEST_F(LoadHdFormatsTest, FloatWaveCopyStaysOutOfTheUsersFolderAndGoesWithTheProject) {
  const std::string path = source_ + "float.wav";
  RunTool("sox -n -r 8000 -e floating-point -b 32 -c 2 '" + path + "' synth 0.2 sine 440 sine 550 gain -3");
  const std::vector<int32_t> expected = SoxValues(path, "");
  // The user's folder may not be writable; nothing may be needed there.
  chmod(source_.c_str(), 0555);
  const std::set<std::string> before = Listing(source_);
  GetTempFolder();  // the folder itself exists before the open
  const std::set<std::string> tempBefore = Listing(GetTempFolder());

  ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr) << (Messages().empty() ? "" : Messages().back());
  const std::vector<int32_t> got = ProjectValues(p);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_LE(std::abs(got[i] - expected[i]), 256) << i;
  EXPECT_EQ(Listing(source_), before);

  CloseProjektAndFiles(p);
  EXPECT_EQ(Listing(source_), before);
  EXPECT_EQ(Listing(GetTempFolder()), tempBefore);
}

// A file of many channels is imported one project per channel; the loader's
// caller takes the first. The others must not stay open without a window,
// holding work files in the temporary folder until the program ends.
// A wave project holds one or two channels: a file of more is refused as a
// format the loader does not take, and nothing of it stays open or on disk,
// in place of a project that would hold its first channel alone.
TEST_F(LoadHdFormatsTest, AManyChannelOpenIsRefusedWithoutDroppingChannels) {
  const auto openProjects = [] {
    int n = 0;
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) ++n;
    return n;
  };
  const struct Case {
    const char* name;
    const char* sox;
    bool rf64;
  } cases[] = {
      {"6 channels, 16 bits", "-b 16 -c 6", false},
      {"6 channels, 24 bits", "-b 24 -c 6", false},
      {"RF64, 6 channels", "-b 16 -c 6", true},
      {"3 channels, 32-bit integers", "-e signed -b 32 -c 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = source_ + "many.wav";
    const std::string made = source_ + "made.wav";
    RunTool(std::string("sox -n -r 8000 ") + c.sox + " '" + made +
            "' synth 0.1 sine 300 sine 500 sine 700 sine 900 sine 1100 sine 1300");
    if (c.rf64) {
      RunTool("ffmpeg -nostdin -v error -y -i '" + made + "' -c:a pcm_s16le -rf64 always '" + path + "'");
      std::remove(made.c_str());
    } else {
      std::filesystem::rename(made, path);
    }
    const int channels = c.sox[std::strlen(c.sox) - 1] - '0';
    EXPECT_EQ(WaveFileChannelCount(path), channels);
    const std::set<std::string> tempBefore = Listing(GetTempFolder());
    const std::set<std::string> sourceBefore = Listing(source_);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const int before = openProjects();
    const size_t told = Messages().size();
    std::string opened = path;
    EXPECT_EQ(LoadHDProjekt(opened, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0), nullptr);
    ASSERT_EQ(Messages().size(), told + 1) << "the refusal is told, once";
    EXPECT_EQ(Messages().back(), "This file format is not supported. The file cannot be loaded !");
    opened = path;
    EXPECT_EQ(LoadHDProjekt(opened, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0), nullptr);
    EXPECT_EQ(Messages().size(), told + 1) << "a caller that reports itself is not told twice";
    EXPECT_EQ(openProjects(), before);
    EXPECT_EQ(Listing(GetTempFolder()), tempBefore) << "no work copy is left";
    EXPECT_EQ(Listing(source_), sourceBefore) << "no project file beside the source";
    EXPECT_EQ(ReadFileBytes(path), bytes) << "the file itself is untouched";
    std::remove(path.c_str());
  }
  EXPECT_EQ(WaveFileChannelCount(source_ + "missing.wav"), 0);
}

}  // namespace
}  // namespace rx
