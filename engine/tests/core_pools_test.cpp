/*
 * Exercises the record pools, which hand out fixed-size entries from chunks of 50 and take them
 * back onto free lists. Creating takes an entry from the active pools and fills in its defaults;
 * freeing drops what the entry owns, such as a long name or an extension, and links it back while
 * its chunk stays allocated. That is why the tests may still read an entry after its free. The
 * pools are reached through one global pointer, which has to be set before the first create and
 * cleared after the release. Free counts and the byte total of the pool memory type serve as
 * evidence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core_test_util.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_setup.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

// Gives each test its own empty pools and makes them the active ones. The closing comparison of
// memory totals turns a chunk or long name left behind by a test into a failure.
class Pools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The member has no initialiser, so its counts and pointers are indeterminate until they are
    // zeroed here, ahead of InitRecordPools.
    std::memset(static_cast<void*>(&pools), 0, sizeof pools);
    InitRecordPools(&pools);
    SetActivePools(&pools);
    memBefore = MemTypeTotal(mem::kPoolMemory);
  }
  void TearDown() override {
    ReleaseRecordPools(&pools);
    SetActivePools(nullptr);
    // One test registers a local array as the exempt range. Without this reset the range would
    // point into a dead stack frame during later tests.
    SetPoolExemptRange(nullptr, nullptr);
    EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), memBefore - ChunkBytesAtSetUp());
  }
  // Nothing to subtract: initialised pools hold no chunk until the first entry is requested, so
  // the baseline contains no chunk bytes.
  int64_t ChunkBytesAtSetUp() const { return 0; }
  RecordPools pools;
  int64_t memBefore = 0;
};

TEST_F(Pools, TheFiftyFirstObjectGrowsThePoolByFifty) {
  PlayListEntry* objects[51];
  for (int i = 0; i < 50; ++i) objects[i] = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  EXPECT_EQ(pools.pl.chunkCount, 1);
  EXPECT_EQ(pools.pl.freeCount, 0);
  // The first chunk is used up, so this call adds a second one and takes one of its 50 entries,
  // which leaves 49 free.
  objects[50] = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  ASSERT_NE(objects[50], nullptr);
  EXPECT_EQ(pools.pl.chunkCount, 2);
  EXPECT_EQ(pools.pl.freeCount, 49);
  // Returning the 51 objects to the 49 free entries gives 100. The pool keeps both chunks and does
  // not shrink.
  for (PlayListEntry* o : objects) FreePlayListEntry(o, 0);
  EXPECT_EQ(pools.pl.freeCount, 100);
}

TEST_F(Pools, NewObjectDefaults) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ple_Kind, kEntryObject);
  EXPECT_EQ(o->ple_RefCount, 1);
  EXPECT_EQ(o->ple_Colour, 0xFFFFFFu);
  EXPECT_EQ(o->ple_Colour1, 0u);
  EXPECT_EQ(o->ple_Gain, 0xFFFFu);
  EXPECT_EQ(o->ple_RangeLow, -30000);
  EXPECT_EQ(o->ple_RangeHigh, 30000);
  EXPECT_EQ(o->ple_Tag, -1);
  EXPECT_FLOAT_EQ(o->ple_Stretch, 1.0f);
  EXPECT_EQ(o->ple_State, 8u);
  // The name pointer refers to the buffer inside the same record, so a plain byte copy of the
  // record would still point at the original's buffer.
  EXPECT_EQ(o->ple_Name, o->ple_NameBuf);
  EXPECT_STREQ(o->ple_Name, "");
  EXPECT_NE(o->ple_Id, 0);
  EXPECT_EQ(ListFirst(&o->ple_Envelopes), nullptr);
  PlayListEntry* p = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  EXPECT_NE(p->ple_Id, o->ple_Id);
  FreePlayListEntry(o, 0);
  FreePlayListEntry(p, 0);
}

TEST_F(Pools, ARecordWithTwoReferencesSurvivesOneRelease) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  SetObjectName(o, "A name that is longer than twenty-nine characters");
  const int32_t id = o->ple_Id;
  // Stands in for a second holder. The first free then just lowers the count, and the entry, its
  // name and the pool stay as they were.
  o->ple_RefCount = 2;
  const int32_t freeBefore = pools.pl.freeCount;
  // Read while the long name block exists, so the last release must lower the total by exactly
  // kLongNameSize.
  const int64_t nameBytes = MemTypeTotal(mem::kPoolMemory);
  FreePlayListEntry(o, 0);
  EXPECT_EQ(o->ple_RefCount, 1);
  EXPECT_EQ(pools.pl.freeCount, freeBefore);
  EXPECT_STREQ(o->ple_Name, "A name that is longer than twenty-nine characters");
  FreePlayListEntry(o, 0);
  EXPECT_EQ(pools.pl.freeCount, freeBefore + 1);
  // The id outlives the free and changes when the entry is handed out again, so an old id does not
  // match the entry's next use.
  EXPECT_EQ(o->ple_Id, id);
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), nameBytes - kLongNameSize);
  // The most recently freed entry is handed out first, with a new id.
  PlayListEntry* again = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  EXPECT_EQ(again, o);
  EXPECT_NE(again->ple_Id, id);
  FreePlayListEntry(again, 0);
}

TEST_F(Pools, UndoCopyOfASingleReferenceFreesBoth) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  UndoPlayListEntry* u = CreateUndoPlayListEntry();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->ple_Kind, kEntryUndoObject);
  u->ple_Id = o->ple_Id;
  u->ple_Object = o;
  const int32_t plFree = pools.pl.freeCount;
  const int32_t uplFree = pools.upl.freeCount;
  // One call returns two entries: the undo copy goes to its own pool and the object, whose single
  // reference ends with it, goes to the object pool.
  FreePlayListEntry(u, 0);
  EXPECT_EQ(pools.pl.freeCount, plFree + 1);
  EXPECT_EQ(pools.upl.freeCount, uplFree + 1);
}

TEST_F(Pools, ClearingWithKeepFieldsKeepsNameEnvelopesExtensionAndVideo) {
  // The destructor reports through a flag outside the object, so the test can tell that the link
  // was deleted without touching freed memory.
  struct Video : VideoLink {
    explicit Video(bool* deleted) : deleted_(deleted) {}
    ~Video() override { *deleted_ = true; }
    bool* deleted_;
  };
  bool videoDeleted = false;
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  SetObjectName(o, "Kept");
  ASSERT_NE(GetObjectExtension(o, 1), nullptr);
  auto* lane = AllocRecord<RubberBand>(mem::kEffectRecord);
  // The lane's own point list must be initialised before the lane is attached, because clearing
  // the object later goes through its envelopes.
  ListInit(&lane->points, &lane->count);
  ListAddTail(&o->ple_Envelopes, &lane->node, &o->ple_EnvelopeCount, 0);
  o->ple_Video = new Video(&videoDeleted);
  ASSERT_NE(GetObjectSurroundSetup(o, 1), nullptr);

  ClearPlayListEntry(o, kClearKeepFields);
  EXPECT_STREQ(o->ple_Name, "Kept");
  EXPECT_NE(o->ple_Ext, nullptr);
  EXPECT_EQ(o->ple_EnvelopeCount, 1);
  EXPECT_FALSE(videoDeleted);
  EXPECT_EQ(o->ple_Surround, nullptr);  // the set-up always goes

  // Without the keep flag the object gives up what it owns: the video link is deleted and the
  // extension, envelopes and name go as well.
  ClearPlayListEntry(o, 0);
  EXPECT_TRUE(videoDeleted);
  EXPECT_EQ(o->ple_Ext, nullptr);
  EXPECT_EQ(o->ple_EnvelopeCount, 0);
  EXPECT_STREQ(o->ple_Name, "");
  // Puts the count back to one so that the following free is the last release, whatever the
  // clearing left in it.
  o->ple_RefCount = 1;
  FreePlayListEntry(o, 0);
}

TEST_F(Pools, MarkersLoseTheirCdExtensionAndName) {
  PlayListEntry* header = CreatePlayListEntry(__FILE__, __LINE__, kEntryRange);
  ASSERT_NE(header, nullptr);
  // The creator returns a common header type for each kind. For a range the record behind it is a
  // marker entry, so the cast is needed to reach the marker fields.
  auto* m = reinterpret_cast<MarkerListEntry*>(header);
  EXPECT_EQ(m->ml_Kind, kEntryRange);
  SetMarkerName(m, "Track one of a very long compact disc name");
  SetMarkerCdArtist(m, "Artist");
  SetMarkerCdGenre(m, "Jazz", 8);
  ASSERT_NE(m->ml_CdExt, nullptr);
  EXPECT_EQ(m->ml_CdExt->genreNumber, 8);
  // Both extra blocks exist at this point, the long name and the CD extension, so the free must
  // lower the total by the sum of the two.
  const int64_t before = MemTypeTotal(mem::kPoolMemory);
  FreeMarkerListEntry(m);
  EXPECT_EQ(m->ml_CdExt, nullptr);
  EXPECT_STREQ(m->ml_Name, "");
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory),
            before - kLongNameSize - static_cast<int64_t>(sizeof(MarkerCdExtension)));
}

TEST_F(Pools, UnknownKindGivesNullWithoutTakingAnEntry) {
  EXPECT_EQ(CreatePlayListEntry(__FILE__, __LINE__, 2), nullptr);
  EXPECT_EQ(CreatePlayListEntry(__FILE__, __LINE__, 1), nullptr);
  // Chunk counts of zero show that the kind is rejected before a pool is asked for an entry, since
  // a request would have created the first chunk.
  EXPECT_EQ(pools.pl.chunkCount, 0);
  EXPECT_EQ(pools.ml.chunkCount, 0);
}

TEST_F(Pools, FreePlayListEmptiesMixedLists) {
  ListHeader list;
  int32_t count = 0;
  ListInit(&list, &count);
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  PlayListEntry* m = CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker);
  ListAddTail(&list, &o->node, &count, 0);
  ListAddTail(&list, &m->node, &count, 0);
  // Each entry finds its pool by its kind. Both pools had one of 50 entries out, so both are back
  // at 50.
  FreePlayList(&list, &count, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ListFirst(&list), nullptr);
  EXPECT_EQ(pools.pl.freeCount, 50);
  EXPECT_EQ(pools.ml.freeCount, 50);
}

TEST_F(Pools, NullsAreReported) {
  ExpectInternalFailure expect;
  coretest::ClearCrashLog();
  FreePlayListEntry(nullptr, 0);
  FreeMarkerListEntry(nullptr);
  FreeUndoPlayListEntry(nullptr);
  FreeBlockEntry(nullptr);
  FreeRubberListEntry(nullptr);
  const std::string log = coretest::ReadCrashLog();
  // The five frees write to one log, and each message names its own function, so a missing report
  // cannot hide behind another.
  for (const char* text :
       {"No PlayListEntry in FreePlayListEntry", "No MarkerListEntry in FreeMarkerListEntry",
        "No UndoPlayListEntry in FreeUndoPlayListEntry", "No BlockEntry in FreeBlockEntry",
        "No RubberListEntry in FreeRubberListEntry"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST_F(Pools, EnvelopePointsAndBlocks) {
  RubberBand band{};
  ListInit(&band.points, &band.count);
  RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->value, 30000.0f);
  EXPECT_EQ(p->pointFlags, 0u);
  // The pool hands the same entry out again: nothing of its last use stays.
  p->position = 77;
  p->clickMark = 5;
  // NaN compares unequal to everything, itself included, so the check for 0.0 below passes only if
  // the field is really overwritten.
  p->relative = std::numeric_limits<double>::quiet_NaN();
  FreeRubberListEntry(p);
  p = CreateRubberListEntry(__FILE__, __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->position, 0);
  EXPECT_EQ(p->clickMark, 0u);
  EXPECT_EQ(p->relative, 0.0);
  ListAddTail(&band.points, &p->node, &band.count, 0);
  // Both pointers refer to the point about to be freed. They must be null afterwards, or the band
  // would refer to an entry that the pool may give to someone else.
  band.cursor = band.marked = p;
  FreeEnvelopePoints(&band);
  EXPECT_EQ(band.count, 0);
  EXPECT_EQ(band.cursor, nullptr);
  EXPECT_EQ(band.marked, nullptr);
  EXPECT_EQ(pools.rl.freeCount, 50);

  ListHeader blocks;
  int32_t blockCount = 0;
  ListInit(&blocks, &blockCount);
  for (int i = 0; i < 3; ++i) {
    BlockEntry* b = CreateBlockEntry();
    ASSERT_NE(b, nullptr);
    ListAddTail(&blocks, &b->node, &blockCount, 0);
  }
  FreeBlockList(&blocks, &blockCount);
  EXPECT_EQ(blockCount, 0);
  EXPECT_EQ(pools.be.freeCount, 50);
}

TEST_F(Pools, PeakPositionPools) {
  PeakPositionListEntry* e = CreatePeakPositionListEntry(__FILE__, __LINE__, 1);
  ASSERT_NE(e, nullptr);
  for (int64_t w : e->words) EXPECT_EQ(w, 0);
  EXPECT_EQ(e->marks[0], -1);
  EXPECT_EQ(e->marks[1], -1);
  // Pools 1 and 2 put returned entries at the tail, pool 0 at the head.
  FreePeakPositionListEntry(e, 1);
  // The cast compares the entry's address with its list link, which works because the link lies at
  // the start of the entry.
  EXPECT_EQ(reinterpret_cast<ListNode*>(e), ListLast(&pools.pp[1].free));
  PeakPositionListEntry* z = CreatePeakPositionListEntry(__FILE__, __LINE__, 0);
  FreePeakPositionListEntry(z, 0);
  EXPECT_EQ(reinterpret_cast<ListNode*>(z), ListFirst(&pools.pp[0].free));

  // Fixed entries inside the system base are never pooled.
  PeakPositionListEntry fixed[2]{};
  // The end of the range is one past the last element, so fixed[1] lies inside. Pooling it would
  // let the pool hand out memory it does not own.
  SetPoolExemptRange(&fixed[0], &fixed[2]);
  const int32_t before = pools.pp[0].freeCount;
  FreePeakPositionListEntry(&fixed[1], 0);
  EXPECT_EQ(pools.pp[0].freeCount, before);
}

TEST_F(Pools, CreateAndFreeFromSeveralThreads) {
  constexpr int kRounds = 400;
  auto work = [] {
    std::vector<PlayListEntry*> held;
    for (int i = 0; i < kRounds; ++i) {
      held.push_back(CreatePlayListEntry(__FILE__, __LINE__, kEntryObject));
      // Frees 133 of the 400 objects at once and holds 267, so creating, freeing and growing the
      // pool overlap between the threads.
      if (i % 3 == 2) {
        FreePlayListEntry(held.back(), 0);
        held.pop_back();
      }
    }
    for (PlayListEntry* e : held) {
      // A failed assertion leaves just this thread's function, so the joins below are still
      // reached.
      ASSERT_NE(e, nullptr);
      FreePlayListEntry(e, 0);
    }
    for (int i = 0; i < 60; ++i)
      FreePeakPositionListEntry(CreatePeakPositionListEntry(__FILE__, __LINE__, 2), 2);
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  // Read after the joins, when no thread touches the pools. With everything returned, the free
  // entries must equal chunks times entries per chunk.
  EXPECT_EQ(pools.pl.freeCount, pools.pl.chunkCount * kPoolChunkEntries);
  EXPECT_EQ(pools.pp[2].freeCount, pools.pp[2].chunkCount * kPoolChunkEntries);
  // The counter and the links are separate data. Walking the list catches an entry lost or linked
  // twice even if the counter happens to be right.
  int walked = 0;
  for (ListNode* n = ListFirst(&pools.pl.free); n != nullptr; n = ListNext(n)) ++walked;
  EXPECT_EQ(walked, pools.pl.freeCount);
}

// Runs outside the fixture because it needs the state with no active pools. Creating has nowhere
// to take an entry from, while freeing must still release what the record owns.
TEST(PoolsWithoutSystemBase, CreatorsFailAndFreesKeepTheirRules) {
  ExpectInternalFailure expect;
  SetActivePools(nullptr);
  coretest::ClearCrashLog();
  EXPECT_EQ(CreatePlayListEntry(__FILE__, __LINE__, kEntryObject), nullptr);
  EXPECT_EQ(CreateMarkerListEntry(), nullptr);
  // An object whose last reference goes is still cleared.
  PlayListEntry object{};
  object.ple_RefCount = 1;
  object.ple_Name = object.ple_NameBuf;
  object.ple_Id = 77;
  // Forty characters exceed the 29 that fit inline, so a separate block exists that the free must
  // give back even though the object itself belongs to no pool.
  SetObjectName(&object, "Forty characters of name for the block..");
  FreePlayListEntry(&object, 0);
  EXPECT_EQ(object.ple_Name, object.ple_NameBuf);
  EXPECT_EQ(object.ple_Id, 77);
  UndoPlayListEntry u{};
  u.ple_Kind = kEntryUndoObject;
  // The entry is not null here, yet the report is the one for a null pointer: having no pool to
  // return to is treated the same way.
  FreeUndoPlayListEntry(&u);
  EXPECT_NE(coretest::ReadCrashLog().find("No UndoPlayListEntry in FreeUndoPlayListEntry"),
            std::string::npos);
}

}  // namespace
}  // namespace rx
