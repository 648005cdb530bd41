#include "shell/services/main_frame.h"

#include "shell/frame/frame_commands.h"
#include "shell/frame/mixer_window_command.h"
#include "shell/frame/project_placements.h"
#include "io/online/message_panel.h"
#include "shell/frame/help_news.h"
#include "shell/settings/program_settings.h"
#include "shell/help/help_wizard_ctrl.h"
#include "shell/view/button_tips.h"
#include "shell/view/drop_files.h"
#include "shell/view/similar_audio_dialog.h"
#include "shell/view/load_commands.h"

#include "effectui/rack/audio_fx_page.h"
#include "effectui/services/visualisation_windows.h"
#include "shell/frame/maximised_mode.h"

#include <map>
#include <utility>

#include "engine/core/failure.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_units.h"
#include "engine/storage/progress.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "engine/project/project_io.h"
#include "shell/services/applause_command.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/document_commands.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/frame/command_routing.h"
#include "shell/frame/tools_window_command.h"
#include "shell/frame/window_placement.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/menus/accel_list_dialog.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/menus/menu_commands.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"

namespace rx {
namespace {

std::function<int()>& CloseAllProjectsHook() {
  static std::function<int()> hook;
  return hook;
}

struct Heartbeat {
  std::map<int, HeartbeatHandler> handlers;
  int next = 1;
  std::function<void(int)> recordErrors;
};
Heartbeat& Beat() {
  static Heartbeat* b = new Heartbeat;
  return *b;
}

}  // namespace

int AddHeartbeatHandler(HeartbeatHandler handler) {
  const int handle = Beat().next++;
  Beat().handlers.emplace(handle, std::move(handler));
  return handle;
}

void RemoveHeartbeatHandler(int handle) { Beat().handlers.erase(handle); }

void SetRecordErrorDisplay(std::function<void(int count)> display) { Beat().recordErrors = std::move(display); }

namespace {
struct SpaceStop {
  BackgroundSpaceStopHooks hooks;
  bool wasPlaying = false;
  int armed = 0;  // 1 once the space bar was seen up during this play
};
SpaceStop& TheSpaceStop() {
  static SpaceStop s;
  return s;
}
}  // namespace

void SetBackgroundSpaceStopHooks(BackgroundSpaceStopHooks hooks) { TheSpaceStop().hooks = std::move(hooks); }

void BackgroundSpaceStopStep(bool playing) {
  SpaceStop& s = TheSpaceStop();
  // Each play starts unarmed: the space bar that started it may still be down.
  if (playing && !s.wasPlaying) s.armed = 0;
  s.wasPlaying = playing;
  if (!playing || SettingsFlag(1, 0x20000000)) return;
  // The window layer knows only this program's windows: no foreground
  // window of its own means another program is in front.
  const bool own = s.hooks.ownForeground ? s.hooks.ownForeground() : ::GetForegroundWindow() != nullptr;
  if (own) return;
  const bool down = s.hooks.spaceDown ? s.hooks.spaceDown() : ::GetAsyncKeyState(VK_SPACE) < 0;
  if (down && s.armed == 1) {
    if (s.hooks.stopPlayback) s.hooks.stopPlayback();
    else (void)StopPlayback(17);
  } else if (!down && s.armed == 0) {
    s.armed = 1;
  }
}

void RunHeartbeat(uint32_t nowMs) {
  BackgroundSpaceStopStep(Playback().playing.load() != 0);
  if (Playback().playing.load() == 0) {
    if (UnitsReadyToClose()) CloseAllAudioOutUnits();
  } else if (Playback().positionEvents.load() == 0) {
    FollowPlayPosition(GetPlayUnitOfProject(GetPlaybackProject()));
  }
  ClearStaleStatusPanes(nowMs);
  // A handler may add or remove handlers: run over a copy.
  const auto handlers = Beat().handlers;
  for (const auto& [handle, handler] : handlers) {
    if (handler) handler(nowMs);
  }
}

void SetCloseAllProjectsHook(std::function<int()> hook) { CloseAllProjectsHook() = std::move(hook); }

void CMainFrame::SetStatusText(const char* text, uint32_t kind) { rx::SetStatusText(text, kind); }

void CMainFrame::StartProgressDisplay(int textId, int32_t word1, int32_t word2, int status) {
  rx::StartProgressDisplay(&status_, this, textId, word1, word2, status);
}
void CMainFrame::EndProgressDisplay() { rx::EndProgressDisplay(&status_, this); }
void CMainFrame::StepProgressDisplay(const ProgressDisplayRecord& record, int64_t forward, int64_t backward) {
  SetProgressByRange(&status_, record, forward, backward);
}
void CMainFrame::SetProgressDisplay(int64_t position, const ProgressDisplayRecord* record, int textId,
                                    uint32_t flags) {
  SetProgressByValue(&status_, position, record, textId, flags);
}

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_MESSAGE(kMsgBufferDone, OnPlaybackMessage)
ON_MESSAGE(kMsgRecordedBuffer, OnRecordedBuffer)
ON_COMMAND(kCmdStopPlay, OnStopPlay)
ON_COMMAND(kCmdStopAndJump, OnStopAndJump)
ON_COMMAND(kCmdColourWaveform, OnColourWaveform)
ON_COMMAND(kCmdRemoveApplause, OnRemoveApplause)
ON_COMMAND(kCmdSimilarAudioSearch, OnSimilarAudioSearch)
ON_COMMAND(kCmdLoadProject, OnLoadProject)
ON_COMMAND_RANGE(kCmdShortcutListBlanks, kCmdShortcutListDialog, OnShortcutList)
ON_WM_TIMER()
ON_WM_DROPFILES()
ON_MESSAGE(kMsgStatusText, OnStatusText)
ON_MESSAGE(kMsgMessageBoxRequest, OnMessageBoxOrErrors)
ON_MESSAGE(kMsgProgressReporter, OnProgress)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  // The skin draws the caption and the menu bar: the window system's menu
  // bar goes, the caption bar takes its place above the toolbars.
  ::SetMenu(m_hWnd, nullptr);
  if (!caption_.Create(this, kCaptionBarId)) return -1;
  static constexpr unsigned kBars[4][2] = {{kBarMain, 2}, {kBarPosition, 3}, {kBarRange, 165}, {kBarMouseMode, 258}};
  for (int i = 0; i < 4; ++i)
    if (!bars_[i].CreateBar(this, kBars[i][0], kBars[i][1])) return -1;
  if (!textBar_.CreateBar(this)) return -1;
  // The bars share the row under the menu bar, each to the right of the one
  // before, as long as the window is wide enough.
  DockControlBarLeftOf(&bars_[1], &bars_[0]);
  DockControlBarLeftOf(&bars_[2], &bars_[1]);
  DockControlBarLeftOf(&bars_[3], &bars_[2]);
  DockControlBarLeftOf(&textBar_, &bars_[3]);
  if (!status_.Create(this)) return -1;
  progressSink_ = MakeMainFrameProgressSink(&status_, this);
  (void)SetProgressDisplaySink(progressSink_.get());
  // The handle, not the object: a post from a device thread that races the
  // frame's end finds no window and is dropped by the queue.
  const HWND self = m_hWnd;
  ui::SetMainWindowPoster([self](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ::PostMessage(self, message, wParam, lParam) != FALSE;
  });
  SyncRegisterMessages(m_hWnd, OwnSyncKind());
  // The help assistant from the installation's file, opening downwards or
  // upwards from where it is asked for; a panel that cannot be made leaves
  // the "Tasks" command without one.
  helpPanel_ = std::make_unique<CHelpWizardCtrl>("helpwizard.ini", kHelpStylePopup | kHelpStyleGrowUp);
  if (helpPanel_->CreatePanel(this)) FrameHelpNews().helpPanel = helpPanel_.get();
  else helpPanel_.reset();
  FrameHelpNews().tooltip = &helpTip_;
  if (helpTipWindow_.Create(this, 0, nullptr)) FrameHelpNews().tipWindow = &helpTipWindow_;
  // The news host only with its layout file; without it the news requests
  // find no panel.
  (void)CreateNewsFeedHost(this, Settings().NewsFeedSettings, &news_);
  SetTimer(kNewsRefreshTimer, kNewsRefreshMs);
  SetTimer(kHeartbeatTimer, kHeartbeatMs);
  return 0;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleSyncWindowMessage(msg, wParam, lParam, &result)) return result;
  if (HandleHelpNewsMessage(this, msg, wParam, lParam, &result)) return result;
  if (msg == WM_ACTIVATEAPP) OnFrameActivateApp(wParam != 0);
  if (msg == WM_ENTERMENULOOP || (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE)) CancelViewToolTips();
  // The skinned caption has no system frame: the maximise command switches
  // the program's own maximised mode.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE) {
    // The effect section's analyser strip belongs to the maximised layout.
    if (MainMaximisedMode().Toggle(this)) {
      SetAudioFXPageEnlargedLayout(MainMaximisedMode().Active());
      if (MainMaximisedMode().Active()) AlignRackPageWindows(this);
    }
    return 0;
  }
  if (HandleMixerFrameMessage(msg, wParam)) return 0;
  if (msg == kMsgOpenMenuBar) {
    caption_.OpenMenuBarPopup(static_cast<int>(wParam));
    return 0;
  }
  return CMDIFrameWnd::WindowProc(msg, wParam, lParam);
}

