// The media link dialog: what it shows for the project's link, the file
// kinds it accepts, the work-flow question of slow video kinds, the 64-bit
// offset, OK without changes leaving the project unchanged, and a newly
// linked video shown whole in the project's first pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/time_units.h"
#include "engine/project/undo.h"
#include "engine/services/settings_flags.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "shell/settings/ini_access.h"
#include "shell/view/section.h"
#include "shell/tests/video_test_files.h"
#include "shell/video/media_link_dialog.h"
#include "shell/video/video_sound_load.h"
#include "shell/video/video_link.h"
#include "shell/video/video_window.h"

namespace rx {
namespace {

using videotest::TestVideo;
std::string Made(const std::string& name, const std::string& args) { return TestVideo(name, args); }

std::string Avi() { return Made("dialog_clip.avi", "-f lavfi -i testsrc=size=320x240:rate=25:duration=2"); }
std::string Wmv() {
  return Made("dialog_clip.wmv", "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v wmv2");
}

class MediaLinkDialogTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The program registers the standard controls at start.
    RegisterStandardControls();
    InstallVideoWindow();
    flags6_ = GetSettingsFlags(6);
    flags7_ = GetSettingsFlags(7);
    SetSettingsFlagBits(7, 0x20, false);
    p_ = std::make_unique<ProjektInfo>();
    std::memset(static_cast<void*>(p_.get()), 0, sizeof(ProjektInfo));
    p_->pi_Kind = kProjektVirtual;
    p_->pi_Rate = 44100;
    p_->pi_Length = 44100 * 10;
    p_->pi_SpeedFactor = 1.0;
  }
  void TearDown() override {
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
    ForgetVideoProject(p_.get());
    SetSettingsFlags(6, flags6_);
    SetSettingsFlags(7, flags7_);
    WindowTest::TearDown();
  }
  static CMidiLink* Dialog(HWND h) { return dynamic_cast<CMidiLink*>(CWnd::FromHandlePermanent(h)); }
  std::unique_ptr<ProjektInfo> p_;
  uint32_t flags6_ = 0, flags7_ = 0;
};

TEST_F(MediaLinkDialogTest, WhatTheDialogShows) {
  struct Case {
    std::string path;
    std::string shown;
    bool videoOptions;
  } cases[] = {
      {"/some/folder/", "", false},       // a folder names no file
      {Avi(), Avi(), true},
      {Made("dialog_tune.mid", "-f lavfi -i sine=duration=0.1 -f wav"), "", false},
  };
  // The MIDI file: any bytes under the sequencer's extension.
  cases[2].shown = cases[2].path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", c.path.c_str());
    std::string shown;
    bool strip = false;
    std::vector<int> enabled;  // of the video options
    OnModalLoop([&](HWND h) {
      shown = GetDlgItemString(h, 123);
      strip = ::IsWindowEnabled(::GetDlgItem(h, 191)) != FALSE;
      for (int id : {192, 194, 195, 191, 185, 190, 4053})
        if (::IsWindowEnabled(::GetDlgItem(h, id))) enabled.push_back(id);
      ::EndDialog(h, IDCANCEL);
    });
    EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDCANCEL);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(strip, c.videoOptions);
    if (!c.videoOptions) {
      EXPECT_EQ(enabled, std::vector<int>{}) << "every video option off";
    } else {
      // A video shows its strip and frames, and may keep them stored.
      for (int id : {195, 191, 4053}) EXPECT_NE(std::find(enabled.begin(), enabled.end(), id), enabled.end()) << id;
    }
  }
}

TEST_F(MediaLinkDialogTest, SlowVideoKindsAskFirstAndCancelLeavesTheLinkRemoved) {
  std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", Avi().c_str());
  p_->pi_LinkFlags = kLinkActive;
  int questions = 0;
  OnModalLoop([&](HWND h) {
    if (CMidiLink* d = Dialog(h)) {
      d->SetLinkFile(Wmv());
      ::EndDialog(h, IDCANCEL);
    } else {
      ++questions;  // the work-flow question: Cancel
      ::EndDialog(h, IDCANCEL);
    }
  });
  (void)RunMediaLinkDialog(p_.get());
  EXPECT_EQ(questions, 1);
  EXPECT_STREQ(p_->pi_MediaPath, "");
  EXPECT_EQ(p_->pi_LinkFlags & kLinkActive, 0u);
}

