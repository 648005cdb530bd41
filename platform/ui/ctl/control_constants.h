/*
 * Gives the program a Win32-style vocabulary for controls as compile-time constants and plain
 * data, with no function bodies and no changeable state. A control gets its look from style bits,
 * is driven by messages that carry a WPARAM and an LPARAM, and reports back to its parent with
 * notification codes. Structures carry what does not fit in the two parameters; those that begin
 * with an NMHDR are what a WM_NOTIFY points at. Message numbers and style bits repeat from one
 * control to the next, so a value has a meaning just together with the class of the window it
 * belongs to.
 */
#pragma once
// Styles, messages, notifications and structures of the standard and common
// controls, with the numeric values stored dialog templates and callers rely
// on. Window messages, window styles and the DLGC_ codes live in
// win/messages.h. No Qt here.
#include "platform/ui/gdi/gdi_constants.h"  // IMAGE_BITMAP ...
#include "platform/ui/win/winapi.h"

using HANDLE = void*;

// ---- Button ---------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
// The button type is a number in the low four bits, not a set of flags. BS_AUTOCHECKBOX is 3 and
// so holds the bits of BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2); a plain & test would match all
// three. Compare (style & BS_TYPEMASK) with the type instead.
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_CHECKBOX = 0x00000002;
// The AUTO types change their own check mark on a click; with the plain types the owner has to do
// it with BM_SETCHECK.
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_3STATE = 0x00000005;
constexpr DWORD BS_AUTO3STATE = 0x00000006;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_USERBUTTON = 0x00000008;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD BS_PUSHBOX = 0x0000000A;
// A type like the others, so it cannot be added to one: BS_OWNERDRAW | BS_AUTOCHECKBOX is still
// 0x0B, and the check box is lost.
constexpr DWORD BS_OWNERDRAW = 0x0000000B;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_LEFTTEXT = 0x00000020;
constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;
// Zero, so it cannot be tested with &: a button shows text when neither BS_ICON nor BS_BITMAP is
// set.
constexpr DWORD BS_TEXT = 0x00000000;
constexpr DWORD BS_ICON = 0x00000040;
constexpr DWORD BS_BITMAP = 0x00000080;
constexpr DWORD BS_LEFT = 0x00000100;
constexpr DWORD BS_RIGHT = 0x00000200;
// Both side bits together (0x100 | 0x200). Mask with BS_CENTER and compare the result, as a test
// for BS_LEFT alone is also true for a centred button.
constexpr DWORD BS_CENTER = 0x00000300;
constexpr DWORD BS_TOP = 0x00000400;
constexpr DWORD BS_BOTTOM = 0x00000800;
// Built like BS_CENTER, from BS_TOP and BS_BOTTOM, and to be tested the same way.
constexpr DWORD BS_VCENTER = 0x00000C00;
constexpr DWORD BS_PUSHLIKE = 0x00001000;
constexpr DWORD BS_MULTILINE = 0x00002000;
// Without this style the parent does not get the focus and double-click notifications of a button;
// BN_CLICKED comes regardless.
constexpr DWORD BS_NOTIFY = 0x00004000;
constexpr DWORD BS_FLAT = 0x00008000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
// Answers more than BM_GETCHECK: the check state together with the BST_PUSHED and BST_FOCUS bits.
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;

constexpr WPARAM BST_UNCHECKED = 0x0000;
constexpr WPARAM BST_CHECKED = 0x0001;
constexpr WPARAM BST_INDETERMINATE = 0x0002;
// From here on the values are flags on top of the check state in the low two bits. A checked
// button held down gives 0x0005, and 0x0005 & 0x0003 leaves BST_CHECKED.
constexpr WPARAM BST_PUSHED = 0x0004;
constexpr WPARAM BST_FOCUS = 0x0008;

// Notification codes of the standard controls travel in the high word of the WM_COMMAND wParam,
// with the control id in the low word. A menu choice has zero there too, so a menu item and a
// button with the same id reach the same handler.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_PAINT = 1;
// The value 2 is shared by BN_HILITE, BN_PUSHED and BN_RIGHTCLICKED. A handler has to know which
// kind of button sent it, and a switch that names two of them as cases does not compile.
constexpr UINT BN_HILITE = 2;
constexpr UINT BN_UNHILITE = 3;
constexpr UINT BN_DISABLE = 4;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_PUSHED = BN_HILITE;
constexpr UINT BN_UNPUSHED = BN_UNHILITE;
constexpr UINT BN_DBLCLK = BN_DOUBLECLICKED;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;
// Our own: a right click on a push-like three-state button (a drawing pen
// of the filter dialogs picks the tool of the right mouse button so), the
// code the program's skinned buttons send for one.
constexpr UINT BN_RIGHTCLICKED = 2;


