// Any bytes as a skin picture (".bmp"): parsed, loaded through a picture
// list, decoded and drawn at full and half scale. A picture that loads must
// have the pixel data its header promises.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_files.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_pictures.h"

using namespace rx;

// The drawing surfaces need the application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SctrlDibLayout layout;
  if (SctrlParseDib(data, size, &layout) && layout.bitsOffset + layout.imageSize > size) std::abort();
  const std::string path = rx::fuzz::InputFolder() + "input.bmp";
  if (!rx::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  SetSctrlMessageSink([](const char*, bool) {});
  SctrlPictureList list;
  SctrlInitPictureList(&list, rx::fuzz::InputFolder().c_str());
  SctrlPicture* p = SctrlFindPicture(&list, "input.bmp", 0);
  // Large pictures only slow each input down; the reader saw them already.
  if (p && p->pic_kind != SCTRL_PIC_EMPTY && int64_t(p->pic_width) * p->pic_height <= (1 << 16)) {
    std::vector<uint32_t> pixels;
    if (SctrlDecodePicture(p, &pixels) && pixels.size() != size_t(p->pic_width) * size_t(p->pic_height)) std::abort();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 64);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SctrlDrawPicture(p, dc, 0, 0, nullptr, 0);
    SctrlSetPictureTransparent(p, 0);
    SctrlDrawPicture(p, dc, 1, 1, nullptr, 0);
    SctrlSetDrawScale(0.5, 0.5);
    SctrlDrawPicture(p, dc, 0, 0, nullptr, 0);
    const RECT part{1, 1, 5, 5};
    SctrlDrawPicture(p, dc, 0, 0, &part, 0);
    SctrlSetDrawScale(1.0, 1.0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  SctrlFreePictureList(&list);
  SetSctrlMessageSink(nullptr);
  rx::fuzz::ClearInputFolder();
  return 0;
}
