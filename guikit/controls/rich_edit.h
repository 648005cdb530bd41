#pragma once
// The skinned rich edit: the platform's rich edit window with a background
// colour and, optionally, skinned scroll bars on the strips its own bars
// take, which follow the rich edit's scrolling.
//
// User-interface thread only.
#include <memory>

#include "guikit/controls/scroll_bar.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

enum : UINT { QVRE_FLAG_NONE = 0, QVRE_FLAG_USEQVSCROLLBARS = 0x1 };
enum : BYTE {
  QVRE_OPT_NONE = 0,
  QVRE_OPT_SUBCLASS = 0x1,
  QVRE_OPT_CREATE = 0x2,
  QVRE_OPT_MOVEWINDOW = 0x4,
  QVRE_OPT_INIT = 0x8,
  QVRE_OPT_CREATEQVSCROLLBARS = 0x10,
  QVRE_OPT_QVSCROLLBARH = 0x20,
  QVRE_OPT_QVSCROLLBARV = 0x40,
  QVRE_OPT_BACKGROUNDCOLOR = 0x80,
};

struct QVRichEditBarInit {
  int ctrlId = 0;
  const QVScrollBarInitData* init = nullptr;  // not owned
  UINT style = 0;
  UINT exStyle = 0;  // read from the template, not used
};

struct QVRichEditInitData {
  BYTE options = QVRE_OPT_NONE;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  COLORREF background = RGB(255, 255, 255);
  int barSizes[2] = {0, 0};
  QVRichEditBarInit bars[2];  // horizontal, vertical
};

class CQV_RichEditCtrlEx : public CQVGUIAllocer<CRichEditCtrl, 31>, public CIQV_ControlIdentification {
 public:
  CQV_RichEditCtrlEx() = default;
  ~CQV_RichEditCtrlEx() override;

  virtual void SetAutoUrlDetect(BOOL on);
  // A window of the rich edit class.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // FALSE for a null dialog or record or a failed window step.
  BOOL InitFromData(CWnd* dialog, UINT id, const QVRichEditInitData* init);
  void SetSkinFlags(UINT flags, const int sizes[2]);
  [[nodiscard]] UINT GetSkinFlags() const { return flags_; }
  [[nodiscard]] CQV_ScrollBar* Bar(BOOL vertical) const { return (vertical ? vBar_ : hBar_).get(); }
  // The platform's scroll information of each direction copied into the
  // skinned bar.
  void SyncBars();

  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  BOOL MakeBar(BOOL vertical, const QVRichEditInitData* init);

  UINT flags_ = QVRE_FLAG_NONE;
  std::unique_ptr<CQV_ScrollBar> hBar_, vBar_;
};

}  // namespace rx
