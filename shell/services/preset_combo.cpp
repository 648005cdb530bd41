/*
 * Fills preset combo boxes from the files of a folder and deletes the preset chosen in one.
 * FillPresetCombo rebuilds the list with plain names, and DeleteChosenPreset turns the chosen text
 * back into a path through the caller's function. CollectPresetFiles instead appends translated
 * names and ties each item to a string owned by the caller's PresetNameArray, so that array has to
 * outlive any use of the item data.
 */
#include "shell/services/preset_combo.h"

#include <algorithm>
#include <cctype>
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
  // With ec, a folder that cannot be opened gives an empty range instead of an exception, leaving
  // just the blank entry. The extension comparison is case-sensitive, unlike the one in
  // CollectPresetFiles.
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
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
  if (sel < 0) return false;
  char name[260] = {};
  ::SendDlgItemMessage(d, comboId, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(name));
  if (std::string(name) == " ") return false;
  const std::string question = ResString(21437, "This Pre-set will be deleted. are you sure?");
  if (ShowMessageText(question.c_str(), mb::kOkCancel | mb::kIconQuestion) != mb::kIdOk) return false;
  std::error_code ec;
  const std::string path = pathOf(name);
  // remove also returns false without an error when the file does not exist, so that case is
  // reported too.
  if (path.empty() || !std::filesystem::remove(path, ec)) {
    const std::string text = "The pre-set \"" + std::string(name) + "\" could not be deleted.";
    ShowMessageText(text.c_str(), mb::kIconWarning);
    return false;
  }
  ::SendDlgItemMessage(d, comboId, CB_DELETESTRING, sel, 0);
  ::SendDlgItemMessage(d, comboId, CB_SETCURSEL, std::max(sel - 1, 0), 0);
  // The selection is now sel - 1, or 0 if the first entry went. CB_SETCURSEL sends no
  // CBN_SELCHANGE, so the caller has to act on this result itself.
  return true;
}

namespace {

bool IEndsWith(const std::string& text, const std::string& end) {
  if (end.size() > text.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
        std::tolower(static_cast<unsigned char>(end[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

BOOL CollectPresetFiles(HWND d, int comboId, const char* extension, PresetNameArray* names,
                        const std::string& folder) {
  if (extension == nullptr || names == nullptr) return FALSE;
  std::string ext = extension[0] == '.' ? extension + 1 : extension;
  const bool wild = ext.size() >= 2 && ext.compare(ext.size() - 2, 2, "??") == 0;
  if (wild) ext.resize(ext.size() - 2);
  std::string dir = folder;
  // Everything after the last separator is dropped: "p/x.mis" and "p/x" both give "p/", so a
  // folder passed by itself needs its trailing separator. A name with no separator falls back to
  // the root preset folder.
  if (!dir.empty()) {
    const size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  }
  if (dir.empty()) dir = GetPresetFolder("");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes it predictable which of two files with the same
  // display text gets the entry.
  std::sort(files.begin(), files.end());
  BOOL added = FALSE;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string fileExt = name.substr(dot + 1);
    std::string data;
    if (wild) {
      // The pattern's letters, then exactly two more.
      if (fileExt.size() != ext.size() + 2 || !IEndsWith(fileExt.substr(0, ext.size()), ext)) continue;
      data = name;
    } else {
      if (fileExt.size() != ext.size() || !IEndsWith(fileExt, ext)) continue;
      data = name.substr(0, dot);
    }
    const std::string display = GetTranslatedPresetName(path.string(), name.substr(0, dot), true);
    if (display.empty()) continue;
    // Searches the whole list, ignoring case, so it catches entries from before this call as well
    // as those just added.
    if (::SendDlgItemMessage(d, comboId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(display.c_str())) >= 0) {
      continue;
    }
    const LRESULT at = ::SendDlgItemMessage(d, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(display.c_str()));
    if (at < 0) continue;
    // Each string has its own heap block, so growth of the vector moves the pointers but not the
    // strings the items refer to.
    names->push_back(std::make_unique<std::string>(data));
    ::SendDlgItemMessage(d, comboId, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(names->back().get()));
    added = TRUE;
  }
  return added;
}

// Items still in the combo keep pointers to the freed strings, so their data must not be read
// afterwards.
void DeleteArrayElements(PresetNameArray* names) {
  if (names != nullptr) names->clear();
}

}  // namespace rx
