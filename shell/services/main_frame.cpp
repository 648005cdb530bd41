#include "shell/services/main_frame.h"

#include "engine/playback/playback_queue.h"
#include "engine/recording/record_units.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "shell/services/cm_sync_window.h"

namespace rx {

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(kMsgBufferDone, OnPlaybackMessage)
ON_MESSAGE(kMsgRecordedBuffer, OnRecordedBuffer)
ON_COMMAND(kCmdStopPlay, OnStopPlay)
ON_COMMAND(kCmdStopAndJump, OnStopAndJump)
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
  return 0;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleSyncWindowMessage(msg, wParam, lParam, &result)) return result;
  return CMDIFrameWnd::WindowProc(msg, wParam, lParam);
}

void CMainFrame::OnDestroy() {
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

}  // namespace rx
