#pragma once
// The colour and font dialogs: dialog windows of the layer hosting Qt's
// non-native colour and font widgets. With a dialog answerer set no window
// opens. No Qt here.
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/gdi/gdi.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_LIMITSIZE = 0x00002000;

// Messages of the dialog window (what a person does with the hosted widget).
constexpr UINT CHOOSER_RX_SETCOLOR = WM_USER + 210;  // wParam COLORREF
constexpr UINT CHOOSER_RX_SETFONT = WM_USER + 211;   // lParam const LOGFONT*
constexpr UINT CHOOSER_RX_PRESS = WM_USER + 212;     // wParam IDOK / IDCANCEL
// The colour dialog shows the saved custom colours again (after the program
// changed them, e.g. from a palette file).
constexpr UINT CHOOSER_RX_SHOWCUSTOM = WM_USER + 213;

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CColorDialog() = default;
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_color; }
  void SetCurrentColor(COLORREF color) { m_color = color; }
  // The 16 custom colours shared by every colour dialog of the program.
  static COLORREF* GetSavedCustomColors();

  DWORD m_flags;
  CWnd* m_pParentWnd;

 protected:
  // A right click in the open chooser (not in its text fields, which have
  // their menu): `dialog` is the chooser's window, `screen` the cursor.
  // Called on the user-interface thread inside DoModal; nothing by default.
  virtual void OnChooserRightClick(HWND dialog, POINT screen);

 private:
  COLORREF m_color;
};

class CFontDialog {
 public:
  explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_SCREENFONTS, CWnd* parent = nullptr);
  virtual ~CFontDialog() = default;
  virtual INT_PTR DoModal();
  void GetCurrentFont(LOGFONT* lf) const { *lf = m_lf; }
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  int GetSize() const { return m_pointSize; }  // tenths of a point

  DWORD m_flags;
  CWnd* m_pParentWnd;
  LOGFONT m_lf;
  // With CF_LIMITSIZE, in whole points: a size picked outside the range
  // is taken as its nearer end.
  int m_sizeMin = 0, m_sizeMax = 0;

 private:
  // The size chosen, in tenths of a point, within the limits.
  int Limited(int tenths) const;
  int m_pointSize = 0;
};
