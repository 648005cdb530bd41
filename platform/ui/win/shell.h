#pragma once
// The desktop's shell calls: opening a web address or a file with the
// user's program for it (xdg-open), and mail with an attachment
// (xdg-email). Only "open" of an http or https address or of an existing,
// non-executable file is carried out; other verbs, schemes (file:, news:,
// mailto: ...) and programs are refused, so that an address read from a
// setting or a file can never start a program. No Qt here.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/win/winapi.h"

constexpr uintptr_t SE_ERR_FNF = 2;
constexpr uintptr_t SE_ERR_PNF = 3;
constexpr uintptr_t SE_ERR_ACCESSDENIED = 5;
constexpr uintptr_t SE_ERR_OOM = 8;
constexpr uintptr_t SE_ERR_NOASSOC = 31;

// A value above 32 when the open was handed on; else an SE_ERR_ code.
// `params` and `directory` are not used (nothing is started with them).
HINSTANCE ShellExecute(HWND hwnd, const char* verb, const char* file, const char* params,
                       const char* directory, int show);

namespace rx::ui::win {
// ShellExecute's work; the SE_ERR_ code or 42.
uintptr_t ShellOpen(const char* verb, const char* file);
// Hands a saved file to the user's mail program as an attachment; false
// when the file does not exist or no mail program could be started.
bool SendMailWithAttachment(const std::string& path);
// Replaces the way programs are started (tests observe the arguments); an
// empty function restores the real start.
using DesktopLauncher = std::function<unsigned(const std::vector<std::string>& argv)>;
void SetDesktopLauncher(DesktopLauncher launcher);
}  // namespace rx::ui::win
