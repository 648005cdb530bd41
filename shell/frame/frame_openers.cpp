#include "shell/frame/frame_openers.h"

#include <string>

#include "effects/services/project_chains.h"
#include "effectui/dialogs/generator_command.h"
#include "effectui/dialogs/smpte_command.h"
#include "engine/core/failure.h"
#include "engine/periphery/edl_project.h"
#include "engine/periphery/folders.h"
#include "engine/project/projects.h"
#include "engine/storage/filedialogs.h"
#include "engine/services/strings.h"
#include "engine/services/unbuilt_commands.h"
#include "io/cd/cd_commands.h"
#include "io/online/online_commands.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/process.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/shell.h"
#include "shell/app/use_counts.h"
#include "shell/app/vel4_app.h"
#include "shell/dialogs/tip_dialog.h"
#include "shell/dialogs/tutorial_material.h"
#include "shell/document/popup_commands.h"
#include "shell/frame/colour_commands.h"
#include "shell/frame/font_commands.h"
#include "shell/menus/shortcut_table.h"
#include "shell/objecteditor/colour_slots.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/objecteditor/draw_mode_dialog.h"
#include "shell/services/cache_dialog.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/project_view.h"
#include "shell/settings/ini_access.h"
#include "shell/view/load_commands.h"
#include "shell/view/open_file.h"
#include "shell/view/session_commands.h"
#include "shell/view/vel4_view.h"
#include "shell/wizards/wizard_commands.h"

