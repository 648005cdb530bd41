// Documents, views, templates and the document manager.
#include "platform/ui/win/docview.h"

#include <algorithm>
#include <filesystem>

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/shell.h"

// ---- Documents ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_SEND_MAIL, OnFileSendMail)
ON_UPDATE_COMMAND_UI(ID_FILE_SEND_MAIL, OnUpdateFileSendMail)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views that are still there no longer have a document.
  for (CView* v : views_) v->m_pDocument = nullptr;
  // The template lists its documents by plain pointer, so the entry must go before the memory
  // does. A template that was destroyed first has already set this pointer to null.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// The frames are found through the views, so a document with no views just stores the title. A
// frame that holds two of its views is refreshed twice.
void CDocument::SetTitle(const char* title) {
  m_strTitle = title ? title : "";
  for (CView* v : views_)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// The path is made absolute and its "." and ".." parts are resolved. With /work as current
// directory, "docs\..\a.txt" becomes "/work/a.txt" and the title "a.txt". If the absolute path
// cannot be found, the text is kept with only its slashes changed.
void CDocument::SetPathName(const char* path, BOOL addToMru) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  std::error_code ec;
  if (!p.empty()) {
    auto abs = std::filesystem::absolute(p, ec);
    if (!ec) p = abs.lexically_normal().string();
  }
  m_strPathName = p;
  const size_t slash = p.rfind('/');
  SetTitle(slash == std::string::npos ? p.c_str() : p.c_str() + slash + 1);
  if (addToMru)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

// Null and a view already listed are ignored, so a view is in the list at most once and RemoveView
// needs to erase only one entry.
void CDocument::AddView(CView* view) {
  if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  // The view's pointer is cleared before the notification, since that call can delete the
  // document. Nothing after it may use a member.
  view->m_pDocument = nullptr;
  OnChangedViewList();  // may delete this
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  const std::list<CView*> views = views_;  // a view may go while it updates
  // The loop runs over the copy but checks each pointer against the live list before using it, so
  // a view removed by an earlier OnUpdate is skipped. A null sender updates all views.
  for (CView* v : views)
    if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
      v->OnUpdate(sender, hint, hintObject);
}

void CDocument::OnChangedViewList() {
  // The closing_ test keeps the views that leave during OnCloseDocument from starting a second
  // close.
  if (views_.empty() && m_bAutoDelete && !closing_) OnCloseDocument();
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

// May end with the object deleted, so callers must not touch the document afterwards unless they
// know m_bAutoDelete was FALSE.
void CDocument::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the frames going must not delete us half-way
  while (!views_.empty()) {
    // The front is read afresh in each round because destroying one frame can remove several
    // views. Each round takes at least this view off the list, so the loop ends.
    CView* v = views_.front();
    CFrameWnd* frame = v->GetParentFrame();
    if (frame && frame->m_hWnd) {
      PreCloseFrame(frame);
      frame->DestroyWindow();
    }
    // A view whose frame did not take it along leaves the list anyway.
    if (!views_.empty() && views_.front() == v) {
      views_.pop_front();
      v->m_pDocument = nullptr;
    }
  }
  m_bAutoDelete = autoDelete;
  // Called here and not from the destructor, where a virtual call would no longer reach a derived
  // class's override.
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// The base class asks nothing and lets the close go on; a derived document that wants to prompt
// overrides this.
BOOL CDocument::SaveModified() { return TRUE; }

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Another frame still shows the document: closing this one loses nothing.
  for (CView* v : views_)
    if (v->GetParentFrame() != frame) return TRUE;
  return SaveModified();
}

// Last part of the command route: a view passes on what it does not handle, the document tries its
// own message map, then the template gets it. Without a template the answer is FALSE.
BOOL CDocument::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CCmdTarget::OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, wParam, lParam, result);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() {
  if (!m_strPathName.IsEmpty()) OnSaveDocument(m_strPathName);
}

void CDocument::OnFileSaveAs() {}

void CDocument::OnFileSendMail() {
  // A modified document goes as it was last saved.
  if (!m_strPathName.IsEmpty()) rx::ui::win::SendMailWithAttachment(m_strPathName.str());
}

