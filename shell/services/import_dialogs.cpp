/*
 * Provides the windows that the engine asks for when it imports, exports, converts or links audio,
 * and the progress window of a copy. Template functions describe the controls,
 * RegisterImportDialogTemplates files them under their dialog ids, and the dialog classes reach
 * the controls by the same numbers, so a template and its class must change together. Each Run
 * function checks the thread, registers what it needs and runs its dialog modally; the caller's
 * values change only after OK. The hooks through which the engine calls them are set during static
 * initialization.
 */
#include "shell/services/import_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "platform/ui/bridge/ui_thread.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "shell/services/import_copydlg.h"
#include "shell/services/storage_ui_paths.h"
#include "platform/ui/dlg/template_builder.h"

namespace rx {
namespace {

using ui::dlg::DialogItem;
using ui::dlg::DialogTemplate;

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
// WS_GROUP starts a new radio group. Automatic radio buttons switch off the others up to the next
// control with WS_GROUP, so the first button of each group needs this style; without it two
// choices would clear each other.
constexpr DWORD kRadioFirst = kRadio | WS_TABSTOP | WS_GROUP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kStatic = SS_LEFT | WS_VISIBLE | WS_GROUP;
constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_GROUP;

// Raw layout radio buttons in the order of the layout numbers 0..7.
constexpr int kLayoutButtons[8] = {247, 248, 245, 246, 252, 249, 250, 251};
// Bit resolution buttons: 1..16 bits, then float.
constexpr int kBitButtons[17] = {136, 137, 138, 139, 140, 141, 142, 106, 144,
                                 145, 146, 147, 148, 149, 150, 105, 107};

// Places both buttons from the right edge: with a width of 250, OK starts at 138 and Cancel at
// 192, ending 8 units before the edge. The WS_GROUP of OK also closes a radio group that stands
// before it.
void AddOkCancel(DialogTemplate& t, short y) {
  t.items.push_back({"Button", IDOK, "OK", static_cast<short>(t.cx - 112), y, 50, 14,
                     BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP});
  t.items.push_back({"Button", IDCANCEL, "Cancel", static_cast<short>(t.cx - 58), y, 50, 14, kPush});
}

DialogTemplate ImportFormatTemplate() {
  DialogTemplate t = dlgt::Frame("Import format", 250, 190);
  const char* names[8] = {"16 Bit  Little Endian ( PC )", "16 Bit  Big Endian ( Amiga, Mac, Atari )",
                          "8 Bit  ( 0...255 )",           "8 Bit  ( -128...127 )",
                          "32 Bit  Float",                "24 Bit  Little Endian",
                          "24 Bit  Big Endian",           "32 Bit  Integer"};
  // The names stand in layout order, as kLayoutButtons does: index i is the number that
  // CImportFormat stores in the low byte of the format word.
  for (int i = 0; i < 8; ++i) {
    t.items.push_back({"Button", kLayoutButtons[i], names[i], 10, static_cast<short>(8 + 12 * i), 170, 10,
                       i == 0 ? kRadioFirst : kRadio});
  }
  t.items.push_back({"Button", 108, "Mono", 10, 108, 50, 10, kRadioFirst});
  // Control ids are unique only within one template: 107 is Stereo here, but float in
  // ConvertTemplate and 32 Bit in WaveFormatTemplate.
  t.items.push_back({"Button", 107, "Stereo", 70, 108, 50, 10, kRadio});
  t.items.push_back({"Button", 120, "HD", 10, 122, 50, 10, kRadioFirst});
  t.items.push_back({"Button", 117, "RAM", 70, 122, 50, 10, kRadio});
  t.items.push_back({"Static", 1000, "Sample rate:", 10, 140, 70, 8, kStatic});
  t.items.push_back({"Edit", 3816, "", 85, 138, 60, 12, kEditStyle});
  t.items.push_back({"Static", 1001, "Skip header bytes:", 10, 156, 70, 8, kStatic});
  t.items.push_back({"Edit", 4058, "", 85, 154, 60, 12, kEditStyle});
  AddOkCancel(t, 172);
  return t;
}

// The 8-bit and 16-bit dialogs differ only in their two labels. Both use the ids 3856 and 3857, so
// CExportFormat serves either of them.
DialogTemplate ExportFormatTemplate(bool eightBit) {
  DialogTemplate t = dlgt::Frame("Export format", 200, 60);
  t.items.push_back({"Button", 3856, eightBit ? "0...255" : "Little Endian ( PC )", 10, 8, 180, 10,
                     kRadioFirst});
  t.items.push_back({"Button", 3857, eightBit ? "-128...127" : "Big Endian ( Amiga, Mac, Atari )", 10,
                     20, 180, 10, kRadio});
  AddOkCancel(t, 40);
  return t;
}

DialogTemplate ConvertTemplate() {
  DialogTemplate t = dlgt::Frame("Change bit resolution to...", 200, 140);
  for (int i = 0; i < 17; ++i) {
    char text[16];
    if (i == 16) std::snprintf(text, sizeof text, "float");
    else std::snprintf(text, sizeof text, "%d Bit", i + 1);
    // Nine buttons fill the left column and eight the right: "9 Bit" (i = 8) is the last on the
    // left, "10 Bit" (i = 9) starts the right at x = 100, and "float" (i = 16) lands in row 7
    // there.
    const short col = static_cast<short>(i / 9);
    const short row = static_cast<short>(i % 9);
    t.items.push_back({"Button", kBitButtons[i], text, static_cast<short>(10 + 90 * col),
                       static_cast<short>(8 + 11 * row), 80, 10, i == 0 ? kRadioFirst : kRadio});
  }
  AddOkCancel(t, 120);
  return t;
}

DialogTemplate WaveFormatTemplate() {
  DialogTemplate t = dlgt::Frame("Wave format", 220, 120);
  t.items.push_back({"Static", 253, "", 10, 6, 200, 8, kStatic});
  t.items.push_back({"Static", 1000, "Sample rate:", 10, 22, 60, 8, kStatic});
  t.items.push_back({"Edit", 3816, "", 75, 20, 60, 12, kEditStyle});
  t.items.push_back({"Button", 106, "8 Bit", 10, 40, 45, 10, kRadioFirst});
  t.items.push_back({"Button", 105, "16 Bit", 60, 40, 45, 10, kRadio});
  t.items.push_back({"Button", 1168, "24 Bit", 110, 40, 45, 10, kRadio});
  t.items.push_back({"Button", 107, "32 Bit", 160, 40, 45, 10, kRadio});
  t.items.push_back({"Button", 108, "Mono", 10, 56, 45, 10, kRadioFirst});
  t.items.push_back({"Button", 4073, "Stereo", 60, 56, 45, 10, kRadio});
  t.items.push_back({"Button", 4241, "", 10, 72, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP});
  AddOkCancel(t, 100);
  return t;
}

DialogTemplate CopyTemplate() {
  DialogTemplate t = dlgt::Frame("Copying audio data...", 220, 130);
  t.items.push_back({kProgressClass, 1033, "", 10, 8, 160, 10, WS_VISIBLE | WS_BORDER});
  t.items.push_back({"Static", 1038, "0.0 %", 175, 9, 40, 8, kStatic});
  // The three phase boxes are disabled because they only display: SetPhase ticks them, not the
  // user.
  t.items.push_back({"Button", 1034, "Reading", 10, 24, 60, 10, kCheck | WS_DISABLED});
  t.items.push_back({"Button", 1035, "Writing", 75, 24, 60, 10, kCheck | WS_DISABLED});
  t.items.push_back({"Button", 1036, "Synchronization", 140, 24, 75, 10, kCheck | WS_DISABLED});
  t.items.push_back({"ListBox", 1037, "", 10, 38, 200, 66, WS_VISIBLE | WS_BORDER | WS_VSCROLL});
  t.items.push_back({"Button", IDCANCEL, "Cancel", 85, 110, 50, 14, kPush | WS_GROUP});
  return t;
}

DialogTemplate LinkProjectsTemplate() {
  DialogTemplate t = dlgt::Frame("Link mono projects", 320, 200);
  // The column titles are the texts of the items 706 and 707.
  t.items.push_back({"Static", 706, "Name", 0, 0, 0, 0, 0});
  t.items.push_back({"Static", 707, "Folder", 0, 0, 0, 0, 0});
  // Single selection lets Selected take the first selected row as the choice. LVS_SHOWSELALWAYS
  // keeps that row marked while the focus is on the Left or Right button.
  t.items.push_back({kListViewClass, 279, "", 10, 8, 300, 100,
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                         WS_GROUP});
  t.items.push_back({"Button", 4131, "Left", 10, 114, 50, 14, kPush | WS_GROUP});
  t.items.push_back({"Static", 4129, "", 66, 117, 244, 8, kStatic});
  t.items.push_back({"Button", 749, "Right", 10, 132, 50, 14, kPush | WS_GROUP});
  t.items.push_back({"Static", 4130, "", 66, 135, 244, 8, kStatic});
  t.items.push_back({"Button", 4132, "Swap", 10, 150, 50, 14, kPush | WS_GROUP});
  t.items.push_back({"Button", 117, "Import...", 66, 150, 60, 14, kPush | WS_GROUP});
  AddOkCancel(t, 178);
  return t;
}

// The dialogs belong to the user-interface thread. On another thread the Run functions return what
// they return for Cancel, and CCopyDlg::Open returns FALSE.
bool CanShow() { return ui::IsUiThread(); }

// Sets every button of the list explicitly, so it does not rely on the automatic radio behaviour.
// An index outside the list leaves all of them off.
void CheckOnly(HWND d, const int* ids, int count, int which) {
  for (int i = 0; i < count; ++i) CheckDlgButton(d, ids[i], i == which ? BST_CHECKED : BST_UNCHECKED);
}
// Returns the position in `ids`, not the control id, or -1 when none is on; callers use it as an
// index into a parallel table or as the value itself.
int CheckedIndex(HWND d, const int* ids, int count) {
  for (int i = 0; i < count; ++i) {
    if (IsDlgButtonChecked(d, ids[i]) == BST_CHECKED) return i;
  }
  return -1;
}
// A whole number from an edit; `fallback` when the text is not one.
int64_t EditNumber(HWND d, int id, int64_t fallback) {
  const std::string text = GetDlgItemString(d, id);
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // No digits were read, as with an empty field or "abc".
  if (end == text.c_str()) return fallback;
  while (end != nullptr && *end == ' ') ++end;
  // Only blanks may follow the digits: "44100 " gives 44100, while "44100 Hz" gives the fallback.
  // A number too large for 64 bits comes back as the largest value, not as the fallback.
  return (end != nullptr && *end == '\0') ? v : fallback;
}
void SetEditNumber(HWND d, int id, int64_t value) {
  SetDlgItemText(d, id, std::to_string(value).c_str());
}

// ---- CImportFormat -------------------------------------------------------------------

class CImportFormat : public CDialog {
 public:
  // Keeps a reference, so `state` must outlive the dialog; RunImportFormatDialog passes its own
  // working copy.
  explicit CImportFormat(RawImportState& state) : CDialog(kImportFormatDialog), state_(state) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HWND d = GetSafeHwnd();
    const int layout = static_cast<int>(state_.formatWord & 0xFF);
    // The low byte can hold more than the eight known layouts; a larger number shows the first
    // button.
    CheckOnly(d, kLayoutButtons, 8, layout <= 7 ? layout : 0);
    const bool stereo = (state_.formatWord & kRawFormatStereo) != 0;
    // Both buttons of a pair are set, so that exactly one of them is on when the dialog opens.
    CheckDlgButton(d, 108, stereo ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(d, 107, stereo ? BST_CHECKED : BST_UNCHECKED);
    const bool ram = (state_.formatWord & kRawFormatRam) != 0;
    CheckDlgButton(d, 120, ram ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(d, 117, ram ? BST_CHECKED : BST_UNCHECKED);
    SetEditNumber(d, 3816, state_.rate);
    SetEditNumber(d, 4058, state_.skipBytes);
    return TRUE;
  }
  void OnOK() override {
    HWND d = GetSafeHwnd();
    int64_t rate = EditNumber(d, 3816, 44100);
    // A rate outside 8000 to 1000000 does not hold the dialog open but is replaced: 5000 is stored
    // as 44100. A negative skip count becomes 0 in the same way.
    if (rate < 8000 || rate > 1000000) rate = 44100;
    int64_t skip = EditNumber(d, 4058, 0);
    if (skip < 0) skip = 0;
    const int layout = CheckedIndex(d, kLayoutButtons, 8);
    // The word is built anew from the controls: the layout number in the low byte, then the stereo
    // and RAM bits. Other bits of the old word are not carried over.
    uint32_t word = static_cast<uint32_t>(layout < 0 ? 0 : layout);
    if (IsDlgButtonChecked(d, 107) == BST_CHECKED) word |= kRawFormatStereo;
    if (IsDlgButtonChecked(d, 117) == BST_CHECKED) word |= kRawFormatRam;
    state_.rate = static_cast<int32_t>(rate);
    state_.skipBytes = skip;
    state_.formatWord = word;
    CDialog::OnOK();
  }

 private:
  RawImportState& state_;
};

// ---- CEx8 / CEx16 ---------------------------------------------------------------------

class CExportFormat : public CDialog {
 public:
  explicit CExportFormat(int templateId) : CDialog(static_cast<UINT>(templateId)) {}
  // 0 for button 3856 (little endian, or 0...255), 1 for button 3857 (big endian, or -128...127).
  int choice = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The dialog opens on the first choice each time; an earlier answer is not remembered.
    CheckDlgButton(GetSafeHwnd(), 3856, BST_CHECKED);
    CheckDlgButton(GetSafeHwnd(), 3857, BST_UNCHECKED);
    return TRUE;
  }
  void OnOK() override {
    choice = IsDlgButtonChecked(GetSafeHwnd(), 3857) == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
  }
};

// ---- CConvert -------------------------------------------------------------------------

class CConvert : public CDialog {
 public:
  explicit CConvert(int sourceBits) : CDialog(kConvertBitsDialog), sourceBits_(sourceBits) {}
  // -1 until OK; then 1 to 16 for whole bits, or 32 for the float button.
  int targetBits = -1;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Button i stands for i + 1 bits, so an 8-bit source preselects index 7. A 24-bit source gives
    // 23 and is cut to 15; a source of 0 bits gives -1 and is raised to 0.
    int pre = sourceBits_ - 1;
    if (pre > 15) pre = 15;  // at most the 16-bit button
    if (pre < 0) pre = 0;
    CheckOnly(GetSafeHwnd(), kBitButtons, 17, pre);
    return TRUE;
  }
  void OnOK() override {
    const int i = CheckedIndex(GetSafeHwnd(), kBitButtons, 17);
    // Without a choice OK does nothing and the dialog stays open.
    if (i < 0) return;
    // Index 16 is the float button and would come out as 17 by the rule of the others.
    targetBits = i == 16 ? 32 : i + 1;
    CDialog::OnOK();
  }