TEST_F(MediaLinkDialogTest, OkKeepsA64BitOffsetAndOpensTheVideo) {
  p_->pi_RangeInfo.ri_Left = p_->pi_RangeInfo.ri_Right = 0;
  OnModalLoop([&](HWND h) {
    ::SetDlgItemText(h, 123, Avi().c_str());
    ::SetDlgItemText(h, 101, "8589934597");  // 2^33 + 5 samples
    ::SetDlgItemText(h, 188, "2");
    ::CheckDlgButton(h, 191, BST_CHECKED);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDOK);
  EXPECT_STREQ(p_->pi_MediaPath, Avi().c_str());
  EXPECT_EQ(p_->pi_SmpteOffset, (int64_t{1} << 33) + 5);
  EXPECT_EQ(p_->pi_SpeedFactor, 2.0);
  EXPECT_NE(p_->pi_LinkFlags & kLinkActive, 0u);
  EXPECT_NE(p_->pi_LinkFlags & kLinkInternal, 0u);
  EXPECT_NE(p_->pi_LinkFlags & kLinkShowStrip, 0u);
  EXPECT_NE(p_->pi_LinkFlags & kLinkOpen, 0u);
  EXPECT_EQ(VideoEnginesOf(p_.get())->engineText, kEngineAvi);
  EXPECT_TRUE(CVideoWindow::Instance().Exists());
  EXPECT_EQ(p_->pi_ChangeCount, 1);
}

TEST_F(MediaLinkDialogTest, TheOffsetIsShownAndTypedInTheProjectsTimeUnit) {
  struct Case {
    const char* what;
    int unit;
    int64_t offset;
    const char* typed;  // null: OK on what is shown
    const char* shown;
    int64_t want;
  } cases[] = {
      {"samples", kUnitSamples, 44100, nullptr, "44100", 44100},
      {"milliseconds", kUnitMilliseconds, 44100, "2000", "1000", 88200},
      {"a shown rounding changes nothing", kUnitMilliseconds, 44101, nullptr, "1000", 44101},
      {"before the video's start", kUnitSamples, -500, nullptr, "-500", -500},
      {"typed before the start", kUnitMilliseconds, 0, "-1500", "0", -66150},
      {"no position keeps the offset", kUnitSamples, 700, "soon", "700", 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p_->pi_TimeUnit = c.unit;
    p_->pi_SmpteOffset = c.offset;
    std::string shown;
    OnModalLoop([&](HWND h) {
      shown = GetDlgItemString(h, 101);
      if (c.typed != nullptr) ::SetDlgItemText(h, 101, c.typed);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDOK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(p_->pi_SmpteOffset, c.want);
  }
}

TEST_F(MediaLinkDialogTest, OkWithoutChangesChangesNothing) {
  const int before = p_->pi_ChangeCount;
  OnModalLoop([&](HWND h) { ::SendMessage(h, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDOK);
  EXPECT_EQ(p_->pi_ChangeCount, before);
  EXPECT_FALSE(CVideoWindow::Instance().Exists());
}

// Each control the dialog's description names stands under its id with
// its text; "Cancelling link" removes the link at once: the file name
// goes, "Play always" is cleared and disabled, and the link's active,
// strip and frames flags go with it.
TEST_F(MediaLinkDialogTest, EachControlHasItsIdAndTextAndCancellingLinkRemovesTheLink) {
  const struct Control {
    int id;
    const char* text;
  } controls[] = {
      {154, "?"},
      {184, "Play always"},
      {187, "Load each time"},
      {291, "Synchronous with Audio"},
      {190, "Video in Main Window"},
      {185, "Playing Video without Sound"},
      {191, "Showing Video track in VIP"},
      {195, "Showing current Video Frames"},
      {192, "Obtaining Audio from Video..."},
      {193, "Replacing Audio in orig. Video"},
      {194, "Creating Video/Audio Copy"},
      {113, "Cancelling link"},
      {189, "Preview"},
  };
  std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", Avi().c_str());
  p_->pi_LinkFlags = kLinkActive | kLinkShowStrip | kLinkShowFrames;
  p_->pi_SpeedFactor = 1.25;
  const std::string info = BuildVideoInfoText(p_.get());
  ASSERT_FALSE(info.empty());
  std::vector<std::string> texts;
  std::string fileAfter = "(not read)", factor = "(not read)", infoBefore = "(not read)", infoAfter = "(not read)";
  bool playAlwaysEnabled = true, playAlwaysChecked = true;
  OnModalLoop([&](HWND h) {
    for (const Control& c : controls) texts.push_back(::GetDlgItem(h, c.id) != nullptr ? GetDlgItemString(h, c.id) : "(none)");
    factor = GetDlgItemString(h, 188);
    infoBefore = GetDlgItemString(h, 102);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(113, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, 113)));
    fileAfter = GetDlgItemString(h, 123);
    infoAfter = GetDlgItemString(h, 102);
    playAlwaysEnabled = ::IsWindowEnabled(::GetDlgItem(h, 184)) != FALSE;
    playAlwaysChecked = ::IsDlgButtonChecked(h, 184) == BST_CHECKED;
    ::EndDialog(h, IDCANCEL);
  });
  EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDCANCEL);
  ASSERT_EQ(texts.size(), std::size(controls));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], controls[i].text) << controls[i].id;
  EXPECT_EQ(factor, "1.25");
  // The information on the linked file, and none once the link is gone.
  EXPECT_EQ(infoBefore, info);
  EXPECT_EQ(infoAfter, "");
  EXPECT_EQ(fileAfter, "");
  EXPECT_FALSE(playAlwaysEnabled);
  EXPECT_FALSE(playAlwaysChecked);
  EXPECT_EQ(p_->pi_MediaPath[0], '\0');
  EXPECT_EQ(p_->pi_LinkFlags & (kLinkActive | kLinkShowStrip | kLinkShowFrames), 0u);
}

// The settings words the dialog shows and stores, kept for each test.
class ScopedSettingsWords {
 public:
  ScopedSettingsWords() {
    for (int n : {4, 6, 7, 8}) kept_.emplace_back(n, GetSettingsFlags(n));
  }
  ~ScopedSettingsWords() {
    for (const auto& [n, word] : kept_) SetSettingsFlags(n, word);
  }

 private:
  std::vector<std::pair<int, uint32_t>> kept_;
};

// Every check box the dialog starts with, each from its own link flag or
// settings bit (4864 shows the bit inverted): one bit at a time, the one
// box checked and every other clear. Without a file "Play always" is
// cleared with the empty file name.
TEST_F(MediaLinkDialogTest, EachCheckBoxStartsFromItsOwnFlag) {
  ScopedSettingsWords words;
  const int boxes[] = {184, 187, 190, 185, 191, 195, 291, 4053, 3932, 4627, 107, 4864};
  struct Case {
    const char* what;
    uint32_t link;
    int settingsWord;  // 0: none
    uint32_t settingsBit;
    int checked;  // 0: none
    bool file = false;  // a linked file (a sequence: no video boxes)
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, 0},
      {"play always", 0x1, 0, 0, 184, true},
      {"play always without a file", 0x1, 0, 0, 0},
      {"load each time", 0x2, 0, 0, 187},
      {"in the main window", 0x8, 0, 0, 190},
      {"without sound", 0x10, 0, 0, 185},
      {"the strip", 0x20, 0, 0, 191},
      {"the frames", 0x40, 0, 0, 195},
      {"synchronous", 0x100, 0, 0, 291},
      {"stored", 0x2000, 0, 0, 4053},
      {"prioritised", 0, 4, 0x10000, 3932},
      {"overlay", 0, 7, 0x20, 4627},
      {"option 1", 0, 8, 0x10, 107},
  };
  const std::string midi = Made("dialog_tune.mid", "-f lavfi -i sine=duration=0.1 -f wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlagBits(4, 0x10000, false);
    SetSettingsFlagBits(7, 0x20, false);
    SetSettingsFlagBits(8, 0x10, false);
    SetSettingsFlagBits(8, 0x100, true);  // 4864 clear
    if (c.settingsWord != 0) SetSettingsFlagBits(c.settingsWord, c.settingsBit, true);
    p_->pi_LinkFlags = c.link;
    std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", c.file ? midi.c_str() : "");
    std::vector<int> shown;
    OnModalLoop([&](HWND h) {
      for (int id : boxes)
        if (::IsDlgButtonChecked(h, id) == BST_CHECKED) shown.push_back(id);
      ::EndDialog(h, IDCANCEL);
    });
    EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDCANCEL);
    EXPECT_EQ(shown, c.checked == 0 ? std::vector<int>{} : std::vector<int>{c.checked});
  }
  // Option 2 is the one shown inverted: checked while its bit is clear.
  SetSettingsFlagBits(8, 0x100, false);
  p_->pi_LinkFlags = 0;
  p_->pi_MediaPath[0] = 0;
  bool inverted = false;
  OnModalLoop([&](HWND h) {
    inverted = ::IsDlgButtonChecked(h, 4864) == BST_CHECKED;
    ::EndDialog(h, IDCANCEL);
  });
  (void)RunMediaLinkDialog(p_.get());
  EXPECT_TRUE(inverted);
}

