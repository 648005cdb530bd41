#pragma once
// What the dynamics, distortion and declipper dialogs do alike with their
// controls: faders (vertical ones grow upwards), numbers typed into edits
// (a given number of characters, as the dialogs read them), and the preset
// list mirrored into its drop-down list. User-interface thread.
#include <functional>
#include <span>
#include <string>

#include "platform/ui/win/winapi.h"

class EffectPresetList;

namespace dialog_fields {

// A fader of positions 0..maximum; a vertical one shows its maximum on top.
void SetupFader(HWND dialog, int id, int maximum);
// Moves the fader without telling the dialog.
void SetFader(HWND dialog, int id, int position);
int FaderPosition(HWND dialog, int id);
// The position a fader's scroll message reports.
int FaderPositionOf(HWND bar);

// The first `chars` characters of an edit.
std::string EditText(HWND dialog, int id, size_t chars);
double EditReal(HWND dialog, int id, size_t chars);
long EditInteger(HWND dialog, int id, size_t chars);
void SetEdit(HWND dialog, int id, const char* format, double value);
void SetEditInteger(HWND dialog, int id, long value);
// The whole number a text holds, spaces around it allowed; false for
// anything else (empty, letters, a fraction, trailing signs).
bool WholeNumber(const std::string& text, long* value);
// Every edit of `ids` holds a whole number (its first 10 characters) within
// the bounds `bounds` gives for it. The first that does not is named in
// "Please enter a whole number between %d and %d." and gets the focus with
// its text selected; false then.
bool CheckWholeEdits(HWND dialog, std::span<const int> ids, const std::function<void(int id, int* low, int* high)>& bounds);

void Enable(HWND dialog, int id, bool on);
void Show(HWND dialog, int id, bool on);

// The list's entries into the drop-down list `comboId`, its selection, and
// Delete (`deleteId`) enabled as the list says.
void ShowPresetList(HWND dialog, int comboId, int deleteId, const EffectPresetList& list);
// The entry chosen in the drop-down list; -1 for none.
int ChosenEntry(HWND dialog, int comboId);

}  // namespace dialog_fields
