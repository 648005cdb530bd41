// Frame windows: resources, layout of bars and pane, routing, title, status
// prompts, modal state and closing.
#include "platform/ui/win/frame.h"

#include "platform/ui/win/controlbar.h"

#include <algorithm>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/interprog.h"

// Runs a frame window from creation to the deletion of its own object. While the window is being
// created, OnCreate makes the view, if the context names one, and lays out the client area: docked
// bars take their strips first, the remaining bars shrink the rectangle through WM_SIZEPARENT, and
// the pane gets the rest. Commands try the active view, then the frame's map, then the
// application, and the title and the closing question follow the active view's document. Prompts
// reach the status bar through WM_SETMESSAGESTRING. Destroying the main frame posts the quit that
// ends the main loop.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {
const UINT g_shellOpenMessage = RegisterWindowMessage(kShellOpenMessage);
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_REGISTERED_MESSAGE(g_shellOpenMessage, OnShellOpen)
END_MESSAGE_MAP()

namespace rx::ui::win {
CString ResourceString(UINT id) {
  std::string text;
  if (!rx::ui::dlg::LoadStringResource(id, &text)) return CString();
  return CString(text);
}
}  // namespace rx::ui::win

namespace {
// The first part of a string-table text ("title\ndoc name ...", "prompt\ntip").
CString FirstPart(UINT id) {
  CString s = rx::ui::win::ResourceString(id);
  // "Open\nOpen a file" finds the break at 4 and gives "Open"; a text without a break is returned
  // whole.
  const int nl = s.Find('\n');
  return nl >= 0 ? s.Left(nl) : s;
}
}  // namespace

CFrameWnd::CFrameWnd() = default;

// Destroys only a table that LoadFrame loaded itself; SetAcceleratorTable clears ownAccel_, so a
// table handed in stays with its giver.
CFrameWnd::~CFrameWnd() {
  if (ownAccel_ && m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The frame draws its own client background: the pane covers it.
  return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                       CWnd* parent, const char* menuName, DWORD exStyle, CCreateContext* context) {
  HMENU menu = nullptr;
  // A child window gets no menu, so the name is ignored for it. For other frames a menu that
  // cannot be loaded fails the call before a window exists.
  if (menuName && !(style & WS_CHILD)) {
    menu = LoadMenu(nullptr, menuName);
    if (!menu) return FALSE;
  }
  m_strTitle = title ? title : "";
  const int x = rect.left, y = rect.top;
  int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  // A default left edge replaces the rectangle's size as well: rectDefault opens 640 by 480 at 40,
  // 40. A default top edge alone changes only y.
  if (x == static_cast<int>(CW_USEDEFAULT)) {
    cx = 640;
    cy = 480;
  }
  if (!CreateEx(exStyle, className, title, style, x == static_cast<int>(CW_USEDEFAULT) ? 40 : x,
                y == static_cast<int>(CW_USEDEFAULT) ? 40 : y, cx, cy, parent ? parent->m_hWnd : nullptr,
                menu, context)) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = id;
  CString title = FirstPart(id);
  HMENU menu = (style & WS_CHILD) ? nullptr : LoadMenu(nullptr, id);
  m_strTitle = title;
  if (!CreateEx(0, nullptr, title, style, 40, 40, 640, 480, parent ? parent->m_hWnd : nullptr, menu,
                context)) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  m_hMenuDefault = ::GetMenu(m_hWnd);
  if (!m_hAccelTable) {
    m_hAccelTable = LoadAccelerators(nullptr, id);
    ownAccel_ = m_hAccelTable != nullptr;
  }
  // With a context the initial update is left to InitialUpdateFrame, which sends the same message;
  // sending it here too would update the views twice.
  if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  return TRUE;
}

// Returning -1 makes the creation fail. The client is made before the layout so that the pane
// exists when it is sized. lpCreateParams is taken as a CCreateContext, so whatever creates a
// frame must pass one or null there.
int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* made = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  // The size is empty because the layout at the end of OnCreate gives the real one; the id is what
  // makes the layout treat this child as the pane.
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, id,
                    context)) {
    return nullptr;  // a view deletes itself when its window fails
  }
  return view;
}

// ---- Layout -------------------------------------------------------------------------------

