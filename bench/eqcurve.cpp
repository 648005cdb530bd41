// The parametric equaliser dialog's curve after a band change: in an
// offscreen dialog at 44.1 kHz, a gain typed into band 2 and the field
// repainted (the shared block designed, the four bands' 4096-point
// responses, their dB sum and the drawing), 1000 changes, against QPainter
// drawing the four bands' analytic biquad responses at 698 points with the
// same grid in the same run. Prints min, median and p99 per side and the
// ratio of the medians (target <= 2, our p99 under 5 ms).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "guikit/controls/point_plane.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr int kChanges = 1000;
constexpr int kRate = 44100;
constexpr int kWidth = 698, kHeight = 221;

struct Stats {
  double min, median, p99;
};
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front() * 1e3, v[v.size() / 2] * 1e3, v[(v.size() * 99) / 100] * 1e3};
}

// The peaking biquad of a band (gain dB, frequency, quality) and its
// response at one angular frequency.
struct Biquad {
  double b0, b1, b2, a1, a2;
};
Biquad Peak(double gain, double f, double q) {
  const double A = std::pow(10.0, gain / 40.0), w = 2.0 * M_PI * f / kRate, alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha / A;
  return {(1.0 + alpha * A) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * A) / a0, -2.0 * std::cos(w) / a0,
          (1.0 - alpha / A) / a0};
}
double ResponseDb(const Biquad& b, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
  return 20.0 * std::log10(std::abs((b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2)));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = "/tmp/rx-eqcurve-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  QApplication qt(argc, argv);
  rx::ui::InstallQtUserBridge();
  rx::ui::testing::ResetEnvironment();
  RegisterStandardControls();
  rx::SetBitmapsFolder(std::string(RX_SOURCE_DIR) + "/data/bitmaps/");
  rx::InstallEqCurvePainter();
  rx::eq::InstallSharedEqRuns();

  std::vector<double> ours, reference;
  int draws = 0;
  QImage refImage(kWidth, kHeight, QImage::Format_RGB32);
  const float frequencies[4] = {100, 1000, 10000, 5000};
  rx::ui::testing::ModalGuard guard(
      [&](HWND d) {
        auto* dialog = static_cast<CParaEQ*>(CWnd::FromHandle(d));
        HWND field = dialog->pointField()->GetSafeHwnd();
        HWND gain = GetDlgItem(d, CParaEQ::kGainIds[1]);
        // All four bands take part, as in the reference.
        for (int b : {0, 2, 3}) {
          HWND other = GetDlgItem(d, CParaEQ::kGainIds[b]);
          SetWindowText(other, "3");
          SendMessage(d, WM_COMMAND, MAKEWPARAM(CParaEQ::kGainIds[b], EN_KILLFOCUS), reinterpret_cast<LPARAM>(other));
        }
        for (int i = 0; i < kChanges + 20; ++i) {
          char text[16];
          std::snprintf(text, sizeof text, "%.1f", -12.0 + (i % 240) * 0.1);
          const int before = dialog->curveDraws();
          const auto a = bench::Clock::now();
          SetWindowText(gain, text);
          SendMessage(d, WM_COMMAND, MAKEWPARAM(CParaEQ::kGainIds[1], EN_KILLFOCUS), reinterpret_cast<LPARAM>(gain));
          UpdateWindow(field);
          const double s = bench::Seconds(a, bench::Clock::now());
          if (dialog->curveDraws() > before) ++draws;
          if (i >= 20) ours.push_back(s);  // the first ones warm the caches
          // The reference: the same four bands' analytic responses at 698
          // points, the same grid and labels, into an image.
          const auto r0 = bench::Clock::now();
          Biquad bands[4];
          for (int b = 0; b < 4; ++b) bands[b] = Peak(b == 1 ? -12.0 + (i % 240) * 0.1 : 3.0, frequencies[b], 1.0);
          QPolygonF line;
          for (int x = 0; x < kWidth; ++x) {
            const double f = 10.0 * std::pow(kRate / 20.0, x / double(kWidth - 1));
            double db = 0.0;
            for (const Biquad& b : bands) db += ResponseDb(b, 2.0 * M_PI * f / kRate);
            line << QPointF(x, kHeight / 2.0 - db * kHeight / 40.0);
          }
          QPainter p(&refImage);
          p.fillRect(refImage.rect(), QColor(114, 113, 131));
          p.setPen(QColor(65, 92, 137));
          for (int k = 0; k < 8; ++k) {
            const int y = k * kHeight / 8;
            p.drawLine(10, y, kWidth - 10, y);
            p.drawText(0, y + 8, QString::number(20 - 5 * k));
          }
          for (int k = 0; k < 7; ++k) p.drawLine(40 + k * 90, 5, 40 + k * 90, kHeight - 5);
          p.setPen(QColor(255, 23, 23));
          p.drawPolyline(line);
          p.end();
          if (i >= 20) reference.push_back(bench::Seconds(r0, bench::Clock::now()));
        }
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
      },
      600000);
  (void)RunParaEqDialogOffline(nullptr);
  std::filesystem::remove_all(home);
  if (ours.empty() || draws < kChanges) {
    std::printf("eqcurve_bench: the dialog painted %d of %d changes\n", draws, kChanges + 20);
    return 1;
  }
  const Stats o = Summarise(ours), r = Summarise(reference);
  std::printf("eqcurve_bench: %d band changes at %d Hz, 4 bands, field 515 x 221 (reference %d x %d)\n", kChanges,
              kRate, kWidth, kHeight);
  std::printf("ours     min %.3f ms median %.3f ms p99 %.3f ms\n", o.min, o.median, o.p99);
  std::printf("QPainter min %.3f ms median %.3f ms p99 %.3f ms\n", r.min, r.median, r.p99);
  std::printf("ratio of the medians %.2f (target <= 2), our p99 %s 5 ms\n", o.median / r.median,
              o.p99 < 5.0 ? "under" : "over");
  return 0;
}
