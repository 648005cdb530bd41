#include "shell/document/doc_template.h"
#include "shell/app/vel4_app.h"

#include "shell/app/crash_guard.h"
#include "shell/app/sign_in_step.h"

#include <clocale>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <stdexcept>

#include "effectui/rack/effect_rack.h"
#include "effectui/rack/rack_plugin_slot_host.h"
#include "effectui/services/visualisation_opening.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/visu_window.h"
#include "engine/playback/midi_devices.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/filenames.h"
#include "platform/base/files.h"
#include "io/cd/cd_engine.h"
#include "io/formats/codec_start.h"
#include "guikit/skin/skin_engine.h"
#include "io/online/internet_services.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/vst_block_host.h"
#include "platform/ui/program_start.h"
#include "platform/ui/win/interprog.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/app/key_state.h"
#include "shell/app/start_steps.h"
#include "shell/dialogs/start_dialog.h"
#include "shell/dialogs/startup_dialogs.h"
#include "shell/frame/skin_choice_command.h"
#include "shell/frame/tools_window_command.h"
#include "shell/frame/window_placement.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"
#include "shell/document/file_commands.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/main_frame.h"
#include "shell/siblings/edit_requests.h"
#include "shell/services/program_hooks.h"
#include "engine/core/runtime.h"
#include "shell/frame/analyser_commands.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"
#include "shell/view/overview_redraw.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"

namespace rx {

uint32_t RestartRequested = 0;

namespace {
constexpr UINT kRecentFiles = 10;

// A file named on the command line, as a full path.
std::string FullPathOf(const std::string& arg) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(arg, ec);
  return ec ? arg : full.lexically_normal().string();
}
}  // namespace

BEGIN_MESSAGE_MAP(CVel4App, CWinApp)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentEntry)
END_MESSAGE_MAP()

CVel4App::CVel4App(const char* name) : CWinApp(name) {}

CDocument* CVel4App::OpenDocumentFile(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  ProjektInfo* opened = OpenFileByType(FullPathOf(path), 1, 1, nullptr, nullptr, kOpenForCommandLine);
  auto* frame = opened != nullptr ? static_cast<CFrameWnd*>(opened->pi_Window) : nullptr;
  return frame != nullptr ? frame->GetActiveDocument() : nullptr;
}

namespace {

// Files of later starts, oldest first, until they can open.
std::deque<std::string>& HandedOverFiles() {
  static std::deque<std::string> files;
  return files;
}
UINT_PTR handOverTimer = 0;
// How often the handed-over files look again whether they may open.
constexpr UINT kHandOverRetryMs = 150;

// Not while a question is on screen: the file must not open under a
// dialog that is about to close or replace the projects (a dialog disables
// the main window while it runs).
bool MayOpenHandedOverFiles() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr && main->GetSafeHwnd() != nullptr && ::IsWindowEnabled(main->m_hWnd) &&
         GetModalGuardKind() == 0;
}

void OpenHandedOverFiles(HWND, UINT, UINT_PTR, DWORD) {
  if (!MayOpenHandedOverFiles()) return;  // the timer looks again
  ::KillTimer(nullptr, handOverTimer);
  handOverTimer = 0;
  CWinApp* app = AfxGetApp();
  while (app != nullptr && !HandedOverFiles().empty()) {
    const std::string path = HandedOverFiles().front();
    HandedOverFiles().pop_front();
    (void)app->OpenDocumentFile(path.c_str());
  }
}

}  // namespace

BOOL CVel4App::OpenShellFile(const char* path) {
  if (path == nullptr || *path == '\0') return FALSE;
  HandedOverFiles().emplace_back(path);
  if (handOverTimer == 0) handOverTimer = ::SetTimer(nullptr, 0, kHandOverRetryMs, &OpenHandedOverFiles);
  return handOverTimer != 0 ? TRUE : FALSE;
}

void CVel4App::AddToRecentFileList(const char* path) {
  if (path == nullptr || *path == '\0') return;
  static const struct {
    const char* from;
    const char* to;
  } kListed[] = {{".hdp", ".wav"}, {".wa0", ".HDP"}, {".wa1", ".HDP"}, {".hmp", ".mp3"},
                 {".hap", ".aif"}, {".hgp", ".ogg"}, {".hpp", ".MPG"}};
  std::string listed = path;
  const std::string ext = GetLowerPathExtension(listed);
  for (const auto& m : kListed) {
    if (ext == m.from) {
      ChangeFileExtension(listed, m.to, true);
      break;
    }
  }
  // The audio file beside a wave project may carry its extension in capitals.
  if (ext == ".hdp" && !platform::FileExists(listed)) {
    std::string upper = listed;
    ChangeFileExtension(upper, ".WAV", true);
    if (platform::FileExists(upper)) listed = upper;
  }
  CWinApp::AddToRecentFileList(listed.c_str());
}