 private:
  int sourceBits_;
};

// ---- CWaveFormat ----------------------------------------------------------------------

constexpr int kWaveBitButtons[4] = {106, 105, 1168, 107};
// Runs parallel to kWaveBitButtons: the same index gives the button and its width.
constexpr int kWaveBits[4] = {8, 16, 24, 32};

// Edits the format through a reference to the caller's choice; RunWaveFormatDialog hands in a
// copy, so Cancel loses the edits.
class CWaveFormat : public CDialog {
 public:
  CWaveFormat(std::string fileName, WaveFormatChoice& choice)
      : CDialog(kWaveFormatDialog), fileName_(std::move(fileName)), choice_(choice) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HWND d = GetSafeHwnd();
    SetDlgItemText(d, 253, fileName_.c_str());
    char rate[32];
    std::snprintf(rate, sizeof rate, "%d", choice_.rate);
    SetDlgItemText(d, 3816, rate);
    // A width not in kWaveBits, such as 20, shows as 16 Bit.
    int b = 1;
    for (int i = 0; i < 4; ++i) {
      if (kWaveBits[i] == choice_.bits) b = i;
    }
    CheckOnly(d, kWaveBitButtons, 4, b);
    CheckDlgButton(d, 108, choice_.channels == 2 ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(d, 4073, choice_.channels == 2 ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  void OnOK() override {
    HWND d = GetSafeHwnd();
    const int64_t rate = EditNumber(d, 3816, 0);
    // EditNumber returns 0 for text that is no number, so such text is refused here too. The upper
    // bound is the largest int32_t, which keeps the cast below exact.
    if (rate <= 0 || rate > 0x7FFFFFFF) {
      // Only a rate above 0 closes the dialog.
      ::SetFocus(::GetDlgItem(d, 3816));
      return;
    }
    // Nothing is written before the rate has passed, so a refused OK leaves the choice as it was.
    choice_.rate = static_cast<int32_t>(rate);
    const int b = CheckedIndex(d, kWaveBitButtons, 4);
    if (b >= 0) choice_.bits = kWaveBits[b];
    choice_.channels = IsDlgButtonChecked(d, 4073) == BST_CHECKED ? 2 : 1;
    CDialog::OnOK();
  }

 private:
  std::string fileName_;
  WaveFormatChoice& choice_;
};

// ---- CLinkProjects --------------------------------------------------------------------

class CLinkProjects : public CDialog {
 public:
  CLinkProjects(ProjektInfo* left, ProjektInfo* right, std::function<void()> importCommand)
      : CDialog(kLinkProjectsDialog), left(left), right(right), import_(std::move(importCommand)) {}
  // The current choice, which RunLinkProjectsDialog reads after OK. Either may be null, and
  // ShowChoice sets it to null when its project is no longer valid.
  ProjektInfo* left;
  ProjektInfo* right;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The list control must be attached first; the column and row calls after it go through list_.
    list_.SubclassDlgItem(279, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, GetDlgItemString(GetSafeHwnd(), 706).c_str(), LVCFMT_LEFT, 150);
    list_.InsertColumn(1, GetDlgItemString(GetSafeHwnd(), 707).c_str(), LVCFMT_LEFT, 288);
    Fill();
    ShowChoice();
    return TRUE;
  }
  void OnOK() override {
    // Checks again at the last moment, since a project may have gone after ShowChoice last enabled
    // the button.
    if (!Open(left) || !Open(right)) return;
    CDialog::OnOK();
  }
  void OnLeft() {
    // Without a usable selection the old choice stays, though ShowChoice still checks whether it
    // is valid.
    if (ProjektInfo* p = Selected()) left = p;
    ShowChoice();
  }
  void OnRight() {
    if (ProjektInfo* p = Selected()) right = p;
    ShowChoice();
  }
  void OnSwap() {
    std::swap(left, right);
    ShowChoice();
  }
  void OnImport() {
    // The import may change the set of projects, so the rows are rebuilt and both choices checked
    // again afterwards.
    if (import_) import_();
    Fill();
    ShowChoice();
  }

  DECLARE_MESSAGE_MAP()

 private:
  // Pointers kept in the rows or in `left` and `right` can outlast their projects; this test comes
  // before their fields are read.
  static bool Open(ProjektInfo* p) { return p != nullptr && IsValidPhysicalPI(p); }
  void Fill() {
    list_.DeleteAllItems();
    int row = 0;
    for (ProjektInfo* p : LinkableMonoProjects()) {
      list_.InsertItem(row, p->pi_Name);
      list_.SetItemText(row, 1, p->pi_Folder);
      // The row carries the project pointer itself, so Selected needs no search by name, and equal
      // names in different folders stay apart.
      list_.SetItemData(row, reinterpret_cast<uintptr_t>(p));
      ++row;
    }
    // Selects the first row, so that Left and Right have something to take at once.
    if (row > 0) list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  }
  ProjektInfo* Selected() const {
    const int i = list_.GetNextItem(-1, LVNI_SELECTED);
    if (i < 0) return nullptr;
    auto* p = reinterpret_cast<ProjektInfo*>(list_.GetItemData(i));
    return Open(p) ? p : nullptr;  // a row whose project went is ignored
  }
  void ShowPath(int id, ProjektInfo* p) {
    std::string path = Open(p) ? std::string(p->pi_Folder) + p->pi_Name : std::string();
    if (!path.empty()) CompactPathToWindow(::GetDlgItem(GetSafeHwnd(), id), path);
    SetDlgItemText(GetSafeHwnd(), id, path.c_str());
  }
  void ShowChoice() {
    // Gone projects are dropped first: the paths and the state of the OK button below both depend
    // on the result.
    if (!Open(left)) left = nullptr;
    if (!Open(right)) right = nullptr;
    ShowPath(4129, left);
    ShowPath(4130, right);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDOK), left != nullptr && right != nullptr);
  }

