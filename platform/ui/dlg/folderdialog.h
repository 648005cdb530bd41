#pragma once
// The folder chooser: a dialog window of the layer hosting Qt's non-native
// directory widget, with a status line, driven by the caller's callback
// (initialised, selection changed) and answering the caller's messages (set
// status text, set selection, enable OK), so that a caller can resize and
// extend it. With a dialog answerer set no window opens. No Qt here.
#include <string>

#include "platform/ui/win/winapi.h"

using BFFCALLBACK = int (*)(HWND dialog, UINT msg, LPARAM lParam, LPARAM data);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

// Callback messages (lParam: the dialog's folder, const char*, for SELCHANGED).
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Messages to the dialog.
constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100;  // lParam const char*
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;       // lParam TRUE / FALSE
constexpr UINT BFFM_SETSELECTION = WM_USER + 103;   // lParam const char* path
// The layer's own: press OK or Cancel (wParam IDOK / IDCANCEL).
constexpr UINT BFFM_RX_PRESS = WM_USER + 200;

// Control ids of the chooser window.
constexpr int kFolderTitleId = 0x3742;
constexpr int kFolderStatusId = 0x3743;

struct BROWSEINFO {
  HWND hwndOwner = nullptr;
  std::string title;          // shown above the folders
  std::string initialFolder;  // start ("\" accepted; a trailing one is ignored)
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
};

// The chosen folder (without a trailing separator); false when cancelled.
bool BrowseForFolderDialog(const BROWSEINFO& info, std::string* folder);
