/*
 * Moves values between dialog controls and variables in the direction set in CDataExchange, and
 * checks them when saving. A DDX_ routine looks up its control through PrepareCtrl or
 * PrepareEditCtrl, which also remember it as the one a failure belongs to; a DDV_ check therefore
 * has to come right after the DDX_ of its control. A bad value goes through Refuse, which reports
 * it and then lets Fail restore the focus and throw. Variables saved before the refused one keep
 * their new values.
 */
#include "platform/ui/dlg/ddx.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/cwnd.h"

namespace {

rx::ui::dlg::DataExchangeReporter g_reporter = nullptr;

// Replaces the first %1 and then the first %2; a text without a mark stays as it is. With "1" and
// "10", "between %1 and %2" becomes "between 1 and 10".
std::string Fill(std::string text, const std::string& a, const std::string& b) {
  auto put = [&text](const char* mark, const std::string& value) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, value);
  };
  put("%1", a);
  put("%2", b);
  return text;
}

// Up to 15 significant digits without trailing zeros, so a limit of 10 reads "10" and not
// "10.000000".
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Never returns, because Fail throws; callers rely on this and go straight on to use the value.
// The message comes first since a message box takes the focus, which Fail then puts back.
void Refuse(CDataExchange* dx, const std::string& text) {
  rx::ui::dlg::ReportDataExchangeFailure(dx->m_pDlgWnd ? dx->m_pDlgWnd->GetSafeHwnd() : nullptr, text);
  dx->Fail();
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Whole-text integer; false when the text is no integer or out of range.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // The whole text has to be used up, so "12a" and "1.5" are refused; errno catches numbers too
  // large even for long long. The result is written only on success.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& text, double* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod also accepts "inf" and "nan", which the finite test turns away, and it reports "1e999"
  // as a range error through errno.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::string ControlText(HWND h) {
  // One byte more than the length, for the terminator GetWindowText writes; the string is then cut
  // to the count really copied.
  std::string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
  const int n = GetWindowText(h, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

// The format has to match T, because the value goes to snprintf as a variadic argument. A missing
// control leaves the variable untouched in both directions.
template <class T>
void TextInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi, const char* fmt) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseInteger(ControlText(h), lo, hi, &v))
      Refuse(dx, lo >= 0 ? "Please enter a positive integer." : "Please enter an integer.");
    value = static_cast<T>(v);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, value);
    SetWindowText(h, buf);
  }
}

// The digits follow the precision of the type, 15 for double and 6 for float, so that a float of
// 0.1 shows as 0.1 and not as 0.100000001.
template <class T>
void TextReal(CDataExchange* dx, int id, T& value, int digits) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(ControlText(h), &v)) Refuse(dx, "Please enter a number.");
    value = static_cast<T>(v);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    SetWindowText(h, buf);
  }
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// A missing control is logged and answered with null, and callers then skip the value. The control
// remembered before stays the last one in that case.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = m_pDlgWnd ? GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id) : nullptr;
  if (!h) {
    std::fprintf(stderr, "data exchange: dialog has no control %d\n", id);
    return nullptr;
  }
  m_idLastControl = h;
  m_bEditLastControl = false;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag. It decides whether Fail selects the text and
  // whether DDV_MaxChars may set a limit.
  m_bEditLastControl = h != nullptr;
  return h;
}

