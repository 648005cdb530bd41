/*
 * Ties each window DC's lifetime to its object: the constructor obtains and attaches it, the
 * destructor gives it back if one was obtained.
 */
#include "platform/ui/gdi/cdc_window.h"

#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
  Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
  Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  if (m_hDC) {
    // Detached first, so ~CDC, which runs next, no longer holds it.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
  }
}