// ---- Static ---------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x00000000;
// Static types are numbers in the low five bits: SS_ICON (3) contains the bits of SS_CENTER and
// SS_RIGHT. Mask with SS_TYPEMASK before comparing.
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_BLACKRECT = 0x00000004;
constexpr DWORD SS_GRAYRECT = 0x00000005;
constexpr DWORD SS_WHITERECT = 0x00000006;
constexpr DWORD SS_BLACKFRAME = 0x00000007;
constexpr DWORD SS_GRAYFRAME = 0x00000008;
constexpr DWORD SS_WHITEFRAME = 0x00000009;
constexpr DWORD SS_USERITEM = 0x0000000A;
constexpr DWORD SS_SIMPLE = 0x0000000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_BITMAP = 0x0000000E;
constexpr DWORD SS_ENHMETAFILE = 0x0000000F;
constexpr DWORD SS_ETCHEDHORZ = 0x00000010;
constexpr DWORD SS_ETCHEDVERT = 0x00000011;
constexpr DWORD SS_ETCHEDFRAME = 0x00000012;
// One bit wider than the button mask because the etched types start at 0x10. With 0x0F,
// SS_ETCHEDFRAME (0x12) would turn into 2, which is SS_RIGHT.
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr DWORD SS_NOPREFIX = 0x00000080;
// The STN_ codes reach the parent just when this style is set.
constexpr DWORD SS_NOTIFY = 0x00000100;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr DWORD SS_RIGHTJUST = 0x00000400;
constexpr DWORD SS_SUNKEN = 0x00001000;
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;
constexpr DWORD SS_PATHELLIPSIS = 0x00008000;
// A two-bit field again: 0x4000 | 0x8000. Test for this value before the end and path forms, whose
// single bits it includes.
constexpr DWORD SS_WORDELLIPSIS = 0x0000C000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
// wParam names the kind of image (IMAGE_BITMAP and so on) and lParam is the handle, so the kind
// has to agree with the SS_ type of the control.
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;
constexpr UINT STN_ENABLE = 2;
constexpr UINT STN_DISABLE = 3;

// ---- Edit -----------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
// Left alignment is the absence of this bit and of ES_RIGHT, so there is no bit of its own to test
// for it.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
// For a multiline edit in a dialog: Enter starts a new line instead of pressing the default
// button.
constexpr DWORD ES_WANTRETURN = 0x1000;
// Filters typed characters, not the text itself: pasted text or text set by the program can still
// hold other characters, and a minus sign cannot be typed. Check the text when reading a number
// from it.
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end, which is not included. 0 and -1 select the whole text; a
// start of -1 removes the selection.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
// Turns a line number into the index of its first character; -1 means the line with the caret. The
// result is -1 when there is no such line.
constexpr UINT EM_LINEINDEX = 0x00BB;
// Takes a character index, not a line number, so the usual order is EM_LINEINDEX first and its
// result passed on here.
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The caller stores the buffer size in the first word of the buffer before sending. The copied
// line has no terminating zero, so the returned length must be used to end it.
constexpr UINT EM_GETLINE = 0x00C4;
// Limits what the user can enter; text set by the program may be longer.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
// Comes after the text is redrawn, EN_UPDATE just before. A single-line edit also sends it when
// the program sets the text, so a handler that writes back to the edit needs a guard against
// calling itself.
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_ERRSPACE = 0x0500;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;

// ---- List box -------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// Lets an owner-drawn list keep its own copies of the strings. Without it the value passed as the
// string is stored as the item's data, and there is no text to fetch or search.
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOSEL = 0x4000;
// The two window styles give 0x00200000 + 0x00800000 = 0x00A00000, and the two list box styles add
// 3. Written as one literal, it does not follow a change to its parts.
constexpr DWORD LBS_STANDARD = 0x00A00003;  // LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER

