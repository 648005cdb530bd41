#pragma once
// Views that are controls or dialogs: a list view, a tree view and a form
// view made from a dialog template. The control draws itself; the view adds
// the document link and the command route. No Qt here.
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/win/docview.h"

class CListView : public CView {
  DECLARE_DYNCREATE(CListView)
 public:
  ~CListView() override;
  // The view's own window as a list control.
  CListCtrl& GetListCtrl() const;
  void OnDraw(CDC*) override {}

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()

 private:
  mutable CListCtrl ctrl_;  // shares the view's window, never owns it
};

class CTreeView : public CView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  ~CTreeView() override;
  CTreeCtrl& GetTreeCtrl() const;
  void OnDraw(CDC*) override {}

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()

 private:
  mutable CTreeCtrl ctrl_;
};

// A view whose window is a dialog made from template `templateId` as a
// child of the frame; its controls answer as in a dialog.
class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT templateId) : templateId_(templateId) {}
  BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
              CWnd* parent, UINT id, void* param = nullptr) override;
  void OnDraw(CDC*) override {}
  UINT GetTemplateId() const { return templateId_; }

 protected:
  void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()

 private:
  UINT templateId_;
};
