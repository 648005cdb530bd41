// The skin-control engine's painting: a skinned window of 64 columns of 12
// faders each (the default mixer skin's pictures: the fader body's top,
// the 0 dB and the moved handle, on the tiled background), a full repaint
// at the scales 1.0 and 0.5, against QPainter drawing the same pictures at
// the same places into a QImage (plain drawImage, and with a 0.5 scale
// transform). Then the 24-bit rescaler (ScaleDib24) on a 1280 x 720 picture
// to half and to 1.5 times its size, in output megapixels per second,
// against QImage::scaled with smooth transformation from a 24-bit picture
// like ours. Qt splits a picture this large across its thread pool, so its
// rate rises with the idle cores of the machine: read the figures with the
// machine's load.
// Prints min, p50 and p99 per case and the ratios of the p99s (target:
// painting <= 2; the rescaler's rate at least Qt's).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_common.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/sctrl/sctrl_pictures.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr int kColumns = 64, kRows = 12;
constexpr int kColumnWidth = 30, kFaderWidth = 16, kFaderHeight = 40, kRowHeight = 48;
constexpr int kThumbHeight = 24;
constexpr int kWidth = kColumns * kColumnWidth, kHeight = kRows * kRowHeight;
// Enough runs that the 99th percentile is not simply the slowest run.
constexpr int kRuns = 400;

struct Stats {
  double min, p50, p99;
};
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v[(v.size() * 99) / 100]};
}
// Ours and Qt's in turn, run by run, so that a busy moment of the machine
// falls on both alike.
template <class F, class G>
std::pair<Stats, Stats> TimePair(F&& f, G&& g, int runs = kRuns) {
  f();  // warm: pictures loaded, buffers made
  g();
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    auto t0 = bench::Clock::now();
    f();
    a.push_back(bench::Seconds(t0, bench::Clock::now()));
    t0 = bench::Clock::now();
    g();
    b.push_back(bench::Seconds(t0, bench::Clock::now()));
  }
  return {Summarise(a), Summarise(b)};
}
void Print(const char* what, const Stats& s, const char* unit = "ms", double scale = 1e3) {
  std::printf("%-44s min %9.3f  p50 %9.3f  p99 %9.3f %s\n", what, s.min * scale, s.p50 * scale, s.p99 * scale, unit);
}

// FNV-1a over the pixels: the frames' fingerprints, printed so that a change
// to the drawing code can be seen to leave every pixel as it was.
constexpr uint64_t kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;
uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
  uint64_t h = kFnvBasis;
  for (const uint8_t b : bytes) h = (h ^ b) * kFnvPrime;
  return h;
}

// A 32-bit offscreen picture the window paints into.
class Surface {
 public:
  Surface(int width, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<const uint8_t*>(bits);
    bytes_ = size_t(width) * size_t(height) * 4;
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return dc_; }
  // The colour bytes of the picture (the alpha byte left out).
  uint64_t Hash() const {
    uint64_t h = kFnvBasis;
    for (size_t i = 0; i < bytes_; ++i)
      if (i % 4 != 3) h = (h ^ bits_[i]) * kFnvPrime;
    return h;
  }

