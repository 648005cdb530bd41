#pragma once
// The video window's fast path to the screen: each decoded frame (a 24-bit
// bottom-up DIB) is scaled to the surface, converted into the surface's
// pixel format and kept there; the user-interface thread presents it into
// the window, by a copy at the destination (mode 1), a stretch from an
// off-screen surface (mode 2) or as an overlay behind a key colour painted
// into the window (modes 4 RGB and 8 YUY2). Every failure leaves the caller
// to draw the frame through GDI instead.
//
// Threads: Init, Reinit, Move, OnWindowSize, PaintKey, PresentPrepared and
// ShowLastFrame on the user-interface thread; PrepareFrame on the frame work
// (under the video window's frame lock). One lock, taken by each of them,
// guards every member.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/videosurface/display_device.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kDdNotReady = -10000001;
inline constexpr int kDdNoMemory = -10000002;
inline constexpr int kDdCannotLock = -10000003;
inline constexpr int kDdCannotConvert = -10000004;
inline constexpr int kDdCannotScale = -10000005;
inline constexpr int kDdMoveNotReady = -10000009;
inline constexpr int kDdNoMonitor = -10000010;
inline constexpr int kDdNoDevice = -10000011;
inline constexpr int kDdEnumerationFailed = -10000012;
inline constexpr int kDdNoPixels = -10000015;

inline constexpr COLORREF kVideoKeyColour = 0x180818;

// Where the surface finds the video window and the frame size of its
// project; the video window installs them.
struct VideoSurfaceHooks {
  std::function<HWND()> ownWindow;
  std::function<SIZE()> frameSize;  // 0 × 0 without a project
};
VideoSurfaceHooks SetVideoSurfaceHooks(VideoSurfaceHooks hooks);

// The source and destination of an overlay (see ComputeOverlay).
struct OverlayRects {
  RECT source{};
  RECT destination{};  // relative to the monitor
};
// Destination narrowed to the video's ratio when keepAspect (centred), then
// clipped to the monitor; each clipped edge moves the matching source edge
// by the clipped amount over the axis's scale (destination × 1000 / source).
[[nodiscard]] OverlayRects ComputeOverlay(const RECT& video, const RECT& destinationScreen, const RECT& monitor,
                                          bool keepAspect);

class CDirectDrawWindow {
 public:
  explicit CDirectDrawWindow(std::unique_ptr<VideoDisplayDevice> device = MakeWindowDisplayDevice());
  ~CDirectDrawWindow();
  CDirectDrawWindow(const CDirectDrawWindow&) = delete;
  CDirectDrawWindow& operator=(const CDirectDrawWindow&) = delete;

  // User-interface thread. Mode -1 is the default (8); window null is the
  // video window. 0 on success, else a failure code (the surface released).
  [[nodiscard]] int Init(int mode, HWND window, int keepDibs);
  int Reinit();
  int EnsureDefaultMode();
  void Release(bool keepDibs = false);
  [[nodiscard]] int Move(int x, int y);
  void OnWindowSize();
  void PaintKey();
  void ResetKeyPainted();
  // Presents the prepared frame (0, else a failure code: draw by GDI).
  [[nodiscard]] int PresentPrepared();
  // PrepareFrame and PresentPrepared in one, on the user-interface thread.
  [[nodiscard]] int ShowFrame(const BITMAPINFOHEADER* frame, const uint8_t* pixels);
  int ShowLastFrame();
  [[nodiscard]] int MonitorCount() const;

  // Frame work: scales and converts the frame into the surface. 0, else a
  // failure code. The frame is 24-bit bottom-up; pixels null: after the header.
  [[nodiscard]] int PrepareFrame(const BITMAPINFOHEADER* frame, const uint8_t* pixels);

  // Any thread.
  [[nodiscard]] bool IsReady() const;
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsOverlayActive() const;
  [[nodiscard]] bool IsOwnWindow() const;
  [[nodiscard]] bool NeedsRetry() const;
  [[nodiscard]] int Mode() const;
  [[nodiscard]] RECT VideoRect() const;
  [[nodiscard]] RECT SurfaceRect() const;
  [[nodiscard]] RECT DestinationRect() const;
  [[nodiscard]] SurfacePixelFormat SurfaceFormat() const;
  [[nodiscard]] bool KeyPainted() const;
  // The last failure's text ("DirectDraw: ..."); never shown to the user.
  [[nodiscard]] std::string LastFailure() const;
  // The converted frame as the surface keeps it (for tests and the present).
  [[nodiscard]] SurfacePixels Pixels() const;
  [[nodiscard]] OverlayRects Overlay() const;

 private:
  bool ReadyLocked() const;
  int Fail(int code, const char* text);
  void ReleaseLocked(bool keepDibs);
  void UpdateOverlayLocked();
  void PaintKeyLocked();
  int PresentLocked();
  RECT MonitorOf(HWND window) const;

  mutable std::recursive_mutex lock_;
  std::unique_ptr<VideoDisplayDevice> device_;
  int mode_ = 0;
  HWND target_ = nullptr;
  RECT video_{-1, -1, -1, -1};
  RECT surface_{0, 0, 0, 0};
  RECT destination_{-1, -1, -1, -1};
  bool automatic_ = false;
  bool keepAspect_ = false;
  bool keyPainted_ = false;
  bool ownWindow_ = false;
  bool deviceOpen_ = false;
  SurfacePixelFormat format_;
  int bytesPerPixel_ = 0;
  // Conversion DIB: top-down rows of the surface's width in its format;
  // scale DIB: the frame stretched to the surface's size, 24-bit bottom-up.
  std::vector<uint8_t> conversion_;
  int conversionStride_ = 0;
  BITMAPINFOHEADER scaleHeader_{};
  std::vector<uint8_t> scale_;
  int monitor_ = -1;  // index of the target's monitor at initialisation
  bool prepared_ = false;
  OverlayRects overlay_{};
  std::string lastFailure_;
};

}  // namespace rx
