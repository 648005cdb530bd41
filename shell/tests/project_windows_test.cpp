// Project windows: the new-project command makes document, child frame and
// the view the view library installed; the window closes through its
// document (a playing project stops first) and lets go of its project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/framework/audio_parameter.h"
#include "effects/services/project_chains.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/rack_module.h"
#include "effectui/rack/effect_rack.h"
#include "effectui/rack/rack_commands.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/project/project_io.h"
#include "effects/chains/chain_core.h"
#include "engine/services/edit_presetmenu.h"
#include "guikit/legacy/old_fader.h"
#include "effectui/rack/object_section_controls.h"
#include "effectui/rack/page_help_texts.h"
#include "effectui/services/rack_transport.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/effect_slots.h"
#include "engine/core/lists.h"
#include "engine/tests/project_test_util.h"
#include "engine/playback/play_project.h"
#include "engine/services/mix_state.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "io/export/audio_exporters.h"
#include "platform/base/userbridge.h"
#include "engine/services/settings_flags.h"
#include "guikit/framework/skin_data.h"
#include "shell/app/effect_section_wiring.h"
#include "shell/app/start_steps.h"
#include "engine/storage/progress.h"
#include "engine/project/projects.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/profile.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/zip/zip.h"
#include "shell/app/use_counts.h"
#include "shell/frame/maximised_mode.h"
#include "shell/settings/program_settings.h"
#include "shell/view/caption_status.h"
#include "shell/view/project_window.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/document/doc_template.h"
#include "shell/document/popup_commands.h"
#include "shell/document/vel4_doc.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"
#include "platform/ui/ctl/control_constants.h"
#include "shell/services/main_frame.h"
#include "shell/settings/ini_access.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

int g_views = 0;

// Stands in for the project view: counts itself and draws nothing.
class StandInView : public CView {
  DECLARE_DYNCREATE(StandInView)
 public:
  StandInView() { ++g_views; }
  ~StandInView() override { --g_views; }
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(StandInView, CView)

class ProjectWindows : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    AddMainMenuResources();
    app_ = new CWinApp("restorix-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(StandInView));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
  }
  void TearDown() override {
    SetPlayingFlag(0);
    SetPlaybackProject(nullptr);
    tmpl_->CloseAllDocuments(TRUE);
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    EditTest::TearDown();
    EXPECT_EQ(g_views, 0);
  }
  NewProjectRequest Request(const char* name) {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = 1000;
    r.rate = 44100;
    r.channels = 2;
    r.name = name;
    r.folder = Folder();
    return r;
  }
  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
};

TEST_F(ProjectWindows, TheNewProjectCommandOpensAWindowWithTheInstalledView) {
  NewProjectRequest r = Request("Arrangement 1");
  PendingChildFrameRect = {10, 20, 410, 320};
  // A window-system menu the main window was given goes when the project
  // window opens.
  const HMENU stray = ::CreateMenu();
  (void)::AppendMenu(stray, MF_STRING, ID_APP_EXIT, "E&xit");
  ::SetMenu(frame_->m_hWnd, stray);
  ProjektInfo* p = SendNewProjectCommand(&r);
  ASSERT_NE(p, nullptr);
  auto* child = dynamic_cast<CVelMDIChildWnd*>(static_cast<CFrameWnd*>(p->pi_Window));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(frame_->MDIGetActive(), child);
  // The skinned menu bar stays the only one.
  EXPECT_EQ(::GetMenu(frame_->m_hWnd), nullptr);
  ::DestroyMenu(stray);
  auto* view = dynamic_cast<StandInView*>(child->GetActiveView());
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CVel4Doc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Projekt(), p);
  EXPECT_EQ(doc->Frame(), child);
  EXPECT_STREQ(doc->GetTitle().GetString(), "Arrangement 1");
  // The layout loader's rectangle is taken once.
  RECT placed{};
  child->GetWindowRect(&placed);
  EXPECT_EQ(placed.right - placed.left, 400);
  EXPECT_EQ(PendingChildFrameRect.left, -1);
  // A second project gets a window of its own.
  NewProjectRequest r2 = Request("Arrangement 2");
  ProjektInfo* second = SendNewProjectCommand(&r2);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->pi_Window, p->pi_Window);
  EXPECT_EQ(g_views, 2);
  EXPECT_EQ(tmpl_->Documents().size(), 2u);
}

// Closing the window of a playing project stops it and keeps the window; a
// second close closes it, and the project goes with its document.
TEST_F(ProjectWindows, ClosingAPlayingProjectsWindowStopsItFirst) {
  NewProjectRequest r = Request("playing");
  ProjektInfo* p = SendNewProjectCommand(&r);
  ASSERT_NE(p, nullptr);
  const HWND child = static_cast<CFrameWnd*>(p->pi_Window)->m_hWnd;
  SetPlaybackProject(p);
  SetPlayingFlag(1);
  ::SendMessage(child, WM_CLOSE, 0, 0);
  ui::testing::Pump();
  EXPECT_TRUE(::IsWindow(child));
  EXPECT_FALSE(IsPlaybackRunning());
  EXPECT_TRUE(IsValidVip(p));
  ::SendMessage(child, WM_CLOSE, 0, 0);
  ui::testing::Pump();
  EXPECT_FALSE(::IsWindow(child));
  EXPECT_FALSE(IsValidVip(p));
  EXPECT_TRUE(tmpl_->Documents().empty());
  EXPECT_EQ(g_views, 0);
}

// A project deleted while it still has a window (the hidden window of a
// file an effect made, its run then stopped) takes the window and its
// document down first: neither may keep the freed project for a message
// already on its way.
TEST_F(ProjectWindows, DeletingAProjectThatStillHasAWindowTakesTheWindowFirst) {
  for (const int show : {0, 1}) {
    SCOPED_TRACE(show ? "shown" : "hidden");
    NewProjectRequest r = Request(show ? "shown" : "hidden");
    r.show = show;
    ProjektInfo* p = SendNewProjectCommand(&r);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->pi_Window, nullptr);
    const HWND child = static_cast<CFrameWnd*>(p->pi_Window)->m_hWnd;
    ASSERT_EQ(tmpl_->Documents().size(), 1u);
    EXPECT_EQ(DeleteProjekt(p), 1);
    ui::testing::Pump();
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_TRUE(tmpl_->Documents().empty());
    EXPECT_EQ(g_views, 0);
  }
}

// The project model reaches the windows: hide and show, close, and a
// project made without a window gets one on request. In batch runs no
// window is made.
TEST_F(ProjectWindows, TheProjectModelReachesTheWindows) {
  NewProjectRequest r = Request("model");
  ProjektInfo* p = SendNewProjectCommand(&r);
  ASSERT_NE(p, nullptr);
  auto* child = static_cast<CFrameWnd*>(p->pi_Window);
  ShowProjektWindow(p, 0);
  EXPECT_FALSE(::IsWindowVisible(child->m_hWnd));
  ShowProjektWindow(p, 1);
  EXPECT_TRUE(::IsWindowVisible(child->m_hWnd));

  SetRuntimeFlag(kRuntimeQuiet, true);
  NewProjectRequest q = Request("quiet");
  ProjektInfo* quiet = SendNewProjectCommand(&q);
  SetRuntimeFlag(kRuntimeQuiet, false);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->pi_Window, nullptr);
  OpenProjectWindow(quiet);
  ASSERT_NE(quiet->pi_Window, nullptr);
  EXPECT_EQ(tmpl_->Documents().size(), 2u);

  EXPECT_EQ(CloseProjekt(p, 0), 1);
  ui::testing::Pump();
  EXPECT_FALSE(IsValidVip(p));
  EXPECT_EQ(tmpl_->Documents().size(), 1u);
}

