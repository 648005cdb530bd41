/*
 * Plays a project's linked video in a floating window. During playback a timer thread paces the
 * work, a frame is decoded and converted under VideoFrameLock(), and a call posted to the
 * user-interface thread puts it on the screen. While the timer is off, painting and seeking draw
 * directly through DrawVideoWindowFrame instead. Opening and destroying the window both raise
 * generation_, which makes a timer loop or a posted present of an earlier window drop out.
 * OpenVideoWindow has to come before StartVideoWindowPlayback, because it starts the thread that
 * the ticks wake.
 */
#include "shell/video/video_window.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/lists.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/services/settings_flags.h"
#include "platform/base/timing.h"
#include "platform/ui/bridge/ui_thread.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/storage/systembase.h"
#include "shell/video/video_clock.h"
#include "shell/video/video_link.h"
#include "shell/view/view_input.h"

namespace rx {
namespace {

constexpr uint32_t kFlags4PrioritiseVideo = 0x10000;
constexpr uint32_t kFlags7VideoOverlay = 0x20;

// The window's rectangle in screen coordinates while it is closed (left
// 0x8000: never placed).
RECT& SavedRect() {
  static RECT r{0x8000, 0, 0, 0};
  return r;
}

// Registered at each opening rather than once: the registration keeps a
// template that is there and puts it back where the resources lost it.
void RegisterTemplate() {
  ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
  t.exStyle = WS_EX_TOOLWINDOW;
  t.caption = "Video monitor";
  t.cx = 240;
  t.cy = 180;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  dlgt::Register(kVideoWindowTemplate, std::move(t));
}

std::string FileName(const char* path) {
  const std::string p = path;
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CVideoWindow, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_GETMINMAXINFO()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(kCmdOriginalVideoSize, kCmdDoubleVideoSize, OnSizeCommand)
ON_COMMAND(kCmdMediaLink, OnMediaLink)
END_MESSAGE_MAP()

CVideoWindow& CVideoWindow::Instance() {
  static CVideoWindow window;
  return window;
}

CVideoWindow::CVideoWindow() = default;

// The timer thread goes first because it is the one that signals the frame thread. quit_ is set
// under eventLock_ so that the frame thread cannot miss it between testing its condition and going
// to sleep. Both joins are needed: destroying a std::thread that is still joinable ends the
// program.
CVideoWindow::~CVideoWindow() {
  timerOn_.store(false);
  if (timer_.joinable()) timer_.join();
  {
    std::lock_guard<std::mutex> g(eventLock_);
    quit_ = true;
  }
  event_.notify_all();
  if (frameThread_.joinable()) frameThread_.join();
}

SIZE CVideoWindow::FrameSize() const { return project_ ? GetVideoFrameSize(project_) : SIZE{0, 0}; }

double CVideoWindow::VideoTime() const {
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  return videoTime_;
}

BOOL CVideoWindow::OpenVideoWindow(ProjektInfo* project, const RECT* saved) {
  project_ = project;
  if (Exists()) return TRUE;
  RegisterTemplate();
  // Owned by the main window, so that it stays above it when the main
  // window is activated: the one there is now. The window object lives
  // through the run, and an owner of an earlier opening may be gone (a
  // dialog's creation keeps its old owner when it is given none).
  m_pParentWnd = AfxGetMainWnd();
  if (!Create(kVideoWindowTemplate, m_pParentWnd)) return FALSE;
  // Started at the first opening and kept through later closings, since FrameLoop ends only when
  // the destructor sets quit_.
  if (!frameThread_.joinable()) frameThread_ = std::thread([this] { FrameLoop(); });
  created_ = true;
  ++generation_;
  const SIZE frame = FrameSize();
  // A stored position left of or above the screen's origin is moved to 0 with its size kept: left
  // -50 and right 350 give x = 0 and a width of 400.
  if (saved != nullptr && saved->left != 0x8000) {
    SetWindowPos(nullptr, std::max<int>(saved->left, 0), std::max<int>(saved->top, 0), saved->right - saved->left,
                 saved->bottom - saved->top, SWP_NOZORDER);
  } else if (frame.cx > 0 && frame.cy > 0) {
    RECT w, c;
    GetWindowRect(&w);
    GetClientRect(&c);
    const int width = frame.cx + (w.right - w.left) - (c.right - c.left);
    const int height = frame.cy + (w.bottom - w.top) - (c.bottom - c.top);
    const int y = std::max(GetSystemMetrics(SM_CYSCREEN) - height - 54, 0);
    SetWindowPos(nullptr, 4, y, width, height, SWP_NOZORDER);
  }
  ShowWindow(SW_SHOWNORMAL);
  directShowRenders_ = false;
  overlay_ = SettingsFlag(7, kFlags7VideoOverlay);
  if (overlay_) (void)surface_.Init(-1, nullptr, 0);
  UpdateCaption();
  return TRUE;
}

// Returns 1 only when the timer was already running; 0 means either that it was started now or
// that there is no window. videoTime_ is left alone, so playback goes on from where the clock
// stands.
int CVideoWindow::StartVideoWindowPlayback(ProjektInfo* project) {
  project_ = project;
  {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    // The clock adds the time since lastTick_, so without this the first frame would add the whole
    // pause before the start.
    lastTick_ = platform::TickCountMs();
    lastDraw_ = previousDraw_ = 0;
  }
  if (!Exists()) return 0;
  if (timerOn_.load()) return 1;
  fps_ = VideoClockRate(GetVideoFps(project));
  periodMs_ = VideoFramePeriodMs(GetVideoFps(project));
  // Assigning to a std::thread that is still joinable ends the program. timerOn_ must be set
  // before the new thread starts, or TimerLoop could leave at its first test.
  if (timer_.joinable()) timer_.join();
  timerOn_.store(true);
  timer_ = std::thread([this, period = periodMs_, gen = generation_.load()] { TimerLoop(period, gen); });
  return 0;
}

// Returns once the timer thread has ended, so it must not be called from that thread. The frame
// thread may still be finishing a frame it was woken for, and a present already posted may still
// arrive.
void CVideoWindow::StopVideoWindowPlayback() {
  timerOn_.store(false);
  if (timer_.joinable()) timer_.join();
}

void CVideoWindow::TimerLoop(int periodMs, unsigned generation) {
  auto due = std::chrono::steady_clock::now();
  while (timerOn_.load() && generation == generation_.load()) {
    // Each deadline is counted from the previous one, not from the present, so delays do not add
    // up: a period of 40 ms gives ticks at 40, 80 and 120 even when the second one took 15 ms.
    due += std::chrono::milliseconds(periodMs);
    std::this_thread::sleep_until(due);
    if (!timerOn_.load()) break;
    // The setting is read at each tick, so a change takes effect during playback. Without it the
    // tick only raises a flag, not a count: several ticks that come while the frame thread is busy
    // give one further frame.
    if (!SettingsFlag(4, kFlags4PrioritiseVideo)) {
      {
        std::lock_guard<std::mutex> g(eventLock_);
        signalled_ = true;
      }
      event_.notify_one();
      continue;
    }
    // The stop may come from a caller that holds the frame lock while it
    // waits for this thread (a link closed during play): the lock is only
    // waited for while the timer is still on.
    std::unique_lock<std::recursive_mutex> frames(VideoFrameLock(), std::try_to_lock);
    while (!frames.owns_lock() && timerOn_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      (void)frames.try_lock();
    }
    if (!frames.owns_lock()) break;
    // Draws of 30 and 50 ms give an average of 40. A skipped tick moves nextFrame_ on while
    // lastShown_ stays, so SkipTick sees the gap between them grow.
    const int average = (lastDraw_ + previousDraw_) / 2;
    if (SkipTick(lastShown_, nextFrame_, average, fps_)) {
      ++nextFrame_;
      continue;
    }
    const uint32_t before = platform::TickCountMs();
    DrawCurrentFrame();
    previousDraw_ = lastDraw_;
    lastDraw_ = static_cast<int>(platform::TickCountMs() - before);
  }
}

// signalled_ is cleared before the draw, so a tick that comes during it leads to another frame.
// eventLock_ is released by then, so the timer thread can raise the flag without waiting for a
// decode.
void CVideoWindow::FrameLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> g(eventLock_);
      event_.wait(g, [this] { return signalled_ || quit_; });
      if (quit_) return;
      signalled_ = false;
    }
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    DrawCurrentFrame();
  }
}

