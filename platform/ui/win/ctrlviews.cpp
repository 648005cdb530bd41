// List, tree and form views.
#include "platform/ui/win/ctrlviews.h"

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/dlg/resources.h"

// The view is the list control: its window is created with the control's class, and ctrl_ only
// borrows the handle. The destructor clears that handle so that ctrl_'s own destructor does not
// destroy the view's window.
IMPLEMENT_DYNCREATE(CListView, CView)
BEGIN_MESSAGE_MAP(CListView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CListView::~CListView() { ctrl_.m_hWnd = nullptr; }

// The class must be registered before CreateEx uses the name set here.
BOOL CListView::PreCreateWindow(CREATESTRUCT& cs) {
  RegisterStandardControls();
  cs.lpszClass = kListViewClass;
  return CView::PreCreateWindow(cs);
}

// The handle is copied on each call, so it is null until the view has its window.
CListCtrl& CListView::GetListCtrl() const {
  ctrl_.m_hWnd = m_hWnd;
  return ctrl_;
}

IMPLEMENT_DYNCREATE(CTreeView, CView)
BEGIN_MESSAGE_MAP(CTreeView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeView::~CTreeView() { ctrl_.m_hWnd = nullptr; }

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  RegisterStandardControls();
  cs.lpszClass = kTreeViewClass;
  return CView::PreCreateWindow(cs);
}

// Borrows the handle as GetListCtrl does.
CTreeCtrl& CTreeView::GetTreeCtrl() const {
  ctrl_.m_hWnd = m_hWnd;
  return ctrl_;
}

IMPLEMENT_DYNAMIC(CFormView, CView)
BEGIN_MESSAGE_MAP(CFormView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFormView::Create(const char*, const char*, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       void* param) {
  const rx::ui::dlg::DialogTemplate* found = rx::ui::dlg::FindDialogTemplate(templateId_);
  if (!found || !parent || m_hWnd) {
    PostNcDestroy();
    return FALSE;
  }
  // The template becomes a child without caption or frame.
  rx::ui::dlg::DialogTemplate tmpl = *found;
  // WS_VISIBLE is dropped so that the form appears only after its controls are made and
  // initialized; the caller's style decides that below.
  tmpl.style = (tmpl.style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE)) | WS_CHILD;
  auto* state = new rx::ui::dlg::DialogState;
  // The view attaches itself while the dialog is made, as a CDialog does.
  HWND h = rx::ui::dlg::CreateDialogFrame(
      tmpl, parent->m_hWnd, state,
      [this](DWORD ex, const char* cls, const char* caption, DWORD s, int x, int y, int cx, int cy,
             HWND owner) -> HWND {
        return CWnd::CreateEx(ex, cls, caption, s, x, y, cx, cy, owner, nullptr) ? m_hWnd : nullptr;
      });
  if (!h) return FALSE;  // the view went with its window
  ::SetWindowLongPtr(h, GWLP_ID, static_cast<LONG_PTR>(id));
  // Initialization may have destroyed the window already, hence the IsWindow test. After FALSE the
  // caller should not use the view.
  if (!rx::ui::dlg::PopulateDialog(h, tmpl, nullptr) || !rx::ui::dlg::InitDialog(h, 0, false)) {
    if (::IsWindow(h)) ::DestroyWindow(h);
    return FALSE;
  }
  ::MoveWindow(h, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  if (style & WS_VISIBLE) ::ShowWindow(h, SW_SHOWNA);
  // The dialog's WM_CREATE carried no creation context: link the document here.
  if (auto* context = static_cast<CCreateContext*>(param); context && context->m_pCurrentDoc)
    context->m_pCurrentDoc->AddView(this);
  return TRUE;
}
