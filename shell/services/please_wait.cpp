/*
 * Puts a small captioned popup on screen for the lifetime of a CPleaseWait object and raises the
 * wait cursor with it. The constructor does all the showing and the destructor undoes whatever
 * part of it succeeded. g_current links the latest box shown to the closer callback, which can
 * remove the window while the object lives on.
 */
#include "shell/services/please_wait.h"

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/dialog_items.h"
#include "engine/core/runtime.h"

namespace {

CPleaseWait* g_current = nullptr;

rx::ui::dlg::DialogTemplate WaitTemplate() {
  rx::ui::dlg::DialogTemplate t;
  t.caption = "Please wait";
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 180;
  t.cy = 36;
  t.items = {rx::MakeDialogItem("Static", CPleaseWait::kTextId, "", 8, 12, 164, 12)};
  return t;
}

}  // namespace

CPleaseWait* CPleaseWait::Current() { return g_current; }

CPleaseWait::CPleaseWait(const std::string& text) : rx::CBeautyDialog(kTemplateId, nullptr) {
  // Leaving here keeps the handle, g_current and the cursor untouched, so the destructor has
  // nothing to undo.
  if (rx::IsQuietMode()) return;
  // Stored before creation, because OnInitDialog reads it while CreateIndirect is still running.
  text_ = text;
  if (!CreateIndirect(WaitTemplate(), nullptr)) return;
  if (CWinApp* app = AfxGetApp()) {
    app->BeginWaitCursor();
    waitCursor_ = true;
  }
  g_current = this;
  ShowWindow(SW_SHOW);
  // Visible before the caller's work starts: this window's own messages
  // only, until it has painted and none is left.
  HWND self = GetSafeHwnd();
  ::UpdateWindow(self);
  // The window filter leaves input for other windows queued, so no command can re-enter the caller
  // here. IsWindow is tested again each round, since a dispatched message may destroy the box.
  MSG msg;
  while (::IsWindow(self) && ::PeekMessage(&msg, self, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
}

CPleaseWait::~CPleaseWait() {
  if (g_current == this) g_current = nullptr;
  // Tracked apart from the window: after the closer has destroyed the box, the BeginWaitCursor
  // call must still be balanced.
  if (waitCursor_) {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
  }
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CPleaseWait::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  if (!text_.empty()) ::SetDlgItemText(GetSafeHwnd(), kTextId, text_.c_str());
  return r;
}

LRESULT CPleaseWait::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) painted_ = true;
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void InstallPleaseWaitCloser() {
  rx::SetPleaseWaitCloser([] {
    CPleaseWait* box = CPleaseWait::Current();
    // Destroys the window only. The object still belongs to its creator and stays current until
    // its destructor runs, so a second call finds no window and does nothing.
    if (box != nullptr && box->GetSafeHwnd() != nullptr && ::IsWindow(box->GetSafeHwnd())) box->DestroyWindow();
  });
}