// Moves the clock on, turns its time into an audio position, decodes the picture for it and posts
// a present. The clock is advanced before the early returns, so it keeps time even with no project
// or an unchanged position.
void CVideoWindow::DrawCurrentFrame() {
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  const uint32_t now = platform::TickCountMs();
  videoTime_ += static_cast<double>(now - lastTick_);
  lastTick_ = now;
  double t = videoTime_;
  // Prioritised video follows its frame counter instead of the clock, and the counter is nudged by
  // one frame when it is more than two off. At 25 frames per second a time of 1000 ms makes frame
  // 25 due; with nextFrame_ at 22 it becomes 23, and t is 23 / 25 * 1000 = 920 ms.
  if (SettingsFlag(4, kFlags4PrioritiseVideo)) {
    const int due = static_cast<int>(t * fps_ * 0.001);
    if (due > nextFrame_ + 2) ++nextFrame_;
    if (due < nextFrame_ - 2) --nextFrame_;
    t = nextFrame_ / fps_ * 1000.0;
  }
  ProjektInfo* p = project_;
  if (p == nullptr) return;
  const int64_t position = static_cast<int64_t>(AudioPositionOf(p, t));
  // The same position means the same picture, so nothing is decoded or posted and the frame
  // counters stay. SeekVideoWindow sets lastPosition_ to -1 to get past this.
  if (position == lastPosition_) return;
  lastPosition_ = position;
  VideoEngines* e = FindVideoEngines(p);
  video::VideoDecoder* d = e ? (e->windowDecoder ? e->windowDecoder.get() : e->stripDecoder.get()) : nullptr;
  if (d != nullptr && t >= 0 && d->FrameAt(t, decoded_)) {
    ToFrameDib(decoded_, &prepared_);
    preparedInSurface_ = surface_.IsActive() && surface_.PrepareFrame(&prepared_.header, prepared_.pixels.data()) == 0;
  } else {
    // Empty pixels are the sign for no picture: PresentPrepared then passes no frame to the
    // drawing, and OnPaint draws nothing during playback.
    prepared_.pixels.clear();
    preparedInSurface_ = false;
  }
  lastShown_ = nextFrame_;
  ++nextFrame_;
  // The window is drawn on the user-interface thread only; one present
  // waits at a time, and it shows the newest frame prepared.
  if (!presentPending_.exchange(true)) {
    // If the post fails the flag is taken back; left set, it would keep later frames from being
    // posted.
    const unsigned gen = generation_.load();
    if (!ui::PostToUiThread([this, gen] { PresentPrepared(gen); })) presentPending_.store(false);
  }
}