// A wave project's window comes and goes as asked (a finished mixdown or
// a file handed back by its wave view must appear); only while an
// arrangement's wave view shows it does it stay out of sight.
TEST_F(ProjectWindows, AWaveProjectIsShownUnlessAWaveViewShowsIt) {
  ProjektInfo* wave = Ramp("shownwave", 1000);
  ASSERT_NE(wave, nullptr);
  OpenProjectWindow(wave);
  auto* child = static_cast<CFrameWnd*>(wave->pi_Window);
  ASSERT_NE(child, nullptr);
  ShowProjektWindow(wave, 0);
  EXPECT_FALSE(::IsWindowVisible(child->m_hWnd));
  ShowProjektWindow(wave, 1);
  EXPECT_TRUE(::IsWindowVisible(child->m_hWnd));

  NewProjectRequest r = Request("waveview");
  ProjektInfo* view = SendNewProjectCommand(&r);
  ASSERT_NE(view, nullptr);
  ShowProjektWindow(wave, 0);
  view->pi_LinkedWaveProjekt = wave;
  ShowProjektWindow(wave, 1);
  EXPECT_TRUE(::IsWindowVisible(child->m_hWnd)) << "a plain arrangement using it does not hide it";
  ShowProjektWindow(wave, 0);
  view->pi_Flags |= kPiWaveView;
  ShowProjektWindow(wave, 1);
  EXPECT_FALSE(::IsWindowVisible(child->m_hWnd)) << "its wave view is its window";
  view->pi_Flags &= ~kPiWaveView;
  view->pi_LinkedWaveProjekt = nullptr;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The start docks the effect section window in the main frame under the
// project windows: the frame's room for its MDI client ends where the page
// begins, a project window lies above it, and a section switch docks the
// new page in the same place.
TEST_F(ProjectWindows, TheEffectSectionWindowSitsUnderTheProjectWindows) {
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps/");
  frame_->MoveWindow(0, 0, 1000, 700, TRUE);
  NewProjectRequest r = Request("Arrangement 1");
  PendingChildFrameRect = {0, 0, 600, 300};
  ProjektInfo* p = SendNewProjectCommand(&r);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(GetMasterMixState(p, true), nullptr);
  ASSERT_TRUE(StartEffectSection(p));
  for (const int section : {-1, 1}) {
    SCOPED_TRACE(section);
    if (section >= 0) SelectAudioFXSection(section);
    ui::testing::Pump();
    CAudioFXPage* page = GetAudioFXPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Kind(), section == 1 ? kAudioFXEffectSection : kAudioFXImportSection);
    EXPECT_EQ(::GetParent(page->m_hWnd), frame_->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(page->m_hWnd));
    RECT client{}, pageRect{}, mdi{}, child{};
    frame_->GetClientRect(&client);
    frame_->ClientToScreen(&client);
    page->GetWindowRect(&pageRect);
    ::GetWindowRect(frame_->m_hWndMDIClient, &mdi);
    static_cast<CFrameWnd*>(p->pi_Window)->GetWindowRect(&child);
    EXPECT_EQ(pageRect.top, mdi.bottom) << "the project windows end where the page begins";
    EXPECT_EQ(pageRect.bottom - pageRect.top, page->PictureHeight());
    EXPECT_EQ(pageRect.left, client.left);
    EXPECT_EQ(pageRect.right, client.left + page->PictureWidth()) << "its pictures are not stretched";
    EXPECT_LE(pageRect.bottom, client.bottom);
    // Project windows live in the MDI client, which ends above the page.
    EXPECT_EQ(::GetParent(static_cast<CFrameWnd*>(p->pi_Window)->m_hWnd), frame_->m_hWndMDIClient);
    EXPECT_LT(child.top, pageRect.top);
    EXPECT_EQ(GetAudioFXRackState().project, p);
  }
  EXPECT_EQ(GetAudioFXPage(0)->Chain(), *effects::GetMasterFxChain(p, false)) << "the strips show the master chain";
  RECT withPage{};
  ::GetWindowRect(frame_->m_hWndMDIClient, &withPage);
  const int pageHeight = GetAudioFXPage(0)->PictureHeight();
  // Closed, the page gives its room back to the project windows at once.
  CloseAudioFXPage(0);
  ui::testing::Pump();
  RECT without{};
  ::GetWindowRect(frame_->m_hWndMDIClient, &without);
  EXPECT_EQ(without.top, withPage.top);
  EXPECT_EQ(without.bottom, withPage.bottom + pageHeight) << "the project windows did not take the page's room";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The docked effect section as a user meets it: its transport's Play
// starts playback of the mixer's project, its volume fader sets the master
// volume, the playback side's CPU text shows, the heartbeat gives the time
// display the play position; the object page shows the object's factor and
// takes a factor from its menu.
TEST_F(ProjectWindows, TheDockedEffectSectionCarriesItsTransportVolumeAndObjectPage) {
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps/");
  frame_->MoveWindow(0, 0, 1000, 700, TRUE);
  NewProjectRequest r = Request("Arrangement 1");
  PendingChildFrameRect = {0, 0, 600, 300};
  ProjektInfo* p = SendNewProjectCommand(&r);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(GetMasterMixState(p, true), nullptr);
  ASSERT_TRUE(StartEffectSection(p));
  SelectAudioFXSection(1);
  ui::testing::Pump();
  CAudioFXPage* page = GetAudioFXPage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->Transport(), nullptr);
  ASSERT_NE(page->Button(AudioFXTransportArea::kPlay), nullptr) << "the shipped skin has the play button";

  // Play: the playback is started for the mixer's project at speed 1.
  ProjektInfo* started = nullptr;
  double speed = 0.0;
  AudioFXTransportHooks& hooks = GetAudioFXTransportHooks();
  hooks.mixerProject = [p] { return p; };
  hooks.playing = [] { return false; };
  hooks.startPlayback = [&](ProjektInfo* project, double s) { started = project, speed = s; };
  page->SendMessage(WM_COMMAND, MAKEWPARAM(AudioFXTransportArea::kPlay, BN_CLICKED),
                    LPARAM(page->Button(AudioFXTransportArea::kPlay)->m_hWnd));
  EXPECT_EQ(started, p);
  EXPECT_EQ(speed, 1.0);

  // The volume fader at 37 is -36 dB on both master gains and in "VolTxt".
  ASSERT_NE(page->Fader(AudioFXTransportArea::kVolumeFader), nullptr);
  page->SendMessage(WM_FADER_MOVED, AudioFXTransportArea::kVolumeFader, 37);
  const MasterMixState* m = GetMasterMixState(p, false);
  EXPECT_NEAR(m->volumeFactor[0], std::pow(10.0, -36.0 / 20.0), 1e-6);
  EXPECT_NEAR(m->volumeFactor[1], std::pow(10.0, -36.0 / 20.0), 1e-6);
  ASSERT_NE(page->Text(AudioFXTransportArea::kVolumeText), nullptr);
  EXPECT_EQ(page->Text(AudioFXTransportArea::kVolumeText)->Text(), "-36.0");
  // A refresh from the chain shows the volume the master has.
  UpdateAudioFXPage(0);
  EXPECT_EQ(page->Fader(AudioFXTransportArea::kVolumeFader)->GetPos(), 37);

  // The playback side's load text.
  SetCPUUsageText("12 %");
  ui::testing::Pump();
  ASSERT_NE(page->Text(AudioFXTransportArea::kCpuText), nullptr);
  EXPECT_EQ(page->Text(AudioFXTransportArea::kCpuText)->Text(), "12 %");

  // The heartbeat gives the time display the start of the range while
  // nothing plays: 3 s into the project reads "00:03".
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 3 * 44100;
  RunHeartbeat(1000);
  ASSERT_NE(page->Text(AudioFXTransportArea::kPositionText), nullptr);
  EXPECT_EQ(page->Text(AudioFXTransportArea::kPositionText)->Text(), "00:03");
  // A second later the heartbeat shows the program's load there.
  SetCPUUsageText("-");
  RunHeartbeat(2100);
  ui::testing::Pump();
  const std::string load = page->Text(AudioFXTransportArea::kCpuText)->Text();
  EXPECT_TRUE(load.size() > 2 && load.compare(load.size() - 2, 2, " %") == 0 &&
              std::all_of(load.begin(), load.end() - 2, [](char c) { return c >= '0' && c <= '9'; }))
      << load;
  // The next text comes a whole second after that one, not a millisecond
  // sooner.
  SetCPUUsageText("-");
  RunHeartbeat(2100 + 999);
  ui::testing::Pump();
  EXPECT_EQ(page->Text(AudioFXTransportArea::kCpuText)->Text(), "-");
  RunHeartbeat(2100 + 1000);
  ui::testing::Pump();
  EXPECT_NE(page->Text(AudioFXTransportArea::kCpuText)->Text(), "-");

  // The tooltip of fast forward: its help text with the shortcut of its
  // menu command in brackets after the first line, as the shell gives it.
  JN_UniButton* ffwd = page->Button(AudioFXTransportArea::kFastForward);
  ASSERT_NE(ffwd, nullptr);
  NMTTDISPINFO info;
  info.hdr.code = TTN_NEEDTEXT;
  info.hdr.idFrom = reinterpret_cast<UINT_PTR>(ffwd->m_hWnd);
  page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  const std::string shortcut = GetShortcutText(33068);
  const std::string tip = info.lpszText;
  EXPECT_EQ(tip.rfind("Fast forward", 0), 0u) << tip;
  if (!shortcut.empty()) {
    EXPECT_NE(tip.find("Fast forward [" + shortcut + "]"), std::string::npos) << tip;
  }

  // The object page shows the object's factor (1.25: resample value 0.8),
  // and a factor of its menu reaches the object.
  ProjektInfo* source = Ramp("src", 50000);
  ASSERT_NE(source, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&p->pi_Samples);
  ASSERT_NE(track, nullptr);
  PlayListEntry* object = projecttest::PlaceObject(track, source, 0, 40000);
  ASSERT_NE(object, nullptr);
  object->ple_Stretch = 0.8f;
  ShowAudioFXPage(p, object, 1, 0, -1);
  ui::testing::Pump();
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  ASSERT_NE(objectPage->ObjectControls(), nullptr);
  EXPECT_EQ(objectPage->ObjectControls()->Object(), object);
  JN_UniButton* factor = objectPage->Button(ObjectSectionControls::kResamplePresets);
  ASSERT_NE(factor, nullptr);
  EXPECT_EQ(factor->Text(), "1.250");
  EXPECT_EQ(objectPage->Button(ObjectSectionControls::kResampleOnOff)->GetCheck(), 1);
  // Item 34602 of the factor menu ("90%"), as the menu's choice arrives.
  SetAudioFXPageMenuKind(kResampleFactorMenuKind);
  objectPage->SendMessage(WM_COMMAND, MAKEWPARAM(kFirstResampleFactorItem + 1, 0), 0);
  EXPECT_NEAR(ObjectResampleFactor(object), 0.9, 1e-6);
  EXPECT_EQ(factor->Text(), "90%");
  // The object's volume fader sets its gain word (211: 0 dB = 65535).
  object->ple_Gain = 1000;
  objectPage->SendMessage(WM_FADER_MOVED, AudioFXTransportArea::kVolumeFader, kVolumeFaderUnity);
  EXPECT_EQ(object->ple_Gain, 65535u);
  EXPECT_NEAR(m->volumeFactor[0], std::pow(10.0, -36.0 / 20.0), 1e-6) << "the master keeps its volume";

  ResetAudioFXTransportHooks();
  CloseAudioFXPage(1);
  CloseAudioFXPage(0);
  ui::testing::Pump();
  // A project's window closing after the page went lets go of the project,
  // so the next page does not show a project that is gone.
  ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
  EXPECT_EQ(GetAudioFXRackState().project, nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

namespace ut = ui::testing;

// The docked effect section of a started program, with the statistics of
// the run in a folder of the test's own.
class EffectSectionInFrame : public ProjectWindows {
 protected:
  void SetUp() override {
    // The section's timers (the object page's blink, the heartbeat) run on
    // the test's own clock: on the system's a loaded machine shifts them.
    ui::testing::ResetEnvironment();
    ProjectWindows::SetUp();
    home_ = std::filesystem::temp_directory_path() / ("rx-section-home-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    const char* kept = std::getenv("RESTORIX_HOME");
    keptHome_ = kept != nullptr ? kept : "";
    hadHome_ = kept != nullptr;
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps/");
    frame_->MoveWindow(0, 0, 1000, 700, TRUE);
    NewProjectRequest r = Request("Arrangement 1");
    PendingChildFrameRect = {0, 0, 600, 300};
    project_ = SendNewProjectCommand(&r);
    ASSERT_NE(project_, nullptr);
    ASSERT_NE(GetMasterMixState(project_, true), nullptr);
    ASSERT_TRUE(StartEffectSection(project_));
  }
  void TearDown() override {
    if (MainMaximisedMode().Active()) frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SetAudioFXPageEnlargedLayout(false);
    ResetAudioFXTransportHooks();
    CloseAudioFXPage(1);
    CloseAudioFXPage(0);
    ut::Pump();
    ResetUsageStatisticsRun();
    ProjectWindows::TearDown();
    if (hadHome_) setenv("RESTORIX_HOME", keptHome_.c_str(), 1);
    else unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }
  CAudioFXPage* Section(int section) {
    SelectAudioFXSection(section);
    ut::Pump();
    return GetAudioFXPage(0);
  }
  // The statistics as the run's end leaves them between runs, read back
  // from the archive by the zip layer.
  platform::IniFile StoredStatistics() {
    WriteUsageStatistics();
    PackUsageStatistics(true);
    platform::IniFile ini;
    const std::filesystem::path out = home_ / "unpacked";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    EXPECT_EQ(zip::UnpackAll((home_ / "crm.dat").string(), out.string()), zip::ZipResult::kOk);
    std::ifstream in(out / "crm.ini", std::ios::binary);
    ini.Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::filesystem::remove_all(out);
    return ini;
  }
  // A developer's look: with RX_SECTION_HOLD_MS the screen stays as it is
  // that long (real time) for a screen grab.
  static void Hold() {
    if (const char* hold = std::getenv("RX_SECTION_HOLD_MS")) {
      for (long waited = 0, ms = std::strtol(hold, nullptr, 10); waited < ms; waited += 20) {
        ut::Pump();
        ::usleep(20000);
      }
    }
  }
  static void ClickControl(CWnd* control, int button = ut::kLeft) {
    RECT r{};
    control->GetClientRect(&r);
    ut::Click(control->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, button);
    ut::Pump();
  }
  std::filesystem::path home_;
  std::string keptHome_;
  bool hadHome_ = false;
  ProjektInfo* project_ = nullptr;
};

// The section buttons that open a task count its use from the tab in the
// statistics the run leaves, each under its own key and only its own; a
// button beside them that opens a task as well counts nothing there. Each
// still hands its command to the main window (the export button its
// project to the export).
TEST_F(EffectSectionInFrame, TheSectionButtonsCountTheirUseInTheStoredStatistics) {
  struct Key {
    const char* section;
    const char* key;
  };
  const Key keys[] = {{"MODULES", "ImportFileOpenedFromTab"},
                      {"MODULES", "ExportFileOpenedFromTab"},
                      {"CD", "CDBurnOpenedFromTab"},
                      {"MODULES", "ExportTo_Glimmora_DVD"}};
  struct Case {
    const char* what;
    int section;
    int id;
    UINT command;  // posted to the main window (0: none)
    int counted;   // index into keys, -1 none
  };
  const Case cases[] = {
      {"OpenBtn", 0, 40700, 32983, 0},  {"RipCDBtn", 0, 40702, 33236, -1},
      {"SaveBtn", 2, 40703, 0, 1},      {"MakeCDBtn", 2, 40704, 42041, 2},
      {"MakeDVDBtn", 2, 40687, 39825, 3},
  };
  constexpr int64_t kStart = 1'700'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(home_ / "crm.dat");
    std::filesystem::remove(home_ / "crm.ini");
    // The run's start as the program makes it.
    ResetUsageStatisticsRun(kStart);
    UnpackUsageStatistics();
    PackUsageStatistics(true);
    CAudioFXPage* page = Section(c.section);
    ASSERT_NE(page, nullptr);
    std::vector<UINT> posted;
    ProjektInfo* exported = nullptr;
    AudioFXTransportHooks& hooks = GetAudioFXTransportHooks();
    hooks.postCommand = [&](UINT command) { posted.push_back(command); };
    hooks.exportProject = [&](ProjektInfo* p) { exported = p; };
    JN_UniButton* button = page->Button(c.id);
    ASSERT_NE(button, nullptr) << "the shipped skin has the button";
    ClickControl(button);
    if (c.command != 0) {
      EXPECT_EQ(posted, std::vector<UINT>{c.command});
    } else {
      EXPECT_TRUE(posted.empty());
      EXPECT_EQ(exported, project_) << "the shown project goes to the export";
    }
    const platform::IniFile stored = StoredStatistics();
    for (int k = 0; k < int(std::size(keys)); ++k) {
      SCOPED_TRACE(keys[k].key);
      EXPECT_EQ(stored.GetInt(keys[k].section, keys[k].key, 0), k == c.counted ? 1 : 0);
    }
    hooks.postCommand = nullptr;
    hooks.exportProject = nullptr;
  }
}

// The main window's proc while a test reads the items of the first popup
// menu it is told about.
std::vector<UINT>* g_menuItems = nullptr;
WNDPROC g_mainProc = nullptr;
LRESULT MenuReadingMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITMENUPOPUP && g_menuItems != nullptr && g_menuItems->empty()) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) g_menuItems->push_back(::GetMenuItemID(menu, i));
  }
  return ::CallWindowProc(g_mainProc, hwnd, msg, wParam, lParam);
}

