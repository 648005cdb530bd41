/*
 * Looks up a dialog's control by id through one helper that yields null for a null dialog, so each
 * function tests a single handle before it acts on the control.
 */
#include "guikit/framework/dialog_items.h"

#include <algorithm>

#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

HWND Item(HWND dialog, int id) { return dialog != nullptr ? GetDlgItem(dialog, id) : nullptr; }

}  // namespace

void EnableDlgItem(HWND dialog, int id, BOOL enable) {
  if (HWND item = Item(dialog, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

void ShowDlgItem(HWND dialog, int id, BOOL show) {
  if (HWND item = Item(dialog, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

int GetDlgItemTextSafe(HWND dialog, int id, char* buffer, int size) {
  HWND item = Item(dialog, id);
  if (buffer == nullptr || size <= 0) return 0;
  // Ended before the control is checked, so a missing control leaves an empty string instead of
  // old bytes.
  buffer[0] = '\0';
  if (item == nullptr) return 0;
  const auto copied =
      static_cast<int>(SendMessage(item, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  return std::clamp(copied, 0, size - 1);
}

int GetDlgItemString(HWND dialog, int id, std::string* text) {
  if (text == nullptr) return 0;
  text->clear();
  HWND item = Item(dialog, id);
  if (item == nullptr) return 0;
  // One byte more than the text, since GetWindowText counts the terminator in its size: for 5
  // characters it gets 6, and the later resize cuts back to 5.
  text->resize(static_cast<size_t>(std::max(GetWindowTextLength(item), 0)) + 1);
  const int n = GetWindowText(item, text->data(), static_cast<int>(text->size()));
  text->resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(text->size()) - 1)));
  return 0;
}

int SetDlgItemTextSafe(HWND dialog, int id, const char* text) {
  HWND item = Item(dialog, id);
  if (item == nullptr) return 0;
  return SendMessage(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? 1 : 0;
}

}  // namespace rx
