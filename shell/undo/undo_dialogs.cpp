/*
 * Builds the undo options dialog, the undo history dialog and the drop-down lists of undo or redo
 * steps. The options dialog copies the program's settings into its members, lets the data exchange
 * check them and writes them back on OK. The history dialog moves the arrangement as soon as a row
 * is selected, and Cancel moves it back to where it stood at opening. History rows and arrangement
 * menu ids both stand for snapshot positions, where 0 is the newest state and higher numbers are
 * older. Each Show function registers its template before the dialog that uses it runs.
 */
#include "shell/undo/undo_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/document/popup_commands.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/edit/wave_undo.h"

namespace rx {

namespace {

constexpr int kVirtualOn = 175, kWaveOn = 176, kVirtualDepth = 177, kWaveDepth = 178, kRamOnDisk = 179;
constexpr int kHelp = 57670;
// Masks within undoFlags. OnInitDialog tests them and OnOK changes these bits alone, so the other
// bits of the word must survive.
constexpr uint32_t kUndoVirtualBit = 0x1, kUndoWaveBit = 0x2, kUndoRamOnDiskBit = 0x10;

void RegisterOptionsTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Undo options", 250, 150);
  Static(t, 1001, "Virtual", 10, 6, 100);
  Check(t, kVirtualOn, "Undo Active", 14, 18, 100);
  Static(t, 1002, "Undo depth:", 120, 20, 60);
  Edit(t, kVirtualDepth, 185, 18, 40);
  Static(t, 1003, "Wave (destructive)", 10, 40, 100);
  Check(t, kWaveOn, "Undo Active", 14, 52, 100);
  Static(t, 1004, "Undo depth:", 120, 54, 60);
  Edit(t, kWaveDepth, 185, 52, 40);
  Check(t, kRamOnDisk, "Always make temporary Undo-files for RAM-Wave projects as ZU-Veru projects", 14, 72,
        225);
  OkCancel(t, 128, "Break");
  Push(t, kHelp, "&Help", 10, 128);
  Register(kUndoOptionsDialog, std::move(t));
}

void RegisterHistoryTemplate() {
  using namespace dlgt;
  // Wide enough for the longest step names the program gives next to
  // their time; the time column itself is placed when the list is filled.
  DialogTemplate t = dlgt::Frame("Undo List", 300, 200);
  Static(t, kUndoHistoryOperationHeading, "Operation", 10, 6, 90);
  Static(t, kUndoHistoryTimeHeading, "Time", 110, 6, 90);
  // There is no LBS_SORT here, so rows stay in the order they are added and a row's index equals
  // its snapshot position, which OnCommand relies on. LBS_NOTIFY is needed for LBN_SELCHANGE, and
  // LBS_USETABSTOPS for the time column.
  t.items.push_back({"ListBox", kUndoHistoryList, "", 10, 18, 280, 150,
                     LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  OkCancel(t, 178, "&Cancel");
  Register(kUndoHistoryDialog, std::move(t));
}

// A null name becomes an empty one, because callers build a std::string from the result and that
// can't take null.
const char* EntryName(const PlayListEntry* e) { return e->ple_Name != nullptr ? e->ple_Name : ""; }

// The entries of a wave project's list, newest first.
std::vector<const PlayListEntry*> WaveEntries(const ProjektInfo* p) {
  std::vector<const PlayListEntry*> out;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList); e; e = ListNextAs(e)) {
    out.push_back(e);
  }
  return out;
}

// The list's tab units (quarters of the average character width of its
// font) in pixels, as the list box counts them.
int AverageCharWidth(HWND list) {
  HDC dc = ::GetDC(list);
  // A fresh device context doesn't carry the list's font, so it is selected before measuring;
  // otherwise the widths would belong to another font.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0)));
  SIZE az{};
  ::GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &az);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  // The 52 letters are averaged with rounding: 338 pixels give 13 per pair and (13 + 1) / 2 = 7.
  // The floor of 1 matters because UndoHistoryTimeStop divides by this value.
  return std::max(1, int((az.cx / 26 + 1) / 2));
}