// The section's pages reach the program's windows and menus through the
// hooks its start installs: the first change a page makes to the shown
// project makes the caption of the project's window again;
// a load/save menu leaves out the commands the user hid, and its file list
// becomes the popup list the shared command ids stand for.
TEST_F(EffectSectionInFrame, ThePagesReachTheProgramsCaptionsMenusAndPopupList) {
  CAudioFXPage* page = Section(1);
  ASSERT_NE(page, nullptr);
  auto* window = static_cast<CWnd*>(project_->pi_Window);
  ASSERT_NE(window, nullptr);
  const auto caption = [window] {
    char text[257] = {};
    ::GetWindowText(window->m_hWnd, text, 256);
    return std::string(text);
  };
  // An arrangement's caption is its name alone: a stale text shows that
  // the caption was made again.
  project_->pi_ChangeCount = 0;
  ::SetWindowText(window->m_hWnd, "stale");
  page->SendMessage(WM_FADER_MOVED, 40736, 180);
  ASSERT_EQ(project_->pi_ChangeCount, 1);
  EXPECT_EQ(caption(), BuildWindowCaption(project_));

  const std::vector<uint32_t> keptHidden = HiddenMenuCommands();
  HiddenMenuCommands() = {39689};
  SetPopupCommandKind(kPopupUndoList);
  std::vector<UINT> items;
  g_menuItems = &items;
  g_mainProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuReadingMainProc)));
  {
    ut::ModalGuard guard([](HWND) { ut::Key(VK_ESCAPE); });
    page->SendMessage(WM_COMMAND, MAKEWPARAM(40635, BN_CLICKED), 0);
    ut::Pump();
  }
  (void)::SetWindowLongPtr(frame_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
  g_menuItems = nullptr;
  HiddenMenuCommands() = keptHidden;
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(std::vector<UINT>(items.begin(), items.begin() + 4), (std::vector<UINT>{33759, 33774, 33773, 0}))
      << "the hidden rack command is left out";
  EXPECT_EQ(PopupCommandKind(), 12) << "the cleaning files are the last popup list";
  EXPECT_EQ(RunRackCommand(project_, kPopupCommandFirst), 1) << "its first item is the rack's";
  SetPopupCommandKind(kPopupNone);
}

