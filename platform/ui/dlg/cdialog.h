#pragma once
// The framework dialog: modal (DoModal) and modeless (Create) dialogs from
// a template id or a template in memory, with OnInitDialog, OnOK, OnCancel,
// data exchange (DoDataExchange / UpdateData) and the dialog manager in its
// message filter. No Qt here.
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/cwnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // The template (and its dialog-init data) used by DoModal and Create.
  // An in-memory template is copied.
  BOOL InitModalIndirect(const rx::ui::dlg::DialogTemplate& tmpl, CWnd* parent = nullptr,
                         const rx::ui::dlg::DialogInitData* initData = nullptr);
  virtual INT_PTR DoModal();
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(const rx::ui::dlg::DialogTemplate& tmpl, CWnd* parent = nullptr,
                              const rx::ui::dlg::DialogInitData* initData = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Moves the focus to the next (or previous) tab stop.
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(RECT* rect) const;

  // Runs the data exchange; FALSE (focus on the failing control, message
  // shown) when a value was refused.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_nIDHelp = 0;
  UINT m_lpszTemplateName = 0;  // template id; 0 with an in-memory template
  CWnd* m_pParentWnd = nullptr;

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  void OnOkCommand() { OnOK(); }
  void OnCancelCommand() { OnCancel(); }
  HWND CreateFromTemplate(const rx::ui::dlg::DialogTemplate& tmpl, HWND parent,
                          const rx::ui::dlg::DialogInitData* initData, bool visible);
  bool ResolveTemplate(const rx::ui::dlg::DialogTemplate** tmpl,
                       const rx::ui::dlg::DialogInitData** init) const;

  rx::ui::dlg::DialogTemplate m_indirect;
  rx::ui::dlg::DialogInitData m_indirectInit;
  bool m_hasIndirect = false;
  bool m_hasIndirectInit = false;
  // Set while a modal run creates the dialog: one that does not place
  // itself while it initialises is centred over its owner.
  bool m_centreAfterInit = false;
};
