// The older skinned controls of a rack page and the program's picture class:
//  1. a rack page of 40 controls (10 faders, 10 scaled faders, 10 meters, 10
//     texts) created from a Surface.ini fixture, against QSettings reading
//     the same 40 keys plus 40 QWidgets created, in the same run;
//  2. CDIB's keyed draw at alpha 128 of an 800 x 600 picture, against
//     QPainter drawing the same picture with its key as a mask at opacity
//     0.5.
//
//   legacy_skin_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2 each). The fixture is written to a temporary folder and deleted.
#include <stdlib.h>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "guikit/dib/dib.h"

namespace {

using bench::Times;
// Controls of each of the four kinds, 40 in all. It must stay at most 100, or the control ids in
// RackPage, which start at 100, 200, 300 and 400, would overlap.
constexpr int kEach = 10;

// The fixture and both readers build their key names here, so they agree: "Fader" and 3 give
// "Fader3".
std::string Key(const char* kind, int i) { return std::string(kind) + std::to_string(i); }

// Writes one column of four controls per index, 60 apart, each as left, top, right, bottom. Index
// 2 starts at 130, so Fader2 is 130,10,150,110. The last column ends at 600 and the lowest row at
// 360, inside the 640 by 380 page.
std::string Fixture() {
  std::string ini = "[Page]\r\nSectionOffset=0,0\r\n";
  for (int i = 0; i < kEach; ++i) {
    const int x = 10 + i * 60;
    ini += Key("Fader", i) + "=" + std::to_string(x) + ",10," + std::to_string(x + 20) + ",110\r\n";
    ini += Key("Gain", i) + "=" + std::to_string(x) + ",120," + std::to_string(x + 20) + ",220\r\n";
    // The scale entries, like the text colours below, are extra keys that QtPage does not ask for;
    // it reads just the 40 rectangles.
    ini += Key("Gain", i) + "Scale_0=" + std::to_string(x) + ",0\r\n" + Key("Gain", i) + "Scale_1=" +
           std::to_string(x) + ",-60\r\n";
    ini += Key("Meter", i) + "=" + std::to_string(x) + ",230," + std::to_string(x + 10) + ",330\r\n";
    ini += Key("Text", i) + "=" + std::to_string(x) + ",340," + std::to_string(x + 50) + ",360\r\n";
    ini += Key("Text", i) + "Color=200,200,0\r\n";
  }
  return ini;
}

// Builds the whole page and tears it down again, so both are in the measured time. The page object
// is declared before the vectors and therefore outlives the controls in them. The controls keep
// their addresses while the vectors grow, because only the owning pointers move.
void RackPage(const rx::CDIB& picture) {
  CWnd page;
  page.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 380, nullptr, nullptr);
  std::vector<std::unique_ptr<rx::JN_Fader>> faders;
  std::vector<std::unique_ptr<rx::CScaledFader>> scaled;
  std::vector<std::unique_ptr<rx::JN_PeakMeterCtrl>> meters;
  std::vector<std::unique_ptr<rx::JN_Static>> texts;
  for (int i = 0; i < kEach; ++i) {
    faders.push_back(std::make_unique<rx::JN_Fader>());
    rx::CreateSkinFaderFramed(faders.back().get(), Key("Fader", i).c_str(), 100 + i, 100, 50, 50, 20, 16, 0, &page,
                              "Page", &picture, &picture, nullptr);
    scaled.push_back(std::make_unique<rx::CScaledFader>());
    rx::CreateSkinScaledFaderFramed(scaled.back().get(), Key("Gain", i).c_str(), 200 + i, -20.0f, 20, 16, 0, &page,
                                    "Page", &picture, &picture, nullptr);
    meters.push_back(std::make_unique<rx::JN_PeakMeterCtrl>());
    rx::CreateSkinMeterFramed(meters.back().get(), Key("Meter", i).c_str(), 300 + i, 32767, 0, &page, "Page",
                              &picture, &picture, nullptr);
    texts.push_back(std::make_unique<rx::JN_Static>());
    rx::CreateSkinStaticFramed(texts.back().get(), Key("Text", i).c_str(), 400 + i, "Gain", 12, 0, 0, 0, &page,
                               "Page", &picture, nullptr);
  }
  // The windows go while the control objects still exist; the vectors free the objects afterwards,
  // on return.
  page.DestroyWindow();
}

