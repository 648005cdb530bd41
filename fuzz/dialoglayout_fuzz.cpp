// Any bytes as a dialog's layout file, with a second file it may include or
// name as its template set,
// loaded into a live skinned dialog that registered two controls: the
// sections, flag texts, captions and rectangles a damaged or hostile skin
// can hold. A placed window never takes a rectangle beyond window
// coordinates.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr UINT kTemplate = 29903;
constexpr int kButton = 200;
constexpr int kText = 300;

class LayoutDialog : public rx::CBeautyDialog {
 public:
  LayoutDialog() : CBeautyDialog(kTemplate, nullptr) {}
};

LayoutDialog* Dialog() {
  static LayoutDialog* dialog = [] {
    ::RegisterStandardControls();
    rx::ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.caption = "Layout";
    t.cx = 200;
    t.cy = 100;
    t.items.push_back({"Button", kButton, "Go", 10, 10, 60, 14, BS_PUSHBUTTON | WS_VISIBLE});
    t.items.push_back({"Static", kText, "Text", 10, 30, 100, 20, WS_VISIBLE});
    rx::ui::dlg::ProgramModule().AddDialog(kTemplate, t);
    auto* d = new LayoutDialog;
    if (!d->Create(kTemplate, nullptr)) std::abort();
    d->RegisterControl("IDC_GO", kButton, nullptr, nullptr);
    d->RegisterControl("IDC_TEXT", kText, nullptr, nullptr);
    rx::SetSkinFolder(rx::fuzz::InputFolder());
    // One dialog serves every input; it goes before the application does,
    // so the leak check at exit sees only what an input left behind.
    std::atexit([] {
      LayoutDialog* last = Dialog();
      last->DestroyWindow();
      delete last;
    });
    return d;
  }();
  return dialog;
}

bool InWindowRange(const RECT& r) {
  const auto fits = [](LONG v) { return v >= -32768 && v <= 32767; };
  return fits(r.right - r.left) && fits(r.bottom - r.top);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LayoutDialog* dialog = Dialog();
  // Every input is new files under the same names: nothing read for the
  // last one may answer for this one.
  dialog->ReleaseLayoutFiles();
  rx::DeleteAllIniReaders();
  rx::fuzz::ClearInputFolder();
  const std::string folder = rx::fuzz::InputFolder() + "qvgui.4.0/";
  std::filesystem::create_directories(folder);
  const auto parts = rx::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  rx::fuzz::WriteInputFile(folder + "Layout.ini", parts[0]);
  if (parts.size() > 1) rx::fuzz::WriteInputFile(folder + "inc.ini", parts[1]);
  if (parts.size() > 2) rx::fuzz::WriteInputFile(folder + "looks.ini", parts[2]);
  (void)dialog->LoadDesignerLayout("Layout.ini", FALSE, "qvgui.4.0/");
  for (const rx::DesignerControlRecord& r : dialog->LayoutControls()) {
    if (r.hwnd == nullptr) continue;
    RECT w;
    ::GetWindowRect(r.hwnd, &w);
    if (!InWindowRange(w)) std::abort();
  }
  RECT w;
  ::GetWindowRect(dialog->GetSafeHwnd(), &w);
  if (!InWindowRange(w)) std::abort();
  QApplication::processEvents();
  return 0;
}
