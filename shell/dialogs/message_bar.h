#pragma once
// Messages of the string table with typed arguments, and the message bar:
// a small modeless window with a text line, an optional bar and Cancel that
// a long operation shows over its owner (the owner is disabled meanwhile).
// A message text begins with an argument header ("%u%s%z": one entry per
// argument, closed by "%z"); "%0".."%9" in the body stand for the entries.
// User-interface thread only: the formatter and the bars are not reentrant.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

// One argument of a message: a 32-bit number (or a character) or a text
// (also a path).
struct MsgArg {
  MsgArg(uint32_t v) : value(v) {}  // NOLINT: arguments read as in a call
  MsgArg(int v) : value(static_cast<uint32_t>(v)) {}  // NOLINT
  MsgArg(const char* t) : text(t != nullptr ? t : "") {}  // NOLINT
  MsgArg(const std::string& t) : text(t.c_str()) {}  // NOLINT
  uint32_t value = 0;
  const char* text = nullptr;
};

// Formats `count` string-table entries from `firstId` on (only the first
// carries the header) with `args` into `buffer` of `size` bytes, cut to fit
// with its terminator; the number of characters written. Count 0: empty
// text, 0; no buffer: 0.
int FormatStringIdArgs(char* buffer, int size, int firstId, int count, const MsgArg* args, int argCount);
int FormatStringId(char* buffer, int size, int firstId, int count, std::initializer_list<MsgArg> args);
// The same on a text instead of a string id (the table's entries use it).
std::string FormatMessageText(const std::string& text, std::initializer_list<MsgArg> args);
// A path shortened to at most maxLength - 1 characters: drive, "\...\" and
// as many whole trailing names as fit ("C:\...\Live\take01.wav"); the
// length written. Below 7 an empty text.
int ShortenPath(const char* path, char* out, int maxLength);

// ---- the message bar -------------------------------------------------------------
inline constexpr int kMsgBarTextId = 3718;
inline constexpr int kMsgBarInfoId = 3719;
inline constexpr int kMsgBarProgressId = 2004;
inline constexpr int kMsgBarAnimationId = 30001;
inline constexpr int kMsgBarCancelId = 2;

struct MessageBar;
// Null when the window could not be made (reported with message 8006).
MessageBar* MsgBarCreate(HWND owner, BOOL withProgress);
MessageBar* MsgBarCreateProgress(HWND owner);
MessageBar* MsgBarCreateText(HWND owner);
// Every call below returns 0 and does nothing for a bar that is not live.
int MsgBarSetText(MessageBar* bar, const char* text);
int MsgBarSetInfo(MessageBar* bar, const char* text);  // the second line; progress bars only
int MsgBarSetRange(MessageBar* bar, uint32_t total);
// 1 when the filled width changed and was painted.
int MsgBarSetPos(MessageBar* bar, uint32_t position);
int MsgBarStep(MessageBar* bar, uint32_t step);
int MsgBarEnableCancel(MessageBar* bar, BOOL enable);
int MsgBarIsCancelled(MessageBar* bar);
HWND MsgBarGetWindow(MessageBar* bar);
// Dispatches the thread's waiting messages and blinks a text bar's line.
int MsgBarPump(MessageBar* bar);
int MsgBarDestroy(MessageBar* bar);
// The filled right edge of a progress bar, in its client coordinates.
int MsgBarFilledRight(MessageBar* bar);

}  // namespace rx
