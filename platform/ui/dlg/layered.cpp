#include "platform/ui/dlg/layered.h"

#include <algorithm>
#include <map>

#include "platform/ui/win/environment.h"

namespace rx::ui::dlg {
namespace {


struct Fade {
  UINT durationMs = 200;
  DWORD last = 0;
  double alpha = 0;
  COLORREF key = kLayerKey;
};

// Fades by window; entries of windows destroyed mid-fade are dropped on the
// next start (handles are never reused while the generation differs).
std::map<HWND, Fade>& Fades() {
  static std::map<HWND, Fade> fades;
  return fades;
}

Fade* FadeOf(HWND hwnd) {
  auto it = Fades().find(hwnd);
  return it == Fades().end() ? nullptr : &it->second;
}

void ApplyAlpha(HWND hwnd, const Fade& f) {
  SetLayeredWindowAttributes(hwnd, f.key, static_cast<BYTE>(std::min(255.0, f.alpha)), LWA_ALPHA | LWA_COLORKEY);
}

void Tick(HWND hwnd, UINT, UINT_PTR, DWORD) {
  Fade* f = FadeOf(hwnd);
  if (!f || !IsWindowVisible(hwnd)) {
    StopFade(hwnd);
    return;
  }
  const DWORD now = rx::ui::win::Now();
  const DWORD elapsed = now - f->last;
  f->last = now;
  f->alpha += static_cast<double>(elapsed) * 255.0 / std::max<UINT>(1, f->durationMs);
  ApplyAlpha(hwnd, *f);
  if (f->alpha >= 255.0) StopFade(hwnd);
}

}  // namespace

BOOL MakeLayered(HWND hwnd, COLORREF key, BYTE alpha) {
  if (!IsWindow(hwnd)) return FALSE;
  const auto ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  if (!(ex & WS_EX_LAYERED)) SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex | WS_EX_LAYERED));
  return SetLayeredWindowAttributes(hwnd, key, alpha, LWA_ALPHA | LWA_COLORKEY);
}

BOOL StartFadeIn(HWND hwnd, UINT durationMs, COLORREF key) {
  if (!MakeLayered(hwnd, key, 0)) return FALSE;
  std::erase_if(Fades(), [](const auto& entry) { return !IsWindow(entry.first); });
  Fade* f = &Fades()[hwnd];
  f->durationMs = durationMs;
  f->key = key;
  f->alpha = 0;
  f->last = rx::ui::win::Now();
  if (durationMs == 0) {
    f->alpha = 255;
    ApplyAlpha(hwnd, *f);
    StopFade(hwnd);
    return TRUE;
  }
  return SetTimer(hwnd, kFadeTimerId, kFadeIntervalMs, &Tick) != 0;
}

void StopFade(HWND hwnd) {
  KillTimer(hwnd, kFadeTimerId);
  Fades().erase(hwnd);
}

bool IsFading(HWND hwnd) { return FadeOf(hwnd) != nullptr; }

BOOL CDropDownPanel::CreatePanel(CWnd* owner, int width, int height) {
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                  owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

void CDropDownPanel::ShowBeside(const RECT& anchor, UINT fadeMs) {
  if (!m_hWnd) return;
  RECT own{};
  GetWindowRect(&own);
  const int w = own.right - own.left;
  const int h = own.bottom - own.top;
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  int x = std::clamp<int>(anchor.left, area.left, std::max<int>(area.left, area.right - w));
  int y = anchor.bottom;
  if (y + h > area.bottom && anchor.top - h >= area.top) y = anchor.top - h;
  ::SetWindowPos(m_hWnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
  StartFadeIn(m_hWnd, fadeMs);
  ShowWindow(SW_SHOW);
  SetActiveWindow();
}

void CDropDownPanel::Close() {
  if (!m_hWnd || !IsWindowVisible()) return;
  StopFade(m_hWnd);
  ShowWindow(SW_HIDE);
  if (onClosed) onClosed();
}

LRESULT CDropDownPanel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) StopFade(m_hWnd);
  const LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
  if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) Close();
  return r;
}

}  // namespace rx::ui::dlg