  CListCtrl list_;
  std::function<void()> import_;
};

BEGIN_MESSAGE_MAP(CLinkProjects, CDialog)
ON_COMMAND(4131, OnLeft)
ON_COMMAND(749, OnRight)
ON_COMMAND(4132, OnSwap)
ON_COMMAND(117, OnImport)
END_MESSAGE_MAP()

}  // namespace

void RegisterImportDialogTemplates() {
  static std::once_flag once;
  // The openers call this each time; call_once adds the templates to the program's module a single
  // time, also when several threads come here.
  std::call_once(once, [] {
    ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
    m.AddDialog(kImportFormatDialog, ImportFormatTemplate());
    m.AddDialog(kExport8FormatDialog, ExportFormatTemplate(true));
    m.AddDialog(kExport16FormatDialog, ExportFormatTemplate(false));
    m.AddDialog(kConvertBitsDialog, ConvertTemplate());
    m.AddDialog(kWaveFormatDialog, WaveFormatTemplate());
    m.AddDialog(kCopyAudioDialog, CopyTemplate());
    m.AddDialog(kLinkProjectsDialog, LinkProjectsTemplate());
  });
}

int32_t RunImportFormatDialog(RawImportState& state) {
  if (!CanShow()) return -1;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  // The dialog works on a copy, so Cancel leaves the caller's rate, skip count and format word
  // untouched.
  RawImportState edited = state;
  CImportFormat dlg(edited);
  if (dlg.DoModal() != IDOK) return -1;
  state = edited;
  return static_cast<int32_t>(state.formatWord);
}

