#pragma once
// Layered and tool windows: colour key plus constant alpha, a fade-in driven
// by a 40 ms window timer and the layer's clock, and drop-down panels (a
// layered tool popup that fades in beside an anchor and hides itself when it
// loses activation). No Qt here.
#include <functional>

#include "platform/ui/win/cwnd.h"

namespace rx::ui::dlg {

inline constexpr COLORREF kLayerKey = RGB(255, 0, 255);
inline constexpr UINT kFadeIntervalMs = 40;
inline constexpr UINT_PTR kFadeTimerId = 0x7F01;

// Adds WS_EX_LAYERED and sets the key and alpha. FALSE for a bad window.
BOOL MakeLayered(HWND hwnd, COLORREF key, BYTE alpha);
// Starts at alpha 0 and raises it on each 40 ms tick by the time really
// passed (alpha += elapsed * 255 / duration), so the window is opaque
// `durationMs` after the start whatever the timer's rate. A new start
// restarts; hiding or destroying the window ends it.
BOOL StartFadeIn(HWND hwnd, UINT durationMs = 200, COLORREF key = kLayerKey);
void StopFade(HWND hwnd);
bool IsFading(HWND hwnd);

// A drop-down panel: created hidden, shown beside an anchor rectangle
// (screen coordinates) below it, or above when there is no room, fading in;
// it hides when another window becomes active and then calls `onClosed`.
class CDropDownPanel : public CWnd {
 public:
  CDropDownPanel() = default;
  ~CDropDownPanel() override = default;

  BOOL CreatePanel(CWnd* owner, int width, int height);
  void ShowBeside(const RECT& anchor, UINT fadeMs = 200);
  void Close();
  std::function<void()> onClosed;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace rx::ui::dlg
