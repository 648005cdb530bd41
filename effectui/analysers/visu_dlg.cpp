#include "effectui/analysers/visu_dlg.h"

#include <algorithm>
#include <cstring>

#include "effects/compute/playback_visualisation.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr int kPlaybackGroup = 1;
constexpr COLORREF kBackground = RGB(10, 20, 35), kGrid = RGB(40, 70, 100), kTrace = CVisuDlg::kTraceColour;

// The window the playback feed hands its blocks to; the feed has room for
// one, and a window closing must not take away a newer one's feed.
CVisuDlg* g_fed = nullptr;

rx::ui::dlg::DialogTemplate AnalyserTemplate() {
  rx::ui::dlg::DialogTemplate t;
  // The caption names what the window shows.
  t.caption = "Phase correlation";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  t.cx = 120;
  t.cy = 120;
  return t;
}

}  // namespace

CVisuDlg::CVisuDlg(CWnd* owner, int kind, int group) : owner_(owner), kind_(kind), group_(group) {}

CVisuDlg::~CVisuDlg() {
  if (g_fed == this) {
    // Waits for a block being handed over: none comes after it.
    rx::CloseVisualisationSink();
    g_fed = nullptr;
  }
}

CVisuDlg* OpenDialogAnalyser(CWnd* owner, int kind, int group) {
  if (kind != CVisuDlg::kPhaseScope || owner == nullptr || owner->GetSafeHwnd() == nullptr) return nullptr;
  auto* window = new CVisuDlg(owner, kind, group);
  if (const rx::ProjektInfo* mixer = rx::GetMixerProjekt(); mixer != nullptr && mixer->pi_Rate > 0)
    window->sampleRate_ = mixer->pi_Rate;
  if (!window->CreateIndirect(AnalyserTemplate(), owner)) {
    delete window;
    return nullptr;
  }
  ::ShowWindow(window->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  return window;
}

BOOL CVisuDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  shown_.reserve(2 * kFramesPerRead);
  if (group_ == kPlaybackGroup) {
    g_fed = this;
    rx::OpenVisualisationSink([this](const rx::AudioOutUnit*, const float* samples, int32_t frames, int32_t) {
      TakeBlock(samples, frames);
    });
  }
  SetTimer(kTimer, kTickMs);
  return TRUE;
}

void CVisuDlg::TakeBlock(const float* samples, int32_t frames) {
  if (samples == nullptr || frames <= 0) return;
  std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) return;
  const int n = std::min<int32_t>(frames, kFramesPerRead);
  std::memcpy(latest_.data(), samples + 2 * static_cast<size_t>(frames - n), sizeof(float) * 2 * n);
  latestFrames_ = n;
  fresh_ = true;
}

void CVisuDlg::Tick() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!fresh_) return;
    fresh_ = false;
    shown_.assign(latest_.begin(), latest_.begin() + 2 * latestFrames_);
  }
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CVisuDlg::Paint(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  RECT c{};
  GetClientRect(&c);
  dc.FillSolidRect(&c, kBackground);
  const int w = c.right - c.left, h = c.bottom - c.top;
  if (w > 2 && h > 2) {
    CPen grid(PS_SOLID, 1, kGrid);
    CPen* old = dc.SelectObject(&grid);
    dc.MoveTo(c.left, c.top);
    dc.LineTo(c.right - 1, c.bottom - 1);
    dc.MoveTo(c.right - 1, c.top);
    dc.LineTo(c.left, c.bottom - 1);
    dc.SelectObject(old);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kGrid);
    dc.TextOut(c.left + 10, c.top + 1, "L", 1);
    const int rw = dc.GetTextExtent("R", 1).cx;
    dc.TextOut(c.right - rw - 10, c.top + 1, "R", 1);
    // Side across, mid up: full scale on both channels reaches the edges.
    const int cx = c.left + w / 2, cy = c.top + h / 2;
    const double across = (w - 1) / 4.0, up = (h - 1) / 4.0;
    for (size_t i = 0; i + 1 < shown_.size(); i += 2) {
      const double left = shown_[i], right = shown_[i + 1];
      const int x = std::clamp(cx + static_cast<int>((right - left) * across), c.left, c.right - 1);
      const int y = std::clamp(cy - static_cast<int>((left + right) * up), c.top, c.bottom - 1);
      dc.SetPixel(x, y, kTrace);
    }
  }
  dc.Detach();
}

LRESULT CVisuDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      if (wParam == kTimer) {
        Tick();
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DESTROY: {
      KillTimer(kTimer);
      if (g_fed == this) {
        rx::CloseVisualisationSink();
        g_fed = nullptr;
      }
      const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
      if (owner_ != nullptr && owner_->GetSafeHwnd() != nullptr)
        ::SendMessage(owner_->GetSafeHwnd(), WM_ANALYSER_ENDED, reinterpret_cast<WPARAM>(m_hWnd), 0);
      return r;
    }
    default: break;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

void CVisuDlg::OnCancel() { DestroyWindow(); }

void CVisuDlg::PostNcDestroy() { delete this; }