// A start of the effect section after a test (or an earlier frame) left its
// own stand-ins in the hooks the shell fills, or set the transport's hooks
// back to their defaults, puts the program's hooks in again, every time: the
// transport's tooltips take their shortcuts from the program's table, and
// no stand-in is called any more.
TEST_F(EffectSectionInFrame, AStartAfterTheHooksWereReplacedWiresThemAgain) {
  const std::string shortcut = GetShortcutText(33068);
  ASSERT_FALSE(shortcut.empty()) << "fast forward has a shortcut in the program's table";
  const auto fastForwardTip = [](CAudioFXPage* page) {
    JN_UniButton* ffwd = page->Button(AudioFXTransportArea::kFastForward);
    if (ffwd == nullptr) return std::string("no button");
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(ffwd->m_hWnd);
    page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return std::string(info.lpszText != nullptr ? info.lpszText : "");
  };
  const std::string wanted = "Fast forward [" + shortcut + "]";
  ASSERT_NE(fastForwardTip(Section(1)).find(wanted), std::string::npos);

  int strays = 0;
  PageHelpTextHooks& text = GetPageHelpTextHooks();
  text.shortcut = [&strays](UINT) { return ++strays, std::string("stand-in"); };
  text.menuPath = [&strays](UINT, std::string*) { return ++strays, false; };
  GetHelpAssistantHooks().postCommand = [&strays](UINT) { ++strays; };
  GetObjectSectionHooks().drawEditorMark = [&strays](ProjektInfo*, PlayListEntry*, int) { ++strays; };
  ResetAudioFXTransportHooks();
  EXPECT_NE(fastForwardTip(Section(1)).find("[stand-in]"), std::string::npos);
  EXPECT_FALSE(GetAudioFXTransportHooks().popupMenu) << "the defaults know no menus";

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(StartEffectSection(project_));
    strays = 0;
    const std::string tip = fastForwardTip(Section(1));
    EXPECT_NE(tip.find(wanted), std::string::npos) << tip;
    EXPECT_TRUE(GetAudioFXTransportHooks().popupMenu);
    EXPECT_TRUE(GetAudioFXTransportHooks().playCursorPreview) << "the play-loop button's listen";
    ASSERT_TRUE(GetObjectSectionHooks().drawEditorMark);
    GetObjectSectionHooks().drawEditorMark(project_, nullptr, -1);
    EXPECT_EQ(strays, 0) << "a stand-in was still called";
  }
}

// The main window's own maximised mode is the layout in which the effect
// section shows the analyser panels at its right edge: the frame's maximise
// command turns the strip on, the next one off again; left of it the
// section's picture stays.
TEST_F(EffectSectionInFrame, TheMaximisedFrameShowsTheAnalyserStripOfTheEffectSection) {
  for (const int section : {1, 0}) {
    SCOPED_TRACE(section);
    CAudioFXPage* page = Section(section);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(MainMaximisedMode().Active());
    EXPECT_FALSE(IsAudioFXPageEnlargedLayout());
    const QImage ordinary = ut::Snapshot(page->GetSafeHwnd());
    ASSERT_GT(ordinary.width(), 16);

    frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ut::Pump();
    ASSERT_TRUE(MainMaximisedMode().Active()) << "a screen of at least 778 pixels";
    EXPECT_TRUE(IsAudioFXPageEnlargedLayout());
    page = GetAudioFXPage(0);
    ASSERT_NE(page, nullptr);
    const QImage enlarged = ut::Snapshot(page->GetSafeHwnd());
    ut::SaveSnapshot(enlarged, section == 1 ? "section-maximised-effect" : "section-maximised-import");
    Hold();
    ASSERT_EQ(enlarged.width(), ordinary.width()) << "the page keeps its picture's width";
    int stripChanged = 0, restChanged = 0;
    for (int y = 0; y < std::min(ordinary.height(), enlarged.height()); y += 5) {
      for (int x = ordinary.width() - 8; x < ordinary.width(); ++x)
        stripChanged += ut::PixelAt(ordinary, x, y) != ut::PixelAt(enlarged, x, y) ? 1 : 0;
      for (int x = ordinary.width() - 24; x < ordinary.width() - 16; ++x)
        restChanged += ut::PixelAt(ordinary, x, y) != ut::PixelAt(enlarged, x, y) ? 1 : 0;
    }
    EXPECT_GT(stripChanged, 8 * 10) << "the analyser panels' pictures";
    EXPECT_EQ(restChanged, 0);

    frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ut::Pump();
    EXPECT_FALSE(MainMaximisedMode().Active());
    EXPECT_FALSE(IsAudioFXPageEnlargedLayout());
  }
}