// The boxes that act at once set and clear their own bit alone, before the
// dialog closes (Cancel keeps what they did); the others wait for OK.
TEST_F(MediaLinkDialogTest, TheBoxesThatActAtOnceSwitchOnlyTheirOwnBit) {
  ScopedSettingsWords words;
  struct Case {
    int id;
    uint32_t link;  // the link flag it switches, or 0 for the settings bit below
    int word;
    uint32_t bit;
  };
  const Case cases[] = {{184, 0x1, 0, 0}, {187, 0x2, 0, 0}, {185, 0x10, 0, 0}, {190, 0x8, 0, 0},
                        {107, 0, 8, 0x10}, {291, 0, 0, 0},   {3932, 0, 0, 0},  {191, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetSettingsFlagBits(4, 0x10000, false);
    SetSettingsFlagBits(8, 0x10, false);
    p_->pi_LinkFlags = 0x200;  // a bit no box shows stays
    const uint32_t settings4 = GetSettingsFlags(4), settings8 = GetSettingsFlags(8);
    uint32_t linkOn = 0, linkOff = 0, wordOn = 0, wordOff = 0;
    OnModalLoop([&](HWND h) {
      const auto click = [&](bool on) {
        ::CheckDlgButton(h, c.id, on ? BST_CHECKED : BST_UNCHECKED);
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, c.id)));
      };
      click(true);
      linkOn = p_->pi_LinkFlags;
      wordOn = c.word != 0 ? GetSettingsFlags(c.word) : 0;
      click(false);
      linkOff = p_->pi_LinkFlags;
      wordOff = c.word != 0 ? GetSettingsFlags(c.word) : 0;
      click(true);
      ::EndDialog(h, IDCANCEL);
    });
    EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDCANCEL);
    EXPECT_EQ(linkOn, 0x200u | c.link);
    EXPECT_EQ(linkOff, 0x200u);
    EXPECT_EQ(p_->pi_LinkFlags, 0x200u | c.link) << "Cancel keeps what a box did";
    if (c.word != 0) {
      const uint32_t before = c.word == 8 ? settings8 : settings4;
      EXPECT_EQ(wordOn, before | c.bit);
      EXPECT_EQ(wordOff, before & ~c.bit);
    }
    EXPECT_EQ(GetSettingsFlags(4), settings4) << "prioritising waits for OK";
  }
}

