#pragma once
// The framework application object: the message loop hooks every program
// overrides (message filter, idle test, idle processing) and the main window.
// No Qt here.
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"

class CWinApp : public rx::ui::win::MessageLoopHooks {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  const char* m_pszAppName = nullptr;
  CWnd* m_pMainWnd = nullptr;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // Runs the Qt event loop, which drives the layer's queue, until
  // PostQuitMessage; returns ExitInstance().
  virtual int Run();

  // The filter walks from the message's window up to its top-level window,
  // then offers the message to the main window when that is another one.
  BOOL PreTranslateMessage(MSG* msg) override;
  // WM_MOUSEMOVE / WM_NCMOUSEMOVE at the last position, WM_PAINT and the
  // cursor blink timer do not end an idle phase.
  BOOL IsIdleMessage(MSG* msg) override;
  // Frees the temporary framework objects; asks for no more idle time.
  BOOL OnIdle(LONG count) override;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