// The section is docked in the main window under the project windows. In
// the maximised mode the main window covers the work area and the section
// stays docked at its foot, its size kept, all of it on the screen; leaving
// the mode puts both back where they were.
TEST_F(EffectSectionInFrame, TheMaximisedFrameKeepsTheWholeSectionOnTheScreen) {
  CAudioFXPage* page = Section(1);
  ASSERT_NE(page, nullptr);
  RECT mainBefore{}, pageBefore{}, work{};
  frame_->GetWindowRect(&mainBefore);
  page->GetWindowRect(&pageBefore);
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  const int height = pageBefore.bottom - pageBefore.top;
  ASSERT_GT(height, 100);

  frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ut::Pump();
  ASSERT_TRUE(MainMaximisedMode().Active()) << "a screen of at least 778 pixels";
  ASSERT_EQ(GetAudioFXPage(0), page);
  RECT mainNow{}, pageNow{};
  frame_->GetWindowRect(&mainNow);
  page->GetWindowRect(&pageNow);
  EXPECT_EQ(mainNow.left, work.left);
  EXPECT_EQ(mainNow.top, work.top);
  EXPECT_EQ(mainNow.right, work.right);
  EXPECT_EQ(mainNow.bottom, work.bottom);
  EXPECT_EQ(pageNow.bottom - pageNow.top, height);
  EXPECT_EQ(pageNow.right - pageNow.left, pageBefore.right - pageBefore.left);
  EXPECT_EQ(mainNow.bottom - pageNow.bottom, mainBefore.bottom - pageBefore.bottom) << "docked above the same bars";
  EXPECT_EQ(pageNow.left - mainNow.left, pageBefore.left - mainBefore.left);
  EXPECT_GE(pageNow.top, work.top);
  EXPECT_LE(pageNow.bottom, work.bottom) << "the whole section on the screen";
  Hold();

  frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ut::Pump();
  ASSERT_FALSE(MainMaximisedMode().Active());
  frame_->GetWindowRect(&mainNow);
  page->GetWindowRect(&pageNow);
  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  EXPECT_EQ(text(mainNow), text(mainBefore));
  EXPECT_EQ(text(pageNow), text(pageBefore));
}

// The caption's step buttons light the step the effect section shows, the
// next heartbeat after a section switch, whichever way it was switched.
TEST_F(EffectSectionInFrame, TheCaptionLightsTheStepTheSectionShows) {
  CSkinCaptionBar& caption = frame_->CaptionBar();
  RECT rc{};
  ::GetClientRect(caption.m_hWnd, &rc);
  const auto lit = [&] {
    const QImage image = ut::Snapshot(caption.m_hWnd);
    std::string faces;
    for (int i = 0; i < 3; ++i) {
      const RECT b = caption.StepButtonRect(i, rc.right);
      faces += ut::PixelAt(image, b.left + 2, b.top + 2) == COLORREF(0x8A6A4A) ? "lit " : "dark ";
    }
    return faces;
  };
  struct Case {
    int section;
    const char* faces;
  };
  const Case cases[] = {{1, "dark lit dark "}, {2, "dark dark lit "}, {0, "lit dark dark "}, {1, "dark lit dark "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    ASSERT_NE(Section(c.section), nullptr);
    frame_->SendMessage(WM_TIMER, kHeartbeatTimer, 0);
    ut::Pump();
    EXPECT_EQ(lit(), c.faces);
  }
}

// The transport's menus as the effect section opens them: the medium
// button's menu goes up over the section, and a unit or a medium chosen
// there reaches the main window, whose command switches the meter's text
// and the button's name at once; the play button's secondary click opens
// the play menu.
TEST_F(EffectSectionInFrame, TheCdMeterMenuSwitchesTheMetersUnitThroughTheMainWindow) {
  Settings().CDMediumFlags &= ~1u;
  CAudioFXPage* page = Section(1);
  ASSERT_NE(page, nullptr);
  JN_UniButton* medium = page->Button(AudioFXTransportArea::kCdMeterMedium);
  JN_Static* text = page->Text(AudioFXTransportArea::kCdDurationText);
  ASSERT_NE(medium, nullptr);
  ASSERT_NE(text, nullptr);
  // The medium's name is written in the page's text colour on the dark
  // face, as the strips' preset names are.
  const COLORREF written = medium->SetTextColor(RGB(1, 2, 3));
  (void)medium->SetTextColor(written);
  EXPECT_EQ(written, page->MenuLook().text);
  EXPECT_NE(written, RGB(0, 0, 0));
  UpdateCDMeter(project_);
  EXPECT_EQ(text->Text(), "00:00");

  struct Case {
    const char* what;
    int ups;  // steps up from the menu's end
    const char* want;
    int flag;
  };
  const Case cases[] = {{"Display in bytes", 2, "0.00b", 1}, {"Display in minutes", 1, "00:00", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool up = false;
    {
      ut::ModalGuard guard([&](HWND) {
        up = GetTrackingMenuWindow() != nullptr;
        for (int k = 0; k < c.ups; ++k) ut::Key(VK_UP);
        ut::Key(VK_RETURN);
      });
      ClickControl(medium);
    }
    ut::Pump();
    EXPECT_TRUE(up);
    EXPECT_EQ(Settings().CDMediumFlags & 1, c.flag);
    EXPECT_EQ(text->Text(), c.want);
  }

  // A medium chosen there names the button and measures the project: 45
  // minutes of content, shown in bytes of the medium's capacity.
  GetAudioFXTransportHooks().contentEnd = [](ProjektInfo*) { return int64_t{2700} * 44100; };
  Settings().CDMediumFlags |= 1u;
  struct Medium {
    int downs;  // steps down from the menu's top
    const char* name;
    int number;
    const char* used;
  };
  const Medium media[] = {
      {3, "Audio CD 90 min.", 1, "454.2M"},           // 2700 s of 16-bit stereo
      {1, "Audio CD 74 min.", 2, "454.2M"},
      {5, "DVD Video stereo (24 Bit)", 4, "681.3M"},  // 2700 s of 24-bit stereo
      {8, "MP3 CD 80 min. (128 kbit)", 7, "41.20M"},  // 2700 s at 128 kbit/s
      {11, "MP3 DVD  (192kbit)", 16, "61.80M"},       // 2700 s at 192 kbit/s
  };
  for (const Medium& c : media) {
    SCOPED_TRACE(c.name);
    {
      ut::ModalGuard guard([&](HWND) {
        for (int k = 0; k < c.downs; ++k) ut::Key(VK_DOWN);
        ut::Key(VK_RETURN);
      });
      ClickControl(medium);
    }
    ut::Pump();
    EXPECT_EQ(Settings().CDMediumType, c.number);
    EXPECT_EQ(medium->Text(), c.name);
    EXPECT_EQ(text->Text(), c.used);
  }
  Settings().CDMediumFlags &= ~1u;

  JN_UniButton* play = page->Button(AudioFXTransportArea::kPlay);
  ASSERT_NE(play, nullptr);
  bool up = false;
  {
    ut::ModalGuard guard([&](HWND) {
      up = GetTrackingMenuWindow() != nullptr;
      ut::Key(VK_ESCAPE);
    });
    ClickControl(play, ut::kRight);
  }
  EXPECT_TRUE(up) << "the play menu";
}

// The effect section showing a wave that has no window of its own, which
// goes with the arrangement that plays from it: closing the arrangement
// lets the section forget the wave as well, so that nothing of it is read
// again when the section is next laid out.
TEST_F(EffectSectionInFrame, ClosingAnArrangementLetsTheSectionForgetTheWaveThatWentWithIt) {
  ProjektInfo* source = Ramp("gone-with", 50000);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&project_->pi_Samples), source, 0, 20000), nullptr);
  ShowAudioFXPage(source, nullptr, 1, 0, -1);
  ut::Pump();
  ASSERT_EQ(GetAudioFXRackState().project, source);
  tmpl_->CloseAllDocuments(TRUE);
  ut::Pump();
  ASSERT_FALSE(IsValidPhysicalPI(source)) << "the wave went with the arrangement";
  EXPECT_EQ(GetAudioFXRackState().project, nullptr);
}

