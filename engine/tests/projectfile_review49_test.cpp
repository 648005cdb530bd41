/*
 * Builds a one-track project in memory, gives its four envelopes known flags and points, saves it,
 * opens the saved file and saves it again. After each save the first track's envelope chunks are
 * loaded as raw strings and compared with bytes worked out by hand. The fixture records the opened
 * projects and the file names, and its teardown releases the projects, removes the files and then
 * runs the base teardown.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/locks.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/projectfile_test_util.h"
#include "platform/testing/scratch_folder.h"

namespace rx::projectfile {
namespace {

class EnvelopeReopen : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    for (ProjektInfo* p : opened_) ReleaseProjektFileState(p);
    for (const std::string& f : files_) std::remove(f.c_str());
    ProjectTest::TearDown();
  }
  // The name is recorded before the file exists, so a test that stops at an ASSERT still has its
  // file removed. It is returned by value, so a later call that grows the list does not touch it.
  std::string Path(const char* name) {
    files_.push_back(rx::ScratchFolder() + "/rx-envreopen-" + std::to_string(::getpid()) + "-" + name + ".VIP");
    return files_.back();
  }
  // The "cntr" and "rubb" chunks of the first track of a saved file.
  static std::vector<std::string> EnvelopeChunksOf(const std::string& path) {
    // A failed load gives an empty list, and the caller's ASSERT on the count then stops the test
    // before it indexes.
    const ProjectReadResult r = LoadProjectFile(path);
    EXPECT_TRUE(r.ok) << r.error;
    std::vector<std::string> got;
    if (!r.ok || r.doc.tracks.empty()) return got;
    for (const std::string& c : r.doc.tracks[0].chunks)
      if (c.compare(0, 4, "cntr") == 0 || c.compare(0, 4, "rubb") == 0) got.push_back(c);
    return got;
  }
  std::vector<ProjektInfo*> opened_;
  std::vector<std::string> files_;
};

// A project's envelopes saved, opened again and saved once more give their
// fixed chunks: the points with their 64-bit positions, rounded and
// float values and point words, and the flags, whose bits 0x300 the reader
// keeps from the track it opens into.
TEST_F(EnvelopeReopen, SavedOpenedAndSavedAgainGiveTheFixedChunks) {
  ProjektInfo* a = Arrangement("song", 1, 44100, 50000);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  ASSERT_NE(track, nullptr);
  // None of these values has a bit of 0x300 set, so such a bit in the second save can only come
  // from the track opened into.
  const uint32_t flags[4] = {0x5, 0, 0x00010000, 0x80000000u};
  for (int n = 0; n < 4; ++n) track->si_Envelopes[n].laneFlags = flags[n];
  // The position 2^32 + 7 shows a lost high word. Envelopes 1 and 2 get no points, so only their
  // "cntr" chunk is expected.
  const struct Point {
    int envelope;
    int64_t position;
    float value;
    uint32_t word;
  } points[] = {{0, 0, 0.25f, 0}, {0, (int64_t{1} << 32) + 7, -1.75f, 0x20}, {3, 123456, 99.75f, 0x40}};
  for (const Point& p : points) {
    RubberBand& e = track->si_Envelopes[p.envelope];
    RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(pt, nullptr);
    pt->position = p.position;
    pt->value = p.value;
    pt->pointFlags = p.word;
    ListAddTail(&e.points, &pt->node, &e.count, kListIndexLists);
  }
  const auto head = [](uint32_t number, uint32_t f) {
    return projecttest::ChunkWithWords("cntr", 100, {{0, number}, {4, 0xFFFFFFFFu}, {8, f}, {96, 0xFFFF0000u}});
  };
  // The value is stored twice: as a rounded integer at byte 8 and as its float bits at byte 20. So
  // -1.75 gives -2 (0xFFFFFFFE) and 0xBFE00000.
  const auto point = [](uint32_t n, uint32_t low, uint32_t high, uint32_t rounded, uint32_t word, uint32_t bits) {
    return projecttest::ChunkWithWords("rubb", 24, {{0, low}, {4, high}, {8, rounded}, {12, word}, {16, n}, {20, bits}});
  };
  const std::vector<std::string> want = {
      head(0, 0x5),
      point(0, 0, 0, 0, 0, 0x3E800000),                 // 0.25
      point(0, 7, 1, 0xFFFFFFFEu, 0x20, 0xBFE00000),     // -1.75 at 2^32 + 7
      head(1, 0),
      head(2, 0x00010000),
      head(3, 0x80000000u),
      point(3, 123456, 0, 100, 0x40, 0x42C78000),       // 99.75
  };
  const std::string first = Path("first");
  ASSERT_EQ(WriteProjektFile(a, first, false, 0, nullptr), 1);
  const std::vector<std::string> saved = EnvelopeChunksOf(first);
  ASSERT_EQ(saved.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(saved[i], want[i]) << "first save, chunk " << i;

  uint32_t opt = 0;
  ProjektInfo* reopened = ReadProjektFile(first, false, nullptr, 0, -1, &opt);
  ASSERT_NE(reopened, nullptr);
  opened_.push_back(reopened);
  const std::string second = Path("second");
  ASSERT_EQ(WriteProjektFile(reopened, second, false, 0, nullptr), 1);
  // The reopened track's envelopes keep bits 0x300 of a new track's flags.
  ProjektInfo* fresh = Arrangement("fresh", 1, 44100, 50000);
  ASSERT_NE(fresh, nullptr);
  const SampleInfo* freshTrack = ListFirstAs<SampleInfo>(&fresh->pi_Samples);
  std::vector<std::string> wantAgain = want;
  // Where the "cntr" chunks stand in the list: two points follow the first, so the next ones are
  // at 3, 4 and 5.
  const size_t heads[4] = {0, 3, 4, 5};
  for (int n = 0; n < 4; ++n) {
    // Taken from a new track instead of a constant, so the expectation follows the engine's own
    // starting flags. Were they 0x100, envelope 0 would be expected with 0x105.
    const uint32_t kept = freshTrack->si_Envelopes[n].laneFlags & 0x300u;
    wantAgain[heads[n]] = head(static_cast<uint32_t>(n), (flags[n] & ~0x300u) | kept);
  }
  const std::vector<std::string> again = EnvelopeChunksOf(second);
  ASSERT_EQ(again.size(), wantAgain.size());
  for (size_t i = 0; i < wantAgain.size(); ++i) EXPECT_EQ(again[i], wantAgain[i]) << "second save, chunk " << i;
}

}  // namespace
}  // namespace rx::projectfile
