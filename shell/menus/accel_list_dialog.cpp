/*
 * Shows the main menu's shortcuts as text in a read-only edit and carries out the commands that
 * list or export them. OpenAccelListDialog registers the control classes and the template before
 * it runs the dialog, which is created from that template by number; OnInitDialog then measures
 * and fills in the text. RunShortcutListCommand is the way in for command ids and either opens the
 * dialog or writes an export file.
 */
#include "shell/menus/accel_list_dialog.h"

#include <utility>

#include "platform/base/folders.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/menus/shortcut_lists.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr size_t kListCapacity = 65000;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("List of allocated shortcuts", 420, 300);
  t.items.push_back({"Edit", kAccelListEdit, "", 6, 6, 408, 264,
                     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE | WS_TABSTOP |
                         WS_BORDER});
  Push(t, IDOK, "OK", 306, 278);
  Push(t, kAccelListCopy, "Copy", 364, 278);
  Register(kAccelListDialog, std::move(t));
}

}  // namespace

CAccelList::CAccelList(CWnd* parent) : CBeautyDialog(kAccelListDialog, parent, BDF_PROGRAM_DEFAULT) {}

BOOL CAccelList::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  const HWND edit = ::GetDlgItem(GetSafeHwnd(), kAccelListEdit);
  if (edit == nullptr) return TRUE;
  static constexpr int kTabStops[6] = {10, 20, 30, 40, 50, 60};
  ::SendMessage(edit, EM_SETTABSTOPS, 6, reinterpret_cast<LPARAM>(kTabStops));
  ::SendMessage(edit, EM_SETREADONLY, TRUE, 0);
  // The label column is measured in the edit's own font, so the shortcuts
  // line up as the user sees them.
  const HDC dc = ::GetDC(edit);
  const HFONT font = reinterpret_cast<HFONT>(::SendMessage(edit, WM_GETFONT, 0, 0));
  // Null means that nothing was selected, and the restore below is then skipped.
  const HGDIOBJ old = (dc != nullptr && font != nullptr) ? ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
  auto width = [dc](const std::string& s) {
    SIZE size{};
    if (dc == nullptr || !::GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size)) {
      return static_cast<int>(s.size()) * 4;  // no device: a fixed-width estimate
    }
    return static_cast<int>(size.cx);
  };
  // The text is built while the device context is still held, because `width` measures through it;
  // the old font goes back before the context is released.
  text_ = AccelListText(ShownMainMenu(), width, kListCapacity);
  if (old != nullptr) ::SelectObject(dc, old);
  if (dc != nullptr) ::ReleaseDC(edit, dc);
  ::SetWindowText(edit, text_.c_str());
  return TRUE;
}

BOOL CAccelList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kAccelListCopy && HIWORD(wParam) == BN_CLICKED) {
    // WM_COPY takes only the selection, so the whole text is selected first.
    const HWND edit = ::GetDlgItem(GetSafeHwnd(), kAccelListEdit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_COPY, 0, 0);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

int OpenAccelListDialog() {
  RegisterStandardControls();
  RegisterTemplate();
  CAccelList dialog(nullptr);
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

bool RunShortcutListCommand(unsigned id) {
  if (id == kCmdShortcutListDialog) {
    (void)OpenAccelListDialog();
    return true;
  }
  // The dialog's own id was dealt with above; what remains are the export ids, both ends included.
  if (id < kCmdShortcutListBlanks || id > kCmdShortcutMenuCsv) return false;
  // The program's own folder is read-only here: the exports go into the
  // user's data folder.
  if (!platform::EnsureDataFolder()) return false;
  // An empty result of WriteShortcutList counts as a failed export.
  return !WriteShortcutList(static_cast<int>(id), platform::DataFolder()).empty();
}

}  // namespace rx