// The export section's save button writes the project it shows into a file
// of the program's remembered export kind, asking where: a wave project in
// wave form with its samples byte for byte, an arrangement through the
// mixdown (its loaded-back project and side files gone, the file kept) or
// into an Ogg Vorbis stream. A kind without a writer here is refused with
// the codec message before anything is asked; a cancelled question writes
// nothing.
TEST_F(EffectSectionInFrame, TheSaveButtonWritesTheShownProjectInTheRememberedKind) {
  InstallAudioExporters();  // as the program's start does
  ProjektInfo* wave = Ramp("ramp", 1000);
  ProjektInfo* source = Ramp("src", 50000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&project_->pi_Samples), source, 0, 20000), nullptr);
  const std::filesystem::path out = home_ / "exported";
  std::filesystem::create_directories(out);
  const auto bytesOf = [](const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The body of the RIFF chunk `id` at the top level of a wave file.
  const auto chunk = [](const std::vector<uint8_t>& file, const char* id) {
    for (size_t at = 12; at + 8 <= file.size();) {
      const uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
      if (std::equal(id, id + 4, file.begin() + at) && at + 8 + size <= file.size())
        return std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size);
      at += 8 + size + (size & 1);
    }
    return std::vector<uint8_t>();
  };
  const std::vector<uint8_t> kMonoFormat = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
  const std::vector<uint8_t> kStereoFormat = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 1000; ++i) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(i * 7 + 1));
    ramp.push_back(uint8_t(v & 0xFF));
    ramp.push_back(uint8_t(v >> 8));
  }

  struct Case {
    const char* what;
    int kind;
    bool arrangement;
    const char* file;  // the answer of the file question (null: cancelled)
  };
  const Case cases[] = {
      {"a wave project as wave", kAudioKindWave, false, "ramp-out.wav"},
      {"an arrangement as wave", kAudioKindWave, true, "mix.wav"},
      {"an arrangement as Ogg Vorbis", kAudioKindOggVorbis, true, "mix.ogg"},
      {"no Windows Media writer here", kAudioKindWindowsMedia, true, nullptr},
      {"the question cancelled", kAudioKindWave, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProgramIniInt("Factors", kRememberedExportKindKey, c.kind);
    CAudioFXPage* page = Section(2);
    ASSERT_NE(page, nullptr);
    ShowAudioFXPage(c.arrangement ? project_ : wave, nullptr, 1, 0, -1);
    ASSERT_NE(page->Button(40703), nullptr);
    // The user's answers: the file (or a cancel), OK to any message.
    const std::string path = c.file != nullptr ? (out / c.file).string() : std::string();
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.SetHasMainWindow(true);
    if (c.file != nullptr) user.QueueFileDialogAnswer({path});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    ProcessRunFlag.store(0);
    ClickControl(page->Button(40703));
    platform::SetUserBridge(kept);
    EXPECT_EQ(ProcessRunFlag.load(), 1) << "long operations may run again";
    std::vector<std::string> asked, told;
    for (const auto& q : user.Questions()) {
      if (q.kind == platform::ScriptedUserBridge::Asked::kFileDialog) asked.push_back(q.text);
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) told.push_back(q.text);
    }
    if (c.kind == kAudioKindWindowsMedia) {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(told, std::vector<std::string>{kExportFormatUnusableText});
    } else {
      // The export's own question, whichever writes the file.
      EXPECT_EQ(asked, std::vector<std::string>{"Export project..."});
      EXPECT_EQ(told, std::vector<std::string>{});
    }
    if (c.file == nullptr) {
      EXPECT_TRUE(std::filesystem::is_empty(out)) << "nothing written";
      continue;
    }
    const std::vector<uint8_t> file = bytesOf(out / c.file);
    ASSERT_GT(file.size(), 44u);
    if (c.kind == kAudioKindOggVorbis) {
      EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OggS");
      EXPECT_NE(std::string(file.begin(), file.end()).find("vorbis"), std::string::npos);
    } else {
      EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
      EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WAVE");
      EXPECT_EQ(chunk(file, "fmt "), c.arrangement ? kStereoFormat : kMonoFormat);
      const std::vector<uint8_t> data = chunk(file, "data");
      if (c.arrangement) {
        EXPECT_GE(data.size(), 20000u * 4) << "the mix up to the object's end";
        EXPECT_NE(std::count(data.begin(), data.end(), uint8_t(0)), std::ptrdiff_t(data.size())) << "audible";
      } else {
        EXPECT_EQ(data, ramp);
      }
    }
    // Only the file: the mixdown's project loaded from it is closed and its
    // own files are gone.
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      EXPECT_EQ(entry.path().filename(), c.file) << entry.path();
    }
    EXPECT_FALSE(IsNameUsedByOpenProject((out / c.file).string())) << "no project left open on it";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
  }
  WriteProgramIniInt("Factors", kRememberedExportKindKey, kAudioKindWave);
}

// The kind of the file the user chose becomes the remembered export kind;
// a file of the remembered kind writes no key, so that an ini without one
// keeps following the program's default.
TEST_F(EffectSectionInFrame, TheSaveButtonRemembersOnlyAnotherChosenKind) {
  InstallAudioExporters();
  ProjektInfo* wave = Ramp("kinds", 1000);
  ASSERT_NE(wave, nullptr);
  const std::filesystem::path out = home_ / "kinds";
  const struct Case {
    const char* file;
    int stored;         // -1: no key
    const char* magic;  // how a file of the kind chosen begins
  } cases[] = {{"same.wav", -1, "RIFF"}, {"other.ogg", kAudioKindOggVorbis, "OggS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::create_directories(out);
    (void)WriteIniString("Factors", kRememberedExportKindKey, nullptr);
    ASSERT_EQ(ReadProgramIniInt("Factors", kRememberedExportKindKey, -1), -1);
    CAudioFXPage* page = Section(2);
    ASSERT_NE(page, nullptr);
    ShowAudioFXPage(wave, nullptr, 1, 0, -1);
    ASSERT_NE(page->Button(40703), nullptr);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.SetHasMainWindow(true);
    user.QueueFileDialogAnswer({(out / c.file).string()});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    ClickControl(page->Button(40703));
    platform::SetUserBridge(kept);
    // Written in the kind the name chose, not only under its name.
    std::string head(4, '\0');
    std::ifstream(out / c.file, std::ios::binary).read(head.data(), 4);
    EXPECT_EQ(head, c.magic);
    EXPECT_EQ(ReadProgramIniInt("Factors", kRememberedExportKindKey, -1), c.stored);
    std::filesystem::remove_all(out);
  }
  WriteProgramIniInt("Factors", kRememberedExportKindKey, kAudioKindWave);
}

// The program makes its section before any project is bound to it, and every
// section switch makes a new one the same way: the CD meter measures the
// project as soon as the page shows it, without waiting for a medium
// command, follows the page to another project and empties when the page
// lets go of its project, and measures again when the shown project's
// content grows. 3,600,000 frames at 44100 Hz on a 74-minute CD read "01:21"
// with the meter at 4.
TEST_F(EffectSectionInFrame, TheCdMeterMeasuresTheShownProjectFromTheStart) {
  const int keptMedium = Settings().CDMediumType;
  const uint32_t keptFlags = Settings().CDMediumFlags;
  Settings().CDMediumType = 2;
  Settings().CDMediumFlags &= ~1u;
  // The program's start once more, with the medium chosen: the section is
  // made with no project bound, then shows the arrangement.
  ShowAudioFXPage(nullptr, nullptr, 0, 0, -1);
  CloseAudioFXPage(0);
  ut::Pump();
  ASSERT_EQ(GetAudioFXPage(0), nullptr);
  ASSERT_TRUE(StartEffectSection(project_));
  ProjektInfo* source = Ramp("src", 50000);
  ASSERT_NE(source, nullptr);
  NewProjectRequest r = Request("Arrangement 2");
  PendingChildFrameRect = {0, 0, 600, 300};
  ProjektInfo* longer = SendNewProjectCommand(&r);
  ASSERT_NE(longer, nullptr);
  ASSERT_NE(GetMasterMixState(longer, true), nullptr);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&longer->pi_Samples), source, 3550000, 3600000), nullptr);

  const auto shown = [](CAudioFXPage* page) {
    JN_Static* text = page->Text(AudioFXTransportArea::kCdDurationText);
    JN_PeakMeterCtrl* meter = page->Meter(AudioFXTransportArea::kCdMeter);
    JN_UniButton* medium = page->Button(AudioFXTransportArea::kCdMeterMedium);
    if (text == nullptr || meter == nullptr || medium == nullptr) return std::string("no CD meter");
    std::string level = std::to_string(meter->Bar());
    if (meter->Bar() == meter->PixelsOf(4)) level = "4";
    else if (meter->Bar() == 0) level = "0";
    return text->Text() + " | " + level + " | " + medium->Text();
  };
  // The start's own page (the import section), then the pages of two
  // section switches.
  for (const int section : {-1, 1, 2}) {
    SCOPED_TRACE(section);
    if (section >= 0) {
      ASSERT_NE(Section(section), nullptr);
    }
    CAudioFXPage* page = GetAudioFXPage(0);
    ASSERT_NE(page, nullptr);
    // The section goes on with the mixer's project or the one shown before.
    ProjektInfo* bound = GetAudioFXRackState().project;
    ASSERT_TRUE(bound == project_ || bound == longer);
    EXPECT_EQ(shown(page), bound == longer ? "01:21 | 4 | Audio CD 74 min." : "00:00 | 0 | Audio CD 74 min.");
    ShowAudioFXPage(longer, nullptr, 1, 0, -1);
    EXPECT_EQ(shown(page), "01:21 | 4 | Audio CD 74 min.");
    ShowAudioFXPage(project_, nullptr, 1, 0, -1);
    EXPECT_EQ(shown(page), "00:00 | 0 | Audio CD 74 min.");
    ShowAudioFXPage(nullptr, nullptr, 0, 0, -1);
    EXPECT_EQ(shown(page), " | 0 | Audio CD 74 min.") << "no project, no share";
    ShowAudioFXPage(project_, nullptr, 1, 0, -1);
  }
  // The project's content grows while the section shows it: the heartbeat
  // measures it again.
  CAudioFXPage* page = GetAudioFXPage(0);
  ASSERT_NE(page, nullptr);
  EffectSectionHeartbeat(10000);
  EXPECT_EQ(shown(page), "00:00 | 0 | Audio CD 74 min.");
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&project_->pi_Samples), source, 3550000, 3600000), nullptr);
  EffectSectionHeartbeat(11000);
  EXPECT_EQ(shown(page), "01:21 | 4 | Audio CD 74 min.");
  // A save empties the view's track for a moment and is measured then; the
  // content is back as it was: the next beat shows it again.
  SampleInfo* track = ListFirstAs<SampleInfo>(&project_->pi_Samples);
  PlayListEntry* placed = ListFirstAs<PlayListEntry>(&track->si_Objects);
  ASSERT_NE(placed, nullptr);
  const int64_t from = placed->ple_StartZeit, to = placed->ple_EndZeit;
  DeleteVipObject(project_, track, placed);
  UpdateCDMeter(project_);
  EXPECT_EQ(shown(page), "00:00 | 0 | Audio CD 74 min.");
  ASSERT_NE(projecttest::PlaceObject(track, source, from, to), nullptr);
  EffectSectionHeartbeat(11100);
  EffectSectionHeartbeat(12000);
  EXPECT_EQ(shown(page), "01:21 | 4 | Audio CD 74 min.");
  Settings().CDMediumType = keptMedium;
  Settings().CDMediumFlags = keptFlags;
}

