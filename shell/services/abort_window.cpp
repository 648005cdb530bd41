#include "shell/services/abort_window.h"

#include "engine/storage/progress.h"
#include "platform/ui/dlg/resources.h"

namespace {

namespace dlg = rx::ui::dlg;

dlg::DialogTemplate AbortTemplate(const std::string& text) {
  dlg::DialogTemplate t;
  t.caption = "Please wait";
  t.style = WS_CAPTION;
  t.cx = 200;
  t.cy = 52;
  dlg::DialogItem label;
  label.className = "Static";
  label.id = CAbortWindow::kTextId;
  label.text = text;
  label.x = 8;
  label.y = 8;
  label.cx = 184;
  label.cy = 16;
  label.style = WS_VISIBLE;
  dlg::DialogItem cancel;
  cancel.className = "Button";
  cancel.id = IDCANCEL;
  cancel.text = "Cancel";
  cancel.x = 70;
  cancel.y = 30;
  cancel.cx = 60;
  cancel.cy = 14;
  cancel.style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  t.items = {label, cancel};
  return t;
}

}  // namespace

CAbortWindow::CAbortWindow(const std::string& text, bool makeCurrent, CWnd* parent) {
  if (CreateIndirect(AbortTemplate(text), parent)) {
    ShowWindow(makeCurrent ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (makeCurrent) SetFocus();
  }
}

CAbortWindow::~CAbortWindow() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CAbortWindow::SetText(const std::string& text) {
  if (CWnd* w = GetDlgItem(kTextId)) w->SetWindowText(text.c_str());
}

void CAbortWindow::OnCancel() {
  cancelled_ = true;
  rx::ProcessRunFlag.store(0);
}
