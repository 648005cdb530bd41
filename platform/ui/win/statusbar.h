#pragma once
// The frame's status bar: a status control at the bottom of the frame that
// takes its strip off the frame's layout (WM_SIZEPARENT). Pane 0 stretches
// and shows the command prompts the frame puts there (WM_SETMESSAGESTRING);
// the indicator panes right of it are as wide as their texts, and the idle
// pass offers them to the frame's update handlers. No Qt here.
#include <vector>

#include "platform/ui/win/controlbar.h"

constexpr UINT ID_SEPARATOR = 0;


class CStatusBar : public CWnd {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id: ID_SEPARATOR for the prompt pane, else a string id
  // whose text the pane shows.
  BOOL SetIndicators(const UINT* ids, int count);
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  int CommandToIndex(UINT id) const;
  int GetCount() const { return static_cast<int>(ids_.size()); }
  int m_nHeight = 20;

 protected:
  LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  LRESULT OnSetText(WPARAM, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  void LayoutParts();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<UINT> ids_{ID_SEPARATOR};
  std::vector<int> widths_{0};
};
