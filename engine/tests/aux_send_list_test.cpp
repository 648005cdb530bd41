// A track's AUX-send list: growing in steps of four with the entries and
// list flags kept, the search with and without creating an entry, a stored
// block whose count claims more entries than its bytes refused, and a
// replaced list kept alive while a block of the mix still reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/mixing/mixer_services.h"
#include "engine/services/mix_records.h"

namespace rx {
namespace {

class AuxSendListTest : public ::testing::Test {
 protected:
  // Freeing a list only retires its block, so the retired blocks are released second. No read
  // scope is open by now, which lets them go.
  void TearDown() override {
    FreeAuxSendList(&tms_);
    (void)FreeRetiredAuxSendLists();
  }
  TrackMixSettings tms_{};
};

TEST_F(AuxSendListTest, GrowsInStepsOfFourKeepingEntriesAndFlags) {
  // The steps run one after another on the same list. A request is rounded up to a multiple of
  // four, so 5 gives 8 and 13 gives 16. Asking for 2 while 8 exist does not shrink the list, and 0
  // or -3 makes none.
  const struct {
    int32_t ask;
    int32_t count;  // afterwards
  } steps[] = {{0, 0}, {-3, 0}, {1, 4}, {4, 4}, {5, 8}, {6, 8}, {2, 8}, {13, 16}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ask);
    (void)ResizeAuxSendList(&tms_, s.ask);
    EXPECT_EQ(AuxSendCount(tms_.auxSends), s.count);
    // Entry 2 and the list flags are marked once, when the first list exists. Each later step then
    // proves that they were carried over.
    if (s.ask == 1) {
      AuxSendEntries(tms_.auxSends)[2] = AuxSend{7, kAuxSendOff, 1.5f};
      static_cast<AuxSendListHeader*>(tms_.auxSends)->listFlags = kAuxListReset;
    }
    if (s.count >= 4) {
      const AuxSend e = AuxSendEntries(tms_.auxSends)[2];
      EXPECT_EQ(e.target, 7);
      EXPECT_EQ(e.flags, kAuxSendOff);
      EXPECT_EQ(e.level, 1.5f);
      EXPECT_EQ(static_cast<AuxSendListHeader*>(tms_.auxSends)->listFlags, kAuxListReset);
      // The last index is 3, 7 or 15 here, never the marked entry 2, so it must be free with level
      // 0.
      const AuxSend last = AuxSendEntries(tms_.auxSends)[s.count - 1];
      EXPECT_EQ(last.target, kAuxSendFree);
      EXPECT_EQ(last.level, 0.0f);
    }
  }
}

TEST_F(AuxSendListTest, FindsTakesAFreeEntryOrGrowsByOne) {
  int32_t index = -5;
  EXPECT_EQ(FindAuxSend(&tms_, 3, false, &index), nullptr) << "no list, no create";
  EXPECT_EQ(tms_.auxSends, nullptr);
  AuxSend* a = FindAuxSend(&tms_, 3, true, &index);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(AuxSendCount(tms_.auxSends), 4) << "the first entry makes a list of four";
  a->level = 0.5f;
  // Targets 4, 5 and 6 take the free entries 1, 2 and 3, which fills the list of four.
  for (int32_t t : {4, 5, 6}) ASSERT_NE(FindAuxSend(&tms_, t, true, &index), nullptr);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(FindAuxSend(&tms_, 3, true, &index)->level, 0.5f) << "an existing target is found, not made again";
  EXPECT_EQ(index, 0);
  // With no free entry left the list grows from 4 to 8 and target 9 lands at index 4. Growing
  // makes a new block, so the earlier pointer a is not used again and entry 0 is read through
  // tms_.
  AuxSend* grown = FindAuxSend(&tms_, 9, true, &index);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(AuxSendCount(tms_.auxSends), 8);
  EXPECT_EQ(AuxSendEntries(tms_.auxSends)[0].level, 0.5f) << "the entries came along";
  AuxSend* wild = FindAuxSend(&tms_, kAuxSendWildcard, true, &index);
  ASSERT_NE(wild, nullptr);
  EXPECT_EQ(wild->flags, kAuxSendMatchesWildcard);
  // Changing the target to 11 leaves only the flag bit for the wildcard search to match. The entry
  // still does not answer a search for 12.
  wild->target = 11;
  EXPECT_EQ(FindAuxSend(&tms_, kAuxSendWildcard, false, &index), wild) << "the wildcard finds by its bit";
  EXPECT_EQ(FindAuxSend(&tms_, 12, false, &index), nullptr);
}

TEST_F(AuxSendListTest, AStoredListClaimingMoreEntriesThanItsBytesIsRefused) {
  // Builds a stored list: count at byte 0, flags at byte 4, then 12 bytes per entry. The count is
  // written independently of the number of entries, so the two can disagree. Entry k gets target k
  // + 1 and level 0.25 * (k + 1).
  auto block = [](int32_t count, int32_t flags, size_t entries) {
    std::vector<unsigned char> b(8 + 12 * entries, 0);
    std::memcpy(b.data(), &count, 4);
    std::memcpy(b.data() + 4, &flags, 4);
    for (size_t k = 0; k < entries; ++k) {
      const AuxSend e{int32_t(k) + 1, 0, 0.25f * float(k + 1)};
      std::memcpy(b.data() + 8 + 12 * k, &e, 12);
    }
    return b;
  };
  // Two entries need 8 + 2 * 12 = 32 bytes, so 31 are refused. Spare bytes are accepted and the
  // count stays 1, not rounded to four. The huge count times 12 does not fit in 32 bits, so the
  // size check must not wrap.
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    size_t cut;  // bytes taken off the end
    bool taken;
    int32_t count;
  } cases[] = {{"empty list", block(0, 0, 0), 0, true, 0},
               {"two entries", block(2, 1, 2), 0, true, 2},
               {"spare bytes after the entries", block(1, 0, 2), 0, true, 1},
               {"one byte short", block(2, 0, 2), 1, false, 0},
               {"count beyond the bytes", block(3, 0, 2), 0, false, 0},
               {"huge count", block(0x7fffffff, 0, 1), 0, false, 0},
               {"negative count", block(-1, 0, 1), 0, false, 0},
               {"no whole header", block(0, 0, 0), 1, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An address that is neither null nor a list shows whether a refused block wrote to the
    // output.
    void* sentinel = &tms_;
    void* out = sentinel;
    const int ok = AuxSendListFromBytes(c.bytes.data(), c.bytes.size() - c.cut, &out);
    EXPECT_EQ(ok != 0, c.taken);
    if (!c.taken) {
      EXPECT_EQ(out, sentinel) << "a refused block leaves the answer alone";
      continue;
    }
    EXPECT_EQ(AuxSendCount(out), c.count);
    if (c.count == 2) {
      EXPECT_EQ(static_cast<AuxSendListHeader*>(out)->listFlags, 1);
      EXPECT_EQ(AuxSendEntries(out)[1].target, 2);
      EXPECT_EQ(AuxSendEntries(out)[1].level, 0.5f);
    }
    // An accepted list belongs to the caller. Publishing it to a temporary owner lets the normal
    // release path take it.
    TrackMixSettings owner{};
    PublishAuxSendList(&owner, out);
    FreeAuxSendList(&owner);
  }
}

// A block that loaded the list before the user interface grew it keeps
// reading the old entries: the old block is freed only after the block.
TEST_F(AuxSendListTest, AReplacedListLivesUntilNoBlockReads) {
  ASSERT_NE(FindAuxSend(&tms_, 2, true, nullptr), nullptr);
  AuxSendEntries(tms_.auxSends)[0].level = 0.75f;
  EXPECT_EQ(FreeRetiredAuxSendLists(), 0);
  {
    // While this scope is open, retired blocks may not be freed. FreeRetiredAuxSendLists returns
    // how many are still waiting, not how many it released.
    const AuxSendReadScope block;
    const void* seen = LoadAuxSendList(&tms_);
    ASSERT_TRUE(ResizeAuxSendList(&tms_, 5));
    EXPECT_NE(LoadAuxSendList(&tms_), seen) << "a grown list is a new block";
    EXPECT_EQ(FreeRetiredAuxSendLists(), 1) << "the old one waits while the block reads";
    EXPECT_EQ(AuxSendEntries(seen)[0].level, 0.75f);
    // Freeing the grown list retires it as well, so two blocks wait: the one of four entries and
    // the one of eight.
    FreeAuxSendList(&tms_);
    EXPECT_EQ(tms_.auxSends, nullptr);
    EXPECT_EQ(FreeRetiredAuxSendLists(), 2);
    EXPECT_EQ(AuxSendEntries(seen)[0].target, 2) << "still readable";
  }
  EXPECT_EQ(FreeRetiredAuxSendLists(), 0) << "freed once the block has passed";
}

}  // namespace
}  // namespace rx