int RunExportFormatDialog(int bits) {
  // Only 8 and 16 bits have a template; another width returns -1, just like Cancel.
  if (!CanShow() || (bits != 8 && bits != 16)) return -1;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  CExportFormat dlg(bits == 8 ? kExport8FormatDialog : kExport16FormatDialog);
  if (dlg.DoModal() != IDOK) return -1;
  return dlg.choice;
}

// Returns the chosen width, 1 to 16 or 32 for float, and -1 for Cancel or a call off the
// user-interface thread.
int RunConvertBitsDialog(int sourceBits) {
  if (!CanShow()) return -1;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  CConvert dlg(sourceBits);
  if (dlg.DoModal() != IDOK) return -1;
  return dlg.targetBits;
}

bool RunWaveFormatDialog(const std::string& fileName, WaveFormatChoice& choice) {
  if (!CanShow()) return false;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  WaveFormatChoice edited = choice;
  CWaveFormat dlg(fileName, edited);
  if (dlg.DoModal() != IDOK) return false;
  choice = edited;
  return true;
}

std::vector<ProjektInfo*> LinkableMonoProjects() {
  std::vector<ProjektInfo*> out;
  // Before the system base exists the answer is an empty list.
  if (SysBase == nullptr) return out;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    // The null test of the first track stands before its flags are read, so a project without
    // tracks is skipped. A project also needs the wave kind, pi_Mode 1, no stereo flag on that
    // track and neither of the two file flag bits.
    if (p->pi_Kind != kProjektWave || s == nullptr || p->pi_Mode != 1 || (s->si_Flags & kSiStereo) ||
        (p->pi_FileFlags & (0x8 | 0x8000))) {
      continue;
    }
    out.push_back(p);
  }
  return out;
}

