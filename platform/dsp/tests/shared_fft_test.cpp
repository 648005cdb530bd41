// The shared transform sets are made up to the order their callers ask
// for: larger orders are refused, untouched, until a caller asks for them,
// and asking for more keeps what was made. In a fresh process each, since
// the sets are made once for the process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/shared_fft.h"

namespace {

// Exits with the number of the first check that failed, 0 when all held.
[[noreturn]] void CheckOrdersAreMadeAsAskedFor() {
  std::vector<float> data(static_cast<size_t>(1 << kSharedFFTMaxOrder) + 2, 0.25f);
  if (SharedRealFFT(data.data(), 4, 1) != rx::dsp::kStsNullPtrErr) std::_Exit(1);
  if (InitSharedFFTSpecs(12) != 0) std::_Exit(2);
  const rx::dsp::RealFFTSpec* twelve = SharedFFTSpec(1, 12);
  if (twelve == nullptr || SharedFFTSpec(0, 0) == nullptr) std::_Exit(3);
  for (int order = 13; order <= kSharedFFTMaxOrder; ++order)
    if (SharedFFTSpec(0, order) != nullptr || SharedFFTSpec(1, order) != nullptr) std::_Exit(4);
  // Refused and untouched: nothing is planned on the way.
  if (SharedRealFFT(data.data(), 14, 1) != rx::dsp::kStsNullPtrErr) std::_Exit(5);
  for (float v : data)
    if (v != 0.25f) std::_Exit(6);
  if (SharedRealFFT(data.data(), 12, 1) != 0 || data[0] != 0.25f * 4096) std::_Exit(7);
  // Asking for less changes nothing; asking for more adds the orders.
  if (InitSharedFFTSpecs(3) != 0 || SharedFFTSpec(0, 13) != nullptr) std::_Exit(8);
  if (InitSharedFFTSpecs(14) != 0 || SharedFFTSpec(0, 14) == nullptr || SharedFFTSpec(1, 15) != nullptr) std::_Exit(9);
  if (SharedFFTSpec(1, 12) != twelve) std::_Exit(10);
  if (InitSharedFFTSpecs() != 0 || SharedFFTSpec(1, kSharedFFTMaxOrder) == nullptr) std::_Exit(11);
  if (SharedRealFFT(data.data(), kSharedFFTMaxOrder + 1, 1) != rx::dsp::kStsFftOrderErr) std::_Exit(12);
  std::_Exit(0);
}

TEST(SharedFFTSets, OrdersAreMadeOnlyAsFarAsACallerAsks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckOrdersAreMadeAsAskedFor(), ::testing::ExitedWithCode(0), "");
}

// One start: the planner's results kept in `path`, the sets made up to
// `order`.
[[noreturn]] void StartWithWisdomFile(const std::string& path, int order) {
  SetFFTWisdomFile(path);
  std::_Exit(InitSharedFFTSpecs(order) == 0 ? 0 : 1);
}

// The file is written anew (into a neighbour, then renamed over it: a new
// inode) only when a start planned what it lacked.
TEST(SharedFFTSets, AStartRewritesTheKeptPlannerResultsOnlyWhenItPlannedWhatTheyLacked) {
  // Forked without a new start of the test program, so that every start
  // sees the file this process names (nothing here runs threads).
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = (std::filesystem::path(testing::TempDir()) / "shared_fft_wisdom_test").string();
  std::filesystem::remove(path);
  auto inode = [&path] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
  };
  struct Step {
    const char* what;
    int order;
    bool damage;     // the file is overwritten with text FFTW refuses first
    bool rewritten;  // expected
  };
  const Step steps[] = {
      {"no file yet", 6, false, true},
      {"the same orders again", 6, false, false},
      {"fewer orders", 3, false, false},
      {"more orders than the file holds", kSharedFFTMaxOrder, false, true},
      {"every order again", kSharedFFTMaxOrder, false, false},
      {"every order again, a second time", kSharedFFTMaxOrder, false, false},
      {"a damaged file", 6, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.damage) {
      // In place, so that the inode stays.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f << "(not wisdom";
    }
    const long long before = inode();
    EXPECT_EXIT(StartWithWisdomFile(path, step.order), ::testing::ExitedWithCode(0), "");
    const long long after = inode();
    ASSERT_NE(after, -1);
    EXPECT_EQ(after != before, step.rewritten);
  }
  std::filesystem::remove(path);
}

// The program's start reads the kept results and makes no set; the orders
// a preparation makes afterwards come from them, so the file stays as it
// is. Exits with the number of the first check that failed.
[[noreturn]] void StartThenPrepare(const std::string& path, bool expectTaken) {
  SetFFTWisdomFile(path);
  if (StartSharedFFTPlanning() != expectTaken) std::_Exit(1);
  for (int order = 0; order <= kSharedFFTMaxOrder; ++order)
    if (SharedFFTSpec(0, order) != nullptr || SharedFFTSpec(1, order) != nullptr) std::_Exit(2);
  if (InitSharedFFTSpecs(11) != 0 || SharedFFTSpec(1, 11) == nullptr || SharedFFTSpec(0, 12) != nullptr) std::_Exit(3);
  std::_Exit(0);
}

TEST(SharedFFTSets, TheProgramsStartReadsTheKeptResultsAndMakesNoSet) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = (std::filesystem::path(testing::TempDir()) / "shared_fft_start_test").string();
  std::filesystem::remove(path);
  auto inode = [&path] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
  };
  // No file yet: nothing to take; the preparation's planning writes one.
  EXPECT_EXIT(StartThenPrepare(path, false), ::testing::ExitedWithCode(0), "");
  const long long first = inode();
  ASSERT_NE(first, -1);
  // Every order planned once, as a program that ran every effect kept them.
  EXPECT_EXIT(StartWithWisdomFile(path, kSharedFFTMaxOrder), ::testing::ExitedWithCode(0), "");
  const long long full = inode();
  EXPECT_NE(full, first);
  // A start and a preparation of fewer orders: taken, and left as it is.
  EXPECT_EXIT(StartThenPrepare(path, true), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(inode(), full);
  std::filesystem::remove(path);
}

}  // namespace