void CDataExchange::Fail() {
  // While loading there is no typed value to return to, so the focus stays where it is.
  if (!m_bSaveAndValidate) throw CUserException{};
  if (m_idLastControl && m_pDlgWnd) {
    HWND dialog = m_pDlgWnd->GetSafeHwnd();
    // Back to the refused control, its text selected for retyping.
    if (m_bEditLastControl) SendMessage(m_idLastControl, EM_SETSEL, 0, -1);
    // A nonzero lParam says that wParam is a control and not a direction. Asking the dialog lets
    // DefDlgProc update its remembered focus and default button; the direct SetFocus below covers
    // a dialog that did not move it.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_idLastControl), 1);
    if (GetFocus() != m_idLastControl) SetFocus(m_idLastControl);
  }
  throw CUserException{};
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  TextInteger(dx, id, value, INT32_MIN, INT32_MAX, "%d");
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) { TextInteger(dx, id, value, 0, UINT32_MAX, "%u"); }
// Held to the 32-bit range even where long is wider.
void DDX_Text(CDataExchange* dx, int id, long& value) {
  TextInteger(dx, id, value, INT32_MIN, INT32_MAX, "%ld");
}
void DDX_Text(CDataExchange* dx, int id, double& value) { TextReal(dx, id, value, 15); }
void DDX_Text(CDataExchange* dx, int id, float& value) { TextReal(dx, id, value, 6); }

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) value = CString(ControlText(h));
  else SetWindowText(h, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) value = ControlText(h);
  else SetWindowText(h, value.c_str());
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0));
  } else {
    // Values outside 0 to 2 are shown as unchecked.
    SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value), 0);
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  // Preset so that a group without a checked button saves as -1.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from the first button to the next WS_GROUP control.
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
    // Other controls inside the group are passed over without being counted: with a label between
    // the first and second button, the second still has index 1.
    if (!(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  // Both messages use -1 for no selection, so saving and loading need no special case for it.
  if (dx->m_bSaveAndValidate) index = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
  else SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) index = static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0));
  else SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The exchange runs again on each UpdateData, in both directions; an object that already has its
  // window is left alone instead of being attached twice.
  if (control.GetSafeHwnd()) return;
  HWND h = dx->PrepareCtrl(id);
  if (h) control.SubclassWindow(h);
}

namespace {
// Both limits are allowed values. Saving 12 against 1 and 10 reports "Please enter an integer
// between 1 and 10."; while loading nothing is checked.
template <class T>
void MinMax(CDataExchange* dx, T value, T lo, T hi, const char* message) {
  if (!dx->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
  Refuse(dx, Fill(message, Number(static_cast<double>(lo)), Number(static_cast<double>(hi))));
}
}  // namespace

void DDV_MinMaxInt(CDataExchange* dx, int value, int lo, int hi) {
  MinMax(dx, value, lo, hi, "Please enter an integer between %1 and %2.");
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT lo, UINT hi) {
  MinMax(dx, value, lo, hi, "Please enter an integer between %1 and %2.");
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long lo, long hi) {
  MinMax(dx, value, lo, hi, "Please enter an integer between %1 and %2.");
}
void DDV_MinMaxDouble(CDataExchange* dx, double value, double lo, double hi) {
  MinMax(dx, value, lo, hi, "Please enter a number between %1 and %2.");
}
void DDV_MinMaxFloat(CDataExchange* dx, float value, float lo, float hi) {
  MinMax(dx, value, lo, hi, "Please enter a number between %1 and %2.");
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  // While loading, the limit goes to the edit control itself, so typing stops there. It is sent to
  // the control last prepared, and only if that was an edit.
  if (!dx->m_bSaveAndValidate) {
    if (dx->m_idLastControl && dx->m_bEditLastControl)
      SendMessage(dx->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    return;
  }
  // Characters, not bytes: the text is UTF-8.
  int chars = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so "é" with its two bytes
  // counts as one.
  for (const char* p = value.GetString(); *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars;
  if (chars > maxChars)
    Refuse(dx, Fill("Please enter no more than %1 characters.", std::to_string(maxChars), ""));
}

namespace rx::ui::dlg {
void SetDataExchangeReporter(DataExchangeReporter reporter) { g_reporter = reporter; }
void ReportDataExchangeFailure(HWND dialog, const std::string& text) {
  if (g_reporter) {
    g_reporter(dialog, text);
    return;
  }
  LayerMessageBox(dialog, text, "", MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace rx::ui::dlg