void CMainFrame::OnUpdateFrameMenu(HMENU menuAlt) { caption_.SetMenuInForce(menuAlt); }

BOOL CMainFrame::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CCmdUI* update = code == CN_UPDATE_COMMAND_UI ? reinterpret_cast<CCmdUI*>(lParam) : nullptr;
  if (RecordState().Recording.load() != 0 && IsCommandBlockedWhileRecording(id, update)) return TRUE;
  if (IsKeyCaptureActive()) return TRUE;
  // The Window menu's horizontal tiling keeps the project windows'
  // placements before it tiles.
  if (code == 0 && id == ID_WINDOW_TILE_HORZ && wParam != ui::win::msgmap::kCommandProbe)
    return RunPlacementCommand(id, this);
  // File > New makes the program's empty arrangement: the class library's
  // own would make a window without a project and say so.
  if (id == ID_FILE_NEW) {
    if (code == CN_UPDATE_COMMAND_UI) return UpdateFrameCommand(id, update);
    if (code == 0 && wParam != ui::win::msgmap::kCommandProbe) return RunFrameCommand(id, [](int) { return nullptr; });
    return code == 0 ? TRUE : FALSE;
  }
  if (CMDIFrameWnd::OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  // The frame's own commands come last, after the project's.
  if (code == CN_UPDATE_COMMAND_UI) return UpdateFrameCommand(id, update);
  if (code != 0) return FALSE;
  if (wParam == ui::win::msgmap::kCommandProbe) return IsFrameCommand(id) ? TRUE : FALSE;
  return RunFrameCommand(id, [this](int index) { return index >= 0 && index < 4 ? &bars_[index] : nullptr; });
}

