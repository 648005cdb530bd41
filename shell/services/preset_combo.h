#pragma once
// Filling a dialog's preset combo box and deleting the preset chosen in it,
// as the buffer and mixer set-up dialogs do. User-interface thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The item data of the combo boxes CollectPresetFiles fills: each item's
// data points at one of these names, which stay where they are until
// DeleteArrayElements.
using PresetNameArray = std::vector<std::unique_ptr<std::string>>;
// Adds the presets of `folder` (the folder of that path; the root preset
// folder when empty, created when missing) whose extension is `extension`
// (a leading dot skipped; "??" at its end matches any two characters, and
// the item data then keeps the extension): display text the translated
// name, item data the name without extension. Texts the combo already holds
// are not added twice. TRUE when an item was added.
BOOL CollectPresetFiles(HWND dialog, int comboId, const char* extension, PresetNameArray* names,
                        const std::string& folder);
// Frees every name kept for a combo box.
void DeleteArrayElements(PresetNameArray* names);

}  // namespace rx
