#pragma once
// An engraved frame around a group of controls of a dialog, drawn over a
// static item of the dialog's template; the interior stays as the dialog
// paints it and the top edge leaves room for a caption.
//
// User-interface thread only.
#include "platform/ui/ctl/afxctl.h"

class CMBProperty : public CStatic {
 public:
  CMBProperty() = default;
  ~CMBProperty() override;
  // Takes over the dialog's item with that id: 1, or 0 when there is none.
  int Attach(UINT controlId, CWnd* dialog, int value);
  // Draws the frame into dc for a client rectangle.
  static void PaintFrame(HDC dc, const RECT& client);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* dialog_ = nullptr;
  int value_ = 0;
};
