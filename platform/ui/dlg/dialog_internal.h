#pragma once
// Shared between the dialog functions and the framework dialog class.
#include <functional>

#include "platform/ui/dlg/dialog.h"

namespace rx::ui::dlg {

// What the dialog class keeps per dialog (a window property).
struct DialogState {
  DLGPROC proc = nullptr;
  LRESULT msgResult = 0;
  HFONT font = nullptr;
  bool ownFont = true;
  SIZE base{6, 13};
  int defId = 0;
  HWND lastFocus = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  bool ignoreRepeatedEsc = false;  // a held Esc from before does not cancel
};

DialogState* StateOf(HWND dialog);

// Makes the frame window. `create` replaces CreateWindowEx (the framework
// dialog creates through its own object); `state` is taken over.
using FrameCreator = std::function<HWND(DWORD exStyle, const char* cls, const char* caption,
                                        DWORD style, int x, int y, int cx, int cy, HWND parent)>;
HWND CreateDialogFrame(const DialogTemplate& tmpl, HWND parent, DialogState* state,
                       const FrameCreator& create);
// Creates the items, sends WM_SETFONT and the init data.
bool PopulateDialog(HWND hwnd, const DialogTemplate& tmpl, const DialogInitData* initData);
// Sends WM_INITDIALOG, shows and focuses. False when the dialog went away.
bool InitDialog(HWND hwnd, LPARAM initParam, bool visible);
// Runs a created (hidden) dialog modally and destroys it afterwards.
INT_PTR RunModalDialog(HWND hwnd);
void SetDialogFocus(HWND dialog, HWND control);
void UpdateDefaultButton(HWND dialog, HWND focus);

}  // namespace rx::ui::dlg