// OK stores the boxes that wait for it, each into its own bit, both ways:
// synchronous into the link, prioritising, the overlay and the two options
// into the settings; the stored-link bit goes.
TEST_F(MediaLinkDialogTest, OkStoresEachWaitingBoxIntoItsOwnBit) {
  ScopedSettingsWords words;
  struct Case {
    int id;
    bool on;
    uint32_t link;  // the link bit it sets, or 0
    int word;
    uint32_t bit;
    bool inverted;
  };
  const Case cases[] = {
      {291, true, 0x100, 0, 0, false},    {291, false, 0x100, 0, 0, false},  {3932, true, 0, 4, 0x10000, false},
      {3932, false, 0, 4, 0x10000, false}, {4627, true, 0, 7, 0x20, false},  {4627, false, 0, 7, 0x20, false},
      {107, true, 0, 8, 0x10, false},     {107, false, 0, 8, 0x10, false},   {4864, true, 0, 8, 0x100, true},
      {4864, false, 0, 8, 0x100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.on ? " on" : " off"));
    // Every bit the other way round at the start.
    SetSettingsFlagBits(4, 0x10000, !c.on);
    SetSettingsFlagBits(7, 0x20, !c.on);
    SetSettingsFlagBits(8, 0x10, !c.on);
    SetSettingsFlagBits(8, 0x100, c.on);
    p_->pi_LinkFlags = (c.on ? 0u : 0x100u) | 0x2000u;
    const uint32_t before[] = {0, 0, 0, 0, GetSettingsFlags(4), 0, 0, GetSettingsFlags(7), GetSettingsFlags(8)};
    OnModalLoop([&](HWND h) {
      ::CheckDlgButton(h, c.id, c.on ? BST_CHECKED : BST_UNCHECKED);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMediaLinkDialog(p_.get()), IDOK);
    EXPECT_EQ(p_->pi_LinkFlags & 0x2000u, 0u);
    if (c.link != 0) {
      EXPECT_EQ((p_->pi_LinkFlags & c.link) != 0, c.on);
    } else {
      EXPECT_EQ((p_->pi_LinkFlags & 0x100u) != 0, !c.on) << "synchronous stays as shown";
      const bool set = c.inverted ? !c.on : c.on;
      EXPECT_EQ(GetSettingsFlags(c.word), set ? (before[c.word] | c.bit) : (before[c.word] & ~c.bit));
    }
  }
}

// The information text ends with the linked file's size in KB below 2 MB,
// in MB below 2 GB, else in GB, one decimal below 10 and none above.
TEST_F(MediaLinkDialogTest, TheInformationTextGivesTheFileSizeInItsUnit) {
  struct Case {
    int64_t bytes;
    const char* shown;
  };
  const Case cases[] = {
      {1023, "1.0 KB"},       {10239, "10.0 KB"},     {10240, "10 KB"},        {2097151, "2048 KB"},
      {2097152, "2.0 MB"},    {10485759, "10.0 MB"},  {2147483647, "2048 MB"}, {2147483648, "2.0 GB"},
      {0, "0.0 KB"},
  };
  const std::string path = videotest::TestVideoFolder() + "/sized.bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc);
    }
    std::filesystem::resize_file(path, static_cast<uintmax_t>(c.bytes));  // sparse: no room taken
    std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", path.c_str());
    EXPECT_EQ(BuildVideoInfoText(p_.get()), std::string("Filesize: ") + c.shown);
  }
  std::remove(path.c_str());
  p_->pi_MediaPath[0] = 0;
}

// With the video open the information text tells how the monitor shows
// it, by the overlay bit of word 7 alone (no monitor open yet), and its
// rate and size.
TEST_F(MediaLinkDialogTest, TheInformationTextTellsTheDisplayByTheOverlayOption) {
  const std::string clip = Avi();
  std::snprintf(p_->pi_MediaPath, sizeof p_->pi_MediaPath, "%s", clip.c_str());
  p_->pi_LinkFlags = kLinkActive | kLinkInternal | kLinkVideoWindow;
  ASSERT_EQ(OpenProjectVideo(clip, p_.get()), 0);
  p_->pi_LinkFlags |= kLinkOpen;
  const uint32_t flags8 = GetSettingsFlags(8);
  const struct {
    bool word7, word8;
    const char* display;
  } cases[] = {{true, false, "Display: Video Overlay\r\n"}, {false, true, "Display: Frame Blitting\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    SetSettingsFlagBits(7, 0x20, c.word7);
    SetSettingsFlagBits(8, 0x20, c.word8);
    ASSERT_FALSE(CVideoWindow::Instance().Exists());
    const std::string text = BuildVideoInfoText(p_.get());
    EXPECT_NE(text.find(c.display), std::string::npos) << text;
    EXPECT_NE(text.find("Framerate: 25.00 fps \r\nVideosize: 320 x 240 \r\n"), std::string::npos) << text;
  }
  SetSettingsFlags(8, flags8);
  CloseProjectVideo(p_.get());
}

// Real projects with tracks and panes, for what OK does to their view.
class MediaLinkSpanTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    RegisterStandardControls();
    InstallVideoWindow();
  }
  void TearDown() override {
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ProjectTest::TearDown();
  }
  // Links `path` through the dialog's file name edit and OK.
  void LinkByOk(ProjektInfo* p, const std::string& path) {
    ui::testing::ModalGuard guard([&](HWND h) {
      ::SetDlgItemText(h, 123, path.c_str());
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMediaLinkDialog(p), IDOK);
    EXPECT_EQ(guard.watchdogFired(), 0);
    ForgetVideoProject(p);
  }
};

TEST_F(MediaLinkSpanTest, ANewlyLinkedVideoShowsWholeInTheFirstPane) {
  // The 2 s test clip; the offset in the project's samples.
  struct Case {
    const char* what;
    bool arrangement;
    int rate;
    int64_t length;
    int64_t offset;
    double factor;
    int64_t wantLast, wantLength;
  } cases[] = {
      {"arrangement grows to the video", true, 44100, 1000, 0, 1.0, 88200, 88200},
      {"at 48 kHz the video's 2 s", true, 48000, 1000, 0, 1.0, 96000, 96000},
      {"offset 1 s, factor 2", true, 44100, 1000, 44100, 2.0, 22050, 22050},
      {"a longer arrangement keeps its length", true, 44100, 500000, 0, 1.0, 88200, 500000},
      {"a shorter wave keeps its length", false, 44100, 44100, 0, 1.0, 44100, 44100},
      {"a longer wave shows the video's span", false, 44100, 200000, 0, 1.0, 88200, 200000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "span" + std::to_string(n++);
    ProjektInfo* p =
        c.arrangement ? Arrangement(name.c_str(), 2, c.rate, c.length) : Wave(name.c_str(), c.length, c.rate);
    ASSERT_NE(p, nullptr);
    p->pi_SmpteOffset = c.offset;
    p->pi_SpeedFactor = c.factor;
    LinkByOk(p, Avi());
    ViewMapping* m = GetMasterMapping(p, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vm_First, 0);
    EXPECT_EQ(m->vm_Last, c.wantLast);
    EXPECT_EQ(p->pi_Length, c.wantLength);
  }
}

TEST_F(MediaLinkSpanTest, OkOnTheLinkedVideoLeavesTheViewAlone) {
  ProjektInfo* p = Arrangement("kept", 2, 44100, 500000);
  ASSERT_NE(p, nullptr);
  std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "%s", Avi().c_str());
  ViewMapping* m = GetMasterMapping(p, 0);
  m->vm_First = 1000;
  m->vm_Last = 30000;
  ApplyPaneSection(p, 0, 0, 0);
  LinkByOk(p, Avi());
  EXPECT_EQ(m->vm_First, 1000);
  EXPECT_EQ(m->vm_Last, 30000);
  EXPECT_EQ(p->pi_Length, 500000);
}

