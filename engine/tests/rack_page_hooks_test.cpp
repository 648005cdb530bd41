// The record pools tell the effect section's object page of an object that
// goes away through the page's hook.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/framework/rack_page.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace rx {
namespace {

std::vector<PlayListEntry*>& Told() {
  static std::vector<PlayListEntry*> told;
  return told;
}

class RackPageHook : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(static_cast<void*>(&pools_), 0, sizeof pools_);
    InitRecordPools(&pools_);
    SetActivePools(&pools_);
    Told().clear();
  }
  void TearDown() override {
    GetRackPageHooks() = kept_;
    ReleaseRecordPools(&pools_);
    SetActivePools(nullptr);
  }
  RecordPools pools_;
  const RackPageHooks kept_ = GetRackPageHooks();
};

TEST_F(RackPageHook, WithoutAPageAFreedObjectTellsNobody) {
  GetRackPageHooks() = RackPageHooks{};
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  ASSERT_NE(o, nullptr);
  const int freeBefore = pools_.pl.freeCount;
  FreePlayListEntry(o, 0);
  EXPECT_EQ(pools_.pl.freeCount, freeBefore + 1);  // the object still goes back to its pool
  TellRackPageObjectGoes(nullptr);
  EXPECT_TRUE(Told().empty());
}

TEST_F(RackPageHook, TheInstalledPageIsToldOnceOfTheGoingObject) {
  GetRackPageHooks().objectGoing = [](PlayListEntry* object) { Told().push_back(object); };
  PlayListEntry* going = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  PlayListEntry* staying = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  ASSERT_NE(going, nullptr);
  ASSERT_NE(staying, nullptr);
  FreePlayListEntry(going, 0);
  EXPECT_EQ(Told(), std::vector<PlayListEntry*>{going});
  // No object: nothing to tell.
  TellRackPageObjectGoes(nullptr);
  EXPECT_EQ(Told().size(), 1u);
  FreePlayListEntry(staying, 0);
  EXPECT_EQ(Told(), (std::vector<PlayListEntry*>{going, staying}));
}

}  // namespace
}  // namespace rx
