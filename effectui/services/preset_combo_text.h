#pragma once
// The preset combo box of the FFT and enhancer dialogs. User-interface
// thread.
#include "platform/ui/win/winapi.h"

// Action 0 clears the selection; 1 copies the selected entry's text (empty
// without a selection) into `buffer`, at most min(size, 256) - 1 bytes cut
// after a whole UTF-8 character, always terminated; 2 marks a changed
// preset by appending " *" to the combo box's edit text (once). False when
// the dialog or the control has no window, for action 1 without a buffer or
// a size, for action 2 and any other action.
bool PresetComboText(HWND dialog, int controlId, int action, char* buffer, int size);
