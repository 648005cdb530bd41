#include "platform/ui/dlg/cdialog.h"

#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/win/environment.h"

using rx::ui::dlg::DialogInitData;
using rx::ui::dlg::DialogTemplate;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOkCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpszTemplateName(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDialog::InitModalIndirect(const DialogTemplate& tmpl, CWnd* parent, const DialogInitData* initData) {
  m_indirect = tmpl;
  m_hasIndirect = true;
  m_hasIndirectInit = initData != nullptr;
  m_indirectInit = initData ? *initData : DialogInitData{};
  m_lpszTemplateName = 0;
  if (parent) m_pParentWnd = parent;
  return TRUE;
}

bool CDialog::ResolveTemplate(const DialogTemplate** tmpl, const DialogInitData** init) const {
  if (m_hasIndirect) {
    *tmpl = &m_indirect;
    *init = m_hasIndirectInit ? &m_indirectInit : nullptr;
    return true;
  }
  *tmpl = rx::ui::dlg::FindDialogTemplate(m_lpszTemplateName);
  *init = rx::ui::dlg::FindDialogInitData(m_lpszTemplateName);
  return *tmpl != nullptr;
}

HWND CDialog::CreateFromTemplate(const DialogTemplate& tmpl, HWND parent, const DialogInitData* initData,
                                 bool visible) {
  auto* state = new rx::ui::dlg::DialogState;
  // The object attaches itself while the frame is made, so that it sees the
  // dialog's first messages.
  HWND hwnd = rx::ui::dlg::CreateDialogFrame(
      tmpl, parent, state,
      [this](DWORD ex, const char* cls, const char* caption, DWORD style, int x, int y, int cx, int cy,
             HWND owner) -> HWND {
        return CWnd::CreateEx(ex, cls, caption, style, x, y, cx, cy, owner, nullptr) ? m_hWnd : nullptr;
      });
  if (!hwnd) return nullptr;
  if (!rx::ui::dlg::PopulateDialog(hwnd, tmpl, initData) ||
      !rx::ui::dlg::InitDialog(hwnd, 0, visible)) {
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

INT_PTR CDialog::DoModal() {
  const DialogTemplate* tmpl = nullptr;
  const DialogInitData* init = nullptr;
  if (m_hWnd || !ResolveTemplate(&tmpl, &init)) return -1;
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : rx::ui::dlg::DefaultOwner();
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  DialogTemplate hidden = *tmpl;
  hidden.style &= ~WS_VISIBLE;
  m_centreAfterInit = (hidden.style & WS_CHILD) == 0;
  HWND hwnd = CreateFromTemplate(hidden, owner, init, false);
  m_centreAfterInit = false;
  if (!hwnd) return -1;
  m_inModalLoop = true;
  const INT_PTR result = rx::ui::dlg::RunModalDialog(hwnd);
  m_inModalLoop = false;
  m_nModalResult = static_cast<int>(result);
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_lpszTemplateName = templateId;
  m_hasIndirect = false;
  if (parent) m_pParentWnd = parent;
  const DialogTemplate* tmpl = nullptr;
  const DialogInitData* init = nullptr;
  if (m_hWnd || !ResolveTemplate(&tmpl, &init)) return FALSE;
  return CreateFromTemplate(*tmpl, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr, init,
                            (tmpl->style & WS_VISIBLE) != 0)
             ? TRUE
             : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& tmpl, CWnd* parent, const DialogInitData* initData) {
  if (m_hWnd) return FALSE;
  InitModalIndirect(tmpl, parent, initData);
  return CreateFromTemplate(m_indirect, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr,
                            m_hasIndirectInit ? &m_indirectInit : nullptr, (tmpl.style & WS_VISIBLE) != 0)
             ? TRUE
             : FALSE;
}

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // The framework's initialisation: data goes into the controls first.
    RECT before{};
    (void)::GetWindowRect(m_hWnd, &before);
    const BOOL result = OnInitDialog();
    // A modal dialog that did not place itself (a stored position, its own
    // centring) appears over the window it was opened from, not where its
    // template's origin happens to fall.
    RECT after{};
    if (m_centreAfterInit && ::IsWindow(m_hWnd) && ::GetWindowRect(m_hWnd, &after) &&
        after.left == before.left && after.top == before.top)
      CenterWindow();
    return result;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the focus stays on the refused control
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), 1);
}
void CDialog::SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd) return FALSE;
  return rx::ui::dlg::IsDialogInput(m_hWnd, msg);
}
