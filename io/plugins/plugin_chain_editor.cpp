/*
 * Builds the plug-in chain editor's dialog in code and runs it either modally or as a modeless
 * window, of which a chain has one at most. Both kinds share one dialog procedure, which receives
 * a Start record with WM_INITDIALOG, keeps it in the window's user data and turns button presses
 * into operations on the chain's rows. An edit goes straight into the owner's table; then the
 * active list is filled again and the owner's callback runs, so closing the editor has no edit to
 * store or undo. The map of open editors, the window opened last and the choice of installed list
 * are shared by all editors.
 */
#include "io/plugins/plugin_chain_editor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/failure.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "io/plugins/plugin_chain_clipboard.h"
#include "io/plugins/plugin_chain_file.h"
#include "io/plugins/plugin_chain_presets.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_host_start.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr const char* kChainFilter = "Plug-in chains (*.plg)|*.plg||";

// The state of one editor. `rows` and `table` lead to the same chain: edits go through `rows`,
// while `table` also serves the chain files and is the key of the open editors and of the
// remembered preset index. `offline` belongs to the caller and is null for a real-time slot.
struct Editor {
  PluginChainRows rows;
  std::string place;
  std::function<void()> changed;
  HWND hwnd = nullptr;
  PluginSlotTable** table = nullptr;
  std::string presetFolder;
  std::string outsidePath;  // the last chain file saved or loaded elsewhere
  PluginChainOffline* offline = nullptr;
  // Decides how the window closes (DestroyWindow or EndDialog) and whether WM_DESTROY frees the
  // record; a modal editor's record lives on its caller's stack.
  bool modeless = false;
};

// The editor opened or brought to the front last, modal or modeless.
HWND g_open = nullptr;

// What the installed list shows, VST plug-ins or DirectX ones: the same in
// every editor, as the user last switched it.
bool g_vstListShown = true;

// The open real-time editors, one per chain: the owner's table field each
// one edits.
std::map<PluginSlotTable**, HWND>& OpenEditors() {
  // The key is the address of the owner's field, not the table it points to, so an editor is still
  // found after the field has been given another table.
  static auto* open = new std::map<PluginSlotTable**, HWND>;
  return *open;
}

// The help topic of the editor: the dialogs' help base plus its template.
constexpr DWORD_PTR kDialogHelpBase = 0x20000;
// The topic asked for is 0x20000 + 280 = 131352.
constexpr DWORD_PTR kChainEditorTemplate = 280;

void AskForHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(kDialogHelpBase + kChainEditorTemplate, HELP_CONTEXT);
}