void CMainFrame::OnDropFiles(HDROP drop) {
  POINT at{};
  const std::vector<std::string> files = TakeDroppedFiles(drop, &at);
  ::ClientToScreen(m_hWnd, &at);
  DropFilesOnMainFrame(files, at);
}

void CMainFrame::OnClose() {
  if (IsPlaybackRunning()) (void)StopPlayback(17);
  if (!toolbarIni_.empty()) {
    SaveToolbarLayout(this, toolbarIni_);
    WriteHiddenMenuCommands(toolbarIni_);
  }
  const std::function<int()>& hook = CloseAllProjectsHook();
  const int allClosed = hook ? hook() : CloseAllProjekte(0);
  SaveWindowPlacement(this, "Main");
  StoreVisualisationWindowRects(TRUE);
  StoreToolsWindowAtClose();
  // A project that stays open keeps the program running; what was stored
  // above stays stored.
  if (allClosed == 0) return;
  SetRuntimeFlag(kRuntimeClosing, true);
  CMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
  KillTimer(kHeartbeatTimer);
  KillTimer(kNewsRefreshTimer);
  ReleaseNewsFeedHost(&news_);
  HelpNewsState& help = FrameHelpNews();
  if (help.helpPanel == helpPanel_.get()) help.helpPanel = nullptr;
  if (help.tooltip == &helpTip_) help.tooltip = nullptr;
  if (help.tipWindow == &helpTipWindow_) help.tipWindow = nullptr;
  helpPanel_.reset();
  // Progress calls after the frame is gone draw nothing.
  if (progressSink_ != nullptr) {
    ProgressDisplaySink* installed = SetProgressDisplaySink(nullptr);
    if (installed != progressSink_.get()) (void)SetProgressDisplaySink(installed);  // another's, kept
    progressSink_.reset();
  }
  SyncBroadcastClose();
  ui::SetMainWindowPoster({});
  CMDIFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnPlaybackMessage(WPARAM wParam, LPARAM lParam) {
  return HandlePlaybackMessage(kMsgBufferDone, wParam, lParam);
}

LRESULT CMainFrame::OnRecordedBuffer(WPARAM wParam, LPARAM lParam) {
  return HandlePlaybackMessage(kMsgRecordedBuffer, wParam, lParam);
}

void CMainFrame::OnStopPlay() { HandlePlaybackMessage(kWmCommand, kCmdStopPlay, 0); }

void CMainFrame::OnStopAndJump() { HandlePlaybackMessage(kWmCommand, kCmdStopAndJump, 0); }

// The active project's document commands.
void CMainFrame::OnColourWaveform() { (void)RunDocumentCommand(GetActiveProject(), kCmdColourWaveform); }

void CMainFrame::OnRemoveApplause() { (void)RunDocumentCommand(GetActiveProject(), kCmdRemoveApplause); }
void CMainFrame::OnLoadProject() { (void)OpenProjektCommand(); }

void CMainFrame::OnSimilarAudioSearch() {
  (void)RunDocumentCommand(GetActiveProject(), kCmdSimilarAudioSearch);
}

void CMainFrame::OnShortcutList(UINT id) { (void)RunShortcutListCommand(id); }

}  // namespace rx

namespace rx {

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kHeartbeatTimer) {
    RunHeartbeat(::GetTickCount());
    caption_.FollowRackWorkStep();
  }
  if (id == kNewsRefreshTimer) {
    KillTimer(kNewsRefreshTimer);
    if (CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel) panel->Refresh();
  }
}

LRESULT CMainFrame::OnStatusText(WPARAM wParam, LPARAM) {
  const int pane = OnStatusTextMessage(wParam, ::GetTickCount());
  // A text for the caption pane shows unless a progress display runs.
  if (pane == 0 && !MainProgressState().active) status_.DrawStatusLine(StatusPaneText(0));
  return 0;
}

LRESULT CMainFrame::OnMessageBoxOrErrors(WPARAM wParam, LPARAM lParam) {
  if (lParam == 1) {
    if (Beat().recordErrors) Beat().recordErrors(static_cast<int>(wParam));
    return 0;
  }
  return OnMessageBoxRequest(static_cast<uint32_t>(wParam));
}

LRESULT CMainFrame::OnProgress(WPARAM wParam, LPARAM lParam) {
  HandleProgressReporterMessage(wParam, lParam);
  return 0;
}

}  // namespace rx
