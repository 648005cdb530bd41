// RAM wave project files written from a live project: the key in "imrk",
// the samples in "data" masked with it, and a load that gives the samples
// back plain.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/hdpload.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/storage/progress.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projectfile::RiffChunk;
using projectfile::RiffReader;

class RamProjectFile : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = importtest::TempPath("ramfile");
    ::mkdir(dir_.c_str(), 0755);
    dir_ += "/";
    ProcessRunFlag.store(1);
  }

  // Every track's values: track t, value i is (i * 131 + t * 977) - 16000.
  static std::vector<std::vector<int16_t>> Fill(ProjektInfo* p) {
    std::vector<std::vector<int16_t>> all;
    int t = 0;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s), ++t) {
      std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
      for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i * 131 + t * 977 - 16000);
      EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size() * 2)));
      all.push_back(std::move(v));
    }
    return all;
  }
  static std::vector<std::vector<int16_t>> Values(ProjektInfo* p) {
    std::vector<std::vector<int16_t>> all;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size() * 2)));
      all.push_back(std::move(v));
    }
    return all;
  }
  // The chunks of the "WOLB" form, by id (the first of each).
  static std::string ChunkData(const std::string& file, const char* id) {
    RiffChunk form;
    if (!projectfile::ParseForm(file, "WOLB", &form)) return {};
    RiffReader r(form.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is(id)) return std::string(c.data);
    }
    return {};
  }
  static std::string FileText(const std::string& path) {
    const std::vector<uint8_t> b = importtest::ReadBytes(path);
    return std::string(b.begin(), b.end());
  }

  std::string dir_;
};

struct RamCase {
  uint32_t key;
  int channels;
};

class RamProjectRoundTrip : public RamProjectFile, public ::testing::WithParamInterface<RamCase> {};

TEST_P(RamProjectRoundTrip, SavedAndLoadedGivesTheSameSamples) {
  const RamCase c = GetParam();
  ProjektInfo* p = Wave("source", 257, 48000, 16, kSiRam, c.channels);
  ASSERT_NE(p, nullptr);
  const auto values = Fill(p);
  ASSERT_EQ(static_cast<int>(values.size()), c.channels);
  SetProjektScrambleKey(p, c.key);

  const std::string path = dir_ + "impulse.rap";
  ASSERT_EQ(projectfile::WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_EQ(p->pi_HasFile, 1);
  // In memory the samples stay plain.
  EXPECT_EQ(Values(p), values);

  // The file: "imrk" with the key in word 3 only when there is a key, and
  // "data" holding every track, masked with the key.
  const std::string file = FileText(path);
  EXPECT_EQ(file.substr(12, 4), "SRAP");
  const std::string imrk = ChunkData(file, "imrk");
  if (c.key == 0) {
    EXPECT_TRUE(imrk.empty());
  } else {
    ASSERT_EQ(imrk.size(), 32u);
    EXPECT_EQ(projectfile::GetU32(reinterpret_cast<const uint8_t*>(imrk.data()) + 12), c.key);
  }
  // Each track is masked from its own start, as the loader unmasks it.
  std::string plain, masked;
  for (const auto& v : values) {
    std::string track(reinterpret_cast<const char*>(v.data()), v.size() * 2);
    plain += track;
    ApplyScramble(track.data(), track.size(), c.key);
    masked += track;
  }
  EXPECT_TRUE(ChunkData(file, "data") == masked);
  if (c.key != 0) {
    EXPECT_NE(masked, plain);
  }

  ProjektInfo* back = LoadWaveProjectFile(path, false);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back, p);
  EXPECT_EQ(back->pi_Length, 257);
  EXPECT_EQ(back->pi_Rate, 48000);
  EXPECT_EQ(GetProjektScrambleKey(back), c.key);
  EXPECT_EQ(Values(back), values);
}

INSTANTIATE_TEST_SUITE_P(Cases, RamProjectRoundTrip,
                         ::testing::Values(RamCase{0, 1}, RamCase{0x00C0FFEE, 1}, RamCase{0x9E3779B9u, 2}));

TEST_F(RamProjectFile, SaveFromAnIdleProgramWritesEverySample) {
  // No long operation running: the interruption flag is clear. The save is
  // an operation of its own and must not take that for a cancel.
  ProcessRunFlag.store(0);
  ProjektInfo* p = Wave("idle", 400);
  ASSERT_NE(p, nullptr);
  const auto values = Fill(p);
  const std::string path = dir_ + "idle.rap";
  ASSERT_EQ(projectfile::WriteProjektFile(p, path, false, 0, nullptr), 1);
  EXPECT_EQ(ChunkData(FileText(path), "data").size(), 800u);
  ProjektInfo* back = LoadWaveProjectFile(path, false);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Values(back), values);
}

TEST_F(RamProjectFile, FailedSampleWriteKeepsTheOldFile) {
  ProjektInfo* p = Wave("source", 300);
  ASSERT_NE(p, nullptr);
  Fill(p);
  SetProjektScrambleKey(p, 77);
  const std::string path = dir_ + "kept.rap";
  ASSERT_EQ(projectfile::WriteProjektFile(p, path, false, 0, nullptr), 1);
  const std::string before = FileText(path);

  // No room for the samples on their way into the file.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", (dir_ + "no-such-folder").c_str(), 1);
  p->pi_Rate = 22050;
  const int result = projectfile::WriteProjektFile(p, path, false, 0, nullptr);
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileText(path), before);
}

TEST_F(RamProjectFile, OnlyRamWaveProjectsAreBuilt) {
  projectfile::ProjectFileDocument doc;
  std::string error;
  ProjektInfo* disk = Wave("disk", 100, 44100, 16, kSiDisk);
  if (disk != nullptr) {
    EXPECT_FALSE(projectfile::BuildRamProjectDocument(disk, &doc, &error));
    EXPECT_FALSE(error.empty());
  }
  ProjektInfo* arr = Arrangement("arr", 1);
  ASSERT_NE(arr, nullptr);
  EXPECT_FALSE(projectfile::BuildRamProjectDocument(arr, &doc, &error));
  EXPECT_FALSE(projectfile::BuildRamProjectDocument(nullptr, &doc, &error));
}

}  // namespace
}  // namespace rx