constexpr UINT LB_ADDSTRING = 0x0180;
// Puts the string at the given index even in a list with LBS_SORT; LB_ADDSTRING is the one that
// respects the sort order. Use the index that the message returns, as a sorted list may place the
// item anywhere.
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_SELITEMRANGEEX = 0x0183;
constexpr UINT LB_RESETCONTENT = 0x0184;
// For lists with multiple selection. Single-selection lists use LB_SETCURSEL, and the message of
// the wrong kind answers LB_ERR.
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// Copies without knowing the size of the buffer: ask LB_GETTEXTLEN first and add one for the
// terminating zero.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SELITEMRANGE = 0x019B;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// The answer is packed: the low word is the nearest item, and the high word is nonzero when the
// point lies outside the client area.
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

constexpr LRESULT LB_OKAY = 0;
// Also the answer of LB_GETCURSEL when a single-selection list has nothing selected, so check for
// it before using the result as an index. From LB_GETITEMDATA it looks the same as a stored value
// of -1.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// -2 here, while the combo box uses -1. The later codes are shifted too: focus is 4 for a list box
// and 3 for a combo box, so handlers cannot share the names.
constexpr UINT LBN_ERRSPACE = static_cast<UINT>(-2);
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// ---- Combo box ------------------------------------------------------------------
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equal to CBS_SIMPLE | CBS_DROPDOWN, so the kind is a two-bit number. There is no mask constant
// for it: compare style & 0x0003 with the three values.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
// Sorting and string storage sit on other bits than in a list box: LBS_SORT (0x0002) on a combo
// box would read as CBS_DROPDOWN.
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_UPPERCASE = 0x2000;
constexpr DWORD CBS_LOWERCASE = 0x4000;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
// An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made by this
// message, so the caller has to update whatever depends on it.
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// wParam -1 means the closed selection field, 0 or more the items of the list; the two heights are
// set separately.
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr UINT CBN_ERRSPACE = static_cast<UINT>(-1);
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
// Sent for typing in the edit part, so a CBS_DROPDOWNLIST combo, which has no edit part, does not
// send it.
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
// Says that the choice in the open list was accepted, CBN_SELENDCANCEL that it was dropped.
// CBN_CLOSEUP alone does not tell the two apart.
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

// ---- Scroll bars ------------------------------------------------------------------
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;

// These choose a bar, while the UINT codes that follow say what the user did to it. Both start at
// 0, so SB_HORZ and SB_LINEUP have the same value.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// Arrives in the low word of the wParam of WM_HSCROLL or WM_VSCROLL. The horizontal and vertical
// names have equal values, so one routine can handle both directions.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
// For this code and SB_THUMBTRACK the high word of wParam holds the position, cut to 16 bits:
// 70000 arrives as 4464. For longer ranges read nTrackPos through SIF_TRACKPOS.
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x17. SIF_DISABLENOSCROLL (0x08) is left out since it is an option for setting a bar,
// not a field to copy.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Used in both directions: fMask names the fields to set or to fetch. A default one has its size
// filled in but a zero mask, so it moves nothing until SIF_ bits are added.
struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  // The page shortens the travel of the thumb: the last position is nMax - nPage + 1. A range of 0
  // to 99 with a page of 10 stops at 90.
  UINT nPage = 0;
  int nPos = 0;
  // The position while the thumb is being dragged; it can be fetched, and a set request ignores
  // it.
  int nTrackPos = 0;
};

// ---- Owner-draw -----------------------------------------------------------------
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

// The action says why drawing is asked for, the ODS_ bits what the item must look like now. With
// ODA_SELECT or ODA_FOCUS just that aspect has changed.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
// The item is being drawn in the selection field of the combo box, not in its list.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// What the owner gets with WM_DRAWITEM: CtlType and CtlID say which control, itemID which entry,
// and the remaining fields where and in what state to paint it.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // An index for lists and combo boxes, a command id for menus. An empty list asks with -1, which
  // is 0xFFFFFFFF in this unsigned field; check for that before looking up the item.
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;  // for a menu item: the HMENU
  // Belongs to the sender: objects the owner selects into it must be put back before returning.
  HDC hDC = nullptr;
  RECT rcItem{};
  uintptr_t itemData = 0;
};

// The owner answers by writing itemWidth and itemHeight. There is no window handle here, so a
// control has to be recognised by CtlID.
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  uintptr_t itemData = 0;
};