int NameWidth(HWND list, const std::string& row) {
  // Only the text before the tab counts. Without a tab, find gives npos and the whole row is
  // measured.
  const std::string name = row.substr(0, row.find('\t'));
  HDC dc = ::GetDC(list);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0)));
  SIZE s{};
  ::GetTextExtentPoint32(dc, name.c_str(), int(name.size()), &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  return int(s.cx);
}

}  // namespace

// Four units make one average character, so 75 units at an average of 6 pixels are 75 * 6 / 4 =
// 112 pixels. The division rounds down, but never below one pixel.
int UndoHistoryStopPixels(HWND list, int units) { return std::max(1, units * AverageCharWidth(list) / 4); }

int UndoHistoryTimeStop(HWND list, const std::vector<std::string>& rows) {
  // A single stop repeats across the row, so a name running past it would
  // push its time to the next multiple, out of the list: the stop goes
  // past the widest name instead, with a gap of two characters.
  const int average = AverageCharWidth(list);
  int widest = 0;
  for (const std::string& row : rows) widest = std::max(widest, NameWidth(list, row));
  // Pixels to units, rounded up so that the gap isn't cut short. With a widest name of 100 and an
  // average of 6, (112 * 4 + 5) / 6 gives 75 units.
  const int units = ((widest + 2 * average) * 4 + average - 1) / average;
  // Short names, or no rows at all, still leave the column at its minimum stop.
  return std::max(kUndoHistoryMinTimeStop, units);
}

// ---- options ------------------------------------------------------------------------------

CUndo::CUndo(CWnd* parent) : CBeautyDialog(kUndoOptionsDialog, parent, BDF_PROGRAM_DEFAULT) {}

void CUndo::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  DDX_Check(dx, kVirtualOn, virtualOn_);
  DDX_Check(dx, kWaveOn, waveOn_);
  DDX_Check(dx, kRamOnDisk, ramOnDisk_);
  DDX_Text(dx, kVirtualDepth, virtualDepth_);
  // Each range check directly follows the exchange of its own field, since a failed check goes
  // back to the control exchanged last.
  DDV_MinMaxInt(dx, virtualDepth_, 1, 100);
  DDX_Text(dx, kWaveDepth, waveDepth_);
  DDV_MinMaxInt(dx, waveDepth_, 1, 100);
}

BOOL CUndo::OnInitDialog() {
  const WaveUndoSettings& w = GetWaveUndoSettings();
  // The members are filled before the base OnInitDialog, whose data exchange carries them into the
  // controls.
  waveOn_ = (w.undoFlags & kUndoWaveBit) ? 1 : 0;
  virtualOn_ = (w.undoFlags & kUndoVirtualBit) ? 1 : 0;
  ramOnDisk_ = (w.undoFlags & kUndoRamOnDiskBit) ? 1 : 0;
  virtualDepth_ = GetProgramDefaults().undoLevels;
  waveDepth_ = w.physicalUndoLevels;
  CBeautyDialog::OnInitDialog();
  AttachDialogButton(ok_, IDOK, this);
  AttachDialogButton(cancel_, IDCANCEL, this);
  AttachDialogButton(help_, kHelp, this);
  return TRUE;
}

void CUndo::OnOK() {
  if (!UpdateData(TRUE)) return;  // a depth outside 1..100 keeps the dialog open
  WaveUndoSettings& w = GetWaveUndoSettings();
  // Sets or clears one bit and keeps the rest: flags 0x13 with the wave box cleared become 0x11.
  auto set = [&w](uint32_t bit, int on) { w.undoFlags = on ? (w.undoFlags | bit) : (w.undoFlags & ~bit); };
  set(kUndoWaveBit, waveOn_);
  set(kUndoVirtualBit, virtualOn_);
  set(kUndoRamOnDiskBit, ramOnDisk_);
  w.physicalUndoLevels = waveDepth_;
  // The wave depth is held in two places and the virtual one in program defaults and project
  // settings; they are written together so that they agree.
  GetProgramDefaults().undoLevels = virtualDepth_;
  GetProgramDefaults().physicalUndoLevels = waveDepth_;
  ProjectSettings& ps = GetProjectSettings();
  ps.undoVirtual = virtualOn_ != 0;
  ps.undoDepth = virtualDepth_;
  EndDialog(IDOK);
}