namespace rx::ui::win {
// Each bar shrinks the same rectangle in turn, so child order decides who gets the full edge. In a
// client area of 640 by 480, a bar taking 24 at the top and one taking 20 at the bottom leave 24
// to 460, and the pane becomes 640 by 436.
void RepositionBars(CWnd* parent, UINT first, UINT last, UINT leftOver, BOOL query, RECT* rectLeft,
                    const RECT* rectClient) {
  if (!parent || !parent->m_hWnd) return;
  AFX_SIZEPARENTPARAMS layout;
  if (rectClient)
    layout.rect = *rectClient;
  else
    ::GetClientRect(parent->m_hWnd, &layout.rect);
  layout.bStretch = TRUE;
  HWND pane = nullptr;
  for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    if (id == leftOver) pane = child;
    // RecalcLayout passes the range 0 to 0xFFFF, which includes the pane's own id 0xE900, so the
    // pane has to be left out explicitly.
    if (id < first || id > last || id == leftOver) continue;
    if (query) {
      // Only the size: each bar answers from its own rectangle.
      ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
      continue;
    }
    ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  if (query) {
    if (rectLeft) *rectLeft = layout.rect;
    return;
  }
  if (rectLeft) *rectLeft = layout.rect;
  if (pane) {
    const RECT& r = layout.rect;
    ::MoveWindow(pane, r.left, r.top, std::max(0L, static_cast<long>(r.right - r.left)),
                 std::max(0L, static_cast<long>(r.bottom - r.top)), TRUE);
  }
}
}  // namespace rx::ui::win

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT rect;
  ::GetClientRect(m_hWnd, &rect);
  LayoutDockedBars(&rect, true);
  rx::ui::win::RepositionBars(this, 0, 0xFFFF, AFX_IDW_PANE_FIRST, FALSE, nullptr, &rect);
}

// Takes the same two steps as RecalcLayout in the same order, without the move. A change to one
// belongs in the other, or the answer stops matching where the pane really lies.
void CFrameWnd::GetClientRectLeft(RECT* rect) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  LayoutDockedBars(&client, false);
  rx::ui::win::RepositionBars(this, 0, 0xFFFF, AFX_IDW_PANE_FIRST, TRUE, rect, &client);
}

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimized frame has no client area worth dividing; the bars and the pane keep their places
  // until the next size message.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

LRESULT CFrameWnd::OnSizeParent(WPARAM, LPARAM) { return 0; }

LRESULT CFrameWnd::OnShellOpen(WPARAM, LPARAM lParam) {
  // Only the main frame of a program that asked for it opens the files of
  // a second start.
  CWinApp* app = AfxGetApp();
  // The path must have come as a text: a number from another program is
  // not read as one.
  const char* path = rx::ui::win::TextArgument(lParam);
  if (!app || !app->m_bShellOpen || app->m_pMainWnd != this || !path) return 0;
  if (IsIconic()) ShowWindow(SW_RESTORE);
  return app->OpenShellFile(path) ? 1 : 0;
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc) {
  // The pane (a view or the MDI client) covers the client area: erasing
  // under it only flickers.
  if (::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST))) return TRUE;
  return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(old);
}

// ---- Accelerators and routing ---------------------------------------------------------------

void CFrameWnd::SetAcceleratorTable(HACCEL table, BOOL destroyOld) {
  // Without this test, setting a loaded table again would destroy it and then keep the dead
  // handle.
  if (table == m_hAccelTable) return;
  if (destroyOld && ownAccel_ && m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = table;
  // The frame gives up ownership even when destroyOld is FALSE, so the caller must then see to the
  // previous table.
  ownAccel_ = false;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    if (HACCEL accel = GetDefaultAccelerator())
      if (TranslateAccelerator(m_hWnd, accel, msg)) return TRUE;
  }
  return FALSE;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  m_pViewActive = nullptr;  // no routing to a view half-way through
  if (notify && old) old->OnActivateView(FALSE, view, old);
  m_pViewActive = view;
  if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveFrame() == this ? m_pViewActive : GetActiveFrame()->GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CView* view = m_pViewActive; view && view->OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  // The system menu's items are not commands of this route; updating them could disable items
  // because nobody here handles them.
  if (sysMenu) return;
  UpdateMenuCmdUI(this, popup, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (GetStyle() & FWS_ADDTOTITLE) OnUpdateFrameTitle(TRUE);
  return 0;
}

// ---- Title ----------------------------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(const char* docName) {
  CString text;
  // With title "Editor" and document "a.txt", the prefix style gives "a.txt - Editor", the other
  // "Editor - a.txt"; a null name gives "Editor" alone.
  if (GetStyle() & FWS_PREFIXTITLE) {
    if (docName) {
      text = docName;
      text += " - ";
    }
    text += m_strTitle;
  } else {
    text = m_strTitle;
    if (docName) {
      text += " - ";
      text += docName;
    }
  }
  CString old;
  GetWindowText(old);
  if (old.Compare(text) != 0) SetWindowText(text);  // no flicker for an unchanged title
}

