#pragma once
// restorix's main frame: the MDI frame that the engine's worker threads
// reach. While it exists it is the target of the bridge's posts, and it
// hands the playback and recording messages (buffer refills 957, recorded
// slots 960, the stop commands 33965 and 33590) to the transport. It
// announces restorix to the user's other programs and carries out their
// sync messages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/win/mdi.h"
#include "guikit/controls/tooltip.h"
#include "shell/dialogs/tooltip.h"
#include "shell/frame/caption_bar.h"
#include "shell/frame/news_feed_host.h"
#include "shell/frame/progress_display.h"
#include "shell/frame/uni_toolbar.h"

namespace rx {

class CHelpWizardCtrl;

// The 30 ms heartbeat of the main frame: every tick closes the output
// units once a play has ended, follows the play position while playing,
// clears stale status panes and then runs the handlers added here (scrub
// idle, record status, meters ...) with the tick's time in milliseconds.
inline constexpr UINT_PTR kHeartbeatTimer = 5173;
inline constexpr UINT kHeartbeatMs = 30;
// The news panel's one refresh after the start.
inline constexpr UINT_PTR kNewsRefreshTimer = 35177;
inline constexpr UINT kNewsRefreshMs = 300000;
using HeartbeatHandler = std::function<void(uint32_t nowMs)>;
// A handle for RemoveHeartbeatHandler.
int AddHeartbeatHandler(HeartbeatHandler handler);
void RemoveHeartbeatHandler(int handle);
// One tick, as the timer runs it (also for tests and benchmarks).
void RunHeartbeat(uint32_t nowMs);
// The record-error display of message 1145 with lParam 1 (the count in
// wParam); the record window installs it.
void SetRecordErrorDisplay(std::function<void(int count)> display);

// The heartbeat's stop by a space bar pressed while another program has
// the foreground: a space bar already held when playback started (or when
// the program lost the foreground) stops nothing until it was released
// once. The inputs are hooks so that tests can script them.
struct BackgroundSpaceStopHooks {
  std::function<bool()> spaceDown;        // the space bar is held
  std::function<bool()> ownForeground;    // a window of this program is in front
  std::function<void()> stopPlayback;     // StopPlayback(17)
};
void SetBackgroundSpaceStopHooks(BackgroundSpaceStopHooks hooks);
// One heartbeat step; `playing` as the transport reports it.
void BackgroundSpaceStopStep(bool playing);

// What closing the main window asks of the projects: 1 when every project
// closed (the program may end), 0 when one stays open. Tests script it.
void SetCloseAllProjectsHook(std::function<int()> hook);

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;
  // The bars, made with the frame.
  CSkinCaptionBar& CaptionBar() { return caption_; }
  CUniToolBar& ToolBar(int index) { return bars_[index]; }
  CTextToolBar& TextToolBar() { return textBar_; }
  // The bar-layout file the close stores the bars in ("<ini>_TB.ini").
  void SetToolbarIni(std::string path) { toolbarIni_ = std::move(path); }
  CSkinStatusLine& StatusLine() { return status_; }

  // The progress display in the status line (what the engine's progress
  // calls reach while the frame lives). Start: the caption of string
  // `textId`; with `status` not 0 only the caption and the start time are
  // taken. Set: `position` inside the record's range (null: the default
  // record). Step: a cursor run's forward or backward position.
  void StartProgressDisplay(int textId, int32_t word1, int32_t word2, int status);
  void EndProgressDisplay();
  void StepProgressDisplay(const ProgressDisplayRecord& record, int64_t forward, int64_t backward);
  void SetProgressDisplay(int64_t position, const ProgressDisplayRecord* record, int textId, uint32_t flags);
  // The skinned caption bar is the menu bar: the menu of the active project
  // window (null: the frame's own) goes to it, and the window system's
  // menu bar stays off.
  void OnUpdateFrameMenu(HMENU menuAlt) override;

 protected:
  // Refuses the commands that would disturb a recording and every command
  // while the shortcut editor captures a key; the rest routes as usual.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnClose();
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  LRESULT OnPlaybackMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordedBuffer(WPARAM wParam, LPARAM lParam);
  void OnStopPlay();
  void OnStopAndJump();
  void OnColourWaveform();
  void OnRemoveApplause();
  void OnSimilarAudioSearch();
  void OnLoadProject();
  void OnShortcutList(UINT id);
  void OnTimer(UINT_PTR id);
  void OnDropFiles(HDROP drop);
  LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
  LRESULT OnMessageBoxOrErrors(WPARAM wParam, LPARAM lParam);
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam);

 public:
  // Sets a status pane (kind: the pane in the low word, 1 the record
  // messages); any thread.
  static void SetStatusText(const char* text, uint32_t kind);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCaptionBar caption_;
  CUniToolBar bars_[4];
  CTextToolBar textBar_;
  CSkinStatusLine status_;
  std::unique_ptr<ProgressDisplaySink> progressSink_;
  std::unique_ptr<CHelpWizardCtrl> helpPanel_;
  CToolTip helpTip_;
  CQV_ToolTip helpTipWindow_;
  NewsFeedParts news_;
  std::string toolbarIni_;
};

}  // namespace rx