// Announces that an item is going away; memory that itemData points to has to be freed here, if
// the owner allocated it.
struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = nullptr;
  uintptr_t itemData = 0;
};

// Asks the owner for the order of two items in a sorted owner-drawn control without strings. The
// answer is -1, 0 or 1 as item 1 sorts before, equal to or after item 2.
struct COMPAREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  HWND hwndItem = nullptr;
  UINT itemID1 = 0;
  uintptr_t itemData1 = 0;
  UINT itemID2 = 0;
  uintptr_t itemData2 = 0;
  DWORD dwLocaleId = 0;
};

// ---- Common controls: shared notifications -------------------------------------------
constexpr UINT NM_FIRST = 0;
// The negative number wraps when cast, so NM_CLICK is 0xFFFFFFFE and compares directly with the
// unsigned code in the NMHDR. The controls below use separate bands, such as -100 for the list
// view and -400 for the tree, so one WM_NOTIFY switch can hold codes of several controls.
constexpr UINT NM_OUTOFMEMORY = static_cast<UINT>(-1);
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
// Custom drawing: the stages a control reports and what the parent answers.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_ITEM = 0x00010000;
// 0x00010001: the item bit joined to the stage. Compare the whole value, since a test for the
// CDDS_PREPAINT bit alone also matches the stage of the whole control.
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_NEWFONT = 0x02;
// The parent has painted the item itself and the control must not paint over it.
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
// The answer to CDDS_PREPAINT that asks for a notification per item; without it the
// CDDS_ITEMPREPAINT stage does not come.
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);

constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
// Equal to CCS_TOP | CCS_NOMOVEY, so the three are one two-bit number and have to be compared
// after masking with 0x0003.
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;

// ---- Up-down --------------------------------------------------------------------
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// Takes the window just before it in the Z order as buddy, so the edit has to be created directly
// before the up-down control.
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
// wParam is the lower and lParam the upper limit, in full width. UDM_SETRANGE packs both into
// lParam as 16-bit values, the upper one in the low word. An upper limit below the lower one
// reverses the arrows.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// Sent before the position changes; a nonzero answer prevents the change.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);  // UDN_FIRST - 1

// iPos is the position before the step and iDelta the proposed change: 5 and -1 would lead to 4.
// The parent may write another iDelta to alter the step.
struct NMUPDOWN {
  // The header comes first in this and the other notification structures, so the pointer in lParam
  // can be read as an NMHDR, its code checked, and then cast to the full type.
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};

// ---- Trackbar -------------------------------------------------------------------
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
// The same bit as TBS_LEFT: its meaning depends on TBS_VERT. The names with value 0 stand for the
// defaults and cannot be tested with &.
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_GETTIC = WM_USER + 3;
constexpr UINT TBM_SETTIC = WM_USER + 4;
// wParam says whether to redraw, and the position goes in lParam. It does not notify the parent,
// so code that moves the thumb has to apply the new value itself.
constexpr UINT TBM_SETPOS = WM_USER + 5;
// lParam packs the minimum in the low word and the maximum in the high word, the other way round
// from UDM_SETRANGE. Limits beyond 16 bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_SETSEL = WM_USER + 10;
constexpr UINT TBM_SETSELSTART = WM_USER + 11;
constexpr UINT TBM_SETSELEND = WM_USER + 12;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_GETSELSTART = WM_USER + 17;
constexpr UINT TBM_GETSELEND = WM_USER + 18;
constexpr UINT TBM_CLEARSEL = WM_USER + 19;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;

// A trackbar reports through WM_HSCROLL or WM_VSCROLL, and these numbers equal the SB_ codes. The
// high word of wParam has a position just for the two thumb codes; for the others ask with
// TBM_GETPOS.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// ---- Progress -------------------------------------------------------------------
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

// WM_USER + 1 is also TBM_GETRANGEMIN, SB_SETTEXT, TTM_ACTIVATE, TB_ENABLEBUTTON and
// HKM_SETHOTKEY. Sent to a window of another class, it is carried out as that class's message, not
// refused.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
// Advances by the amount set with PBM_SETSTEP and starts again from the minimum after passing the
// end; PBM_DELTAPOS stops at the limit instead.
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
// wParam chooses which limit is returned, nonzero for the lower one. lParam may point to a PBRANGE
// that receives both, or be null.
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = 0x2001;  // CCM_SETBKCOLOR