void CVideoWindow::PresentPrepared(unsigned generation) {
  // Cleared before the lock is taken, so that a frame prepared from here on posts a present of its
  // own.
  presentPending_.store(false);
  if (generation != generation_.load() || !Exists()) return;
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  if (preparedInSurface_ && surface_.PresentPrepared() == 0) {
    ++presented_;
    return;
  }
  RECT client;
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  if (dc == nullptr) return;
  const SIZE frame{prepared_.header.biWidth, prepared_.header.biHeight};
  const RECT fitted = prepared_.pixels.empty() ? client : FitFrame(client, frame.cx, frame.cy);
  DrawFrameDib(dc, fitted, prepared_.pixels.empty() ? nullptr : &prepared_, nullptr);
  ::ReleaseDC(m_hWnd, dc);
  ++presented_;
}

// Draws at once only while the timer is off and the time differs; during playback just the clock
// moves and the next tick draws. The time is compared before videoTime_ is overwritten.
void CVideoWindow::SeekVideoWindow(double ms) {
  if (!timerOn_.load() && Exists() && project_ != nullptr && ms != VideoTime()) {
    DrawVideoWindowFrame(static_cast<int64_t>(AudioPositionOf(project_, ms)), nullptr);
    ++presented_;
  }
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  videoTime_ = ms;
  lastTick_ = platform::TickCountMs();
  nextFrame_ = lastShown_ = static_cast<int>(ms * fps_ * 0.001);
  lastPosition_ = -1;
  if (project_ != nullptr) SeekDirectShowMs(project_, ms);
}

