/*
 * Offers the arrangements of the recent-file list for deletion together with the audio files they
 * use, and tells the compaction whether a saved arrangement still uses a wave. The dialog keeps
 * its rows in projects_ and files_. A selection rebuilds files_ from the arrangement's bytes,
 * ticks change it, and the deletion runs over it after the warning dialog is confirmed. Position i
 * in projects_ is also row i of the project list and entry i of the combo box, so an insertion or
 * removal has to touch all three. Audio is deleted by families, and DeletableAudioFamily decides
 * what belongs to one, for the usage checks as for the deletion itself.
 */
#include "shell/dialogs/arrangement_removal.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/compaction.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/arrangement_audio_files.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/recentfiles.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

constexpr UINT kBeautyFlags = 0x1C000;
// Column 0 of the file list ticks and unticks (its width in pixels).
constexpr int kTickColumnWidth = 55;

// Registers both dialogs at once. The warning dialog's own constructor registers nothing, so it
// depends on the delete dialog having been constructed before it. kDeleteFileList names a list
// view in the first template and a plain list box in the second, which is why the two are filled
// with different messages.
void RegisterTemplates() {
  using namespace dlgt;
  DialogTemplate t = Frame("Delete project", 400, 250);
  // These three items have no size and are not marked visible. They carry the column titles, which
  // OnInitDialog reads back by the ids 706 to 708.
  t.items.push_back({"Static", 706, "Delete", 0, 0, 0, 0, 0});
  t.items.push_back({"Static", 707, "File", 0, 0, 0, 0, 0});
  t.items.push_back({"Static", 708, "Size", 0, 0, 0, 0, 0});
  Static(t, 4968, "Projects:", 6, 6, 200);
  t.items.push_back({kListViewClass, kDeleteProjectList, "", 6, 16, 366, 70,
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE | WS_BORDER | WS_TABSTOP});
  // The combo box shares the rectangle of the project list but is not created visible. It has no
  // sort style, so its entries stay in the order of projects_ and an index fits both.
  t.items.push_back({"ComboBox", kDeleteProjectCombo, "", 6, 16, 366, 80, CBS_DROPDOWNLIST | WS_VSCROLL});
  Push(t, kDeleteProjectSearch, "...", 376, 16, 18, 14);
  Static(t, 4969, "Used audio files:", 6, 92, 200);
  t.items.push_back({kListViewClass, kDeleteFileList, "", 6, 102, 388, 100,
                     LVS_REPORT | LVS_SHOWSELALWAYS | WS_VISIBLE | WS_BORDER | WS_TABSTOP});
  Static(t, kDeleteStatus, "", 6, 208, 388, 10);
  Push(t, kDeleteButton, "Delete", 6, 228, 60);
  Push(t, IDOK, "Close", 334, 228, 60);
  Register(kDeleteProjectDialog, std::move(t));

  DialogTemplate w = Frame("Delete project", 300, 170);
  Static(w, 4970, "Following files will be deleted:", 6, 6, 280);
  w.items.push_back({"ListBox", kDeleteFileList, "", 6, 18, 288, 120, WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL});
  Push(w, IDOK, "Delete files", 6, 148, 70);
  Push(w, IDCANCEL, "Cancel", 224, 148, 70);
  Register(kDeleteProjectWarningDialog, std::move(w));
}

// Zero and negative sizes give an empty text, so an unknown size shows as nothing instead of as
// zero bytes.
std::string SizeText(int64_t bytes) { return bytes > 0 ? FormatByteSize(bytes) : std::string(); }

// A file the deletion may remove: it exists as a regular file and is no
// symbolic link (which would make the deletion act on another place).
bool IsPlainFile(const std::string& path) {
  // symlink_status looks at the link itself and not at its target. With the error code passed in,
  // a missing or unreachable path throws nothing and just fails the comparison.
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular;
}

// Brings two spellings of a path to one form for comparison, so that "a/b/../x.wav" equals
// "a/x.wav". It works on the text alone and never touches the disk: the file need not exist, and
// links are not resolved.
std::string Lexical(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

bool IsArrangementFile(const std::string& path) {
  const std::string ext = GetLowerPathExtension(path);
  return ext == ".vip";
}

}  // namespace

