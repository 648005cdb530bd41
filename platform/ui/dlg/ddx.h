#pragma once
// Dialog data exchange and validation: DDX_ moves values between controls
// and variables, DDV_ checks them. A refused value shows the standard
// message, puts the focus back on the control (an edit's text selected) and
// ends the exchange (UpdateData answers FALSE). No Qt here.
#include <string>

#include "platform/ui/gdi/cstring.h"
#include "platform/ui/wintypes.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

  // The control of the next value; checks are reported against it.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Shows nothing itself: puts the focus on the last prepared control and
  // throws, which ends the exchange.
  [[noreturn]] void Fail();

  HWND m_idLastControl = nullptr;
  bool m_bEditLastControl = false;
};

// Thrown by CDataExchange::Fail; UpdateData catches it.
struct CUserException {};

// Text boxes.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// Check boxes (0, 1, 2) and radio groups (index of the checked button from
// the first button of the group, -1 none).
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
// List and combo boxes: index of the selection (-1 none).
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Attaches the control to a framework object the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Checks run after the DDX_ of their control, only when saving.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

namespace rx::ui::dlg {
// Shows a data-exchange message (a layer message box with OK and the
// exclamation icon, owned by the dialog). Replaceable so that tests and the
// shell can see or route them.
using DataExchangeReporter = void (*)(HWND dialog, const std::string& text);
void SetDataExchangeReporter(DataExchangeReporter reporter);  // null: the default
void ReportDataExchangeFailure(HWND dialog, const std::string& text);
}  // namespace rx::ui::dlg
