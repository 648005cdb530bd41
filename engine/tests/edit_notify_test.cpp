// Change notifications reach only the windows that follow that kind of
// change, and the string texts with the product name and their per-thread
// buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/pools.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/strings.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Each case fires one notification and compares what the hooks wrote into a shared list with the
// exact entries expected. The hooks and the plug-in host live outside the test body, so both are
// put back after use: TearDown clears the hooks ahead of the base class's teardown, and the test
// clears the host itself. The string tests need no project and run without the fixture.
class NotifyTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    // The installed lambdas refer to locals of the test body, which are gone by now, so nothing in
    // the base teardown may still reach them.
    GetEditNotifyHooks() = EditNotifyHooks{};
    ProjectTest::TearDown();
  }
};

TEST_F(NotifyTest, EachNotificationReachesOnlyItsFollowers) {
  std::vector<std::string> seen;
  EditNotifyHooks& h = GetEditNotifyHooks();
  PlayListEntry shown{};
  PlayListEntry other{};
  h.refreshMarkerManager = [&](ProjektInfo*) { seen.push_back("markers"); };
  h.applauseMarkerView = [&](ProjektInfo*, MarkerListEntry*, int code) {
    seen.push_back("applause " + std::to_string(code));
  };
  // Both entries are zeroed alike, so only the address tells the shown object from the other one.
  h.rackShowsObject = [&](const PlayListEntry* o) { return o == &shown; };
  h.refreshRackObjectPage = [&] { seen.push_back("rack page"); };
  h.diskCacheSwitchTo = [&](ProjektInfo*) { seen.push_back("cache"); };
  h.rackPlayState = [&](int code) { seen.push_back("rack " + std::to_string(code)); };
  h.resetPeakMeters = [&](ProjektInfo*) { seen.push_back("meters"); };
  // The plug-in host hears of play first: its chains run before a block.
  static std::vector<std::string>* heard = nullptr;
  // The host's lambda captures nothing and finds the list through this static pointer.
  heard = &seen;
  PluginBlockHost host;
  host.playStateChanged = [](bool playing) { heard->push_back(playing ? "host play" : "host stop"); };
  SetPluginBlockHost(host);
  ProjektInfo* wave = Wave("n", 100);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> want;
  };
  ProjektInfo stranger{};
  const Case cases[] = {
      {"marker code 2", [&] { NotifyMarkersChanged(wave, nullptr, 2); }, {"markers", "applause 2"}},
      {"marker code 8", [&] { NotifyMarkersChanged(wave, nullptr, 8); }, {"applause 8"}},
      {"gain of the shown object", [&] { NotifyObjectChanged(wave, &shown, 9); }, {"rack page"}},
      {"gain of another object", [&] { NotifyObjectChanged(wave, &other, 9); }, {}},
      {"other object code", [&] { NotifyObjectChanged(wave, &shown, 3); }, {}},
      {"activated", [&] { NotifyProjektActivated(wave, 2); }, {"cache"}},
      {"activated, no open project", [&] { NotifyProjektActivated(&stranger, 2); }, {}},
      {"start", [&] { NotifyPlayStateChanged(wave, kPlayStateStart); }, {"host play", "rack 6"}},
      {"stop", [&] { NotifyPlayStateChanged(wave, kPlayStateStop); }, {"host stop", "rack 7", "meters"}},
      {"unknown play code", [&] { NotifyPlayStateChanged(wave, 3); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    c.call();
    // Comparing the whole list checks order and absence too: a stop must give "host stop", "rack
    // 7", "meters" and nothing else.
    EXPECT_EQ(seen, c.want);
  }
  // TearDown resets only the edit hooks; a host left installed would write through `heard` into a
  // destroyed list.
  SetPluginBlockHost({});
  EXPECT_EQ(ReturnByteArgument(0x1FF), 0xFF);
}

TEST(StringsTest, ProductNameDefaultsAndThreadBuffers) {
  EXPECT_EQ(WithProductName("%v is ready"), GetProductName() + " is ready");
  EXPECT_EQ(WithProductName("About Velmora", "Velmora"), "About " + GetProductName());
  EXPECT_FALSE(GetProductName().empty());
  EXPECT_STREQ(LoadResString(987654, "fallback"), "fallback");
  EXPECT_STREQ(LoadResString(987654), "");
  const char* mine = LoadResString(987654, "interface text");
  std::thread other([] { LoadResString(987654, "playback text"); });
  // Joining first makes sure the other thread's text for the same id was loaded before `mine` is
  // read again.
  other.join();
  EXPECT_STREQ(mine, "interface text");
}

}  // namespace
}  // namespace rx