// Size of the audio behind one path, summed over the family members with the roles file, part and
// sample; members with other roles are not counted, although the deletion takes them too. A
// missing file, a link or a family that cannot be listed gives 0. AudioFilesOf hands this function
// on as the callback that measures each file.
int64_t AudioFileBytes(const std::string& path) {
  std::vector<WaveFamilyFile> family;
  if (!IsPlainFile(path) || !ListWaveFileFamily(path, &family)) return 0;
  int64_t bytes = 0;
  for (const WaveFamilyFile& f : family) {
    if (f.role == WaveFamilyFile::kFile || f.role == WaveFamilyFile::kPart || f.role == WaveFamilyFile::kSample) {
      // A negative answer from FileSize counts as 0 and so cannot lower the sum.
      bytes += std::max<int64_t>(0, platform::FileSize(f.path));
    }
  }
  return bytes;
}

namespace {

// Reads the whole arrangement file and lists the audio it names. `readable` separates an
// arrangement without audio (true, empty list) from one that is missing, a link or not understood
// (false). The dialog enables its Delete button by it; callers that only look for other users pass
// null.
std::vector<projectfile::ArrangementAudioFile> AudioFilesOf(const std::string& arrangement, bool* readable) {
  std::vector<projectfile::ArrangementAudioFile> files;
  std::string bytes;
  const bool ok = IsPlainFile(arrangement) && platform::ReadWholeFile(arrangement, bytes) &&
                  projectfile::ListArrangementAudioFiles(bytes, arrangement, AudioFileBytes, &files);
  if (readable) *readable = ok;
  return files;
}

// The size comes from what the arrangement file records about itself and not from measuring its
// audio, so filling the project list needs one file read per row.
int64_t StoredSizeOf(const std::string& arrangement) {
  std::string bytes;
  if (!IsPlainFile(arrangement) || !platform::ReadWholeFile(arrangement, bytes)) return 0;
  return projectfile::ReadArrangementStoredSize(bytes);
}

// Puts "_bak" before the extension and keeps the extension's spelling: "song.VIP" gives
// "song_bak.VIP". Only the name is formed here; the caller checks that the file exists.
std::string BackupPathOf(const std::string& arrangement) {
  const std::string ext = GetPathExtension(arrangement);
  return arrangement.substr(0, arrangement.size() - ext.size()) + "_bak" + ext;
}

// Null when there is no application object or it has no recent-file list, so each caller tests the
// result before using it.
CRecentFileList* RecentFiles() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_pRecentFileList : nullptr;
}

}  // namespace

// The members of a file's family that may be deleted with it, without duplicates and in family
// order. The result is empty when the named file itself is missing or a link, even if other
// members exist.
std::vector<std::string> DeletableAudioFamily(const std::string& audioPath) {
  std::vector<std::string> out;
  std::vector<WaveFamilyFile> family;
  if (!IsPlainFile(audioPath) || !ListWaveFileFamily(audioPath, &family)) return out;
  const std::string folder = Lexical(GetPathFolderOrCurrent(audioPath));
  for (const WaveFamilyFile& f : family) {
    // A member must be a regular file in the same folder as the named one. For "audio/take.wav", a
    // member found at "other/take.wav" is left out, so a deletion never reaches into another
    // folder.
    if (!IsPlainFile(f.path) || Lexical(GetPathFolderOrCurrent(f.path)) != folder) continue;
    if (std::find(out.begin(), out.end(), f.path) == out.end()) out.push_back(f.path);
  }
  return out;
}