int CVideoWindow::SyncVideoClock(int audibleMs) {
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  const ClockSync s = SyncClock(videoTime_, audibleMs);
  // On a jump the frame counters move with the clock, 4000 ms at 25 frames per second giving frame
  // 100; otherwise the prioritised counter would only creep there. A smaller correction touches
  // the clock alone.
  if (s.jump) {
    videoTime_ = audibleMs;
    nextFrame_ = lastShown_ = static_cast<int>(audibleMs * fps_ * 0.001);
  } else {
    videoTime_ = s.videoTime;
  }
  return s.difference;
}

void CVideoWindow::DrawVideoWindowFrame(int64_t position, HDC dc) {
  // drawing_ turns away a nested call, such as a paint that comes while a frame is being drawn.
  if (drawing_ || project_ == nullptr || !(project_->pi_LinkFlags & kLinkOpen) || directShowRenders_ || !Exists() ||
      !IsWindowVisible()) {
    return;
  }
  drawing_ = true;
  HDC own = nullptr;
  if (dc == nullptr) {
    dc = own = ::GetDC(m_hWnd);
    if (surface_.IsOverlayActive()) surface_.ResetKeyPainted();
  }
  RECT client;
  GetClientRect(&client);
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project_->pi_Samples);
  {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    (void)DrawVideoFrames(dc, project_, first ? &first->si_Views[0] : nullptr, position, client, true, false,
                          surface_.IsActive() ? &surface_ : nullptr);
  }
  if (own != nullptr) ::ReleaseDC(m_hWnd, own);
  drawing_ = false;
}

void CVideoWindow::ToggleVideoWindow(bool close) {
  if (close) {
    if (Exists()) DestroyWindow();
  } else if (!Exists()) {
    (void)OpenVideoWindow(project_, &SavedRect());
  }
}

void CVideoWindow::ForgetProject(ProjektInfo* project) {
  // A project that is not the window's is ignored. The timer is stopped first, then the lock waits
  // for a frame still in work on the frame thread; after that DrawCurrentFrame finds no project
  // and returns before it looks for a decoder.
  if (project != project_) return;
  StopVideoWindowPlayback();
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  project_ = nullptr;
  prepared_.pixels.clear();
}

namespace {

// Numerator and denominator of the frame size each size command asks for.
bool SizeOf(UINT command, int* num, int* den) {
  switch (command) {
    case kCmdOriginalVideoSize: *num = 1, *den = 1; return true;
    case kCmdHalfVideoSize: *num = 1, *den = 2; return true;
    case kCmdQuarterVideoSize: *num = 1, *den = 4; return true;
    case kCmdDoubleVideoSize: *num = 2, *den = 1; return true;
    default: return false;
  }
}

}  // namespace

void CVideoWindow::SetVideoSize(UINT command) {
  int num = 1, den = 1;
  const SIZE frame = FrameSize();
  if (!Exists() || !SizeOf(command, &num, &den) || frame.cx <= 0 || frame.cy <= 0) return;
  RECT w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  // The product is formed before the division, since 1 / 2 alone would be 0 in integers: a frame
  // 720 wide at half size gives 720 * 1 / 2 = 360, to which the borders are added.
  const int cx = frame.cx * num / den + (w.right - w.left) - (c.right - c.left);
  const int cy = frame.cy * num / den + (w.bottom - w.top) - (c.bottom - c.top);
  ShowWindow(SW_SHOWNORMAL);
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE);
}

bool CVideoWindow::IsVideoSize(UINT command) const {
  int num = 1, den = 1;
  const SIZE frame = FrameSize();
  if (!created_ || !SizeOf(command, &num, &den) || frame.cx <= 0) return false;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  // Rounds as SetVideoSize does, so an odd size still matches: 361 at half size is 180 in both.
  return c.right - c.left == frame.cx * num / den && c.bottom - c.top == frame.cy * num / den;
}

void CVideoWindow::UpdateCaption() {
  if (!Exists() || project_ == nullptr) return;
  std::string caption = VideoWindowCaption(FileName(project_->pi_MediaPath), GetVideoFps(project_));
  if (directShowRenders_) {
    caption += "  [DirectShow]";
  } else if (surface_.IsActive()) {
    caption += "  [Overlay]";
  }
  SetWindowText(caption.c_str());
}

