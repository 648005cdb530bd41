/*
 * Small helpers that dialogs call with their window and a control id to move faders, read and
 * write numbers in edits, and mirror a preset list into a drop-down list. Vertical faders are
 * mirrored on the way in and on the way out, so callers deal in positions that grow upwards. The
 * setters and the fader reader pass over a missing control, which lets dialogs with different
 * templates share the calls.
 */
#include "effectui/dynamics/dialog_fields.h"

#include <cstdio>
#include <cstdlib>

#include "effectui/services/effect_preset_list.h"
#include "engine/core/failure.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"

namespace dialog_fields {

namespace {
bool Vertical(HWND bar) { return bar != nullptr && (GetWindowLongPtr(bar, GWL_STYLE) & TBS_VERT) != 0; }
int Maximum(HWND bar) { return static_cast<int>(SendMessage(bar, TBM_GETRANGEMAX, 0, 0)); }
}  // namespace

void SetupFader(HWND dialog, int id, int maximum) {
  // The range travels as two 16-bit halves. It has to be set before SetFader moves a vertical
  // fader, because the mirroring there asks the control for its maximum.
  SendDlgItemMessage(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(0, maximum));
}

void SetFader(HWND dialog, int id, int position) {
  HWND bar = GetDlgItem(dialog, id);
  if (bar == nullptr) return;
  // A vertical trackbar has its lowest position on top. With a maximum of 200, position 150 is set
  // as 50, and FaderPositionOf turns 50 back into 150.
  const int p = Vertical(bar) ? Maximum(bar) - position : position;
  SendMessage(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(p));
}

int FaderPositionOf(HWND bar) {
  if (bar == nullptr) return 0;
  const int p = static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0));
  return Vertical(bar) ? Maximum(bar) - p : p;
}

int FaderPosition(HWND dialog, int id) { return FaderPositionOf(GetDlgItem(dialog, id)); }

std::string EditText(HWND dialog, int id, size_t chars) {
  std::string text = GetDlgItemString(dialog, id);
  if (text.size() > chars) text.resize(chars);
  return text;
}

// Takes the number at the start of the text and ignores what follows: "12abc" is 12, and text
// without a number is 0. Callers that must tell bad input from 0 need WholeNumber, as
// CheckWholeEdits does; the same goes for EditInteger.
double EditReal(HWND dialog, int id, size_t chars) { return std::atof(EditText(dialog, id, chars).c_str()); }

long EditInteger(HWND dialog, int id, size_t chars) { return std::atol(EditText(dialog, id, chars).c_str()); }

void SetEdit(HWND dialog, int id, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, id, text);
}

void SetEditInteger(HWND dialog, int id, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  SetDlgItemText(dialog, id, text);
}

void Enable(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

void Show(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}

void ShowPresetList(HWND dialog, int comboId, int deleteId, const EffectPresetList& list) {
  HWND combo = GetDlgItem(dialog, comboId);
  if (combo != nullptr) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const EffectPresetList::Entry& e : list.Entries())
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    // A selection of -1 leaves the drop-down list with nothing chosen.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(list.Selected()), 0);
  }
  Enable(dialog, deleteId, list.DeleteEnabled());
}

int ChosenEntry(HWND dialog, int comboId) {
  HWND combo = GetDlgItem(dialog, comboId);
  return combo != nullptr ? static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0)) : -1;
}

// `value` is written only on success. "  12 " gives 12; for "12.5" the parse stops at the point,
// which is neither a space nor the end, so it is refused.
bool WholeNumber(const std::string& text, long* value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const long v = std::strtol(begin, &end, 10);
  // strtol moved nowhere: the text is empty or does not start with a number.
  if (end == begin) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  *value = v;
  return true;
}

bool CheckWholeEdits(HWND dialog, std::span<const int> ids, const std::function<void(int id, int* low, int* high)>& bounds) {
  for (int id : ids) {
    int low = 0, high = 0;
    bounds(id, &low, &high);
    long v = 0;
    // The bounds count as valid themselves. The loop ends at the first bad edit, so the user gets
    // one message at a time.
    if (WholeNumber(EditText(dialog, id, 10), &v) && v >= low && v <= high) continue;
    char text[96];
    std::snprintf(text, sizeof text, "Please enter a whole number between %d and %d.", low, high);
    (void)rx::ShowMessageText(text, 0);
    if (HWND edit = ::GetDlgItem(dialog, id)) {
      ::SetFocus(edit);
      ::SendMessage(edit, EM_SETSEL, 0, -1);
    }
    return false;
  }
  return true;
}

}  // namespace dialog_fields