BOOL CVel4App::OnOpenRecentEntry(UINT id) {
  (void)RunFileCommand(nullptr, id);
  return TRUE;
}

BOOL CVel4App::InitInstance() {
  const StartSwitch sw = ClassifyCommandLine(m_args);
  // The file types are known to the desktop from the installed entry; the
  // switch only has to end the program without a window.
  if (sw == StartSwitch::kUnregister || sw == StartSwitch::kRegister) return FALSE;
  std::setlocale(LC_ALL, "C");
  InstallCrashGuard();
  (void)InstallSyncLogWriter();
  // Where this account cannot write the file types, the program may start
  // again under another one; then this start ends here.
  if (RunLogOnStep(m_args) == LogOnOutcome::kRestarted) return FALSE;
  EnableSplashScreen(TRUE);
  (void)InitMidiDevices();
  if (!CheckCdEngineLibraries()) {
    failureCode_ = 1;
    return FALSE;
  }
  (void)RegisterComServer("oggds.dll");
  // A second start hands its files to the running restorix and ends here.
  if (EnableShellOpen()) return FALSE;
  if (!CheckSoundDevices()) {
    failureCode_ = 1;
    return FALSE;
  }
  programIni_ = ProgramIniPath();
  StartInstanceTempFolder();
  if (!StartEngine(programIni_)) {
    failureCode_ = 1;
    return FALSE;
  }
  engineStarted_ = true;
  // A project's lock names the program that holds it.
  projectfile::GetProjectFileHooks().programTitle = ProgramTitle();
  // The recent files of earlier runs (the class library writes them back
  // at the exit).
  LoadStdProfileSettings(kRecentFiles);
  // The commands the user hid stay hidden from the first menu on.
  ReadHiddenMenuCommands(ToolbarIniPath(programIni_));
  // Other programs of the user reach this one from its first window on.
  ui::win::StartInterProgram(m_pszAppName);
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(kMainFrameResource)) {  // deleted with its window
    failureCode_ = 1;
    return FALSE;
  }
  if (!ui::CreateFrameStatusBar(frame)) {
    frame->DestroyWindow();
    failureCode_ = 1;
    return FALSE;
  }
  InitTimeDisplayLabels();
  InitSkinEngine();
  StartArrangementSkin();
  skinStarted_ = true;
  // The tools window's object comes with the skin; its frame opens below.
  (void)InstallToolsWindow();
  // The keyboard shortcuts the user stored, else the built-in ones.
  (void)LoadShortcutTable();
  InstallShortcutTable(frame);
  // The skin draws the caption and the border.
  frame->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  m_pMainWnd = frame;
  // The analyser windows keep their settings in the program settings' slots.
  SetVisuSlotAccess([](int group, int number) -> VisuSettings* {
    ProgramSettings& settings = Settings();
    return group == 1 ? &settings.PlaybackVis[number - 1] : &settings.RecordVis[number - 1];
  });
  // The analyser commands act on the window activated last.
  SetAnalyserAccess({[]() -> VisuSettings* {
                       VisuWindow* w = MostRecentPlaybackVisuWindow();
                       return w != nullptr ? w->MutableSettings() : nullptr;
                     },
                     [](int) {
                       if (VisuWindow* w = MostRecentPlaybackVisuWindow()) {
                         w->ApplySettings();
                         w->StoreKindDefaults();
                       }
                     },
                     [](int kind) {
                       if (VisuWindow* w = MostRecentPlaybackVisuWindow()) (void)w->ChangeKind(kind);
                     },
                     [] {
                       if (VisuWindow* w = MostRecentPlaybackVisuWindow()) (void)w->OpenNew();
                     },
                     [] {
                       for (VisuWindow* w : AllVisuWindows()) {
                         w->ResetDisplay(true, true);
                         (void)w->Paint(true);
                       }
                     }});
  // The keyboard layer reaches the frame, the rack and the views from here on.
  InstallProgramKeyLayerHooks();
  // The plug-ins in track and object slots run in the mix from here on,
  // and the effect rack's plug-in strips reach them.
  InstallVstPluginHost();
  InstallRackPluginSlotHost();
  // From here on a new project gets its window, with the project view in it.
  SetProjectViewClass(RUNTIME_CLASS(CVel4View));
  InstallProjectWindows(MakeProjectWindowTemplate());
  // Overviews of long files are built in the background from here on, and
  // their windows repaint as they grow.
  StartOverviewRedraws();
  InitInternetServices();
  frame->SetToolbarIni(ToolbarIniPath(programIni_));
  LoadToolbarLayout(frame, ToolbarIniPath(programIni_));
  frame->DragAcceptFiles(TRUE);
  InitMP3ReaderLock();
  frame->SetWindowText(ProgramTitle().c_str());
  // A start-up layout places the main window itself; without one the saved
  // placement does, and the first start on a wide screen opens maximised.
  const bool laidOut = RestoreStartupLayout(false);
  const int show = laidOut ? SW_SHOWNORMAL : RestoreWindowPlacement(frame, "Main", true, false, programIni_);
  frame->RecalcLayout();
  frame->SetFocus();
  // The layout's projects come before the empty arrangement, which every
  // start makes beside them.
  (void)RestoreStartupLayout(true);
  // The arrangement a user starts with; the command line's files are meant for it.
  ProjektInfo* arrangement = NewVirtualProject();
  RECT place{};
  frame->GetWindowRect(&place);
  if (!ShowEffectRack(place.left, place.bottom, 0, 0)) {
    failureCode_ = 1;
    return FALSE;
  }
  (void)StartEffectSection(arrangement);
  frame->ShowWindow(SW_SHOW);
  // The tools window stands where it was when the last run closed it.
  OpenToolsWindowAtStart();
  // The analyser windows that were open at the last exit open again.
  if (AnyVisualisationSlotOpen()) (void)OpenVisualisationWindows(frame, 1, 1, 2);
  // Maximised is the frame's own mode (the skinned caption has no system
  // frame): its normal placement stays what was restored, so that leaving
  // the mode gives it back and the exit stores the mode's rectangle.
  if (show == 3) frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  HideSplashScreen();
  if (OwnSyncKind() == kSyncKindMelodrom) {
    // melodrom opens what restorix hands it, with the range and section
    // asked for; without files it opens nothing and asks nothing.
    if (sw == StartSwitch::kFiles) (void)RunEditCommandLine(m_args, arrangement);
  } else if (sw == StartSwitch::kNone || sw == StartSwitch::kLogOn) {
    (void)ShowStartDialog(nullptr);
  } else if (sw == StartSwitch::kFiles) {
    // A file that cannot be opened is named with the reason: the user
    // asked for it and would otherwise see nothing happen.
    for (const std::string& arg : m_args) (void)OpenFileByType(FullPathOf(arg), 1, 1, arrangement, nullptr, kOpenForCommandLine);
  }
  SetStatusText("", 0);
  return TRUE;
}