// Positions and sizes are in dialog units, and the order in which the items are added is the tab
// order. Controls of the other kind of editor are left out altogether, so code shared by both
// kinds, such as FillActive with the mono box, may address a control that is not there.
dlgt::DialogTemplate Layout(const std::string& caption, bool offline) {
  dlgt::DialogTemplate t = dlgt::Frame(caption.c_str(), 356, 218);
  // Over the middle of the screen, where the user looks after choosing
  // the command, not at its corner.
  t.style |= DS_CENTER;
  dlgt::Static(t, 865, "Active plug-ins", 7, 7, 90);
  // Neither list has LBS_SORT: a line's number is used as the row of the chain or the number of
  // the effect, so the lines must stay in the order they were added.
  ui::dlg::DialogItem active{"ListBox", kChainEditorActiveList, "", 7, 18, 150, 140,
                             WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0};
  t.items.push_back(active);
  dlgt::Static(t, 867, "Installed plug-ins", 199, 7, 80);
  ui::dlg::DialogItem installed{"ListBox", kChainEditorInstalledList, "", 199, 18, 150, 140,
                                WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0};
  t.items.push_back(installed);
  dlgt::Push(t, kChainEditorInsert, "<< Insert", 160, 18, 36);
  dlgt::Push(t, kChainEditorDelete, "Delete", 160, 36, 36);
  dlgt::Push(t, kChainEditorMute, "&Mute", 160, 54, 36);
  dlgt::Push(t, kChainEditorEdit, "Edit", 160, 72, 36);
  dlgt::Push(t, kChainEditorUp, "Up", 160, 100, 36);
  dlgt::Push(t, kChainEditorDown, "Down", 160, 118, 36);
  dlgt::Push(t, kChainEditorSolo, "&Solo", 160, 136, 36);
  // After the lists in the tab order, so that the editor still opens with
  // the keyboard in its lists. Copy and Paste act on the chain the active
  // list's selection lies in; the two switches choose the installed list.
  dlgt::Push(t, kChainEditorCopy, "Copy", 99, 4, 28, 12);
  dlgt::Push(t, kChainEditorPaste, "Paste", 129, 4, 28, 12);
  dlgt::Radio(t, kChainEditorShowDirectX, "DirectX", 282, 6, 38, true);
  dlgt::Radio(t, kChainEditorShowVst, "VST", 322, 6, 27, false);
  dlgt::Push(t, kChainEditorLoad, "Load...", 7, 164, 50);
  dlgt::Push(t, kChainEditorSave, "Save...", 61, 164, 50);
  // Test stands in the same place in both kinds of editor; a real-time
  // one leaves Preview's place empty.
  dlgt::Push(t, kChainEditorTest, "&Test", 169, 164, 50);
  if (offline) {
    dlgt::Push(t, kChainEditorPreview, "Preview", 115, 164, 50);
    dlgt::Check(t, kChainEditorCreateCopy, "Create Copy", 244, 184, 54);
    dlgt::Check(t, kChainEditorCrossfade, "Crossfade", 244, 194, 54);
    dlgt::Push(t, kChainEditorOptions, "Options...", 300, 182, 48);
  } else {
    // A real-time slot only: destructive processing renders the range as
    // its source is.
    dlgt::Check(t, kChainEditorForceMono, "Force Mono Processing", 244, 184, 100);
  }
  dlgt::OkCancel(t, 164);
  dlgt::Static(t, 0xffff, "Presets", 7, 184, 30);
  dlgt::Combo(t, kChainEditorPresets, 40, 182, 150, false, 100);
  dlgt::Push(t, kChainEditorDeletePreset, "Delete", 194, 182, 40);
  dlgt::Push(t, kChainEditorHelp, "&Help", 298, 200, 50);
  return t;
}

// The list is built from the program's plug-in folders on first use. The result of Build is
// dropped here; a list without effects shows up as the hint lines of FillInstalled.
VstPluginList& List() {
  VstPluginList& list = GetVstPluginList();
  if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  return list;
}

// A group of 25 or more characters is cut to its first 12 and last 5: "Dynamics and Mastering
// Tools" (28) becomes "Dynamics and...Tools", while one of 24 stays whole. The text is for display
// only, since an effect is found by its line number. The blank in place of "!" holds the mark's
// column.
std::string InstalledLine(const VstPluginListEntry& e) {
  const std::string mark = (e.flags & kVstPluginSpecial) ? "!" : " ";
  if (e.group.empty()) return mark + e.name;
  if (e.group.size() >= 25) {
    return mark + e.group.substr(0, 12) + "..." + e.group.substr(e.group.size() - 5) + " / " + e.name;
  }
  return mark + e.group + " / " + e.name;
}

// The selected line, or LB_ERR (-1) when there is none. Handlers pass the -1 on, so whatever takes
// a row has to accept it.
int Selected(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0)); }

