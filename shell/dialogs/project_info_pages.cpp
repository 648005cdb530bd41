/*
 * Shows and edits a project's information with one dialog class on three templates: options,
 * status and info. ShowProjektInformation loads the fields from the project and its comment file,
 * runs the dialog and stores them after OK. OnInitDialog fills the controls, and OnOK reads back
 * only those the template has, so what another page shows is kept. A page button also leaves
 * through OnOK, and the command of the wanted page is posted afterwards. The status page lists the
 * wave projects in use and can write that list to a text file.
 */
#include "shell/dialogs/project_info_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/wave_chunks.h"
#include "engine/project/tempprojects.h"
#include "engine/project/view_snap.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/record_state.h"
#include "engine/services/effproc_playglobals.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/arrangement_removal.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/settings/ini_access.h"
#include "shell/services/report_files.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

constexpr UINT kBeautyFlags = 0x1C000;
// Project flags the pages edit.
constexpr uint32_t kFlagShowOnStart = 0x8, kFlagReadOnlyComment = 0x4, kFlagMono = 0x40, kFlagLockRecorded = 0x80,
                   kFlagCdArrangement = 0x8000, kFlagNoGroupAfterMultirecord = 0x2000000, kFlagWriteProtected = 0x20;
// Runs parallel to kPageCommands and to the places in ArrangeProjectPageButtons: Options, Status,
// Mixer, Media, Info, which is not the order on screen.
constexpr int kPageButtons[5] = {3817, 3836, 3819, 3820, 3821};
constexpr UINT kPageCommands[5] = {kCmdProjectOptions, kCmdProjectStatus, kCmdMixerSetupPage, kCmdMediaLinkPage,
                                   kCmdProjectInfo};
constexpr int kPartitionsCombo = 176, kPartitionEntries = 13;
// The order is that of the indexes in PartitionEntryValue and ShowPartitions; a caption moved here
// needs the same move there.
constexpr const char* kPartitionCaptions[kPartitionEntries] = {
    "4 bars", "2 bars", "1 bar", "2 beats", "1 beat", "1/2 beat", "1/3 beat",
    "1/4 beat", "1/5 beat", "1/6 beat", "1/7 beat", "1/8 beat", "1/16 beat"};
constexpr const char* kInfoCaptions[9] = {"Name",     "Comment",    "Subject",   "Keywords", "Software",
                                          "Engineer", "Technician", "Copyright", "Artist"};

// From the top: Options, Mixer, Media, Info, Status; without the mixer page
// the last three move up one place each.
void PageButtons(dlgt::DialogTemplate& t) {
  const char* names[5] = {"Options", "Status", "Mixer", "Media", "Info"};
  // The row of each button: Status, second in the arrays, has row 4 and so y = 6 + 4 * 18 = 78.
  const int places[5] = {0, 4, 1, 2, 3};
  for (int i = 0; i < 5; ++i) {
    dlgt::Push(t, kPageButtons[i], names[i], 4, static_cast<short>(6 + places[i] * 18), 44, 14);
    t.items.back().style |= BS_PUSHLIKE;  // the page on show stays pressed
  }
}

