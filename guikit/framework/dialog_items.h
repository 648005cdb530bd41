#pragma once
// Small helpers for a dialog's controls by their ids. Every one quietly
// does nothing (or answers 0) when the dialog or the control is missing:
// the templates differ between the programs and their versions, and a
// dialog that lacks a control must still run. User-interface thread.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

void EnableDlgItem(HWND dialog, int id, BOOL enable);
void ShowDlgItem(HWND dialog, int id, BOOL show);
// The control's text into `buffer` of `size` bytes (always ended); the
// length copied, 0 without a dialog, a control or room.
int GetDlgItemTextSafe(HWND dialog, int id, char* buffer, int size);
// The control's whole text into `text` (emptied when there is none); 0.
int GetDlgItemString(HWND dialog, int id, std::string* text);
// Nonzero when the control took the text.
int SetDlgItemTextSafe(HWND dialog, int id, const char* text);

}  // namespace rx
