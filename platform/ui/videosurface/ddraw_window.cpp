/*
 * Keeps one converted picture of the latest video frame and shows it in a window through a
 * VideoDisplayDevice. Init settles the target window, rectangles, monitor and pixel format and
 * sizes the two buffers; PrepareFrame then fills conversion_, going through scale_ when the sizes
 * differ, and PresentLocked hands conversion_ to the device. Preparing and presenting are refused
 * until Init has succeeded. Fail and the methods ending in Locked expect the caller to hold lock_,
 * which is recursive because public methods call one another under it.
 */
#include "platform/ui/videosurface/ddraw_window.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/videosurface/pixel_rows.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// One set of hooks serves the whole process, so every window object sees the same ones.
VideoSurfaceHooks& Hooks() {
  static VideoSurfaceHooks hooks;
  return hooks;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A null window or a failed query gives an empty rectangle at the origin, so MonitorOf then looks
// for the monitor that holds the point (0, 0).
RECT ClientInScreen(HWND window) {
  RECT r{0, 0, 0, 0};
  if (window == nullptr || !GetClientRect(window, &r)) return r;
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ClientToScreen(window, &tl);
  ClientToScreen(window, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

RECT ScreenToClientRect(HWND window, const RECT& r) {
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(window, &tl);
  ScreenToClient(window, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

}  // namespace

// Hands back the hooks that were installed before, so a caller can put them back later.
VideoSurfaceHooks SetVideoSurfaceHooks(VideoSurfaceHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

OverlayRects ComputeOverlay(const RECT& video, const RECT& destinationScreen, const RECT& monitor, bool keepAspect) {
  OverlayRects o;
  o.source = video;
  // From here on the destination is relative to the monitor's corner, which lets the clipping
  // below compare against a rectangle that starts at 0, 0.
  RECT d{destinationScreen.left - monitor.left, destinationScreen.top - monitor.top,
         destinationScreen.right - monitor.left, destinationScreen.bottom - monitor.top};
  if (keepAspect && Width(video) > 0 && Height(video) > 0 && Width(d) > 0 && Height(d) > 0) {
    const double ratio = static_cast<double>(Width(video)) / Height(video);
    const double destRatio = static_cast<double>(Width(d)) / Height(d);
    // The video is wider in shape than the destination, so height is given up. A 720 × 576 video
    // (ratio 1.25) in a 1000 × 1000 destination needs 800 rows: shrink is 200, and top and bottom
    // each move in by 100.
    if (ratio > destRatio) {
      const int shrink = Height(d) - static_cast<int>(Width(d) / ratio);
      d.top += shrink / 2;
      // The bottom takes the remainder, so an odd shrink is still removed in full: 5 becomes 2
      // above and 3 below.
      d.bottom -= shrink - shrink / 2;
    } else if (ratio < destRatio) {
      const int shrink = Width(d) - static_cast<int>(ratio * Height(d));
      d.left += shrink / 2;
      d.right -= shrink - shrink / 2;
    }
  }
  const RECT m{0, 0, Width(monitor), Height(monitor)};
  // The scales are in thousandths and must be taken before the clipping, which changes the
  // destination's size. A 720-wide source shown 1440 wide gives 2000, so 100 clipped screen
  // columns take 100 × 1000 / 2000 = 50 source columns away.
  const int scaleX = Width(o.source) > 0 ? Width(d) * 1000 / Width(o.source) : 0;
  const int scaleY = Height(o.source) > 0 ? Height(d) * 1000 / Height(o.source) : 0;
  // A scale of 0 comes from an empty source or from a destination under a thousandth of its size;
  // the source edge then stays put instead of dividing by zero.
  const auto moved = [](int clipped, int scale) { return scale > 0 ? clipped * 1000 / scale : 0; };
  if (d.left < m.left) {
    o.source.left += moved(m.left - d.left, scaleX);
    d.left = m.left;
  }
  if (d.top < m.top) {
    o.source.top += moved(m.top - d.top, scaleY);
    d.top = m.top;
  }
  if (d.right > m.right) {
    o.source.right -= moved(d.right - m.right, scaleX);
    d.right = m.right;
  }
  if (d.bottom > m.bottom) {
    o.source.bottom -= moved(d.bottom - m.bottom, scaleY);
    d.bottom = m.bottom;
  }
  o.destination = d;
  return o;
}

CDirectDrawWindow::CDirectDrawWindow(std::unique_ptr<VideoDisplayDevice> device) : device_(std::move(device)) {}

CDirectDrawWindow::~CDirectDrawWindow() { Release(); }

// The state in which frames are accepted. Init opens the device before it makes the buffers, so an
// open device alone is not enough.
bool CDirectDrawWindow::ReadyLocked() const {
  return deviceOpen_ && mode_ != 0 && !conversion_.empty() && !scale_.empty();
}

// Common exit for errors inside Init: it frees the buffers and passes the code through.
// ReleaseLocked clears automatic_, so the flag has to be set after it; a set flag on an unready
// surface is what NeedsRetry reports and what lets ShowFrame try again.
int CDirectDrawWindow::Fail(int code, const char* text) {
  ReleaseLocked(false);
  automatic_ = true;
  lastFailure_ = text;
  return code;
}

// Leaves target_, ownWindow_ and lastFailure_ as they are: Reinit needs the first two to find its
// window again, and the failure text outlives the release.
void CDirectDrawWindow::ReleaseLocked(bool keepDibs) {
  deviceOpen_ = false;
  if (!keepDibs) {
    // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
    std::vector<uint8_t>().swap(conversion_);
    std::vector<uint8_t>().swap(scale_);
  }
  video_ = destination_ = RECT{-1, -1, -1, -1};
  surface_ = RECT{0, 0, 0, 0};
  mode_ = 0;
  automatic_ = false;
  keyPainted_ = false;
  monitor_ = -1;
  prepared_ = false;
  overlay_ = OverlayRects{};
}

void CDirectDrawWindow::Release(bool keepDibs) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  ReleaseLocked(keepDibs);
}

// Chooses the monitor by the centre of the client area. Without a match the first monitor is
// taken, and an empty list gives an empty rectangle, which Init turns into kDdNoMonitor.
RECT CDirectDrawWindow::MonitorOf(HWND window) const {
  const std::vector<RECT> monitors = device_->Monitors();
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  const RECT client = ClientInScreen(window);
  const POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  for (const RECT& m : monitors) {
    // The right and bottom edges are exclusive, so a centre on the border of two adjoining
    // monitors belongs to just one of them.
    if (centre.x >= m.left && centre.x < m.right && centre.y >= m.top && centre.y < m.bottom) return m;
  }
  return monitors.front();
}

int CDirectDrawWindow::Init(int mode, HWND window, int keepDibs) {
  const bool asked_default = mode == -1;
  if (asked_default) mode = 8;
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Mode 0 switches the surface off and reports kDdNotReady by design. Releasing a ready surface
  // clears automatic_, so ShowFrame does not bring it back by itself.
  if (mode == 0) {
    if (ReadyLocked()) ReleaseLocked(false);
    ownWindow_ = window == nullptr;
    return kDdNotReady;
  }
  // Taken before the release, which zeroes surface_; the comparison that decides whether the
  // buffers can stay needs the old size.
  const RECT oldSurface = surface_;
  if (ReadyLocked()) ReleaseLocked(keepDibs != 0);
  mode_ = mode;
  keyPainted_ = false;
  automatic_ = asked_default;
  ownWindow_ = window == nullptr;
  target_ = window != nullptr ? window : (Hooks().ownWindow ? Hooks().ownWindow() : nullptr);
  keepAspect_ = true;
  if (target_ == nullptr) return Fail(kDdNoMemory, "DirectDraw: no window");

  const SIZE frame = Hooks().frameSize ? Hooks().frameSize() : SIZE{0, 0};
  // Without a usable frame size from the hook the video counts as 720 × 576, so the surface still
  // gets a size.
  video_ = frame.cx > 0 && frame.cy > 0 ? RECT{0, 0, frame.cx, frame.cy} : RECT{0, 0, 720, 576};
  destination_ = ClientInScreen(target_);
  const bool overlay = mode == 4 || mode == 8;
  // An overlay surface has the video's own size and the device stretches it when presenting. The
  // other modes use the window's client size, so there PrepareFrame does the scaling.
  surface_ = overlay ? RECT{0, 0, Width(video_), Height(video_)}
                     : RECT{0, 0, Width(destination_), Height(destination_)};

  if (const int code = device_->Open(); code != 0) return Fail(code, "DirectDraw: DirectDrawCreate failed");
  const std::vector<RECT> monitors = device_->Monitors();
  const RECT monitor = MonitorOf(target_);
  monitor_ = -1;
  // The index is stored rather than the rectangle, so that Move can look the monitor up again in a
  // fresh list.
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (Same(monitors[i], monitor)) monitor_ = static_cast<int>(i);
  }
  if (monitor_ < 0) return Fail(kDdNoMonitor, "DirectDraw: no monitor");

  switch (mode) {
    case 1:
    case 2:
    case 4: format_ = device_->PrimaryFormat(); break;
    case 8:
      if (!device_->SupportsYuy2()) return Fail(kDdNotReady, "DirectDraw: CreateSurface failed (back)");
      format_ = SurfacePixelFormat{true, 16, 0};
      break;
    default: return Fail(kDdNotReady, "DirectDraw: Mode unsupported");
  }
  deviceOpen_ = true;
  // Needs video_, destination_ and monitor_, all set above.
  if (overlay) UpdateOverlayLocked();

  // The DIBs: kept across a re-initialisation of the same surface size
  // when asked, so that the last frame can be shown again at once.
  bytesPerPixel_ = format_.yuy2 ? 2 : format_.bitCount / 8;
  const int w = Width(surface_), h = Height(surface_);
  const bool missing = conversion_.empty() || scale_.empty();
  // With keepDibs 1 the old buffers stay only if the surface size is unchanged; 0 makes new ones,
  // and so does a missing buffer.
  const bool remake = keepDibs == 0 || (keepDibs == 1 && !Same(oldSurface, surface_)) || missing;
  if (w <= 0 || h <= 0 || bytesPerPixel_ <= 0) return Fail(kDdNoMemory, "DirectDraw: CreateTempBitmaps failed");
  conversionStride_ = DibStride(w, bytesPerPixel_ * 8);
  if (remake) {
    conversion_.assign(static_cast<size_t>(conversionStride_) * static_cast<size_t>(h), 0);
    scale_.assign(static_cast<size_t>(DibStride(w, 24)) * static_cast<size_t>(h), 0);
    // Fresh buffers hold zeros and no frame, so presenting gives kDdNoPixels until PrepareFrame
    // has run.
    prepared_ = false;
  } else {
    prepared_ = true;
  }
  scaleHeader_ = BITMAPINFOHEADER{};
  scaleHeader_.biWidth = w;
  // A positive height makes this a bottom-up DIB, the row order the converters expect of their
  // source.
  scaleHeader_.biHeight = h;
  scaleHeader_.biBitCount = 24;
  if (overlay) PaintKeyLocked();
  // The text is cleared only on full success, so LastFailure keeps describing the previous failure
  // until then.
  lastFailure_.clear();
  return 0;
}

// Starts again in mode 8 whatever the mode was before, keeping the buffers if the surface size is
// the same.
int CDirectDrawWindow::Reinit() {
  HWND w;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // Null makes Init ask the hook for the window afresh. That happens for the own window and
    // after a plain Release; after a failure automatic_ is set, so a window given by the caller is
    // used again.
    w = (ownWindow_ || (!ReadyLocked() && !automatic_)) ? nullptr : target_;
  }
  return Init(-1, w, 1);
}

// Does nothing when mode 8 is already running; a surface that is ready in another mode is switched
// to it.
int CDirectDrawWindow::EnsureDefaultMode() {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (ReadyLocked() && mode_ == 8) return 0;
  }
  return Reinit();
}

// Must run again whenever destination_, video_ or monitor_ changes, since presenting an overlay
// uses the stored result. If the monitor's index no longer fits the list, the primary screen's
// size stands in.
void CDirectDrawWindow::UpdateOverlayLocked() {
  const std::vector<RECT> monitors = device_->Monitors();
  RECT monitor = monitor_ >= 0 && monitor_ < static_cast<int>(monitors.size())
                     ? monitors[static_cast<size_t>(monitor_)]
                     : RECT{0, 0, GetSystemMetrics(0), GetSystemMetrics(1)};
  // The ratio is kept only in the own window; in a window given by the caller the overlay fills
  // the destination.
  overlay_ = ComputeOverlay(video_, destination_, monitor, ownWindow_ && keepAspect_);
  // Back to screen coordinates, where the present finds the window.
  overlay_.destination.left += monitor.left;
  overlay_.destination.right += monitor.left;
  overlay_.destination.top += monitor.top;
  overlay_.destination.bottom += monitor.top;
}

// Fills the whole destination with the key colour, including any bars that the kept ratio leaves
// beside the picture.
void CDirectDrawWindow::PaintKeyLocked() {
  if (target_ == nullptr) return;
  const RECT client = ScreenToClientRect(target_, destination_);
  if (HDC dc = GetDC(target_)) {
    HBRUSH brush = CreateSolidBrush(kVideoKeyColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(target_, dc);
  }
  // Takes the area out of the window's pending update, so the paint just made does not lead to
  // another paint message for it.
  ValidateRect(target_, &client);
  keyPainted_ = true;
  UpdateOverlayLocked();
}

void CDirectDrawWindow::PaintKey() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (ReadyLocked() && (mode_ == 4 || mode_ == 8)) PaintKeyLocked();
}

// The next present of an overlay then paints the key colour again before it draws.
void CDirectDrawWindow::ResetKeyPainted() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  keyPainted_ = false;
}

