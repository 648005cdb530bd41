/*
 * Exercises the counted heap: how allocations and frees move the byte total of each memory type,
 * and how refused or failing requests show up in the return value and the crash log. The tests
 * read the totals, make a call and compare, so they depend on differences and not on what other
 * code has already allocated. Where a message matters the log is cleared first, because it is read
 * back whole and older text would satisfy the search. The caller passes size and type again on a
 * free, and both must match the allocation for the totals to balance.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <cstdio>

#include "core_test_util.h"
#include "engine/core/memory.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

using coretest::ClearCrashLog;
using coretest::ReadCrashLog;

// Takes a snapshot of the counters by value. Comparing two snapshots compares them element by
// element, so a change booked on the wrong type shows up as well.
std::array<int64_t, kMemTypeCount> AllTotals() {
  std::array<int64_t, kMemTypeCount> t{};
  for (int i = 0; i < kMemTypeCount; ++i) t[i] = MemTypeTotal(i);
  return t;
}

// Tests the half-open range [from, to), so a caller can leave out the leading bytes that the heap
// itself writes.
bool AllZero(const uint8_t* p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (p[i] != 0) return false;
  return true;
}

struct FillCase {
  MemType type;
  bool zeroFilled;
};

class MemoryFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(MemoryFill, ZeroFillAndCounterFollowTheType) {
  const FillCase c = GetParam();
  // The predicate is checked apart from the bytes below, so that the type table and the allocator
  // cannot drift apart.
  EXPECT_EQ(IsZeroFilledMemType(c.type), c.zeroFilled);
  // Dirty a block of the same size first so that a block handed out again
  // carries old bytes unless the allocator clears it.
  void* dirty = MyGlobalAllocMemPtr(64, c.type);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xAB, 64);
  MyGlobalFreeMemPtr(dirty, 64, c.type);

  // The baseline is read after the dirty block has gone back, so exactly the 64 bytes of the next
  // block separate the two readings.
  const int64_t before = MemTypeTotal(c.type);
  auto* p = static_cast<uint8_t*>(MyGlobalAllocMemPtr(64, c.type));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemTypeTotal(c.type), before + 64);
  // At least 64, not exactly 64: a heap may round a request up, while the counter goes by the
  // requested size.
  EXPECT_GE(MyGetMemSize(p), 64);
  if (c.zeroFilled) {
    EXPECT_TRUE(AllZero(p, 0, 64));
  } else {
    // The heap keeps its own links in the first 16 bytes of a freed block.
    EXPECT_FALSE(AllZero(p, 16, 64));
  }
  EXPECT_EQ(MyGlobalFreeMemPtr(p, 64, c.type), 1);
  EXPECT_EQ(MemTypeTotal(c.type), before);
}

INSTANTIATE_TEST_SUITE_P(Types, MemoryFill,
                         ::testing::Values(FillCase{0, true}, FillCase{1, false}, FillCase{5, true},
                                           FillCase{6, false}, FillCase{11, false},
                                           FillCase{17, true}, FillCase{27, false},
                                           FillCase{44, true}, FillCase{50, true},
                                           FillCase{51, false}, FillCase{52, true}));

TEST(Memory, UnknownTypeStillGivesMemoryAndLeavesCounters) {
  ExpectInternalFailure expect;
  ClearCrashLog();
  const auto before = AllTotals();
  // 53 is the first number past the last type. The block is still handed out, but there is no
  // counter to book it on.
  auto* p = static_cast<uint8_t*>(MyGlobalAllocMemPtr(16, 53));
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 16);  // usable
  EXPECT_EQ(AllTotals(), before);
  EXPECT_NE(ReadCrashLog().find("Internal Failure !\n\nBad MemType\n"), std::string::npos);
  // Cleared again so that the last search proves that the free reports the bad type too, and not
  // just the allocation.
  ClearCrashLog();
  EXPECT_EQ(MyGlobalFreeMemPtr(p, 16, 53), 1);
  EXPECT_EQ(AllTotals(), before);
  EXPECT_NE(ReadCrashLog().find("Bad MemType"), std::string::npos);
}

TEST(Memory, SizesOfZeroOrLessGiveNull) {
  ExpectInternalFailure expect;
  struct Case {
    int64_t size;
    const char* text;
  };
  for (const Case c : {Case{0, "Zero size memory allocation!"},
                       Case{-1, "Negative memory allocation!"},
                       Case{-100000, "Negative memory allocation!"}}) {
    ClearCrashLog();
    // A refused size must not be booked: adding -100000 to a counter before the check would show
    // here.
    const auto before = AllTotals();
    EXPECT_EQ(MyGlobalAllocMemPtr(c.size, 12), nullptr) << c.size;
    EXPECT_EQ(AllTotals(), before);
    const std::string log = ReadCrashLog();
    EXPECT_NE(log.find(c.text), std::string::npos) << c.size;
    EXPECT_NE(log.find("File: "), std::string::npos);
  }
}

TEST(Memory, FreeOfNullAndNegativeSize) {
  ExpectInternalFailure expect;
  EXPECT_EQ(MyGlobalFreeMemPtr(nullptr, 16, 12), 0);
  EXPECT_EQ(MyGetMemSize(nullptr), 0);
  void* p = MyGlobalAllocMemPtr(16, 12);
  ClearCrashLog();
  // The refused free returns 0 and leaves the block allocated, which is why the same pointer can
  // be freed properly afterwards.
  EXPECT_EQ(MyGlobalFreeMemPtr(p, -16, 12), 0);
  EXPECT_NE(ReadCrashLog().find("Negative memory free!"), std::string::npos);
  EXPECT_EQ(MyGlobalFreeMemPtr(p, 16, 12), 1);  // the block was kept
}

TEST(Memory, ReportListsEveryTypeOnce) {
  ClearCrashLog();
  WriteMemoryReport("************* No Memory in MyGlobalAlloc *************");
  const std::string log = ReadCrashLog();
  EXPECT_NE(log.find("************* No Memory in MyGlobalAlloc *************"), std::string::npos);
  // Every type once, in order, and nothing beyond 52.
  size_t at = 0;
  for (int t = 0; t < kMemTypeCount; ++t) {
    char head[32];
    std::snprintf(head, sizeof head, "  MemType %02d:  ", t);
    // The search resumes behind the previous entry's " Bytes", so an entry printed out of order is
    // not found and the test stops.
    const size_t found = log.find(head, at);
    ASSERT_NE(found, std::string::npos) << t;
    const size_t end = log.find(" Bytes\n", found);
    ASSERT_NE(end, std::string::npos) << t;
    at = end;
  }
  EXPECT_EQ(log.find("  MemType 53:"), std::string::npos);
  size_t lines = 0;
  // The ordered walk above would step over a repeated entry unnoticed, so the headings are counted
  // once more from the start.
  for (size_t p = log.find("  MemType "); p != std::string::npos; p = log.find("  MemType ", p + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kMemTypeCount));
  EXPECT_NE(log.find("Free Virtual Memory: "), std::string::npos);
}

#ifndef __SANITIZE_ADDRESS__
// (The address sanitizer aborts on an impossible size instead of failing.)
TEST(Memory, ExhaustedHeapWritesTheReportAndTellsTheUser) {
  // The scripted bridge has to be in place before the allocation, as it records the message for
  // the user that is checked at the end.
  coretest::ScopedBridge s;
  ClearCrashLog();
  const auto before = AllTotals();
  // Half of INT64_MAX is still positive, so the request passes the checks for zero and negative
  // sizes and fails in the heap itself.
  EXPECT_EQ(MyGlobalAllocMemPtr(INT64_MAX / 2, mem::kWorkBuffer), nullptr);
  EXPECT_EQ(AllTotals(), before);
  const std::string log = ReadCrashLog();
  EXPECT_NE(log.find("************* No Memory in MyGlobalAlloc *************"), std::string::npos);
  EXPECT_NE(log.find("  MemType 52:  "), std::string::npos);
  const auto q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].text,
            "Memory Allocation failed !\n\nPlease check your system settings for Virtual Memory "
            "and restart the program");
}
#endif

TEST(Memory, RecordHelpersCountTheirSize) {
  struct Rec {
    int64_t a;
    int32_t b[10];
  };
  const int64_t before = MemTypeTotal(mem::kProjekt);
  Rec* r = AllocRecord<Rec>(mem::kProjekt);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->a, 0);
  // Rec takes 8 + 10 * 4 = 48 bytes, so the total rises by 48. FreeRecord gets no size from the
  // caller and must still take off the same 48.
  EXPECT_EQ(MemTypeTotal(mem::kProjekt), before + static_cast<int64_t>(sizeof(Rec)));
  FreeRecord(r, mem::kProjekt);
  EXPECT_EQ(MemTypeTotal(mem::kProjekt), before);
}

}  // namespace
}  // namespace rx