// The constructor calls this, so the templates are known before DoModal. The dialog's methods
// address the controls by the same bare numbers, so an id changed here has to be changed there as
// well.
void RegisterTemplates() {
  using namespace dlgt;
  {
    DialogTemplate t = Frame("Project Info", 380, 250);
    PageButtons(t);
    for (int i = 0; i < 9; ++i) {
      // The comment gets a taller field of its own below, and the rows after it close the gap: i =
      // 2 comes to y = 24.
      if (i == 1) continue;
      const short y = static_cast<short>(8 + (i > 1 ? i - 1 : i) * 16);
      Static(t, 4800 + i, kInfoCaptions[i], 56, y + 2, 50);
      Edit(t, kInfoTextControls[i], 110, y, 150);
    }
    Static(t, 4801, "Comment", 56, 138, 50);
    t.items.push_back({"Edit", 304, "", 110, 136, 150, 30, ES_MULTILINE | ES_AUTOVSCROLL | WS_VISIBLE | WS_BORDER | WS_TABSTOP});
    Push(t, 498, "Get Global", 270, 8, 56);
    Push(t, 499, "Set Global", 270, 26, 56);
    Static(t, 4810, "Text comment:", 56, 172, 80);
    t.items.push_back({"Edit", kCommentEdit, "", 56, 182, 268, 40,
                       ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_VISIBLE | WS_BORDER | WS_TABSTOP});
    Check(t, 262, "Read only", 330, 182, 46);
    Push(t, 95, "Cut", 330, 196, 24);
    Push(t, 3, "Copy", 354, 196, 24);
    Push(t, 4, "Paste", 330, 210, 48);
    OkCancel(t, 230);
    Register(kProjectInfoPage, std::move(t));
  }
  {
    DialogTemplate t = Frame("Project Status", 380, 250);
    PageButtons(t);
    const char* labels[7] = {"Name:", "Folder:", "Ranges:", "Markers:", "Created:", "Last edit:", "Objects:"};
    for (int i = 0; i < 7; ++i) {
      const short y = static_cast<short>(8 + i * 12);
      Static(t, 4820 + i, labels[i], 56, y, 50);
      // The values run from 252 on in the order ShowStatus fills them: i = 4, "Created:", is
      // control 256.
      Static(t, 252 + i, "", 110, y, 260);
    }
    Static(t, 4830, "Used audio files:", 56, 94, 100);
    t.items.push_back({"ListBox", kUsedWaveList, "", 56, 104, 318, 100,
                       LBS_NOTIFY | LBS_USETABSTOPS | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL});
    Static(t, 4831, "Total:", 300, 94, 24);
    Static(t, kUsedWaveTotal, "", 326, 94, 48);
    Push(t, kWriteFileList, "Write to Document...", 56, 208, 110);
    Push(t, 114, "Show", 172, 208, 60);
    Push(t, 115, "Select users", 238, 208, 80);
    OkCancel(t, 230);
    Register(kProjectStatusPage, std::move(t));
  }
  {
    DialogTemplate t = Frame("Project Options", 380, 250);
    PageButtons(t);
    Check(t, 280, "Mono", 56, 8, 200);
    Check(t, 284, "Lock recorded objects", 56, 22, 200);
    Check(t, 285, "Group objects after multitrack recording", 56, 36, 200);
    Check(t, 331, "CD arrangement mode", 56, 50, 200);
    Check(t, 261, "Show on start", 56, 64, 200);
    Static(t, 4840, "Beats per bar:", 56, 86, 70);
    Edit(t, 102, 130, 84, 40);
    Static(t, 4841, "Beat unit:", 56, 104, 70);
    Edit(t, 161, 130, 102, 40);
    Static(t, 4842, "Ticks per quarter:", 56, 122, 70);
    Edit(t, 162, 130, 120, 40);
    Static(t, 4843, "Grid partitions:", 56, 140, 70);
    Combo(t, kPartitionsCombo, 130, 138, 70, true, 150);
    OkCancel(t, 230);
    Register(kProjectOptionsPage, std::move(t));
  }
}

// A wave project's view kept as an arrangement. The pages treat it like a wave project: no mixer
// page, and dates from the linked wave.
bool IsLinkedArrangement(const ProjektInfo* p) {
  return p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

std::string CommentPath(const ProjektInfo* p) {
  std::string path = JoinPath(p->pi_Folder, p->pi_Name);
  SetExtensionASC(path, true);
  return path;
}

std::string DateText(int64_t t) {
  // 0 stands for no date and gives an empty text, not a day in 1970.
  if (t == 0) return {};
  const std::time_t when = static_cast<std::time_t>(t);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return {};
  char date[64] = {}, time[64] = {};
  std::strftime(date, sizeof date, "%x", &local);
  std::strftime(time, sizeof time, "%X", &local);
  return std::string(date) + "  " + time;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values, which a plain char can have for letters outside
    // ASCII.
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

// The wave projects the arrangement plays from (a wave project: itself).
std::vector<ProjektInfo*> UsedWaveProjekts(const ProjektInfo* p) {
  std::vector<ProjektInfo*> used;
  if (SysBase == nullptr) return used;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    // One test per wave joins the three ways of belonging, so a wave that fits two of them is
    // still listed once. The linked wave of a view is taken even if IsProjektUsedByVip says no.
    if (w == p || (p->pi_Kind == kProjektVirtual && IsProjektUsedByVip(p, w)) ||
        (IsLinkedArrangement(p) && p->pi_LinkedWaveProjekt == w)) {
      used.push_back(w);
    }
  }
  return used;
}

// Adds to `*kb` and does not set it, so the caller can total over several waves. A file of
// 5,242,880 bytes adds 5120 and gives "(5.0 MB)"; when no size above 0 is found, nothing is added
// and there is no suffix. The tab suits the tab stops of the list box.
std::string SizeSuffix(const ProjektInfo* w, double* kb) {
  const int64_t bytes = AudioFileBytes(projectfile::ProjektFilePath(w));
  if (bytes <= 0) return {};
  *kb += static_cast<double>(bytes) / 1024.0;
  char text[64];
  std::snprintf(text, sizeof text, " \t(%.1f MB)", static_cast<double>(bytes) / 1024.0 / 1024.0);
  return text;
}

// The whole path, not just the name; FillUsedWaveList cuts off the project folder where it wants
// to.
std::string FileNameOf(const ProjektInfo* w) { return projectfile::ProjektFilePath(w); }

}  // namespace

