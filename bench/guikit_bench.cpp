// Toolkit speed against Qt's own ways of doing the same work:
// - the window shape of an 800 x 600 key-coloured skin picture, against
//   QImage::createMaskFromColor plus QRegion (target: at most twice as long);
// - 10^5 lookups in a 100 KB toolkit ini file spread over includes, opened
//   and read, against QSettings on the same content in one file (target:
//   not slower).
//
//   guikit_bench          RX_BENCH_REPEATS=5, RX_BENCH_DIR=$TMPDIR or /tmp
//
// Prints min and median of each and the ratio of the medians. The files it
// writes lie in one folder that is removed at the end.
#include <stdlib.h>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "guikit/framework/dib.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/gdi/gdi.h"

namespace {

using Clock = std::chrono::steady_clock;

int Repeats() {
  const char* r = std::getenv("RX_BENCH_REPEATS");
  const int n = r ? std::atoi(r) : 5;
  return n > 0 ? n : 5;
}

struct Times {
  double min = 0, median = 0;
};

Times Measure(const std::function<void()>& run) {
  std::vector<double> t;
  for (int i = 0; i < Repeats(); ++i) {
    const auto start = Clock::now();
    run();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

void Report(const char* what, const char* ours, Times a, const char* theirs, Times b, double target) {
  std::printf("%s\n  %-28s min %8.2f ms  median %8.2f ms\n  %-28s min %8.2f ms  median %8.2f ms\n", what, ours,
              a.min, a.median, theirs, b.min, b.median);
  const double ratio = a.median / b.median;
  std::printf("  ratio of medians %.2f (target <= %.2f): %s\n\n", ratio, target,
              ratio <= target ? "met" : "NOT met");
}

// Magenta background with opaque ellipses and rectangles, the shape of a
// skinned dialog with rounded parts.
QImage SkinPicture() {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 70, 80));
  p.drawRoundedRect(20, 20, 760, 560, 40, 40);
  p.setBrush(QColor(255, 0, 255));
  for (int i = 0; i < 12; ++i) p.drawEllipse(60 + i * 58, 300, 40, 40);
  p.end();
  return image;
}

void RegionBench() {
  const QImage image = SkinPicture();
  rx::CQV_DIB picture;
  picture.Create(800, 600, 24);
  for (int y = 0; y < 600; ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* to = picture.GetRow(y);
    for (int x = 0; x < 800; ++x) {
      to[3 * x] = uint8_t(qBlue(from[x]));
      to[3 * x + 1] = uint8_t(qGreen(from[x]));
      to[3 * x + 2] = uint8_t(qRed(from[x]));
    }
  }
  int rects = 0;
  const Times ours = Measure([&] {
    HRGN region = nullptr;
    rx::QVGUICreateWindowRegion(&region, RECT{0, 0, 800, 600}, RECT{}, &picture, rx::kQVRegionKey,
                                rx::kQVRegionTolerance);
    DeleteObject(region);
  });
  const Times theirs = Measure([&] {
    const QImage mask = image.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor);
    const QRegion region(QBitmap::fromImage(mask));
    rects += region.rectCount();
  });
  std::printf("(%d rectangles)\n", rects / Repeats());
  Report("Window shape of an 800 x 600 key-coloured picture", "QVGUICreateWindowRegion", ours,
         "createMaskFromColor + QRegion", theirs, 2.0);
}

void IniBench(const std::filesystem::path& dir) {
  // Four included files of 25 KB each, and the same content in one file.
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> keys;
  std::string whole;
  std::ofstream top(dir / "top.ini", std::ios::binary);
  for (int f = 0; f < 4; ++f) {
    std::string text;
    for (int s = 0; text.size() < 25000; ++s) {
      const std::string section = "Ctl" + std::to_string(f) + "_" + std::to_string(s);
      text += "[" + section + "]\r\n";
      for (int k = 0; k < 12; ++k) {
        const std::string key = "key" + std::to_string(k);
        text += key + "=" + std::to_string(random() % 100000) + ", 20, 30, 40\r\n";
        keys.emplace_back(section, key);
      }
    }
    std::ofstream(dir / ("part" + std::to_string(f) + ".ini"), std::ios::binary) << text;
    top << "$include<part" << f << ".ini>\r\n";
    whole += text;
  }
  top.close();
  std::ofstream(dir / "whole.ini", std::ios::binary) << whole;
  std::vector<size_t> order(100000);
  for (size_t& i : order) i = random() % keys.size();

  long sum = 0;
  const std::string topPath = (dir / "top.ini").string();
  const Times ours = Measure([&] {
    rx::CQVIniFileReader reader;
    reader.Open(topPath.c_str());
    char buffer[64];
    for (size_t i : order)
      sum += reader.GetString(keys[i].first.c_str(), keys[i].second.c_str(), "", buffer, sizeof buffer);
  });
  const QString wholePath = QString::fromStdString((dir / "whole.ini").string());
  const Times theirs = Measure([&] {
    QSettings settings(wholePath, QSettings::IniFormat);
    for (size_t i : order)
      sum += settings.value(QString::fromStdString(keys[i].first + "/" + keys[i].second)).toString().size();
  });
  std::printf("(checksum %ld)\n", sum);
  Report("10^5 lookups in a 100 KB ini file", "CQVIniFileReader (includes)", ours, "QSettings (one file)", theirs,
         1.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const char* base = std::getenv("RX_BENCH_DIR");
  if (!base || !*base) base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/guikit-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  RegionBench();
  IniBench(pattern);
  std::filesystem::remove_all(pattern);
  return 0;
}
