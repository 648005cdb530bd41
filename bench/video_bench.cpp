// A linked video's frames through our layer: the file opened, 100 seeks
// across it (each to the frame on show there), then 500 frames in a row
// decoded, turned into 24-bit RGB, made into the window's DIB and drawn
// into a 720 x 576 memory surface, as the video window does while playing;
// the same frames once more presented through the video surface (its
// default YUY2 overlay on a 720 x 576 window), the monitor's way with video
// overlay on.
// The reference is ffmpeg decoding and converting the same 500 frames to
// RGB in the same run, one thread as our decoder uses (its time includes
// its process start, a few tens of milliseconds). Also the resident memory
// one open link takes. The video is made by ffmpeg in the run (720 x 576,
// 25 fps, MPEG-4 part 2 with a key frame each second) and deleted after.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "platform/video/video_decoder.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/videosurface/ddraw_window.h"
#include "shell/video/video_frames.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr double kFps = 25.0;
constexpr int kSeconds = 60;
constexpr int kSeeks = 100;
constexpr int kFrames = 500;
constexpr int64_t kFirstFrame = 250;  // the run of frames starts 10 s in

long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();

  char folder[] = "/tmp/rx_video_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string video = std::string(folder) + "/pal.avi";
  const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=" +
                           std::to_string(kSeconds) + " -c:v mpeg4 -q:v 4 -g 25 '" + video + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the test video\n");
    return 1;
  }

  HDC dc = ::CreateCompatibleDC(nullptr);
  // A surface as the window's: compatible with the screen (one compatible
  // with a bare memory DC would be one-bit).
  HDC screen = ::GetDC(nullptr);
  HBITMAP surface = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, surface);
  const RECT area{0, 0, kWidth, kHeight};

  std::mt19937 random(7);
  std::uniform_real_distribution<double> anywhere(0.0, kSeconds * 1000.0 - 100.0);
  std::vector<double> seekPlaces(kSeeks);
  for (double& ms : seekPlaces) ms = anywhere(random);

  int shown = 0;
  bool failed = false;
  const bench::Times openTimes = bench::MeasureMs(
      [&] {
        auto d = rx::video::VideoDecoder::OpenPath(video);
        failed |= d == nullptr;
      },
      5);
  const bench::Times seekTimes = bench::MeasureMs(
      [&] {
        auto d = rx::video::VideoDecoder::OpenPath(video);
        if (!d) {
          failed = true;
          return;
        }
        rx::video::RgbFrame f;
        for (double ms : seekPlaces) failed |= !d->FrameAt(ms, f);
      },
      5);
  // The decoder is opened and at the run's start outside the timing: the
  // timed part is what playing 500 frames costs.
  std::unique_ptr<rx::video::VideoDecoder> player;
  const bench::Times playTimes = bench::MeasureMs(
      [&] {
        rx::video::RgbFrame f;
        rx::FrameDib dib;
        for (int i = 0; i < kFrames; ++i) {
          const double ms = (static_cast<double>(kFirstFrame + i) + 0.5) * 1000.0 / kFps;
          if (!player->FrameAt(ms, f)) {
            failed = true;
            continue;
          }
          rx::ToFrameDib(f, &dib);
          rx::DrawFrameDib(dc, area, &dib, nullptr);
          ++shown;
        }
      },
      5,
      [&] {
        player = rx::video::VideoDecoder::OpenPath(video);
        rx::video::RgbFrame f;
        if (!player || !player->FrameAt((static_cast<double>(kFirstFrame) - 0.5) * 1000.0 / kFps, f)) failed = true;
      });
  // Through the video surface on a window of the frame's size: each frame
  // scaled, converted and presented as the monitor does with overlay on.
  RegisterStandardControls();
  HWND window = ::CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                 nullptr, nullptr);
  rx::VideoSurfaceHooks hooks;
  hooks.ownWindow = [window] { return window; };
  hooks.frameSize = [] { return SIZE{kWidth, kHeight}; };
  const rx::VideoSurfaceHooks oldHooks = rx::SetVideoSurfaceHooks(std::move(hooks));
  rx::CDirectDrawWindow overlay;
  const bool surfaceUp = window != nullptr && overlay.Init(-1, window, 0) == 0;
  const int surfaceMode = overlay.Mode();
  const std::string surfaceFailure = overlay.LastFailure();
  int presentFailures = 0;
  bench::Times surfaceTimes{};
  if (surfaceUp) {
    surfaceTimes = bench::MeasureMs(
        [&] {
          rx::video::RgbFrame f;
          rx::FrameDib dib;
          for (int i = 0; i < kFrames; ++i) {
            const double ms = (static_cast<double>(kFirstFrame + i) + 0.5) * 1000.0 / kFps;
            if (!player->FrameAt(ms, f)) {
              failed = true;
              continue;
            }
            rx::ToFrameDib(f, &dib);
            if (overlay.PrepareFrame(&dib.header, dib.pixels.data()) != 0 || overlay.PresentPrepared() != 0) {
              ++presentFailures;
            }
          }
        },
        5,
        [&] {
          player = rx::video::VideoDecoder::OpenPath(video);
          rx::video::RgbFrame f;
          if (!player || !player->FrameAt((static_cast<double>(kFirstFrame) - 0.5) * 1000.0 / kFps, f)) failed = true;
        });
  }
  overlay.Release();
  (void)rx::SetVideoSurfaceHooks(oldHooks);
  if (window != nullptr) ::DestroyWindow(window);

  // The same frames decoded and converted only: what the drawing adds.
  const bench::Times decodeTimes = bench::MeasureMs(
      [&] {
        rx::video::RgbFrame f;
        for (int i = 0; i < kFrames; ++i) {
          const double ms = (static_cast<double>(kFirstFrame + i) + 0.5) * 1000.0 / kFps;
          failed |= !player->FrameAt(ms, f);
        }
      },
      5,
      [&] {
        player = rx::video::VideoDecoder::OpenPath(video);
        rx::video::RgbFrame f;
        if (!player || !player->FrameAt((static_cast<double>(kFirstFrame) - 0.5) * 1000.0 / kFps, f)) failed = true;
      });
  player.reset();

  const std::string peer = "ffmpeg -nostdin -v error -threads 1 -ss " + std::to_string(kFirstFrame / kFps) + " -i '" +
                           video + "' -frames:v " + std::to_string(kFrames) + " -pix_fmt rgb24 -f null -";
  std::vector<double> peerMs;
  for (int i = 0; i < 5; ++i) {
    const double s = bench::TimeCommand(peer);
    if (s < 0) {
      std::fprintf(stderr, "ffmpeg failed: %s\n", peer.c_str());
      return 1;
    }
    peerMs.push_back(s * 1000.0);
  }

  // Memory of an open link: four decoders, each showing a frame.
  const long before = ResidentKb();
  std::vector<std::unique_ptr<rx::video::VideoDecoder>> links;
  for (int i = 0; i < 4; ++i) {
    links.push_back(rx::video::VideoDecoder::OpenPath(video));
    rx::video::RgbFrame f;
    if (!links.back() || !links.back()->FrameAt(1000.0 * (i + 1), f)) failed = true;
  }
  const long perLink = (ResidentKb() - before) / 4;
  links.clear();

  ::SelectObject(dc, old);
  ::DeleteObject(surface);
  ::DeleteDC(dc);
  std::remove(video.c_str());
  rmdir(folder);
  if (failed) {
    std::fprintf(stderr, "a frame could not be decoded\n");
    return 1;
  }

  const double playFps = kFrames / (playTimes.median / 1000.0);
  std::printf("video_bench: %dx%d %.0f fps MPEG-4, %d s; ms min / median of 5\n", kWidth, kHeight, kFps, kSeconds);
  std::printf("  open                          %8.2f / %8.2f\n", openTimes.min, openTimes.median);
  std::printf("  open + %d seeks              %8.2f / %8.2f  (%.2f ms a seek, median)\n", kSeeks, seekTimes.min,
              seekTimes.median, seekTimes.median / kSeeks);
  std::printf("  %d frames decode+RGB+draw    %8.2f / %8.2f  (%.0f frames/s, %.1f x real time)\n", kFrames,
              playTimes.min, playTimes.median, playFps, playFps / kFps);
  if (surfaceUp) {
    std::printf("  %d frames decode+surface      %8.2f / %8.2f  (mode %d, %d presents failed)\n", kFrames,
                surfaceTimes.min, surfaceTimes.median, surfaceMode, presentFailures);
  } else {
    std::printf("  decode+surface                the video surface did not start (%s)\n", surfaceFailure.c_str());
  }
  std::printf("  of which decode+RGB only      %8.2f / %8.2f\n", decodeTimes.min, decodeTimes.median);
  std::printf("  ffmpeg decode+RGB, same      %8.2f / %8.2f\n", bench::Min(peerMs), bench::Median(peerMs));
  std::printf("  ratio ours / ffmpeg (median)  %.2f  (target <= 1.5; real time target >= 10 x)\n",
              playTimes.median / bench::Median(peerMs));
  std::printf("  resident memory per open link %ld KiB\n", perLink);
  std::printf("  frames shown %d\n", shown);
  return 0;
}