bool RunLinkProjectsDialog(ProjektInfo*& left, ProjektInfo*& right,
                           const std::function<void()>& importCommand) {
  if (!CanShow()) return false;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  CLinkProjects dlg(left, right, importCommand);
  // `left` and `right` are the caller's own variables; they change only after OK with both
  // projects set.
  if (dlg.DoModal() != IDOK || dlg.left == nullptr || dlg.right == nullptr) return false;
  left = dlg.left;
  right = dlg.right;
  return true;
}

// Hands the engine the five dialogs through its table of hooks, so that the engine code can ask
// them without calling this code by name. A second call only sets the same values again.
void InstallImportDialogs() {
  ImportHooks& hooks = GetImportHooks();
  hooks.importFormat = &RunImportFormatDialog;
  hooks.exportFormat = &RunExportFormatDialog;
  hooks.convertBits = &RunConvertBitsDialog;
  hooks.waveFormat = &RunWaveFormatDialog;
  hooks.linkProjects = &RunLinkProjectsDialog;
}

namespace {
// Every program and test that has these windows has the engine ask them,
// as when the engine called them itself.
const bool kImportDialogsInstalled = [] {
  // Runs with the static initializers, so GetImportHooks must already work at that time. The
  // constant exists only to give the call a place to run.
  InstallImportDialogs();
  return true;
}();
}  // namespace