struct PBRANGE {
  int iLow = 0;
  int iHigh = 0;
};

// ---- Status bar -----------------------------------------------------------------
constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr UINT SB_SETTEXT = WM_USER + 1;
constexpr UINT SB_GETTEXT = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTH = WM_USER + 3;
// Takes the right edges of the parts, not their widths; -1 stretches the last part to the border.
// With 100, 250, -1 the second part is 150 wide.
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
// Switches between the parts and a single text field. The prefix is shared with the scroll bar
// codes, but these are messages to the status bar.
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;

// ---- Tab ------------------------------------------------------------------------
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 60;
constexpr UINT TCM_SETITEM = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 62;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Changes the tab without sending TCN_SELCHANGING or TCN_SELCHANGE, so the caller has to switch
// the visible page itself.
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
// Nonzero wParam turns the wanted page area into the window rectangle around it; zero turns the
// window rectangle into the area left for the page.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);  // TCN_FIRST - 1
// Comes first, while the old tab is still current, and a nonzero answer keeps it. TCN_SELCHANGE
// follows, and TCM_GETCURSEL then gives the new tab.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;

// mask names the fields that count, in both directions; a field whose TCIF_ bit is missing is
// ignored, even if it was filled in.
struct TCITEM {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char* pszText = nullptr;
  // The size of the buffer at pszText when text is fetched; it has no part in setting text.
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};

// ---- Tooltip --------------------------------------------------------------------
// Texts are UTF-8, so the tooltip has one set of messages (numbered as the
// wide forms) and one text request, TTN_GETDISPINFO (also TTN_NEEDTEXT).
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also over inactive windows
constexpr DWORD TTS_NOPREFIX = 0x02;   // "&" is shown, not taken as a mnemonic mark
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr UINT TTF_IDISHWND = 0x0001;  // uId is the tool's window; the whole window is the tool
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;  // the tooltip watches the tool window's mouse messages itself
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_DI_SETITEM = 0x8000;  // TTN_GETDISPINFO: keep the answered text
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
// Hands a mouse message to the tooltip for tools without TTF_SUBCLASS; such tools do not show a
// tip unless their window passes its mouse messages on.
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
// Besides limiting the width it is what makes line breaks in the text count; -1 means a tip on one
// line.
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;
constexpr UINT TTM_GETMARGIN = WM_USER + 27;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_ADDTOOL = WM_USER + 50;
constexpr UINT TTM_DELTOOL = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFO = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFO = WM_USER + 54;
constexpr UINT TTM_HITTEST = WM_USER + 55;
constexpr UINT TTM_GETTEXT = WM_USER + 56;  // wParam: buffer size (0: 80)
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 57;
constexpr UINT TTM_GETCURRENTTOOL = WM_USER + 59;
constexpr WPARAM TTDT_AUTOMATIC = 0;  // sets the other three from the initial delay
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
// The codes count downwards in unsigned arithmetic, which wraps in a defined way: TTN_FIRST is
// 0xFFFFFDF8 and TTN_POP, two lower, is 0xFFFFFDF6.
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
// lpszText of a tool whose owner supplies the text on request.
constexpr LPARAM LPSTR_TEXTCALLBACK = -1;
// A cast from integer to pointer is not allowed in a constant expression, so this is an inline
// const object instead of constexpr. It is a marker and not an address: compare a text pointer
// with it before reading through the pointer.
inline char* const LPSTR_TEXTCALLBACK_PTR = reinterpret_cast<char*>(LPSTR_TEXTCALLBACK);

// hwnd and uId together identify a tool, so later messages about it have to carry the same pair
// that TTM_ADDTOOL was given.
struct TOOLINFO {
  UINT cbSize = sizeof(TOOLINFO);
  UINT uFlags = 0;
  HWND hwnd = nullptr;  // the window whose client area holds the tool; gets the notifications
  UINT_PTR uId = 0;
  RECT rect{};          // client coordinates of `hwnd` (not with TTF_IDISHWND)
  HINSTANCE hinst = nullptr;  // with lpszText a string id (a value below 0x10000)
  char* lpszText = nullptr;   // text, a string id, or LPSTR_TEXTCALLBACK_PTR
  LPARAM lParam = 0;
};

// The caller sets hwnd and pt; on a hit the tooltip describes the tool it found in ti.
struct TTHITTESTINFO {
  HWND hwnd = nullptr;
  POINT pt{};  // client coordinates of hwnd
  TOOLINFO ti;
};

