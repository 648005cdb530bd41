// A window's remembered place: the nine keys its close writes, in the
// program ini's own text, and what the next opening makes of them (the
// place with or without the size, the show command kept or forced). A key
// the close forgets opens the window at its first place again next time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/testing/harness.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "shell/frame/window_placement.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class WindowPlacementKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (CWnd* w : {&first_, &second_})
      if (w->GetSafeHwnd() != nullptr) w->DestroyWindow();
    std::filesystem::remove_all(folder_);
  }
  static void Open(CWnd& w, RECT r) {
    ASSERT_TRUE(w.CreateEx(0, nullptr, "placed", WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr));
  }
  static std::vector<LONG> Normal(CWnd& w) {
    WINDOWPLACEMENT wp;
    EXPECT_TRUE(w.GetWindowPlacement(&wp));
    const RECT& r = wp.rcNormalPosition;
    return {r.left, r.top, r.right, r.bottom};
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  const std::string folder_ = rx::ScratchFolder() + "/rx-placekeys-" + std::to_string(::getpid());
  const std::string ini_ = folder_ + "/program.ini";
  CWnd first_, second_;
};

// The close writes every key of the window's name, in this order and form;
// a window without a handle writes nothing.
TEST_F(WindowPlacementKeys, TheCloseWritesTheNineKeysOfTheWindowsName) {
  SaveWindowPlacement(&first_, "Tools", ini_);
  EXPECT_FALSE(std::filesystem::exists(ini_)) << "no handle, no keys: " << Bytes(ini_);
  Open(first_, {37, 41, 337, 252});
  SaveWindowPlacement(&first_, "Tools", ini_);
  EXPECT_EQ(Bytes(ini_),
            "[Windows]\r\nToolsLeftEdge=37\r\nToolsTopEdge=41\r\nToolsRightEdge=337\r\nToolsBottomEdge=252\r\n"
            "ToolsMaxX=-1\r\nToolsMaxY=-1\r\nToolsMinX=-1\r\nToolsMinY=-1\r\nToolsShowCmd=1\r\n");
}

// What one window's close wrote, the next opening of another window of that
// name takes back: with the size or only the corner, the show command as
// stored or maximised where none is stored; other names keep their place.
TEST_F(WindowPlacementKeys, TheNextOpeningTakesBackWhatTheCloseWrote) {
  Open(first_, {37, 41, 337, 252});
  SaveWindowPlacement(&first_, "Tools", ini_);
  const struct Case {
    const char* what;
    const char* name;
    bool withSize, forceMaximised;
    std::vector<LONG> normal;
    int show;
  } cases[] = {
      {"with the size", "Tools", true, false, {37, 41, 337, 252}, 1},
      {"the corner only", "Tools", false, false, {37, 41, 37 + 150, 41 + 90}, 1},
      {"a stored show command wins over maximised", "Tools", true, true, {37, 41, 337, 252}, 1},
      {"nothing stored under the name", "Mixer", true, false, {500, 300, 650, 390}, 1},
      {"nothing stored, to open maximised", "Mixer", true, true, {500, 300, 650, 390}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (second_.GetSafeHwnd() != nullptr) second_.DestroyWindow();
    Open(second_, {500, 300, 650, 390});
    EXPECT_EQ(RestoreWindowPlacement(&second_, c.name, c.withSize, c.forceMaximised, ini_, {1280, 1024}), c.show);
    EXPECT_EQ(Normal(second_), c.normal);
  }
}

// Each key read on its own: a file holding only one of them moves only that
// edge; the show command stored as minimised comes back as minimised.
TEST_F(WindowPlacementKeys, EachKeyIsReadOnItsOwn) {
  const struct Case {
    const char* line;
    std::vector<LONG> normal;
    int show;
  } cases[] = {
      {"ViewLeftEdge=120", {120, 300, 650, 390}, 1},
      {"ViewTopEdge=222", {500, 222, 650, 390}, 1},
      {"ViewRightEdge=700", {500, 300, 700, 390}, 1},
      {"ViewBottomEdge=444", {500, 300, 650, 444}, 1},
      {"ViewShowCmd=2", {500, 300, 650, 390}, 2},
      {"ViewShowCmd=3", {500, 300, 650, 390}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (second_.GetSafeHwnd() != nullptr) second_.DestroyWindow();
    Open(second_, {500, 300, 650, 390});
    std::ofstream(ini_, std::ios::trunc) << "[Windows]\n" << c.line << "\n";
    EXPECT_EQ(RestoreWindowPlacement(&second_, "View", true, false, ini_, {1280, 1024}), c.show);
    EXPECT_EQ(Normal(second_), c.normal);
  }
}

// A stored place wholly off the screen goes back to where the window stands;
// only a window standing without a width or a height keeps the stored size
// there. A window one pixel across in either way has a size and keeps it.
TEST_F(WindowPlacementKeys, AnOffScreenPlaceKeepsTheStoredSizeOnlyForAWindowWithoutOne) {
  std::ofstream(ini_, std::ios::trunc) << "[Windows]\nViewLeftEdge=5000\nViewTopEdge=5000\nViewRightEdge=5300\n"
                                       << "ViewBottomEdge=5200\n";
  const struct Case {
    const char* what;
    RECT standing;
    std::vector<LONG> normal;
  } cases[] = {
      {"a whole window", {10, 20, 160, 110}, {10, 20, 160, 110}},
      {"no height", {10, 20, 160, 20}, {10, 20, 310, 220}},
      {"one pixel high", {10, 20, 160, 21}, {10, 20, 160, 21}},
      {"two pixels high", {10, 20, 160, 22}, {10, 20, 160, 22}},
      {"no width", {10, 20, 10, 110}, {10, 20, 310, 220}},
      {"one pixel wide", {10, 20, 11, 110}, {10, 20, 11, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (second_.GetSafeHwnd() != nullptr) second_.DestroyWindow();
    Open(second_, c.standing);
    ASSERT_EQ(Normal(second_), std::vector<LONG>({c.standing.left, c.standing.top, c.standing.right, c.standing.bottom}));
    (void)RestoreWindowPlacement(&second_, "View", true, false, ini_, {1280, 1024});
    EXPECT_EQ(Normal(second_), c.normal);
  }
}

}  // namespace
}  // namespace rx
