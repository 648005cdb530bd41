/*
 * Asks the user for file names when the engine needs them. RunVelFileDialog chooses the route:
 * without the Qt user bridge on its thread the request goes to RunBridgeFileDialog, otherwise the
 * templates are registered and a CVelFileDialog runs. The request carries both question and
 * answer: the dialog keeps a reference to it and writes the check box state back, and the paths
 * and filter index follow after OK. A static initialiser enters the function in the storage hooks.
 */
#include "shell/services/storage_filedialog.h"

#include <mutex>

#include "engine/services/storage_recentfolders.h"
#include "platform/base/userbridge.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

namespace dlg = rx::ui::dlg;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    dlg::DialogTemplate recent;
    recent.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    recent.cx = 280;
    recent.cy = 20;
    recent.items = {
        {"Static", -1, "Recent dir.:", 5, 6, 50, 10, SS_LEFT | WS_VISIBLE},
        {"ComboBox", kRecentDirCombo, "", 58, 4, 215, 120,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
    };
    // Copied so that the recent folder row is the same in both; 14 more units of height make room
    // for the check box, which spans 20 to 30.
    dlg::DialogTemplate dump = recent;
    dump.cy = 34;
    dump.items.push_back({"Button", kImportAsDumpCheck, "Import as dump", 5, 20, 120, 10,
                          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE});
    dlg::ProgramModule().AddDialog(kVelFileDialogTemplate, recent);
    dlg::ProgramModule().AddDialog(kVelFileDialogDumpTemplate, dump);
  });
}

// Drops trailing separators so that "C:\a\" and "C:\a" compare equal; the first character is kept,
// so "/" stays "/".
std::string SameFolderKey(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

class CVelFileDialog : public CFileDialog {
 public:
  // Flags is static and is handed the request because request_ is not bound yet while the base
  // class is built. The request must outlive the dialog.
  explicit CVelFileDialog(VelFileDialogRequest& request)
      : CFileDialog(request.save ? FALSE : TRUE, nullptr, nullptr, Flags(request),
                    request.filter.c_str()),
        request_(request) {
    m_ofn.title = request.title;
    m_ofn.initialDir = request.initialFolder;
    m_ofn.fileName = request.initialName;
    m_ofn.nFilterIndex = request.filterIndex;
    // A media import dialog gets no template and so neither combo box nor check box, which is why
    // the handlers below test their lookups for null.
    if (!request.formatImport) {
      m_ofn.Flags |= OFN_ENABLETEMPLATE;
      m_ofn.lpTemplateName = request.dumpBox ? kVelFileDialogDumpTemplate : kVelFileDialogTemplate;
    }
  }

 protected:
  BOOL OnInitDialog() override {
    if (!request_.formatImport) {
      SetControlText(IDOK, request_.okCaption.empty() ? "OK" : request_.okCaption.c_str());
      if (HWND box = ::GetDlgItem(m_hWnd, kImportAsDumpCheck)) {
        ::SendMessage(box, BM_SETCHECK, request_.importAsDump ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      FillRecentFolders();
    }
    return CFileDialog::OnInitDialog();
  }

  // The combo box shows where the dialog stands: the entry of that folder,
  // or the folder itself on top when it is no recent one.
  void OnFolderChange() override {
    HWND combo = ::GetDlgItem(m_hWnd, kRecentDirCombo);
    if (combo == nullptr) return;
    const std::string folder = GetFolderPath().GetString();
    if (folder.empty()) return;
    // An entry already there is selected, so going back to a folder does not list it twice.
    const int index = FindEntry(combo, folder);
    if (index >= 0) {
      ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      return;
    }
    ::SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    ::SendMessage(combo, CB_SETCURSEL, 0, 0);
  }

  // Runs when the user confirms, while the check box can still be asked; FALSE accepts the name. A
  // cancelled dialog leaves importAsDump as it was.
  BOOL OnFileNameOK() override {
    if (HWND box = ::GetDlgItem(m_hWnd, kImportAsDumpCheck)) {
      request_.importAsDump = ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    return FALSE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kRecentDirCombo && HIWORD(wParam) == CBN_SELCHANGE) {
      HWND combo = ::GetDlgItem(m_hWnd, kRecentDirCombo);
      const std::string folder = EntryText(combo, static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0)));
      // With nothing selected the index is negative and EntryText gives an empty string, so no
      // folder change is sent.
      if (!folder.empty()) {
        ::SendMessage(::GetParent(m_hWnd), CDM_RX_SETFOLDER, 0, reinterpret_cast<LPARAM>(folder.c_str()));
      }
      return TRUE;
    }
    return CFileDialog::OnCommand(wParam, lParam);
  }

 private:
  static DWORD Flags(const VelFileDialogRequest& r) {
    DWORD flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (r.save && r.askReplace) flags |= OFN_OVERWRITEPROMPT;
    if (r.multiSelect && !r.save) flags |= OFN_ALLOWMULTISELECT;
    if (r.formatImport) flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return flags;
  }

  static std::string EntryText(HWND combo, int index) {
    if (combo == nullptr || index < 0) return {};
    const auto length = ::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    // One more byte for the terminator: a text of 4 characters gets a buffer of 5 and is cut back
    // to 4 below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
  }

  static int FindEntry(HWND combo, const std::string& folder) {
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (SameFolderKey(EntryText(combo, i)) == SameFolderKey(folder)) return i;
    }
    return -1;
  }

  void FillRecentFolders() {
    HWND combo = ::GetDlgItem(m_hWnd, kRecentDirCombo);
    if (combo == nullptr) return;
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // The list keeps the order of GetRecentFolders, since the combo box is made without CBS_SORT.
    for (const std::string& folder : GetRecentFolders()) {
      ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    }
  }

  VelFileDialogRequest& request_;
};

bool WindowsAvailable() {
  platform::UserBridge* bridge = platform::InstalledUserBridge();
  // The cast gives null for a missing bridge as well as for one of another type, and the thread is
  // asked only once it succeeded.
  return dynamic_cast<ui::QtUserBridge*>(bridge) != nullptr && bridge->IsUiThread();
}

}  // namespace

int RunVelFileDialog(VelFileDialogRequest& request) {
  // Cleared first, so a cancel in the dialog below leaves no paths from an earlier run.
  request.paths.clear();
  if (!WindowsAvailable()) return RunBridgeFileDialog(request);
  RegisterTemplates();
  CVelFileDialog dialog(request);
  if (dialog.DoModal() != IDOK || dialog.GetPathNames().empty()) return 0;
  request.paths = dialog.GetPathNames();
  request.filterIndex = dialog.m_ofn.nFilterIndex;
  return 1;
}

void InstallVelFileDialog() { GetStorageHooks().velFileDialog = &RunVelFileDialog; }

namespace {
// Every program and test that has the dialog has the engine ask it, as when
// the engine called it itself.
const bool kVelFileDialogInstalled = [] {
  InstallVelFileDialog();
  return true;
}();
}  // namespace

}  // namespace rx