// Looks for a saved arrangement in the recent-file list that uses any file of this wave project,
// and returns its file name, or an empty string when none is found. Arrangements that are not in
// that list are not examined. The cost is one full read per entry plus a family listing for each
// audio file, up to the first hit.
std::string SavedArrangementUsing(const ProjektInfo* wave) {
  CRecentFileList* recent = RecentFiles();
  if (wave == nullptr || recent == nullptr) return {};
  std::vector<std::string> own;
  const auto addFamily = [&own](const std::string& path) {
    if (path.empty()) return;
    // The path itself goes in before its family, because the family is empty when the file is
    // missing or a link and the name must still match.
    own.push_back(Lexical(path));
    for (const std::string& f : DeletableAudioFamily(path)) own.push_back(Lexical(f));
  };
  addFamily(projectfile::ProjektFilePath(wave));
  // A wave project can be known by its bound file path, by folder and name, and by the files its
  // samples name. All of these are collected, since an arrangement may refer to any of them.
  addFamily(JoinPath(wave->pi_Folder, wave->pi_Name));
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&wave->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t->si_Extension != nullptr && t->si_Extension->sfi_Name[0] != '\0') addFamily(t->si_Extension->sfi_Name);
  }
  const auto owns = [&own](const std::string& path) {
    return std::find(own.begin(), own.end(), Lexical(path)) != own.end();
  };
  // The open arrangements' objects are counted by the compaction itself.
  std::vector<std::string> open;
  if (SysBase != nullptr) {
    for (const ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
      open.push_back(Lexical(projectfile::VipProjektFilePath(v)));
    }
  }
  for (int i = 0; i < recent->GetSize(); ++i) {
    std::string path = static_cast<const char*>((*recent)[i]);
    if (path.empty()) continue;
    const std::string ext = GetLowerPathExtension(path);
    // An entry without extension counts as an arrangement and gets ".VIP" below; entries with any
    // other extension, such as wave projects, are passed over.
    if (!ext.empty() && ext != ".vip") continue;
    if (ext.empty()) path += ".VIP";
    if (std::find(open.begin(), open.end(), Lexical(path)) != open.end()) continue;
    for (const auto& f : AudioFilesOf(path, nullptr)) {
      if (owns(f.path)) return GetPathFileName(path);
      // The direct comparison above fails when the arrangement names one member of a family and
      // the wave owns another, so the members are compared as well.
      for (const std::string& member : DeletableAudioFamily(f.path)) {
        if (owns(member)) return GetPathFileName(path);
      }
    }
  }
  return {};
}

// From this call on the compaction reaches SavedArrangementUsing through its hook.
void InstallSavedArrangementCheck() { GetCompactionHooks().savedUser = &SavedArrangementUsing; }

// ---- CDeleteProjectDialog ----------------------------------------------------------------

CDeleteProjectDialog::CDeleteProjectDialog(ProjektInfo* project)
    : CBeautyDialog(kDeleteProjectDialog, nullptr, kBeautyFlags), project_(project) {
  RegisterTemplates();
}

