#pragma once
// Documents and their views: a document holds the data and knows its views;
// a view is the child window of a frame that shows it and passes the
// commands it does not handle to its document. A document template makes
// document, frame and view together from their run-time classes and holds
// the menu and accelerators of its frames. No Qt here.
#include <list>
#include <vector>

#include "platform/ui/win/frame.h"

class CDocTemplate;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the path (made absolute) and the title from its file name; with
  // `addToMru` the application's recent-file list takes it.
  virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  // Views: the document does not own them (their frames do).
  const std::list<CView*>& Views() const { return views_; }
  CView* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
  void AddView(CView* view);
  void RemoveView(CView* view);
  // Every view but `sender` gets OnUpdate(sender, hint, hintObject).
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  // Called after a view came or went: a document without views closes.
  virtual void OnChangedViewList();

  // ---- Life cycle ----
  // FALSE: the new document is discarded with its frame and view.
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(const char* path);
  virtual BOOL OnSaveDocument(const char* path);
  // Destroys the frames of every view, then deletes the document.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // Asks whether to save a modified document; FALSE cancels the close.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  virtual void PreCloseFrame(CFrameWnd*) {}
  // The menu the MDI frame shows while this document's child is active;
  // null: the template's menu (or the frame's own when it has none).
  virtual HMENU GetDefaultMenu() { return nullptr; }

  // The document itself, then its template.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BOOL m_bAutoDelete = TRUE;  // deleted when its last view goes

 protected:
  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();
  // Hands the document's file to the user's mail program.
  void OnFileSendMail();
  void OnUpdateFileSendMail(CCmdUI* cmdUI);

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bEmbedded = FALSE;
  friend class CDocTemplate;

  DECLARE_MESSAGE_MAP()

 private:
  std::list<CView*> views_;
  bool closing_ = false;
};

// ---- Views ----------------------------------------------------------------------------

// What a print or preview run knows about its pages.
struct CPrintInfo {
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 1;
  CRect m_rectDraw;
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  void SetMaxPage(UINT n) { m_nMaxPage = n; }
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate();
  // By default the whole view is drawn again.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnPrepareDC(CDC*, CPrintInfo* = nullptr) {}

  // ---- Printing and preview: pages drawn by OnPrint into a device ----
  virtual BOOL OnPreparePrinting(CPrintInfo* info) { return info != nullptr; }
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  // Runs the print sequence over every page into `dc` (a printer's or a
  // preview page's device); the number of pages drawn.
  int PrintPages(CDC* dc, CPrintInfo* info);
  // The pages one at a time in a preview window (Prev, Next, Close) over
  // the frame until it is closed; views map ID_FILE_PRINT_PREVIEW to it.
  void OnFilePrintPreview();

  // The view, then its document.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnPaint();
  int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

  CDocument* m_pDocument = nullptr;
  friend class CDocument;

  DECLARE_MESSAGE_MAP()
};

// ---- Templates ---------------------------------------------------------------------

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // `resourceId` names the menu, accelerators and document string of the
  // frames it makes.
  CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
               CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  // Fields of the document string ("\n"-separated): window title, document
  // name, file-new name, filter name, filter extension, type id, type name.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

  virtual CDocument* CreateNewDocument();
  // A frame for `doc` (the view inside); null when any part fails, nothing
  // left behind.
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  // Null path: a new document. FALSE from OnNewDocument / OnOpenDocument
  // discards document, frame and view.
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  const std::vector<CDocument*>& Documents() const { return docs_; }
  virtual void SetDefaultTitle(CDocument* doc);
  virtual void CloseAllDocuments(BOOL endSession);
  BOOL SaveAllModified();

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;

 protected:
  std::vector<CDocument*> docs_;
  UINT untitledCount_ = 0;
};

// Many documents at once, each in its own MDI child frame, which share the
// template's menu.
class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                    CRuntimeClass* viewClass);
  // The menu the MDI frame shows while a child of this template is active.
  HMENU GetDefaultMenu() const { return m_hMenuShared; }
};

// The application's templates: File New / Open go through them.
class CDocManager {
 public:
  ~CDocManager();
  void AddDocTemplate(CDocTemplate* tmpl);  // owned from now on
  const std::vector<CDocTemplate*>& Templates() const { return templates_; }
  CDocument* OpenDocumentFile(const char* path);
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  int GetOpenDocumentCount() const;

 private:
  std::vector<CDocTemplate*> templates_;
};

// The application object's document manager (made on first use).
CDocManager* AfxGetDocManager();
