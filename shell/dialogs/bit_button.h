#pragma once
// CBitButton: the program's icon button. An owner-drawn push button with an
// icon (or a bitmap) and a caption in the classic grey button style; unless
// told otherwise each click flips a "down" state, drawn as a checkered
// face, so that it works as a toggle. It takes over a control of a dialog
// template. User-interface thread.
#include "guikit/controls/color_controls.h"

namespace rx {

// Attach flags.
enum : UINT { kBitButtonNoToggle = 0x1 };

class CBitButton : public CColorButton {
 public:
  CBitButton();
  ~CBitButton() override;

  // TRUE when the dialog's control `ctrlId` was taken over and icon `iconId`
  // loaded at `iconWidth` x `iconHeight`.
  [[nodiscard]] BOOL Attach(UINT ctrlId, UINT iconId, CWnd* dialog, int iconWidth, int iconHeight, int gap,
                            UINT flags);
  // Loads the icon from the resources (a language module first), drops the
  // bitmap and repaints; FALSE, leaving the button without a picture, when
  // there is no such icon.
  BOOL SetIcon(UINT iconId, int width, int height);
  // The old gap; places picture and caption automatically again.
  int SetGap(int newGap);
  void DrawItem(DRAWITEMSTRUCT* dis) override;

  HICON icon = nullptr;  // owned
  HBITMAP bitmap = nullptr;  // drawn instead of an icon; owned
  HBITMAP disabledBitmap = nullptr;  // owned
  int imageWidth = 0, imageHeight = 0;
  int gap = 4;     // between picture and caption
  int margin = 8;  // left of the picture-and-caption block
  bool autoLayout = true;
  POINT imagePos{-1, -1}, captionPos{-1, -1};  // without autoLayout; -1 centres
  int edgeWidth = 0;  // the system's edge width
  bool drawFrame = false;
  bool useAltFace = false;
  COLORREF altFaceColour = 0xC0C0C0;
  bool down = false;
  bool noToggle = false;
  UINT lastAction = 0, lastState = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void DropPictures();
  void Flip();
};

}  // namespace rx
