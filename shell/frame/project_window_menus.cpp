/*
 * Exchanges the menu of all project windows in one pass: first in the documents, then in
 * g_projectMenu, then on the main frame. The old menu is destroyed last, when the documents and
 * the frame have been given the new one.
 */
#include "shell/frame/project_window_menus.h"

#include "engine/core/lists.h"
#include "engine/storage/systembase.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/document/vel4_doc.h"
#include "shell/menus/shortcut_table.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {
HMENU g_projectMenu = nullptr;
}  // namespace

HMENU ProjectWindowMenu() { return g_projectMenu; }

void SetProjectWindowMenus(HMENU menu) {
  HMENU replaced = g_projectMenu;
  if (SysBase != nullptr) {
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        CVel4View* view = GetProjectView(p);
        auto* doc = view != nullptr ? dynamic_cast<CVel4Doc*>(view->GetDocument()) : nullptr;
        if (doc == nullptr) continue;
        // A document may hold another menu than the one recorded, for instance on the first call,
        // when g_projectMenu is still null; the document's menu is then the one to destroy.
        if (HMENU old = doc->GetDefaultMenu(); old != nullptr && old != menu) replaced = old;
        doc->SetDefaultMenu(menu);
      }
    }
  }
  g_projectMenu = menu;
  if (auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()); frame != nullptr && frame->m_hWnd != nullptr) {
    // The frame puts it where its menu bar is (the skinned frame on its
    // caption bar) while a project window is active.
    if (frame->MDIGetActive() != nullptr) frame->OnUpdateFrameMenu(menu);
    if (frame->m_hWndMDIClient != nullptr) (void)::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    InstallShortcutTable(frame);
  }
  // Setting the same menu again destroys nothing, and IsMenu skips a handle that is no longer a
  // menu.
  if (replaced != nullptr && replaced != menu && ::IsMenu(replaced)) (void)::DestroyMenu(replaced);
}

}  // namespace rx
