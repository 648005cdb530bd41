// The menus a right click opens over the lanes of a project window, as a
// user reaches them: a click on a track, on an object, on an object's
// start, away from the tracks, and a right drag that opens nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/viewmap.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/tests/edit_object_util.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_device.h"
#include "platform/base/files.h"
#include "platform/ui/menu/menu.h"
#include "shell/document/popup_commands.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/popup_builders.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

namespace ut = ui::testing;

// The texts of the first menu the frame is told about while it is up.
std::vector<std::string>* g_shown = nullptr;
// Its items as shown: id, text and state flags (check mark, column break).
struct ShownItem {
  UINT id;
  std::string text;
  UINT state;
};
std::vector<ShownItem>* g_items = nullptr;
WNDPROC g_frameProc = nullptr;
WNDPROC g_viewProc = nullptr;  // of a window a popup names as its owner

void RecordMenu(UINT msg, WPARAM wParam) {
  if (msg == WM_INITMENUPOPUP && g_shown != nullptr && g_shown->empty()) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      char text[256] = {};
      (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      g_shown->push_back(text);
      if (g_items != nullptr)
        g_items->push_back({::GetMenuItemID(menu, i), text, ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)});
      // A submenu's items follow its own, marked "> ".
      if (HMENU sub = ::GetSubMenu(menu, i)) {
        for (int k = 0; k < ::GetMenuItemCount(sub); ++k) {
          char inner[256] = {};
          (void)::GetMenuString(sub, static_cast<UINT>(k), inner, sizeof inner, MF_BYPOSITION);
          g_shown->push_back(std::string("> ") + inner);
        }
      }
    }
  }
}

LRESULT RecordingFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RecordMenu(msg, wParam);
  return ::CallWindowProc(g_frameProc, hwnd, msg, wParam, lParam);
}

LRESULT RecordingViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RecordMenu(msg, wParam);
  return ::CallWindowProc(g_viewProc, hwnd, msg, wParam, lParam);
}

class LaneMenusTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    viewtest::ViewMouseTest::SetUp();
    g_shown = &menuTexts_;
    g_frameProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingFrameProc)));
  }
  void TearDown() override {
    (void)::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    g_shown = nullptr;
    g_items = nullptr;
    audio::SetWaveDevices({});
    viewtest::ViewMouseTest::TearDown();
  }
  // A right press at `down` and its release at `up`; the texts of the menu
  // it opened (closed again with Escape), empty when none came up.
  std::vector<std::string> RightClick(HWND w, POINT down, POINT up) {
    menuTexts_.clear();
    menusShown_ = 0;
    bool menuUp = false;
    {
      ut::ModalGuard guard([&](HWND) {
        if (GetTrackingMenuWindow() != nullptr) ++menusShown_;
        menuUp = menuUp || GetTrackingMenuWindow() != nullptr;
        ut::Key(VK_ESCAPE);
      });
      ut::Advance(1000);
      ut::MouseDown(w, down, ut::kRight);
      if (up.x != down.x || up.y != down.y) ut::MouseMove(w, up, ut::kRight);
      ut::MouseUp(w, up, ut::kRight);
      ut::Pump();
    }
    ut::Pump();
    if (!menuUp) menuTexts_.clear();
    return menuTexts_;
  }
  // The items of the menu `open` shows (closed again with Escape), told to
  // the frame or to `owner`.
  std::vector<ShownItem> Shown(const std::function<void()>& open, HWND owner = nullptr) {
    std::vector<ShownItem> items;
    g_items = &items;
    menuTexts_.clear();
    if (owner != nullptr)
      g_viewProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtr(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingViewProc)));
    {
      ut::ModalGuard guard([&](HWND) { ut::Key(VK_ESCAPE); });
      open();
      ut::Pump();
    }
    if (owner != nullptr) (void)::SetWindowLongPtr(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
    g_items = nullptr;
    return items;
  }
  std::vector<std::string> menuTexts_;
  int menusShown_ = 0;  // the menus the last right click opened
};

bool Holds(const std::vector<std::string>& texts, const std::string& item) {
  for (const std::string& t : texts) {
    if (t == item) return true;
  }
  return false;
}

// An item by its label: popups name the key the table gives the command.
bool HoldsLabel(const std::vector<std::string>& texts, const std::string& label) {
  for (const std::string& t : texts) {
    if (t.substr(0, t.find('\t')) == label) return true;
  }
  return false;
}

