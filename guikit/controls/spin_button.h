#pragma once
// The skinned up-down control: the platform's spin, drawn from six pictures
// (up and down in normal, pressed and hover state) when owner-drawn, with
// hover tracked by a 40 ms timer, and optionally clipping its buddy window
// where the two overlap.
//
// User-interface thread only.
#include <memory>

#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/dib.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

enum : UINT { QVSP_FLAG_NONE = 0, QVSP_FLAG_OWNERDRAWN = 0x1, QVSP_FLAG_NOOVERLAP = 0x2 };
enum : BYTE {
  QVSP_OPT_NONE = 0,
  QVSP_OPT_SUBCLASS = 0x1,
  QVSP_OPT_CREATE = 0x2,
  QVSP_OPT_MOVEWINDOW = 0x4,
  QVSP_OPT_INIT = 0x10,
  QVSP_OPT_SETDIBS = 0x20,
};
// Picture slots.
enum : int {
  QVSP_UP = 0,
  QVSP_DOWN = 1,
  QVSP_UP_PRESSED = 2,
  QVSP_DOWN_PRESSED = 3,
  QVSP_UP_HOVER = 4,
  QVSP_DOWN_HOVER = 5,
  QVSP_SLOTS = 6,
};
inline constexpr UINT kQVSpinHoverTimer = 8134;
inline constexpr UINT kQVSpinHoverPeriodMs = 40;

struct QVSpinInitData {
  BYTE options = QVSP_OPT_NONE;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  RECT correction{};
  const CQV_DIB* pictures[QVSP_SLOTS] = {};
  RECT sources[QVSP_SLOTS]{};
  RECT borders[QVSP_SLOTS]{};
};

class CQV_SpinButtonCtrl : public CQVGUIAllocer<CSpinButtonCtrl, 33>, public CIQV_ControlIdentification {
 public:
  CQV_SpinButtonCtrl() = default;
  ~CQV_SpinButtonCtrl() override = default;

  // FALSE for a null dialog or record, or as soon as a window step fails.
  BOOL InitFromData(CWnd* dialog, UINT id, const QVSpinInitData* init);
  void SetSkinFlags(UINT flags, const RECT* correction);
  // FALSE, old rectangle and picture kept, for a section beyond the picture
  // or a failed fit.
  BOOL SetImage(int index, const CQV_DIB* source, const RECT* sourceRect, const RECT* borders);
  // 1 up, 2 down, 0 outside; the cursor when p is null.
  [[nodiscard]] int HitTest(const POINT* p) const;

  [[nodiscard]] UINT SkinFlags() const { return flags_; }
  [[nodiscard]] UINT State() const { return state_; }
  [[nodiscard]] UINT HoverTimer() const { return hoverTimer_; }
  [[nodiscard]] const CQV_DIB* Picture(int slot) const {
    return slot >= 0 && slot < QVSP_SLOTS ? pictures_[slot].get() : nullptr;
  }
  [[nodiscard]] const RECT& UpArea() const { return up_; }
  [[nodiscard]] const RECT& DownArea() const { return down_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  void OnMouseMove(POINT p);
  void OnHoverTick();

  UINT flags_ = QVSP_FLAG_NONE;
  UINT state_ = 0;
  UINT hoverTimer_ = 0;
  RECT client_{}, up_{}, down_{};
  std::unique_ptr<CQV_DIB> pictures_[QVSP_SLOTS];
  RECT sources_[QVSP_SLOTS]{};
};

}  // namespace rx
