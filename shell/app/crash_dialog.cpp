/*
 * Runs the dialog shown after a crash, in which the user saves copies of open projects and then
 * ends the program or goes on. CrashGuardProjectList supplies the rows; the list box keeps each
 * project's pointer as item data, and SaveSelected reads the pointers back. Copies go through
 * SaveRescueCopy, under a free name found by RescueCopyPath. Because the project data may be
 * damaged, a pointer is looked up in the open lists before it is saved, and exceptions end in a
 * message or a disabled list.
 */
#include "shell/app/crash_dialog.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/periphery/project_copy.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "platform/base/folders.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

constexpr int kCrashText = 288, kProjectList = 260, kSaveCopies = 595, kSaveComplete = 114, kWarning = 289;
constexpr int kContinueWarningId = 1036;

// Such projects form the "(WAV)" group and get no rescue copy.
bool IsOnDisk(const ProjektInfo* p) { return p->pi_Kind == kProjektWave && (p->pi_FileFlags & kSiDisk) != 0; }
// The projects whose whole state a project file holds: arrangements and
// wave projects in memory.
bool HasRescueCopy(const ProjektInfo* p) {
  return p->pi_Kind == kProjektVirtual || (p->pi_Kind == kProjektWave && (p->pi_FileFlags & 0x1) != 0 && !IsOnDisk(p));
}

// Compares addresses and does not read through the given pointer, so it can be asked about a
// project that has been closed meanwhile.
bool IsStillOpen(const ProjektInfo* project) {
  if (SysBase == nullptr || project == nullptr) return false;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p))
      if (p == project) return true;
  return false;
}

std::string FileName(const ProjektInfo* p) { return std::filesystem::path(p->pi_Name).filename().string(); }

void TellDamaged(HWND owner, const ProjektInfo* p) {
  char text[512];
  std::snprintf(text, sizeof text, "The project '%s' is damaged and cannot be saved !", FileName(p).c_str());
  (void)MessageBox(owner, text, "Crash Guard", MB_OK | MB_ICONERROR);
}

// The crash text starts empty and is filled in OnInitDialog. The exit button carries IDOK, so it
// arrives in OnOK.
ui::dlg::DialogTemplate CrashTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Crash guard", 300, 222);
  Static(t, kCrashText, "", 8, 6, 284, 26);
  Static(t, kWarning,
         "Warning! Internal data structures may have been destroyed and the saved project may be damaged. "
         "It's recommended to save the project under a new name and verify it later after restarting the program.",
         8, 36, 284, 34);
  // LBS_EXTENDEDSEL allows several rows to be chosen, which SaveSelected reads one by one. Without
  // LBS_SORT the rows keep the order in which they are added, so group titles stay above their
  // projects.
  t.items.push_back({"ListBox", kProjectList, "", 8, 74, 284, 100,
                     LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Push(t, kSaveCopies, "Save selected project &as...", 8, 180, 140);
  Push(t, kSaveComplete, "Save selected VIP c&omplete to...", 152, 180, 140);
  Push(t, IDOK, "&Exit program", 8, 202, 140);
  Push(t, kCrashGuardContinue, "&Continue program", 152, 202, 140);
  return t;
}

class CCrashGuardDialog : public CDialog {
 public:
  // The control classes are registered before the template that names them is used. The text is
  // kept in a member because its control does not exist yet.
  explicit CCrashGuardDialog(std::string text) : text_(std::move(text)) {
    RegisterStandardControls();
    (void)InitModalIndirect(CrashTemplate(), AfxGetMainWnd());
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::SetDlgItemText(GetSafeHwnd(), kCrashText, text_.c_str());
    FillList();
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    switch (LOWORD(wParam)) {
      case kSaveCopies: SaveSelected(false); return TRUE;
      case kSaveComplete: SaveSelected(true); return TRUE;
      case kCrashGuardContinue:
        (void)ShowMessageText(ResString(kContinueWarningId, "Warning !\nInternal data structures may have been "
                                                            "destroyed. Software may be unstable.").c_str(),
                              MB_OK | MB_ICONWARNING);
        EndDialog(kCrashGuardContinue);
        return TRUE;
      // The base class turns IDOK and IDCANCEL into OnOK and OnCancel, so commands not handled
      // here must reach it.
      default: return CDialog::OnCommand(wParam, lParam);
    }
  }
  void OnOK() override { EndDialog(kCrashGuardExit); }
  // Esc decides nothing: the user chooses to end or to go on.
  void OnCancel() override {}

 private:
  HWND List() const { return ::GetDlgItem(GetSafeHwnd(), kProjectList); }

  // Rebuilds the list from nothing, which also drops the selection and the row numbers.
  void FillList() {
    const HWND list = List();
    ::SendMessage(list, LB_RESETCONTENT, 0, 0);
    bool usable = true;
    // Adding a row may follow damaged project data; whatever is thrown on the way empties and
    // disables the list, and the dialog itself stays open.
    try {
      for (const CrashListEntry& e : CrashGuardProjectList()) {
        const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
        ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e.project));
      }
    } catch (...) {
      usable = false;
    }
    // A project list that cannot be read any more offers nothing to save.
    if (!usable) ::SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Exit and continue are not in this set, so they remain available. A later call that succeeds
    // enables the controls again.
    for (int id : {kProjectList, kSaveCopies, kSaveComplete})
      ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), usable ? TRUE : FALSE);
  }

  // The selection is gathered in full before the first save, because FillList runs after each one
  // and clears it.
  void SaveSelected(bool complete) {
    const HWND list = List();
    std::vector<ProjektInfo*> chosen;
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
      auto* p = reinterpret_cast<ProjektInfo*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      // Group titles carry a null pointer and are skipped. With nothing but a title selected, the
      // user is told that no project is selected.
      if (p != nullptr) chosen.push_back(p);
    }
    if (chosen.empty()) {
      (void)ShowMessageText("No project selected !", MB_OK);
      return;
    }
    std::string written;
    for (ProjektInfo* p : chosen) {
      // An earlier save in this loop may have taken time or changed the lists, so the pointer is
      // looked up again just before use.
      if (!IsStillOpen(p)) continue;
      try {
        // Applies to arrangements alone; another project chosen with the same button gets an
        // ordinary rescue copy.
        if (complete && p->pi_Kind == kProjektVirtual) {
          // Every file of the arrangement into a new folder of the user's.
          if (periphery::SaveCompleteVipCommand(p) == 0) TellDamaged(GetSafeHwnd(), p);
        } else if (const std::string path = SaveRescueCopy(p); !path.empty()) {
          written += "\n" + path;
        } else if (HasRescueCopy(p)) {
          // SaveRescueCopy returns an empty path both for a failure and for a project that gets no
          // copy. HasRescueCopy separates the two, so a wave project on disk is passed over
          // without a message.
          TellDamaged(GetSafeHwnd(), p);
        }
      } catch (...) {
        TellDamaged(GetSafeHwnd(), p);
      }
      FillList();
    }
    if (!written.empty()) (void)ShowMessageText(("Copies were saved:" + written).c_str(), MB_OK);
  }

  std::string text_;
};

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec) || ec;  // a path that cannot be checked counts as taken
}

}  // namespace