namespace rx {

namespace {

enum class Act {
  kRamWave, kHdWave, kImportSample, kNewArrangement, kPlayDialog, kCacheDialog, kDeviceCaps, kManual,
  kHelpFile, kTutorial, kRestartDefaults, kShortcuts, kWizard, kOnline, kCd, kDisplayOptions, kEdlImport,
  kEdlConvert, kMasterChain, kAutoUpdate, kWebPage, kSynthPage, kAppHelp, kSaveSession, kLoadSession, kDefaultColours,
  kViewFont, kTimeDisplayFont, kTipOfTheDay, kColourSetup, kOpenMedia, kWaveGenerator, kSmpteGenerator, kRefuse,
};

struct Row {
  unsigned id;
  Act act;
  const char* area = nullptr;  // what refuses, for kRefuse; the key of kWebPage
  const char* fallback = nullptr;  // kWebPage: the page without the key
};

constexpr int kMsgInsertInstallationCd = 228;
constexpr int kStringHelpFileName = 683;
constexpr int kEdlConversionFolderKind = 40;
constexpr int kAssistantOpenAddress = 2;
constexpr const char* kNoSynthPage = "notfound";

constexpr Row kRows[] = {
    {32897, Act::kRamWave},
    {32898, Act::kHdWave},
    {32803, Act::kImportSample},
    {32805, Act::kImportSample},
    {32907, Act::kNewArrangement},
    {ID_FILE_NEW, Act::kNewArrangement},
    {5157, Act::kPlayDialog},
    {32954, Act::kPlayDialog},
    {33598, Act::kCacheDialog},
    {290, Act::kDeviceCaps},
    {39694, Act::kManual},
    {33572, Act::kHelpFile},
    {33783, Act::kTutorial},
    {33784, Act::kTutorial},
    {39828, Act::kTutorial},
    {42341, Act::kRestartDefaults},
    {33312, Act::kShortcuts},
    {33759, Act::kWizard},
    {33760, Act::kWizard},
    {33761, Act::kWizard},
    {33762, Act::kWizard},
    {34271, Act::kOnline},
    {33535, Act::kCd},
    {42025, Act::kCd},
    {33504, Act::kEdlImport},
    {42298, Act::kEdlConvert},
    {33975, Act::kRefuse, "Batch processing"},
    {33279, Act::kWaveGenerator},
    {33636, Act::kSmpteGenerator},
    {33060, Act::kRefuse, "The synchronisation settings"},
    {33228, Act::kRefuse, "The pre-roll dialog"},
    {kCmdLoadAudioFile, Act::kOpenMedia},
    {ID_FILE_OPEN, Act::kOpenMedia},
    {33158, Act::kRefuse, "The transport console"},
    {32948, Act::kDisplayOptions},
    {42342, Act::kRefuse, "The voice-over dialog"},
    {33140, Act::kRefuse, "The big time display"},
    {kCommandSaveSession, Act::kSaveSession},
    {kCommandLoadSession, Act::kLoadSession},
    {39721, Act::kRefuse, "The track-bouncing quality dialog"},
    {33232, Act::kTipOfTheDay},
    {39822, Act::kAutoUpdate},
    {42335, Act::kWebPage, "CommunityLink", "https://restorix.example/community"},
    {42336, Act::kWebPage, "BlogServiceLink", "https://restorix.example/blog"},
    {39805, Act::kSynthPage},
    {ID_HELP_INDEX, Act::kAppHelp},
    {ID_HELP_USING, Act::kAppHelp},
    {ID_CONTEXT_HELP, Act::kAppHelp},
    {ID_HELP, Act::kAppHelp},
    {ID_DEFAULT_HELP, Act::kAppHelp},
    {33942, Act::kRefuse, "The automatic parameter analysis"},
    {33944, Act::kRefuse, "The automatic parameter analysis"},
    {33945, Act::kRefuse, "The automatic parameter analysis"},
    {33943, Act::kMasterChain},
    {33815, Act::kColourSetup},
    {33588, Act::kDefaultColours},
    {32950, Act::kViewFont},
    {33141, Act::kTimeDisplayFont},
    {ID_APP_ABOUT, Act::kRefuse, "The about dialog"},
};

const Row* FindRow(unsigned id) {
  for (const Row& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

// The shell opens only an existing file here (never a program).
void OpenProgramFile(const std::string& name) {
  const std::string path = platform::ProgramFolder() + "/" + name;
  if (reinterpret_cast<uintptr_t>(::ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
    ShowMessageText(("The file:\n" + path + "\ncould not be opened.").c_str(), 0x30);
}

// The converter named by the setting gets the list the user picks; a
// setting that names no existing file does nothing, and neither the setting
// nor the chosen path is ever read as shell syntax.
void RunEdlConversion() {
  const std::string converter = ReadIniString("Setup", "EDLconvertPath", "");
  if (converter.empty() || !platform::FileExists(converter)) return;
  std::string folder = periphery::GetDefaultFolder(kEdlConversionFolderKind, nullptr), name;
  std::string chosen;
  if (ShowFileDialog(0, folder, name, "*.*|*.*||", 0, 0, nullptr, &chosen) != 1 || chosen.empty()) return;
  (void)platform::StartProgram({converter, "-f0", chosen});
}

// Addresses from the installation and skin files are opened only as web
// pages or documents that exist (RunAssistantAction's rule); anything else
// is said, not run.
void OpenConfiguredAddress(const std::string& address) {
  if (RunAssistantAction(kAssistantOpenAddress, address.c_str()) == 0)
    ShowMessageText(("The address:\n" + address + "\ncould not be opened.").c_str(), 0x30);
}

// File > New and "New project": an empty arrangement in place of every
// open project, in its window. Each changed project is asked about as its
// window closes; one the user keeps stays, and then nothing new is made.
void NewArrangementInPlace() {
  (void)CloseAllProjekte(1);
  if (ProjektInfo* made = NewVirtualProject()) (void)ShowProjectInWindow(made);
}

// The class library's help commands go to the application's handlers.
// Context help has no help mode on this desktop: it is Help, the help of
// the window with the focus; the default help is the index.
void RunAppHelp(unsigned id) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  const unsigned handled = id == ID_CONTEXT_HELP ? ID_HELP : id == ID_DEFAULT_HELP ? ID_HELP_INDEX : id;
  LRESULT result = 0;
  (void)app->OnCmdMsg(handled, 0, 0, 0, &result);
}

}  // namespace

namespace {
// The numbered tutorial videos of the installation: 34400 on from the help
// menu, 34600 on from the video list of the tip of the day while that list
// was the last popup (the ids are shared with every other popup list).
constexpr unsigned kFirstNumberedVideo = 34400, kLastNumberedVideo = 34404;
constexpr unsigned kFirstListedVideo = kPopupCommandFirst;
constexpr unsigned kLastListedVideo = kPopupCommandFirst + kTutorialVideoItems - 1;

int NumberedVideoOf(unsigned id) {
  if (id >= kFirstNumberedVideo && id <= kLastNumberedVideo) return static_cast<int>(id - kFirstNumberedVideo);
  if (id >= kFirstListedVideo && id <= kLastListedVideo && PopupCommandKind() == kPopupTutorialVideos)
    return static_cast<int>(id - kFirstListedVideo);
  return -1;
}
}  // namespace

bool IsOpenerCommand(unsigned id) { return FindRow(id) != nullptr || NumberedVideoOf(id) >= 0; }

namespace {
// Commands 33783, 33784 and 39828 show tutorial videos 1, 2 and 3.
int TutorialOf(unsigned id) { return id == 33783 ? 1 : id == 33784 ? 2 : 3; }
}  // namespace

BOOL RunOpenerCommand(unsigned id) {
  if (const int video = NumberedVideoOf(id); video >= 0) {
    // Not on any disc: the installation CD is asked for, as the video
    // commands of the help menu do.
    if (PlayTutorialVideoEntry(video) == VideoStart::kNotOnCd) (void)ShowMessageId(kMsgInsertInstallationCd, MB_OK);
    return TRUE;
  }
  const Row* r = FindRow(id);
  if (r == nullptr) return FALSE;
  const int command = static_cast<int>(id);
  switch (r->act) {
    case Act::kRamWave: (void)LoadRamWaveProjektCommand(GetActiveProject()); break;
    case Act::kHdWave: (void)OpenHDWaveProjektCommand(GetActiveProject()); break;
    case Act::kImportSample: (void)ImportSampleCommand(GetActiveProject()); break;
    case Act::kNewArrangement: NewArrangementInPlace(); break;
    case Act::kPlayDialog: TogglePlayDialog(); break;
    case Act::kCacheDialog: (void)OpenCacheDialog(); break;
    case Act::kDeviceCaps: (void)ShowWaveOutCaps(-1); break;
    case Act::kManual: OpenProgramFile("manual.pdf"); break;
    case Act::kHelpFile: OpenProgramFile(ResString(kStringHelpFileName, "restorix") + ".hlp"); break;
    case Act::kTutorial: {
      std::string video;
      if (!GetTutorialVideoPath(&video, TutorialOf(id))) {
        (void)ShowMessageId(kMsgInsertInstallationCd, MB_OK);
        break;
      }
      (void)PlayVideoFile(video, false);
      break;
    }
    case Act::kRestartDefaults:
      RestartRequested |= 1;
      if (CWnd* frame = AfxGetMainWnd(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
        (void)::PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
      break;
    case Act::kShortcuts:
      if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) InstallShortcutTable(frame);
      break;
    case Act::kWizard: (void)RunWizardCommand(GetActiveProject(), command); break;
    case Act::kOnline: (void)RunOnlineCommand(GetActiveProject(), command); break;
    case Act::kCd: (void)RunCdCommand(GetActiveProject(), command); break;
    case Act::kDisplayOptions: (void)RunDisplayOptions(GetActiveProject()); break;
    case Act::kEdlImport: (void)periphery::ImportEdlCommand(nullptr); break;
    case Act::kEdlConvert: RunEdlConversion(); break;
    case Act::kMasterChain:
      if (ProjektInfo* p = GetActiveProject(); p != nullptr && p->pi_Kind == kProjektVirtual)
        (void)effects::EnsureMasterAudioFXChain(p);
      break;
    case Act::kAutoUpdate: RunAutoUpdate(); break;
    case Act::kWebPage:
      OpenConfiguredAddress(ReadInstallSetting(kInstallSettingsWeb, kProgramSkinSection, r->area, r->fallback));
      break;
    case Act::kSynthPage:
      if (const std::string url = ReadSkinSetting("SynthUrl", kNoSynthPage); url != kNoSynthPage)
        OpenConfiguredAddress(url);
      break;
    case Act::kAppHelp: RunAppHelp(id); break;
    case Act::kSaveSession: (void)SaveSessionCommand(); break;
    case Act::kLoadSession: (void)LoadSessionCommand(); break;
    case Act::kDefaultColours: RestoreDefaultColoursCommand(); break;
    case Act::kViewFont: (void)ChooseViewFont(); break;
    case Act::kTimeDisplayFont: (void)ChooseTimeDisplayFont(); break;
    case Act::kTipOfTheDay: ShowTipOfTheDay(); break;
    case Act::kColourSetup: ShowColorSetup(); break;
    case Act::kOpenMedia: (void)ImportMediaFiles(GetActiveProject()); break;
    // Without a project window the generators make a project of their own.
    case Act::kWaveGenerator: (void)::GenerateWaveProject(nullptr); break;
    case Act::kSmpteGenerator: (void)::GenerateSmpteProject(nullptr); break;
    case Act::kRefuse: (void)RefuseUnbuiltCommand(r->area, command); break;
  }
  return TRUE;
}

BOOL UpdateOpenerCommand(unsigned id, CCmdUI* u) {
  if (u != nullptr && NumberedVideoOf(id) >= 0) {
    u->Enable(TRUE);
    return TRUE;
  }
  const Row* r = FindRow(id);
  if (r == nullptr || u == nullptr) return FALSE;
  // A tutorial is offered only when its video is there.
  bool enable = true;
  if (r->act == Act::kTutorial) {
    std::string video;
    enable = GetTutorialVideoPath(&video, TutorialOf(id)) && platform::FileExists(video);
  }
  u->Enable(enable ? TRUE : FALSE);
  return TRUE;
}

}  // namespace rx
