#pragma once
// A control whose face its owner draws through a callback into the
// control's back buffer, over one of the older skin backgrounds and under
// an optional text: the displays of the rack modules.
//
// Drawing happens on the user-interface thread only: RedrawNow from any
// other thread hands the redraw over to it. A paint callback that asks for
// a redraw itself does not draw twice.
#include <atomic>
#include <string>

#include "guikit/legacy/bitmap_windows.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

class CUserBitmapCtrl : public CBitmapCtrl {
 public:
  using PaintCallback = void (*)(HDC dc, RECT* inner, void* context);
  using OwnerCallback = void (*)(uintptr_t owner);
  enum : int { kWindowText = 0x1, kShadow = 0x2, kTransparent = 0x4, kBlack = 0x8, kGrey = 0x10 };

  CUserBitmapCtrl();
  ~CUserBitmapCtrl() override;
  void Setup(int id, const char* text, int fontHeight, COLORREF colour, int flags, const CDIB* image, int left,
             int top, int right, int bottom, PaintCallback paint, OwnerCallback init, OwnerCallback release,
             void* context);
  void SetOwnerValue(uintptr_t value) { owner_ = value; }
  // Any thread: draws at once on the user-interface thread, else posts it
  // (nothing once the window is destroyed). The object itself must outlive
  // the call: owners stop their threads in the release callback.
  void RedrawNow();
  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] int Draws() const { return draws_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Draw(HDC target);

  int id_ = -1;
  uintptr_t owner_ = 0;
  PaintCallback paint_ = nullptr;
  OwnerCallback init_ = nullptr, release_ = nullptr;
  void* context_ = nullptr;
  bool drawFace_ = true;
  int reentry_ = 0;
  int draws_ = 0;
  std::string text_;
  int flags_ = 0;
  int fontHeight_ = 0;
  COLORREF colour_ = 0;
  CFont font_;
  CDIB image_;
  bool hasImage_ = false;
  HBITMAP captured_ = nullptr;
  // The window handle as other threads see it: set by Setup, cleared when
  // the window is destroyed, so RedrawNow from another thread never reads
  // the handle while the user-interface thread changes it.
  std::atomic<HWND> handle_{nullptr};
};

// Creates the control at the key's skin rectangle (moved by the offset and
// past the frame) and sets it up.
void CreateSkinUserBitmapCtrl(CUserBitmapCtrl* control, const char* key, int id,
                              CUserBitmapCtrl::PaintCallback paint, CUserBitmapCtrl::OwnerCallback init,
                              CUserBitmapCtrl::OwnerCallback release, const char* text, int fontHeight,
                              COLORREF colour, DWORD style, int flags, CWnd* parent, const char* section,
                              const CDIB* image, const POINT* offset, void* context);

}  // namespace rx
