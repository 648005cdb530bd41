#pragma once
// Project windows: the one path by which a project gets its window. The
// document template makes the document (CVel4Doc), its child frame
// (CVelMDIChildWnd) and the view, then the document binds the project.
// User-interface thread.
//
// The view: the view library installs its class once at start-up, before
// the first project window opens:
//
//   SetProjectViewClass(RUNTIME_CLASS(CVel4View));
//
// The class must be made by CreateObject (DECLARE_DYNCREATE) and derive from
// CView; the template makes one per project window inside the frame. Until a
// class is installed, project windows get a blank view (the frame needs a
// view to find its document). Tests install a small stand-in of their own.
#include "platform/ui/win/docview.h"
#include "platform/ui/win/mdi.h"

namespace rx {

struct NewProjectRequest;
struct ProjektInfo;

// The view class of project windows; null: none installed.
void SetProjectViewClass(CRuntimeClass* viewClass);
[[nodiscard]] CRuntimeClass* ProjectViewClass();

// The child frame of a project window.
class CVelMDIChildWnd : public CMDIChildWnd {
  DECLARE_DYNCREATE(CVelMDIChildWnd)
 public:
  CVelMDIChildWnd() = default;

  // The Window menu names the window's own project (the document's title,
  // as the main window's title does). The caption may describe another
  // project, the arrangement the mixer shows, and every wave window would
  // then be listed under that one name.
  CString GetWindowListText() override;

 protected:
  // The caption the view gives its project (name and format) stays; the
  // document's title only names a window that has no caption yet.
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // The window's project completes a join or append armed in another one.
  LRESULT OnProjectWindowActivate(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The frame a layout loader asks the next project window to take; all -1
// when none. The next child frame is moved there and the rectangle reset.
extern RECT PendingChildFrameRect;

// The template of project windows; the application holds one (resource 3).
class CVelMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CVelMultiDocTemplate)
 public:
  CVelMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);
  // The frame (with the installed view inside) for `doc`; minimised while a
  // pending request is not to be visible; written into the document's frame
  // field. Null when any part fails.
  CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override;
};

// Builds the program's template of project windows (resource 3) and gives
// it to the application's document manager, which owns it. Start-up.
CVelMultiDocTemplate* MakeProjectWindowTemplate();
// Makes `tmpl` the template project windows are made with and installs the
// window handlers of the project model (new window, close, activate, show).
// The template outlives the installation; RemoveProjectWindows takes the
// handlers out again (the end of the program, tests).
void InstallProjectWindows(CVelMultiDocTemplate* tmpl);
void RemoveProjectWindows();

// The new-project command (57648) for a request: the project is made and
// gets its window. Off the user-interface thread and in quiet mode it is
// made without a window. The project, or null.
ProjektInfo* OpenNewProjectWindow(NewProjectRequest* request);
// True while OpenNewProjectWindow makes the window of a project asked for
// unseen (request show 0): its activation is no switch of the user's.
[[nodiscard]] bool IsMakingUnseenProjectWindow();
// A window for a project that has none; a wave project an arrangement
// shows activates that arrangement's window instead.
void OpenProjectWindow(ProjektInfo* project);

// Message posted to a new project window once it is complete.
inline constexpr UINT kMsgProjectWindowReady = 1146;

}  // namespace rx
