#include "shell/document/doc_template.h"

#include "engine/core/lists.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/base/userbridge.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/document/join_request.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

CRuntimeClass* g_viewClass = nullptr;
CVelMultiDocTemplate* g_template = nullptr;
bool g_makingUnseen = false;

constexpr UINT kProjectWindowResource = 3;
constexpr DWORD kMinimised = 0x20000000;

CFrameWnd* FrameOf(const ProjektInfo* p) {
  return p != nullptr ? static_cast<CFrameWnd*>(p->pi_Window) : nullptr;
}

// The class library's new-document command through our template; the
// document binds GlobalNewProjektResult or the pending request.
ProjektInfo* RunNewDocument() {
  if (g_template == nullptr) return nullptr;
  auto* doc = dynamic_cast<CVel4Doc*>(g_template->OpenDocumentFile(nullptr, TRUE));
  return doc != nullptr ? doc->Projekt() : nullptr;
}

void Announce(ProjektInfo* made, bool visible) {
  CFrameWnd* frame = FrameOf(made);
  if (frame == nullptr) return;
  if (!visible) frame->ShowWindow(SW_MINIMIZE);
  frame->PostMessage(kMsgProjectWindowReady);
}

// The view of project windows while the view library has installed none:
// the frame needs a view to find its document (close, commands).
class CBlankProjectView : public CView {
  DECLARE_DYNCREATE(CBlankProjectView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBlankProjectView, CView)

}  // namespace

RECT PendingChildFrameRect = {-1, -1, -1, -1};

bool IsMakingUnseenProjectWindow() { return g_makingUnseen; }

void SetProjectViewClass(CRuntimeClass* viewClass) { g_viewClass = viewClass; }
CRuntimeClass* ProjectViewClass() { return g_viewClass; }

IMPLEMENT_DYNCREATE(CVelMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CVelMDIChildWnd, CMDIChildWnd)
ON_MESSAGE(WM_MDIACTIVATE, OnProjectWindowActivate)
END_MESSAGE_MAP()

void CVelMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CString old;
  GetWindowText(old);
  if (old.IsEmpty()) {
    CMDIChildWnd::OnUpdateFrameTitle(addToTitle);
    return;
  }
  if (CMDIFrameWnd* f = GetMDIFrame(); f != nullptr && f->MDIGetActive() == this) f->OnUpdateFrameTitle(TRUE);
}

CString CVelMDIChildWnd::GetWindowListText() {
  if (CDocument* doc = GetActiveDocument(); doc != nullptr && !doc->GetTitle().IsEmpty()) return doc->GetTitle();
  return CMDIChildWnd::GetWindowListText();
}

LRESULT CVelMDIChildWnd::OnProjectWindowActivate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = OnMdiActivateMessage(wParam, lParam);
  if (reinterpret_cast<HWND>(lParam) != m_hWnd || SysBase == nullptr) return result;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (p->pi_Window == static_cast<void*>(static_cast<CFrameWnd*>(this))) {
        (void)CompleteJoinRequest(p);
        return result;
      }
    }
  }
  return result;
}
IMPLEMENT_DYNAMIC(CVelMultiDocTemplate, CMultiDocTemplate)

CVelMultiDocTemplate::CVelMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                           CRuntimeClass* viewClass)
    : CMultiDocTemplate(resourceId, docClass, frameClass, viewClass) {
  // The skinned menu bar of the main window replaces the menu the class
  // library would give the children and put on the main window.
  if (m_hMenuShared != nullptr) DestroyMenu(m_hMenuShared);
  m_hMenuShared = nullptr;
}

CFrameWnd* CVelMultiDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (m_pFrameClass == nullptr) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  // The view class installed by the view library wins over the one the
  // template was built with.
  context.m_pNewViewClass = g_viewClass != nullptr   ? g_viewClass
                            : m_pViewClass != nullptr ? m_pViewClass
                                                      : RUNTIME_CLASS(CBlankProjectView);
  context.m_pNewDocTemplate = this;
  CObject* made = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(made);
  if (frame == nullptr) {
    delete made;
    return nullptr;
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
  if (GlobalNewProjekt != nullptr && GlobalNewProjekt->show == 0) style |= kMinimised;
  // The frame deletes itself when its window fails.
  if (!frame->LoadFrame(m_nIDResource, style, nullptr, &context)) return nullptr;
  if (auto* vel = dynamic_cast<CVel4Doc*>(doc)) vel->SetFrame(frame);
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && ::GetMenu(main->m_hWnd) != nullptr) {
    ::SetMenu(main->m_hWnd, nullptr);
  }
  if (PendingChildFrameRect.left != -1 || PendingChildFrameRect.top != -1 || PendingChildFrameRect.right != -1 ||
      PendingChildFrameRect.bottom != -1) {
    frame->MoveWindow(&PendingChildFrameRect, FALSE);
    PendingChildFrameRect = {-1, -1, -1, -1};
  }
  return frame;
}

