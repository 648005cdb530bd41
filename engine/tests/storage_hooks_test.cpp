// The file dialog and the colour waveform the storage reaches through the
// hooks the shell installs: without them the file question goes to the user
// bridge and no colours are made; with them the installed entry is called
// once with what the storage was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/filedialogs.h"
#include "engine/storage/storage_hooks.h"
#include "platform/base/userbridge.h"

namespace rx {
namespace {

// The hooks are shared state, so they are copied, emptied for the test and put back afterwards.
// Tests install lambdas that capture their own locals by reference; restoring the copy keeps those
// from being called once the locals are gone.
class StorageHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = GetStorageHooks();
    GetStorageHooks() = StorageHooks{};
    previous_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    platform::SetUserBridge(previous_);
    GetStorageHooks() = kept_;
  }
  StorageHooks kept_;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(StorageHooksTest, WithoutTheShellTheFileQuestionGoesToTheUserBridge) {
  bridge_.QueueFileDialogAnswer({"/a/b/one.wav", "/a/b/two.wav"});
  VelFileDialogRequest request;
  request.multiSelect = true;
  request.title = "Open";
  // The old entry must be replaced, not added to.
  request.paths = {"stale"};
  EXPECT_EQ(AskVelFileDialog(request), 1);
  EXPECT_EQ(request.paths, (std::vector<std::string>{"/a/b/one.wav", "/a/b/two.wav"}));
  // One path only when one was asked for; a cancel leaves none.
  bridge_.QueueFileDialogAnswer({"/c/x.wav", "/c/y.wav"});
  VelFileDialogRequest single;
  EXPECT_EQ(AskVelFileDialog(single), 1);
  EXPECT_EQ(single.paths, std::vector<std::string>{"/c/x.wav"});
  // single still holds /c/x.wav from the call before, so this shows that a cancel clears earlier
  // paths as well as returning 0.
  bridge_.QueueFileDialogAnswer({});
  EXPECT_EQ(AskVelFileDialog(single), 0);
  EXPECT_TRUE(single.paths.empty());
}

TEST_F(StorageHooksTest, TheStorageFileDialogAsksTheInstalledDialogOnce) {
  std::vector<VelFileDialogRequest> asked;
  GetStorageHooks().velFileDialog = [&](VelFileDialogRequest& r) {
    // The request is copied before the answer is written into it, so the checks below see what the
    // storage asked.
    asked.push_back(r);
    r.paths = {"/chosen/take.wav"};
    return 1;
  };
  std::string folder = "/start/";
  std::string name = "in.wav";
  std::string result;
  EXPECT_EQ(ShowFileDialog(1, folder, name, "Wave|*.wav||", 0, 0x1, nullptr, &result), 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_FALSE(asked[0].multiSelect);
  EXPECT_EQ(asked[0].filter, "Wave|*.wav||");
  EXPECT_EQ(asked[0].initialFolder, "/start/");
  EXPECT_EQ(asked[0].initialName, "in.wav");
  EXPECT_EQ(result, "/chosen/take.wav");
  EXPECT_EQ(folder, "/chosen/");
  EXPECT_TRUE(bridge_.Questions().empty()) << "the bridge is not asked beside the dialog";
}

TEST_F(StorageHooksTest, TheColourWaveformIsOffWithoutTheShellAndReachesItsEntriesWithIt) {
  // A made-up address that nothing may dereference. Without hooks the calls must return before
  // touching it, and the lambdas below only compare it.
  SampleInfo* sample = reinterpret_cast<SampleInfo*>(uintptr_t{0x1000});
  const int16_t values[4] = {1, 2, 3, 4};
  EXPECT_FALSE(ColourWaveformShown());
  // Nothing installed: each call does nothing.
  PrepareSampleColours(sample);
  FeedSampleColours(sample, values, 0, 2);
  FinishSampleColours(sample);
  FreeSampleColours(sample);

  std::vector<std::string> calls;
  StorageHooks& h = GetStorageHooks();
  // The comma operator records the call and then returns true.
  h.isColourWaveformOn = [&] { return calls.push_back("on"), true; };
  h.prepareColourData = [&](SampleInfo* s) { calls.push_back(s == sample ? "prepare" : "prepare?"); };
  h.feedColourBlock = [&](SampleInfo* s, const void* data, int64_t start, int64_t count) {
    // A wrong sample or data pointer is recorded as "feed?", so it shows up in the final
    // comparison. The data pointer must arrive as given, not moved on by start.
    calls.push_back((s == sample && data == values ? "feed " : "feed? ") + std::to_string(start) + " " +
                    std::to_string(count));
  };
  h.finishColourData = [&](SampleInfo* s) { calls.push_back(s == sample ? "finish" : "finish?"); };
  h.freeColourData = [&](SampleInfo* s) { calls.push_back(s == sample ? "free" : "free?"); };
  EXPECT_TRUE(ColourWaveformShown());
  PrepareSampleColours(sample);
  FeedSampleColours(sample, values, 6, 2);
  FinishSampleColours(sample);
  FreeSampleColours(sample);
  // One comparison checks order, arguments and number of calls. "on" appears once, from
  // ColourWaveformShown, so the other four calls reach their entries without asking whether the
  // waveform is on.
  EXPECT_EQ(calls, (std::vector<std::string>{"on", "prepare", "feed 6 2", "finish", "free"}));
}

}  // namespace
}  // namespace rx