// Turns one frame into top-down rows in the surface's format. Each failure returns before
// prepared_ is touched, so a frame prepared earlier can still be shown.
int CDirectDrawWindow::PrepareFrame(const BITMAPINFOHEADER* frame, const uint8_t* pixels) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!ReadyLocked()) return kDdNotReady;
  if (frame == nullptr) return kDdNoMemory;
  if (pixels == nullptr) pixels = reinterpret_cast<const uint8_t*>(frame) + frame->biSize;
  const int w = Width(surface_), h = Height(surface_);
  const uint8_t* src = pixels;
  int srcStride = DibStride(frame->biWidth, 24);
  // A top-down frame has a negative height and so never matches; it goes through StretchDib24,
  // which also puts its rows in bottom-up order.
  if (frame->biWidth != w || frame->biHeight != h) {
    // StretchDib24 returns 1 without drawing for other bit depths, hence the separate test for 24.
    // It returns 0 for a compressed frame, so such a frame is accepted only at the surface's exact
    // size.
    if (StretchDib24(frame, pixels, &scaleHeader_, scale_.data(), 0, 0, w, h, 0) != 1 || frame->biBitCount != 24) {
      return kDdCannotScale;
    }
    src = scale_.data();
    srcStride = DibStride(w, 24);
  }
  if (format_.yuy2) {
    if (frame->biCompression != BI_RGB) {
      // A frame the decoder gave in the surface's own format goes in as it is.
      std::memcpy(conversion_.data(), pixels, std::min(conversion_.size(), static_cast<size_t>(frame->biSizeImage)));
    } else if (Rgb24ToYuy2Flipped(conversion_.data(), src, conversionStride_, srcStride, w, h) != 0) {
      return kDdCannotConvert;
    }
  } else if (format_.bitCount == 16) {
    // 0x3E0 covers bits 5 to 9, five bits of green; other masks are treated as six bits of green.
    if (format_.greenMask == 0x3E0) {
      Rgb24ToRgb555(conversion_.data(), src, conversionStride_, srcStride, w, h);
    } else {
      Rgb24ToRgb565(conversion_.data(), src, conversionStride_, srcStride, w, h);
    }
  } else if (format_.bitCount == 24) {
    Rgb24RowsFlipped(conversion_.data(), src, conversionStride_, srcStride, w, h);
  } else if (format_.bitCount == 32) {
    Rgb24ToRgb32Flipped(conversion_.data(), src, conversionStride_, srcStride, w, h);
  } else {
    return kDdCannotConvert;
  }
  prepared_ = true;
  return 0;
}