CVelMultiDocTemplate* MakeProjectWindowTemplate() {
  auto* tmpl = new CVelMultiDocTemplate(kProjectWindowResource, RUNTIME_CLASS(CVel4Doc),
                                        RUNTIME_CLASS(CVelMDIChildWnd), nullptr);
  if (CWinApp* app = AfxGetApp()) {
    app->AddDocTemplate(tmpl);
  } else {
    AfxGetDocManager()->AddDocTemplate(tmpl);
  }
  return tmpl;
}

ProjektInfo* OpenNewProjectWindow(NewProjectRequest* request) {
  if (request == nullptr) return nullptr;
  // Off the user-interface thread, in batch runs, and without a template
  // the project is made without a window.
  if (g_template == nullptr || IsQuietMode() || !platform::GetUserBridge().IsUiThread()) {
    return CreateProjekt(request);
  }
  // An audio file opened to be seen comes in a view (unless audio files
  // open as wave projects): its wave project gets no window of its own,
  // so that nothing edits the file behind the view's back and closing the
  // view lets go of it.
  if ((RuntimeFlags.load() & kRuntimeLoadingWave) != 0 && request->kind == kProjektWave &&
      !periphery::IsWaveProjektModeOption()) {
    return CreateProjekt(request);
  }
  // A project made unseen (a preview, a working copy) must not take the
  // place of the window the user works in: the menu commands, Undo among
  // them, would go to it.
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* const before = request->show == 0 && main != nullptr ? main->MDIGetActive() : nullptr;
  ProjektInfo* const active = GetActiveProject();
  // A fresh command: no earlier result may be taken for this window.
  GlobalNewProjektResult = nullptr;
  ProjektInfo* made = nullptr;
  {
    // The new frame takes the focus for a moment; unseen, it is no switch
    // of the user's to another project, and what plays goes on.
    const bool wasUnseen = g_makingUnseen;
    g_makingUnseen = request->show == 0;
    made = RunNewDocument();
    g_makingUnseen = wasUnseen;
  }
  if (made == nullptr) {
    // The document refused: what it made from the request goes again.
    if (GlobalNewProjektResult != nullptr) (void)DeleteProjekt(GlobalNewProjektResult);
    GlobalNewProjektResult = nullptr;
    return nullptr;
  }
  Announce(made, request->show != 0);
  if (request->show == 0) {
    if (before != nullptr && ::IsWindow(before->m_hWnd)) main->MDIActivate(before);
    SetActiveProject(active);
  }
  return made;
}

void OpenProjectWindow(ProjektInfo* project) {
  if (project == nullptr || project->pi_Window != nullptr) return;
  if (project->pi_Kind == kProjektWave) {
    if (ProjektInfo* view = periphery::FindVipForWaveProjekt(project)) {
      ActivateProjektWindow(view, 0);
      return;
    }
  }
  ProjektInfo* const saved = GlobalNewProjektResult;
  GlobalNewProjektResult = project;
  ProjektInfo* made = RunNewDocument();
  GlobalNewProjektResult = saved;
  if (made != nullptr) Announce(made, true);
}

void InstallProjectWindows(CVelMultiDocTemplate* tmpl) {
  g_template = tmpl;
  ShellHooks& h = GetShellHooks();
  h.newProjectWindow = &OpenNewProjectWindow;
  h.closeWindow = [](ProjektInfo* p) {
    if (CFrameWnd* f = FrameOf(p)) f->SendMessage(WM_CLOSE);
  };
  h.dropWindow = [](ProjektInfo* p) {
    CFrameWnd* f = FrameOf(p);
    p->pi_Window = nullptr;
    if (f == nullptr) return;
    // A hidden window was never activated: its document is found by its
    // project, and every view of it lets go too.
    if (g_template != nullptr) {
      for (CDocument* d : g_template->Documents()) {
        auto* doc = dynamic_cast<CVel4Doc*>(d);
        if (doc == nullptr || doc->Projekt() != p) continue;
        doc->AttachProjekt(nullptr);
        for (CView* v : doc->Views()) {
          if (auto* view = dynamic_cast<CVel4View*>(v)) view->SetProjekt(nullptr);
        }
      }
    }
    f->DestroyWindow();
  };
  h.activateWindow = [](ProjektInfo* p, int) {
    CFrameWnd* f = FrameOf(p);
    auto* child = dynamic_cast<CMDIChildWnd*>(f);
    if (child != nullptr && child->GetMDIFrame() != nullptr) child->GetMDIFrame()->MDIActivate(child);
  };
  h.showWindow = [](ProjektInfo* p, int show) {
    if (CFrameWnd* f = FrameOf(p)) {
      f->ShowWindow(show ? SW_SHOW : SW_HIDE);
    } else if (show) {
      OpenProjectWindow(p);
    }
  };
  // An edit or a bounce that marks a new range from below the shell has
  // the window show it on its next paint.
  h.repaintRange = [](ProjektInfo* p) { (void)RefreshProjectWindow(p, 1); };
}

void RemoveProjectWindows() {
  g_template = nullptr;
  ShellHooks& h = GetShellHooks();
  h.newProjectWindow = nullptr;
  h.closeWindow = nullptr;
  h.dropWindow = nullptr;
  h.activateWindow = nullptr;
  h.showWindow = nullptr;
  h.repaintRange = nullptr;
}

}  // namespace rx
