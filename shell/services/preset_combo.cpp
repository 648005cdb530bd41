#include "shell/services/preset_combo.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/failure.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"

namespace rx {

void FillPresetCombo(HWND d, int comboId, const char* extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(GetPresetFolder(""), ec)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  ::SendDlgItemMessage(d, comboId, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessage(d, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" "));
  for (const std::string& name : names) {
    ::SendDlgItemMessage(d, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

bool DeleteChosenPreset(HWND d, int comboId, const std::function<std::string(const std::string&)>& pathOf) {
  const int sel = static_cast<int>(::SendDlgItemMessage(d, comboId, CB_GETCURSEL, 0, 0));
  if (sel < 0) return false;
  char name[260] = {};
  ::SendDlgItemMessage(d, comboId, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(name));
  if (std::string(name) == " ") return false;
  const std::string question = ResString(21437, "This Pre-set will be deleted. are you sure?");
  if (ShowMessageText(question.c_str(), mb::kOkCancel | mb::kIconQuestion) != mb::kIdOk) return false;
  std::error_code ec;
  const std::string path = pathOf(name);
  if (path.empty() || !std::filesystem::remove(path, ec)) {
    const std::string text = "The pre-set \"" + std::string(name) + "\" could not be deleted.";
    ShowMessageText(text.c_str(), mb::kIconWarning);
    return false;
  }
  ::SendDlgItemMessage(d, comboId, CB_DELETESTRING, sel, 0);
  ::SendDlgItemMessage(d, comboId, CB_SETCURSEL, std::max(sel - 1, 0), 0);
  return true;
}

}  // namespace rx