CVirtualProjectInformation::CVirtualProjectInformation(UINT templateId, CWnd* parent)
    : CBeautyDialog(templateId, parent, kBeautyFlags) {
  RegisterTemplates();
}

void CVirtualProjectInformation::SetText(int id, const std::string& text) {
  ::SetDlgItemText(GetSafeHwnd(), id, text.c_str());
}

std::string CVirtualProjectInformation::Text(int id, size_t most) const {
  std::string text = GetDlgItemString(GetSafeHwnd(), id);
  if (text.size() > most) text.resize(most);
  return text;
}

// A control the page lacks is passed over, which lets OnInitDialog set the boxes of all three
// pages without asking which one is open.
void CVirtualProjectInformation::SetCheck(int id, int value) {
  if (HWND c = ::GetDlgItem(GetSafeHwnd(), id)) ::SendMessage(c, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An absent box also reads as 0, so OnOK makes sure of the page before it takes the answer.
int CVirtualProjectInformation::Check(int id) const {
  HWND c = ::GetDlgItem(GetSafeHwnd(), id);
  return c != nullptr && ::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

BOOL CVirtualProjectInformation::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // The page buttons stay plain: a skinned push button keeps no pressed state.
  const int ids[] = {IDOK, IDCANCEL, 498, 499, 95, 3, 4, kWriteFileList, 114, 115};
  // Each entry of `ids` needs a button object of its own; an id this page lacks leaves its object
  // unattached.
  static_assert(std::size(ids) == sizeof buttons_ / sizeof buttons_[0]);
  for (size_t i = 0; i < std::size(buttons_); ++i) {
    if (::GetDlgItem(d, ids[i]) != nullptr) AttachDialogButton(buttons_[i], static_cast<UINT>(ids[i]), this);
  }
  for (int i = 0; i < 9; ++i) SetText(kInfoTextControls[i], infoTexts[i]);
  SetText(kCommentEdit, comment);
  SetCheck(262, readOnly);
  SetCheck(261, showOnStart);
  SetCheck(280, mono);
  SetCheck(284, lockRecorded);
  SetCheck(285, groupAfterMultirecord);
  SetCheck(331, cdArrangementMode);
  SetText(102, std::to_string(numerator));
  SetText(161, std::to_string(denominator));
  SetText(162, std::to_string(ppq));
  ShowPartitions();
  if (HWND edit = ::GetDlgItem(d, kCommentEdit)) {
    const bool locked = readOnly != 0 || (project->pi_Flags & kFlagWriteProtected) != 0;
    ::SendMessage(edit, EM_SETREADONLY, locked ? TRUE : FALSE, 0);
  }
  // The lock boxes mean nothing for an arrangement's wave view.
  if (IsLinkedArrangement(project)) {
    for (int id : {284, 285}) ::EnableWindow(::GetDlgItem(d, id), FALSE);
  }
  const bool plainArrangement = project->pi_Kind == kProjektVirtual && !IsLinkedArrangement(project);
  for (int id : {114, 115}) {
    if (HWND c = ::GetDlgItem(d, id)) ::EnableWindow(c, plainArrangement ? TRUE : FALSE);
  }
  ArrangeProjectPageButtons();
  UpdateProjectInfoPageButtons();
  ShowStatus();
  return TRUE;
}

void CVirtualProjectInformation::ArrangeProjectPageButtons() {
  HWND d = GetSafeHwnd();
  if (project->pi_Kind == kProjektVirtual && !IsLinkedArrangement(project)) return;
  // No mixer page for a wave project: the buttons below move up one place.
  RECT places[5] = {};  // by the order of kPageButtons
  // The places are all read before a button moves: Media takes Mixer's place, Info that of Media
  // and Status that of Info, and a place read after its button had moved would be the wrong one.
  for (int i = 0; i < 5; ++i) {
    if (HWND c = ::GetDlgItem(d, kPageButtons[i])) {
      ::GetWindowRect(c, &places[i]);
      ::ScreenToClient(d, reinterpret_cast<POINT*>(&places[i].left));
      ::ScreenToClient(d, reinterpret_cast<POINT*>(&places[i].right));
    }
  }
  if (HWND mixer = ::GetDlgItem(d, 3819)) {
    ::ShowWindow(mixer, SW_HIDE);
    ::EnableWindow(mixer, FALSE);
  }
  const auto moveTo = [&](int id, const RECT& r) {
    if (HWND c = ::GetDlgItem(d, id)) ::MoveWindow(c, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  moveTo(3820, places[2]);
  moveTo(3821, places[3]);
  moveTo(3836, places[4]);
}

void CVirtualProjectInformation::UpdateProjectInfoPageButtons() {
  const int current = pageMode == 2 ? 3836 : pageMode == 16 ? 3821 : 3817;
  for (int id : kPageButtons) SetCheck(id, id == current ? 1 : 0);
}

void CVirtualProjectInformation::ShowStatus() {
  HWND d = GetSafeHwnd();
  // Control 252 marks the status page; the others return before the files are measured.
  if (::GetDlgItem(d, 252) == nullptr) return;
  // A wave view shows the dates of the wave behind it, while name, folder and counts stay its own.
  const ProjektInfo* dates = IsLinkedArrangement(project) && project->pi_LinkedWaveProjekt != nullptr
                                 ? project->pi_LinkedWaveProjekt
                                 : project;
  SetText(252, project->pi_Name);
  SetText(253, project->pi_Folder);
  SetText(254, std::to_string(project->pi_RangeCount));
  SetText(255, std::to_string(project->pi_MarkerCount[0]));
  SetText(256, DateText(dates->pi_Created));
  SetText(257, DateText(dates->pi_Modified));
  SetText(258, std::to_string(project->pi_Kind == kProjektVirtual ? CountObjects(project, nullptr, nullptr) : 0));
  const double kb = FillUsedWaveList();
  char total[64];
  // 10485760 KB are 10 GB: below that 5242880 shows as "5120.0 MB", above it 12582912 as "12.0
  // GB".
  if (kb < 10485760.0) {
    std::snprintf(total, sizeof total, "%.1f MB", kb / 1024.0);
  } else {
    std::snprintf(total, sizeof total, "%.1f GB", kb / 1048576.0);
  }
  SetText(kUsedWaveTotal, total);
}

double CVirtualProjectInformation::FillUsedWaveList() {
  waveLines_.clear();
  double kb = 0;
  std::string prefix = project->pi_Folder;
  // The closing separator keeps a folder "Song" from matching a neighbour "Songs".
  AppendBackslash(prefix);
  const bool linked = IsLinkedArrangement(project);
  // Waves outside the arrangement's folder are held back so that they come last, under a caption
  // of their own.
  std::vector<const ProjektInfo*> outside;
  // Each call adds the wave's size to `kb`, so a wave must pass through here once only.
  const auto line = [&](const ProjektInfo* w, bool relative) {
    std::string name = FileNameOf(w);
    if (relative && StartsWithNoCase(name, prefix)) name = name.substr(prefix.size());
    if (w->pi_ChangeCount != 0) name += " *";
    return name + SizeSuffix(w, &kb);
  };
  for (const ProjektInfo* w : UsedWaveProjekts(project)) {
    std::string folder = w->pi_Folder;
    AppendBackslash(folder);
    // Only a plain arrangement splits its list and shortens names; a wave project or wave view
    // shows full paths in one group.
    if (linked || project->pi_Kind != kProjektVirtual || StartsWithNoCase(folder, prefix)) {
      waveLines_.push_back(line(w, project->pi_Kind == kProjektVirtual && !linked));
    } else {
      outside.push_back(w);
    }
  }
  if (!outside.empty()) {
    waveLines_.emplace_back();
    waveLines_.push_back(ResString(406, "[outside project folder]"));
    for (const ProjektInfo* w : outside) waveLines_.push_back(line(w, false));
  }
  if (HWND list = ::GetDlgItem(GetSafeHwnd(), kUsedWaveList)) {
    ::SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& l : waveLines_) ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
    ::SendMessage(list, LB_SETHORIZONTALEXTENT, 1000, 0);
  }
  return kb;
}

std::string CVirtualProjectInformation::WriteProjektFileList() {
  if (project == nullptr) return {};
  std::string out;
  const std::string title = ResString(179, "restorix") + " - File List";
  out += title + "\r\n" + std::string(title.size(), '-') + "\r\n";
  const bool arrangement = project->pi_Kind == kProjektVirtual && !IsLinkedArrangement(project);
  const std::string file =
      arrangement ? projectfile::VipProjektFilePath(project) : projectfile::ProjektFilePath(project);
  out += "Project: \"" + file + "\"\r\n\r\n";
  char text[512];
  std::snprintf(text, sizeof text, "Ranges:  %d\r\nMarkers: %d\r\nCreation Time:  %s\r\nLast Edit Time: %s\r\n",
                project->pi_RangeCount, project->pi_MarkerCount[0], DateText(project->pi_Created).c_str(),
                DateText(project->pi_Modified).c_str());
  out += text;
  const std::vector<ProjektInfo*> used = UsedWaveProjekts(project);
  if (project->pi_Kind == kProjektVirtual) {
    int64_t bytes = 0;
    // A negative size is counted as 0, so that it takes nothing off the total.
    for (const ProjektInfo* w : used) bytes += std::max<int64_t>(0, AudioFileBytes(projectfile::ProjektFilePath(w)));
    std::snprintf(text, sizeof text, "Objects: %d\r\nComplete File Space: %s\r\n", CountObjects(project, nullptr, nullptr),
                  FormatByteSize(bytes).c_str());
    out += text;
  }
  out += "\r\n\r\n";
  int number = 0;
  for (const ProjektInfo* w : used) {
    double kb = 0;
    const std::string size = SizeSuffix(w, &kb);
    std::snprintf(text, sizeof text, "%3d.  \"%s\"", ++number, FileNameOf(w).c_str());
    out += text + size + "\r\n";
  }
  std::string path;
  // When the file cannot be written, nothing is opened and the empty path tells the caller.
  if (!WriteProjektTextFile(project, out, false, &path)) return {};
  (void)::ShellExecute(GetSafeHwnd(), "open", path.c_str(), nullptr, nullptr, SW_SHOW);
  return path;
}

namespace {

// The time signature's bounds: a bar of 1 to 64 beats, of 1 to 16 parts.
constexpr int kNumeratorMost = 64, kDenominatorMost = 16;

// The whole number a signature field holds, held to 1 .. most; false when
// it holds no number.
bool SignatureValue(const std::string& text, int most, int* value) {
  char* end = nullptr;
  // Reading stops at the first character that is no digit. With a limit of 64, "7/8" gives 7, "0"
  // gives 1 and "100" gives 64.
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *value = static_cast<int>(std::clamp<long>(v, 1, most));
  return true;
}

// The grid partitions of combo 176's entries, by index (0 to 12): 0 to 2
// span four, two and one bars of the signature (as negative beat counts),
// then two beats, one beat and the divisions 2 to 8 and 16.
int PartitionEntryValue(int index, int numerator, int denominator) {
  // Quarter notes in a bar of the signature.
  const double quarters = static_cast<double>(numerator) / (std::max(1, denominator) * 0.25);
  // 4/4 has 4 quarters, so the bar entries are -16, -8 and -4; 6/8 has 3 and gives -12, -6 and -3.
  // The cast drops fractions: a bar of 7/8, 3.5 quarters, is -3.
  switch (index) {
    case 0: return static_cast<int>(-4.0 * quarters);
    case 1: return static_cast<int>(-2.0 * quarters);
    case 2: return static_cast<int>(-quarters);
    case 3: return -2;
    case 4: return 1;
    case 12: return 16;
    // Entries 5 to 11 stand for 2 to 8 parts of a beat; an index out of range counts as one beat.
    default: return index >= 5 && index <= 11 ? index - 3 : 1;
  }
}

}  // namespace

void CVirtualProjectInformation::SignatureFieldLeft(int id) {
  int value = 0;
  // A field without a number keeps its text and the old signature. Otherwise the field shows the
  // value as held to the limits, so 0 turns into 1.
  if (SignatureValue(Text(id, 32), id == 102 ? kNumeratorMost : kDenominatorMost, &value)) {
    SetText(id, std::to_string(value));
    (id == 102 ? numerator : denominator) = value;
  }
  // The bar entries span bars of the new signature.
  ApplyPartitionChoice();
}

void CVirtualProjectInformation::ShowPartitions() {
  HWND combo = ::GetDlgItem(GetSafeHwnd(), kPartitionsCombo);
  if (combo == nullptr) return;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const char* caption : kPartitionCaptions) {
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption));
  }
  int entry = -1;
  // The bar entries are tried first, as their values can meet others: in 2/4 one bar is -2, the
  // same as "2 beats", and then counts as the bar, which follows the signature.
  for (int i = 0; i < 3 && entry < 0; ++i) {
    if (partitions == PartitionEntryValue(i, numerator, denominator)) entry = i;
  }
  if (entry < 0) {
    // The reverse of PartitionEntryValue: 4 parts lead to entry 7, "1/4 beat".
    if (partitions >= 2 && partitions <= 8) entry = partitions + 3;
    else if (partitions == 16) entry = 12;
    else if (partitions == -2) entry = 3;
    else if (partitions == 1 || partitions == -1) {
      entry = 4;
      partitions = 1;
    }
  }
  if (entry >= 0) {
    partitionChoice_ = entry;
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    return;
  }
  // A value no entry has: the one-beat entry, showing the number itself,
  // which a change of the signature leaves as it is.
  partitionChoice_ = -1;
  ::SendMessage(combo, CB_SETCURSEL, 4, 0);
  ::SetWindowText(combo, std::to_string(partitions).c_str());
}

