// Any bytes as a BMP file for the program's picture class: the reader, then
// what the rack and the skinned controls do with a loaded picture (recolour,
// join with itself, copy, draw).
#include <QGuiApplication>
#include <cstddef>
#include <cstdlib>
#include <cstdint>

#include "platform/ui/win/winapi.h"
#include "guikit/dib/dib.h"

// The drawing surfaces and the JPEG decoder need the application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader's complaints are expected here; no message box.
  static const bool quiet = [] {
    rx::SetDIBMessageReporter([](const char*) {});
    return true;
  }();
  (void)quiet;
  rx::CDIB dib;
  rx::CDIBMemoryStream stream(data, size);
  if (!dib.LoadFile(stream)) return 0;
  if (int64_t(dib.GetWidth()) * dib.GetHeight() > (1 << 16)) return 0;  // keep each input quick
  (void)dib.GetColourCount();
  dib.ModifyColours(3, 0xC0C0C0, 0x102030);
  dib.ModifyColours(2, 0, 0);
  rx::CDIB copy(&dib);
  (void)copy.Append(&dib);
  // The draws read the rows as the header describes them (depth, top-down
  // heights, colour tables): into a small memory surface, partly off it.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(memory, surface);
  CDC dc;
  dc.Attach(memory);
  (void)dib.Draw(&dc, -3, 2);
  dib.DrawTransparent(&dc, 1, -2, 128);
  dib.DrawTransparent(&dc, 0, 0, 255);
  dib.DrawGrey(&dc, 2, 2);
  dc.Detach();
  SelectObject(memory, old);
  DeleteObject(surface);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return 0;
}