TEST_F(MediaLinkSpanTest, AnotherFileTypedBeforeOkReplacesTheOpenVideo) {
  // Enter in the file name edit: OK comes before the edit loses the focus.
  const std::string wide = Made("dialog_wide.avi", "-f lavfi -i testsrc=size=640x480:rate=25:duration=1");
  ProjektInfo* p = Arrangement("retyped", 2, 44100, 500000);
  ASSERT_NE(p, nullptr);
  ui::testing::ModalGuard first([&](HWND h) {
    ::SetDlgItemText(h, 123, Avi().c_str());
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunMediaLinkDialog(p), IDOK);
  ASSERT_NE(p->pi_LinkFlags & kLinkOpen, 0u);
  EXPECT_EQ(GetVideoFrameSize(p).cx, 320);
  // Without a main window the monitor would own the next dialog; the
  // decoders stay open.
  CVideoWindow::Instance().DestroyWindow();
  ui::testing::ModalGuard second([&](HWND h) {
    ::SetDlgItemText(h, 123, wide.c_str());
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunMediaLinkDialog(p), IDOK);
  EXPECT_STREQ(p->pi_MediaPath, wide.c_str());
  EXPECT_NE(p->pi_LinkFlags & kLinkOpen, 0u);
  const SIZE size = GetVideoFrameSize(p);
  EXPECT_EQ(size.cx, 640);
  EXPECT_EQ(size.cy, 480);
  EXPECT_EQ(GetMasterMapping(p, 0)->vm_Last, 44100);
  ForgetVideoProject(p);
}

// The texts of a window's children: what a message box says.
std::string ChildTexts(HWND h) {
  std::string all;
  ::EnumChildWindows(
      h,
      [](HWND child, LPARAM out) -> BOOL {
        reinterpret_cast<std::string*>(out)->append(GetDlgItemString(::GetParent(child), ::GetDlgCtrlID(child)) + "\n");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::string FileBytes(const std::string& path) { return Output("cat '" + path + "'"); }

TEST_F(MediaLinkSpanTest, ReplacingTheVideosSoundPutsTheProjectsMixIntoIt) {
  struct Case {
    const char* what;
    bool arrangement;
    const char* container;
    const char* wantStream;  // ffprobe: codec,rate,channels of the sound; "" the video unchanged
    const char* wantText;
  } cases[] = {
      {"a wave project", false, "avi", "pcm_s16le,48000,1", "was replaced"},
      {"an arrangement", true, "avi", "pcm_s16le,48000,2", "was replaced"},
      {"an MP4 takes no PCM", false, "mp4", "", "could not be written"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "sound" + std::to_string(n++);
    // A copy of its own: the replacement rewrites it.
    const std::string video = Folder() + name + "." + c.container;
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                           "-f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac " + video + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string before = FileBytes(video);
    const std::string pictures = Output("ffmpeg -nostdin -loglevel error -i " + video + " -map 0:v -f framemd5 -");
    ProjektInfo* tone = Wave((name + "t").c_str(), 48000, 48000);
    ASSERT_NE(tone, nullptr);
    projecttest::FillMonoWave(tone, 48000, [](int64_t i) { return 8000.0 * std::sin(i * 0.0654); });
    ProjektInfo* p = tone;
    if (c.arrangement) {
      p = Arrangement(name.c_str(), 2, 48000, 48000);
      ASSERT_NE(p, nullptr);
      ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&p->pi_Samples), tone, 0, 48000), nullptr);
    }
    std::string told;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (dynamic_cast<CMidiLink*>(CWnd::FromHandlePermanent(h)) != nullptr) {
        ::SetDlgItemText(h, 123, video.c_str());
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(193, BN_CLICKED), 0);
        ::EndDialog(h, IDCANCEL);
      } else {
        told = ChildTexts(h);
        ::EndDialog(h, IDOK);
      }
    });
    (void)RunMediaLinkDialog(p);
    EXPECT_NE(told.find(c.wantText), std::string::npos) << told;
    EXPECT_EQ(Output("ffmpeg -nostdin -loglevel error -i " + video + " -map 0:v -f framemd5 -"), pictures);
    if (*c.wantStream == 0) {
      EXPECT_TRUE(FileBytes(video) == before);
    } else {
      EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels -of "
                       "csv=p=0 " + video),
                std::string(c.wantStream) + "\n");
      // The mix's second of tone, not the 440 Hz the video came with.
      const std::string sound = Output("ffmpeg -nostdin -loglevel error -i " + video + " -map 0:a -ac 1 -f s16le -");
      ASSERT_EQ(sound.size(), 48000u * 2);
      int16_t peak = 0;
      for (size_t i = 0; i + 1 < sound.size(); i += 2) {
        int16_t v = 0;
        std::memcpy(&v, sound.data() + i, 2);
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
      }
      EXPECT_GT(peak, 4000);
    }
    ForgetVideoProject(p);
  }
}