// Maps the rectangles for the mode and draws, with one further attempt after lost surfaces have
// been restored.
int CDirectDrawWindow::PresentLocked() {
  if (!ReadyLocked()) return kDdNotReady;
  if (!prepared_) return kDdNoPixels;
  // Only points at conversion_, so the lock must stay held until the device has finished with it.
  const SurfacePixels pixels{format_, Width(surface_), Height(surface_), conversionStride_, conversion_.data()};
  RECT destination{}, source{};
  if (mode_ == 4 || mode_ == 8) {
    // Comes before overlay_ is read, because painting the key also recomputes it.
    if (!keyPainted_) PaintKeyLocked();
    destination = ScreenToClientRect(target_, overlay_.destination);
    source = overlay_.source;
  } else {
    const RECT client = ScreenToClientRect(target_, destination_);
    // Mode 1 copies unscaled at the destination's corner; mode 2 stretches.
    destination = mode_ == 1 ? RECT{client.left, client.top, client.left + pixels.width, client.top + pixels.height}
                             : client;
    source = surface_;
  }
  int result = device_->Present(target_, destination, pixels, source);
  if (result != 0 && device_->SurfacesLost() && device_->RestoreSurfaces()) {
    // The key colour is painted again before the second attempt. A second failure goes to the
    // caller.
    if (mode_ == 4 || mode_ == 8) PaintKeyLocked();
    result = device_->Present(target_, destination, pixels, source);
  }
  if (result == 0) ValidateRect(target_, &destination);
  return result;
}

