#pragma once
// Named plug-in chain presets: the chain files (".plg") of one preset
// folder, which the chain editor lists in its preset box. Choosing a title
// reads that file into the edited slot; the box's first entry stands for
// the set-up as it was before. The editor a slot had last opens on the same
// entry again.
//
// User-interface thread only.
#include <string>
#include <vector>

namespace rx {

struct PluginSlotTable;

inline constexpr const char* kChainPresetUnsaved = "Unsaved Plug-In Configuration";
inline constexpr const char* kChainPresetOutside = "Pre-set from another Index - not from";
inline constexpr const char* kChainPresetDialogTitle = "Name for Effect Set-up file...";
inline constexpr const char* kChainPresetFilter = "Preset for Plug-In Chain(*.plg)|*.plg|All Files (*.*)|*.*||";
inline constexpr const char* kChainPresetDeleteQuestion = "This Pre-set will be deleted. are you sure?";

// The program folder's "fx-preset/", made when missing; ends in '/'.
[[nodiscard]] std::string PluginChainPresetFolder();
// The box's entries: the unsaved entry, then the title of every ".plg" of
// `folder` once, in the folder's listing order.
[[nodiscard]] std::vector<std::string> PluginChainPresetEntries(const std::string& folder);
// The entry a slot's editor opened on last (0 at first), kept per slot.
int& PluginChainPresetIndex(PluginSlotTable* const* slot);
// An index into a box of `count` entries: below 0 the first, beyond the
// last the last.
[[nodiscard]] int ClampPluginChainPresetIndex(int index, int count);
// True when `path` lies directly in `folder` (which ends in '/').
[[nodiscard]] bool IsInPresetFolder(const std::string& path, const std::string& folder);
// The file name without folder and extension.
[[nodiscard]] std::string PresetTitleOf(const std::string& path);

}  // namespace rx
