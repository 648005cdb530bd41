#pragma once
// The common base of the toolkit's skinned controls: a static window that
// carries the control identification, remembers its owner (the window it was
// made for), sends its keys on to that owner, and aligns itself to other
// windows.
//
// User-interface thread only.
#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

class CQV_DIB;

class CBaseCtrl : public CQVGUIAllocer<CStatic, 5>, public CIQV_ControlIdentification {
 public:
  CBaseCtrl() = default;
  ~CBaseCtrl() override = default;

  // The owner becomes parent; then the static's creation.
  BOOL Create(const char* text, DWORD style, const RECT* rect, CWnd* parent, UINT id);
  // Bit 0: WM_ENABLE gets the default handling; without it the control
  // swallows WM_ENABLE.
  UINT SetEnableMode(UINT mode);
  // Chosen edges (QVGUI_LEFT/RIGHT/TOP/BOTTOM, 0x40 repaints) of this control
  // onto chosen edges of reference; moving keeps the size.
  void AlignTo(CWnd* reference, UINT referenceEdges, UINT ownEdges, BOOL resize, const POINT* offset);
  // Rescales picture to cx x cy from unscaledCopy (made from picture first
  // when empty), so repeated resizing never degrades it. Only when forced.
  int ScaleDibToSize(CQV_DIB* unscaledCopy, CQV_DIB* picture, int cx, int cy, BOOL force);
  virtual BOOL Show(int showCommand);
  // The window steps every init record shares: subclass the parent's item
  // (option 0x1), create a child (0x2) with style and rect, then move to rect
  // when `moveOption` is among the options. FALSE when a needed step fails.
  BOOL AttachFromInit(CWnd* parent, UINT id, UINT options, DWORD style, const RECT& rect, UINT moveOption);
  [[nodiscard]] CWnd* Owner() const { return owner_; }

 protected:
  // Statics let the mouse through without SS_NOTIFY; a control that works
  // with the mouse says so here, whatever its dialog item's style.
  [[nodiscard]] virtual bool TakesMouse() const { return false; }
  // A control that paints all of itself (no background erase) draws here
  // on WM_PAINT; false leaves painting to the static.
  [[nodiscard]] virtual bool PaintsItself() const { return false; }
  virtual void PaintControl(HDC) {}
  // For controls made through another creation path than Create.
  void SetOwner(CWnd* owner) { owner_ = owner; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* owner_ = nullptr;
  bool enableModeSet_ = false;
  UINT enableMode_ = 0;
};

}  // namespace rx
