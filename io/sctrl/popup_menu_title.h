#pragma once
// A skinned popup menu made ready for showing with a title: either a menu
// resource whose first entry becomes the title, or a menu of the title
// line alone. Both are drawn owner-drawn with etched separators in the
// system's menu colours.
//
// User-interface thread only.

namespace rx {

class CQV_Menu;

// The menu flags a titled popup is drawn with: owner-drawn, etched
// separators, the background set through the system.
inline constexpr unsigned kTitledMenuFlags = 25;
// The longest title taken from a menu's first entry.
inline constexpr int kMenuTitleChars = 99;

// The title is `title`, or when it is null or empty the text of the menu's
// first entry (at most kMenuTitleChars characters). With a `resource` name
// the menu takes that resource's entries and its first entry is the
// title; otherwise (or when there is no such resource) the menu is
// emptied and holds one disabled title line (command id -1) with the title.
void SetPopupMenuTitle(CQV_Menu* menu, const char* title, const char* resource);

}  // namespace rx