BOOL CVel4App::PreTranslateMessage(MSG* msg) {
  bool translate = true;
  if (FilterInputMessage(msg, &translate)) return TRUE;
  return translate ? CWinApp::PreTranslateMessage(msg) : FALSE;
}

BOOL CVel4App::PumpMessage() {
  // The C++ runtime's code for an exception object, as the reports name it.
  constexpr uint32_t kCppException = 0xE06D7363;
  int verdict = kCrashExecuteHandler;
  try {
    return CWinApp::PumpMessage();
  } catch (const std::exception& e) {
    verdict = CrashGuardFilter(kCppException, e.what());
  } catch (...) {
    verdict = CrashGuardFilter(kCppException, nullptr);
  }
  // A failure inside the crash handling itself goes on to the window
  // layer's last guard, which ends the process.
  if (verdict != kCrashExecuteHandler) throw std::runtime_error("failure inside the crash guard");
  return TRUE;
}

BOOL CVel4App::IsIdleMessage(MSG* msg) { return MayEndIdle(msg) ? CWinApp::IsIdleMessage(msg) : FALSE; }

int CVel4App::ExitInstance() {
  ui::win::StopInterProgram();
  StopOverviewRedraws();
  if (engineStarted_) {
    SaveVstPluginList();
    if (!StopEngine(programIni_)) {
      // The session's changes are gone with the program; say so where the
      // program was started from and in its exit code.
      std::fprintf(stderr, "%s: the settings could not be written to %s\n", m_pszAppName, programIni_.c_str());
      failureCode_ = 1;
    }
    engineStarted_ = false;
    if (skinStarted_) {
      RemoveToolsWindow();
      EndArrangementSkin();
      ExitSkinEngine();
    }
    skinStarted_ = false;
    ReleaseVorbisCodec();
    ReleaseDirectXHost();
    FreeInternetServices();
    ReleaseVisualisationBuffers();
  }
  CloseMidiInputs(0, true);
  RemoveProjectWindows();
  CloseEffectRack();
  EndInstanceTempFolder();
  const int code = CWinApp::ExitInstance();
  if ((RestartRequested & 1) != 0 && !programIni_.empty()) {
    MoveSettingsAsideForRestart(programIni_);
    (void)StartProgramAgain();
  }
  return failureCode_ != 0 ? failureCode_ : code;
}

}  // namespace rx
