/*
 * Turns the lines of the help file into a flat vector of items in file order, where the outline
 * exists only as parent indices, child counts and number strings. ReadHelpWizardItems works in
 * passes: the lines first, then the outline, then the default heights, which depend on the child
 * counts. The functions for height, opening and root take the finished vector and rely on a parent
 * standing before its children.
 */
#include "shell/help/help_wizard_items.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "shell/settings/ini_access.h"

namespace rx {
namespace {

// "Key=..." at the start of the line: the value after "=".
bool Value(const std::string& line, const char* key, std::string* value) {
  const size_t n = std::char_traits<char>::length(key);
  if (line.compare(0, n, key) != 0) return false;
  size_t at = n;
  while (at < line.size() && line[at] == ' ') ++at;
  // The "=" must follow the key, so "LevelX=3" is no "Level" line, while blanks before the "=" are
  // accepted.
  if (at >= line.size() || line[at] != '=') return false;
  *value = line.substr(at + 1);
  return true;
}

int Decimal(const std::string& text) {
  // Text without a number gives 0, so "ID=abc" makes an item that only opens or closes.
  const long v = std::strtol(text.c_str(), nullptr, 10);
  return v > 0x7fffffffL ? 0x7fffffff : v < -0x7fffffffL ? -0x7fffffff : static_cast<int>(v);
}

}  // namespace

std::string UnescapeHelpText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The escaped character is skipped together with its backslash, so a doubled backslash before
    // an "n" gives a backslash and an "n", not a line feed. A backslash before another character,
    // or at the end, stays as it is.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '\\' || next == 'n' || next == 't') {
        out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  return out;
}

std::vector<SHelpWizardItem> ReadHelpWizardItems(const std::string& path, int categoryHeight, int topicHeight) {
  std::vector<SHelpWizardItem> items;
  std::ifstream in(path, std::ios::binary);
  std::string line, value;
  while (std::getline(in, line)) {
    if (line.size() > static_cast<size_t>(kHelpWizardLineMax)) line.resize(kHelpWizardLineMax);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Value(line, "ID", &value)) {
      items.emplace_back();
      items.back().id = Decimal(value);
      continue;
    }
    // Lines before the first "ID" have no item to belong to.
    if (items.empty()) continue;
    SHelpWizardItem& item = items.back();
    if (Value(line, "Level", &value)) item.level = Decimal(value);
    else if (Value(line, "Height", &value)) item.height = Decimal(value);
    else if (Value(line, "Title", &value)) item.title = UnescapeHelpText(value);
    else if (Value(line, "Text", &value)) item.text = UnescapeHelpText(value);
    else if (Value(line, "Icon", &value)) {
      // All six numbers or none: "Icon=1 2" leaves the item with -1 in every place.
      int v[6] = {-1, -1, -1, -1, -1, -1};
      if (std::sscanf(value.c_str(), "%d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6)
        for (int i = 0; i < 6; ++i) item.icons[i] = v[i];
    }
  }
  // The outline: a level above the depth reached so far makes the item a
  // child of the item before it, one depth deeper whatever the jump (so a
  // file that skips a level nests step by step); a level below it goes back
  // up to the depth it names.
  std::vector<int> chain;  // the open parents, outermost first: one per depth
  int topCount = 0;
  // Levels 0, 2, 2, 0 give the numbers 1., 1.1, 1.1.1 and 2.: each 2 is still above the depth
  // reached and pushes the item before it, and the last 0 empties the chain.
  for (size_t i = 0; i < items.size(); ++i) {
    SHelpWizardItem& item = items[i];
    const int depth = static_cast<int>(chain.size());
    if (i > 0 && item.level > depth) chain.push_back(static_cast<int>(i) - 1);
    else if (item.level < depth) chain.resize(static_cast<size_t>(std::max(item.level, 0)));
    item.parent = chain.empty() ? -1 : chain.back();
    if (item.parent < 0) {
      item.number = std::to_string(++topCount) + ".";
    } else {
      SHelpWizardItem& parent = items[static_cast<size_t>(item.parent)];
      ++parent.children;
      std::string base = parent.number;
      // Only top-level numbers end in a dot; it goes, so that "1." and child 2 give "1.2".
      if (parent.parent < 0 && !base.empty() && base.back() == '.') base.pop_back();
      item.number = base + "." + std::to_string(parent.children);
    }
  }
  // Not earlier, since an item is a category only once its children have been counted.
  for (SHelpWizardItem& item : items)
    if (item.height == -1) item.height = item.IsCategory() ? categoryHeight : topicHeight;
  return items;
}

int HelpPanelHeight(const std::vector<SHelpWizardItem>& items, int marginTop, int marginBottom) {
  // The file's heights are anyone's numbers: summed wide, held in range.
  int64_t height = 0;
  size_t hidden = 0;
  for (const SHelpWizardItem& item : items) {
    if (hidden > 0) {
      // With two hidden children, the first holding three of its own, the count runs 2, then 1 + 3
      // = 4, and reaches 0 after the second child.
      --hidden;
      // A hidden category hides its own children too, open or not.
      hidden += static_cast<size_t>(item.children);
      continue;
    }
    // A negative height from the file counts as 0 and takes nothing off the sum.
    height += std::max(item.height, 0);
    if (!item.IsOpen()) hidden = static_cast<size_t>(item.children);
  }
  height += static_cast<int64_t>(marginTop) + marginBottom;
  return static_cast<int>(std::clamp<int64_t>(height, 0, 0x7fffffff));
}

bool HelpKeyOpensItem(const SHelpWizardItem& item, int key) {
  if (item.id == 0) return false;
  if (key == 32) return true;
  return key == 13 && !item.IsCategory();
}

void OpenHelpCategory(std::vector<SHelpWizardItem>& items, int index, int style) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  items[static_cast<size_t>(index)].flags |= 1;
  if (!(style & (kHelpStylePopup | kHelpStyleOneOpen))) return;
  // Nested categories keep their open bits, so a branch opened again shows them as they were.
  const int root = HelpItemRoot(items, index);
  for (size_t i = 0; i < items.size(); ++i)
    if (static_cast<int>(i) != root && items[i].parent < 0) items[i].flags &= ~1u;
}

int HelpItemRoot(const std::vector<SHelpWizardItem>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return -1;
  // Parents always stand before their children, so the walk ends.
  while (items[static_cast<size_t>(index)].parent >= 0 && items[static_cast<size_t>(index)].parent < index)
    index = items[static_cast<size_t>(index)].parent;
  return index;
}

bool GetHelpVideoForItem(const std::string& iniFile, int id, std::string* path) {
  const std::string key = std::to_string(id);
  // The key serves as the fallback value too, so a result equal to it means that there is no
  // entry.
  std::string value = ReadIniString("Videos", key.c_str(), key, iniFile);
  if (value == key) return false;
  if (value.size() > static_cast<size_t>(kHelpWizardLineMax)) value.resize(kHelpWizardLineMax);
  if (path != nullptr) *path = value;
  return true;
}

}  // namespace rx