// TTN_GETDISPINFO: the owner answers with lpszText (a text or a string id
// with hinst) or by filling szText.
struct NMTTDISPINFO {
  NMHDR hdr;
  char* lpszText = nullptr;
  // Room for 79 bytes and the terminating zero. As the text is UTF-8, characters outside ASCII
  // take several bytes and fewer of them fit; a longer text goes through lpszText and must stay
  // alive after the handler returns.
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};

// ---- List view ------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number: LVS_LIST (3) contains the bits of LVS_REPORT and LVS_SMALLICON, so
// mask before comparing.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// The LVS_EX_ values are a separate set, passed with LVM_SETEXTENDEDLISTVIEWSTYLE. As a window
// style this 0x0001 would mean LVS_REPORT.
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
// Later items move up by one, so a loop that deletes several has to run from the highest index
// down.
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// The search begins after the index in wParam, so -1 includes the first item. To visit the
// selection, pass LVNI_SELECTED and feed each result back in until -1 comes.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
// wParam is the item index, and -1 applies the state to the whole list.
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
// wParam is a mask of the bits to change and lParam their new values; a zero mask replaces the
// whole set.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// The value is 0x0E. Test the returned flags with &, since a hit reports one of the three parts.
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVIR_BOUNDS = 0;
constexpr UINT LVIR_LABEL = 2;

// Sent before a change, and a nonzero answer refuses it; LVN_ITEMCHANGED reports it afterwards.
constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_INSERTITEM = static_cast<UINT>(-102);
constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
constexpr UINT LVN_DELETEALLITEMS = static_cast<UINT>(-104);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);

// Describes an item or one cell of it. The LVIF_ bits in mask decide which fields are read or
// filled in, and iItem with iSubItem say where.
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  // Names the state bits to touch. To deselect an item, set LVIS_SELECTED here and leave state at
  // 0; with a zero stateMask nothing changes.
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
// Works like LVITEM, with the LVCF_ bits in mask choosing among format, width, text and subitem.
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
// A selection change is found by comparing the two states: uOldState 1 and uNewState 3 mean that a
// focused item has just become selected. iItem -1 means that the notice concerns the whole list.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};
// NM_CLICK / NM_DBLCLK of a list view.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
// The caller fills in pt; the control answers with the LVHT_ flags and the item, and iItem stays
// -1 when no item was hit.
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// ---- Tree view ------------------------------------------------------------------
struct TreeItemHandle;
using HTREEITEM = TreeItemHandle*;
// Markers in place of real handles, to be compared and passed on but not followed. The step
// through intptr_t widens the negative number with its sign, so on a 64-bit build the value is
// 0xFFFFFFFFFFFF0000. TreeItemHandle is merely declared here, so its contents cannot be reached
// through the handle.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
// wParam is a TVGN_ relation and lParam the item it starts from. A walk over the tree begins with
// TVGN_ROOT, goes down with TVGN_CHILD and across with TVGN_NEXT, and ends a branch on null.
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
// The TVGN_ code decides the effect: TVGN_CARET selects the item, while TVGN_FIRSTVISIBLE scrolls
// it to the top.
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEM = TV_FIRST + 12;
constexpr UINT TVM_SETITEM = TV_FIRST + 13;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
// The cause of a selection change, found in the action field of NMTREEVIEW. This one covers
// changes made by the program, so a handler can tell them from a click or a key.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
// The value is 0x46. A hit on the expand button gives 0x10, and 0x10 & 0x46 is 0, so it does not
// count as a hit on the item; neither do the indent and the space to the right.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | 0x0040;

// A nonzero answer keeps the old selection; TVN_SELCHANGED comes after the fact and cannot stop
// it.
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT TVN_DELETEITEM = static_cast<UINT>(-404);
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);

