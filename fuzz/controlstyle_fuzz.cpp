// Any bytes as an effect dialog's style file ("v8_style.ini"): read by the
// control factory with its style pictures present, then every kind of
// control is made from it in a live dialog and painted. A damaged or hostile
// file (huge or negative numbers, printf formats, names outside the folder)
// must give a dialog, never a crash.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "guikit/controls/color_frame.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/point_plane.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/create_ctrl.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// Appends the low bytes of v, least significant first, which is the byte order of BMP header
// fields on any host. With the sizes below, the file size 54 + 246000 = 246054 (0x3C126) goes out
// as 26 C1 03 00.
void Put(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A grey 24-bit picture as large as every built-in placement needs.
std::string Picture() {
  constexpr int kWidth = 100, kHeight = 820;
  // BMP rows are padded to a multiple of four bytes. Here 100 * 3 = 300 needs no padding, while a
  // width of 101 would give 303 bytes rounded up to 304.
  constexpr uint32_t kRow = (kWidth * 3 + 3) / 4 * 4, kPixels = kRow * kHeight;
  std::string s = "BM";
  // The 14-byte file header and the 40-byte info header put the first pixel at offset 54. The
  // fields that follow must keep this order and these widths, or the pixel offset no longer holds.
  Put(&s, 54 + kPixels, 4);
  Put(&s, 0, 4);
  Put(&s, 54, 4);
  Put(&s, 40, 4);
  Put(&s, kWidth, 4);
  Put(&s, kHeight, 4);
  Put(&s, 1, 2);
  Put(&s, 24, 2);
  Put(&s, 0, 4);
  Put(&s, kPixels, 4);
  Put(&s, 2835, 4);
  Put(&s, 2835, 4);
  Put(&s, 0, 4);
  Put(&s, 0, 4);
  // One value for every byte makes all three channels equal, so neither channel order nor row
  // order matters.
  s.append(kPixels, '\x60');
  return s;
}

// The pictures stay for the whole run; only the style file changes.
const std::string& StyleFolder() {
  // The initialiser runs on the first call only, so later inputs reuse the pictures already on
  // disk.
  static const std::string folder = [] {
    const std::string f = rx::fuzz::InputFolder() + "../style/";
    std::filesystem::create_directories(f);
    const std::string picture = Picture();
    for (const char* name : {"v8_style_default.bmp", "v8_style_default_down.bmp", "v8_style_default_dis.bmp",
                             "v8_style_dynamics.bmp", "v8_style_dynamics_down.bmp"})
      rx::fuzz::WriteInputFile(f + name, picture);
    return f;
  }();
  return folder;
}

// Fills the members that the different init records share and returns the same pointer, so a
// record can be prepared inside the call that uses it.
template <class T>
T* Template(T* t) {
  t->options = 0x2;
  t->style = WS_CHILD | WS_VISIBLE;
  t->rect = RECT{0, 0, 60, 40};
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must precede the QApplication constructor, which picks the platform plug-in. The final 0 keeps
  // a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  ::RegisterStandardControls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = StyleFolder();
  rx::fuzz::WriteInputFile(folder + "v8_style.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 300;
  t.cy = 200;
  auto* dialog = new rx::CQV_BeautyDialog;
  if (!dialog->CreateIndirect(t)) std::abort();
  {
    rx::CQV_CreateCtrl factory;
    // A refused style skips the controls, but the empty dialog is still painted and destroyed
    // below.
    if (factory.LoadStyle("Vel-Dynamics", dialog, 0x04, "v8_style.ini", folder.c_str(), "v8_style_dynamics.bmp",
                          "v8_style_dynamics_down.bmp", nullptr, nullptr)) {
      factory.ApplyDialogStyle(dialog, 0x3A);
      // Each variant uses nine ids: the first takes 2001 to 2009, the eleventh ends at 2099.
      UINT id = 2000;
      for (int variant = 1; variant <= 11; ++variant) {
        // New records for every variant, so nothing written into one carries over to the next.
        rx::QVColorFrameInitData f;
        rx::QVStaticInitData s;
        rx::QVButtonInitData b;
        rx::QVFaderInitData fa;
        rx::QVEditInitData e;
        rx::QVComboBoxInitData c;
        rx::QVPeakMeterInitData m;
        rx::QVKnobInitData k;
        (void)factory.CreateColorFrame("A", nullptr, ++id, variant, 0, 0, 0, Template(&f));
        (void)factory.CreateStatic("B", nullptr, ++id, variant, 0, 0, 0, Template(&s));
        (void)factory.CreateUniButton("C", nullptr, ++id, variant, 0, 0, 0, Template(&b));
        (void)factory.CreateFader("D", nullptr, ++id, variant, 0, 0, 0, Template(&fa));
        (void)factory.CreateEdit("E", nullptr, ++id, variant, 0, 0, 0, Template(&e));
        ++id;
        (void)factory.CreateComboBox("F", nullptr, id, id + 1, variant, 0, 0, 0, Template(&c));
        // Steps over the second id given to the combo box: with id 2006 it also took 2007, so the
        // meter gets 2008.
        ++id;
        (void)factory.CreatePeakMeter("G", nullptr, ++id, variant, 0, 0, 0, Template(&m));
        (void)factory.CreateKnob("H", nullptr, ++id, variant, 0, 0, 0, Template(&k));
      }
    }
  }
  // Painting happens after the factory has left its scope, so the controls must draw without it.
  dialog->Invalidate(TRUE);
  dialog->UpdateWindow();
  QApplication::processEvents();
  // The window is destroyed while its object still exists; only then is the object freed.
  dialog->DestroyWindow();
  delete dialog;
  return 0;
}