TEST_F(MediaLinkSpanTest, TheSoundOfANewlyLinkedAviComesIntoTheArrangementOnRequest) {
  struct Case {
    const char* what;
    int answer;  // 0 "Load audio", 1 "Continue"
    int64_t offset;
    int64_t wantStart, wantLength;  // -1: no object
    bool occupied;                  // an object over the whole track before
    bool undo = true;               // the arrangements' undo on while it loads
  } cases[] = {
      {"loaded at the start", 0, 0, 0, 48000, false},
      {"a video starting before the arrangement", 0, -12000, 12000, 48000, false},
      {"a video starting later loses its first half second", 0, 24000, 0, 24000, false},
      {"Continue", 1, 0, -1, -1, false},
      {"what lay under the sound is cut away", 0, -12000, 12000, 48000, true},
      {"Continue leaves the track as it was", 1, 0, -1, -1, true},
      {"the arrangements' undo off: loaded without a step", 0, 0, 0, 48000, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "load" + std::to_string(n++);
    const std::string video = Folder() + name + ".avi";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:v mpeg4 -c:a pcm_s16le " +
                           video + " >/dev/null 2>&1")
                              .c_str()),
              0);
    GetProjectSettings().undoVirtual = true;
    ProjektInfo* p = Arrangement(name.c_str(), 2, 48000, 96000);
    ASSERT_NE(p, nullptr);
    p->pi_SmpteOffset = c.offset;
    std::vector<std::string> before;
    if (c.occupied) {
      ProjektInfo* tone = Wave((name + "t").c_str(), 96000, 48000);
      ASSERT_NE(tone, nullptr);
      projecttest::FillMonoWave(tone, 96000, [](int64_t i) { return 6000.0 * std::sin(i * 0.05); });
      ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&p->pi_Samples), tone, 0, 96000), nullptr);
      before = projecttest::ObjectSpans(p);
    }
    // The step of the arrangement as it was, to go back to.
    ASSERT_NE(CreateUndoProjekt(p, 0, 0, 0, 0), nullptr);
    GetProjectSettings().undoVirtual = c.undo;
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    const size_t asked = Messages().size();
    LinkByOk(p, video);
    GetProjectSettings().undoVirtual = true;
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), "Would you load the audio track from the video \"" + name + ".avi\" into your project ?");
    std::vector<std::string> objects = projecttest::ObjectSpans(p);
    const std::string wave = Folder() + name + ".wav";
    if (c.wantStart < 0) {
      EXPECT_EQ(objects, before);
      EXPECT_FALSE(platform::FileExists(wave));
      continue;
    }
    const int64_t end = c.wantStart + c.wantLength;
    std::vector<std::string> spans = {"0:" + std::to_string(c.wantStart) + "-" + std::to_string(end) + "@0"};
    if (c.occupied) {
      // The old object keeps what lies before and behind the new sound.
      if (c.wantStart > 0) spans.push_back("0:0-" + std::to_string(c.wantStart) + "@0");
      spans.push_back("0:" + std::to_string(end) + "-96000@" + std::to_string(end));
    }
    std::sort(objects.begin(), objects.end());
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(objects, spans);
    // The wave beside the video holds the video's sound as ffmpeg reads it.
    const std::string want = Output("ffmpeg -nostdin -loglevel error -i " + video + " -map 0:a -f s16le -");
    const std::string got = Output("ffmpeg -nostdin -loglevel error -i '" + wave + "' -f s16le -");
    EXPECT_TRUE(got == want.substr(want.size() - got.size())) << got.size() << " of " << want.size();
    EXPECT_EQ(got.size(), static_cast<size_t>(c.wantLength) * 2);
    // One step takes the loading back; none is taken while undo is off.
    EXPECT_EQ(p->pi_UndoCount, c.undo ? 2 : 1);
    if (!c.undo) continue;
    (void)UndoProjektStep(p, 0);
    EXPECT_EQ(projecttest::ObjectSpans(p), before);
  }
}

TEST_F(MediaLinkSpanTest, TheSoundGoesIntoAWaveOfItsOwnBesideTheVideo) {
  const std::string video = Folder() + "taken.avi";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                         "-f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a pcm_s16le " + video +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  // The user's own file of that name stays as it is.
  std::ofstream(Folder() + "taken.wav") << "mine";
  EXPECT_EQ(WriteVideoSoundBeside(video, 0), Folder() + "taken 2.wav");
  EXPECT_EQ(FileBytes(Folder() + "taken.wav"), "mine");
  EXPECT_EQ(WriteVideoSoundBeside(video, 0), Folder() + "taken 3.wav");
  // No sound, no file.
  EXPECT_EQ(WriteVideoSoundBeside(Avi(), 0), "");
}

