#pragma once
// The part of WM_COMMAND that the effect dialogs with edit fields and a
// preset list answer alike, before their own buttons: nothing while the
// dialog is not made or while it fills its controls (but OK and Cancel),
// an edit left or changed, a list choice, and the preset list's choice,
// Load, Save and Delete, after which the list is shown again.
// User-interface thread.
#include <functional>
#include <utility>

#include "platform/ui/win/winapi.h"

class EffectPresetList;

struct DialogCommandPrefix {
  bool ready = true;  // false: every command goes to the dialog base
  bool busy = false;  // true: every command but OK and Cancel is swallowed
  std::function<void(int id)> fieldLeft;     // EN_KILLFOCUS
  std::function<void(int id)> fieldChanged;  // EN_CHANGE
  // CBN_SELCHANGE of any list, before the preset list: true when taken.
  std::function<bool(int id)> listChosen;
  // The preset list and its buttons; with ownButtons the dialog answers
  // Load, Save and Delete itself.
  EffectPresetList* presets = nullptr;
  int listId = 0, loadId = 0, saveId = 0, deleteId = 0;
  bool ownButtons = false;
  std::function<void()> afterChoice;  // after a preset was chosen in the list

  // A dialog whose edits count as they change (not while it shows values).
  static DialogCommandPrefix Changes(bool ready, std::function<void(int id)> fieldChanged) {
    DialogCommandPrefix p;
    p.ready = ready;
    p.fieldChanged = std::move(fieldChanged);
    return p;
  }
  // The usual dialog: edits read when left, the preset list with its Load,
  // Save and Delete.
  static DialogCommandPrefix Presets(bool busy, std::function<void(int id)> fieldLeft, EffectPresetList* presets,
                                     int listId, int loadId, int saveId, int deleteId) {
    DialogCommandPrefix p;
    p.busy = busy;
    p.fieldLeft = std::move(fieldLeft);
    p.presets = presets;
    p.listId = listId;
    p.loadId = loadId;
    p.saveId = saveId;
    p.deleteId = deleteId;
    return p;
  }
};

enum class CommandRoute {
  kDone,  // answered: the dialog returns TRUE
  kBase,  // not a click: the dialog base answers it
  kOwn,   // a click the dialog answers itself
};

CommandRoute RouteDialogCommand(HWND dialog, WPARAM wParam, const DialogCommandPrefix& p);

// What OnCommand returns for a route other than kOwn: TRUE, or the base's
// answer.
template <class Base>
BOOL AnswerRoutedCommand(CommandRoute route, Base&& base) {
  return route == CommandRoute::kDone ? TRUE : base();
}