void QtPage(const QString& ini) {
  QSettings settings(ini, QSettings::IniFormat);
  QWidget page;
  page.resize(640, 380);
  int sum = 0;
  std::vector<QWidget*> children;
  for (const char* kind : {"Fader", "Gain", "Meter", "Text"}) {
    for (int i = 0; i < kEach; ++i) {
      // QSettings splits an unquoted value at its commas, so a rectangle arrives as a list of four
      // strings.
      const QStringList v = settings.value(QString("Page/") + QString::fromStdString(Key(kind, i))).toStringList();
      sum += v.size();
      // The page owns the widget as its parent and deletes it on return; the vector only holds
      // plain pointers.
      auto* w = new QWidget(&page);
      // The size test keeps a missing key from being indexed. setGeometry takes a width and a
      // height, so 130,10,150,110 becomes 20 by 100 at 130, 10.
      if (v.size() == 4) w->setGeometry(v[0].toInt(), v[1].toInt(), v[2].toInt() - v[0].toInt(), v[3].toInt() - v[1].toInt());
      children.push_back(w);
    }
  }
  // A sum of list sizes cannot be negative, so nothing is printed; the test merely makes use of
  // what was read.
  if (sum < 0) std::printf("never\n");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  RegisterStandardControls();
  rx::SetDIBMessageReporter([](const char*) {});

  // The process id in the name keeps runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("legacy-skin-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the skin folder is set. Binary mode leaves the CR LF pairs as they are.
  std::ofstream(folder / "Surface.ini", std::ios::binary) << Fixture();
  rx::SetSkinFolder(folder.string());
  rx::CDIB module;
  module.Create(640, 380, 3);
  RackPage(module);  // the description is read once per run, as in the program
  QtPage(QString::fromStdString((folder / "Surface.ini").string()));
  const Times ours = bench::MeasureMs([&] { RackPage(module); }, 7);
  const Times qt = bench::MeasureMs([&] { QtPage(QString::fromStdString((folder / "Surface.ini").string())); }, 7);
  std::printf("rack page of 40 skin controls:        min %.2f ms, median %.2f ms\n", ours.min, ours.median);
  std::printf("QSettings 40 keys + 40 QWidgets:      min %.2f ms, median %.2f ms\n", qt.min, qt.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", ours.median / qt.median);

  // Keyed blend: every 7th pixel magenta.
  rx::CDIB picture;
  picture.Create(800, 600, 3);
  QImage source(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < 600; ++y) {
    // The picture's rows are stored bottom up: y = 0 goes to row 599 in memory and y = 599 to row
    // 0. GetStride gives the distance between rows, which may be more than 3 x 800 bytes.
    uint8_t* row = picture.Bits() + size_t(599 - y) * size_t(picture.GetStride());
    for (int x = 0; x < 800; ++x) {
      const bool key = (x + y) % 7 == 0;
      // Bytes run blue, green, red, so these three match the qRgb call below. The cast wraps as
      // the mask there does: x = 300 gives 44 in both. Red is 90 outside the key, so no other
      // pixel can turn out magenta by chance.
      row[3 * x] = key ? 255 : uint8_t(x);
      row[3 * x + 1] = key ? 0 : uint8_t(y);
      row[3 * x + 2] = key ? 255 : 90;
      source.setPixel(x, y, key ? 0xFF00FF : qRgb(90, y & 0xFF, x & 0xFF));
    }
  }
  // RGB32 pixels read back with full alpha, hence 0xFFFF00FF here for the 0xFF00FF stored above.
  // The mask is built once, outside the timed part.
  const QBitmap mask = QBitmap::fromImage(source.createMaskFromColor(0xFFFF00FF, Qt::MaskInColor));
  QPixmap pixmap = QPixmap::fromImage(source);
  pixmap.setMask(mask);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a fresh memory context holds a monochrome bitmap and
  // would yield a monochrome one.
  HBITMAP target = CreateCompatibleBitmap(screen, 800, 600);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, target);
  CDC cdc;
  cdc.Attach(dc);
  QImage qtTarget(800, 600, QImage::Format_RGB32);
  // A new QImage has undefined contents. Neither target is cleared between repeats, so each draw
  // blends over the result of the one before.
  qtTarget.fill(Qt::black);
  const Times keyed = bench::MeasureMs([&] { picture.DrawTransparent(&cdc, 0, 0, 128); }, 7);
  const Times painter = bench::MeasureMs(
      [&] {
        // The painter is created and ended inside the lambda, so its setup and finish are timed
        // too.
        QPainter p(&qtTarget);
        p.setOpacity(128.0 / 255.0);
        p.drawPixmap(0, 0, pixmap);
      },
      7);
  // Detaching first leaves the handle to the DeleteDC below, so that the wrapper does not release
  // it as well. The old bitmap is selected back before the target is deleted, since a bitmap
  // should not be deleted while selected into a context.
  cdc.Detach();
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  std::printf("CDIB keyed draw, alpha 128, 800 x 600: min %.2f ms, median %.2f ms\n", keyed.min, keyed.median);
  std::printf("QPainter, mask and opacity:           min %.2f ms, median %.2f ms\n", painter.min, painter.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", keyed.median / painter.median);
  std::filesystem::remove_all(folder);
  return 0;
}
