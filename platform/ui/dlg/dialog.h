#pragma once
// Dialogs of the window layer: creation from templates (by resource id
// through the module stack, or indirectly from a template in memory),
// dialog units with pinned base units, the dialog class and its default
// procedure, the dialog manager (Tab, arrows, mnemonics, default push
// button, Enter and Esc) and modal dialogs through the layer's modal loop.
// No Qt here.
#include <string>
#include <string_view>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/winapi.h"

using INT_PTR = intptr_t;
// A dialog procedure answers TRUE when it handled the message; the result of
// messages that carry one is set with SetDlgMsgResult.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The dialog class.
inline constexpr const char* WC_DIALOG = "#32770";

// Dialog-template styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog messages.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

namespace rx::ui::dlg {

// Base units (average character width and height in pixels) of a dialog
// font. They are pinned, not measured, so that layouts are the same on every
// machine: "MS Sans Serif" 8 pt is 6 x 13; a few other faces have rows of
// their own; other sizes scale the row of their face (unknown faces that of
// "MS Sans Serif"). An empty face is the layer's dialog font.
SIZE BaseUnitsFor(std::string_view face, int pointSize);
// Dialog units to pixels with the given base units.
RECT DialogUnitsToPixels(const RECT& du, SIZE baseUnits);

// The first modal dialog's owner when a caller passes none.
HWND DefaultOwner();

// The framework's message filter for a dialog: keyboard and mouse messages
// go through IsDialogMessage, everything else to the ordinary dispatch.
BOOL IsDialogInput(HWND dialog, MSG* msg);

}  // namespace rx::ui::dlg

// ---- Creation ----------------------------------------------------------------------
// Modeless. Creates the frame, then every item (a class that cannot be made
// fails the dialog unless DS_NOFAILCREATE), sends WM_SETFONT to every child,
// applies `initData`, sends WM_INITDIALOG (wParam: the first tab stop, which
// takes the focus when the answer is TRUE) and shows the dialog when the
// template has WS_VISIBLE. Null on failure.
HWND CreateDialogIndirectParam(HINSTANCE instance, const rx::ui::dlg::DialogTemplate* tmpl,
                               HWND parent, DLGPROC proc, LPARAM initParam,
                               const rx::ui::dlg::DialogInitData* initData = nullptr);
// By resource id through the module stack (`instance` null) or from one module.
HWND CreateDialogParam(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc,
                       LPARAM initParam);
// Modal: runs the layer's modal loop until EndDialog; -1 when the dialog
// cannot be made or its window is destroyed.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const rx::ui::dlg::DialogTemplate* tmpl,
                               HWND parent, DLGPROC proc, LPARAM initParam,
                               const rx::ui::dlg::DialogInitData* initData = nullptr);
INT_PTR DialogBoxParam(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc,
                       LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);

// The default procedure of the dialog class.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The result of the message a dialog procedure handles (DWLP_MSGRESULT).
void SetDlgMsgResult(HWND dialog, LRESULT result);
// The dialog manager: for a message meant for `dialog` or one of its
// controls, handles keyboard navigation or else translates and dispatches
// it, and answers TRUE; FALSE (nothing done) for any other window's message.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// ---- Dialog units -------------------------------------------------------------------
// Converts a rectangle of dialog units of `dialog` (its font) to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of the layer's dialog font: MAKELONG(6, 13).
LONG GetDialogBaseUnits();

// ---- Navigation ---------------------------------------------------------------------
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Items --------------------------------------------------------------------------
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int maxCount);
std::string GetDlgItemString(HWND dialog, int id);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Whole text must be a number in range; *translated FALSE (and 0) otherwise.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
