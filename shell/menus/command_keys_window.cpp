/*
 * Runs the editor for shortcuts, toggle keys, mouse functions and hidden menu entries as one
 * dialog, whose page number (3 keyboard, -1 toggle keys, -2 mouse, -3 options) decides what the
 * shared tree, key list and buttons mean. SwitchPage refills the tree, and each row carries its id
 * and flag bits as item data. The button handlers read the selected row, change the global table
 * or option at once and then refresh the texts. Hidden marks are kept in the rows, and
 * RebuildHiddenList gathers them into the global list. ShowShortcutEditor prepares the shortcut
 * table before the dialog opens.
 */
#include "shell/menus/command_keys_window.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <string_view>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "guikit/controls/dialog_colours.h"
#include "platform/base/folders.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/messages.h"
#include "shell/menus/accel_list_dialog.h"
#include "shell/menus/editor_icons.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/menus/shortcut_table.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/document/doc_command_table.h"
#include "shell/services/option_table.h"
#include "engine/core/requesters.h"
#include "shell/settings/program_settings.h"
#include "shell/view/view_input.h"

namespace rx {

namespace {

constexpr unsigned kMainMenu = 3;
constexpr int kMsgNoItem = 331, kMsgPopup = 332, kMsgInUse = 329, kTextReplace = 330, kTextCancel = 21368;
constexpr int kTextMenuOf = 42112;
constexpr int kFilterShortcutFile = 327, kTitleShortcutFile = 328, kTitleMenuFile = 1003, kFilterMenuFile = 1004;
// Submenus that hold these belong to the other programs of the suite.
constexpr unsigned kForeignMarks[] = {33548, 33678};

// One row of the toggle page. `option` is the program option that stores the key code and also the
// row's id in the tree; the two ids name string resources for the name and the description.
// `standard` is the key SetStandardToggleKeys puts back, 0 meaning no key.
struct ToggleKey {
  int option;
  int nameId;
  const char* name;
  int descriptionId;
  int standard;
};
constexpr ToggleKey kToggleKeys[] = {
    {15, 42090, "Link one track", 42102, 0x4B},     {16, 42091, "Link all tracks", 42103, 0x4C},
    {22, 42092, "Change content", 42104, 0xA3},     {78, 42181, "Snap mode", 42182, 0},
    {17, 42093, "Object mode", 42105, 0xBE},        {18, 42094, "Curve mode", 42106, 0xBD},
    {19, 42095, "Scrubbing mode 1", 42107, 0x2D},   {20, 42096, "Scrubbing mode 2", 42108, 0x60},
    {21, 42097, "Zoom mode", 42109, 0x5A},          {25, 42098, "Mouse wheel scrubbing", 42110, 0},
};
constexpr int kMultiTapOption = 91;

// The mouse page's functions: wheel functions below 100, middle-button
// functions from 100 on.
struct MouseFunction {
  // The number stored in a slot of the mouse tables, and at the same time the id of the function's
  // row in the tree.
  int function;
  int nameId;
  const char* name;
  int descriptionId;
};
constexpr MouseFunction kMouseFunctions[] = {
    {0, 42115, "No function", 42126},        {1, 42116, "Scroll", 42127},
    {2, 42117, "Zoom", 42128},               {3, 42118, "Vertical zoom", 42129},
    {4, 42119, "Track height", 42130},       {5, 42120, "Track scrolling", 42131},
    {6, 42121, "Current track", 42132},      {7, 42120, "Track scrolling", 42131},
    {100, 42122, "Play and stop", 42133},    {101, 42123, "Scrub key", 42134},
    {102, 42124, "Middle button 3", 42135},  {103, 42125, "Middle button 4", 42136},
};
// The functions offered as rows, in the order shown. Functions 0, 102 and 103 have texts in the
// table above but no row, so they cannot be allocated from the tree.
constexpr int kWheelGroup[] = {1, 2, 3, 4, 5, 6, 7};
constexpr int kButtonGroup[] = {100, 101};
// One slot for each modifier combination CombinationText can name. Slots 0 to 7 are the sums of
// Shift, Ctrl and Alt; 8 and 9 are the AltGr ones, which can be listed and erased here but not
// chosen with the three boxes.
constexpr int kMouseSlots = 10;
constexpr int kFirstButtonFunction = 100;

const MouseFunction* FindMouseFunction(int function) {
  for (const MouseFunction& f : kMouseFunctions)
    if (f.function == function) return &f;
  return nullptr;
}

std::string MouseFunctionName(int function) {
  const MouseFunction* f = FindMouseFunction(function);
  if (f == nullptr) return {};
  std::string name = ResString(f->nameId, f->name);
  // Functions 5 and 7 share one name, so the " 1" tells their rows apart.
  return function == 7 ? name + " 1" : name;
}

// The result points into the global settings, so a write through it changes them directly. The
// view works with tables of its own and sees the change only after ApplyMouseActionTables. Numbers
// from 100 on belong to the middle button, all lower ones to the wheel.
int32_t* MouseTableOf(int function) {
  ProgramSettings& s = Settings();
  return function >= kFirstButtonFunction ? s.MouseButtonActionTable : s.MouseWheelActionTable;
}

// "Shift + Ctrl + MouseWheel" and the like for slot `combination`.
std::string CombinationText(int combination, int function) {
  // The index is the sum CheckedCombination forms, with Shift 1, Ctrl 2 and Alt 4: 5 = 1 + 4 gives
  // "Shift + Alt + ". The order must therefore stay as it is.
  static const char* const kPrefixes[kMouseSlots] = {"",
                                                     "Shift + ",
                                                     "Ctrl + ",
                                                     "Shift + Ctrl + ",
                                                     "Alt + ",
                                                     "Shift + Alt + ",
                                                     "Ctrl + Alt + ",
                                                     "Shift + Ctrl + Alt + ",
                                                     "AltGr + ",
                                                     "Ctrl + AltGr + "};
  if (combination < 0 || combination >= kMouseSlots) return {};
  return std::string(kPrefixes[combination]) + (function < kFirstButtonFunction ? "MouseWheel" : "MouseMiddleButton");
}

// A slot holds one function, but a function may stand in several slots. Function 2 in slots 0 and
// 2 gives "MouseWheel  Ctrl + MouseWheel", and a function in no slot gives an empty text.
std::string CombinationsOf(int function) {
  std::string out;
  const int32_t* table = MouseTableOf(function);
  for (int c = 0; c < kMouseSlots; ++c)
    if (table[c] == function) out += (out.empty() ? "" : "  ") + CombinationText(c, function);
  return out;
}

const ToggleKey* FindToggle(int option) {
  for (const ToggleKey& t : kToggleKeys)
    if (t.option == option) return &t;
  return nullptr;
}

// Takes a menu text without its key part and its mnemonic mark: "&Open...", a tab and "Ctrl+O"
// become "Open...". Only the first ampersand goes.
std::string Label(const std::string& text) {
  std::string s = text.substr(0, text.find('\t'));
  if (const size_t amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
  return s;
}

// A submenu that directly holds one of the foreign commands.
bool IsForeignSubmenu(const ui::dlg::MenuResourceItem& item) {
  // Only commands directly inside count, so a menu that merely contains such a submenu is still
  // listed; the fill asks again for each submenu it meets.
  if (!item.popup) return false;
  for (const auto& e : item.entries)
    for (unsigned m : kForeignMarks)
      if (!e.popup && e.id == m) return true;
  return false;
}

// Shows or hides only when the state changes: a show of a shown control
// still costs the layer a geometry pass.
void SetShown(HWND control, bool shown) {
  // Reads the control's own style bit rather than asking whether it is visible on screen. While
  // the dialog itself is not shown yet, the latter would be false for every control.
  if (control == nullptr || ((::GetWindowLong(control, GWL_STYLE) & WS_VISIBLE) != 0) == shown) return;
  ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

// ---- tree access ------------------------------------------------------------------------

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
  // `code` picks the relation: next sibling, first child, root or selected row. The last two need
  // no item. Null means that there is none, which is how the walks below end.
  return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// A row's data holds the id in the low 16 bits (command, option or mouse function, depending on
// the page), with kEditorPopupBit and kEditorHiddenBit added to it. Mask with 0xFFFF before using
// the id.
uint32_t DataOf(HWND tree, HTREEITEM item) {
  TVITEM it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  return static_cast<uint32_t>(it.lParam);
}
// Replaces the whole value, so a caller that changes one bit reads the data first and writes it
// back with the id and the other bits.
void SetData(HWND tree, HTREEITEM item, uint32_t data) {
  TVITEM it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  it.lParam = static_cast<LPARAM>(data);
  ::SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}
void SetText(HWND tree, HTREEITEM item, const std::string& text) {
  TVITEM it;
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = const_cast<char*>(text.c_str());
  ::SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}
// Gives the row as it is drawn, with the padding and the keys after the label. Text beyond 511
// characters is cut.
std::string TextOf(HWND tree, HTREEITEM item) {
  char buffer[512] = {};
  TVITEM it;
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = sizeof buffer;
  ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  return buffer;
}
HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::string& text, uint32_t data) {
  TVINSERTSTRUCT ins;
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = const_cast<char*>(text.c_str());
  ins.item.lParam = static_cast<LPARAM>(data);
  return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}
// Depth first from the first root; `f` answers false to stop.
void WalkRows(HWND tree, const std::function<bool(HTREEITEM)>& f) {
  // A false from `f` is passed up through every level of the recursion, so it ends the whole walk
  // and not just the current branch. The next sibling is asked for after `f` has run, so `f` may
  // change a row but must not delete it.
  std::function<bool(HTREEITEM)> down = [&](HTREEITEM first) {
    for (HTREEITEM i = first; i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
      if (!f(i)) return false;
      if (!down(Next(tree, i, TVGN_CHILD))) return false;
    }
    return true;
  };
  (void)down(Next(tree, nullptr, TVGN_ROOT));
}
// Visits all rows below `item` at any depth, parents before children, but not `item` itself;
// unlike WalkRows it cannot be stopped early.
void WalkBelow(HWND tree, HTREEITEM item, const std::function<void(HTREEITEM)>& f) {
  for (HTREEITEM i = Next(tree, item, TVGN_CHILD); i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
    f(i);
    WalkBelow(tree, i, f);
  }
}

// The label, blanks up to a fixed drawn width, then the key texts; one
// measure serves a whole fill of the tree. Measured in the tree's own font:
// the window's plain device font is wider, so the keys ended up past the
// tree's right edge.
class Padder {
 public:
  // Holds a device context with the tree's font selected for as long as the object lives, so it
  // should stay a local of one fill or refresh.
  explicit Padder(HWND tree) : tree_(tree), dc_(::GetDC(tree)) {
    const HFONT font = reinterpret_cast<HFONT>(::SendMessage(tree, WM_GETFONT, 0, 0));
    if (dc_ != nullptr && font != nullptr) old_ = ::SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font));
    SIZE blanks{};
    // The blanks are measured as one run of 90, because the width of a single blank is rounded to
    // whole pixels and the error would grow with the count.
    const std::string ninety(90, ' ');
    (void)::GetTextExtentPoint32(dc_, ninety.c_str(), 90, &blanks);
    blanks_ = blanks.cx;
  }
  ~Padder() {
    // The old font goes back in before the context is released, so the tree's font is no longer
    // selected in it.
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    ::ReleaseDC(tree_, dc_);
  }
  Padder(const Padder&) = delete;
  Padder& operator=(const Padder&) = delete;

