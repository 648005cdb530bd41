// Property sheets and their pages.
#include "platform/ui/dlg/propsheet.h"

#include <algorithm>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/frame.h"

using rx::ui::dlg::DialogTemplate;

namespace {
constexpr int kTabId = 0x3020;
// Dialog units around the pages: the tab strip above them, a margin, and
// the row of buttons below.
constexpr short kMargin = 7, kTabHeader = 14, kButtonRow = 21, kButtonWidth = 50, kButtonHeight = 14;
}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), templateId_(templateId) {
  if (captionId) m_strCaption = rx::ui::win::ResourceString(captionId);
  if (m_strCaption.IsEmpty())
    if (const DialogTemplate* t = rx::ui::dlg::FindDialogTemplate(templateId)) m_strCaption = t->caption.c_str();
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed != FALSE;
  if (m_pSheet) m_pSheet->UpdateApply();
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), startPage_(selectPage) {
  m_pParentWnd = parent;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  page->m_pSheet = this;
  pages_.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

DialogTemplate CPropertySheet::BuildTemplate() const {
  // As large as the largest page.
  short cx = 0, cy = 0;
  for (const CPropertyPage* p : pages_)
    if (const DialogTemplate* t = rx::ui::dlg::FindDialogTemplate(p->templateId_)) {
      cx = std::max(cx, t->cx);
      cy = std::max(cy, t->cy);
    }
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.caption = m_strCaption.GetString();
  const short tabW = static_cast<short>(cx + 8), tabH = static_cast<short>(cy + kTabHeader + 8);
  t.cx = static_cast<short>(tabW + 2 * kMargin);
  t.cy = static_cast<short>(tabH + kMargin + kButtonRow);
  const short by = static_cast<short>(kMargin + tabH + 4);
  const short right = static_cast<short>(t.cx - kMargin);
  t.items = {
      {kTabClass, kTabId, "", kMargin, kMargin, tabW, tabH, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS},
      {"Button", static_cast<int>(IDOK), "OK", static_cast<short>(right - 3 * kButtonWidth - 8), by, kButtonWidth,
       kButtonHeight, 0x1 | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
      {"Button", static_cast<int>(IDCANCEL), "Cancel", static_cast<short>(right - 2 * kButtonWidth - 4), by,
       kButtonWidth, kButtonHeight, WS_VISIBLE | WS_TABSTOP},
      {"Button", static_cast<int>(ID_APPLY_NOW), "&Apply", static_cast<short>(right - kButtonWidth), by, kButtonWidth,
       kButtonHeight, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
  };
  return t;
}

INT_PTR CPropertySheet::DoModal() {
  if (pages_.empty()) return -1;
  modeless_ = false;
  RegisterStandardControls();
  InitModalIndirect(BuildTemplate(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CPropertySheet::Create(CWnd* parent) {
  if (pages_.empty()) return FALSE;
  modeless_ = true;
  RegisterStandardControls();
  DialogTemplate t = BuildTemplate();
  t.style |= WS_VISIBLE;
  return CreateIndirect(t, parent ? parent : m_pParentWnd);
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tab = ::GetDlgItem(m_hWnd, kTabId);
  for (int i = 0; i < GetPageCount(); ++i) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    CString text = pages_[static_cast<size_t>(i)]->m_strCaption;
    item.pszText = const_cast<char*>(text.GetString());
    ::SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  active_ = -1;
  const int start = static_cast<int>(startPage_) < GetPageCount() ? static_cast<int>(startPage_) : 0;
  if (!SetActivePage(start)) SetActivePage(0);
  return TRUE;
}

bool CPropertySheet::MakePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (page->m_hWnd) return true;
  const DialogTemplate* source = rx::ui::dlg::FindDialogTemplate(page->templateId_);
  if (!source) return false;
  // A page is a child of the sheet whatever its template says, and its
  // controls belong to the sheet's tab order.
  DialogTemplate t = *source;
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD;
  t.exStyle |= WS_EX_CONTROLPARENT;
  if (!page->CreateIndirect(t, this, rx::ui::dlg::FindDialogInitData(page->templateId_))) return false;
  page->m_lpszTemplateName = page->templateId_;  // still the page of its template
  // Inside the tab's display area.
  HWND tab = ::GetDlgItem(m_hWnd, kTabId);
  RECT area;
  ::GetWindowRect(tab, &area);
  ::SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  POINT tl{area.left, area.top};
  ::ScreenToClient(m_hWnd, &tl);
  ::SetWindowPos(page->m_hWnd, HWND_TOP, tl.x, tl.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void CPropertySheet::ShowOnly(int index) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (HWND h = pages_[static_cast<size_t>(i)]->m_hWnd) ::ShowWindow(h, i == index ? SW_SHOW : SW_HIDE);
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return FALSE;
  if (!m_hWnd) {
    startPage_ = static_cast<UINT>(index);
    return TRUE;
  }
  if (index == active_) return TRUE;
  if (CPropertyPage* leaving = GetActivePage(); leaving && leaving->m_hWnd && !leaving->OnKillActive()) {
    ::SendDlgItemMessage(m_hWnd, kTabId, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
    return FALSE;
  }
  if (!MakePage(index)) return FALSE;
  if (!pages_[static_cast<size_t>(index)]->OnSetActive()) return FALSE;
  active_ = index;
  ::SendDlgItemMessage(m_hWnd, kTabId, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowOnly(index);
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? FALSE : SetActivePage(static_cast<int>(it - pages_.begin()));
}

BOOL CPropertySheet::ApplyAll() {
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd && !page->OnKillActive()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = pages_[static_cast<size_t>(i)];
    if (!page->m_hWnd) continue;  // never shown: nothing changed there
    if (!page->OnApply()) {
      SetActivePage(i);
      return FALSE;
    }
    page->m_bModified = false;
  }
  UpdateApply();
  return TRUE;
}

void CPropertySheet::UpdateApply() {
  if (!m_hWnd) return;
  const bool any = std::any_of(pages_.begin(), pages_.end(), [](const CPropertyPage* p) { return p->m_bModified; });
  ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW)), any ? TRUE : FALSE);
}

void CPropertySheet::Finish(int result) {
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd) p->DestroyWindow();
  active_ = -1;
  if (modeless_) DestroyWindow();
  else EndDialog(result);
}

void CPropertySheet::OnOK() {
  if (ApplyAll()) Finish(IDOK);
}

void CPropertySheet::OnCancel() {
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd) p->OnReset();
  Finish(IDCANCEL);
}

BOOL CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return FALSE;
  switch (button) {
    case PSBTN_OK:
      OnOK();
      return TRUE;
    case PSBTN_CANCEL:
      OnCancel();
      return TRUE;
    case PSBTN_APPLYNOW:
      return ApplyAll();
    default:
      return FALSE;
  }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_APPLY_NOW && HIWORD(wParam) == BN_CLICKED) {
    ApplyAll();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
  if (nm && nm->idFrom == static_cast<UINT_PTR>(kTabId)) {
    if (nm->code == TCN_SELCHANGING) {
      // The leaving page may refuse; it stays then.
      CPropertyPage* page = GetActivePage();
      *result = page && page->m_hWnd && !page->OnKillActive() ? TRUE : FALSE;
      return TRUE;
    }
    if (nm->code == TCN_SELCHANGE) {
      const int index = static_cast<int>(::SendDlgItemMessage(m_hWnd, kTabId, TCM_GETCURSEL, 0, 0));
      // The leaving page agreed already.
      if (MakePage(index) && pages_[static_cast<size_t>(index)]->OnSetActive()) {
        active_ = index;
        ShowOnly(index);
      } else {
        ::SendDlgItemMessage(m_hWnd, kTabId, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
      }
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