void CDocument::OnUpdateFileSendMail(CCmdUI* cmdUI) { cmdUI->Enable(!m_strPathName.IsEmpty()); }

// ---- Views ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  // Leaving the list can close and delete the document if this was its last view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPSIBLINGS;
  return CWnd::PreCreateWindow(cs);
}

// The creation parameter is cast unchecked, so a view's window must be created with a
// CCreateContext or null there. CreateNewFrame supplies the context; joining the document here
// means the view is listed before the document is filled.
int CView::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (auto* context = static_cast<CCreateContext*>(cs->lpCreateParams); context && context->m_pCurrentDoc)
    context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  if (CFrameWnd* frame = GetParentFrame()) {
    // The frame must drop its pointer to the active view now, because the view object is deleted
    // once its window is gone.
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  }
  CWnd::OnDestroy();
}

// The view must therefore be allocated with new. Deleting it runs the destructor, which takes it
// off its document, so destroying a frame can end in the document's deletion.
void CView::PostNcDestroy() { delete this; }

// Climbs the parents to the nearest frame, so windows between view and frame, such as a splitter,
// do no harm. Null when there is no frame above.
CFrameWnd* CView::GetParentFrame() const {
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (auto* f = dynamic_cast<CFrameWnd*>(w)) return f;
  return nullptr;
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint marks the area as painted and needs its EndPaint even when no CDC is found and
  // nothing is drawn.
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (CDC* dc = CDC::FromHandle(hdc)) {
    OnPrepareDC(dc);
    OnDraw(dc);
  }
  ::EndPaint(m_hWnd, &ps);
}

int CView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  const int r = CWnd::OnMouseActivate(desktop, hitTest, message);
  if (CFrameWnd* frame = GetParentFrame()) {
    frame->SetActiveView(this);
    // For a frame that is not a child window, making the view active is enough.
    if (frame->GetParent() == nullptr || !(frame->GetStyle() & WS_CHILD)) return r;
    // An MDI child: the click activates it in its client.
    if (CWnd* client = frame->GetParent())
      client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd));
  }
  return r;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// The first update has no sender and no hint, so an OnUpdate override must accept null and 0.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  // Focus is taken only when this view is the one activated, and only in a visible frame, so a
  // frame still being built hidden does not pull the focus to itself.
  if (activate && activateView == this && m_hWnd && ::GetFocus() != m_hWnd) {
    if (CFrameWnd* f = GetParentFrame(); f && ::IsWindowVisible(f->m_hWnd)) SetFocus();
  }
}

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

int CView::PrintPages(CDC* dc, CPrintInfo* info) {
  // A refusal here returns 0 with neither OnBeginPrinting nor OnEndPrinting called; past this
  // point the two are paired.
  if (!dc || !info || !OnPreparePrinting(info)) return 0;
  OnBeginPrinting(dc, info);
  int pages = 0;
  // The last page is read again in each round, so an override may change it while printing. A
  // minimum above the maximum draws nothing.
  for (info->m_nCurPage = info->GetMinPage();
       info->m_nCurPage <= info->GetMaxPage() && info->m_bContinuePrinting; ++info->m_nCurPage) {
    OnPrepareDC(dc, info);
    // OnPrepareDC may find that there is no such page and clear the flag; that page is neither
    // drawn nor counted. With pages 1 to 3 and the flag cleared at page 3, the result is 2.
    if (!info->m_bContinuePrinting) break;
    OnPrint(dc, info);
    ++pages;
  }
  OnEndPrinting(dc, info);
  return pages;
}

BOOL CView::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CWnd::OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, wParam, lParam, result);
}

// ---- Templates --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() {
  const std::vector<CDocument*> docs = docs_;
  // Documents are detached, not deleted. Otherwise their destructors would later call
  // RemoveDocument on a template that no longer exists.
  for (CDocument* d : docs) d->m_pDocTemplate = nullptr;
  if (m_hMenuShared) DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

