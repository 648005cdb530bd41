// The stored bytes of an import: the copy's data file as it lies on disk
// and both overview levels, pinned by checksum for every layout the copy
// converts (and for the memory form, which is scrambled), over lengths that
// span several copy chunks with odd tails. However the copy is scheduled
// (chunk sizes, threads), these bytes must not change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

using namespace importtest;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImportCopyBytesTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    SetImportFormatDialog(nullptr);
    SetImportTargetFolder("");
    GetRawImportState() = RawImportState{};
    projecttest::ProjectTest::TearDown();
  }
  static std::vector<uint8_t> Values(SampleInfo* s) {
    std::vector<uint8_t> v(static_cast<size_t>(SampleDataBytes(s)));
    if (!v.empty()) {
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    }
    return v;
  }
  // The sample's values, then each overview level's, then (for a disk
  // project) the data file itself, all in one checksum.
  static uint64_t Stored(ProjektInfo* p, bool disk) {
    EXPECT_EQ(WriteAllPagesForProjekt(p), 1);
    SampleInfo* s = GetProjektSample(p, 0);
    uint64_t h = Fnv1a(Values(s));
    for (SampleInfo* level = s->si_Peak; level != nullptr; level = level->si_Peak) h = Fnv1a(Values(level), h);
    if (disk) {
      const std::vector<uint8_t> file = FileBytes(s->si_Extension->sfi_Name);
      EXPECT_FALSE(file.empty()) << s->si_Extension->sfi_Name;
      h = Fnv1a(file, h);
    }
    return h;
  }
};

