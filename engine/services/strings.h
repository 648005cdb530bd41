#pragma once
// String-table texts for the engine.
#include <string>

namespace rx {

// The string-table text of an id with "%v" replaced by the product title;
// the default text (or an empty text) when the id has no text. The result
// lives in a per-thread buffer of 2048 bytes that the next call on the same
// thread overwrites.
const char* LoadResString(int id, const char* defaultText = nullptr);

// The same as a string (no shared buffer).
std::string ResString(int id, const char* defaultText = nullptr);

// The product title that replaces "%v".
inline constexpr const char* kProductTitle = "restorix";

// The product name (string 179 with "%v" filled in); empty while the
// lookup fails, and tried again at the next call.
std::string GetProductName();
// The application title (string 0xE000).
std::string GetAppTitle();
// The text with its first "%v" (or, when it has none, its first `fallback`
// word) replaced by the product name.
std::string WithProductName(std::string text, const char* fallback = nullptr);

// The question before a file that is there is replaced (607 "The project
// \n%s\nalready exists!\nOverwrite?") with `path` in place of its "%s",
// whole however long, and the captions of its two buttons (333 "Overwrite",
// 21368 "Cancel"), all in the language of the string table.
std::string AlreadyExistsText(const std::string& path);
std::string OverwriteCaption();
std::string CancelCaption();

// The short messages many edit commands share; any thread (they go through
// ShowMessageText).
void ShowNeedsRangeMessage();        // 21266 "This function needs a marked Field!"
void ShowCannotOpenProjektMessage(); // 21240 "cannot open new project!"
void ShowNoClipMessage();            // 21268 "No clip available!"
void ShowClipEmptyMessage();         // 21269 "The clip is empty!"

}  // namespace rx
