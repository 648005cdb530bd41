#pragma once
// The skinned list box: owner-drawn single-line items in its own colours
// and font, with skinned scroll bars beside it that follow its top index
// and widest text.
//
// User-interface thread only.
#include <memory>

#include "guikit/controls/scroll_bar.h"
#include "guikit/framework/allocator.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

enum : UINT {
  QVL_FLG_NONE = 0,
  QVL_FLG_QV_VSCROLLBAR = 0x1,
  QVL_FLG_QV_HSCROLLBAR = 0x2,
  QVL_FLG_REFLECT_TO_PARENT = 0x4,
};
enum : UINT {
  QVL_OPT_NONE = 0,
  QVL_OPT_SUBCLASS = 0x1,
  QVL_OPT_CREATE = 0x2,
  QVL_OPT_MOVEWINDOW = 0x4,
  QVL_OPT_INIT = 0x8,
  QVL_OPT_SETCOLOR = 0x10,
  QVL_OPT_SETFONT = 0x20,
  QVL_OPT_QVSCROLLBARS = 0x40,
  QVL_OPT_HIDE_SCROLLBARS = 0x80,
  QVL_OPT_SETITEMHEIGHT = 0x100,
};
// Width of the skinned vertical bar when its record gives none.
inline constexpr int kQVListBoxBarWidth = 15;

struct QVListBoxInitData {
  UINT options = QVL_OPT_NONE;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  COLORREF background = RGB(255, 255, 255), selectedBackground = 0, text = 0, selectedText = RGB(255, 255, 255);
  LOGFONT font{};
  int itemHeight = 0;
  QVScrollBarInitData vScrollBar, hScrollBar;
};

class CQV_ListBox : public CQVGUIAllocer<CListBox, 24> {
 public:
  CQV_ListBox();
  ~CQV_ListBox() override;

  // TRUE for a null dialog or record; FALSE when a window step or a bar fails.
  BOOL InitFromData(CWnd* dialog, UINT id, const QVListBoxInitData* init);
  void SetFlags(UINT flags) { flags_ = flags; }
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  void SetColors(COLORREF background, COLORREF selectedBackground, COLORREF text, COLORREF selectedText);
  void SetFont(const LOGFONT* font);
  BOOL CreateScrollBar(BOOL vertical, const QVScrollBarInitData* init);
  BOOL UseFlatScrollBars();
  void UpdateScrollBars();
  [[nodiscard]] int GetWidestText() const;
  [[nodiscard]] CQV_ScrollBar* VerticalBar() const { return vBar_.get(); }
  [[nodiscard]] CQV_ScrollBar* HorizontalBar() const { return hBar_.get(); }

  void DrawItem(DRAWITEMSTRUCT* dis) override;
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  HBRUSH Brush();
  void TakeStyles();

  CBrush brush_;
  std::unique_ptr<CQV_ScrollBar> vBar_, hBar_;
  COLORREF text_ = RGB(0, 0, 0), background_ = RGB(255, 255, 255);
  COLORREF selectedText_, selectedBackground_;
  HFONT font_ = nullptr;
  UINT flags_ = QVL_FLG_NONE;
};

}  // namespace rx