// Values over the format's whole range with both signs and runs of
// silence, distinct in every chunk.
std::vector<uint8_t> Data(int bits, bool floats, int64_t values) {
  const int bytes = bits / 8;
  std::vector<uint8_t> d(static_cast<size_t>(values * bytes));
  for (int64_t i = 0; i < values; ++i) {
    const int64_t k = (i * 7919 + i / 300 * 13) % 65536 - 32768;
    const bool quiet = (i / 2000) % 7 == 3;
    uint8_t* p = &d[static_cast<size_t>(i * bytes)];
    if (floats) {
      const float v = quiet ? 1e-12f : static_cast<float>(k) / 32768.0f * 1.25f;
      std::memcpy(p, &v, 4);
    } else if (bits == 8) {
      *p = static_cast<uint8_t>(quiet ? 0x80 : k >> 8);
    } else if (bits == 16) {
      const int16_t v = static_cast<int16_t>(quiet ? 0 : i % 50 == 0 ? -32768 : k);
      std::memcpy(p, &v, 2);
    } else {
      const int32_t v = quiet ? 0 : static_cast<int32_t>(k * 256 + (i % 256));
      for (int b = 0; b < bytes; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
    }
  }
  return d;
}

struct WaveCase {
  const char* name;
  int tag, bits, channels;
  int64_t frames;
  uint64_t disk, ram;  // checksums of the stored bytes
};

TEST_F(ImportCopyBytesTest, WaveImportStoresTheBytesItAlwaysStored) {
  // 16-bit stereo is the common import; the lengths pass several 256 KiB
  // and 1 MiB chunks and end inside a block of the overview. Float files
  // (24-bit and float sources) start with the extended format chunk and a
  // "fact" chunk.
  const WaveCase cases[] = {
      {"16 stereo", 1, 16, 2, 700001, 0xdde237c7c36d18f9ull, 0xd733ba9fbc43213full},
      {"16 mono", 1, 16, 1, 1100003, 0x50cae1ca3d63ac92ull, 0x137cfce17f6e89d3ull},
      {"16 stereo short", 1, 16, 2, 77, 0x78a0aafa5d1225daull, 0x3968ef763c051af2ull},
      {"8 stereo", 1, 8, 2, 600011, 0x9417d701ce9551e6ull, 0x71916ca5a9d69b1aull},
      {"24 stereo", 1, 24, 2, 300007, 0xb450b61745b8878aull, 0x9a3767ea6bf4dec0ull},
      {"float mono", 3, 32, 1, 400009, 0xc7363d6bbfde3514ull, 0x9cc45651ae184954ull},
      {"float stereo", 3, 32, 2, 300001, 0x945f6b1c069d3506ull, 0x2e6723f515fbc362ull},
  };
  std::string folder = TempPath("copybytesXXXXXX");
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  for (const WaveCase& c : cases) {
    WavSpec spec;
    spec.tag = c.tag;
    spec.bits = c.bits;
    spec.channels = c.channels;
    spec.data = Data(c.bits, c.tag == 3, c.frames * c.channels);
    const std::string path = folder + "source.wav";
    WriteBytes(path, BuildWav(spec));
    for (bool ram : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (ram ? " RAM" : " disk"));
      SetImportTargetFolder(folder + "import/");
      std::filesystem::create_directories(folder + "import/");
      ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck | (ram ? kOpenRamBesideSource : 0));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(p->pi_Length, c.frames);
      const uint64_t h = Stored(p, !ram);
      EXPECT_EQ(h, ram ? c.ram : c.disk) << std::hex << "0x" << h << "ull";
      CloseProjektAndFiles(p);
      std::filesystem::remove_all(folder + "import/");
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ImportCopyBytesTest, RawBigEndianImportStoresTheBytesItAlwaysStored) {
  // Raw 16-bit big-endian stereo behind a skipped header: the copy swaps
  // every value.
  std::vector<uint8_t> bytes = Data(16, false, 2 * 400003);
  bytes.insert(bytes.begin(), 44, 0x5A);
  std::string folder = TempPath("copybytesXXXXXX");
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  const std::string path = folder + "big.raw";
  WriteBytes(path, bytes);
  const uint64_t expected[2] = {0xa30e1b18e2427754ull, 0xfec29826a2834eeeull};  // disk, RAM
  for (bool ram : {false, true}) {
    SCOPED_TRACE(ram ? "RAM" : "disk");
    SetImportTargetFolder(folder);
    SetImportFormatDialog([=](RawImportState& st) {
      st.skipBytes = 44;
      st.rate = 48000;
      return static_cast<int32_t>(1 | kRawFormatStereo | (ram ? kRawFormatRam : 0));
    });
    ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pi_Length, 400003);
    const uint64_t h = Stored(p, !ram);
    EXPECT_EQ(h, expected[ram ? 1 : 0]) << std::hex << "0x" << h << "ull";
    CloseProjektAndFiles(p);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ImportCopyBytesTest, ADiskThatFillsDuringTheCopyFailsTheImport) {
  // The copy's writes run on a thread of their own: a write the disk
  // refuses there, at any point of the copy, whole or cut short, still
  // fails the import, and the half-made copy goes.
  WavSpec spec;
  spec.channels = 2;
  spec.data = Data(16, false, 2 * 700001);
  std::string folder = TempPath("copybytesXXXXXX");
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  const std::string path = folder + "source.wav";
  WriteBytes(path, BuildWav(spec));
  const std::string target = folder + "import/";
  for (int passing : {1, 2, 3}) {
    for (bool shortWrite : {false, true}) {
      SCOPED_TRACE(testing::Message() << passing << " writes pass" << (shortWrite ? ", then a short one" : ""));
      std::filesystem::create_directories(target);
      SetImportTargetFolder(target);
      ProjektInfo* p = nullptr;
      int hit = 0;
      {
        platform::ScopedWriteFault fault(passing, shortWrite);
        p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
        hit = platform::WriteFaultsHit();
      }
      EXPECT_GE(hit, 1);
      EXPECT_EQ(p, nullptr);
      if (p != nullptr) CloseProjektAndFiles(p);
      EXPECT_TRUE(std::filesystem::is_empty(target));
      std::filesystem::remove_all(target);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx
