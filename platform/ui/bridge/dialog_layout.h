#pragma once
// What the standard dialogs look like, decided without Qt so that the rules
// can be tested on their own: which buttons a message-box flag word shows,
// where a requester puts its buttons, and how a "Name|*.ext||" filter text
// becomes the name filters of a file dialog.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx::ui {

enum class MessageBoxIcon { kNone, kError, kQuestion, kWarning, kInformation };

struct MessageBoxLayout {
  std::vector<int> buttons;  // button ids (IDOK ...), left to right
  int defaultButton = 0;     // id of the button that Enter presses
  int closeButton = 0;       // id answered by Esc or by closing the window
  MessageBoxIcon icon = MessageBoxIcon::kNone;
};

// The layout of a message box with these flags. An unknown button set shows
// OK; a default-button number beyond the buttons falls back to the first.
MessageBoxLayout LayoutMessageBox(uint32_t flags);
// The caption of a message-box button id ("&Yes" ...), "" for an unknown id.
std::string MessageBoxButtonText(int id);

struct RequesterLayout {
  std::vector<int> order;  // caption indexes, left to right; empty = unsupported
  int cancelIndex = -1;    // the caption index that Esc and closing answer
};

// Requesters take their captions in the caller's order: the first is the OK
// button, the cancel button is the second of two or three and the fourth of
// four. Three-button requesters show the cancel button at the right.
RequesterLayout LayoutRequester(int buttons);

// Requester flag bits.
inline constexpr uint32_t kRequesterShowAgainBox = 0x1;
inline constexpr uint32_t kRequesterTip = 0x2;
inline constexpr uint32_t kRequesterLeftAligned = 0x4;
inline constexpr uint32_t kRequesterWide = 0x8;

// The text of the requester's check box for these flags.
std::string RequesterShowAgainText(uint32_t flags);

// Converts "Name|*.a;*.b|Other|*.c||" into one file-dialog name filter per
// pair ("Name (*.a *.b)"). "*.*" means every file. A name that already ends
// with its pattern list in brackets keeps it once. A name without a pattern
// list matches every file. An empty name ends the list.
std::vector<std::string> ConvertFileFilter(std::string_view filter);

}  // namespace rx::ui
