#pragma once
// The desktop's clipboard as plain text (what CF_TEXT carries), for the
// windows that copy and paste their data as text. User-interface thread.
#include <string>

namespace rx::ui {

// Replaces the clipboard's content; false when there is no clipboard.
bool SetClipboardText(const std::string& text);
// The clipboard's text; false when it holds none (or there is no clipboard).
bool GetClipboardText(std::string* text);

}  // namespace rx::ui
