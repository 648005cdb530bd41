#pragma once
// The program's plain dialog decorations that need no skin pictures: a push
// button in a flat face colour with a grey bevel and centred text, and a
// static drawn as an etched group frame, a raised frame or a separator.
// Both take over an existing item of a dialog template.
//
// User-interface thread only.
#include "platform/ui/ctl/afxctl.h"

namespace rx {

class CBeautyDialog;

class CColorButton : public CBitmapButton {
 public:
  CColorButton() = default;

  // Subclasses the dialog item and makes it owner-drawn; FALSE (nothing
  // changed) when the item cannot be taken over.
  BOOL Attach(UINT ctrlId, CWnd* dialog, COLORREF faceColour, COLORREF textColour, COLORREF spareColour,
              int bevelWidth, bool loadBitmaps = false, bool checked = false);
  void DrawItem(DRAWITEMSTRUCT* dis) override;

  COLORREF textColour = 0;
  COLORREF faceColour = 0;
  COLORREF spareColour = 0;
  COLORREF checkedFaceColour = 0;
  COLORREF lightColour = 0xFFFFFF;
  COLORREF shadowColour = 0x808080;
  int bevelWidth = 0;  // rings; negative: sunken
  UINT commandId = 0xFFFFFFFF;
  bool loadBitmaps = false;
  bool checked = false;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Raised rings for a positive width, one sunken ring for -1; the icon
  // button draws its faces with them too.
  void DrawBevel(HDC dc, RECT r, int width) const;

 private:
  void DrawCaption(HDC dc, RECT r, COLORREF colour) const;
};

// Frame styles, tested in the order 2, 4, 1; the first set bit wins.
enum : UINT { kFrameRaised = 1, kFrameSeparator = 2, kFrameEtched = 4 };

class CColoredFrame : public CStatic {
 public:
  CColoredFrame() = default;
  ~CColoredFrame() override;

  BOOL Attach(UINT ctrlId, CWnd* dialog, UINT frameStyle);
  // Draws the frame into the client rectangle of a device context.
  static void DrawFrame(HDC dc, const RECT& client, UINT frameStyle);

  CWnd* owner = nullptr;
  UINT frameStyle = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The face colour the program's dialogs give their colour buttons, and the
// standard attachment of OK, Cancel and "Help" style buttons.
[[nodiscard]] COLORREF ButtonFaceColour();
BOOL AttachDialogButton(CColorButton& button, UINT ctrlId, CWnd* dialog);

}  // namespace rx
