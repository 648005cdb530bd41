#pragma once
// What the effect dialogs' tests share: a modal driver for the next dialog,
// the samples of a mono test wave, and preset files of the dialog's kind in
// the program's preset folder, removed again after the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effectui/services/effect_preset_list.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace rx::effectdialogtest {

class EffectDialogTest : public projecttest::ProjectTest {
 protected:
  // The 16-bit values of the first `frames` frames of a mono wave.
  static std::vector<int16_t> MonoValues(ProjektInfo* w, int64_t frames) {
    std::vector<int16_t> v(static_cast<size_t>(frames));
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, v.data(), frames * 2));
    return v;
  }
  // The next modal dialog runs `act`, then ends with Cancel unless `act`
  // closed it.
  void Drive(std::function<void(HWND)> act) {
    opened_ = false;
    guard_ = std::make_unique<ui::testing::ModalGuard>(
        [this, act](HWND dlg) {
          opened_ = true;
          act(dlg);
          if (IsWindow(dlg) && ui::win::IsInModalLoop(dlg)) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
  }
  // A preset of the dialog's kind ("<title><extension>"), removed at the end.
  std::string PresetFile(const std::string& title, const char* extension) {
    const std::string path = EffectPresetList::Folder() + title + extension;
    std::filesystem::create_directories(EffectPresetList::Folder());
    presetFiles_.push_back(path);
    return path;
  }
  void RemovePresetFiles() {
    for (const std::string& f : presetFiles_) std::filesystem::remove(f);
    presetFiles_.clear();
  }

  std::unique_ptr<ui::testing::ModalGuard> guard_;
  bool opened_ = false;
  std::vector<std::string> presetFiles_;
};

inline void Click(HWND d, int id) {
  SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
// A text typed into an edit field and the field left.
inline void Type(HWND d, int id, const char* text) {
  SetDlgItemText(d, id, text);
  SendMessage(d, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
inline std::string Text(HWND d, int id) { return GetDlgItemString(d, id); }

}  // namespace rx::effectdialogtest