// ---- Status prompts ----------------------------------------------------------------------------

CWnd* CFrameWnd::GetMessageBar() { return GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR)); }

void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id); }
void CFrameWnd::SetMessageText(const char* text) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  CWnd* bar = GetMessageBar();
  const UINT old = lastPromptId_;
  if (!bar) return old;
  CString text;
  // A text pointer wins over the id. It is copied at once, so with SendMessage the sender's text
  // need only last for the call.
  if (lParam) {
    text = reinterpret_cast<const char*>(lParam);
  } else {
    UINT id = static_cast<UINT>(wParam);
    if (id == 0) id = AFX_IDS_IDLEMESSAGE;
    text = FirstPart(id);
  }
  bar->SetWindowText(text);
  // Keeps the id as it was sent: 0 for the idle message, not 0xE001, and also 0 for a text from
  // SetMessageText.
  lastPromptId_ = static_cast<UINT>(wParam);
  return old;
}

void CFrameWnd::OnMenuSelect(UINT id, UINT flags, HMENU) {
  if (flags == 0xFFFF) {
    // The cast picks the id overload; a bare 0 would fit the text pointer equally well and not
    // compile.
    SetMessageText(static_cast<UINT>(0));  // the menu closed
  } else if ((flags & (MF_POPUP | MF_SEPARATOR)) || id == 0) {
    SetMessageText("");
  } else {
    SetMessageText(id);
  }
}

// ---- Activation, modal state, close -------------------------------------------------------------

void CFrameWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == -1) cmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  if (cmdShow == SW_HIDE) return;  // asked to stay hidden
  ShowWindow(cmdShow);
  ::BringWindowToTop(m_hWnd);
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  // Adopts the pane when no view made itself active; a pane that is no view is left alone, and no
  // activation notice is sent.
  if (!m_pViewActive) {
    if (CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)))
      if (auto* view = dynamic_cast<CView*>(pane)) SetActiveView(view, FALSE);
  }
  if (makeVisible) ActivateFrame();
}

void CFrameWnd::BeginModalState() {
  // Only the outermost call disables anything; nested ones just count, so each Begin needs its
  // End.
  if (m_cModalStack++ > 0) return;
  disabledByModal_.clear();
  auto disable = [this](HWND h) {
    // A window that was disabled already is not recorded, so EndModalState does not enable it by
    // mistake.
    if (::IsWindowEnabled(h)) {
      ::EnableWindow(h, FALSE);
      disabledByModal_.push_back(h);
    }
  };
  disable(m_hWnd);
  // The other top-level windows the frame owns.
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h != m_hWnd && ::GetWindow(h, GW_OWNER) == m_hWnd) disable(h);
}

void CFrameWnd::EndModalState() {
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  for (HWND h : disabledByModal_)
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  disabledByModal_.clear();
}

BOOL CFrameWnd::CanCloseFrame() {
  if (CDocument* doc = GetActiveDocument()) return doc->CanCloseFrame(this);
  return TRUE;
}

void CFrameWnd::OnClose() {
  if (m_cModalStack > 0) return;  // a modal window is up
  if (!CanCloseFrame()) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // The main window: every document gets its question first.
    if (!AfxGetDocManager()->SaveAllModified()) return;
    AfxGetDocManager()->CloseAllDocuments(FALSE);
    if (!::IsWindow(m_hWnd)) return;  // closing the documents took the frame
  } else if (CDocument* doc = GetActiveDocument()) {
    doc->PreCloseFrame(this);
  }
  DestroyWindow();
}

// Walks a copy of the bar list, since destroying a floating window may change the list itself.
void CFrameWnd::OnDestroy() {
  // Floating bars live in windows the frame owns: they go with it.
  for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
    if (CWnd* floating = bar->GetFloatingFrame()) floating->DestroyWindow();
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // Cleared here because the frame is about to delete itself and the application must not keep
    // its pointer.
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  Default();
}

void CFrameWnd::PostNcDestroy() { delete this; }