BOOL CDeleteProjectDialog::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  AttachDialogButton(buttons_[0], kDeleteButton, this);
  AttachDialogButton(buttons_[1], IDOK, this);
  AttachDialogButton(buttons_[2], kDeleteProjectSearch, this);
  projectList_.SubclassDlgItem(kDeleteProjectList, this);
  projectList_.SetExtendedStyle(projectList_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  projectList_.InsertColumn(0, "File", LVCFMT_LEFT, 445);
  projectList_.InsertColumn(1, "Size", LVCFMT_CENTER, 63);
  fileList_.SubclassDlgItem(kDeleteFileList, this);
  fileList_.SetExtendedStyle(fileList_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  fileList_.InsertColumn(0, GetDlgItemString(d, 706).c_str(), LVCFMT_CENTER, kTickColumnWidth);
  fileList_.InsertColumn(1, GetDlgItemString(d, 707).c_str(), LVCFMT_LEFT, 390);
  fileList_.InsertColumn(2, GetDlgItemString(d, 708).c_str(), LVCFMT_CENTER, 63);

  std::string own;
  // `own` stays empty for a null project or one that is not an arrangement, and then no entry is
  // filtered out. Otherwise the arrangement the dialog was opened for is not offered for deletion.
  if (project_ != nullptr && project_->pi_Kind == kProjektVirtual) own = Lexical(projectfile::VipProjektFilePath(project_));
  if (CRecentFileList* recent = RecentFiles()) {
    for (int i = 0; i < recent->GetSize(); ++i) {
      std::string path = static_cast<const char*>((*recent)[i]);
      if (path.empty()) continue;
      const std::string ext = GetLowerPathExtension(path);
      if (!ext.empty() && ext != ".vip") continue;
      if (ext.empty()) path += ".VIP";
      if (!own.empty() && Lexical(path) == own) continue;
      // The index into the recent-file list is kept beside the path, because skipped entries make
      // it differ from the row: if entry 0 is skipped, row 0 holds index 1.
      projects_.push_back({path, i});
    }
  }
  for (size_t i = 0; i < projects_.size(); ++i) {
    const std::string size = SizeText(StoredSizeOf(projects_[i].path));
    std::string line = projects_[i].path;
    if (!size.empty()) line += "  [" + size + "]";
    const int at = static_cast<int>(::SendDlgItemMessage(d, kDeleteProjectCombo, CB_ADDSTRING, 0,
                                                         reinterpret_cast<LPARAM>(line.c_str())));
    ::SendDlgItemMessage(d, kDeleteProjectCombo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                         static_cast<LPARAM>(projects_[i].recentIndex));
    const int row = projectList_.InsertItem(static_cast<int>(i), projects_[i].path.c_str());
    projectList_.SetItemText(row, 1, size.c_str());
    projectList_.SetItemData(row, static_cast<uintptr_t>(projects_[i].recentIndex));
  }
  ::SendDlgItemMessage(d, kDeleteProjectCombo, CB_SETCURSEL, 0, 0);
  if (!projects_.empty()) projectList_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  FillDeleteFileList();
  CenterWindow();
  return TRUE;
}

// The row selected in the project list, or -1 when there is none or when it lies outside
// projects_.
int CDeleteProjectDialog::SelectedProject() const {
  const int row = projectList_.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 && row < static_cast<int>(projects_.size()) ? row : -1;
}

// Brings list and combo box to the same row and rebuilds the file list. Out-of-range rows are
// ignored, which covers the -1 that the combo box and SelectedProject give for no selection.
void CDeleteProjectDialog::SelectProject(int row) {
  if (row < 0 || row >= static_cast<int>(projects_.size())) return;
  projectList_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SendDlgItemMessage(GetSafeHwnd(), kDeleteProjectCombo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  FillDeleteFileList();
}

// Rebuilds files_ and its list view for the selected project. Ticks the user had set are lost, as
// every row is made anew. Without a selection the list ends up empty and the Delete button
// disabled.
void CDeleteProjectDialog::FillDeleteFileList() {
  busy_ = true;
  files_.clear();
  fileList_.DeleteAllItems();
  const int selected = SelectedProject();
  bool readable = false;
  if (selected >= 0) {
    const std::string arrangement = projects_[static_cast<size_t>(selected)].path;
    // Who else uses which file: the open wave projects, then the other
    // arrangements offered here.
    std::vector<std::pair<std::string, std::string>> users;
    // Wave projects are entered before arrangements and the search below takes the first match, so
    // a file used by both is shown with the wave project's name.
    for (const ProjektInfo* q = ListFirstAs<ProjektInfo>(GetOpenWaveProjektList()); q; q = ListNextAs(q)) {
      const std::string name = q->pi_Name;
      for (const std::string& f : DeletableAudioFamily(projectfile::ProjektFilePath(q))) users.emplace_back(Lexical(f), name);
      for (const std::string& f : DeletableAudioFamily(JoinPath(q->pi_Folder, q->pi_Name))) {
        users.emplace_back(Lexical(f), name);
      }
    }
    for (size_t i = 0; i < projects_.size(); ++i) {
      // The second test skips the same arrangement listed under another spelling, which would
      // otherwise make its own files look used elsewhere.
      if (static_cast<int>(i) == selected || Lexical(projects_[i].path) == Lexical(arrangement)) continue;
      for (const auto& f : AudioFilesOf(projects_[i].path, nullptr)) {
        users.emplace_back(Lexical(f.path), GetPathFileName(projects_[i].path));
      }
    }
    for (const auto& f : AudioFilesOf(arrangement, &readable)) {
      FileRow row{f.path, f.bytes, f.besideArrangement, {}};
      // One member in use is enough to mark the whole row, because ticking the row deletes the
      // entire family.
      for (const std::string& member : DeletableAudioFamily(f.path)) {
        const auto user = std::find_if(users.begin(), users.end(),
                                       [&](const auto& u) { return u.first == Lexical(member); });
        if (user != users.end()) {
          row.usedBy = user->second;
          break;
        }
      }
      // Still in use elsewhere: never offered ticked.
      if (!row.usedBy.empty()) row.ticked = false;
      files_.push_back(std::move(row));
    }
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    const int row = fileList_.InsertItem(static_cast<int>(i), "");
    fileList_.SetItemText(row, 1, files_[i].path.c_str());
    fileList_.SetItemText(row, 2, SizeText(files_[i].bytes).c_str());
    // Whole kilobytes, so 5000 bytes are stored as 4. The totals are summed from files_ and do not
    // read this value.
    fileList_.SetItemData(row, static_cast<uintptr_t>(files_[i].bytes / 1024));
    ShowFileRow(row);
  }
  // The flag has to fall before UpdateDeleteTotals is called, which returns at once while it is
  // set.
  busy_ = false;
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeleteButton), readable ? TRUE : FALSE);
  UpdateDeleteTotals();
}