int ShowUndoOptions() {
  RegisterStandardControls();
  RegisterOptionsTemplate();
  CUndo dialog(AfxGetMainWnd());
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

// ---- history ------------------------------------------------------------------------------

CUndoHistory::CUndoHistory(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kUndoHistoryDialog, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      serial_(project != nullptr ? project->pi_Serial : 0) {}

BOOL CUndoHistory::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  AttachDialogButton(ok_, IDOK, this);
  AttachDialogButton(cancel_, IDCANCEL, this);
  // Remembered before any row can be selected, as OnCancel returns to this position.
  opened_ = project_->pi_UndoPosition;
  HWND list = ::GetDlgItem(GetSafeHwnd(), kUndoHistoryList);
  std::vector<std::string> rows;
  for (int i = 0; i < project_->pi_UndoCount; ++i) {
    const ProjektInfo* s = GetUndoSnapshotAt(project_, i);
    // A missing snapshot still gets an empty row; skipping it would shift the later rows off their
    // positions.
    rows.emplace_back(s != nullptr ? s->pi_UndoName : "");
  }
  int stop = UndoHistoryTimeStop(list, rows);
  ::SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  for (const std::string& row : rows) ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  // The "Time" heading stands over the column.
  if (HWND heading = ::GetDlgItem(GetSafeHwnd(), kUndoHistoryTimeHeading)) {
    RECT l{}, h{};
    ::GetWindowRect(list, &l);
    ::GetWindowRect(heading, &h);
    // GetWindowRect gives screen coordinates, while MoveWindow wants them relative to the dialog,
    // hence the conversion before the move.
    POINT at{l.left + 2 + UndoHistoryStopPixels(list, stop), h.top};
    ::ScreenToClient(GetSafeHwnd(), &at);
    ::MoveWindow(heading, at.x, at.y, h.right - h.left, h.bottom - h.top, TRUE);
  }
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(project_->pi_UndoPosition), 0);
  CenterWindow();
  return TRUE;
}

void CUndoHistory::MoveTo(int position) {
  // The project is looked up again by pointer and serial, so nothing is touched if it is no longer
  // open. A position out of range or already current also ends here.
  ProjektInfo* p = FindOpenProjekt(project_, serial_);
  if (p == nullptr || position < 0 || position >= p->pi_UndoCount || position == p->pi_UndoPosition) return;
  // Going from position 3 to 1 is towards newer states, from 1 to 3 towards older ones. This must
  // be worked out before the position is overwritten.
  const int towardsNewer = position < p->pi_UndoPosition ? 1 : 0;
  p->pi_UndoPosition = position;
  if (ApplyUndoSnapshot(p, towardsNewer)) (void)RefreshProjectWindow(p, 0);
  else RedrawArrangement(p);
}