void CVideoWindow::OnPaint() {
  // Made even when nothing is drawn: it validates the update region, and without it Windows would
  // keep sending WM_PAINT.
  CPaintDC dc(this);
  double t;
  {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    t = videoTime_;
  }
  if (project_ != nullptr && !timerOn_.load() && t >= 0) {
    // While stopped, the frame for the clock's time is drawn afresh; during playback the branch
    // below only repeats the prepared frame and leaves the clock and the decoder alone. A negative
    // time, as at the start, draws nothing.
    DrawVideoWindowFrame(static_cast<int64_t>(AudioPositionOf(project_, t)), dc);
  } else if (project_ != nullptr && timerOn_.load()) {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    if (!prepared_.pixels.empty()) {
      RECT client;
      GetClientRect(&client);
      DrawFrameDib(dc, FitFrame(client, prepared_.header.biWidth, prepared_.header.biHeight), &prepared_, nullptr);
    }
  }
}

BOOL CVideoWindow::OnEraseBkgnd(CDC* dc) {
  if (surface_.IsOverlayActive() && surface_.IsOwnWindow() && !directShowRenders_) {
    POINT p{0, 0};
    ClientToScreen(&p);
    if (surface_.Move(p.x, p.y) != 0) (void)surface_.Reinit();
    // Asked again because a failed move leads to Reinit, after which the overlay may be gone.
    if (surface_.IsOverlayActive()) {
      surface_.PaintKey();
      if (!timerOn_.load()) (void)surface_.ShowLastFrame();
    }
    return TRUE;
  }
  RECT client;
  GetClientRect(&client);
  HGDIOBJ old = SelectObject(dc->GetSafeHdc(), GetStockObject(BLACK_BRUSH));
  PatBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, PATCOPY);
  SelectObject(dc->GetSafeHdc(), old);
  if (surface_.NeedsRetry()) InvalidateRect(nullptr, FALSE);
  return TRUE;
}

void CVideoWindow::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  UpdateCaption();
  if (surface_.IsActive()) surface_.OnWindowSize();
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CVideoWindow::OnMove(int x, int y) {
  if (surface_.IsOverlayActive()) {
    POINT p{0, 0};
    ClientToScreen(&p);
    (void)surface_.Move(p.x, p.y);
  }
  CDialog::OnMove(x, y);
}

void CVideoWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Leaves room for one row of client area: a caption of 23 and frames of 4 give 23 + 2 * 4 + 1 =
  // 32.
  info->ptMinTrackSize.y = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) + 1;
}

void CVideoWindow::OnClose() {
  (void)StopPlayback(17);
  DestroyWindow();
}

// The timer is joined before the surface goes, and the raised generation_ turns away a present
// still in the queue. The rectangle has to be read here, while the window handle is still valid,
// for the next opening.
void CVideoWindow::OnDestroy() {
  StopVideoWindowPlayback();
  ++generation_;
  surface_.Release();
  GetWindowRect(&SavedRect());
  created_ = false;
  CDialog::OnDestroy();
}

void CVideoWindow::OnSizeCommand(UINT id) { SetVideoSize(id); }

void CVideoWindow::OnMediaLink() {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCmdMediaLink, 0);
}

