#pragma once
// The DCs of a window: the paint DC of the paint cycle, the client-area DC
// and the whole-window DC. Each releases its DC when it goes.
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/winapi.h"

class CWnd;

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  PAINTSTRUCT m_ps{};  // rcPaint and fErase of this paint cycle

 protected:
  HWND m_hWnd = nullptr;
};