BOOL CUndoHistory::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kUndoHistoryList && HIWORD(wParam) == LBN_SELCHANGE) {
    const LRESULT sel = ::SendMessage(::GetDlgItem(GetSafeHwnd(), kUndoHistoryList), LB_GETCURSEL, 0, 0);
    // With no row selected LB_GETCURSEL gives LB_ERR, which is negative, and the arrangement stays
    // as it is.
    if (sel >= 0) MoveTo(static_cast<int>(sel));
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CUndoHistory::OnCancel() {
  // Takes back the moves made while browsing; if the position hasn't changed, MoveTo returns
  // without applying anything.
  MoveTo(opened_);
  CBeautyDialog::OnCancel();
}

int ShowUndoHistory(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return IDCANCEL;
  RegisterStandardControls();
  RegisterHistoryTemplate();
  ModalGuard guard(-1);
  CUndoHistory dialog(project, AfxGetMainWnd());
  return static_cast<int>(dialog.DoModal());
}

// ---- drop-down lists --------------------------------------------------------------------------

std::vector<std::string> UndoStepMenuItems(const ProjektInfo* p, int redo) {
  std::vector<std::string> items;
  if (p == nullptr) return items;
  if (p->pi_Kind == kProjektVirtual) {
    const int n = p->pi_UndoCount, pos = p->pi_UndoPosition;
    if (redo) {
      for (int i = pos - 1; i >= 0; --i) {
        const ProjektInfo* s = GetUndoSnapshotAt(p, i);
        items.emplace_back(s != nullptr ? s->pi_UndoName : "");
      }
    } else {
      // The oldest snapshot, n - 1, has no older state to go to, so it isn't offered. With 5
      // snapshots at position 2, undo lists the names of 2 and 3, and redo those of 1 and 0.
      for (int i = pos; i <= n - 2; ++i) {
        const ProjektInfo* s = GetUndoSnapshotAt(p, i);
        items.emplace_back(s != nullptr ? s->pi_UndoName : "");
      }
    }
    return items;
  }
  if (p->pi_Kind != kProjektWave) return items;
  const auto entries = WaveEntries(p);
  const int pos = RangeUndoPosition(p);
  const bool afterUndo = RangeUndoLastAction(p) == 1;
  if (redo) {
    // After an undo the entry at pos counts as undone too, so the border moves one further. With 4
    // entries, pos 1 and a last undo, redo lists entries 1 and 0, and undo lists 2 and 3. The
    // clamp keeps the index inside the list.
    const int k = std::min<int>(pos + (afterUndo ? 1 : 0), static_cast<int>(entries.size()));
    for (int i = k - 1; i >= 0; --i) items.emplace_back(EntryName(entries[i]));
  } else {
    for (int i = pos + (afterUndo ? 1 : 0); i < static_cast<int>(entries.size()); ++i) {
      items.emplace_back(EntryName(entries[i]));
    }
  }
  return items;
}

BOOL BuildUndoStepMenu(ProjektInfo* p, int redo, CMenu* menu) {
  if (p == nullptr || menu == nullptr) return FALSE;
  const auto items = UndoStepMenuItems(p, redo);
  // Returning before the popup state is set leaves it untouched, and ShowUndoStepMenu then opens
  // no empty menu.
  if (items.empty()) return FALSE;
  // An item's id holds just a number, so the kind of list and the project are recorded beside it.
  SetPopupCommandKind(redo ? kPopupRedoList : kPopupUndoList);
  SetPopupCommandProject(p);
  // Item k of a wave project's list undoes or redoes k + 1 steps; an
  // arrangement's item names the snapshot position it goes to.
  const bool wave = p->pi_Kind == kProjektWave;
  const int pos = p->pi_UndoPosition;
  for (size_t k = 0; k < items.size(); ++k) {
    UINT id = kPopupCommandFirst + static_cast<UINT>(k);
    // At position 2, redo items get offsets 1 and 0, undo items 3 and 4. Undo adds one because an
    // item is named after the snapshot being left, while its id is the next older one.
    if (!wave) id = redo ? kPopupCommandFirst + static_cast<UINT>(pos - 1 - static_cast<int>(k))
                         : kPopupCommandFirst + 1 + static_cast<UINT>(pos + static_cast<int>(k));
    menu->AppendMenu(MF_STRING, id, items[k].c_str());
  }
  return TRUE;
}

void ShowUndoStepMenu(ProjektInfo* project, int redo, int x, int y) {
  if (project == nullptr) return;
  CMenu menu;
  if (!menu.CreatePopupMenu() || !BuildUndoStepMenu(project, redo, &menu)) return;
  menu.TrackPopupMenu(TPM_LEFTBUTTON, x, y, AfxGetMainWnd());
}

}  // namespace rx
