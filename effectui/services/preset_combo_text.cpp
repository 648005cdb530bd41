/*
 * Clears, reads or marks the preset shown in a dialog's combo box, as the action number asks. The
 * dialog and control are checked before the switch, so the actions work on an existing control.
 * Text read from the control is trimmed to its terminator before use.
 */
#include "effectui/services/preset_combo_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/base/textcodec.h"
#include "platform/ui/ctl/control_constants.h"

bool PresetComboText(HWND dialog, int controlId, int action, char* buffer, int size) {
  if (dialog == nullptr || !IsWindow(dialog)) return false;
  HWND combo = GetDlgItem(dialog, controlId);
  if (combo == nullptr) return false;
  switch (action) {
    case 0:
      SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      return true;
    case 1: {
      if (buffer == nullptr || size <= 0) return false;
      std::string text;
      const LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
      if (selected != CB_ERR) {
        const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        if (length > 0) {
          // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, so the buffer gets
          // one byte more; the strlen cut below drops it again.
          text.resize(static_cast<size_t>(length) + 1);
          SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
          text.resize(std::strlen(text.c_str()));
        }
      }
      // A name cut for the buffer keeps whole characters: half of one is no
      // text any list or file would show again.
      const size_t limit = static_cast<size_t>(std::min(size, 256)) - 1;
      // A size of 10 gives a limit of 9 bytes, 1000 gives 255, and 1 gives 0, which leaves just
      // the terminator.
      const size_t n = rx::platform::Utf8CutLength(text, limit);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
      return true;
    }
    case 2: {
      char cls[32] = {};
      GetClassName(combo, cls, sizeof cls);
      // An id that belongs to another kind of control must not get the mark in its text.
      if (strcasecmp(cls, "ComboBox") != 0) return false;
      const int length = GetWindowTextLength(combo);
      if (length <= 0) return false;
      std::string text(static_cast<size_t>(length) + 1, '\0');
      GetWindowText(combo, text.data(), length + 1);
      text.resize(std::strlen(text.c_str()));
      // A preset already marked keeps its one mark.
      if (text.size() < 2 || text.compare(text.size() - 2, 2, " *") != 0) SetWindowText(combo, (text + " *").c_str());
      return false;
    }
    default:
      return false;
  }
}