// Walks the newline-separated fields up to the wanted one. In "\nDoc\nNew", docName is field 1:
// the first newline is at 0, so the field starts at 1, ends before 4 and gives "Doc". An empty
// field and a missing one both return FALSE with empty text.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  const CString all = rx::ui::win::ResourceString(m_nIDResource);
  text.Empty();
  if (all.IsEmpty()) return FALSE;
  int pos = 0;
  for (int i = 0; i <= static_cast<int>(index); ++i) {
    const int nl = all.Find('\n', pos);
    if (i == static_cast<int>(index)) {
      text = nl < 0 ? all.Mid(pos) : all.Mid(pos, nl - pos);
      return !text.IsEmpty();
    }
    if (nl < 0) return FALSE;
    pos = nl + 1;
  }
  return FALSE;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* made = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(made);
  // A run-time class that does not make a CDocument is a failure, and the object it made is freed
  // here.
  if (!doc) {
    delete made;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  // The context lives on the stack for this call only: whoever receives it during LoadFrame must
  // copy what it needs and not keep the pointer.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* made = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(made);
  if (!frame) {
    delete made;
    return nullptr;
  }
  // The frame deletes itself when its window fails.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
    return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  if (frame) frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* doc) {
  docs_.push_back(doc);
  doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
  std::erase(docs_, doc);
  // The test leaves the pointer alone if the document has since been added to another template.
  if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = "Untitled";
  CString title;
  // The counter rises before use and never goes back, so with the name "Sheet" the titles run
  // Sheet1, Sheet2 and so on, even after earlier ones are closed.
  title.Format("%s%u", name.GetString(), ++untitledCount_);
  doc->SetTitle(title);
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  const BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;  // a failing frame must not take the document
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  // The flag was off so that a view lost with a failing frame could not delete the document, which
  // is deleted explicitly just below. It must be back before the document is filled, as the
  // failure path further down relies on it.
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  bool ok;
  if (!path) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument() != FALSE;
  } else {
    ok = doc->OnOpenDocument(path) != FALSE;
    // The path is set only after a successful load, so a file that fails to open does not reach
    // the recent-file list. OnOpenDocument must use its argument, not GetPathName.
    if (ok) doc->SetPathName(path);
  }
  if (!ok) {
    // Document, frame and view go together: the frame takes the view, and
    // the document goes with its last view.
    frame->DestroyWindow();
    // The document may already be deleted here, so its pointer is only compared with the list,
    // which the destructor keeps up to date. It is still listed when, for example, its auto-delete
    // flag is off.
    if (std::find(docs_.begin(), docs_.end(), doc) != docs_.end()) delete doc;
    return nullptr;
  }
  // The views get their first update only now, when the document has its contents and title.
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

// Does not ask about unsaved changes; SaveAllModified is the step that asks. Closing alters docs_,
// so the loop uses a copy and skips documents that went along with an earlier one.
void CDocTemplate::CloseAllDocuments(BOOL) {
  const std::vector<CDocument*> docs = docs_;
  for (CDocument* d : docs)
    if (std::find(docs_.begin(), docs_.end(), d) != docs_.end()) d->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified() {
  const std::vector<CDocument*> docs = docs_;
  // Stops at the first refusal; documents already saved by then stay saved.
  for (CDocument* d : docs)
    if (d->IsModified() && !d->SaveModified()) return FALSE;
  return TRUE;
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass) {
  // Menu and accelerators share the template's resource id. The base destructor frees both handles
  // and tests each for null.
  m_hMenuShared = LoadMenu(nullptr, resourceId);
  m_hAccelTable = LoadAccelerators(nullptr, resourceId);
}

// ---- Document manager ---------------------------------------------------------------------

CDocManager::~CDocManager() {
  for (CDocTemplate* t : templates_) delete t;
}

void CDocManager::AddDocTemplate(CDocTemplate* tmpl) {
  // A template listed twice would be deleted twice by the destructor. The order of adding matters
  // too, since OpenDocumentFile uses the first one.
  if (tmpl && std::find(templates_.begin(), templates_.end(), tmpl) == templates_.end())
    templates_.push_back(tmpl);
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
  if (templates_.empty()) return nullptr;
  // The first template opens the file whatever its extension; a null path makes a new document.
  return templates_.front()->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified() {
  for (CDocTemplate* t : templates_)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* t : templates_) t->CloseAllDocuments(endSession);
}

int CDocManager::GetOpenDocumentCount() const {
  int n = 0;
  for (CDocTemplate* t : templates_) n += static_cast<int>(t->Documents().size());
  return n;
}
