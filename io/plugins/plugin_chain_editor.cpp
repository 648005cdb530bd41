#include "io/plugins/plugin_chain_editor.h"

#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "io/plugins/plugin_chain_file.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_host_start.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr const char* kChainFilter = "Plug-in chains (*.plg)|*.plg||";

struct Editor {
  PluginChainRows rows;
  std::string place;
  std::function<void()> changed;
  HWND hwnd = nullptr;
};

HWND g_open = nullptr;

dlgt::DialogTemplate Layout(const std::string& caption) {
  dlgt::DialogTemplate t = dlgt::Frame(caption.c_str(), 356, 186);
  dlgt::Static(t, 865, "Active plug-ins", 7, 7, 150);
  ui::dlg::DialogItem active{"ListBox", kChainEditorActiveList, "", 7, 18, 150, 140,
                             WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0};
  t.items.push_back(active);
  dlgt::Static(t, 867, "Installed plug-ins", 199, 7, 150);
  ui::dlg::DialogItem installed{"ListBox", kChainEditorInstalledList, "", 199, 18, 150, 140,
                                WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0};
  t.items.push_back(installed);
  dlgt::Push(t, kChainEditorInsert, "<< Insert", 160, 18, 36);
  dlgt::Push(t, kChainEditorDelete, "Delete", 160, 36, 36);
  dlgt::Push(t, kChainEditorMute, "&Mute", 160, 54, 36);
  dlgt::Push(t, kChainEditorEdit, "Edit", 160, 72, 36);
  dlgt::Push(t, kChainEditorUp, "Up", 160, 100, 36);
  dlgt::Push(t, kChainEditorDown, "Down", 160, 118, 36);
  dlgt::Push(t, kChainEditorLoad, "Load...", 7, 164, 50);
  dlgt::Push(t, kChainEditorSave, "Save...", 61, 164, 50);
  dlgt::OkCancel(t, 164);
  return t;
}

VstPluginList& List() {
  VstPluginList& list = GetVstPluginList();
  if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  return list;
}

std::string InstalledLine(const VstPluginListEntry& e) {
  const std::string mark = (e.flags & kVstPluginSpecial) ? "!" : " ";
  if (e.group.empty()) return mark + e.name;
  if (e.group.size() >= 25) {
    return mark + e.group.substr(0, 12) + "..." + e.group.substr(e.group.size() - 5) + " / " + e.name;
  }
  return mark + e.group + " / " + e.name;
}

int Selected(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0)); }

void FillActive(Editor* ed, int select) {
  const HWND dlg = ed->hwnd;
  (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_RESETCONTENT, 0, 0);
  const std::vector<PluginChainRow> rows = ed->rows.Rows();
  for (const PluginChainRow& r : rows) {
    // The off state the list's image would show, in words.
    const std::string text = r.image == 0 ? "(off) " + r.text : r.text;
    (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (select >= static_cast<int>(rows.size())) select = -1;
  (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

void FillInstalled(HWND dlg) {
  (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_RESETCONTENT, 0, 0);
  const VstPluginList& list = List();
  const int count = list.EffectCount(1);
  for (int n = 0; n < count; ++n) {
    const VstPluginListEntry* e = list.EffectEntry(n);
    const std::string line = e != nullptr ? InstalledLine(*e) : std::string();
    (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  if (count == 0) {
    for (const char* line : {"No VST plug-ins have been found, please select the",
                             "correct VST-Plug-in path in the system dialog."}) {
      (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    return;
  }
  (void)SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_SETCURSEL, 0, 0);
}

void Changed(Editor* ed, int select) {
  FillActive(ed, select);
  if (ed->changed) ed->changed();
}

void Insert(Editor* ed) {
  const int n = Selected(ed->hwnd, kChainEditorInstalledList);
  const VstPluginList& list = List();
  if (n < 0 || list.EffectEntry(n) == nullptr) return;
  VSTPlugin* p = CreateVstEffect(list, n, 0);
  if (p == nullptr) return;  // the creation told the user
  Changed(ed, ed->rows.Insert(p, Selected(ed->hwnd, kChainEditorActiveList)));
}

void Save(Editor* ed, PluginSlotTable* const* table) {
  CFileDialog dialog(FALSE, "plg", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kChainFilter);
  if (dialog.DoModal() != IDOK) return;
  std::string error;
  if (!WritePluginChainFile(std::string(dialog.GetPathName()), *table, &error)) {
    (void)ShowMessageText(error.c_str(), MB_OK | MB_ICONERROR);
  }
  (void)ed;
}

void Load(Editor* ed, PluginSlotTable** table) {
  CFileDialog dialog(TRUE, "plg", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kChainFilter);
  if (dialog.DoModal() != IDOK) return;
  std::string error;
  int missing = 0;
  if (ReadPluginChainFile(std::string(dialog.GetPathName()), table, ed->rows.HasPostChain(), &error, &missing) < 0) {
    (void)ShowMessageText(error.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  Changed(ed, -1);
}

struct Start {
  PluginSlotTable** table;
  Editor* editor;
};

INT_PTR EditorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* start = reinterpret_cast<Start*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
  if (msg == WM_INITDIALOG) {
    start = reinterpret_cast<Start*>(lParam);
    (void)SetWindowLongPtr(dlg, GWLP_USERDATA, lParam);
    start->editor->hwnd = dlg;
    g_open = dlg;
    FillInstalled(dlg);
    FillActive(start->editor, -1);
    return TRUE;
  }
  if (start == nullptr) return FALSE;
  Editor* ed = start->editor;
  if (msg == WM_DESTROY) {
    if (g_open == dlg) g_open = nullptr;
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const int row = Selected(dlg, kChainEditorActiveList);
  switch (id) {
    case kChainEditorInstalledList:
      if (code == LBN_DBLCLK) Insert(ed);
      return TRUE;
    case kChainEditorActiveList:
      if (code == LBN_DBLCLK) {
        if (VSTPlugin* p = ed->rows.PluginAt(row)) (void)ShowVstEditor(p, ed->place);
      }
      return TRUE;
    case kChainEditorInsert:
      Insert(ed);
      return TRUE;
    case kChainEditorDelete:
      Changed(ed, ed->rows.Remove(row));
      return TRUE;
    case kChainEditorMute:
      Changed(ed, ed->rows.Mute(row));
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
      Save(ed, start->table);
      return TRUE;
    case kChainEditorLoad:
      Load(ed, start->table);
      return TRUE;
    case IDOK:
    case IDCANCEL:
      // Every change is already in the slot: both only close.
      (void)EndDialog(dlg, id);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunPluginChainEditor(PluginSlotTable** table, bool hasPostChain, const std::string& caption,
                          const std::string& place, const std::function<void()>& changed) {
  if (table == nullptr) return;
  Editor editor{PluginChainRows(table, hasPostChain), place, changed, nullptr};
  Start start{table, &editor};
  const dlgt::DialogTemplate t = Layout(caption);
  (void)DialogBoxIndirectParam(nullptr, &t, nullptr, EditorProc, reinterpret_cast<LPARAM>(&start));
}

HWND PluginChainEditorWindow() { return g_open; }

}  // namespace rx