// Items are addressed by hItem, not by index. As in LVITEM, mask picks the valid fields and
// stateMask the state bits.
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  // Nonzero gives the item an expand button even while it has no children, which lets the owner
  // add them on TVN_ITEMEXPANDING.
  int cChildren = 0;
  LPARAM lParam = 0;
};
// hParent chooses the branch, with TVI_ROOT for the top level, and hInsertAfter the place in it: a
// sibling, or one of the TVI_ markers.
struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;
  HTREEITEM hInsertAfter = nullptr;
  TVITEM item;
};
// Which half is valid depends on the code: a selection change fills both items, an expansion
// itemNew, and a deletion itemOld.
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag{};
};
// One structure serves the stages in turn; dwDrawStage has to be checked first, since the item
// fields mean something just in the item stages. The handler's return value is one of the CDRF_
// answers.
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  RECT rc{};
  DWORD_PTR dwItemSpec = 0;  // a tree: the item's handle
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};
// A tree's item stage: the parent may change the colours of the label.
struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iLevel = 0;
};
// The caller sets pt; flags and hItem come back, with hItem null when the point is on no item.
struct TVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

// ---- Rich edit ------------------------------------------------------------------
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;

constexpr DWORD ENM_NONE = 0x00000000;
// A rich edit sends EN_CHANGE just after this bit has been passed in EM_SETEVENTMASK; the mask
// starts as ENM_NONE. A plain edit needs no such step.
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SELCHANGE = 0x00080000;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