// The page buttons: each other page closes the dialog as OK and has its
// command posted to the main window afterwards; this page's button stays.
TEST_F(MediaLinkSpanTest, PageButtonsCloseWithOkAndPostTheirCommand) {
  const struct {
    int button;
    UINT command;
  } cases[] = {{3817, 33927}, {3836, 33928}, {3819, 33870}, {3821, 33019}, {3820, 0}};
  bridge_->bridge.SetHasMainWindow(true);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The placement of the project pages is kept when a page button closes
    // the dialog, so that the next page opens where this one stood.
    (void)WriteIniInt("Windows", "SystemShowCmd", 77);
    ProjektInfo* p = Arrangement(("page" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(p, nullptr);
    bridge_->bridge.ClearQuestions();
    bool stillOpen = false;
    ui::testing::ModalGuard guard([&](HWND h) {
      HWND button = ::GetDlgItem(h, c.button);
      ASSERT_NE(button, nullptr);
      ui::testing::Click(button, POINT{4, 4});
      ui::testing::Pump();
      stillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
      if (stillOpen) {
        EXPECT_EQ(::IsDlgButtonChecked(h, 3820), BST_CHECKED);
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
    const int result = RunMediaLinkDialog(p);
    EXPECT_EQ(guard.watchdogFired(), 0);
    EXPECT_EQ(result, c.command != 0 ? IDOK : IDCANCEL);
    EXPECT_EQ(stillOpen, c.command == 0);
    std::vector<uintptr_t> posted;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.kind == platform::ScriptedUserBridge::Asked::kPosted && q.message == WM_COMMAND) posted.push_back(q.wParam);
    }
    if (c.command != 0) {
      EXPECT_EQ(posted, std::vector<uintptr_t>{c.command});
    } else {
      EXPECT_TRUE(posted.empty());
    }
    EXPECT_EQ(ReadIniInt("Windows", "SystemShowCmd", 0) != 77, c.command != 0);
  }
}

// Without a mixer page (a wave project) its button goes and the pages
// after it close up.
TEST_F(MediaLinkSpanTest, AWaveProjectHasNoMixerPage) {
  const auto places = [&](ProjektInfo* p) {
    std::vector<RECT> rects;
    bool mixerShown = true, mixerEnabled = true;
    ui::testing::ModalGuard guard([&](HWND h) {
      for (int id : {3817, 3836, 3819, 3820, 3821}) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(h, id), &r);
        rects.push_back(r);
      }
      mixerShown = ::IsWindowVisible(::GetDlgItem(h, 3819)) != FALSE;
      mixerEnabled = ::IsWindowEnabled(::GetDlgItem(h, 3819)) != FALSE;
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    (void)RunMediaLinkDialog(p);
    return std::make_tuple(rects, mixerShown, mixerEnabled);
  };
  ProjektInfo* arrangement = Arrangement("pages", 2);
  ProjektInfo* wave = Wave("pagewave", 44100);
  ASSERT_TRUE(arrangement && wave);
  const auto [a, aShown, aEnabled] = places(arrangement);
  const auto [w, wShown, wEnabled] = places(wave);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_TRUE(aShown && aEnabled);
  EXPECT_FALSE(wShown || wEnabled);
  const auto same = [](const RECT& x, const RECT& y) { return x.left == y.left && x.top == y.top; };
  // By index: 0 options, 1 status, 2 mixer, 3 this page, 4 information.
  EXPECT_TRUE(same(w[0], a[0]));
  EXPECT_TRUE(same(w[3], a[2])) << "this page moves to the mixer's place";
  EXPECT_TRUE(same(w[4], a[3])) << "information moves to this page's place";
  EXPECT_TRUE(same(w[1], a[4])) << "status moves to information's place";
}

// The display choice and the two video settings are stored on OK; the
// inverted one marks the link as changed.
TEST_F(MediaLinkSpanTest, DisplayChoiceAndVideoSettingsAreStoredOnOk) {
  const uint32_t flags8 = GetSettingsFlags(8);
  const uint32_t display = VideoDisplayWord();
  const struct {
    int selection;
    bool option, inverted;
    uint32_t word;
  } cases[] = {{0, true, true, 0x5}, {1, false, false, 0x9}, {2, true, false, 0x11}, {0, false, true, 0x5}};
  SetVideoDisplayWord(0x100 | 0x11);  // a bit beyond the choice's stays
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    ProjektInfo* p = Arrangement(("display" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(p, nullptr);
    const bool invertedBefore = (GetSettingsFlags(8) & 0x100) != 0;
    const int changesBefore = p->pi_ChangeCount;
    int shownSelection = -1;
    const uint32_t wordBefore = VideoDisplayWord();
    ui::testing::ModalGuard guard([&](HWND h) {
      shownSelection = static_cast<int>(::SendDlgItemMessage(h, 4859, CB_GETCURSEL, 0, 0));
      ::SendDlgItemMessage(h, 4859, CB_SETCURSEL, c.selection, 0);
      ::CheckDlgButton(h, 107, c.option ? BST_CHECKED : BST_UNCHECKED);
      ::CheckDlgButton(h, 4864, c.inverted ? BST_UNCHECKED : BST_CHECKED);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMediaLinkDialog(p), IDOK);
    EXPECT_EQ(shownSelection, (wordBefore & 0x10) ? 2 : (wordBefore & 0x8) ? 1 : 0);
    EXPECT_EQ(VideoDisplayWord(), 0x100u | c.word);
    EXPECT_EQ((GetSettingsFlags(8) & 0x10) != 0, c.option);
    EXPECT_EQ((GetSettingsFlags(8) & 0x100) != 0, c.inverted);
    EXPECT_EQ(p->pi_ChangeCount - changesBefore, invertedBefore != c.inverted ? 1 : 0);
  }
  SetSettingsFlags(8, flags8);
  SetVideoDisplayWord(display);
}

// A file dropped onto the dialog becomes the link, as one chosen with "?";
// one nothing plays is refused with its name.
TEST_F(MediaLinkSpanTest, ADroppedFileBecomesTheLink) {
  const uint32_t flags6 = GetSettingsFlags(6);
  SetSettingsFlagBits(6, 0x40000000, true);  // no work-flow question
  const std::string notes = Folder() + "notes.avi";
  ASSERT_EQ(platform::WriteFileAtomically(notes, "not a video"), platform::FileResult::kOk);
  const struct {
    std::string path;
    bool linked;
  } cases[] = {{Avi(), true}, {notes, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ProjektInfo* p = Arrangement(("drop" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(p, nullptr);
    bridge_->bridge.ClearQuestions();
    std::string shown;
    bool refused = false;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (dynamic_cast<CMidiLink*>(CWnd::FromHandlePermanent(h)) == nullptr) {
        refused = true;  // the refusal's message box
        ::EndDialog(h, IDOK);
        return;
      }
      ui::testing::DropFiles(h, POINT{10, 10}, {c.path});
      ui::testing::Pump();
      shown = GetDlgItemString(h, 123);
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    (void)RunMediaLinkDialog(p);
    EXPECT_EQ(guard.watchdogFired(), 0);
    bool told = refused;
    for (const auto& q : bridge_->bridge.Questions()) {
      told = told || q.text.find("This file format is not supported.") != std::string::npos;
    }
    EXPECT_EQ(told, !c.linked);
    EXPECT_EQ(shown, c.linked ? c.path : "");
    EXPECT_EQ(std::string(p->pi_MediaPath), c.linked ? c.path : "");
    EXPECT_EQ((p->pi_LinkFlags & kLinkActive) != 0, c.linked);
    ForgetVideoProject(p);
  }
  SetSettingsFlags(6, flags6);
}

// A name typed into the edit is checked when the edit loses the focus: one
// nothing plays is refused and the edit emptied, one that plays is linked.
TEST_F(MediaLinkSpanTest, ATypedFileIsCheckedWhenTheEditLosesTheFocus) {
  const uint32_t flags6 = GetSettingsFlags(6);
  SetSettingsFlagBits(6, 0x40000000, true);  // no work-flow question
  const std::string notes = Folder() + "left-notes.avi";
  ASSERT_EQ(platform::WriteFileAtomically(notes, "not a video"), platform::FileResult::kOk);
  const struct {
    std::string path;
    bool linked;
  } cases[] = {{Avi(), true}, {notes, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ProjektInfo* p = Arrangement(("left" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(p, nullptr);
    bridge_->bridge.ClearQuestions();
    std::string shown = "(not read)";
    int boxes = 0;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (dynamic_cast<CMidiLink*>(CWnd::FromHandlePermanent(h)) == nullptr) {
        ++boxes;  // the refusal's message box
        ::EndDialog(h, IDOK);
        return;
      }
      ::SetFocus(::GetDlgItem(h, 123));
      ::SetDlgItemText(h, 123, c.path.c_str());
      ::SetFocus(::GetDlgItem(h, 101));
      ui::testing::Pump();
      shown = GetDlgItemString(h, 123);
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    (void)RunMediaLinkDialog(p);
    EXPECT_EQ(guard.watchdogFired(), 0);
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.text.find("This file format is not supported.") != std::string::npos) ++boxes;
    }
    EXPECT_EQ(boxes, c.linked ? 0 : 1);
    EXPECT_EQ(shown, c.linked ? c.path : "");
    ForgetVideoProject(p);
  }
  SetSettingsFlags(6, flags6);
}

// A name typed and confirmed with OK (Enter in the edit) is checked as one
// dropped is: a file nothing plays is refused with its name and the dialog
// stays open with the edit emptied, instead of closing on a link that
// silently plays nothing.
TEST_F(MediaLinkSpanTest, ATypedFileNothingPlaysIsRefusedOnOk) {
  const uint32_t flags6 = GetSettingsFlags(6);
  SetSettingsFlagBits(6, 0x40000000, true);  // no work-flow question
  const std::string notes = Folder() + "typed-notes.avi";
  ASSERT_EQ(platform::WriteFileAtomically(notes, "not a video"), platform::FileResult::kOk);
  const struct {
    std::string path;
    bool linked;
  } cases[] = {{Avi(), true}, {notes, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ProjektInfo* p = Arrangement(("typed" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(p, nullptr);
    bridge_->bridge.ClearQuestions();
    std::string shown = "(closed)";
    bool refused = false;
    int boxes = 0;
    bool editFocused = false;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (dynamic_cast<CMidiLink*>(CWnd::FromHandlePermanent(h)) == nullptr) {
        refused = true;  // the refusal's message box
        ++boxes;
        ::EndDialog(h, IDOK);
        return;
      }
      // Typed while another field has the focus, so that the refusal is
      // seen to give it to the edit.
      ::SetFocus(::GetDlgItem(h, 101));
      ::SetDlgItemText(h, 123, c.path.c_str());
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
      ui::testing::Pump();
      if (c.linked) return;
      shown = GetDlgItemString(h, 123);
      editFocused = ::GetFocus() == ::GetDlgItem(h, 123);
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunMediaLinkDialog(p), c.linked ? IDOK : IDCANCEL);
    EXPECT_EQ(guard.watchdogFired(), 0);
    bool told = refused;
    for (const auto& q : bridge_->bridge.Questions()) {
      told = told || (q.text.find("This file format is not supported.") != std::string::npos &&
                      q.text.find(c.path) != std::string::npos);
    }
    EXPECT_EQ(told, !c.linked);
    // Told once: the emptied edit is not refused again when the focus
    // comes back to it for another name.
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.text.find("This file format is not supported.") != std::string::npos) ++boxes;
    }
    EXPECT_EQ(boxes, c.linked ? 0 : 1);
    if (!c.linked) {
      EXPECT_EQ(shown, "");
      EXPECT_TRUE(editFocused);
    }
    EXPECT_EQ(std::string(p->pi_MediaPath), c.linked ? c.path : "");
    EXPECT_EQ((p->pi_LinkFlags & kLinkActive) != 0, c.linked);
    ForgetVideoProject(p);
  }
  SetSettingsFlags(6, flags6);
}

}  // namespace
}  // namespace rx