// The object page's blink lights and darkens the editor mark of the object
// it shows in that object's lane for three seconds, every half second, and
// then leaves it lit; the page showing another object moves the mark there.
// The effect the help assistant names opens in the rack on the page's
// chain; what the rack's OK keeps is what the page then shows (its strip's
// fader follows the value the rack left) and the chain no longer counts as
// untouched.
// The assistant's questions are the program's message box of OK and
// Cancel: OK goes on, Cancel (or any other answer) does not.
TEST_F(EffectSectionInFrame, TheAssistantGoesOnOnlyWhenItsQuestionIsAnsweredOk) {
  ASSERT_TRUE(GetHelpAssistantHooks().confirm);
  const struct {
    int answer;
    bool goesOn;
  } cases[] = {{IDOK, true}, {IDCANCEL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.SetHasMainWindow(true);
    user.QueueMessageBoxAnswer(c.answer);
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    const bool on = GetHelpAssistantHooks().confirm("Shall the demo start?");
    platform::SetUserBridge(kept);
    EXPECT_EQ(on, c.goesOn);
    const auto asked = user.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Shall the demo start?");
    EXPECT_EQ(asked[0].flags & 0xF, static_cast<uint32_t>(MB_OKCANCEL));
  }
}

AudioEffectId g_assistantEffect = 0;
int32_t g_assistantParameter = 0;
float g_assistantValue = 0.0f;
TEST_F(EffectSectionInFrame, TheAssistantsEffectEditorLeavesThePageOnTheEditedChain) {
  // The strips with a fader: the effect, the value its fader shows, the fader.
  const struct {
    AudioEffectId effect;
    int32_t parameter;
    int fader;
  } strips[] = {{193, 2, 40664}, {235, 13, 40736}, {101, 10, 40741}, {239, 2, 40674},
                {80, 0, 40746},  {238, 111, 40670}, {21, 2, 40623}};
  // The section whose page shows a strip of an effect its chain holds.
  CAudioFXPage* page = nullptr;
  JN_Fader* fader = nullptr;
  g_assistantEffect = 0;
  for (int section = 0; section < 3 && page == nullptr; ++section) {
    CAudioFXPage* p = Section(section);
    if (p == nullptr || p->ChainHolder() == nullptr || *p->ChainHolder() == nullptr) continue;
    for (const auto& s : strips) {
      if ((*p->ChainHolder())->FindEffect(s.effect, 8) == nullptr || p->Fader(s.fader) == nullptr) continue;
      page = p;
      fader = p->Fader(s.fader);
      g_assistantEffect = s.effect;
      g_assistantParameter = s.parameter;
      break;
    }
  }
  ASSERT_NE(page, nullptr) << "a section page with a strip of its chain's effects";
  page->UpdateFromChain();
  const int before = fader->GetPos();
  EffectSlotHooks& hooks = GetEffectSlotHooks();
  const EffectSlotHooks saved = hooks;
  hooks.rackModuleOf = [](int family) { return 1000 + family; };
  // The rack as a user leaves it with OK: the strip's value moved to the
  // other end of its range.
  hooks.openRack = [](const int*, int, CAudioEffect** slot, bool) {
    CAudioEffect* e = slot != nullptr && *slot != nullptr ? (*slot)->FindEffect(g_assistantEffect, 8) : nullptr;
    if (e == nullptr) return 0;
    const int index = e->FindParameterIndex(g_assistantParameter);
    const CAudioParameter* parameter = index >= 0 ? e->ParameterAt(index) : nullptr;
    if (parameter == nullptr) return 0;
    const float now = e->GetParameterValueById(g_assistantParameter);
    float lowest = 0.0f, highest = 0.0f, def = 0.0f;
    parameter->GetRange(&lowest, &highest, &def);
    e->SetParameterValueById(g_assistantParameter, now - lowest > highest - now ? lowest : highest);
    g_assistantValue = e->GetParameterValueById(g_assistantParameter);
    return 1;
  };
  page->SetChainUntouched(true);
  ASSERT_TRUE(GetHelpAssistantHooks().openEffectEditor);
  GetHelpAssistantHooks().openEffectEditor(g_assistantEffect);
  hooks = saved;
  CAudioEffect* edited = *page->ChainHolder();
  ASSERT_NE(edited, nullptr);
  ASSERT_NE(edited->FindEffect(g_assistantEffect, 8), nullptr);
  EXPECT_FLOAT_EQ(edited->FindEffect(g_assistantEffect, 8)->GetParameterValueById(g_assistantParameter),
                  g_assistantValue)
      << "the rack's OK kept the change";
  EXPECT_NE(fader->GetPos(), before) << "the strip shows the value the rack left";
  EXPECT_FALSE(page->ChainUntouched());
}

TEST_F(EffectSectionInFrame, TheObjectPageBlinksTheObjectsEditorMarkInItsLane) {
  ProjektInfo* source = Ramp("src", 50000);
  ASSERT_NE(source, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&project_->pi_Samples);
  ASSERT_NE(track, nullptr);
  PlayListEntry* first = projecttest::PlaceObject(track, source, 0, 20000);
  PlayListEntry* second = projecttest::PlaceObject(track, source, 20000, 40000);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The lane as the project window draws it, 100 frames a pixel; the band
  // along its bottom over each object's middle.
  const auto marks = [&] {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, 60);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, 400, 60};
    HBRUSH white = ::CreateSolidBrush(0xFFFFFF);
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    ViewMapping m{0, 0, 400, 60, 32767.0f, -32768.0f, 0, 40000};
    DrawLaneObjects(project_, dc, track, &m);
    std::string seen;
    for (const int x : {100, 300}) seen += ::GetPixel(dc, x, 57) == RGB(255, 200, 0) ? '#' : '.';
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return seen;
  };
  EXPECT_EQ(marks(), "..");
  ShowAudioFXPage(project_, first, 1, 0, -1);
  ut::Pump();
  ASSERT_NE(GetAudioFXPage(1), nullptr);
  EXPECT_EQ(marks(), "#.") << "the shown object carries the mark";
  // The page's half-second timer flips the description (checked at the
  // binding) and the mark with it for 3000 ms, then leaves the mark lit.
  // On a loaded two-core run one beat was once seen to fall out: the blink
  // is counted by its flips and its end, not beat by beat.
  std::string blink;
  for (int tick = 0; tick < 9; ++tick) {
    ut::Advance(500);
    blink += marks()[0];
  }
  int flips = 0;
  for (size_t i = 1; i < 6; ++i) flips += blink[i] != blink[i - 1] ? 1 : 0;
  EXPECT_EQ(blink[0], '.') << blink << ": the first beat darkens the lit mark";
  EXPECT_GE(flips, 4) << blink << ": the mark blinks for three seconds";
  EXPECT_EQ(blink.substr(6), "###") << blink << ": and is left lit";
  EXPECT_EQ(marks()[1], '.') << "the other object never blinks";

  // Each beat the page asks for has the arrangement's window redrawn once
  // (flag 1, the lanes), so the user sees the mark the lane now draws.
  const auto keptRefresh = GetShellHooks().refreshWindow;
  std::vector<std::pair<ProjektInfo*, int>> redraws;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) { redraws.emplace_back(p, flags); };
  const struct {
    int state;
    char mark;
  } beats[] = {{0, '.'}, {1, '#'}, {0, '.'}, {-1, '#'}};
  for (const auto& b : beats) {
    SCOPED_TRACE(b.state);
    redraws.clear();
    GetObjectSectionHooks().drawEditorMark(project_, first, b.state);
    EXPECT_EQ(marks()[0], b.mark);
    EXPECT_EQ(redraws.size(), 1u);
    if (redraws.size() != 1) continue;
    EXPECT_EQ(redraws[0].first, project_);
    EXPECT_EQ(redraws[0].second, 1);
  }
  redraws.clear();
  GetObjectSectionHooks().drawEditorMark(nullptr, first, -1);
  EXPECT_TRUE(redraws.empty()) << "without a project there is no window to redraw";
  GetShellHooks().refreshWindow = keptRefresh;

  ShowAudioFXPage(project_, second, 1, 0, -1);
  ut::Pump();
  EXPECT_EQ(marks(), ".#");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every value of a chain that its settings carry, member by member and into