TEST_F(LaneMenusTest, ARightClickOpensTheMenuOfWhatLiesUnderIt) {
  ProjektInfo* vip = Arrangement("menus", 2, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  // One object over 1 .. 5 s on the first track, its fade-in 0.5 s long.
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  o->ple_FadeIn = o->ple_FadeInLen = 22050;
  Settings().MouseMode = kModeObject;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowWhole(vip, 600, 400);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  const ViewMapping& lane0 = GetTrackByIndex(vip, 0)->si_Views[0];
  const ViewMapping& lane1 = GetTrackByIndex(vip, 1)->si_Views[0];
  const auto x = [&](int64_t position) { return PositionToPixel(&lane0, position); };
  const int y0 = lane0.vm_Y0 + lane0.vm_Height / 2, y1 = lane1.vm_Y0 + lane1.vm_Height / 2;

  struct Case {
    const char* what;
    bool selectObject;
    POINT down, up;
    const char* wantItem;  // an item only that menu holds; null: no menu
    int wantTrack;         // the current track afterwards, -1 unchanged
    bool leftFirst = false;  // a left click on the first track's empty stretch before
  };
  const Case cases[] = {
      {"an empty stretch of the second track: the track's menu", false, {x(300000), y1}, {x(300000), y1},
       "Split objects at marker positions\tCtrl+T", 1},
      {"the selected object's body: the object's menu", true, {x(130000), y0}, {x(130000), y0}, "Split\tT", 0},
      {"the selected object's fade-in: the crossfade menu", true, {x(44100 + 8000), y0}, {x(44100 + 8000), y0},
       "Exp. (fade out slowly first, and then fast)", 0},
      {"the first track beside its selected object: still the object's menu", true, {x(350000), y0},
       {x(350000), y0}, "Split\tT", 0},
      {"a right drag along the track: no menu", false, {x(300000), y1}, {x(300000) + 40, y1}, nullptr, -1},
      // Up to 4 px from the press in either direction the release is a click.
      {"4 px to the right: the track's menu", false, {x(300000), y1}, {x(300000) + 4, y1},
       "Split objects at marker positions\tCtrl+T", 1},
      {"5 px to the left: no menu", false, {x(300000), y1}, {x(300000) - 5, y1}, nullptr, -1},
      {"4 px up: the track's menu", false, {x(300000), y1}, {x(300000), y1 - 4},
       "Split objects at marker positions\tCtrl+T", 1},
      {"5 px down: no menu", false, {x(300000), y1}, {x(300000), y1 + 5}, nullptr, -1},
      // The click is measured from the right press, not from the left one.
      {"the second track after a left click on the first: the track's menu", false, {x(300000), y1},
       {x(300000), y1}, "Split objects at marker positions\tCtrl+T", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 0)->si_Objects); e; e = ListNextAs(e)) {
      e->ple_Flags = c.selectObject ? e->ple_Flags | kObjectSelected : e->ple_Flags & ~kObjectSelected;
    }
    vip->pi_RangeInfo.ri_Left = 1000;
    vip->pi_RangeInfo.ri_Right = 9000;
    if (c.leftFirst) {
      ut::Advance(1000);
      ut::Click(w, POINT{x(300000), y0});
      ut::Pump();
    }
    const int currentBefore = GetCurrentTrack(vip);
    const std::vector<std::string> texts = RightClick(w, c.down, c.up);
    if (c.wantItem == nullptr) {
      EXPECT_TRUE(texts.empty()) << texts.size() << " items";
      EXPECT_EQ(GetCurrentTrack(vip), currentBefore);
      continue;
    }
    EXPECT_TRUE(Holds(texts, c.wantItem)) << texts.size() << " items, the first " << (texts.empty() ? "" : texts[0]);
    EXPECT_EQ(GetCurrentTrack(vip), c.wantTrack);
  }

  // The track's menu acts at the clicked position: the range becomes the
  // empty range there.
  vip->pi_RangeInfo.ri_Left = 1000;
  vip->pi_RangeInfo.ri_Right = 9000;
  const POINT at{x(300000), y1};
  ASSERT_FALSE(RightClick(w, at, at).empty());
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, vip->pi_RangeInfo.ri_Right);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, PixelToPosition(&lane1, at.x));
}

