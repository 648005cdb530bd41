#include "shell/services/abort_window.h"

#include <algorithm>
#include <cstdio>

#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"

namespace {

namespace dlg = rx::ui::dlg;

dlg::DialogTemplate AbortTemplate(const std::string& text) {
  dlg::DialogTemplate t;
  t.caption = "Please wait";
  t.style = WS_CAPTION;
  t.cx = 200;
  t.cy = 60;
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
  cancel.y = 40;
  cancel.cx = 60;
  cancel.cy = 14;
  cancel.style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  dlg::DialogItem bar;
  bar.className = "msctls_progress32";
  bar.id = CAbortWindow::kBarId;
  bar.x = 8;
  bar.y = 26;
  bar.cx = 150;
  bar.cy = 8;
  bar.style = WS_VISIBLE;
  dlg::DialogItem percent;
  percent.className = "Static";
  percent.id = CAbortWindow::kPercentId;
  percent.x = 162;
  percent.y = 26;
  percent.cx = 30;
  percent.cy = 8;
  percent.style = WS_VISIBLE;
  t.items = {label, bar, percent, cancel};
  return t;
}

CAbortWindow* g_current = nullptr;

}  // namespace

CAbortWindow* CAbortWindow::Current() { return g_current; }

CAbortWindow::CAbortWindow(const std::string& text, bool makeCurrent, CWnd* parent) {
  // One at a time: a second window while one is open stays without a window.
  if (g_current != nullptr) return;
  if (CreateIndirect(AbortTemplate(text), parent)) {
    ShowWindow(makeCurrent ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (makeCurrent) SetFocus();
    g_current = this;
  }
}

CAbortWindow::~CAbortWindow() {
  if (g_current == this) g_current = nullptr;
  if (GetSafeHwnd()) DestroyWindow();
}

void CAbortWindow::SetProgress(double fraction) {
  if (!IsOpen()) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (CWnd* bar = GetDlgItem(kBarId)) {
    bar->SendMessage(PBM_SETRANGE32, 0, 1000);
    bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(fraction * 1000.0));
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", static_cast<int>(fraction * 100.0));
  if (CWnd* w = GetDlgItem(kPercentId)) {
    CString shown;
    w->GetWindowText(shown);
    if (shown.Compare(text) != 0) w->SetWindowText(text);
  }
}

void CAbortWindow::SetText(const std::string& text) {
  if (CWnd* w = GetDlgItem(kTextId)) w->SetWindowText(text.c_str());
}

void CAbortWindow::OnCancel() {
  cancelled_ = true;
  rx::ProcessRunFlag.store(0);
}