std::vector<CrashListEntry> CrashGuardProjectList() {
  std::vector<CrashListEntry> out;
  if (SysBase == nullptr) return out;
  // The title is added with the first project that belongs, so an empty group shows no title. A
  // changed project named song.VIP gives the rows "(VIP)" and "   song.VIP *".
  const auto group = [&](const char* title, ListHeader* list, auto&& belongs) {
    bool headed = false;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (!belongs(p)) continue;
      if (!headed) out.push_back({title, nullptr});
      headed = true;
      out.push_back({"   " + FileName(p) + (p->pi_ChangeCount != 0 ? " *" : ""), p});
    }
  };
  group("(VIP)", &SysBase->sb_PLProjekts, [](const ProjektInfo*) { return true; });
  // The same list is walked twice with opposite tests, so each of its projects lands in exactly
  // one of the two groups.
  group("(RAP)", &SysBase->sb_Projekts, [](const ProjektInfo* p) { return !IsOnDisk(p); });
  group("(WAV)", &SysBase->sb_Projekts, [](const ProjektInfo* p) { return IsOnDisk(p); });
  return out;
}

// Finds a name not yet in use beside the project's own file: song.VIP becomes "song
// (rescued).VIP", and when that exists "song (rescued 2).VIP". Empty when the project gets no copy
// or no name is free.
std::string RescueCopyPath(const ProjektInfo* project) {
  if (project == nullptr || !HasRescueCopy(project)) return {};
  std::filesystem::path folder = project->pi_Folder;
  // A project without a folder or a file of its own has no place beside which to save, so its copy
  // goes below the settings folder.
  if (project->pi_Folder[0] == 0 || project->pi_HasFile == 0)
    folder = std::filesystem::path(platform::SettingsFolder()) / "Rescued";
  const std::filesystem::path name = FileName(project).empty() ? std::filesystem::path("Project.VIP")
                                                                : std::filesystem::path(FileName(project));
  // Only the last extension is split off: "take.old.rap" gives the stem "take.old" and ".rap", and
  // the tag goes between them.
  std::string ext = name.extension().string();
  if (ext.empty()) ext = project->pi_Kind == kProjektVirtual ? ".VIP" : ".rap";
  const std::string stem = name.stem().string();
  // Tries 999 names. When none is free the result is empty and SaveRescueCopy writes nothing,
  // rather than replacing an earlier copy.
  for (int n = 1; n < 1000; ++n) {
    const std::string tag = n == 1 ? " (rescued)" : " (rescued " + std::to_string(n) + ")";
    const std::filesystem::path candidate = folder / (stem + tag + ext);
    if (!Exists(candidate)) return candidate.string();
  }
  return {};
}

// Returns the path of the copy, or an empty string when none was written; the reason is left for
// the caller to find out.
std::string SaveRescueCopy(ProjektInfo* project) {
  const std::string path = RescueCopyPath(project);
  if (path.empty()) return {};
  // With an error code, a folder that cannot be created does not throw; the result of the write
  // below decides.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // The writer goes through a temporary file and a rename: a write that
  // fails half-way leaves no broken copy behind.
  // The project stays on its own file: the copy is not its new home.
  const int32_t hadFile = project->pi_HasFile;
  const int written = projectfile::WriteProjektFile(project, path, false, 0, nullptr);
  project->pi_HasFile = hadFile;
  return written != 0 ? path : std::string();
}

int ShowCrashGuardDialog(const std::string& crashText) {
  CCrashGuardDialog dialog(crashText);
  // Whatever is not an explicit wish to continue counts as exit, including a dialog that could not
  // be shown.
  const INT_PTR result = dialog.DoModal();
  return result == kCrashGuardContinue ? kCrashGuardContinue : kCrashGuardExit;
}

}  // namespace rx
