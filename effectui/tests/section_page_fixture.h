/*
 * Two tables of control names and rectangles drive everything here: SectionText turns them into
 * the skin's ini sections and MakePictures paints the same rectangles, so the description and the
 * pictures can't drift apart. SetUp writes the skin and paints the pictures before a test body
 * runs. The test then asks for the page, points it at the control areas it has made, and sends
 * commands or mouse input. The page offers these messages to its areas and keeps the commands that
 * none of them claims, so a test can check both outcomes.
 */
#pragma once
// A stand-in for the effect section window in the tests of its transport,
// object section, plug-in strips and help texts: a popup that owns the
// control areas, hands them its commands, fader messages and timers as
// the page does, and a skin description with a rectangle for every
// control over three section pictures (off, on, highlight) in which each
// control's rectangle has its own shade, so a screenshot shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "effectui/rack/insert_slot_strips.h"
#include "effectui/rack/object_section_controls.h"
#include "effectui/rack/page_help_texts.h"
#include "effectui/services/rack_transport.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/winapi.h"
#include "guikit/dib/dib.h"

namespace rx::sectiontest {

// The right and bottom edges are exclusive when painted. An entry whose left and top are both 0
// gives a thumb's size, not a place on the page.
struct SkinKey {
  const char* key;
  RECT r;
};

// The project page's controls.
inline const std::vector<SkinKey>& ProjectKeys() {
  static const std::vector<SkinKey> keys = {
      {"TransportPlayBtn", {10, 10, 40, 34}},        {"TransportPlayLoopBtn", {44, 10, 74, 34}},
      {"TransportRecBtn", {78, 10, 108, 34}},        {"TransportStopBtn", {112, 10, 142, 34}},
      {"TransportRewindBtn", {146, 10, 176, 34}},    {"TransportFbwdBtn", {180, 10, 210, 34}},
      {"TransportFfwdBtn", {214, 10, 244, 34}},      {"TransportPosition", {252, 10, 340, 34}},
      {"AnalyzerBtn", {350, 10, 380, 34}},           {"VideoWindowBtn", {384, 10, 414, 34}},
      {"VoiceOverBtn", {418, 10, 448, 34}},          {"CPUUsageTxt", {456, 10, 530, 34}},
      {"ScrubFader", {10, 44, 260, 64}},             {"ScrubThumb", {0, 0, 10, 20}},
      {"TransportPositionFader", {10, 72, 260, 92}}, {"TransportPositionThumb", {0, 0, 10, 20}},
      {"CDMeterPresetsBtn", {270, 44, 400, 64}},     {"CDMeter", {270, 72, 510, 84}},
      {"CDDurationTxt", {410, 44, 510, 64}},         {"VolFader", {560, 10, 580, 303}},
      {"VolThumb", {0, 0, 20, 20}},                  {"VolLeftMeter", {590, 10, 600, 342}},
      {"VolRightMeter", {604, 10, 614, 342}},        {"VolTxt", {620, 10, 680, 30}},
      {"VolNormaliseBtn", {620, 40, 680, 60}},       {"DirectXOnOffBtn", {10, 110, 40, 130}},
      {"DirectXPresetsBtn", {44, 110, 200, 130}},    {"DirectXEditBtn", {204, 110, 234, 130}},
      {"DirectX2OnOffBtn", {10, 136, 40, 156}},      {"DirectX2PresetsBtn", {44, 136, 200, 156}},
      {"DirectX2EditBtn", {204, 136, 234, 156}},
  };
  return keys;
}

// The object page's own controls (besides the volume group and strips).
inline const std::vector<SkinKey>& ObjectKeys() {
  // Some names also stand in the project table. They don't clash, because each table is written
  // under its own section heading.
  static const std::vector<SkinKey> keys = {
      {"FXSectionDescriptionTxt", {10, 10, 300, 30}}, {"CancelBtn", {310, 10, 360, 30}},
      {"HelpBtn", {364, 10, 384, 30}},                {"ResetBtn", {388, 10, 438, 30}},
      {"OkBtn", {442, 10, 482, 30}},                  {"CloseBtn", {486, 10, 506, 30}},
      {"NextBtn", {10, 40, 40, 60}},                  {"PreviousBtn", {44, 40, 74, 60}},
      {"ObjectPlay", {78, 40, 108, 60}},              {"ResampleOnOffBtn", {10, 70, 40, 90}},
      {"ResampleFader", {44, 70, 294, 90}},           {"EffectThumb", {0, 0, 10, 20}},
      {"ResamplePresetsBtn", {298, 70, 420, 90}},     {"ResampleEditBtn", {424, 70, 454, 90}},
      {"VolFader", {560, 10, 580, 303}},              {"VolThumb", {0, 0, 20, 20}},
      {"VolLeftMeter", {590, 10, 600, 342}},          {"VolTxt", {620, 10, 680, 30}},
      {"VolNormaliseBtn", {620, 40, 680, 60}},        {"DirectXOnOffBtn", {10, 110, 40, 130}},
      {"DirectXPresetsBtn", {44, 110, 200, 130}},     {"DirectXEditBtn", {204, 110, 234, 130}},
      {"DirectX2OnOffBtn", {10, 136, 40, 156}},       {"DirectX2PresetsBtn", {44, 136, 200, 156}},
      {"DirectX2EditBtn", {204, 136, 234, 156}},
  };
  return keys;
}

// Writes one "name=left,top,right,bottom" line per key, so ScrubThumb becomes
// "ScrubThumb=0,0,10,20". Names in leaveOut get no line at all, which lets a test describe a skin
// that lacks those controls.
inline std::string SectionText(const char* section, const std::vector<SkinKey>& keys,
                               const std::vector<const char*>& leaveOut = {}) {
  std::string s = std::string("[") + section + "]\r\n";
  for (const SkinKey& k : keys) {
    bool skip = false;
    // The std::string makes this a comparison of text; two char pointers would be compared by
    // address.
    for (const char* l : leaveOut) skip = skip || std::string(l) == k.key;
    if (skip) continue;
    s += std::string(k.key) + "=" + std::to_string(k.r.left) + "," + std::to_string(k.r.top) + "," +
         std::to_string(k.r.right) + "," + std::to_string(k.r.bottom) + "\r\n";
  }
  return s;
}

// Expects a picture with 3 bytes per pixel. The rectangle is clipped to the picture, so one that
// reaches over the edge writes nothing outside the buffer.
inline void Fill(CDIB* p, const RECT& r, COLORREF c) {
  for (int y = std::max<int>(0, r.top); y < std::min<int>(p->GetHeight(), r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(p->GetWidth(), r.right); ++x) {
      // Rows are stored bottom up: in a picture 350 high, y = 10 lies in stored row 339. The bytes
      // of a pixel run blue, green, red.
      uint8_t* q = p->Bits() + size_t(p->GetHeight() - 1 - y) * size_t(p->GetStride()) + size_t(x) * 3;
      q[0] = GetBValue(c), q[1] = GetGValue(c), q[2] = GetRValue(c);
    }
}

// Must stay larger than the rectangles in both tables, which reach to 680 across and 342 down, or
// their edges are clipped away.
inline constexpr int kPageWidth = 700, kPageHeight = 350;

// The page: it routes its messages to the areas the test made.
class TestPage : public CWnd {
 public:
  // The page doesn't own the three areas. A null one is skipped; one that is set must stay valid
  // for as long as messages can reach the page.
  AudioFXTransportArea* transport = nullptr;
  ObjectSectionControls* object = nullptr;
  PluginStripControls* strips = nullptr;
  // Control id and notification code of each unclaimed command, in order of arrival.
  std::vector<std::pair<int, UINT>> unhandled;
  CDIB* background = nullptr;
  bool objectPage = false;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // The first area to return true ends the search, so a command claimed by the transport
        // never reaches the object section or the strips.
        if (transport && transport->OnCommand(id, code)) return 0;
        if (object && object->OnCommand(id, code)) return 0;
        if (strips && strips->OnCommand(id, code)) return 0;
        unhandled.emplace_back(id, code);
        return 0;
      }
      case WM_JNFADER_HCHANGED:
      case WM_JNFADER_VCHANGED:
        if (transport && transport->OnFaderMoved(int(wParam), int(lParam))) return 0;
        if (object && object->OnFaderMoved(int(wParam), int(lParam))) return 0;
        // An unclaimed fader message is dropped without a record, unlike a command.
        return 0;
      case WM_LBUTTONUP:
        if (transport) transport->OnLeftButtonUp();
        // Breaks instead of returning, so the base class still handles the button release.
        break;
      case WM_SKINCTRL_MOUSEMOVE:
        NoteControlUnderMouse(int(wParam), objectPage);
        return 0;
      case WM_MOUSEMOVE:
        ClearControlUnderMouse();
        break;
      case WM_TIMER:
        if (object && object->OnTimer(UINT(wParam))) return 0;
        break;
      case WM_MEASUREITEM:
      case WM_DRAWITEM:
        // TRUE is the reply Windows expects once an owner-draw message has been processed.
        if (object && object->OnMenuItemMessage(msg, lParam)) return TRUE;
        break;
      case WM_PAINT:
        if (background) {
          PAINTSTRUCT ps{};
          HDC dc = BeginPaint(m_hWnd, &ps);
          CDC c;
          c.Attach(dc);
          background->Draw(&c, 0, 0);
          // The handle is taken back from the wrapper first, because EndPaint is what must release
          // a DC that came from BeginPaint.
          c.Detach();
          EndPaint(m_hWnd, &ps);
          return 0;
        }
        break;
      default:
        break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// Window test on the project model: a system base, the window layer, a
// skin folder with the two sections, and the pictures.
class SectionPageTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    ResetAudioFXTransportHooks();
    GetSeekRepeatState() = SeekRepeatState{};
    // Has to be read before WriteSkin, which switches the skin folder; TearDown puts this value
    // back.
    skinFolderFound_ = GetBitmapsFolder();
    WriteSkin({});
    MakePictures();
  }
  void TearDown() override {
    // The page goes first, while the pictures it paints from still exist. The remaining windows
    // and queued messages are then cleared before the hooks and the plug-in host are reset.
    page_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ResetAudioFXTransportHooks();
    GetPluginSlotHost() = PluginSlotHost{};
    // The skin folder as found: a later test of this binary opens pages
    // from the program's own pictures.
    SetSkinFolder(skinFolderFound_);
    ProjectTest::TearDown();
  }
  std::string skinFolderFound_;
  void WriteSkin(const std::vector<const char*>& leaveOut) {
    // A name in leaveOut disappears from both sections, so leaving out VolFader removes it from
    // the project and the object page alike. Each call replaces the description as a whole.
    folder_.Write("Surface.ini", SectionText("fxsection", ProjectKeys(), leaveOut) +
                                     SectionText("objectfxsection", ObjectKeys(), leaveOut));
    SetSkinFolder(folder_.Path(""));
  }
  void MakePictures() {
    for (CDIB* p : {&off_, &on_, &hi_}) ASSERT_TRUE(p->Create(kPageWidth, kPageHeight, 3));
    Fill(&off_, RECT{0, 0, kPageWidth, kPageHeight}, RGB(32, 40, 56));
    Fill(&on_, RECT{0, 0, kPageWidth, kPageHeight}, RGB(32, 40, 56));
    Fill(&hi_, RECT{0, 0, kPageWidth, kPageHeight}, RGB(40, 50, 70));
    int shade = 0;
    // Both tables are painted into the same pictures, the object page last, so its colours win
    // where rectangles overlap, as OkBtn does over part of CPUUsageTxt.
    for (const auto* keys : {&ProjectKeys(), &ObjectKeys()})
      for (const SkinKey& k : *keys) {
        if (k.r.left == 0 && k.r.top == 0) continue;  // thumb sizes
        // Steps of 37 modulo 80 run 37, 74, 31 and so on, and repeat only after 80 rectangles,
        // more than the tables hold. The first control is therefore RGB(127, 137, 157) in the off
        // picture. A shade is at most 79, which keeps every colour sum below 256.
        shade = (shade + 37) % 80;
        Fill(&off_, k.r, RGB(90 + shade, 100 + shade, 120 + shade));
        Fill(&on_, k.r, RGB(240, 150 + shade, 40));
        Fill(&hi_, k.r, RGB(130 + shade, 150 + shade, 180));
      }
  }
  // A page window of the picture's size at the origin.
  TestPage* Page() {
    // The window is made on the first call and shared by later ones in the same test.
    if (!page_) {
      page_ = std::make_unique<TestPage>();
      // Set before CreateEx, since the window is created visible and may be painted at once.
      page_->background = &off_;
      // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
      // returns a value.
      EXPECT_TRUE(page_->CreateEx(0, nullptr, "Audio FX", WS_POPUP | WS_VISIBLE, 0, 0, kPageWidth, kPageHeight,
                                  nullptr, nullptr));
    }
    return page_.get();
  }
  static void Command(CWnd* page, int id, UINT code = BN_CLICKED) {
    // SendMessage returns only after the page has handled the command, so a test can check the
    // result on the next line.
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), 0);
  }
  // The point is in the window's own client coordinates: a control 30 by 24 gives (15, 12).
  static POINT CentreOf(CWnd& w) {
    RECT r{};
    w.GetClientRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A developer's look: with RX_UI_SNAPSHOT_DIR the page is written as a
  // picture; with RX_SECTION_HOLD_MS it stays on the screen that long
  // (real time) for a screen grab.
  void Look(const char* name) {
    ui::testing::SaveSnapshot(ui::testing::Snapshot(Page()->GetSafeHwnd()), name);
    rx::recordedpicture::ExpectRecordedImage(ui::testing::Snapshot(Page()->GetSafeHwnd()), "effectui/tests", name);
    if (const char* hold = std::getenv("RX_SECTION_HOLD_MS")) {
      const long ms = std::strtol(hold, nullptr, 10);
      // Messages are pumped every 20 ms so the window stays alive while held. Text that isn't a
      // number reads as 0 and gives no hold.
      for (long waited = 0; waited < ms; waited += 20) {
        ui::testing::Pump();
        ::usleep(20000);
      }
    }
  }

  guikit_test::TempFolder folder_;
  // Declared before page_, so they are destroyed after it; the page keeps a plain pointer to off_.
  CDIB off_, on_, hi_;
  std::unique_ptr<TestPage> page_;
};

}  // namespace rx::sectiontest
