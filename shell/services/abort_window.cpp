/*
 * Shows a small progress window with a Cancel button while a long operation runs, built from a
 * template in memory. The one open window is kept in a file-wide pointer that Current() hands out.
 * Cancel only signals; the window goes away with its object.
 */
#include "shell/services/abort_window.h"

#include <algorithm>
#include <cstdio>

#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/dlg/dialog_items.h"

namespace {

namespace dlg = rx::ui::dlg;

dlg::DialogTemplate AbortTemplate(const std::string& text) {
  dlg::DialogTemplate t;
  t.caption = "Please wait";
  t.style = WS_CAPTION;
  t.cx = 200;
  t.cy = 60;
  t.items = {rx::MakeDialogItem("Static", CAbortWindow::kTextId, text.c_str(), 8, 8, 184, 16),
             rx::MakeDialogItem("msctls_progress32", CAbortWindow::kBarId, "", 8, 26, 150, 8),
             rx::MakeDialogItem("Static", CAbortWindow::kPercentId, "", 162, 26, 30, 8),
             rx::MakeDialogItem("Button", IDCANCEL, "Cancel", 70, 40, 60, 14, WS_TABSTOP | BS_DEFPUSHBUTTON)};
  return t;
}

// Set only once the window was created, and cleared by the destructor of that same object.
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
  // An object that found another window open must not clear that one's entry.
  if (g_current == this) g_current = nullptr;
  if (GetSafeHwnd()) DestroyWindow();
}

// Both values are cut, not rounded: 0.625 puts the bar at 625 and shows "62 %". Fractions outside
// 0 to 1 are clamped first.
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

// The base handler is not called, so the window stays open until its object is destroyed.
void CAbortWindow::OnCancel() {
  cancelled_ = true;
  rx::ProcessRunFlag.store(0);
}
