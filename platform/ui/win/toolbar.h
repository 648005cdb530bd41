#pragma once
// The frame's toolbar: the toolbar control as a control bar. Buttons carry
// command ids; the idle pass enables and checks them through the frame's
// command route, as it does menu items. No Qt here.
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/controlbar.h"

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  // ---- UI thread ----
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT id = AFX_IDW_TOOLBAR);

  // One button per id, ID_SEPARATOR (0) for a separator; the images are
  // taken in order, skipping separators.
  BOOL SetButtons(const UINT* ids, int count);
  // An image strip of `count` images of the bitmap size; the bar does not
  // own the bitmap.
  BOOL SetBitmap(HBITMAP bitmap, int count);
  void SetSizes(SIZE button, SIZE image);
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  int GetCount() const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  BOOL CreateControl(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
};
