#pragma once
// The skinned date-time picker: the platform's picker with a skinned
// drop-down button over its arrow, its up-down child taken over by a skinned
// spin, a font, and a background and border drawn from a picture. Listeners
// may style the sub-controls themselves instead of their init records.
//
// User-interface thread only.
#include "guikit/controls/spin_button.h"
#include "guikit/controls/unibutton.h"
#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxcommon.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

enum : UINT { QVDTC_FLAG_NONE = 0, QVDTC_FLAG_CUSTOMDROPDOWN = 0x1, QVDTC_FLAG_CUSTOMSPIN = 0x2 };
enum : BYTE {
  QVDTC_OPTION_NONE = 0,
  QVDTC_OPTION_CREATE = 0x1,
  QVDTC_OPTION_SUBCLASS = 0x2,
  QVDTC_OPTION_MOVEWINDOW = 0x4,
  QVDTC_OPTION_INIT = 0x8,
  QVDTC_OPTION_SETFONT = 0x10,
  QVDTC_OPTION_BACKGROUND = 0x20,
  QVDTC_OPTION_NONCLIENTEDGE = 0x40,
};
// Registry bits of the notifications.
enum : UINT { kQVDTC_CreateDropDownButton = 0x1, kQVDTC_SubclassSpin = 0x2 };
inline constexpr UINT kQVDTCDropDownId = 101;
inline constexpr DWORD kQVDTCDropDownStyle = 0x50000100;  // child, visible, owner-drawn look of the toolkit

// Each returns TRUE when the listener has handled the step itself; the
// record of the sub-control is then not applied.
class CQV_DateTimeCtrlListener : public CQV_Listener {
 public:
  virtual BOOL OnCreateDropDownButton(CQV_Sender*, CQV_UniButton*, const QVButtonInitData*) { return FALSE; }
  virtual BOOL OnSubclassSpin(CQV_Sender*, CQV_SpinButtonCtrl*, const QVSpinInitData*) { return FALSE; }
};

class CQV_DateTimeCtrlListenerAccu : public CQV_ListenerAccu {
 public:
  // To entries with mask 0 or the bit, in order, up to the first TRUE. FALSE
  // at once without entries or while this registry is broadcasting.
  BOOL BroadcastCreateDropDownButton(CQV_Sender* s, CQV_UniButton* button, const QVButtonInitData* init);
  BOOL BroadcastSubclassSpin(CQV_Sender* s, CQV_SpinButtonCtrl* spin, const QVSpinInitData* init);

 private:
  static constexpr UINT kBusy = 0x80000000u;  // one busy bit: neither notification runs inside the other
};

struct QVDateTimeInitData {
  BYTE options = QVDTC_OPTION_NONE;
  RECT rect{};
  CWnd* parent = nullptr;
  UINT id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT flags = QVDTC_FLAG_NONE;
  const QVButtonInitData* dropDown = nullptr;  // not owned
  const QVSpinInitData* spin = nullptr;        // not owned
  LOGFONT font;
  const CQV_DIB* background = nullptr;  // not owned
  QVGenericDrawInfo backgroundDraw;
  RECT border{};
};

class CQV_DateTimeCtrl : public CQVGUIAllocer<CDateTimeCtrl, 15>,
                         public CQV_DateTimeCtrlListenerAccu,
                         public CQV_UniButtonListener {
 public:
  CQV_DateTimeCtrl();
  ~CQV_DateTimeCtrl() override;

  // FALSE for a null record, or when creating or taking over the window
  // fails; the later steps cannot fail.
  BOOL InitFromData(const QVDateTimeInitData* init);
  BOOL CreateSubControls(UINT flags, const QVButtonInitData* buttonInit, const QVSpinInitData* spinInit);
  void SetFont(const LOGFONT* font, BOOL redraw);
  // FALSE for a null picture or a source section beyond it.
  BOOL SetBackground(const CQV_DIB* picture, const QVGenericDrawInfo* drawing);
  // The old widths into oldOut (when given).
  void SetBorder(RECT* oldOut, const RECT* border);
  // FALSE without a background picture.
  BOOL DrawBackground(CDC* dc, const RECT* dest, const RECT* margins);

  [[nodiscard]] UINT Flags() const { return flags_; }
  [[nodiscard]] CQV_UniButton& DropDownButton() { return button_; }
  [[nodiscard]] CQV_SpinButtonCtrl& Spin() { return spin_; }
  [[nodiscard]] const RECT& Border() const { return border_; }
  [[nodiscard]] const CQV_DIB& Background() const { return background_; }

  // The drop-down button's press and release reach the picker as its own
  // arrow's.
  void OnButtonDown(CQV_Sender* s, UINT keys, POINT* p) override;
  void OnButtonUp(CQV_Sender* s, UINT keys, POINT* p) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  RECT ArrowArea() const;
  void ForwardToPicker(UINT msg, UINT keys, const POINT* p);
  void PaintBorder();

  UINT flags_ = QVDTC_FLAG_NONE;
  CQV_UniButton button_;
  CQV_SpinButtonCtrl spin_;
  CFont font_;
  RECT border_{};
  CQV_DIB background_;
  QVGenericDrawInfo drawing_;
};

}  // namespace rx
