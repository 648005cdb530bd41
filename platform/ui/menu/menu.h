#pragma once
// Menus: the menu model (handles, items, sub-menus, check and enable states,
// owner-drawn items), TrackPopupMenu as a popup window of the layer with its
// own modal tracking loop, and accelerator tables. No Qt here.
#include "platform/ui/menu/menu_constants.h"

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `idOrPopup` is the command id, or the HMENU of a sub-menu with MF_POPUP.
// With MF_OWNERDRAW `item` is the item data, else the UTF-8 text ("&" marks
// the mnemonic, "\t" starts the shortcut column).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* item);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* item);
// RemoveMenu keeps a removed sub-menu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for an invalid menu
// The command id at a position; -1 for a sub-menu or an invalid position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The MF_ state and type flags of an item (a sub-menu's count in the high
// byte); 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int maxCount, UINT flags);
// Return the previous state, or 0xFFFFFFFF (-1) when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);

// Shows the popup at the screen point and tracks it until a choice or a
// cancel. With TPM_RETURNCMD returns the chosen command (0 for none); else
// posts WM_COMMAND to `owner` and returns TRUE for a choice. Sends
// WM_INITMENUPOPUP and WM_MENUSELECT to `owner` (not with TPM_NONOTIFY) and
// WM_MEASUREITEM / WM_DRAWITEM for owner-drawn items.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* ignored);
// Ends the menu being tracked, as a cancel.
BOOL EndMenu();
// The popup window of the level being tracked (deepest first), null when no
// menu is up; for tests and the dialog code that must not steal its input.
HWND GetTrackingMenuWindow();

// ---- Accelerators ---------------------------------------------------------------
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
// A WM_KEYDOWN / WM_SYSKEYDOWN (virtual-key entries) or WM_CHAR / WM_SYSCHAR
// (character entries) that matches sends WM_COMMAND (HIWORD 1) to `hwnd` and
// returns TRUE; for a disabled `hwnd` nothing is sent, and the answer is TRUE.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// ---- Menus and accelerator tables from resources -------------------------------------
// A null instance searches the module stack (the language module first);
// otherwise only that module. A numbered resource is also found by the name
// "#<id>". Null when there is no such resource.
HMENU LoadMenu(HINSTANCE instance, UINT id);
HMENU LoadMenu(HINSTANCE instance, const char* name);
HACCEL LoadAccelerators(HINSTANCE instance, UINT id);
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