  [[nodiscard]] LONG Width(const std::string& text) const {
    SIZE size{};
    (void)::GetTextExtentPoint32(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

  std::string operator()(const std::string& label, const std::string& keys) const {
    // A row without keys gets no padding, so its text is just the label.
    if (keys.empty()) return label;
    const LONG w = Width(label);
    int n = 0;
    // With 90 blanks 270 pixels wide and a label of 60, n is 210 / 3 = 70. One less, 69 blanks, go
    // in, and the keys start at 60 + 207 = 267, the column of 89 blanks. A label wider than the
    // column keeps n at 0 and gets a single blank.
    if (blanks_ > 0 && w < blanks_) n = static_cast<int>((blanks_ - w) / (blanks_ * 0.011111111));
    std::string padded = label + std::string(static_cast<size_t>(std::max(n - 1, 1)), ' ');
    // The font's blanks are not a whole number of pixels wide, and a label
    // drawn with its blanks is not as wide as both apart: the count is
    // made good by the drawn width, so that every key starts within one
    // blank of the column of 89 blanks.
    if (w < blanks_) {
      // Both loops are bounded: the first stops at 200 blanks even if the measured width does not
      // grow, and the second leaves at least one blank before the keys.
      const LONG column = blanks_ - blanks_ / 90;
      while (padded.size() < label.size() + 200 && Width(padded + ' ') <= column) padded += ' ';
      while (padded.size() > label.size() + 1 && Width(padded) > column) padded.pop_back();
    }
    return padded + keys;
  }

 private:
  HWND tree_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
  LONG blanks_ = 0;
};

bool HasShortcut(unsigned command) {
  const std::vector<ACCEL>& table = ShortcutTable();
  return std::any_of(table.begin(), table.end(), [command](const ACCEL& a) { return a.cmd == command; });
}

std::string JoinedKeys(unsigned command) {
  std::string out;
  for (const std::string& t : ShortcutTexts(command)) out += (out.empty() ? "" : "  ") + t;
  return out;
}

// Turns the hot-key field's value into an accelerator entry. The low byte is the key and the high
// byte the modifiers, so 0x0253 becomes key 0x53 with FVIRTKEY and FCONTROL. An empty field gives
// key 0. `noInvert` matters to Allocate, which compares fVirt as a whole and stores the entry. The
// field's extended-key bit has no counterpart here and is dropped.
ACCEL FieldEntry(HWND field, bool noInvert) {
  const LRESULT hot = ::SendMessage(field, HKM_GETHOTKEY, 0, 0);
  ACCEL a;
  a.key = static_cast<WORD>(hot & 0xFF);
  const BYTE mods = static_cast<BYTE>((hot >> 8) & 0xFF);
  a.fVirt = FVIRTKEY | (noInvert ? FNOINVERT : 0);
  if (mods & HOTKEYF_ALT) a.fVirt |= FALT;
  if (mods & HOTKEYF_CONTROL) a.fVirt |= FCONTROL;
  if (mods & HOTKEYF_SHIFT) a.fVirt |= FSHIFT;
  return a;
}

// The options page's boxes: their options and the texts they show.
struct OptionBox {
  int option;
  int textId;
  const char* text;
};
// The position in this table ties a box to its option: box i is control kFirstOption + i. The
// count 5 is written out in the template, in SwitchPage and in OnCommand, so a further box has to
// be added in all three.
constexpr OptionBox kOptionBoxTexts[] = {
    {5, 42140, "A double click in a track does not zoom"},
    {60, 42141, "Ctrl+Space does not play the selected object"},
    {71, 42142, "The zoom mode's toggle key acts without Shift"},
    {1, 42143, "Moving the mouse up or down in the ruler does not zoom"},
    {63, 42144, "Shift alone makes a click in the mixer exclusive (as in older versions)"},
};

// The push buttons the program draws itself.
constexpr int kDrawnButtons[] = {IDOK, 57670, 12, 13, 11, 3, 7, 8, 4, 14, 15, 5};

// The controls of all pages lie in one template and partly over one another, such as the key field
// and the Ctrl, Shift and Alt boxes. SwitchPage decides which of them show, so a new control also
// needs its place in the lists there.
ui::dlg::DialogTemplate EditorTemplate() {
  using namespace dlgt;
  using E = CEditAccelerators;
  DialogTemplate t = dlgt::Frame("Keyboard shortcuts and menus", 430, 300);
  Radio(t, E::kKeyboardPage, "Keyboard shortcuts", 8, 6, 86, true);
  Radio(t, E::kMidiPage, "MIDI shortcuts", 96, 6, 70, false);
  Radio(t, E::kTogglePage, "Toggle keys", 168, 6, 60, false);
  Radio(t, E::kMousePage, "Mouse", 230, 6, 50, false);
  Radio(t, E::kOptionsPage, "Options", 282, 6, 50, false);
  t.items.push_back({"SysTreeView32", E::kTree, "", 8, 22, 250, 196,
                     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE |
                         WS_TABSTOP | WS_VSCROLL});
  // Its text tells what the next click does: "+" expands every row, "-"
  // collapses them again.
  t.items.push_back({"Button", E::kExpandAll, "+", 8, 222, 16, 14, BS_CHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  Push(t, E::kCollapseAll, "Collapse all", 28, 222, 56);
  Push(t, E::kToggleAll, "Toggle all", 88, 222, 56);
  Check(t, E::kOnlyWithShortcuts, "Only items with shortcuts", 150, 224, 108);
  Static(t, E::kSearchLabel, "Search:", 8, 244, 30);
  Edit(t, E::kSearchText, 40, 242, 160);
  Push(t, E::kSearch, "Search", 204, 241, 54);
  Static(t, E::kKeyLabel, "Shortcut:", 266, 22, 80);
  t.items.push_back({"msctls_hotkey32", E::kKeyField, "", 266, 32, 156, 12, WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Push(t, E::kFindKey, "Find key", 266, 48, 50);
  Push(t, E::kAllocate, "Allocate", 320, 48, 50);
  Push(t, E::kErase, "Erase", 374, 48, 48);
  t.items.push_back({"ListBox", E::kKeys, "", 266, 66, 156, 36,
                     LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Edit", E::kDescription, "", 266, 110, 156, 36,
                     ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VISIBLE});
  Static(t, E::kPath, "", 266, 150, 156, 20);
  Push(t, E::kShow, "Show", 266, 174, 50);
  Push(t, E::kHide, "Hide", 320, 174, 50);
  Push(t, E::kShowAll, "Show all", 374, 174, 48);
  Push(t, E::kStandard, "Set standard settings", 266, 192, 156);
  Push(t, E::kLoadShortcuts, "Load shortcuts...", 266, 210, 76);
  Push(t, E::kSaveShortcuts, "Save shortcuts...", 346, 210, 76);
  Push(t, E::kLoadMenu, "Load menus...", 266, 226, 76);
  Push(t, E::kSaveMenu, "Save menus...", 346, 226, 76);
  Push(t, E::kShortcutList, "List of shortcuts", 266, 244, 156);
  dlgt::Frame(t, E::kTreeFrame, 4, 18, 258, 242);
  dlgt::Frame(t, E::kKeyFrame, 264, 18, 162, 88);
  // The other pages' boxes start hidden: the dialog opens on the keyboard
  // page, and a box made visible only to be hidden again costs a show and a
  // hide each.
  const auto offPage = [&t] { t.items.back().style &= ~static_cast<DWORD>(WS_VISIBLE); };
  // offPage changes the item pushed last, so each call has to follow its own box directly.
  Check(t, E::kCtrlBox, "Ctrl", 266, 34, 44);
  offPage();
  Check(t, E::kShiftBox, "Shift", 314, 34, 44);
  offPage();
  Check(t, E::kAltBox, "Alt", 362, 34, 44);
  offPage();
  for (int i = 0; i < 5; ++i) {
    const OptionBox& box = kOptionBoxTexts[i];
    const std::string text = ResString(box.textId, box.text);
    Check(t, E::kFirstOption + i, text.c_str(), 16, static_cast<short>(30 + 16 * i), 400);
    offPage();
  }
  OkCancel(t, 280);
  return t;
}

// The file dialog of the editor's files: false when the user cancelled.
bool AskForFile(int titleId, int filterId, const char* pattern, bool save, std::string* path) {
  std::string folder = platform::ProgramFolder();
  std::string name = pattern;
  // An answer of 1 with an empty path counts as cancelled too, so callers that get true have a
  // name to work with.
  return ShowFileDialog(titleId, folder, name, {}, filterId, save ? kFileDialogSave | kFileDialogAskReplace : 0u,
                        nullptr, path) == 1 &&
         !path->empty();
}

// Asks for one of the editor's files and hands it to `load`; a file that
// `load` refuses is reported with its reason and changes nothing. True
// when a file was taken.
bool LoadChosenFile(int titleId, int filterId, const char* pattern, const char* what,
                    bool (*load)(const std::string& path, std::string* fault)) {
  std::string path;
  if (!AskForFile(titleId, filterId, pattern, false, &path)) return false;
  std::string fault;
  // The loader itself puts the new data in place, so true here means the global state has already
  // changed and the caller only has to refresh what is shown.
  if (load(path, &fault)) return true;
  const std::string text = std::string(what) + " \"" + path + "\" was not loaded.\n" + fault +
                           "\nNothing was changed.";
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Asks for a file name, gives it `extension` and hands it to `write`; a
// failed write is reported.
void SaveChosenFile(int titleId, int filterId, const char* pattern, const char* extension, const char* what,
                    const std::function<bool(const std::string& path)>& write) {
  std::string path;
  if (!AskForFile(titleId, filterId, pattern, true, &path)) return;
  ChangeFileExtension(path, extension, true);
  if (write(path)) return;
  const std::string text = std::string(what) + " could not be written to \"" + path + "\".";
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

const std::vector<int>& ToggleKeyOptions() {
  // Built from kToggleKeys on the first call and kept in the table's order, so a new toggle key
  // needs an entry only there to be released by Allocate.
  static const std::vector<int> options = [] {
    std::vector<int> o;
    for (const ToggleKey& t : kToggleKeys) o.push_back(t.option);
    return o;
  }();
  return options;
}

// Also resets the multi-tap option, which has no entry in kToggleKeys and therefore no row on the
// toggle page.
void SetStandardToggleKeys() {
  for (const ToggleKey& t : kToggleKeys) (void)SetOptionValue(t.option, t.standard);
  (void)SetOptionValue(kMultiTapOption, 0x11);
}

CEditAccelerators::CEditAccelerators(CWnd* parent)
    : CBeautyDialog(kShortcutEditorDialog, parent, BDF_PROGRAM_DEFAULT) {
  RegisterStandardControls();
  RegisterEditorIcons();
  // The template must be registered before DoModal creates the window from it. The static runs
  // this once for the whole program, so the option texts read while building it are those of the
  // first opening.
  static const bool registered = [] {
    dlgt::Register(kShortcutEditorDialog, EditorTemplate());
    return true;
  }();
  (void)registered;
}

BOOL CEditAccelerators::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // buttons_ runs parallel to kDrawnButtons, so the member array needs an element for each id in
  // the list.
  for (size_t i = 0; i < std::size(kDrawnButtons); ++i)
    (void)AttachDialogButton(buttons_[i], static_cast<UINT>(kDrawnButtons[i]), this);
  // The pictures beside the captions of the search, load and save buttons;
  // the module keeps the icons, so the dialog never destroys them.
  const struct {
    int button;
    UINT icon;
  } pictures[] = {{kSearch, kSearchIcon},      {kFindKey, kSearchIcon},        {kLoadMenu, kOpenIcon},
                  {kLoadShortcuts, kOpenIcon}, {kSaveMenu, kSaveIcon}, {kSaveShortcuts, kSaveIcon}};
  for (const auto& p : pictures)
    if (HICON icon = ::LoadIcon(nullptr, p.icon))
      ::SendMessage(Item(p.button), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  (void)frames_[0].Attach(kKeyFrame, this, kFrameEtched);
  (void)frames_[1].Attach(kTreeFrame, this, kFrameEtched);
  // No MIDI shortcuts here: the radios after that page's move up, each
  // into the place of the one before it.
  const HWND dialog = GetSafeHwnd();
  // Positions come back in screen coordinates, but SetWindowPos places a child control in its
  // parent's client coordinates.
  const auto placeOf = [dialog](HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(dialog, &p);
    return p;
  };
  const int chain[] = {kMidiPage, kTogglePage, kMousePage, kOptionsPage};
  // All three places are read before anything moves; read one by one, the second radio would take
  // the place the first had just moved to. In the template's units, the toggle radio goes to 96,
  // the mouse radio to 168 and the options radio to 230.
  POINT places[3];
  for (int i = 0; i < 3; ++i) places[i] = placeOf(Item(chain[i]));
  ::ShowWindow(Item(kMidiPage), SW_HIDE);
  if (const HWND unused = Item(kHiddenAtStart)) ::ShowWindow(unused, SW_HIDE);
  for (int i = 0; i < 3; ++i)
    ::SetWindowPos(Item(chain[i + 1]), nullptr, places[i].x, places[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessage(Item(kKeyboardPage), BM_SETCHECK, BST_CHECKED, 0);
  // SwitchPage does not touch the radios, so the keyboard radio is checked by hand just before.
  SwitchPage(3);
  return TRUE;
}

// The check state is what OnCommand reads to decide between expanding and collapsing. After a
// refill the next click expands again, whatever was done to the old rows.
void CEditAccelerators::ResetExpandButton() {
  ::SendMessage(Item(kExpandAll), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SetWindowText(Item(kExpandAll), "+");
}

void CEditAccelerators::SwitchPage(ShortcutPage page) {
  // Set before the tree is touched: deleting rows can report a changed selection, and OnSelection
  // reads page_ to know what a row's id means.
  page_ = page;
  ResetExpandButton();
  const bool tree = page != -3;
  static constexpr int kTreeControls[] = {kTree, kSearchText, kSearch, kKeyField, kFindKey, kAllocate, kErase,
                                          kKeys, kDescription, kPath, kShow, kHide, kShowAll, kStandard,
                                          kExpandAll, kCollapseAll, kToggleAll, kOnlyWithShortcuts, kLoadShortcuts,
                                          kSaveShortcuts, kLoadMenu, kSaveMenu, kShortcutList, kTreeFrame, kKeyFrame,
                                          kSearchLabel, kKeyLabel};
  // The list also contains the key field and its find button, which the mouse page hides again
  // further down. The narrower rule must therefore stay after this one.
  for (int id : kTreeControls) SetShown(Item(id), tree);
  // The boxes are set from the stored options on every switch, so they show the current values
  // whenever the options page opens.
  for (int i = 0; i < 5; ++i) {
    SetShown(Item(kFirstOption + i), !tree);
    ::SendMessage(Item(kFirstOption + i), BM_SETCHECK,
                  GetOptionValue(kOptionBoxTexts[i].option) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Menu items, their files and the shortcut files belong to the keyboard
  // page.
  for (int id : {kShow, kHide, kShowAll, kLoadMenu, kSaveMenu, kShortcutList, kLoadShortcuts, kSaveShortcuts,
                 kOnlyWithShortcuts})
    ::EnableWindow(Item(id), page == 3 ? TRUE : FALSE);
  // The mouse page takes its combination from the modifier boxes, not a key.
  for (int id : {kKeyField, kFindKey}) SetShown(Item(id), tree && page != -2);
  for (int id : {kCtrlBox, kShiftBox, kAltBox}) SetShown(Item(id), page == -2);
  // Toggle keys are plain keys.
  ::SendMessage(Item(kKeyField), HKM_SETRULES, page == -1 ? 254 : 0, 0);
  ::SendMessage(Item(kTree), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  if (page == 3) FillKeyboardTree();
  if (page == -1) FillToggleTree();
  if (page == -2) FillMouseTree();
  // Brings the key list and the two texts in line with the new tree. The options page leaves the
  // tree empty, which clears them.
  OnSelection();
}

// `how` goes straight to the tree, so this collapses or toggles as well as expands. The walk
// follows sibling and child links and so reaches rows inside collapsed branches too.
void CEditAccelerators::ExpandAll(UINT how) {
  const HWND tree = Item(kTree);
  WalkRows(tree, [&](HTREEITEM i) {
    if (Next(tree, i, TVGN_CHILD) != nullptr) ::SendMessage(tree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(i));
    return true;
  });
}

void CEditAccelerators::LoadShortcuts() {
  if (!LoadChosenFile(kTitleShortcutFile, kFilterShortcutFile, "*.ssc", "The shortcut file", LoadShortcutFile)) return;
  // The refill comes first because, with "Only items with shortcuts" checked, the new table
  // decides which rows there are; ShortcutsChanged only rewrites the texts of rows that exist.
  SwitchPage(3);
  ShortcutsChanged();
}

void CEditAccelerators::SaveShortcuts() {
  SaveChosenFile(kTitleShortcutFile, kFilterShortcutFile, "*.ssc", ".ssc", "The shortcuts",
                 [](const std::string& path) { return WriteShortcutTable(ShortcutTable(), path); });
}

void CEditAccelerators::LoadMenuConfig() {
  if (LoadChosenFile(kTitleMenuFile, kFilterMenuFile, "*.men", "The menu configuration file", LoadMenuConfigFile))
    SwitchPage(3);
}

void CEditAccelerators::SaveMenuConfig() {
  SaveChosenFile(kTitleMenuFile, kFilterMenuFile, "*.men", ".men", "The menu configuration", WriteHiddenMenuCommands);
}

void CEditAccelerators::FillMouseTree() {
  const HWND tree = Item(kTree);
  const Padder pad(tree);
  const auto group = [&](int nameId, const char* name, const int* functions, size_t count) {
    // Group rows carry the popup bit, so Allocate and Erase refuse them and RefreshTexts leaves
    // their text alone.
    const HTREEITEM g = Insert(tree, TVI_ROOT, ResString(nameId, name), kEditorPopupBit | 0xFFFF);
    for (size_t i = 0; i < count; ++i)
      (void)Insert(tree, g, pad(MouseFunctionName(functions[i]), CombinationsOf(functions[i])),
                   static_cast<uint32_t>(functions[i]));
    ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(g));
  };
  group(42113, "Mouse wheel", kWheelGroup, std::size(kWheelGroup));
  group(42114, "Middle mouse button", kButtonGroup, std::size(kButtonGroup));
}

int CEditAccelerators::CheckedCombination() const {
  const auto On = [this](int id) { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  const bool ctrl = On(kCtrlBox), shift = On(kShiftBox), alt = On(kAltBox);
  // The result is 0 to 7, a valid slot of the ten in either mouse table; with no box checked it is
  // 0, the plain wheel or button.
  return (shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
}

// To be called after every change to the mouse tables in the settings. It hands them to the view
// first, so the new function works at once, and then redraws the rows and the list of
// combinations.
void CEditAccelerators::MouseChanged() {
  ApplyMouseActionTables();
  RefreshTexts();
  OnSelection();
}

void CEditAccelerators::FillKeyboardTree() {
  const HWND tree = Item(kTree);
  // The rows come from the menu resource, not from the menu the user sees, so hidden commands are
  // listed too and can be shown again. Without the resource the tree stays empty.
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenu));
  if (menu == nullptr) return;
  const Padder pad(tree);
  const bool onlyWithKeys = ::SendMessage(Item(kOnlyWithShortcuts), BM_GETCHECK, 0, 0) == BST_CHECKED;
  // Each row gets its hidden mark as it goes in (a submenu once its rows are
  // in: hidden when it has rows and all of them are), so the opening needs
  // no second pass over the tree. Answers whether every row inserted here
  // is hidden, and whether there was any.
  struct Marks {
    // `any` is needed beside `allHidden`, which starts out true: without it a submenu without rows
    // would count as hidden.
    bool any = false;
    bool allHidden = true;
  };
  std::function<Marks(const ui::dlg::MenuResource&, HTREEITEM, int)> add = [&](const ui::dlg::MenuResource& items,
                                                                                HTREEITEM parent, int depth) {
    Marks marks;
    for (const auto& i : items) {
      // Skipped entries never reach the marks below, so a separator cannot keep a submenu from
      // counting as hidden.
      if (i.text.empty() || (i.flags & MF_SEPARATOR) != 0 || IsForeignSubmenu(i)) continue;
      bool hidden = false;
      if (i.popup) {
        // The submenu's row goes in before its contents, because the children need its handle as
        // their parent. Its mark follows once they are in.
        const HTREEITEM p = Insert(tree, parent, Label(i.text), kEditorPopupBit);
        // Rows go in at depths 0 to 3. A submenu at depth 3 still gets its own row, but nothing
        // below it; RebuildHiddenList keeps the marks of the commands left out here.
        if (depth < 3) {
          const Marks below = add(i.entries, p, depth + 1);
          hidden = below.any && below.allHidden;
          if (hidden) SetData(tree, p, kEditorPopupBit | kEditorHiddenBit);
        }
      } else if (IsCommandEditable(i.id) && (!onlyWithKeys || HasShortcut(i.id))) {
        hidden = !IsCommandVisible(i.id);
        (void)Insert(tree, parent, pad(Label(i.text), JoinedKeys(i.id)), i.id | (hidden ? kEditorHiddenBit : 0));
      } else {
        // A command that cannot be edited, or that the filter leaves out, has no say in whether
        // its submenu counts as hidden.
        continue;
      }
      marks.any = true;
      marks.allHidden = marks.allHidden && hidden;
    }
    return marks;
  };
  (void)add(*menu, TVI_ROOT, 0);
}

void CEditAccelerators::FillToggleTree() {
  const HWND tree = Item(kTree);
  const Padder pad(tree);
  const auto group = [&](int nameId, const char* name, std::initializer_list<int> options) {
    const HTREEITEM g = Insert(tree, TVI_ROOT, ResString(nameId, name), kEditorPopupBit | 0xFFFF);
    for (int o : options) {
      // Used without a null check: the options in the two calls below all have an entry in
      // kToggleKeys. One added to a group must be added there first.
      const ToggleKey* t = FindToggle(o);
      const int key = GetOptionValue(o);
      (void)Insert(tree, g, pad(ResString(t->nameId, t->name), key != 0 ? KeyName(key) : ""),
                   static_cast<uint32_t>(o));
    }
    ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(g));
  };
  group(42100, "Keys held down", {15, 16, 22, 78});
  group(42101, "Keys that switch a mode", {17, 18, 19, 20, 21, 25});
}

// Rewrites the key part of the rows in place instead of refilling the tree, so the selection, the
// open branches and the scroll position stay. The label is taken from the row's own text, and the
// keys come from the shortcut table, the mouse tables or the options, depending on the page.
void CEditAccelerators::RefreshTexts() {
  const HWND tree = Item(kTree);
  const Padder pad(tree);
  WalkRows(tree, [&](HTREEITEM i) {
    const uint32_t data = DataOf(tree, i);
    if ((data & kEditorPopupBit) != 0) return true;
    std::string label = TextOf(tree, i);
    // The label is what stands before the padding.
    if (const size_t gap = label.find("  "); gap != std::string::npos) label.resize(gap);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    const unsigned id = data & 0xFFFF;
    const std::string keys = page_ == 3    ? JoinedKeys(id)
                             : page_ == -2 ? CombinationsOf(static_cast<int>(id))
                             : (GetOptionValue(static_cast<int>(id)) != 0 ? KeyName(GetOptionValue(static_cast<int>(id))) : "");
    SetText(tree, i, pad(label, keys));
    return true;
  });
}

// Works out the marks again from IsCommandVisible, not from the bits in the rows, so
// RebuildHiddenList has to run before it. Submenus are settled after their contents: one is hidden
// when it has rows and all of them are.
void CEditAccelerators::MarkHidden() {
  const HWND tree = Item(kTree);
  std::function<bool(HTREEITEM)> mark = [&](HTREEITEM first) {
    bool allHidden = true, any = false;
    for (HTREEITEM i = first; i != nullptr; i = Next(tree, i, TVGN_NEXT)) {
      uint32_t data = DataOf(tree, i);
      bool hidden;
      if ((data & kEditorPopupBit) != 0) {
        hidden = mark(Next(tree, i, TVGN_CHILD));
      } else {
        hidden = !IsCommandVisible(data & 0xFFFF);
      }
      // Sets or clears the one bit and keeps the rest, so a mark left over from an earlier state
      // goes away too.
      data = hidden ? data | kEditorHiddenBit : data & ~kEditorHiddenBit;
      SetData(tree, i, data);
      allHidden = allHidden && hidden;
      any = true;
    }
    return any && allHidden;
  };
  (void)mark(Next(tree, nullptr, TVGN_ROOT));
}

// Shows the details of the selected row. The item data of the key list differs by page: packed
// modifiers and key for shortcuts, the slot number for mouse functions and the key code for toggle
// keys. Erase depends on the slot number, and on the shortcuts standing in table order.
void CEditAccelerators::OnSelection() {
  const HWND tree = Item(kTree);
  const HTREEITEM sel = Next(tree, nullptr, TVGN_CARET);
  ::SendMessage(Item(kKeys), LB_RESETCONTENT, 0, 0);
  const std::string menuOf = ResString(kTextMenuOf, "Menu: ");
  if (sel == nullptr) {
    ::SetDlgItemText(GetSafeHwnd(), kDescription, "");
    ::SetDlgItemText(GetSafeHwnd(), kPath, "");
    return;
  }
  const uint32_t data = DataOf(tree, sel);
  if ((data & kEditorPopupBit) != 0) {
    ::SetDlgItemText(GetSafeHwnd(), kDescription, "Popup");
    ::SetDlgItemText(GetSafeHwnd(), kPath, (menuOf + "Popup").c_str());
    return;
  }
  const unsigned id = data & 0xFFFF;
  if (page_ == 3) {
    // The prompt the status line shows, which for most commands is the
    // document's own rather than a string-table text.
    std::string prompt = CommandPromptText(id);
    // A prompt may hold a second part after a line feed; only the first one is shown.
    prompt = prompt.substr(0, prompt.find('\n'));
    std::string path;
    (void)GetMenuPathOfCommand(&path, id, false);
    ::SetDlgItemText(GetSafeHwnd(), kDescription, prompt.c_str());
    ::SetDlgItemText(GetSafeHwnd(), kPath, (menuOf + path).c_str());
    // The rows follow the order of the shortcut table, and Erase finds its entry by counting
    // matches in that same order. The list box must therefore stay unsorted.
    for (const ACCEL& a : ShortcutTable()) {
      if (a.cmd != id) continue;
      std::string text;
      AppendShortcutDescription(&text, a);
      const LRESULT row = ::SendMessage(Item(kKeys), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      ::SendMessage(Item(kKeys), LB_SETITEMDATA, static_cast<WPARAM>(row), (static_cast<LPARAM>(a.fVirt) << 16) | a.key);
    }
  } else if (page_ == -2) {
    const MouseFunction* f = FindMouseFunction(static_cast<int>(id));
    ::SetDlgItemText(GetSafeHwnd(), kDescription, f != nullptr ? ResString(f->descriptionId, "").c_str() : "");
    ::SetDlgItemText(GetSafeHwnd(), kPath, (menuOf + MouseFunctionName(static_cast<int>(id))).c_str());
    const int32_t* table = MouseTableOf(static_cast<int>(id));
    // The slot is stored with each row because the two numbers differ: for a function in slots 0
    // and 2, row 1 stands for slot 2.
    for (int c = 0; c < kMouseSlots; ++c) {
      if (table[c] != static_cast<int32_t>(id)) continue;
      const std::string text = CombinationText(c, static_cast<int>(id));
      const LRESULT row = ::SendMessage(Item(kKeys), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      ::SendMessage(Item(kKeys), LB_SETITEMDATA, static_cast<WPARAM>(row), c);
    }
  } else {
    const ToggleKey* t = FindToggle(static_cast<int>(id));
    ::SetDlgItemText(GetSafeHwnd(), kDescription, t != nullptr ? ResString(t->descriptionId, "").c_str() : "");
    ::SetDlgItemText(GetSafeHwnd(), kPath, (menuOf + (t != nullptr ? ResString(t->nameId, t->name) : "")).c_str());
    const int key = GetOptionValue(static_cast<int>(id));
    if (key != 0) {
      const LRESULT row = ::SendMessage(Item(kKeys), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(KeyName(key).c_str()));
      ::SendMessage(Item(kKeys), LB_SETITEMDATA, static_cast<WPARAM>(row), key);
    }
  }
  ::SendMessage(Item(kKeys), LB_SETCURSEL, 0, 0);
}

// To be called after every change to the shortcut table. The change takes effect and is written at
// once, not when the dialog is closed with OK. If the main window is no frame, only the installing
// is left out.
void CEditAccelerators::ShortcutsChanged() {
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) InstallShortcutTable(frame);
  (void)WriteShortcutTable(ShortcutTable());
  RefreshTexts();
  OnSelection();
}

void CEditAccelerators::Allocate() {
  const HWND tree = Item(kTree);
  const HTREEITEM sel = Next(tree, nullptr, TVGN_CARET);
  if (sel == nullptr) {
    (void)ShowMessageId(kMsgNoItem, MB_OK);
    return;
  }
  const uint32_t data = DataOf(tree, sel);
  if ((data & kEditorPopupBit) != 0) {
    (void)ShowMessageId(kMsgPopup, MB_OK);
    return;
  }
  const unsigned id = data & 0xFFFF;
  if (page_ == -2) {
    // A slot has one function, so whatever stood there is replaced without a question. On the row
    // of function 2 with only Ctrl checked, slot 2 of the wheel table becomes 2.
    MouseTableOf(static_cast<int>(id))[CheckedCombination()] = static_cast<int32_t>(id);
    MouseChanged();
    return;
  }
  const ACCEL wanted = FieldEntry(Item(kKeyField), true);
  // An empty key field is ignored without a message.
  if (wanted.key == 0) return;
  // Only the key code counts for a toggle key; modifiers held in the field are not stored.
  if (page_ == -1) {
    // A key moves: every toggle option that held it lets it go.
    for (int o : ToggleKeyOptions())
      if (GetOptionValue(o) == wanted.key) (void)SetOptionValue(o, 0);
    (void)SetOptionValue(static_cast<int>(id), wanted.key);
    RefreshTexts();
    OnSelection();
    return;
  }
  std::vector<ACCEL>& table = ShortcutTable();
  const auto holder = std::find_if(table.begin(), table.end(),
                                   [&](const ACCEL& a) { return a.key == wanted.key && a.fVirt == wanted.fVirt; });
  if (holder != table.end()) {
    // The command already has this combination, so nothing is written or reinstalled.
    if (holder->cmd == id) return;
    // A holder that counts as removed loses the combination without a question; for any other the
    // user is asked with its menu path.
    if (!IsCommandRemoved(holder->cmd)) {
      std::string path;
      (void)GetMenuPathOfCommand(&path, holder->cmd, false);
      char text[1024];
      std::snprintf(text, sizeof text,
                    ResString(kMsgInUse, "This key combination is already used for the menu:\n'%s'\nDo you want to "
                                         "replace the existing Shortcut?").c_str(),
                    path.c_str());
      CTwoReq ask(text, ResString(kTextReplace, "Replace"), ResString(kTextCancel, "Cancel"), 0);
      if (ask.DoModal() != IDOK) return;
    }
    // The existing entry is given to the new command instead of adding a second one, so the
    // combination does not stand in the table twice.
    holder->cmd = static_cast<WORD>(id);
  } else {
    // Adding does not touch the command's other entries, so a command can collect several
    // combinations.
    ACCEL added = wanted;
    added.cmd = static_cast<WORD>(id);
    table.push_back(added);
  }
  ShortcutsChanged();
}

void CEditAccelerators::Erase() {
  const HWND tree = Item(kTree);
  const HTREEITEM sel = Next(tree, nullptr, TVGN_CARET);
  const int row = static_cast<int>(::SendMessage(Item(kKeys), LB_GETCURSEL, 0, 0));
  // A toggle option has a single key, so that page needs no row selected in the key list; the
  // other two must know which of several is meant. The list box answers -1 when no row is
  // selected.
  if (sel == nullptr || ((page_ == 3 || page_ == -2) && row < 0)) {
    (void)ShowMessageId(kMsgNoItem, MB_OK);
    return;
  }
  const uint32_t data = DataOf(tree, sel);
  if ((data & kEditorPopupBit) != 0) {
    (void)ShowMessageId(kMsgPopup, MB_OK);
    return;
  }
  const unsigned id = data & 0xFFFF;
  if (page_ == -2) {
    // The plain wheel (and the plain button) always keeps a function.
    const int combination = static_cast<int>(::SendMessage(Item(kKeys), LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    // Slot 0 is refused, and so is the -1 that a failed read of the row gives.
    if (combination <= 0 || combination >= kMouseSlots) return;
    MouseTableOf(static_cast<int>(id))[combination] = 0;
    MouseChanged();
    return;
  }
  if (page_ == -1) {
    (void)SetOptionValue(static_cast<int>(id), 0);
    RefreshTexts();
    OnSelection();
    return;
  }
  std::vector<ACCEL>& table = ShortcutTable();
  int n = 0;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->cmd != id) continue;
    // For a command with two entries and row 1 selected, the first match compares 0 with 1 and is
    // passed over, the second compares 1 with 1 and goes. The loop must end there, since the erase
    // makes the iterator invalid.
    if (n++ == row) {
      table.erase(it);
      break;
    }
  }
  ShortcutsChanged();
}

void CEditAccelerators::Standard() {
  if (page_ == -2) {
    // A freshly made settings object carries the default tables. Only the two mouse tables are
    // copied from it; all other settings stay.
    const ProgramSettings defaults;
    ProgramSettings& s = Settings();
    std::copy(std::begin(defaults.MouseWheelActionTable), std::end(defaults.MouseWheelActionTable),
              s.MouseWheelActionTable);
    std::copy(std::begin(defaults.MouseButtonActionTable), std::end(defaults.MouseButtonActionTable),
              s.MouseButtonActionTable);
    MouseChanged();
    return;
  }
  if (page_ == -1) {
    SetStandardToggleKeys();
    RefreshTexts();
    OnSelection();
    return;
  }
  // Replaces the whole table, including entries for commands that are not selected or not shown in
  // the tree.
  ShortcutTable() = DefaultShortcutTable();
  ShortcutsChanged();
}

void CEditAccelerators::SetHidden(bool hide) {
  const HWND tree = Item(kTree);
  const HTREEITEM sel = Next(tree, nullptr, TVGN_CARET);
  if (sel == nullptr) return;
  // The ids of the commands whose rows were changed. A command can stand in several menus, and the
  // walk below uses the ids to give its other rows the same mark.
  std::vector<unsigned> changed;
  const auto set = [&](HTREEITEM i) {
    uint32_t data = DataOf(tree, i);
    const bool popup = (data & kEditorPopupBit) != 0;
    // Leaves before the id is noted, so the later walk does not touch the editor's other rows
    // either.
    if (!popup && (data & 0xFFFF) == kCmdShortcutEditor) return;  // the editor stays reachable
    data = hide ? data | kEditorHiddenBit : data & ~kEditorHiddenBit;
    SetData(tree, i, data);
    if (!popup) changed.push_back(data & 0xFFFF);
  };
  set(sel);
  if ((DataOf(tree, sel) & kEditorPopupBit) != 0) WalkBelow(tree, sel, set);
  // Every entry of a changed command follows.
  WalkRows(tree, [&](HTREEITEM i) {
    const uint32_t data = DataOf(tree, i);
    if ((data & kEditorPopupBit) == 0 && std::find(changed.begin(), changed.end(), data & 0xFFFF) != changed.end())
      SetData(tree, i, hide ? data | kEditorHiddenBit : data & ~kEditorHiddenBit);
    return true;
  });
  // The order matters: the list is gathered from the bits just set, and MarkHidden then works out
  // the submenus afresh. A submenu hidden as a whole loses its mark again when the editor's own
  // command is in it, since that one stayed visible.
  RebuildHiddenList();
  MarkHidden();
}

// Changes only the marks in the tree. The global list follows when RebuildHiddenList next runs,
// from SetHidden or from OnOK on the keyboard page.
void CEditAccelerators::ShowAll() {
  const HWND tree = Item(kTree);
  WalkRows(tree, [&](HTREEITEM i) {
    SetData(tree, i, DataOf(tree, i) & ~kEditorHiddenBit);
    return true;
  });
  ::InvalidateRect(tree, nullptr, TRUE);
}

// Replaces the global list of hidden commands by what the rows say. It needs the keyboard page's
// tree: on the other pages the ids are options or mouse functions and would be taken for commands.
void CEditAccelerators::RebuildHiddenList() {
  const HWND tree = Item(kTree);
  std::vector<uint32_t> hidden, listed;
  WalkRows(tree, [&](HTREEITEM i) {
    const uint32_t data = DataOf(tree, i);
    const uint32_t id = data & 0xFFFF;
    // Submenus have no command of their own to hide, and id 0 is none.
    if ((data & kEditorPopupBit) != 0 || id == 0) return true;
    listed.push_back(id);
    if ((data & kEditorHiddenBit) != 0 && std::find(hidden.begin(), hidden.end(), id) == hidden.end())
      hidden.push_back(id);
    return true;
  });
  // A command the tree does not show (left out by "only items with
  // shortcuts", or deeper than the tree goes) had no say here: it keeps
  // the mark it had, or the filter would quietly show it again.
  for (const uint32_t id : HiddenMenuCommands())
    if (std::find(listed.begin(), listed.end(), id) == listed.end() &&
        std::find(hidden.begin(), hidden.end(), id) == hidden.end())
      hidden.push_back(id);
  HiddenMenuCommands() = std::move(hidden);
}

void CEditAccelerators::Search() {
  const HWND tree = Item(kTree);
  std::string wanted = GetDlgItemString(GetSafeHwnd(), kSearchText);
  if (wanted.empty()) return;
  // The characters pass through unsigned char because tolower is not defined for negative values,
  // which letters beyond ASCII can have.
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
  const HTREEITEM current = Next(tree, nullptr, TVGN_CARET);
  // The same text with the last hit still selected means going on from there; a new text or
  // another selection starts again at the top.
  const bool again = wanted == lastSearch_ && current != nullptr && current == lastFound_;
  bool passed = !again;
  HTREEITEM found = nullptr;
  WalkRows(tree, [&](HTREEITEM i) {
    if (!passed) {
      // Rows up to and including the selected one are passed over. With rows A, B, C and B
      // selected, B only sets the flag and C is the first to be compared.
      passed = i == current;
      return true;
    }
    // The text includes the keys after the label, so a search for "ctrl" finds rows by their
    // shortcut as well.
    std::string text = TextOf(tree, i);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text.find(wanted) == std::string::npos) return true;
    found = i;
    return false;
  });
  lastSearch_ = wanted;
  // The selection stays on the last hit, so repeating the same search finds nothing more until the
  // text or the selection changes.
  if (found == nullptr) return;  // no wrap-around
  lastFound_ = found;
  ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
  OnSelection();
}

void CEditAccelerators::FindKey() {
  const HWND tree = Item(kTree);
  // A result of 0 means that no command has the combination, and the selection stays. It also
  // stays when the command has no row, for instance because the filter left it out. With several
  // rows for one command, the first is selected.
  const unsigned command = FindCommandForShortcut(FieldEntry(Item(kKeyField), false));
  if (command == 0) return;
  WalkRows(tree, [&](HTREEITEM i) {
    const uint32_t data = DataOf(tree, i);
    if ((data & kEditorPopupBit) != 0 || (data & 0xFFFF) != command) return true;
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(i));
    return false;
  });
  OnSelection();
}

BOOL CEditAccelerators::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case kKeyboardPage: SwitchPage(3); return TRUE;
    case kTogglePage: SwitchPage(-1); return TRUE;
    case kMousePage: SwitchPage(-2); return TRUE;
    case kOptionsPage: SwitchPage(-3); return TRUE;
    case kAllocate: Allocate(); return TRUE;
    case kErase: Erase(); return TRUE;
    case kStandard: Standard(); return TRUE;
    case kShow: SetHidden(false); return TRUE;
    case kHide: SetHidden(true); return TRUE;
    case kShowAll: ShowAll(); return TRUE;
    case kSearch: Search(); return TRUE;
    case kFindKey: FindKey(); return TRUE;
    case kExpandAll: {
      // The button does not change its check by itself (BS_CHECKBOX, not the automatic kind), so
      // the state read here is the one before the click, and the new one is set below along with
      // the caption.
      const bool collapse = ::SendMessage(Item(kExpandAll), BM_GETCHECK, 0, 0) == BST_CHECKED;
      ExpandAll(collapse ? TVE_COLLAPSE : TVE_EXPAND);
      ::SendMessage(Item(kExpandAll), BM_SETCHECK, collapse ? BST_UNCHECKED : BST_CHECKED, 0);
      ::SetWindowText(Item(kExpandAll), collapse ? "+" : "-");
      return TRUE;
    }
    case kCollapseAll: ExpandAll(TVE_COLLAPSE); return TRUE;
    case kToggleAll: ExpandAll(TVE_TOGGLE); return TRUE;
    case kOnlyWithShortcuts:
      // The filter is applied while the rows go in, so a change needs a full refill.
      if (page_ == 3) SwitchPage(3);
      return TRUE;
    case kLoadShortcuts: LoadShortcuts(); return TRUE;
    case kSaveShortcuts: SaveShortcuts(); return TRUE;
    case kLoadMenu: LoadMenuConfig(); return TRUE;
    case kSaveMenu: SaveMenuConfig(); return TRUE;
    case kShortcutList: (void)OpenAccelListDialog(); return TRUE;
    default: break;
  }
  if (id >= kCmdShortcutListBlanks && id <= kCmdShortcutListDialog) {
    if (!RunShortcutListCommand(static_cast<unsigned>(id)))
      (void)ShowMessageText("The list of shortcuts could not be written.", MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  if (id >= kFirstOption && id < kFirstOption + 5) {
    // The option is stored with the click, not on OK; the box's position in the table gives the
    // option number.
    const bool on = ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    (void)SetOptionValue(kOptionBoxTexts[id - kFirstOption].option, on ? 1 : 0);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Answers the colour messages of the controls. The return value is the brush Windows paints the
// background with after this call, so it must be one that lives on, not a local one.
LRESULT CEditAccelerators::OnCtlColor(HDC dc, HWND control) const {
  if (control != nullptr && control != GetSafeHwnd() && ::GetDlgCtrlID(control) == kControl1007) {
    ::SetBkColor(dc, GetDialogColours().background);
    return reinterpret_cast<LRESULT>(GetDialogColours().captionBrush);
  }
  static constexpr int kLabels[] = {kLabel865, kLabel872, kPath};
  return reinterpret_cast<LRESULT>(PlainControlColours(dc, GetSafeHwnd(), control, kLabels));
}

LRESULT CEditAccelerators::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // List boxes keep the class library's colours.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && msg != WM_CTLCOLORLISTBOX)
    return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
  if (msg == WM_NOTIFY && lParam != 0) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // A changed selection is handled here and still goes on to the base class. The custom-draw
    // answer has to be returned at once, because it tells the tree which draw messages to send
    // next.
    if (hdr->idFrom == static_cast<UINT_PTR>(kTree) && hdr->code == TVN_SELCHANGED) OnSelection();
    if (hdr->idFrom == static_cast<UINT_PTR>(kTree) && hdr->code == NM_CUSTOMDRAW)
      return CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(hdr));
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CEditAccelerators::CustomDraw(NMTVCUSTOMDRAW* draw) const {
  // Only the keyboard page marks hidden rows.
  if (page_ != 3) return CDRF_DODEFAULT;
  // Without this answer to the first stage the tree would not ask about single rows, and the
  // second test would never be met.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && (static_cast<uint32_t>(draw->nmcd.lItemlParam) & kEditorHiddenBit) != 0)
    draw->clrText = kHiddenEntryColour;
  return CDRF_DODEFAULT;
}

BOOL CEditAccelerators::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->hwnd != nullptr) {
    // The key field comes before the base class, whose dialog handling would otherwise use up keys
    // such as Tab, Enter and Escape.
    if (msg->hwnd == Item(kKeyField) && KeyFieldKey(*msg)) return TRUE;
    // Enter in the search text searches instead of closing the dialog.
    if (msg->hwnd == Item(kSearchText) && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      Search();
      return TRUE;
    }
  }
  return CBeautyDialog::PreTranslateMessage(msg);
}

// Enters a key into the hot-key field by hand where the field itself would not take it. True means
// the message is used up; false leaves it to the field.
bool CEditAccelerators::KeyFieldKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  const auto vk = static_cast<UINT>(msg.wParam);
  // Packs the key into the low byte and the modifiers into the high byte, the layout FieldEntry
  // takes apart again: Ctrl and Tab give 0x0209.
  const auto put = [&](UINT key, BYTE mods) {
    ::SendMessage(msg.hwnd, HKM_SETHOTKEY, static_cast<WPARAM>((key & 0xFF) | (static_cast<UINT>(mods) << 8)), 0);
  };
  const BYTE shiftCtrl = static_cast<BYTE>((::GetKeyState(VK_SHIFT) < 0 ? HOTKEYF_SHIFT : 0) |
                                           (::GetKeyState(VK_CONTROL) < 0 ? HOTKEYF_CONTROL : 0));
  if (msg.message == WM_SYSKEYDOWN) {
    // Alt is held: a key of the right-hand block carries the extended bit.
    const bool extended = (static_cast<uint32_t>(msg.lParam) & 0x01000000u) != 0;
    const BYTE mods = static_cast<BYTE>(shiftCtrl | (extended ? HOTKEYF_ALT | HOTKEYF_EXT : HOTKEYF_ALT));
    // Alt alone is not entered. It is still used up below, as is every key pressed with Alt, so
    // Alt+F4 lands in the field instead of closing the dialog.
    if (vk != VK_MENU) put(vk, mods);
    return true;
  }
  switch (vk) {
    // Keys a hot-key field would take as moving on, confirming or erasing.
    case VK_BACK: case VK_TAB: case VK_RETURN: case VK_DELETE: case VK_DIVIDE: case VK_F1:
      // Alt is asked for here as well, since with Ctrl also held the key arrives as a plain key
      // message.
      put(vk, static_cast<BYTE>(shiftCtrl | (::GetKeyState(VK_MENU) < 0 ? HOTKEYF_ALT : 0)));
      return true;
    case VK_ESCAPE: case VK_SPACE:
      // Escape and Space empty the field; Escape therefore does not close the dialog while the
      // field has the focus.
      put(0, 0);
      return true;
    case VK_CONTROL:
      // A toggle key may be Control alone, the right one told apart.
      if (page_ != -1) return false;
      // The message reports either Control key as VK_CONTROL, so the state of the right one is
      // asked for separately.
      put(::GetKeyState(VK_RCONTROL) < 0 ? VK_RCONTROL : VK_CONTROL, 0);
      return true;
    default:
      return false;
  }
}

void CEditAccelerators::OnOK() {
  // Only the keyboard page's rows stand for commands. From another page the global list is left as
  // SetHidden last stored it.
  if (page_ == 3) RebuildHiddenList();
  // Wherever the editor was opened from, the menus show the change at once.
  ReloadProjectMenus();
  EndDialog(IDOK);
}

// Copies the mouse functions from the settings into the tables the view works with. It has to run
// again after each change to the settings, as MouseChanged does.
void ApplyMouseActionTables() {
  const ProgramSettings& s = Settings();
  int* wheel = WheelActionTable();
  int* button = MiddleButtonTable();
  // The view knows the eight combinations of Shift, Ctrl and Alt.
  for (int c = 0; c < 8; ++c) {
    // Slots 8 and 9, the AltGr ones, stay in the settings and are not handed over.
    wheel[c] = s.MouseWheelActionTable[c];
    button[c] = s.MouseButtonActionTable[c];
  }
}

int ShowShortcutEditor(ShortcutPage) {
  // A copy, not a reference, since the editor changes the list while it is open.
  const std::vector<uint32_t> keptHidden = HiddenMenuCommands();
  // The table starts from the defaults, and the stored shortcuts are loaded after that. The result
  // of the load is not looked at, so a failed load does not keep the editor from opening.
  ShortcutTable() = DefaultShortcutTable();
  (void)LoadShortcutTable();
  CEditAccelerators dialog(AfxGetMainWnd());
  const INT_PTR result = dialog.DoModal();
  // Leaving without OK puts back the hidden commands only. Shortcuts, toggle keys, mouse functions
  // and options were applied as they were changed and stay.
  if (result != IDOK) HiddenMenuCommands() = keptHidden;
  return static_cast<int>(result);
}

}  // namespace rx