int CDirectDrawWindow::PresentPrepared() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return PresentLocked();
}

// Brings the surface up first if an automatic start is allowed. After Release or mode 0 on a ready
// surface it is not, and the caller gets kDdNotReady.
int CDirectDrawWindow::ShowFrame(const BITMAPINFOHEADER* frame, const uint8_t* pixels) {
  bool ready;
  bool automatic;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ready = ReadyLocked();
    automatic = automatic_;
  }
  if (!ready) {
    if (!automatic || EnsureDefaultMode() != 0) return kDdNotReady;
  }
  // Held over both steps, so no other thread can replace the frame between preparing and
  // presenting it.
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (const int r = PrepareFrame(frame, pixels); r != 0) return r;
  return PresentLocked();
}

// Presents what conversion_ already holds, for instance a frame kept across Reinit.
int CDirectDrawWindow::ShowLastFrame() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!ReadyLocked()) return kDdNotReady;
  return PresentLocked();
}

// Takes the destination's new corner in screen coordinates and keeps its size; a change of size
// comes through OnWindowSize.
int CDirectDrawWindow::Move(int x, int y) {
  std::unique_lock<std::recursive_mutex> g(lock_);
  if (!ReadyLocked()) return kDdMoveNotReady;
  const std::vector<RECT> monitors = device_->Monitors();
  const RECT now = MonitorOf(target_);
  // The window now lies on another monitor than at initialisation, so the surface is set up anew.
  // Init reads the window's position itself, so x and y are not needed on this path.
  if (monitor_ >= 0 && monitor_ < static_cast<int>(monitors.size()) &&
      !Same(monitors[static_cast<size_t>(monitor_)], now)) {
    g.unlock();
    return Reinit();
  }
  const RECT moved{x, y, x + Width(destination_), y + Height(destination_)};
  if (!Same(moved, destination_)) {
    destination_ = moved;
    if (mode_ == 4 || mode_ == 8) UpdateOverlayLocked();
  }
  return 0;
}