// Writes the tick mark and the path of one row from files_, replacing the bare path set at
// insertion. The row must be a valid index into files_; there is no check here.
void CDeleteProjectDialog::ShowFileRow(int row) {
  const FileRow& f = files_[static_cast<size_t>(row)];
  std::string mark = f.ticked ? "X" : "";
  fileList_.SetItemText(row, 0, mark.c_str());
  std::string path = f.path;
  if (!f.usedBy.empty()) path += "   (also used by " + f.usedBy + ")";
  fileList_.SetItemText(row, 1, path.c_str());
}

// A row that is used elsewhere can still be ticked by hand; the warning dialog then names the user
// once more.
void CDeleteProjectDialog::Tick(int row, bool ticked) {
  if (row < 0 || row >= static_cast<int>(files_.size())) return;
  files_[static_cast<size_t>(row)].ticked = ticked;
  ShowFileRow(row);
  UpdateDeleteTotals();
}

void CDeleteProjectDialog::UpdateDeleteTotals() {
  if (busy_) return;
  int64_t all = 0, ticked = 0;
  tickedCount_ = 0;
  for (const FileRow& f : files_) {
    // Whole bytes: rounding each file down to kilobytes first made three
    // files of 2.0 KB add up to 3.0 KB.
    all += f.bytes;
    if (f.ticked) {
      ticked += f.bytes;
      ++tickedCount_;
    }
  }
  char text[256];
  // The text must keep two %s, first for the size of all files and then for the ticked ones. A
  // result longer than 255 characters is cut to fit the buffer.
  const std::string format = ResString(379, "Total memory requirement: %s to erase: %s");
  std::snprintf(text, sizeof text, format.c_str(), FormatByteSize(all).c_str(), FormatByteSize(ticked).c_str());
  ::SetDlgItemText(GetSafeHwnd(), kDeleteStatus, text);
}

// A path already offered is only selected and not added twice. A new one goes in at row 0 of
// projects_, combo box and list alike, which moves every other row down by one.
void CDeleteProjectDialog::AddSearchedProject(const std::string& path) {
  HWND d = GetSafeHwnd();
  for (size_t i = 0; i < projects_.size(); ++i) {
    if (Lexical(projects_[i].path) == Lexical(path)) {
      SelectProject(static_cast<int>(i));
      return;
    }
  }
  // An index of -1 marks a project that did not come from the recent-file list; DeleteSelected
  // then leaves that list alone.
  projects_.insert(projects_.begin(), ProjectRow{path, -1});
  const std::string size = SizeText(StoredSizeOf(path));
  std::string line = path;
  if (!size.empty()) line += "  [" + size + "]";
  ::SendDlgItemMessage(d, kDeleteProjectCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  ::SendDlgItemMessage(d, kDeleteProjectCombo, CB_SETITEMDATA, 0, static_cast<LPARAM>(-1));
  const int row = projectList_.InsertItem(0, path.c_str());
  projectList_.SetItemText(row, 1, size.c_str());
  projectList_.SetItemData(row, static_cast<uintptr_t>(-1));
  SelectProject(0);
}

void CDeleteProjectDialog::SearchProject() {
  CFileDialog dialog(TRUE, "vip", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     ResString(21264, "Projects (*.vip)|*.vip|All files (*.*)|*.*||").c_str(), this);
  const std::string title = ResString(383, "Choose project...");
  dialog.m_ofn.title = title;
  if (dialog.DoModal() != IDOK) return;
  AddSearchedProject(static_cast<const char*>(dialog.GetPathName()));
}

// Deletes the selected arrangement, its backup and the ticked audio once the warning is confirmed;
// until then nothing has changed. files_ still describes the old selection throughout, and only
// the last call rebuilds it.
void CDeleteProjectDialog::DeleteSelected() {
  const int selected = SelectedProject();
  if (selected < 0) return;
  // A copy, since the row is erased from projects_ further down while its values are needed until
  // then.
  const ProjectRow project = projects_[static_cast<size_t>(selected)];
  std::vector<std::string> lines{project.path};
  for (const FileRow& f : files_) {
    if (!f.ticked) continue;
    lines.push_back(f.usedBy.empty() ? f.path : f.path + "   (still used by " + f.usedBy + ")");
  }
  CDeleteProjectWarningDialog warning(this, lines);
  if (warning.DoModal() != IDOK) return;

  // Only an arrangement file, never a folder or what a link points to.
  if (IsArrangementFile(project.path) && IsPlainFile(project.path)) {
    (void)platform::DeleteFile(project.path);
    const std::string backup = BackupPathOf(project.path);
    if (IsPlainFile(backup)) (void)platform::DeleteFile(backup);
  }
  if (CRecentFileList* recent = RecentFiles(); recent != nullptr && project.recentIndex >= 0 &&
                                                project.recentIndex < recent->GetSize()) {
    recent->Remove(project.recentIndex);
    for (ProjectRow& p : projects_) {
      // Removing an entry moves the later ones up. With entry 2 removed, rows holding 3 and 4 now
      // hold 2 and 3; rows with -1 or a smaller index stay as they are.
      if (p.recentIndex > project.recentIndex) --p.recentIndex;
    }
  }
  // Files that cannot be deleted are passed over.
  for (const FileRow& f : files_) {
    if (!f.ticked) continue;
    // The family is listed afresh from disk here, so the link and folder checks apply to the state
    // at the moment of deletion. A file already removed with an earlier row yields an empty
    // family.
    for (const std::string& member : DeletableAudioFamily(f.path)) (void)platform::DeleteFile(member);
  }
  projects_.erase(projects_.begin() + selected);
  ::SendDlgItemMessage(GetSafeHwnd(), kDeleteProjectCombo, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  projectList_.DeleteItem(selected);
  ::SendDlgItemMessage(GetSafeHwnd(), kDeleteProjectCombo, CB_SETCURSEL, 0, 0);
  // The first remaining project becomes the selection before the refill, which reads the selection
  // from the list.
  if (!projects_.empty()) projectList_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  FillDeleteFileList();
}

BOOL CDeleteProjectDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kDeleteButton && HIWORD(wParam) == BN_CLICKED) {
    DeleteSelected();
    return TRUE;
  }
  if (id == kDeleteProjectSearch && HIWORD(wParam) == BN_CLICKED) {
    SearchProject();
    return TRUE;
  }
  // Setting the selection from code sends no CBN_SELCHANGE, so the CB_SETCURSEL in SelectProject
  // does not lead back here.
  if (id == kDeleteProjectCombo && HIWORD(wParam) == CBN_SELCHANGE) {
    const int at = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kDeleteProjectCombo, CB_GETCURSEL, 0, 0));
    SelectProject(at);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

