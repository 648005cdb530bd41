#pragma once
// The skinned combo box's look record and the part of the combo box the
// control factory sets up: box and drop-down button pictures, the button's
// id and flags, menu and text colours, font and focus frame.
//
// User-interface thread only.
#include <string>

#include "guikit/controls/base_ctrl.h"
#include "guikit/controls/unibutton.h"

namespace rx {

enum : UINT {
  QVCB_OPT_SUBCLASS = 0x1,
  QVCB_OPT_CREATE = 0x2,
  QVCB_OPT_MOVEWINDOW = 0x4,
  QVCB_OPT_INIT = 0x10,
  QVCB_OPT_MENUCOLOR = 0x20,
  QVCB_OPT_TEXTCOLOR = 0x40,
  QVCB_OPT_CHANGEFONT = 0x100,
  QVCB_OPT_BORDERSTYLE = 0x800,
};
enum : UINT { QVCB_STYLE_OTHER = 0x4 };
inline constexpr UINT QVCB_DEFAULT_BUTTONFLAGS = 0xE8100008u;

struct QVComboBoxInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  const CQV_DIB* pictures[2] = {nullptr, nullptr};  // normal, pressed
  RECT boxSection{};
  RECT buttonSection{};
  UINT buttonId = 0;
  UINT buttonFlags = 0;
  UINT buttonXflags = 0;
  COLORREF menuColour = 0;
  COLORREF menuSelectedColour = 0;
  COLORREF textColour = 0;
  COLORREF selectedTextColour = 0;
  LOGFONT font{};
  QVBorderStyle borderStyle;
  COLORREF borderColour = 0;
  std::string text;
};

class CQV_ComboBox : public CBaseCtrl {
 public:
  CQV_ComboBox() = default;
  ~CQV_ComboBox() override = default;

  BOOL CreateFromInit(CWnd* parent, UINT id, const QVComboBoxInitData* init);
  [[nodiscard]] const QVComboBoxInitData& Look() const { return look_; }

 private:
  QVComboBoxInitData look_;
};

}  // namespace rx
