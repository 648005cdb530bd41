#pragma once
// Filling a dialog's preset combo box and deleting the preset chosen in it,
// as the buffer and mixer set-up dialogs do. User-interface thread.
#include <functional>
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

// Fills combo `comboId` with the blank entry " " and then, sorted, the names
// (without the extension) of the preset folder's files that end in
// `extension` (with its dot, e.g. ".mis"). The selection is left to the caller.
void FillPresetCombo(HWND dialog, int comboId, const char* extension);

// Asks question 21437 about the preset chosen in combo `comboId` (not the
// blank entry " "), deletes its file (`pathOf` maps the entry's name to it),
// removes the entry and selects the one before. A file that cannot be deleted
// is reported and its entry stays. True when a preset was deleted.
bool DeleteChosenPreset(HWND dialog, int comboId, const std::function<std::string(const std::string&)>& pathOf);

}  // namespace rx
