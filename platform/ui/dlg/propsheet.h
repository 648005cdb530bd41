#pragma once
// Property sheets: a dialog with a tab per page, and OK, Cancel and Apply.
// Each page is a child dialog made from its own template when the sheet
// starts; switching tabs asks the leaving page (OnKillActive) and tells the
// coming one (OnSetActive); OK and Apply apply every page that was made,
// Cancel resets them. Modal (DoModal) or modeless (Create). No Qt here.
#include <vector>

#include "platform/ui/dlg/cdialog.h"

class CPropertySheet;

// The Apply button and PressButton's buttons.
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;

class CPropertyPage : public CDialog {
 public:
  // The tab shows `captionId`'s string, else the template's caption.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // TRUE: the page may become the active one.
  virtual BOOL OnSetActive();
  // FALSE keeps the page active (its data did not validate); the base
  // takes the data from the controls.
  virtual BOOL OnKillActive();
  // FALSE refuses the apply (the sheet shows this page); the base calls
  // OnOK and answers TRUE.
  virtual BOOL OnApply();
  // Cancel: the base calls OnCancel.
  virtual void OnReset();
  // Pages end nothing themselves: OnOK and OnCancel are the places for
  // what a page does on apply and cancel.
  void OnOK() override {}
  void OnCancel() override {}
  // Marks the page changed: the sheet's Apply button is enabled.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bModified ? TRUE : FALSE; }
  // The keys go to the sheet's dialog manager (Enter and Esc press its
  // buttons; Tab walks across the page).
  BOOL PreTranslateMessage(MSG*) override { return FALSE; }

  CString m_strCaption;
  CPropertySheet* m_pSheet = nullptr;

 private:
  friend class CPropertySheet;
  UINT templateId_;
  bool m_bModified = false;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);

  // Pages stay the caller's; add them before the sheet starts.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  // FALSE when the active page refuses to be left or there is no such page.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  // IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  // Modeless: OK and Cancel destroy the sheet once they are done.
  BOOL Create(CWnd* parent = nullptr);
  BOOL PressButton(int button);
  // Apply for every page that was made; FALSE when one refused.
  BOOL ApplyAll();

  CString m_strCaption;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertyPage;
  rx::ui::dlg::DialogTemplate BuildTemplate() const;
  bool MakePage(int index);
  void ShowOnly(int index);
  void UpdateApply();
  void Finish(int result);

  std::vector<CPropertyPage*> pages_;
  int active_ = -1;
  UINT startPage_ = 0;
  bool modeless_ = false;
};
