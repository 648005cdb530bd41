#pragma once
// The floating "Video monitor" window: the linked video of one project,
// shown while it plays and whenever the edit position moves, along a frame
// clock of its own that the audio corrects. A timer ticks once per frame;
// each tick wakes the frame work (or, with video play prioritised, does it
// at once with frame skipping), which decodes and converts the frame under
// the video frame lock; the user-interface thread then presents it, through
// the video surface when overlay is on, else by GDI. One window for the
// whole run.
//
// User-interface thread, except DrawCurrentFrame (the frame work).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/core/records.h"
#include "guikit/controls/menu.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/videosurface/ddraw_window.h"
#include "shell/video/video_frames.h"

namespace rx {

inline constexpr UINT kVideoWindowTemplate = 618;
inline constexpr UINT kCmdOriginalVideoSize = 33897;
inline constexpr UINT kCmdHalfVideoSize = 33898;
inline constexpr UINT kCmdQuarterVideoSize = 33899;
inline constexpr UINT kCmdDoubleVideoSize = 33900;
inline constexpr UINT kCmdMediaLink = 32972;
inline constexpr UINT kCmdVideoWindow = 42237;
// The video monitor's context menu (its first submenu is shown).
inline constexpr const char* kVideoWindowMenu = "POPUP_VIDEOWINDOW";

class CVideoWindow : public CDialog {
 public:
  static CVideoWindow& Instance();
  ~CVideoWindow() override;

  BOOL OpenVideoWindow(ProjektInfo* project, const RECT* saved);
  int StartVideoWindowPlayback(ProjektInfo* project);
  void StopVideoWindowPlayback();
  void SeekVideoWindow(double ms);
  int SyncVideoClock(int audibleMs);
  void DrawVideoWindowFrame(int64_t position, HDC dc);
  void ToggleVideoWindow(bool close);
  // The size commands: numerator and denominator of the frame size.
  void SetVideoSize(UINT command);
  [[nodiscard]] bool IsVideoSize(UINT command) const;
  void ForgetProject(ProjektInfo* project);

  // Frame work (timer or frame thread), under the video frame lock.
  void DrawCurrentFrame();

  [[nodiscard]] bool Exists() const { return created_ && m_hWnd != nullptr; }
  [[nodiscard]] bool TimerRunning() const { return timerOn_.load(); }
  [[nodiscard]] double VideoTime() const;
  [[nodiscard]] int PeriodMs() const { return periodMs_; }
  [[nodiscard]] ProjektInfo* Project() const { return project_; }
  // Frames shown since the window opened (presented on the screen).
  [[nodiscard]] int FramesPresented() const { return presented_.load(); }
  [[nodiscard]] CDirectDrawWindow& Surface() { return surface_; }
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The context menu open now (owner-drawn items), null when none is.
  void SetOpenMenu(CDynMenu* menu) { openMenu_ = menu; }

 protected:
  void OnContextMenu(CWnd* window, CPoint at);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnClose();
  void OnDestroy();
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnSizeCommand(UINT id);
  void OnMediaLink();
  DECLARE_MESSAGE_MAP()

 private:
  CVideoWindow();
  void TimerLoop(int periodMs, unsigned generation);
  void FrameLoop();
  void PresentPrepared(unsigned generation);
  void UpdateCaption();
  SIZE FrameSize() const;

  ProjektInfo* project_ = nullptr;
  uint32_t lastTick_ = 0;
  double videoTime_ = -1.0;
  int nextFrame_ = -1;
  int lastShown_ = -1;
  int lastDraw_ = 0;
  int previousDraw_ = 0;
  double fps_ = 25.0;
  bool created_ = false;
  bool directShowRenders_ = false;
  bool drawing_ = false;
  CDirectDrawWindow surface_;
  bool overlay_ = false;
  int periodMs_ = 0;

  std::thread timer_;
  std::atomic<bool> timerOn_{false};
  std::atomic<unsigned> generation_{0};
  std::thread frameThread_;
  std::mutex eventLock_;
  std::condition_variable event_;
  bool signalled_ = false;
  bool quit_ = false;
  int64_t lastPosition_ = -1;
  // Kept from frame to frame: a frame's pictures are a few megabytes.
  video::RgbFrame decoded_;
  FrameDib prepared_;
  bool preparedInSurface_ = false;
  std::atomic<bool> presentPending_{false};
  std::atomic<int> presented_{0};
  CDynMenu* openMenu_ = nullptr;
};

// POPUP_VIDEOWINDOW for a project still open (an arrangement or a wave
// project): the four video sizes, the one the window has checked, owner
// drawn, tracked with the right button; its commands go to `owner`.
// FALSE when nothing was shown. Also the main window's menu for the media
// device's window.
BOOL ShowVideoWindowMenu(ProjektInfo* project, int x, int y, CWnd* owner);
// The plain menu it shows, the window's size checked (the caller destroys
// it); null for a project that is no longer open.
[[nodiscard]] HMENU MakeVideoWindowMenu(ProjektInfo* project);

// Installs the window as the video link's video window.
void InstallVideoWindow();

}  // namespace rx