// An overlay surface has the video's size, so a resized window changes only the destination and
// the buffers stay. Otherwise Reinit runs, which also means a change from mode 1 or 2 to mode 8.
void CDirectDrawWindow::OnWindowSize() {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (ReadyLocked() && (mode_ == 4 || mode_ == 8)) {
      destination_ = ClientInScreen(target_);
      UpdateOverlayLocked();
      return;
    }
  }
  (void)Reinit();
}

// Gives 1 to 32, and 1 even when no monitor has a usable size. It takes no lock, as it reads only
// device_, which is set once in the constructor.
int CDirectDrawWindow::MonitorCount() const {
  const std::vector<RECT> monitors = device_->Monitors();
  int n = 0;
  for (const RECT& m : monitors) {
    if (Width(m) <= 0 || Height(m) <= 0) continue;
    // A very wide screen is two monitors side by side.
    n += Width(m) > 2 * Height(m) ? 2 : 1;
    if (n >= 32) return 32;
  }
  return std::max(n, 1);
}

bool CDirectDrawWindow::IsReady() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return ReadyLocked();
}
bool CDirectDrawWindow::IsActive() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return ReadyLocked() && mode_ > 0;
}
bool CDirectDrawWindow::IsOverlayActive() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return ReadyLocked() && (mode_ == 4 || mode_ == 8);
}
bool CDirectDrawWindow::IsOwnWindow() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return ownWindow_;
}
// True after a failure inside Init, false after a plain Release; the same condition lets ShowFrame
// start the surface.
bool CDirectDrawWindow::NeedsRetry() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return !ReadyLocked() && automatic_;
}
int CDirectDrawWindow::Mode() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return mode_;
}
RECT CDirectDrawWindow::VideoRect() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return video_;
}
RECT CDirectDrawWindow::SurfaceRect() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return surface_;
}
RECT CDirectDrawWindow::DestinationRect() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return destination_;
}
SurfacePixelFormat CDirectDrawWindow::SurfaceFormat() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return format_;
}
bool CDirectDrawWindow::KeyPainted() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return keyPainted_;
}
std::string CDirectDrawWindow::LastFailure() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return lastFailure_;
}
// The bits point into conversion_ and the lock ends with this call: a later PrepareFrame
// overwrites them, and Init or Release can free them.
SurfacePixels CDirectDrawWindow::Pixels() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return SurfacePixels{format_, Width(surface_), Height(surface_), conversionStride_, conversion_.data()};
}
OverlayRects CDirectDrawWindow::Overlay() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return overlay_;
}

}  // namespace rx