// ---- CCopyDlg -------------------------------------------------------------------------

CCopyDlg::CCopyDlg() : CDialog() {}

BOOL CCopyDlg::Open(CWnd* parent) {
  if (!CanShow()) return FALSE;
  RegisterImportDialogTemplates();
  RegisterStandardControls();
  // Cleared on each opening, so that the same object can serve another copy after a cancelled one.
  cancelled_ = false;
  // The window is modeless: Create returns at once, and a click on Cancel arrives only while the
  // thread handles its messages.
  if (!Create(kCopyAudioDialog, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CCopyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The range is set before the position, so the bar counts in whole percent from 0 to 100.
  SendDlgItemMessage(GetSafeHwnd(), 1033, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessage(GetSafeHwnd(), 1033, PBM_SETPOS, 0, 0);
  SetDlgItemText(GetSafeHwnd(), 1038, "0.0 %");
  return TRUE;
}

void CCopyDlg::SetPercent(double percent) {
  // After Cancel the window is gone while the copy may still report; the updates then do nothing
  // until the caller asks Cancelled().
  if (GetSafeHwnd() == nullptr) return;
  if (percent < 0.0) percent = 0.0;
  if (percent > 100.0) percent = 100.0;
  // The bar takes the whole part and the text one decimal: 42.75 moves the bar to 42.
  SendDlgItemMessage(GetSafeHwnd(), 1033, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  SetDlgItemText(GetSafeHwnd(), 1038, text);
}

// Ticks the box of the current phase and clears the other two, so the boxes show where the copy
// is, not what it has finished.
void CCopyDlg::SetPhase(Phase phase) {
  if (GetSafeHwnd() == nullptr) return;
  CheckDlgButton(GetSafeHwnd(), 1034, phase == kReading ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(GetSafeHwnd(), 1035, phase == kWriting ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(GetSafeHwnd(), 1036, phase == kSynchronizing ? BST_CHECKED : BST_UNCHECKED);
}

void CCopyDlg::AddMessage(const std::string& text) {
  if (GetSafeHwnd() == nullptr) return;
  // The message is sent, not posted, and the list box keeps its own copy, so `text` need only live
  // until the call returns.
  SendDlgItemMessage(GetSafeHwnd(), 1037, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CCopyDlg::OnCancel() {
  // Raises the flag and destroys the window instead of calling the base OnCancel, which ends a
  // modal dialog. The object itself stays, so the copy can still read Cancelled().
  cancelled_ = true;
  DestroyWindow();
}

}  // namespace rx