void CVirtualProjectInformation::ApplyPartitionChoice() {
  // A chosen entry is worked out anew from the signature: "1 bar" goes from -4 to -3 when 4/4
  // becomes 3/4. A typed number has the choice -1 and stays.
  if (partitionChoice_ >= 0) partitions = PartitionEntryValue(partitionChoice_, numerator, denominator);
}

void CVirtualProjectInformation::PartitionsTyped() {
  const std::string text = Text(kPartitionsCombo, 32);
  // At most four characters: digits, after one '-' at most.
  if (text.size() > 4) return;
  const size_t digits = text.starts_with('-') ? 1 : 0;
  // An empty field or a lone "-" is a number still being typed, so the last value and choice stay
  // in force.
  if (text.size() == digits) return;
  for (size_t i = digits; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return;
  }
  // Dropping the choice keeps a later change of the signature from overwriting the typed number. A
  // 0 is taken here and stored as 1 in the end.
  partitions = std::atoi(text.c_str());
  partitionChoice_ = -1;
}

BOOL CVirtualProjectInformation::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_KILLFOCUS && (id == 102 || id == 161)) {
    SignatureFieldLeft(id);
    return TRUE;
  }
  if (id == kPartitionsCombo && HIWORD(wParam) == CBN_SELCHANGE) {
    const LRESULT entry = ::SendDlgItemMessage(GetSafeHwnd(), kPartitionsCombo, CB_GETCURSEL, 0, 0);
    if (entry >= 0 && entry < kPartitionEntries) {
      partitionChoice_ = static_cast<int>(entry);
      ApplyPartitionChoice();
    }
    return TRUE;
  }
  if (id == kPartitionsCombo && HIWORD(wParam) == CBN_EDITCHANGE) {
    PartitionsTyped();
    return TRUE;
  }
  // The notifications above carry other codes than a click, so they have to be handled before this
  // test sends the rest to the base class.
  if (HIWORD(wParam) != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  for (int i = 0; i < 5; ++i) {
    if (id != kPageButtons[i]) continue;
    // A click on the open page's own button only restores the pressed look, which the click may
    // have changed.
    if (kPageCommands[i] == (pageMode == 2 ? kCmdProjectStatus : pageMode == 16 ? kCmdProjectInfo : kCmdProjectOptions)) {
      UpdateProjectInfoPageButtons();
      return TRUE;
    }
    // Set before OnOK, as ShowProjektInformation looks at it once the dialog has closed. Changing
    // the page thus keeps the edits, just as OK does.
    nextCommand = kPageCommands[i];
    OnOK();
    return TRUE;
  }
  switch (id) {
    case kWriteFileList:
      (void)WriteProjektFileList();
      return TRUE;
    case 262:
      // The edit field follows the box at once; the project's flag changes only after OK.
      readOnly = Check(262);
      ::SendDlgItemMessage(GetSafeHwnd(), kCommentEdit, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
      return TRUE;
    case 95:
    case 3:
    case 4:
      ::SendDlgItemMessage(GetSafeHwnd(), kCommentEdit, id == 95 ? WM_CUT : id == 3 ? WM_COPY : WM_PASTE, 0, 0);
      return TRUE;
    case 498:
      // Fills the fields alone, so Cancel still leaves the project as it was; the field's own text
      // is handed over as the fallback.
      for (int i = 0; i < 9; ++i) {
        SetText(kInfoTextControls[i], ReadIniString("Infos", kInfoTextIds[i], Text(kInfoTextControls[i]).c_str()));
      }
      return TRUE;
    case 499:
      // Written to the settings at once; Cancel does not take it back.
      for (int i = 0; i < 9; ++i) (void)WriteIniString("Infos", kInfoTextIds[i], Text(kInfoTextControls[i]).c_str());
      return TRUE;
    default:
      break;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CVirtualProjectInformation::OnOK() {
  HWND d = GetSafeHwnd();
  // An absent control has no text to give, so without these tests a page would wipe the values it
  // does not show.
  if (::GetDlgItem(d, kCommentEdit) != nullptr) comment = Text(kCommentEdit, kCommentTextMost);
  for (int i = 0; i < 9; ++i) {
    if (::GetDlgItem(d, kInfoTextControls[i]) != nullptr) infoTexts[i] = Text(kInfoTextControls[i]);
  }
  if (::GetDlgItem(d, 262) != nullptr) readOnly = Check(262);
  if (::GetDlgItem(d, 261) != nullptr) showOnStart = Check(261);
  // Box 280 stands for the options page: the other three are on the same template.
  if (::GetDlgItem(d, 280) != nullptr) {
    mono = Check(280);
    lockRecorded = Check(284);
    groupAfterMultirecord = Check(285);
    cdArrangementMode = Check(331);
  }
  const auto number = [&](int id, int* value, int least, int most) {
    if (::GetDlgItem(d, id) == nullptr) return;
    const std::string text = Text(id, 32);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Not a number or out of range: the value stays.
    if (end != text.c_str() && v >= least && v <= most) *value = static_cast<int>(v);
  };
  // The signature as leaving its fields holds it, also when OK comes while
  // one of them has the focus.
  for (const auto& [id, value, most] : {std::tuple{102, &numerator, kNumeratorMost},
                                        std::tuple{161, &denominator, kDenominatorMost}}) {
    if (::GetDlgItem(d, id) != nullptr) (void)SignatureValue(Text(id, 32), most, value);
  }
  // A bar entry spans bars of that signature, as after leaving the field.
  ApplyPartitionChoice();
  // Unlike the signature this is not held to its limits: a number outside 1 to 32767 leaves the
  // old value.
  number(162, &ppq, 1, 32767);
  CBeautyDialog::OnOK();
}

void ShowProjektInformation(ProjektInfo* project, int command, int /*flags*/) {
  if (project == nullptr) return;
  const UINT templ = command == static_cast<int>(kCmdProjectInfo)     ? kProjectInfoPage
                     : command == static_cast<int>(kCmdProjectStatus) ? kProjectStatusPage
                                                                       : kProjectOptionsPage;
  CVirtualProjectInformation dialog(templ, AfxGetMainWnd());
  dialog.project = project;
  dialog.pageMode = templ == kProjectInfoPage ? 16 : templ == kProjectStatusPage ? 2 : 1;
  dialog.showOnStart = (project->pi_Flags & kFlagShowOnStart) != 0;
  dialog.readOnly = (project->pi_Flags & kFlagReadOnlyComment) != 0;
  // A comment file is read up to the buffer; a longer one is cut there.
  const std::string commentPath = CommentPath(project);
  std::string bytes;
  if (platform::ReadWholeFile(commentPath, bytes)) {
    if (bytes.size() > kCommentBufferBytes - 1) bytes.resize(kCommentBufferBytes - 1);
    // The text ends at the zero byte that saving appends; a file without one is taken whole.
    dialog.comment = bytes.substr(0, bytes.find('\0'));
  }
  for (int i = 0; i < 9; ++i) {
    if (project->pi_InfoTexts[i] != nullptr) dialog.infoTexts[i] = project->pi_InfoTexts[i];
  }
  dialog.mono = (project->pi_Flags & kFlagMono) != 0;
  dialog.lockRecorded = (project->pi_Flags & kFlagLockRecorded) != 0;
  // The stored bit means the opposite of the box: set, it turns the grouping off.
  dialog.groupAfterMultirecord = (project->pi_Flags & kFlagNoGroupAfterMultirecord) == 0;
  dialog.cdArrangementMode = (project->pi_Flags & kFlagCdArrangement) != 0;
  dialog.numerator = project->pi_TimeSigNum;
  dialog.denominator = project->pi_TimeSigDen;
  dialog.ppq = project->pi_TicksPerQuarter;
  // The sign of the partitions is kept as a snap flag.
  dialog.partitions = std::max(1, project->pi_GridFactor);
  // A stored factor of 3 with this flag becomes -3, the form the grid entries use for spans of
  // several beats.
  if ((project->pi_SnapFlags & kSnapGridMultiplies) != 0) dialog.partitions = -dialog.partitions;
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  // The project may have been closed while the dialog ran.
  if (!IsOpenProjekt(project, kOpenWaveProjekt | kOpenArrangement)) return;
  if (result != IDOK) return;
  const auto flag = [&](uint32_t bit, bool on) {
    project->pi_Flags = on ? (project->pi_Flags | bit) : (project->pi_Flags & ~bit);
  };
  flag(kFlagMono, dialog.mono != 0);
  flag(kFlagLockRecorded, dialog.lockRecorded != 0);
  flag(kFlagNoGroupAfterMultirecord, dialog.groupAfterMultirecord == 0);
  flag(kFlagCdArrangement, dialog.cdArrangementMode != 0);
  for (int i = 0; i < 9; ++i) {
    // Empty before and after needs no work; a text that was emptied is deleted and its pointer set
    // to null, so that a null pointer stands for no text.
    if (project->pi_InfoTexts[i] == nullptr && dialog.infoTexts[i].empty()) continue;
    if (dialog.infoTexts[i].empty()) {
      DeleteInfoText(project->pi_InfoTexts[i]);
      project->pi_InfoTexts[i] = nullptr;
    } else {
      SetInfoText(project, i, dialog.infoTexts[i].c_str());
    }
  }
  if (IsLinkedArrangement(project) && project->pi_LinkedWaveProjekt != nullptr) {
    CopyProjektInfoTexts(project, project->pi_LinkedWaveProjekt);
  }
  project->pi_TimeSigNum = dialog.numerator;
  project->pi_TimeSigDen = dialog.denominator;
  project->pi_TicksPerQuarter = dialog.ppq;
  int partitions = dialog.partitions;
  // The sign goes back into the snap flag, so the stored factor is 1 or more: -4 sets the flag and
  // stores 4.
  if (partitions < 0) {
    project->pi_SnapFlags |= kSnapGridMultiplies;
    partitions = -partitions;
  } else {
    project->pi_SnapFlags &= ~kSnapGridMultiplies;
  }
  project->pi_GridFactor = partitions < 2 ? 1 : partitions;
  // An existing comment file is rewritten even when emptied; an empty
  // comment makes no new one. The zero byte ends the text in the file.
  if (platform::FileExists(commentPath) || !dialog.comment.empty()) {
    std::string text = dialog.comment;
    text.push_back('\0');
    (void)platform::WriteFileAtomically(commentPath, text);
  }
  flag(kFlagReadOnlyComment, dialog.readOnly != 0);
  flag(kFlagShowOnStart, dialog.showOnStart != 0);
  // Raised by each OK, also when nothing was edited or a page button was used; the status list
  // marks a wave with a count other than 0 by " *".
  project->pi_ChangeCount += 1;
  if (dialog.nextCommand != 0) {
    // Posted and not sent: the next page then opens after this function has returned and its
    // dialog is gone.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, dialog.nextCommand, 0);
  } else {
    RedrawProjectTracks(project, 0, 1);
  }
}

}  // namespace rx
