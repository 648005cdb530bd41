#include "shell/services/main_frame.h"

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
#include "platform/ui/win/winapi.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "io/services/project_io.h"
#include "shell/services/applause_command.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/document_commands.h"
#include "shell/services/runtime.h"

namespace rx {
namespace {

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

void RunHeartbeat(uint32_t nowMs) {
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

void CMainFrame::SetStatusText(const char* text, uint32_t kind) { rx::SetStatusText(text, kind); }

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(kMsgBufferDone, OnPlaybackMessage)
ON_MESSAGE(kMsgRecordedBuffer, OnRecordedBuffer)
ON_COMMAND(kCmdStopPlay, OnStopPlay)
ON_COMMAND(kCmdStopAndJump, OnStopAndJump)
ON_COMMAND(kCmdColourWaveform, OnColourWaveform)
ON_COMMAND(kCmdRemoveApplause, OnRemoveApplause)
ON_WM_TIMER()
ON_MESSAGE(kMsgStatusText, OnStatusText)
ON_MESSAGE(kMsgMessageBoxRequest, OnMessageBoxOrErrors)
ON_MESSAGE(kMsgProgressReporter, OnProgress)
END_MESSAGE_MAP()

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  // The handle, not the object: a post from a device thread that races the
  // frame's end finds no window and is dropped by the queue.
  const HWND self = m_hWnd;
  ui::SetMainWindowPoster([self](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ::PostMessage(self, message, wParam, lParam) != FALSE;
  });
  SyncRegisterMessages(m_hWnd, kSyncKindRestorix);
  SetTimer(kHeartbeatTimer, kHeartbeatMs);
  return 0;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleSyncWindowMessage(msg, wParam, lParam, &result)) return result;
  return CMDIFrameWnd::WindowProc(msg, wParam, lParam);
}

void CMainFrame::OnDestroy() {
  KillTimer(kHeartbeatTimer);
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

}  // namespace rx

namespace rx {

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kHeartbeatTimer) RunHeartbeat(::GetTickCount());
}

LRESULT CMainFrame::OnStatusText(WPARAM wParam, LPARAM) {
  OnStatusTextMessage(wParam, ::GetTickCount());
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
