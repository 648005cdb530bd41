#pragma once
// The DCs of a window: the paint DC of the paint cycle, the client-area DC
// and the whole-window DC. Each releases its DC when it goes.
#include "platform/ui/gdi/cdc.h"

class CWnd;
struct PAINTSTRUCT;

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

  PAINTSTRUCT& ps();  // the paint structure (rcPaint, fErase)

 protected:
  HWND m_hWnd = nullptr;
  struct Impl;
  Impl* impl_ = nullptr;
};