// The CFM_ bits say which attributes a request touches, the CFE_ bits what they become. To switch
// bold off, set CFM_BOLD in dwMask and leave CFE_BOLD out of dwEffects.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
// The same bit as CFM_COLOR but used in dwEffects: with both set, the system text colour applies
// and crTextColor is ignored.
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// The sizes are in twips (1/20 point).
struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  // A 12-point font is 12 * 20 = 240. It counts just when dwMask has CFM_SIZE.
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[32] = {};
};
// cpMax is not included: 2 and 5 cover three characters, and equal values are a bare caret. 0 and
// -1 take in the whole text.
struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
// Added to a format to limit the transfer to the selection: SF_RTF | SFF_SELECTION is 0x8002.
constexpr WPARAM SFF_SELECTION = 0x8000;
// Returns 0 to go on; *transferred 0 on a read ends the input.
using EDITSTREAMCALLBACK = DWORD (*)(uintptr_t cookie, BYTE* buffer, LONG size, LONG* transferred);
// The control calls pfnCallback again and again during EM_STREAMIN or EM_STREAMOUT and hands it
// dwCookie, which carries the caller's own state. A nonzero return ends the transfer and is left
// in dwError, so look there afterwards.
struct EDITSTREAM {
  uintptr_t dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// ---- Toolbar ---------------------------------------------------------------------
// Messages of the toolbar control (the trackbar's TB_LINEUP.. codes above are
// notification codes of another control and share only the prefix).
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
// Replaces the whole state byte. A button meant to stay usable needs TBSTATE_ENABLED in the new
// value as well; TB_CHECKBUTTON and its neighbours change one aspect.
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
constexpr UINT TB_INSERTBUTTON = WM_USER + 21;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
// State messages take a command id, while TB_GETBUTTON, TB_DELETEBUTTON and TB_GETITEMRECT take an
// index; this converts the first into the second and gives -1 for an unknown id.
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_CUSTOMIZE = WM_USER + 27;  // 1051
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
// Tells the toolbar the size of TBBUTTON and has to be sent before bitmaps or buttons are added.
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETROWS = WM_USER + 40;
constexpr UINT TB_GETBITMAP = WM_USER + 44;
constexpr UINT TB_SETSTYLE = WM_USER + 56;
constexpr UINT TB_GETSTYLE = WM_USER + 57;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
constexpr BYTE TBSTATE_WRAP = 0x20;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
// The value 6: a button that stays down and releases the others of its group. Neighbouring group
// buttons form one group until a separator.
constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
// Window styles of the control.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001;

constexpr UINT TBN_FIRST = static_cast<UINT>(-700);
constexpr UINT TBN_GETBUTTONINFO = TBN_FIRST - 0;
constexpr UINT TBN_BEGINDRAG = TBN_FIRST - 1;
constexpr UINT TBN_ENDDRAG = TBN_FIRST - 2;
// Opens the customisation sequence that TBN_ENDADJUST closes. In between, TBN_QUERYINSERT and
// TBN_QUERYDELETE need a nonzero answer to allow the change, and TBN_GETBUTTONINFO asks for the
// available buttons one by one.
constexpr UINT TBN_BEGINADJUST = TBN_FIRST - 3;
constexpr UINT TBN_ENDADJUST = TBN_FIRST - 4;
constexpr UINT TBN_RESET = TBN_FIRST - 5;
constexpr UINT TBN_QUERYINSERT = TBN_FIRST - 6;
constexpr UINT TBN_QUERYDELETE = TBN_FIRST - 7;
constexpr UINT TBN_TOOLBARCHANGE = TBN_FIRST - 8;
constexpr UINT TBN_CUSTHELP = TBN_FIRST - 9;
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10;
// The wide form of the tooltip text request (TTN_GETDISPINFO is -520).
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;

// A default one has fsState 0, so it lacks TBSTATE_ENABLED and would appear disabled; set the
// state when filling it in.
struct TBBUTTON {
  // The index of an image, but the width in pixels when fsStyle is TBSTYLE_SEP.
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  uintptr_t dwData = 0;
  intptr_t iString = 0;
};

// TB_ADDBITMAP: with hInst null, nID is the HBITMAP of an image strip.
struct TBADDBITMAP {
  HINSTANCE hInst = nullptr;
  uintptr_t nID = 0;
};

// The toolbar's WM_NOTIFY: iItem is a button index for TBN_GETBUTTONINFO,
// a command id for TBN_DROPDOWN and the drag notifications.
struct NMTOOLBAR {
  NMHDR hdr;
  int iItem = 0;
  TBBUTTON tbButton;
  int cchText = 0;
  char* pszText = nullptr;
  RECT rcButton{};
};
using TBNOTIFY = NMTOOLBAR;

// ---- Hot-key control -------------------------------------------------------------
constexpr UINT HKM_SETHOTKEY = WM_USER + 1;  // wParam: MAKEWORD(vk, HOTKEYF_*)
// The answer is packed like the wParam of HKM_SETHOTKEY: Ctrl+A is 0x0241, with the key 0x41 in
// the low byte and HOTKEYF_CONTROL in the high one. Zero means no hot key.
constexpr UINT HKM_GETHOTKEY = WM_USER + 2;
constexpr UINT HKM_SETRULES = WM_USER + 3;   // wParam: HKCOMB_* refused, lParam: modifiers instead
constexpr BYTE HOTKEYF_SHIFT = 0x01;
constexpr BYTE HOTKEYF_CONTROL = 0x02;
constexpr BYTE HOTKEYF_ALT = 0x04;
constexpr BYTE HOTKEYF_EXT = 0x08;
constexpr WPARAM HKCOMB_NONE = 0x0001;
// Each HKCOMB_ bit stands for one exact combination, not for a modifier. HKCOMB_S | HKCOMB_C
// refuses Shift alone and Ctrl alone; Shift with Ctrl is HKCOMB_SC. They are not interchangeable
// with the HOTKEYF_ bits.
constexpr WPARAM HKCOMB_S = 0x0002;
constexpr WPARAM HKCOMB_C = 0x0004;
constexpr WPARAM HKCOMB_A = 0x0008;
constexpr WPARAM HKCOMB_SC = 0x0010;
constexpr WPARAM HKCOMB_SA = 0x0020;
constexpr WPARAM HKCOMB_CA = 0x0040;
constexpr WPARAM HKCOMB_SCA = 0x0080;

// ---- Class names ------------------------------------------------------------------
inline constexpr const char* kUpDownClass = "msctls_updown32";
// These strings are matched by content when a window is created or a dialog template is loaded, so
// they must keep their spelling. Compare them as text, not by pointer.
inline constexpr const char* kTrackbarClass = "msctls_trackbar32";
inline constexpr const char* kProgressClass = "msctls_progress32";
inline constexpr const char* kStatusBarClass = "msctls_statusbar32";
inline constexpr const char* kTooltipClass = "tooltips_class32";
// An alias that points to the same string, so code written with either name creates the same
// class.
inline constexpr const char* TOOLTIPS_CLASS = kTooltipClass;
inline constexpr const char* kListViewClass = "SysListView32";
inline constexpr const char* kTreeViewClass = "SysTreeView32";
inline constexpr const char* kTabClass = "SysTabControl32";
inline constexpr const char* kRichEditClass = "RichEdit20A";
inline constexpr const char* kToolbarClass = "ToolbarWindow32";
inline constexpr const char* kHotKeyClass = "msctls_hotkey32";
inline constexpr const char* HOTKEY_CLASS = kHotKeyClass;
inline constexpr const char* TOOLBARCLASSNAME = kToolbarClass;
