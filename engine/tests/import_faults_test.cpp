// Imports of files that end early, claim more than they hold, or carry odd
// chunks, and the edges of the raw layout table.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "engine/import/filecheck.h"
#include "engine/import/rawimport.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/writefault.h"
#include "engine/storage/progress.h"

namespace rx {
namespace {

using namespace importtest;

class ImportFaults : public projecttest::ProjectTest {};

TEST_F(ImportFaults, WaveDataChunkIsFoundAndClippedToTheFile) {
  std::vector<uint8_t> odd;
  PutChunk(odd, "junk", {1, 2, 3});  // stored with its pad byte
  struct Case {
    const char* name;
    std::vector<uint8_t> before;  // chunks between "fmt " and "data"
    size_t data;                  // bytes of data present
    int64_t claimed;              // data size written in the header, -1 the true one
    int32_t expected;             // dataLength
  };
  const Case cases[] = {
      {"plain", {}, 400, -1, 400},
      {"odd chunk before data", odd, 400, -1, 400},
      {"claims more than the file holds", {}, 400, 1000, 400},
      {"claims one byte more", {}, 400, 401, 400},
      {"empty data at the end", {}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavSpec s;
    s.before = c.before;
    s.data.assign(c.data, 7);
    std::vector<uint8_t> bytes = BuildWav(s);
    if (c.claimed >= 0) {
      const uint32_t claimed = static_cast<uint32_t>(c.claimed);
      std::memcpy(&bytes[bytes.size() - c.data - 4], &claimed, 4);
    }
    const std::string path = TempPath("clip.wav");
    WriteBytes(path, bytes);
    MmioHandle h = MyOpen(path, kMmioRead, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CheckRiffFile(h, false), kFtWave);
    MyClose(h);
    EXPECT_EQ(GetImportFileInfo().dataLength, c.expected);
    EXPECT_EQ(GetImportDataLength64(), c.expected);
  }
}

TEST_F(ImportFaults, RawFileTooShortForItsSampleFailsTheImport) {
  // As while an import runs.
  ProcessRunFlag.store(1);
  struct StopAfter {
    ~StopAfter() { ProcessRunFlag.store(0); }
  } stop;
  struct Case {
    const char* name;
    int32_t id;
    int bits;          // of the project's sample
    size_t fileBytes;  // for 100 values
  };
  const Case cases[] = {
      {"16 bit", 11, 16, 199},
      {"8 bit", 13, 8, 99},
      {"32 bit integer", 54, 32, 399},
      {"24 bit", 28, 32, 299},
      {"24 bit big endian", 56, 32, 299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("short.raw");
    for (const bool complete : {true, false}) {
      SCOPED_TRACE(complete ? "whole file" : "one byte short");
      WriteBytes(path, std::vector<uint8_t>(c.fileBytes + (complete ? 1 : 0), 0x10));
      ProjektInfo* p = Wave("raw", 100, 44100, c.bits);
      ASSERT_NE(p, nullptr);
      MmioHandle h = MyOpen(path, kMmioRead, false);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(ImportRawData(p, h, c.id, path), complete ? 1 : 0);
      MyClose(h);
      // A read that fails part-way fails the import too.
      if (complete) {
        h = MyOpen(path, kMmioRead, false);
        ASSERT_NE(h, nullptr);
        {
          platform::ScopedReadFault fault(0);
          EXPECT_EQ(ImportRawData(p, h, c.id, path), 0);
        }
        MyClose(h);
      }
      CloseProjektAndFiles(p);
    }
  }
}

// Stands for the user's Cancel to "Abort the process ?": the first move of
// the progress clears the run flag, as the answer does, so the copy stops
// after its first chunk.
class CancelOnFirstMove : public ProgressDisplaySink {
 public:
  void Start(const ProgressDisplayRecord&) override {}
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {
    if (moves++ == 0) ProcessRunFlag.store(0);
  }
  void End(const ProgressDisplayRecord&) override {}
  int moves = 0;
};

TEST_F(ImportFaults, RawCopyCancelledPartWayFailsTheImport) {
  struct Case {
    const char* name;
    int32_t id;
    int bits;             // of the project's sample
    int64_t valueBytes;   // in the file
  };
  const Case cases[] = {{"16 bit", 11, 16, 2}, {"24 bit", 28, 32, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int64_t kValues = 3 * 65536 + 5;  // several copy chunks in either layout
    const std::string path = TempPath("cancel.raw");
    WriteBytes(path, std::vector<uint8_t>(static_cast<size_t>(kValues * c.valueBytes), 0x10));
    ProjektInfo* p = Wave("raw", kValues, 44100, c.bits);
    ASSERT_NE(p, nullptr);
    MmioHandle h = MyOpen(path, kMmioRead, false);
    ASSERT_NE(h, nullptr);
    CancelOnFirstMove sink;
    ProgressDisplaySink* old = SetProgressDisplaySink(&sink);
    ProcessRunFlag.store(1);
    bool firstLevel = true;
    EXPECT_EQ(ImportRawData(p, h, c.id, path, &firstLevel), 0);
    SetProgressDisplaySink(old);
    EXPECT_GE(sink.moves, 1);
    EXPECT_EQ(ProcessRunFlag.load(), 0);
    EXPECT_FALSE(firstLevel);
    MyClose(h);
    CloseProjektAndFiles(p);
  }
}

// The whole import, cancelled part way: the half-made project and its files
// are gone, and the source and every other file of the folder stay as they
// were.
TEST_F(ImportFaults, CancelledImportLeavesOnlyWhatWasThere) {
  for (const bool ram : {false, true}) {
    SCOPED_TRACE(ram ? "RAM beside the source" : "hard disk");
    std::string folder = TempPath("cancel_XXXXXX");
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    folder += "/";
    WavSpec spec;
    spec.channels = 2;
    spec.data.resize(4 * 262144 + 6);  // several copy chunks and an odd tail
    for (size_t i = 0; i < spec.data.size(); ++i) spec.data[i] = static_cast<uint8_t>(i * 13);
    const std::vector<uint8_t> source = BuildWav(spec);
    WriteBytes(folder + "take.wav", source);
    WriteBytes(folder + "notes.txt", {'k', 'e', 'e', 'p'});
    SetImportTargetFolder(folder);
    CancelOnFirstMove sink;
    ProgressDisplaySink* old = SetProgressDisplaySink(&sink);
    ProjektInfo* p = OpenAudioFile(nullptr, folder + "take.wav", 0, 0, kOpenCheck | (ram ? kOpenRamBesideSource : 0));
    SetProgressDisplaySink(old);
    EXPECT_EQ(p, nullptr);
    EXPECT_GE(sink.moves, 1);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "take.wav"}));
    EXPECT_EQ(ReadBytes(folder + "take.wav"), source);
    std::filesystem::remove_all(folder);
    ProcessRunFlag.store(0);
  }
}

TEST_F(ImportFaults, RawLayoutTableEdges) {
  EXPECT_EQ(RawIdForLayout(0, false), 11);
  EXPECT_EQ(RawIdForLayout(7, true), 53);
  EXPECT_EQ(RawIdForLayout(7, false), 54);
  EXPECT_EQ(RawIdForLayout(8, false), -1);
  EXPECT_EQ(RawIdForLayout(-1, true), -1);
  for (const int32_t id : {5, 7, 9, 20, 31, 52, 57}) EXPECT_EQ(RawLayoutForId(id).id, 0) << id;
  for (const int32_t id : {6, 30, 53, 56}) EXPECT_EQ(RawLayoutForId(id).id, id) << id;
}

}  // namespace
}  // namespace rx