BOOL CDeleteProjectDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr != nullptr && hdr->code == NM_CLICK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // A click beside the rows reports item -1 and must not index files_. Only clicks within the
    // first 55 pixels toggle the tick; one further right goes on to the base class.
    if (static_cast<int>(wParam) == kDeleteFileList && click->iItem >= 0 && click->ptAction.x < kTickColumnWidth) {
      Tick(click->iItem, !files_[static_cast<size_t>(click->iItem)].ticked);
      return TRUE;
    }
    // The guard keeps a click notification that arrives during SelectProject from starting a
    // second refill inside the first.
    if (static_cast<int>(wParam) == kDeleteProjectList && !clickGuard_) {
      clickGuard_ = true;
      const int row = SelectedProject();
      // Without a selected row this falls back to row 1, or to row 0 when there is just one
      // project. An empty list gives -1, which SelectProject ignores.
      SelectProject(row >= 0 ? row : std::min<int>(1, static_cast<int>(projects_.size()) - 1));
      clickGuard_ = false;
      return TRUE;
    }
  }
  return CBeautyDialog::OnNotify(wParam, lParam, result);
}

// ---- CDeleteProjectWarningDialog ------------------------------------------------------------

CDeleteProjectWarningDialog::CDeleteProjectWarningDialog(CDeleteProjectDialog* owner, std::vector<std::string> lines)
    : CBeautyDialog(kDeleteProjectWarningDialog, owner, kBeautyFlags), owner_(owner), lines_(std::move(lines)) {}

// Shows the lines as DeleteSelected composed them. OK and Cancel are left to the base class, and
// the caller deletes only on IDOK.
BOOL CDeleteProjectWarningDialog::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  AttachDialogButton(buttons_[0], IDOK, this);
  AttachDialogButton(buttons_[1], IDCANCEL, this);
  HWND list = ::GetDlgItem(GetSafeHwnd(), kDeleteFileList);
  for (const std::string& line : lines_) ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  (void)owner_;
  return TRUE;
}

// The guard is constructed before the dialog and therefore outlives it, covering the whole modal
// run.
void RunDeleteProjectDialog(ProjektInfo* project) {
  ModalGuard guard(-1);
  CDeleteProjectDialog dialog(project);
  (void)dialog.DoModal();
}

}  // namespace rx