BOOL CVideoWindow::PreTranslateMessage(MSG* msg) {
  // Space is taken before the dialog can treat it as a press on a control. It goes to the playing
  // project when there is one, else to the window's own.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    ProjektInfo* p = GetPlaybackProject() != nullptr ? GetPlaybackProject() : project_;
    (void)DoKeyDown(p, VK_SPACE, 1, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

namespace {

void AddVideoWindowMenu() {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  ui::dlg::ResourceModule& program = ui::dlg::ProgramModule();
  if (program.FindMenu(kVideoWindowMenu) != nullptr) return;
  program.AddMenu(kVideoWindowMenu, {MenuPopup("Video", {MenuCommand(kCmdDoubleVideoSize, "Double video size"),
                                                         MenuCommand(kCmdOriginalVideoSize, "Original video size"),
                                                         MenuCommand(kCmdHalfVideoSize, "Half video size"),
                                                         MenuCommand(kCmdQuarterVideoSize, "Quarter video size")})});
}

// An arrangement or a wave project that has not been closed.
bool StillOpen(const ProjektInfo* project) {
  // Only addresses are compared and nothing is read through project, so a pointer to a project
  // closed in the meantime can be asked about.
  if (project == nullptr || SysBase == nullptr) return false;
  for (const ListHeader* list : {&SysBase->sb_PLProjekts, &SysBase->sb_Projekts}) {
    for (const ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (p == project) return true;
    }
  }
  return false;
}

}  // namespace

HMENU MakeVideoWindowMenu(ProjektInfo* project) {
  if (!StillOpen(project)) return nullptr;
  AddVideoWindowMenu();
  const ui::dlg::MenuResource* found = ui::dlg::FindMenuResource(kVideoWindowMenu);
  if (found == nullptr || found->empty() || found->front().entries.empty()) return nullptr;
  HMENU plain = ui::dlg::MenuFromResource(found->front().entries, true);
  if (plain == nullptr) return nullptr;
  const CVideoWindow& window = CVideoWindow::Instance();
  for (UINT id : {kCmdDoubleVideoSize, kCmdOriginalVideoSize, kCmdHalfVideoSize, kCmdQuarterVideoSize}) {
    (void)::CheckMenuItem(plain, id, MF_BYCOMMAND | (window.IsVideoSize(id) ? MF_CHECKED : MF_UNCHECKED));
  }
  return plain;
}

BOOL ShowVideoWindowMenu(ProjektInfo* project, int x, int y, CWnd* owner) {
  HMENU plain = MakeVideoWindowMenu(project);
  if (plain == nullptr) return FALSE;
  CVideoWindow& window = CVideoWindow::Instance();
  CDynMenu menu(plain);
  ::DestroyMenu(plain);
  // The toolkit's start-up colours draw black on dark green and mark no
  // item under the pointer: light text, and the item to be chosen lighter.
  menu.SetTextColors(RGB(224, 224, 224), RGB(255, 255, 255));
  menu.SetBackColors(RGB(0, 48, 0), RGB(0, 112, 0));
  // The owner draws the items while the menu is up.
  CVideoWindow* drawer = owner == &window ? &window : nullptr;
  if (drawer) drawer->SetOpenMenu(&menu);
  const BOOL shown = menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, owner != nullptr ? owner : AfxGetMainWnd());
  // menu lives on this stack frame, so the window must let go of it before the return; WindowProc
  // draws through the pointer as long as it is set.
  if (drawer) drawer->SetOpenMenu(nullptr);
  ::DestroyMenu(menu.Detach());
  return shown;
}

void CVideoWindow::OnContextMenu(CWnd*, CPoint at) {
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: at the window's top-left corner.
    POINT corner{0, 0};
    ClientToScreen(&corner);
    at = CPoint(corner.x, corner.y);
  }
  (void)ShowVideoWindowMenu(project_, at.x, at.y, this);
}

LRESULT CVideoWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (openMenu_ != nullptr && lParam != 0) {
    if (msg == WM_MEASUREITEM && reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) {
      openMenu_->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    }
    if (msg == WM_DRAWITEM && reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) {
      openMenu_->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

// The callbacks capture nothing and look the window up at each call, so installing them does not
// yet build it.
void InstallVideoWindow() {
  VideoWindowPort port;
  port.exists = [] { return CVideoWindow::Instance().Exists(); };
  port.open = [](ProjektInfo* p) { return CVideoWindow::Instance().OpenVideoWindow(p, &SavedRect()) != FALSE; };
  port.destroy = [] {
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
  };
  port.startPlayback = [](ProjektInfo* p) { return CVideoWindow::Instance().StartVideoWindowPlayback(p); };
  port.stopPlayback = [] { CVideoWindow::Instance().StopVideoWindowPlayback(); };
  port.seek = [](double ms) { CVideoWindow::Instance().SeekVideoWindow(ms); };
  port.timerRunning = [] { return CVideoWindow::Instance().TimerRunning(); };
  port.videoTime = [] { return CVideoWindow::Instance().VideoTime(); };
  port.forgetProject = [](ProjektInfo* p) { CVideoWindow::Instance().ForgetProject(p); };
  port.syncClock = [](int ms) { return CVideoWindow::Instance().SyncVideoClock(ms); };
  (void)SetVideoWindowPort(std::move(port));
  VideoSurfaceHooks surface;
  surface.ownWindow = [] { return CVideoWindow::Instance().m_hWnd; };
  surface.frameSize = [] {
    ProjektInfo* p = CVideoWindow::Instance().Project();
    return p ? GetVideoFrameSize(p) : SIZE{0, 0};
  };
  (void)SetVideoSurfaceHooks(std::move(surface));
}

}  // namespace rx