 private:
  const uint8_t* bits_ = nullptr;
  size_t bytes_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

QImage Load(const std::string& folder, const char* name) {
  return QImage(QString::fromStdString(folder + name)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rx;
  QApplication app(argc, argv);
  const std::string folder = std::string(RX_SOURCE_DIR) + "/data/bitmaps/";
  if (!std::filesystem::exists(folder + "mixer_fader.bmp")) {
    std::fprintf(stderr, "no generated skin in %s (tools/make_mixer_skin.py)\n", folder.c_str());
    return 1;
  }
  ResetMixerLayout();
  SctrlPictureList pictures;
  SctrlInitPictureList(&pictures, folder.c_str());
  auto* window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
  SctrlInitControl(window, SCTRL_WINDOW, 0, 0, kWidth, kHeight);
  window->sw_pictures = &pictures;
  window->sw_background_mode = 1;
  window->sc_picture[0] = SctrlFindPicture(&pictures, "mixer_back.bmp", 0);
  SctrlPicture* body = SctrlFindPicture(&pictures, "mixer_fader.bmp", 0);
  SctrlPicture* moved = SctrlFindPicture(&pictures, "mixer_thumb.bmp", 0);
  SctrlPicture* unity = SctrlFindPicture(&pictures, "mixer_thumb_0db.bmp", 0);
  if (!window->sc_picture[0] || !body || !moved || !unity) {
    std::fprintf(stderr, "the skin's pictures did not load\n");
    return 1;
  }
  struct Place {
    int x, y;
    bool moved;
    double value;
  };
  std::vector<Place> places;
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) {
      SctrlControl* fader =
          SctrlCreateControl(window, SCTRL_FADER, c * kColumnWidth + 7, r * kRowHeight + 4, kFaderWidth, kFaderHeight);
      SctrlSlider* s = SctrlAsSlider(fader);
      fader->sc_picture[0] = body;
      fader->sc_part[0] = RECT{0, 0, kFaderWidth, kFaderHeight};
      fader->sc_picture[1] = moved;
      fader->sc_picture[2] = unity;
      s->sc_geom[2] = kThumbHeight;
      s->sc_default = 0.75;
      s->sc_value = (c + r) % 3 == 0 ? 0.75 : (c * kRows + r) % 17 / 16.0;
      places.push_back({fader->sc_rect.left, fader->sc_rect.top, s->sc_value != s->sc_default, s->sc_value});
    }

  Surface surface(kWidth, kHeight);
  auto paint = [&](double scale) {
    // Zoom mode 3 paints at the window's own scale, which the paint sets as
    // the drawing scale.
    window->sw_zoom_mode = scale == 1.0 ? 0 : 3;
    window->sw_scale_x = window->sw_scale_y = scale;
    window->sw_redraw_all = 1;
    SctrlPaintWindow(window, surface.dc());
  };
  const QImage qBack = Load(folder, "mixer_back.bmp"), qBody = Load(folder, "mixer_fader.bmp"),
               qMoved = Load(folder, "mixer_thumb.bmp"), qUnity = Load(folder, "mixer_thumb_0db.bmp");
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  auto qtPaint = [&](double scale) {
    QPainter p(&target);
    p.scale(scale, scale);
    for (int y = 0; y < kHeight; y += qBack.height())
      for (int x = 0; x < kWidth; x += qBack.width()) p.drawImage(x, y, qBack);
    for (const Place& f : places) {
      p.drawImage(QPoint(f.x, f.y), qBody, QRect(0, 0, kFaderWidth, kFaderHeight));
      const int y = f.y + int((kFaderHeight - kThumbHeight) * (1 - f.value));
      p.drawImage(f.x, y, f.moved ? qMoved : qUnity);
    }
  };

  std::printf("%d x %d controls, %d x %d pixels, %d runs each\n", kColumns, kRows, kWidth, kHeight, kRuns);
  double worst = 0;
  for (const double scale : {1.0, 0.5}) {
    const auto [ours, qt] = TimePair([&] { paint(scale); }, [&] { qtPaint(scale); });
    char label[64];
    std::snprintf(label, sizeof label, "full repaint, scale %.1f, sctrl", scale);
    Print(label, ours);
    std::snprintf(label, sizeof label, "full repaint, scale %.1f, QPainter", scale);
    Print(label, qt);
    std::printf("  p99 ratio %.2f (target <= 2); frame %016llx\n", ours.p99 / qt.p99,
                static_cast<unsigned long long>(surface.Hash()));
    worst = std::max(worst, ours.p99 / qt.p99);
  }
  SctrlSetDrawScale(1.0, 1.0);

  // The rescaler: a 1280 x 720 picture of a smooth gradient with detail.
  constexpr int kSrcW = 1280, kSrcH = 720;
  BITMAPINFOHEADER sourceHeader{};
  std::vector<uint8_t> source = AllocDib24(&sourceHeader, kSrcW, kSrcH);
  const int stride = (kSrcW * 3 + 3) & ~3;
  QImage qSource(kSrcW, kSrcH, QImage::Format_RGB888);
  for (int y = 0; y < kSrcH; ++y)
    for (int x = 0; x < kSrcW; ++x) {
      const uint8_t r = uint8_t(x * 255 / kSrcW), g = uint8_t(y * 255 / kSrcH), b = uint8_t((x ^ y) & 0xFF);
      uint8_t* px = source.data() + (kSrcH - 1 - y) * stride + x * 3;
      px[0] = b, px[1] = g, px[2] = r;
      qSource.setPixel(x, y, qRgb(r, g, b));
    }
  double worstRate = 1e9;
  for (const double factor : {0.5, 1.5}) {
    const int w = int(kSrcW * factor), h = int(kSrcH * factor);
    BITMAPINFOHEADER targetHeader{};
    std::vector<uint8_t> out = AllocDib24(&targetHeader, w, h);
    const double mpix = double(w) * h / 1e6;
    const auto [ours, qt] = TimePair(
        [&] { (void)ScaleDib24(&sourceHeader, source.data(), &targetHeader, out.data(), 0, 0, w, h, stride); },
        [&] { (void)qSource.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }, 60);
    char label[64];
    std::snprintf(label, sizeof label, "ScaleDib24 x%.1f (%dx%d)", factor, w, h);
    std::printf("%-44s best %8.1f  p50 %8.1f  p99 %8.1f MPix/s\n", label, mpix / ours.min, mpix / ours.p50,
                mpix / ours.p99);
    std::snprintf(label, sizeof label, "QImage::scaled smooth x%.1f", factor);
    std::printf("%-44s best %8.1f  p50 %8.1f  p99 %8.1f MPix/s\n", label, mpix / qt.min, mpix / qt.p50, mpix / qt.p99);
    std::printf("  p50 rate ratio %.2f (target >= 1); picture %016llx\n", qt.p50 / ours.p50,
                static_cast<unsigned long long>(HashBytes(out)));
    worstRate = std::min(worstRate, qt.p50 / ours.p50);
  }
  std::printf("worst painting p99 ratio %.2f, worst rescaling rate ratio %.2f\n", worst, worstRate);
  SctrlDestroyControl(window);
  SctrlFreePictureList(&pictures);
  SctrlFreeGdiObjects();
  return 0;
}