// its sub-chains. Meters (the declipper's levels and clip count) are left
// out: the meter feed writes them whenever it runs, so a copy and its
// source show different readings depending on when it last did.
void ChainValuesInto(CAudioEffect* e, std::vector<float>* out) {
  if (e == nullptr) return;
  out->push_back(static_cast<float>(e->GetEffectId()));
  out->push_back(static_cast<float>(e->GetSwitchFlags() & 0x3u));
  for (int p = 0; p < e->GetParameterCount(); ++p) {
    const int32_t id = e->GetParameterId(p);
    const CAudioParameter* parameter = e->ParameterAt(e->FindParameterIndex(id));
    if (parameter != nullptr && !parameter->IsStored()) continue;
    out->push_back(e->GetParameterValueById(id));
  }
  if (auto* chain = dynamic_cast<CAudioEffChain*>(e))
    for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i) ChainValuesInto(m, out);
}

std::vector<float> ValuesOf(CAudioEffect* chain, AudioEffectId only = 0) {
  std::vector<float> out;
  auto* c = dynamic_cast<CAudioEffChain*>(chain);
  for (int i = 0; c != nullptr && c->MemberAt(i) != nullptr; ++i)
    if (only == 0 || c->MemberAt(i)->GetEffectId() == only) ChainValuesInto(c->MemberAt(i), &out);
  return out;
}

// A user's session with the effect section: the rack opened from the
// section's menu commands, every fader and knob of every module moved and
// kept; the cleaning settings saved as a file and loaded into another
// project give that project's restoration members the same values.
TEST_F(EffectSectionInFrame, TheRackTunesTheChainAndItsSettingsTravelToAnotherProject) {
  // As the program's start does: the rack answers the section's requests.
  ASSERT_TRUE(ShowEffectRack(0, 0, 0, 0));
  struct RackOff {
    ~RackOff() { CloseEffectRack(); }
  } rackOff;
  // Every effect of the program, as its start registers them, then a
  // project whose master chain holds them.
  RegisterSimpleEffects();
  NewProjectRequest first = Request("Arrangement 3");
  ProjektInfo* tuned = SendNewProjectCommand(&first);
  ASSERT_NE(tuned, nullptr);
  ASSERT_NE(GetMasterMixState(tuned, true), nullptr);
  SelectProjectMixState(tuned);
  ASSERT_NE(Section(0), nullptr);
  ASSERT_NE(Section(1), nullptr);
  ASSERT_EQ(GetAudioFXRackState().project, tuned);
  CAudioEffect* const* holder = effects::GetMasterFxChain(tuned, false);
  ASSERT_NE(holder, nullptr);
  // The section's menu opens the rack beside the window, working on the
  // chain itself: what a user moves is heard and stays after the rack closes.
  for (const UINT command : {39689u, 39690u}) {
    SCOPED_TRACE(command);
    const std::vector<float> before = ValuesOf(*holder);
    frame_->SendMessage(WM_COMMAND, command, 0);
    ut::Pump();
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    EXPECT_FALSE(IsAudioFXRackModal());
    EXPECT_GE(rack->ModuleCount(), 3);
    for (int at = 0; at < rack->ModuleCount(); ++at) {
      const auto& first = rack->ModuleAt(at)->FirstIds().ids;
      const auto& last = rack->ModuleAt(at)->LastIds().ids;
      for (int position : {0, 240, 37}) {
        for (int32_t id = first[ControlIdCounters::kFaders]; id < last[ControlIdCounters::kFaders]; ++id)
          rack->SendMessage(WM_JNFADER_VCHANGED, static_cast<WPARAM>(id), position);
        for (int32_t id = first[ControlIdCounters::kKnobs]; id < last[ControlIdCounters::kKnobs]; ++id)
          rack->SendMessage(1247, static_cast<WPARAM>(id), position);
      }
    }
    ClickControl(rack->FrameButton(CAudioFXRack::kCloseBtn));
    ut::Pump();
    EXPECT_EQ(GetAudioFXRack(), nullptr);
    EXPECT_NE(ValuesOf(*holder), before);
  }

  // Saved through the section's command, loaded into a second project.
  const std::string folder = GetPresetFolder("DazavuzaVI");
  bridge_->bridge.QueueFileDialogAnswer({folder + "session"});
  frame_->SendMessage(WM_COMMAND, 33774, 0);
  ASSERT_TRUE(std::filesystem::exists(folder + "session.cfx"));
  NewProjectRequest r = Request("Arrangement 2");
  ProjektInfo* other = SendNewProjectCommand(&r);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(GetMasterMixState(other, true), nullptr);
  // The mixer takes up the new project (its window is not built yet); a
  // section switch binds the mixer's project.
  SelectProjectMixState(other);
  ASSERT_NE(Section(0), nullptr);
  ASSERT_NE(Section(1), nullptr);
  ASSERT_EQ(GetAudioFXRackState().project, other);
  CAudioEffect* const* target = effects::GetMasterFxChain(other, false);
  ASSERT_NE(target, nullptr);
  for (const AudioEffectId id : {193, 210, 203, 353}) EXPECT_NE(ValuesOf(*target, id), ValuesOf(*holder, id)) << id;
  bridge_->bridge.QueueFileDialogAnswer({folder + "session.cfx"});
  frame_->SendMessage(WM_COMMAND, 33773, 0);
  for (const AudioEffectId id : {193, 210, 203, 353}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ValuesOf(*target, id).empty());
    EXPECT_EQ(ValuesOf(*target, id), ValuesOf(*holder, id));
  }
}

}  // namespace
}  // namespace rx
