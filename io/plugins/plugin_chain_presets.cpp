/*
 * Lists the chain files of a folder as titles for a preset box and keeps, per slot, the index of
 * the chosen entry. A folder that cannot be read ends the scan without an error, leaving the
 * unsaved entry alone.
 */
#include "io/plugins/plugin_chain_presets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/base/folders.h"

namespace rx {

std::string PluginChainPresetFolder() {
  const std::string folder = platform::SettingsFolder() + "/fx-preset/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::vector<std::string> PluginChainPresetEntries(const std::string& folder) {
  std::vector<std::string> entries{kChainPresetUnsaved};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() != ".plg" || !it->is_regular_file(ec)) continue;
    const std::string title = p.stem().string();
    // The search covers the first entry too, so a file titled like the unsaved entry is not listed
    // a second time.
    if (std::find(entries.begin(), entries.end(), title) == entries.end()) entries.push_back(title);
  }
  return entries;
}

int& PluginChainPresetIndex(PluginSlotTable* const* slot) {
  static std::map<PluginSlotTable* const*, int> indices;
  return indices[slot];
}

// With `count` 0 the upper bound is held at 0, since std::clamp needs it no lower than the first;
// index 7 of 3 entries gives 2.
int ClampPluginChainPresetIndex(int index, int count) { return std::clamp(index, 0, std::max(count - 1, 0)); }

bool IsInPresetFolder(const std::string& path, const std::string& folder) {
  const std::filesystem::path p(path);
  return p.parent_path().lexically_normal() == std::filesystem::path(folder).parent_path().lexically_normal();
}

std::string PresetTitleOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace rx
