#pragma once
// The items of the help-assistant panel as "helpwizard.ini" lists them:
// categories (items with children) and topics in an outline numbered
// 1., 1.1, 1.2, 2. ..., which items are shown while categories are open or
// closed, and what a key on the selected item asks of the frame. The panel
// window draws these; the file is the installation's, so every line is
// taken with limits. No Qt here.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

inline constexpr int kHelpWizardLineMax = 4096;
inline constexpr int kHelpStylePopup = 0x1;
inline constexpr int kHelpStyleGrowUp = 0x4;
inline constexpr int kHelpStyleOneOpen = 0x8;

struct SHelpWizardItem {
  int32_t id = 0;        // 0: an item that only opens or closes
  int32_t level = 0;
  int32_t height = -1;   // -1: the default of its kind
  int32_t children = 0;  // with children a category, else a topic
  std::string number;    // outline number
  std::string title;
  std::string text;
  int32_t icons[6] = {-1, -1, -1, -1, -1, -1};
  uint32_t flags = 0;    // bit 0: open
  int parent = -1;       // index of the parent item, -1 at the top
  bool IsCategory() const { return children > 0; }
  bool IsOpen() const { return (flags & 1) != 0; }
};

// "\\" a backslash, "\n" a line feed, "\t" a tab; trailing blanks removed.
[[nodiscard]] std::string UnescapeHelpText(const std::string& text);

// Reads the items of the file (in file order), numbers them, links
// parents and children and gives items of height -1 the category or topic
// height. A missing file gives no items.
[[nodiscard]] std::vector<SHelpWizardItem> ReadHelpWizardItems(const std::string& path, int categoryHeight,
                                                               int topicHeight);

// The panel's height: the items shown (a closed category hides its
// children) plus the top and bottom margins.
[[nodiscard]] int HelpPanelHeight(const std::vector<SHelpWizardItem>& items, int marginTop, int marginBottom);

// What a key on the selected item asks: true when 1178 is to be posted
// for it (Space on any item with an id, Enter only on a topic).
[[nodiscard]] bool HelpKeyOpensItem(const SHelpWizardItem& item, int key);

// Opens item `index` (notification 9): with the popup or the one-open
// style every other top-level category closes, all but the one that holds
// it.
void OpenHelpCategory(std::vector<SHelpWizardItem>& items, int index, int style);
// The top-level item whose branch holds item `index` (itself at the top);
// -1 for no item.
[[nodiscard]] int HelpItemRoot(const std::vector<SHelpWizardItem>& items, int index);

// The video of item `id` in section "Videos" (an entry equal to its key
// is none); false without one.
[[nodiscard]] bool GetHelpVideoForItem(const std::string& iniFile, int id, std::string* path);

}  // namespace rx