// The crossfade menu lists the surround transitions of the preset folder
// in its "Surround transitions" submenu; a wave project's lane has a menu
// of its own.
TEST_F(LaneMenusTest, TheCrossfadeMenuListsTheTransitionsAndAWaveLaneHasItsMenu) {
  const std::string folder = GetPresetFolder("");
  ASSERT_TRUE(platform::CreateFolderTree(folder));
  const std::string file = folder + "Swirl round the room.sut";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Gone {
    std::string path;
    ~Gone() { std::remove(path.c_str()); }
  } gone{file};
  ProjektInfo* vip = Arrangement("transitions", 1, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  o->ple_FadeIn = o->ple_FadeInLen = 22050;
  o->ple_Flags |= kObjectSelected;
  Settings().MouseMode = kModeObject;
  CVel4View* view = ShowWhole(vip, 600, 400);
  view->RunLayout();
  const ViewMapping& lane = GetTrackByIndex(vip, 0)->si_Views[0];
  const POINT fade{PositionToPixel(&lane, 44100 + 8000), lane.vm_Y0 + lane.vm_Height / 2};
  SetPopupCommandKind(kPopupUndoList);
  std::vector<std::string> texts = RightClick(view->m_hWnd, fade, fade);
  EXPECT_TRUE(Holds(texts, "> Swirl round the room")) << texts.size() << " items";
  EXPECT_TRUE(Holds(texts, "> Apply to all other"));
  EXPECT_EQ(PopupCommandKind(), kPopupSurroundTransitions)
      << "the list an undo popup left does not stand for the transitions";

  ProjektInfo* wave = WaveWindow(200000);
  CVel4View* waveView = ShowWhole(wave, 600, 400);
  waveView->RunLayout();
  const ViewMapping* m = GetMasterMapping(wave, 0);
  const POINT inside{m->vm_X0 + 100, m->vm_Y0 + m->vm_Height / 2};
  texts = RightClick(waveView->m_hWnd, inside, inside);
  EXPECT_TRUE(HoldsLabel(texts, "C&ut")) << texts.size() << " items";
  EXPECT_TRUE(HoldsLabel(texts, "&Delete"));
}

TEST_F(LaneMenusTest, AwayFromTheTracksTheProjectsMenuOpens) {
  ProjektInfo* vip = Arrangement("free", 1, 44100, 441000);
  CVel4View* view = Show(vip, 600, 400);
  const HWND w = view->m_hWnd;
  const ViewMapping& lane = GetTrackByIndex(vip, 0)->si_Views[0];
  RECT client{};
  ::GetClientRect(w, &client);
  const POINT below{lane.vm_X0 + 20, lane.vm_Y0 + lane.vm_Height + 6};
  int track = -1;
  ASSERT_EQ(FindPaneMappingAt(vip, below.x, below.y, nullptr, &track), nullptr) << "the lane fills the pane";
  ASSERT_LT(below.y, client.bottom);
  const std::vector<std::string> texts = RightClick(w, below, below);
  EXPECT_TRUE(Holds(texts, "Set auto pause length...")) << texts.size() << " items";
}

// An arrangement with video: a right click in the strip above the lanes
// opens the video's menu, on a lane and beside the strip the usual ones;
// the area menu asked for without a name follows the same line.
TEST_F(LaneMenusTest, TheVideoStripHasTheVideosMenu) {
  ProjektInfo* vip = Arrangement("video", 2, 44100, 441000);
  uint32_t videoState = 0x20;
  VideoDisplayHooks hooks;
  hooks.videoState = [&](const ProjektInfo* p) { return p == vip ? videoState : 0u; };
  const VideoDisplayHooks saved = SetVideoDisplayHooks(hooks);
  Settings().VideoHeight = 50;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowWhole(vip, 600, 400);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  const RECT strip = view->Layout().videoStrip;
  ASSERT_EQ(strip.bottom - strip.top, 50);
  const int laneY = viewtest::LaneY(vip, 1);
  const POINT inStrip{(strip.left + strip.right) / 2, strip.top + 20};
  const POINT stripCorner{strip.right - 1, strip.bottom};
  const POINT onLane{strip.left + 200, laneY};
  struct Case {
    const char* what;
    POINT at;
    const char* wantItem;
  };
  const Case cases[] = {
      {"the strip's middle", inStrip, "Original video size"},
      {"the strip's bottom edge", stripCorner, "Original video size"},
      {"a lane below the strip", onLane, "Split objects at marker positions\tCtrl+T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> texts = RightClick(w, c.at, c.at);
    EXPECT_TRUE(Holds(texts, c.wantItem)) << texts.size() << " items, the first " << (texts.empty() ? "" : texts[0]);
  }
  EXPECT_FALSE(Holds(RightClick(w, onLane, onLane), "Original video size"));

  // The area menu without a name: the video's over the strip, the mode
  // menu of an arrangement elsewhere.
  auto areaMenu = [&](POINT at) {
    menuTexts_.clear();
    ut::ModalGuard guard([&](HWND) { ut::Key(VK_ESCAPE); });
    (void)ShowAreaPopup(vip, at, nullptr, TPM_RIGHTBUTTON);
    ut::Pump();
    return menuTexts_;
  };
  EXPECT_TRUE(Holds(areaMenu(inStrip), "Original video size"));
  EXPECT_TRUE(Holds(areaMenu(onLane), "Object mode"));

  // The video gone, the strip goes with it: the same point is no longer
  // the video's.
  videoState = 0;
  view->RunLayout();
  EXPECT_FALSE(Holds(areaMenu(inStrip), "Original video size"));
  EXPECT_FALSE(Holds(RightClick(w, inStrip, inStrip), "Original video size"));
  (void)SetVideoDisplayHooks(saved);
}

// The older right-key scheme ("MouseModeOld" 1): the right button edits
// on an arrangement's lanes and opens no menu there, neither on the press
// nor on the release; away from the lanes it opens the area's menu (the
// mode menu, over the video strip the video's), and on a wave project the
// wave's menu wherever it is pressed. Each click opens one menu at most.
// In the right-key scheme the right button edits on the lanes: a right
// press on an object's body takes the object as the left one does in the
// usual scheme.
TEST_F(LaneMenusTest, TheRightKeySchemeTakesAnObjectWithTheRightButton) {
  ProjektInfo* vip = Arrangement("rightpress", 2, 44100, 441000);
  ProjektInfo* src = Wave("rightpress-src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 88200, false);
  ASSERT_NE(o, nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowWhole(vip, 600, 400);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  const ViewMapping& lane = GetTrackByIndex(vip, 0)->si_Views[0];
  const POINT at{PositionToPixel(&lane, 88200), lane.vm_Y0 + lane.vm_Height / 2};
  const int32_t scheme = Settings().MouseModeOld;
  Settings().MouseModeOld = 1;
  o->ple_Flags &= ~kObjectSelected;
  {
    ut::ModalGuard guard([&](HWND) { ut::Key(VK_ESCAPE); });
    ut::Advance(1000);
    ut::MouseDown(w, at, ut::kRight);
    ut::MouseUp(w, at, ut::kRight);
    ut::Pump();
  }
  Settings().MouseModeOld = scheme;
  EXPECT_NE(o->ple_Flags & kObjectSelected, 0u);
}

TEST_F(LaneMenusTest, TheRightKeySchemeOpensTheAreaMenuAwayFromTheLanesAndOnWaves) {
  ProjektInfo* vip = Arrangement("rightkey", 2, 44100, 441000);
  uint32_t videoState = 0;
  VideoDisplayHooks hooks;
  hooks.videoState = [&](const ProjektInfo* p) { return p == vip ? videoState : 0u; };
  const VideoDisplayHooks saved = SetVideoDisplayHooks(hooks);
  Settings().VideoHeight = 50;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 1;
  CVel4View* view = ShowWhole(vip, 600, 400);
  const HWND w = view->m_hWnd;
  const char* const kMode = "Object mode";
  const char* const kVideo = "Original video size";
  // Where the lane and the strip lie with and without video.
  auto layOut = [&](bool video) {
    videoState = video ? 0x20 : 0;
    view->RunLayout();
    return GetTrackByIndex(vip, 0)->si_Views[0];
  };
  const ViewMapping plain = layOut(false);
  const ViewMapping withVideo = layOut(true);
  const RECT strip = view->Layout().videoStrip;
  ASSERT_EQ(strip.bottom - strip.top, 50);
  const POINT onLane{plain.vm_X0 + 100, plain.vm_Y0 + plain.vm_Height / 2};
  const POINT below{plain.vm_X0 + 20, plain.vm_Y0 + plain.vm_Height + 6};
  const POINT laneBelowStrip{withVideo.vm_X0 + 100, withVideo.vm_Y0 + withVideo.vm_Height / 2};
  (void)layOut(false);
  ASSERT_EQ(FindPaneMappingAt(vip, below.x, below.y, nullptr, nullptr), nullptr) << "the lane fills the pane";

  struct Case {
    const char* what;
    int scheme;
    bool video;
    POINT at;
    const char* wantItem;  // null: no menu
  };
  const Case cases[] = {
      {"an arrangement's lane", 1, false, onLane, nullptr},
      {"away from the lanes", 1, false, below, kMode},
      {"the strip's middle", 1, true, {(strip.left + strip.right) / 2, strip.top + 20}, kVideo},
      {"the strip's bottom left corner", 1, true, {strip.left, strip.bottom}, kVideo},
      {"the video's header beside the strip", 1, true, {40, strip.top + 10}, kVideo},
      {"a lane below the strip", 1, true, laneBelowStrip, nullptr},
      {"the usual scheme, away from the lanes", 0, false, below, "Set auto pause length..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().MouseModeOld = c.scheme;
    (void)layOut(c.video);
    const std::vector<std::string> texts = RightClick(w, c.at, c.at);
    if (c.wantItem == nullptr) {
      EXPECT_TRUE(texts.empty()) << texts.size() << " items, the first " << (texts.empty() ? "" : texts[0]);
      EXPECT_EQ(menusShown_, 0);
    } else {
      EXPECT_TRUE(Holds(texts, c.wantItem)) << texts.size() << " items, the first " << (texts.empty() ? "" : texts[0]);
      EXPECT_EQ(menusShown_, 1) << "one menu for one click";
    }
  }
  (void)SetVideoDisplayHooks(saved);

  // A wave project's menu, on its lane and beside it, in either scheme.
  ProjektInfo* wave = WaveWindow(200000);
  CVel4View* waveView = ShowWhole(wave, 600, 400);
  waveView->RunLayout();
  const ViewMapping* wm = GetMasterMapping(wave, 0);
  const POINT onWave{wm->vm_X0 + 100, wm->vm_Y0 + wm->vm_Height / 2};
  for (const int scheme : {1, 0}) {
    SCOPED_TRACE(scheme);
    Settings().MouseModeOld = scheme;
    const std::vector<std::string> texts = RightClick(waveView->m_hWnd, onWave, onWave);
    EXPECT_TRUE(HoldsLabel(texts, "C&ut")) << texts.size() << " items";
    EXPECT_EQ(menusShown_, 1);
  }
  Settings().MouseModeOld = 0;
}

// The popups built from a stored menu keep its items: a view snapshot's
// menu drops the track options and leaves no two separators together, a
// track snapshot's keeps them; the master output menu starts with its
// own "Inactive" item before the devices.
TEST_F(LaneMenusTest, BuiltPopupsKeepTheirStoredItemsAndDropOnlyWhatTheyMust) {
  ProjektInfo* vip = Arrangement("popups", 2, 44100, 441000);
  (void)ShowWhole(vip, 600, 400);
  auto shown = [&](const std::function<void()>& open) {
    menuTexts_.clear();
    ut::ModalGuard guard([&](HWND) { ut::Key(VK_ESCAPE); });
    open();
    ut::Pump();
    return menuTexts_;
  };
  const char* const trackOptions[] = {"Restore &mute and solo", "Restore &record arm", "Restore loc&k"};
  const struct {
    const char* what;
    int kind;
    bool trackOptions;
  } snapshots[] = {{"a view snapshot", kPopupKindViewSnapshot, false},
                   {"a track snapshot", kPopupKindTrackSnapshot, true}};
  for (const auto& c : snapshots) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> texts = shown([&] { (void)ShowSnapshotPopup(vip, c.kind, 0, nullptr); });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "&Load Snapshot");
    EXPECT_EQ(texts.back(), "&Value range");
    for (const char* t : trackOptions) EXPECT_EQ(Holds(texts, t), c.trackOptions) << t;
    for (size_t i = 1; i < texts.size(); ++i)
      EXPECT_FALSE(texts[i].empty() && texts[i - 1].empty()) << "two separators together at " << i;
  }
  const std::vector<std::string> master =
      shown([&] { (void)TrackMasterOutputPopup(vip, TPM_RIGHTBUTTON, POINT{200, 200}, nullptr); });
  ASSERT_GE(master.size(), 2u);
  EXPECT_EQ(master[0], "Inactive");
  EXPECT_NE(master[1].find("Null output"), std::string::npos) << "the devices follow: " << master[1];
}

// Each option of a snapshot's menu shows its own bit of that kind's option
// word: alone it is the only item checked, and with every other bit set
// it is the only one left unchecked. A view snapshot's menu has no track
// options at all.
TEST_F(LaneMenusTest, EachSnapshotOptionIsCheckedByItsOwnBit) {
  ProjektInfo* vip = Arrangement("snapshot-bits", 2, 44100, 441000);
  (void)ShowWhole(vip, 600, 400);
  struct Option {
    UINT id;
    uint32_t bit;
    bool trackOnly;
  };
  const Option options[] = {{39733, 0x1, true},     {39735, 0x20, true},    {39736, 0x40, true},
                            {39737, 0x2000, false}, {39738, 0x1000, false}, {39739, 0x8000, false},
                            {39740, 0x4000, false}, {42328, 0x10000, false}};
  uint32_t all = 0;
  for (const Option& o : options) all |= o.bit;
  std::map<UINT, bool> checked;
  auto open = [&](int kind, uint32_t word) {
    SnapshotOptionWord(kind) = word;
    checked.clear();
    for (const ShownItem& item : Shown([&] { (void)ShowSnapshotPopup(vip, kind, 0, nullptr); }))
      if (item.id != 0 && item.id != UINT(-1)) checked[item.id] = (item.state & MF_CHECKED) != 0;
  };
  const struct {
    const char* what;
    int kind;
    bool trackOptions;
  } kinds[] = {{"a track snapshot", kPopupKindTrackSnapshot, true}, {"a view snapshot", kPopupKindViewSnapshot, false}};
  for (const auto& k : kinds) {
    const uint32_t saved = SnapshotOptionWord(k.kind);
    for (const Option& o : options) {
      if (o.trackOnly && !k.trackOptions) continue;
      for (const bool alone : {true, false}) {
        SCOPED_TRACE(std::string(k.what) + ", item " + std::to_string(o.id) + (alone ? " alone" : " cleared"));
        open(k.kind, alone ? o.bit : all & ~o.bit);
        for (const Option& other : options) {
          const auto it = checked.find(other.id);
          if (other.trackOnly && !k.trackOptions) {
            EXPECT_EQ(it, checked.end()) << other.id << " is a track option";
            continue;
          }
          ASSERT_NE(it, checked.end()) << other.id << " is in the menu";
          EXPECT_EQ(it->second, (other.id == o.id) == alone) << other.id;
        }
      }
    }
    SnapshotOptionWord(k.kind) = saved;
  }
}

// A track's record popup: the input switch items only when asked for, one
// item per input device numbered from 1 (ids from 34130, a new column every
// 40 items, at most 128), a separator and the record formats; asked for as
// the record kind, the popup names its track for the commands.
TEST_F(LaneMenusTest, TheRecordPopupListsEveryInputDeviceAfterItsOwnItems) {
  ProjektInfo* vip = Arrangement("record-popup", 2, 44100, 441000);
  (void)ShowWhole(vip, 600, 400);
  auto devices = [](int n) {
    audio::WaveDeviceList list;
    list.outputs.push_back(audio::MakeNullOutput());
    for (int i = 0; i < n; ++i) list.inputs.push_back(audio::MakeNullInput());
    audio::SetWaveDevices(std::move(list));
  };
  // "id text" per item, "-" per separator, "|" before an item that starts a column.
  auto items = [&](uint32_t flags) {
    std::vector<std::string> out;
    for (const ShownItem& item :
         Shown([&] { (void)ShowRecordPopup(vip, 1, TPM_RIGHTBUTTON, POINT{200, 200}, nullptr, flags); })) {
      const std::string column = (item.state & MF_MENUBARBREAK) != 0 ? "|" : "";
      out.push_back((item.state & MF_SEPARATOR) != 0 ? "-" : column + std::to_string(item.id) + " " + item.text);
    }
    return out;
  };
  const std::vector<std::string> formats = {"33370 Stereo", "33369 Mono", "33371 Left", "33372 Right"};
  const std::vector<std::string> three = {"34130  1.  Null input", "34131  2.  Null input", "34132  3.  Null input"};
  struct Case {
    const char* what;
    uint32_t flags;
    bool inputItems;
    int wantKind;  // -1: the kind as it was
  };
  const Case cases[] = {
      {"no flags", 0, false, -1},
      {"the input items", kRecordPopupInputItems, true, -1},
      {"the record kind", kRecordPopupKindFlag, false, 56},
      {"both", kRecordPopupInputItems | kRecordPopupKindFlag, true, 56},
  };
  devices(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPopupCommandKind(3, 7);
    const std::vector<std::string> got = items(c.flags);
    ASSERT_GE(got.size(), 8u);
    std::vector<std::string> want;
    size_t devicesAt = 0;
    if (c.inputItems) {
      EXPECT_EQ(got[0].substr(0, 6), "39696 ");
      EXPECT_EQ(got[1].substr(0, 6), "42245 ");
      devicesAt = 2;
    }
    want.insert(want.end(), got.begin(), got.begin() + static_cast<std::ptrdiff_t>(devicesAt));
    want.insert(want.end(), three.begin(), three.end());
    want.push_back("-");
    want.insert(want.end(), formats.begin(), formats.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(PopupCommandKind(), c.wantKind < 0 ? 3 : c.wantKind);
    EXPECT_EQ(PopupCommandArgument(), c.wantKind < 0 ? 7 : 1);
  }
  // A language module whose format menu holds nothing: the program's own
  // four formats all the same.
  {
    ui::dlg::ResourceModule language("record-formats");
    language.AddMenu(kRecordFormatMenu, {});
    ui::dlg::SetResourceModule(language.handle());
    std::vector<std::string> want = three;
    want.push_back("-");
    want.insert(want.end(), formats.begin(), formats.end());
    EXPECT_EQ(items(0), want);
    ui::dlg::SetResourceModule(nullptr);
  }
  // A format menu with the two items the record kind leaves out: both go
  // there, and stay in the popup of another kind.
  {
    ui::dlg::ResourceModule language("record-formats-more");
    language.AddMenu(kRecordFormatMenu,
                     {ui::dlg::MenuPopup("Format", {ui::dlg::MenuCommand(33370, "Stereo"), ui::dlg::MenuCommand(33531, "A"),
                                                    ui::dlg::MenuCommand(33532, "B"), ui::dlg::MenuCommand(33533, "C")})});
    ui::dlg::SetResourceModule(language.handle());
    std::vector<std::string> want = three;
    want.push_back("-");
    want.push_back("33370 Stereo");
    std::vector<std::string> all = want;
    all.insert(all.end(), {"33531 A", "33532 B"});
    for (auto* w : {&want, &all}) w->push_back("33533 C");
    EXPECT_EQ(items(0), all);
    EXPECT_EQ(items(kRecordPopupKindFlag), want);
    ui::dlg::SetResourceModule(nullptr);
  }
  // 130 devices: 128 items in columns of 40, the last one numbered 128.
  devices(130);
  const std::vector<std::string> got = items(0);
  ASSERT_EQ(got.size(), 128u + 1u + formats.size());
  for (size_t i = 0; i < 128; ++i) {
    SCOPED_TRACE(i);
    char text[64];
    std::snprintf(text, sizeof text, "%s%u %2zu.  Null input", i > 0 && i % 40 == 0 ? "|" : "", 34130u + unsigned(i),
                  i + 1);
    EXPECT_EQ(got[i], text);
  }
  EXPECT_EQ(got[128], "-");
}

// The zoom popup of a pane's bars and buttons: codes 0 to 2 make that pane
// active and show the vertical menu, codes 3 to 5 pane code - 3 and the
// horizontal one of the project's kind; other codes show nothing.
TEST_F(LaneMenusTest, ThePaneZoomPopupActivatesItsPaneAndShowsItsAxissMenu) {
  ProjektInfo* vip = Arrangement("zoom-popup", 2, 44100, 441000);
  ProjektInfo* wave = Wave("zoom-popup-wave", 441000);
  for (ProjektInfo* p : {vip, wave}) p->pi_Displays = 3;
  const HWND view = ShowWhole(vip, 600, 400)->m_hWnd;
  struct Case {
    ProjektInfo* project;
    int code;
    int wantPane;         // -1: no popup
    UINT wantFirstItem;   // the first command of the menu shown
  };
  const Case cases[] = {
      {vip, 0, 0, 32794},   {vip, 1, 1, 32794},   {vip, 2, 2, 32794},  {vip, 3, 0, 32978},
      {vip, 4, 1, 32978},   {vip, 5, 2, 32978},   {wave, 3, 0, 32775}, {wave, 5, 2, 32775},
      {wave, 2, 2, 32794},  {vip, -1, -1, 0},     {vip, 6, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.project == vip ? "arrangement" : "wave") + ", code " + std::to_string(c.code));
    SetActivePane(c.project, c.wantPane == 1 ? 2 : 1);
    const int before = c.project->pi_ActiveDisplay;
    BOOL shown = FALSE;
    const std::vector<ShownItem> items = Shown([&] { shown = ShowPaneZoomPopup(c.project, POINT{100, 100}, c.code); }, c.project == vip ? view : nullptr);
    if (c.wantPane < 0) {
      EXPECT_FALSE(shown);
      EXPECT_TRUE(items.empty());
      EXPECT_EQ(c.project->pi_ActiveDisplay, before);
      continue;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(c.project->pi_ActiveDisplay, c.wantPane);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id, c.wantFirstItem);
  }
}

// The track-type popup names the current track for its commands (kind 38)
// and keeps the items of its window: in an arrangement (kind 0 or 7) the
// fold and size items, in the mixer the mixer's items, never both.
TEST_F(LaneMenusTest, TheTrackTypePopupKeepsTheItemsOfItsWindow) {
  ProjektInfo* vip = Arrangement("track-type", 2, 44100, 441000);
  (void)ShowWhole(vip, 600, 400);
  vip->pi_CurrentTrack = 1;
  const UINT arrangementItems[] = {34405, 33748, 33750, 33751};
  const UINT mixerItems[] = {34407};  // 34408 goes with the commands this program leaves out
  struct Case {
    const char* what;
    int windowKind;
    bool arrangement;
  };
  const Case cases[] = {{"arrangement", kTrackTypeInArrangement, true},
                        {"kind 7", 7, true},
                        {"mixer", kTrackTypeInMixer, false},
                        {"another kind", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPopupCommandKind(3, 0);
    std::vector<UINT> ids;
    const std::vector<ShownItem> items =
        Shown([&] { (void)ShowTrackTypePopup(vip, TPM_RIGHTBUTTON, nullptr, c.windowKind); });
    ASSERT_FALSE(items.empty());
    for (const ShownItem& item : items) ids.push_back(item.id);
    const auto holds = [&](UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (UINT id : arrangementItems) EXPECT_EQ(holds(id), c.arrangement) << id;
    for (UINT id : mixerItems) EXPECT_EQ(holds(id), !c.arrangement) << id;
    EXPECT_EQ(items.front().state & MF_SEPARATOR, 0u) << "no separator opens the menu";
    EXPECT_EQ(items.back().state & MF_SEPARATOR, 0u) << "none closes it";
    EXPECT_EQ(PopupCommandKind(), 38);
    EXPECT_EQ(PopupCommandArgument(), 1);
  }
}

// The master's output menu lists every output device and checks the one
// the master plays through, the last one too.
TEST_F(LaneMenusTest, TheMasterOutputMenuChecksTheMastersDeviceAmongAll) {
  ProjektInfo* vip = Arrangement("master-menu", 2, 44100, 441000);
  (void)ShowWhole(vip, 600, 400);
  audio::WaveDeviceList list;
  for (int i = 0; i < 3; ++i) list.outputs.push_back(audio::MakeNullOutput());
  list.inputs.push_back(audio::MakeNullInput());
  audio::SetWaveDevices(std::move(list));
  const int kept = GetTransportSettings().outputDevice;
  for (int current = 0; current < 3; ++current) {
    SCOPED_TRACE(current);
    GetTransportSettings().outputDevice = current;
    const std::vector<ShownItem> items =
        Shown([&] { (void)TrackMasterOutputPopup(vip, TPM_RIGHTBUTTON, POINT{200, 200}, nullptr); });
    std::vector<UINT> checked, devices;
    for (const ShownItem& item : items) {
      if (item.id < 34000 || item.id >= 34000 + 3) continue;
      devices.push_back(item.id);
      if ((item.state & MF_CHECKED) != 0) checked.push_back(item.id);
    }
    EXPECT_EQ(devices, (std::vector<UINT>{34000, 34001, 34002}));
    EXPECT_EQ(checked, std::vector<UINT>{34000 + static_cast<UINT>(current)});
  }
  GetTransportSettings().outputDevice = kept;
}

}  // namespace
}  // namespace rx