void FillActive(Editor* ed, int select) {
  const HWND dlg = ed->hwnd;
  (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_RESETCONTENT, 0, 0);
  // Read from the chain afresh each time, so the line numbers on show match the rows that the next
  // command will work on.
  const std::vector<PluginChainRow> rows = ed->rows.Rows();
  for (const PluginChainRow& r : rows) {
    // The off state the list's image would show, in words.
    const std::string text = r.image == 0 ? "(off) " + r.text : r.text;
    (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // A row that is no longer there clears the selection: with 3 rows left, 3 becomes -1, which
  // LB_SETCURSEL takes as "none".
  if (select >= static_cast<int>(rows.size())) select = -1;
  (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
  (void)CheckDlgButton(dlg, kChainEditorForceMono, ed->rows.IsMono() ? BST_CHECKED : BST_UNCHECKED);
}

void FillInstalled(HWND dlg) {
  (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_RESETCONTENT, 0, 0);
  (void)CheckDlgButton(dlg, kChainEditorShowDirectX, g_vstListShown ? BST_UNCHECKED : BST_CHECKED);
  (void)CheckDlgButton(dlg, kChainEditorShowVst, g_vstListShown ? BST_CHECKED : BST_UNCHECKED);
  // The DirectX list shows the registry's plug-ins after its "No effect"
  // entry: this system registers none, so it stays empty.
  if (!g_vstListShown) return;
  const VstPluginList& list = List();
  const int count = list.EffectCount(1);
  for (int n = 0; n < count; ++n) {
    const VstPluginListEntry* e = list.EffectEntry(n);
    // An effect without an entry still gets an empty line; skipping it would shift the lines after
    // it, and Insert would make the wrong plug-in.
    const std::string line = e != nullptr ? InstalledLine(*e) : std::string();
    (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // The hints are ordinary lines that the user can select, which is one reason why Insert checks
  // for an effect entry first.
  if (count == 0) {
    for (const char* line : {"No VST plug-ins have been found, please select the",
                             "correct VST-Plug-in path in the system dialog."}) {
      (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    return;
  }
  (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_SETCURSEL, 0, 0);
}

// Ends every edit: the list is filled again first, then the owner is told. `select` is the row to
// show afterwards, -1 for none. Most handlers call this whatever the operation did with its row,
// so the callback must not take it for granted that the chain differs.
void Changed(Editor* ed, int select) {
  FillActive(ed, select);
  if (ed->changed) ed->changed();
}

void Insert(Editor* ed) {
  if (!g_vstListShown) return;  // a DirectX line: none can be made here
  const int n = Selected(ed->hwnd, kChainEditorInstalledList);
  const VstPluginList& list = List();
  if (n < 0 || list.EffectEntry(n) == nullptr) return;
  // Made before the chain is touched, so a plug-in that cannot be made leaves the chain and its
  // list as they were.
  VSTPlugin* p = CreateVstEffect(list, n, 0);
  if (p == nullptr) return;  // the creation told the user
  // The row selected in the active list tells where the plug-in goes, and the answer is the row to
  // select next. The pointer is handed over: nothing here keeps or frees it afterwards.
  Changed(ed, ed->rows.Insert(p, Selected(ed->hwnd, kChainEditorActiveList)));
}

// Every open editor's Paste follows the clipboard.
void UpdatePasteButtons() {
  const BOOL enable = IsPluginChainClipboardEmpty() ? FALSE : TRUE;
  for (const auto& [chain, editor] : OpenEditors()) (void)EnableWindow(GetDlgItem(editor, kChainEditorPaste), enable);
  // A modal editor is not in the map, so it is reached through g_open; for a modeless one this
  // only repeats the same state.
  if (g_open != nullptr) (void)EnableWindow(GetDlgItem(g_open, kChainEditorPaste), enable);
}

void Paste(Editor* ed, int row) {
  if (IsPluginChainClipboardEmpty()) return;
  // A copy of the clipboard: pasting into the chain copied from reads it
  // while it changes.
  const std::vector<std::string> chunks = PluginChainClipboard();
  // A negative answer ends the paste without a refill and without telling the owner.
  if (ed->rows.PasteGroup(row, chunks) < 0) return;
  Changed(ed, row);
}

// ---- presets -------------------------------------------------------------------------

int PresetSelection(HWND dlg) { return static_cast<int>(SendDlgItemMessage(dlg, kChainEditorPresets, CB_GETCURSEL, 0, 0)); }

// Empty for a negative index or one the combo box does not know, so callers can pass on a missing
// selection unchecked.
std::string PresetEntry(HWND dlg, int index) {
  char text[512] = {};
  if (index < 0 || SendDlgItemMessage(dlg, kChainEditorPresets, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(text)) < 0) {
    return std::string();
  }
  return text;
}

// Compares letter case too, unlike CB_FINDSTRINGEXACT: "Vocal" and "vocal" are two entries here.
int FindPreset(HWND dlg, const std::string& title) {
  const auto count = static_cast<int>(SendDlgItemMessage(dlg, kChainEditorPresets, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (PresetEntry(dlg, i) == title) return i;
  }
  return -1;
}

// A title already listed gives its present index, so saving over a preset does not list it twice.
int AddPreset(HWND dlg, const std::string& title) {
  const int at = FindPreset(dlg, title);
  if (at >= 0) return at;
  return static_cast<int>(
      SendDlgItemMessage(dlg, kChainEditorPresets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str())));
}

// Shows an entry and remembers its index for the chain, but loads nothing: CB_SETCURSEL sends no
// CBN_SELCHANGE, so ChoosePreset does not run.
void SelectPreset(Editor* ed, int index, bool deletable) {
  (void)SendDlgItemMessage(ed->hwnd, kChainEditorPresets, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PluginChainPresetIndex(ed->table) = index;
  (void)EnableWindow(GetDlgItem(ed->hwnd, kChainEditorDeletePreset), deletable ? TRUE : FALSE);
}

void FillPresets(Editor* ed) {
  ed->presetFolder = PluginChainPresetFolder();
  (void)SendDlgItemMessage(ed->hwnd, kChainEditorPresets, CB_RESETCONTENT, 0, 0);
  const std::vector<std::string> entries = PluginChainPresetEntries(ed->presetFolder);
  for (const std::string& e : entries) (void)AddPreset(ed->hwnd, e);
  // A reference to the index remembered for this chain, so the clamped value is stored as well. It
  // may come from an earlier editor, and the folder can hold fewer presets by now.
  int& index = PluginChainPresetIndex(ed->table);
  index = ClampPluginChainPresetIndex(index, static_cast<int>(entries.size()));
  SelectPreset(ed, index, index != 0);
}

// A chain file chosen in Save or Load: one of the preset folder is its
// entry, one elsewhere the outside entry.
void TakeChosenFile(Editor* ed, const std::string& path, bool saving) {
  if (IsInPresetFolder(path, ed->presetFolder)) {
    const std::string title = PresetTitleOf(path);
    // Saving adds a new title, while loading only looks for it: a file that came into the folder
    // after the list was filled is still loaded, but the selection stays where it was.
    const int at = saving ? AddPreset(ed->hwnd, title) : FindPreset(ed->hwnd, title);
    if (at >= 0) SelectPreset(ed, at, true);
    return;
  }
  SelectPreset(ed, AddPreset(ed->hwnd, kChainPresetOutside), false);
  // Replaces the index that SelectPreset has just stored. The outside path is known to this editor
  // alone, so a later editor of the chain could not load that entry.
  PluginChainPresetIndex(ed->table) = 0;
  ed->outsidePath = path;
}

// Returns an empty path when the user cancels, which Save and Load take as "do nothing".
std::string ChooseChainFile(Editor* ed, bool save) {
  CFileDialog dialog(save ? FALSE : TRUE, "plg", "*.plg",
                     OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST), kChainPresetFilter);
  dialog.m_ofn.title = kChainPresetDialogTitle;
  dialog.m_ofn.initialDir = ed->presetFolder;
  dialog.m_ofn.hwndOwner = ed->hwnd;
  if (dialog.DoModal() != IDOK) return std::string();
  std::string path(dialog.GetPathName());
  // A path ending in "vocals" becomes "vocals.plg"; one ending in "vocals.v2" has an extension
  // already and stays as it is.
  if (std::filesystem::path(path).extension().empty()) path += ".plg";
  return path;
}

void ReadChain(Editor* ed, const std::string& path) {
  std::string error;
  int missing = 0;
  if (ReadPluginChainFile(path, ed->table, ed->rows.HasPostChain(), &error, &missing) < 0) {
    (void)ShowMessageText(error.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  // The row numbers of the old chain mean nothing in the one just read, so no row is selected.
  Changed(ed, -1);
}

void Save(Editor* ed) {
  const std::string path = ChooseChainFile(ed, true);
  if (path.empty()) return;
  TakeChosenFile(ed, path, true);
  std::string error;
  // Writing leaves the chain as it is, so the owner is not told of a change.
  if (!WritePluginChainFile(path, *ed->table, &error)) (void)ShowMessageText(error.c_str(), MB_OK | MB_ICONERROR);
}

void Load(Editor* ed) {
  const std::string path = ChooseChainFile(ed, false);
  if (path.empty()) return;
  TakeChosenFile(ed, path, false);
  // TakeChosenFile only moves the selection in the combo box, so the file has to be read here.
  ReadChain(ed, path);
}

// Loads the chain of the entry the user chose, replacing the present one. The first entry and the
// blank one load nothing, and the outside entry loads the file this editor last saved or loaded
// elsewhere, if there is one.
void ChoosePreset(Editor* ed) {
  const int index = PresetSelection(ed->hwnd);
  if (index < 0) return;
  PluginChainPresetIndex(ed->table) = index;
  const std::string entry = PresetEntry(ed->hwnd, index);
  // Returns before the Delete button is touched, so the button keeps the state of the entry chosen
  // before.
  if (entry == " ") return;
  if (index == 0) {
    // The set-up before the first choice: this system keeps no filters
    // beside the plug-ins, so there is nothing to bring back.
    (void)EnableWindow(GetDlgItem(ed->hwnd, kChainEditorDeletePreset), FALSE);
    return;
  }
  if (entry == kChainPresetOutside) {
    SelectPreset(ed, index, false);
    PluginChainPresetIndex(ed->table) = 0;
    if (!ed->outsidePath.empty()) ReadChain(ed, ed->outsidePath);
    return;
  }
  (void)EnableWindow(GetDlgItem(ed->hwnd, kChainEditorDeletePreset), TRUE);
  // Joined as plain text, so presetFolder must end with its separator.
  ReadChain(ed, ed->presetFolder + entry + ".plg");
}

void DeletePreset(Editor* ed) {
  const int index = PresetSelection(ed->hwnd);
  const std::string entry = PresetEntry(ed->hwnd, index);
  // None of these entries stands for a file in the preset folder, so there is nothing to remove
  // for them.
  if (index <= 0 || entry.empty() || entry == " " || entry == kChainPresetOutside) return;
  if (ShowMessageText(kChainPresetDeleteQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  std::error_code ec;
  std::filesystem::remove(ed->presetFolder + entry + ".plg", ec);  // a file already gone still loses its entry
  (void)SendDlgItemMessage(ed->hwnd, kChainEditorPresets, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  const auto count = static_cast<int>(SendDlgItemMessage(ed->hwnd, kChainEditorPresets, CB_GETCOUNT, 0, 0));
  if (count == 0) {
    (void)EnableWindow(GetDlgItem(ed->hwnd, kChainEditorDeletePreset), FALSE);
    return;
  }
  (void)SendDlgItemMessage(ed->hwnd, kChainEditorPresets, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
  // The entry before the deleted one is chosen as if by the user, so its chain is loaded too:
  // deleting entry 3 selects entry 2 and replaces the present chain with that preset. The index
  // cannot go below 0, because entry 0 was turned away above.
  ChoosePreset(ed);
}

// What the dialog gets as its creation parameter. `editor` is what the procedure uses in both
// kinds; `owned` is filled for a modeless editor only, so that deleting this record frees the
// editor with it.
struct Start {
  PluginSlotTable** table;
  Editor* editor;
  std::unique_ptr<Editor> owned;  // a real-time editor's own, gone with its window
};

INT_PTR EditorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* start = reinterpret_cast<Start*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
  if (msg == WM_INITDIALOG) {
    start = reinterpret_cast<Start*>(lParam);
    (void)SetWindowLongPtr(dlg, GWLP_USERDATA, lParam);
    // Must come before the fill calls below, which reach their controls through this handle.
    start->editor->hwnd = dlg;
    g_open = dlg;
    FillInstalled(dlg);
    FillActive(start->editor, -1);
    FillPresets(start->editor);
    (void)EnableWindow(GetDlgItem(dlg, kChainEditorPaste), IsPluginChainClipboardEmpty() ? FALSE : TRUE);
    // A hidden box keeps its check mark, so OK reads back the same value that was put in here.
    if (const PluginChainOffline* o = start->editor->offline) {
      (void)CheckDlgButton(dlg, kChainEditorCreateCopy, o->createCopy ? BST_CHECKED : BST_UNCHECKED);
      (void)CheckDlgButton(dlg, kChainEditorCrossfade, o->crossfade ? BST_CHECKED : BST_UNCHECKED);
      if (!o->offerCopy) (void)ShowWindow(GetDlgItem(dlg, kChainEditorCreateCopy), SW_HIDE);
      (void)ShowWindow(GetDlgItem(dlg, kChainEditorCrossfade), SW_HIDE);
      if (!o->options) (void)ShowWindow(GetDlgItem(dlg, kChainEditorOptions), SW_HIDE);
    }
    return TRUE;
  }
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG has stored the record, and
  // others after WM_DESTROY has taken it away; they are left to the default handling.
  if (start == nullptr) return FALSE;
  Editor* ed = start->editor;
  if (msg == WM_DESTROY) {
    // Another editor may have been opened since; its handle must stay.
    if (g_open == dlg) g_open = nullptr;
    if (ed->modeless) {
      auto& open = OpenEditors();
      const auto it = open.find(ed->table);
      if (it != open.end() && it->second == dlg) open.erase(it);
      (void)SetWindowLongPtr(dlg, GWLP_USERDATA, 0);
      // The user data is cleared before this, because WM_NCDESTROY still follows and must not find
      // the freed record. `ed` is gone from here on.
      delete start;  // with its editor
    }
    return FALSE;
  }
  if (msg == WM_COMMANDHELP) {
    // The application's Help while the editor has the focus: its topic.
    AskForHelp();
    // The procedure's own return value only says that the message was handled; the answer for the
    // sender travels in the message result.
    SetDlgMsgResult(dlg, TRUE);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Read before any handler runs, since a refill of the list moves the selection.
  const int row = Selected(dlg, kChainEditorActiveList);
  switch (id) {
    case kChainEditorInstalledList:
      if (code == LBN_DBLCLK) Insert(ed);
      return TRUE;
    case kChainEditorActiveList:
      if (code == LBN_DBLCLK) {
        // PluginAt answers null where there is no plug-in to show, for instance when no row is
        // selected.
        if (VSTPlugin* p = ed->rows.PluginAt(row)) (void)ShowVstEditor(p, ed->place);
      }
      return TRUE;
    case kChainEditorInsert:
      Insert(ed);
      return TRUE;
    case kChainEditorDelete:
      // The argument is evaluated first, so the chain is already edited when Changed reads its
      // rows; the answer of the operation becomes the new selection. Mute, Solo, Up and Down work
      // the same way.
      Changed(ed, ed->rows.Remove(row));
      return TRUE;
    case kChainEditorMute:
      Changed(ed, ed->rows.Mute(row));
      return TRUE;
    case kChainEditorSolo:
      Changed(ed, ed->rows.Solo(row));
      return TRUE;
    case kChainEditorForceMono:
      (void)ed->rows.SetMono(IsDlgButtonChecked(dlg, kChainEditorForceMono) == BST_CHECKED);
      // The refill sets the box again from IsMono, so it shows what the chain really has, even if
      // SetMono did not take the new value.
      Changed(ed, row);
      return TRUE;
    case kChainEditorShowDirectX:
    case kChainEditorShowVst:
      g_vstListShown = id == kChainEditorShowVst;
      FillInstalled(dlg);
      return TRUE;
    case kChainEditorCopy:
      // The chain itself stays the same, so only the Paste buttons need an update, not the owner.
      CopyPluginChainToClipboard(ed->rows.CopyGroup(row));
      UpdatePasteButtons();
      return TRUE;
    case kChainEditorPaste:
      Paste(ed, row);
      return TRUE;
    case kChainEditorEdit:
      if (VSTPlugin* p = ed->rows.PluginAt(row)) (void)ShowVstEditor(p, ed->place);
      return TRUE;
    case kChainEditorDown:
      Changed(ed, ed->rows.MoveDown(row));
      return TRUE;
    case kChainEditorUp:
      Changed(ed, ed->rows.MoveUp(row));
      return TRUE;
    case kChainEditorSave:
      Save(ed);
      return TRUE;
    case kChainEditorLoad:
      Load(ed);
      return TRUE;
    case kChainEditorPresets:
      if (code == CBN_SELCHANGE) ChoosePreset(ed);
      return TRUE;
    case kChainEditorDeletePreset:
      DeletePreset(ed);
      return TRUE;
    case kChainEditorTest:
      if (ed->offline == nullptr) {
        // A real-time slot is heard in the project's own play: Test is the
        // space bar of the project that plays (or will).
        MySpace(GetPlaybackProject());
      } else if (ed->offline->test) {
        ed->offline->test(dlg);
      }
      return TRUE;
    case kChainEditorHelp:
      AskForHelp();
      return TRUE;
    case kChainEditorPreview:
      if (ed->offline != nullptr && ed->offline->preview) ed->offline->preview(dlg);
      return TRUE;
    case kChainEditorOptions:
      if (ed->offline != nullptr && ed->offline->options) ed->offline->options();
      return TRUE;
    case IDOK:
      // The two choices reach the caller on OK only; after Cancel its record still holds the
      // values it came with, though edits of the chain stay in both cases.
      if (ed->offline != nullptr) {
        ed->offline->createCopy = IsDlgButtonChecked(dlg, kChainEditorCreateCopy) == BST_CHECKED;
        ed->offline->crossfade = IsDlgButtonChecked(dlg, kChainEditorCrossfade) == BST_CHECKED;
      }
      [[fallthrough]];
    case IDCANCEL:
      // Every change is already in the slot: both only close.
      if (ed->modeless) (void)DestroyWindow(dlg);
      else (void)EndDialog(dlg, id);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Returns only after the dialog has closed, which is why the editor and its start record can live
// on this stack. This editor is not entered in the map, so PluginChainEditorOf does not find it.
// `offline`, when given, must outlive the call and selects the layout for destructive processing.
int RunPluginChainEditor(PluginSlotTable** table, bool hasPostChain, const std::string& caption,
                         const std::string& place, const std::function<void()>& changed,
                         PluginChainOffline* offline) {
  if (table == nullptr) return IDCANCEL;
  Editor editor{PluginChainRows(table, hasPostChain), place, changed, nullptr, table, std::string(), std::string(),
                offline, false};
  Start start{table, &editor, nullptr};
  // The template names its controls by window class, so the classes must be registered before the
  // dialog is created.
  RegisterStandardControls();
  const dlgt::DialogTemplate t = Layout(caption, offline != nullptr);
  // A dialog that could not be created gives a value other than IDOK, and the caller sees it as a
  // cancel.
  return DialogBoxIndirectParam(nullptr, &t, nullptr, EditorProc, reinterpret_cast<LPARAM>(&start)) == IDOK ? IDOK
                                                                                                         : IDCANCEL;
}

// Returns at once with the window. `changed` is copied and may be called until the window closes,
// so whatever it refers to must live that long. For a chain whose editor is already open, the new
// caption, place and callback are ignored and the first ones stay in force.
HWND OpenPluginChainEditor(PluginSlotTable** table, bool hasPostChain, const std::string& caption,
                           const std::string& place, const std::function<void()>& changed) {
  if (table == nullptr) return nullptr;
  auto& open = OpenEditors();
  if (const auto it = open.find(table); it != open.end()) {
    // The chain's editor is open already: it comes to the front.
    (void)ShowWindow(it->second, SW_SHOWNORMAL);
    (void)SetForegroundWindow(it->second);
    g_open = it->second;
    return it->second;
  }
  // On the heap because the window outlives this call; WM_DESTROY deletes it.
  auto* start = new Start{table, nullptr, nullptr};
  start->owned = std::make_unique<Editor>(Editor{PluginChainRows(table, hasPostChain), place, changed, nullptr, table,
                                                 std::string(), std::string(), nullptr, true});
  start->editor = start->owned.get();
  RegisterStandardControls();
  dlgt::DialogTemplate t = Layout(caption, false);
  t.style |= WS_VISIBLE;
  // Owned by the window it was opened from (the console, else the main
  // window), so that it stays over it while the user works there.
  HWND owner = GetActiveWindow();
  for (const auto& [chain, editor] : open) {
    // Opened while another chain's editor is active: beside that one, over
    // its owner, not owned by it (it would close with it).
    if (editor == owner) {
      owner = GetWindow(editor, GW_OWNER);
      break;
    }
  }
  // Reached when no window of this thread is active, or when the editor found above has no owner.
  if (owner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  }
  const HWND dlg = CreateDialogIndirectParam(nullptr, &t, owner, EditorProc, reinterpret_cast<LPARAM>(start));
  if (dlg == nullptr) {
    delete start;
    return nullptr;
  }
  // Entered only now, after WM_INITDIALOG has already run inside the creation call; WM_DESTROY
  // takes the entry out again.
  open[table] = dlg;
  (void)ShowWindow(dlg, SW_SHOW);
  return dlg;
}

HWND PluginChainEditorOf(PluginSlotTable* const* table) {
  const auto& open = OpenEditors();
  // The cast only gives the map its key type; nothing is written through the pointer.
  const auto it = open.find(const_cast<PluginSlotTable**>(table));
  return it != open.end() ? it->second : nullptr;
}

// To be called before the owner's field goes away, because an open editor keeps working on that
// address. WM_DESTROY runs inside DestroyWindow, so the editor and its map entry are gone on
// return. Without an open editor it does nothing.
void ClosePluginChainEditorOf(void** owner) {
  if (const HWND dlg = PluginChainEditorOf(reinterpret_cast<PluginSlotTable* const*>(owner))) (void)DestroyWindow(dlg);
}

// Null does not prove that no editor is open: when the latest one closes, an older one is not put
// in its place.
HWND PluginChainEditorWindow() { return g_open; }

}  // namespace rx
