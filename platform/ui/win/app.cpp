// The framework application object.
#include "platform/ui/win/app.h"

#include <QCoreApplication>

#include "platform/ui/gdi/cdc.h"

namespace {
CWinApp* g_app = nullptr;
POINT g_lastMovePt{-1, -1};
UINT g_lastMoveMsg = 0;
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
  g_app = this;
  rx::ui::win::SetMessageLoopHooks(this);
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
  if (rx::ui::win::GetMessageLoopHooks() == this) rx::ui::win::SetMessageLoopHooks(nullptr);
}

int CWinApp::Run() {
  if (QCoreApplication::instance()) QCoreApplication::exec();
  return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (CWnd::WalkPreTranslateTree(main, msg)) return TRUE;
  if (main && msg->hwnd && GetAncestor(msg->hwnd, GA_ROOT) != main) {
    if (CWnd* w = CWnd::FromHandlePermanent(main); w && w->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL CWinApp::IsIdleMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    if (msg->message == g_lastMoveMsg && msg->pt.x == g_lastMovePt.x &&
        msg->pt.y == g_lastMovePt.y)
      return FALSE;
    g_lastMovePt = msg->pt;
    g_lastMoveMsg = msg->message;
    return TRUE;
  }
  return msg->message != WM_PAINT && msg->message != 0x0118;  // 0x118: caret blink
}

BOOL CWinApp::OnIdle(LONG) {
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  return FALSE;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
