/*
 * Lets the user edit FFT size, overlap and window function in a modal dialog. EditFftParameters
 * registers the template, runs the dialog on a copy and writes the result back after OK. The
 * dialog keeps two records: working_, refilled from the controls by ReadControls, and saved_, the
 * values it opened with. Test pushes working_ to the playback analyser window, and Cancel pushes
 * saved_ there if a Test got through.
 */
#include "effectui/analysers/visu_fft_params_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effectui/analysers/visu_dlg.h"
#include "effectui/visual/visu_window.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr int kSizes[] = {256, 512, 1024, 2048, 4096, 8192, 16384};
// One row of the window list: id is the value kept in fftSmoothingId and attached to the combo
// entry, text the string resource, fallback the wording passed along with it.
struct WindowName {
  int id;
  UINT text;
  const char* fallback;
};
// The ids start at -1, so an id is not its row: "von Hann" is row 3 but id 2. The code therefore
// goes through the item data and not the list index.
constexpr WindowName kWindows[] = {{-1, 2300, "Rectangle"},
                                   {0, 2301, "Triangular"},
                                   {1, 2302, "Blackman"},
                                   {2, 2303, "von Hann"},
                                   {3, 2304, "Hamming"}};

// The analyser window the Test button tries the values on.
rx::VisuWindow* Target() { return rx::MostRecentPlaybackVisuWindow(); }

// Copies just the three FFT fields, so the ranges and other settings of the target window stay as
// they are. ApplySettings comes last because it has to see the new values. Without a target
// nothing happens.
void SetTarget(const rx::VisuSettings& s) {
  rx::VisuWindow* w = Target();
  if (w == nullptr) return;
  rx::VisuSettings* t = w->MutableSettings();
  t->fftSize = s.fftSize;
  t->fftOverlap = s.fftOverlap;
  t->fftSmoothingId = s.fftSmoothingId;
  w->ApplySettings();
}

}  // namespace

// May be called before every run: once the module knows the template, the call returns early.
void CVisuDlgFftParams::RegisterTemplate() {
  rx::ui::dlg::ResourceModule& module = rx::ui::dlg::ProgramModule();
  if (module.FindDialog(kTemplate) != nullptr) return;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = "Visualisation - FFT parameters";
  t.cx = 186;
  t.cy = 82;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  t.items = {
      {"Static", -1, "FFT size:", 7, 9, 60, 8, WS_VISIBLE, 0},
      {"ComboBox", kSize, "", 72, 7, 60, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
      {"Static", -1, "Overlap:", 7, 27, 60, 8, WS_VISIBLE, 0},
      {"Edit", kOverlap, "", 72, 25, 48, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
      {kUpDownClass, kOverlapSpin, "", 120, 25, 10, 13, WS_VISIBLE, 0},
      {"Static", -1, "Window:", 7, 45, 60, 8, WS_VISIBLE, 0},
      {"ComboBox", kWindow, "", 72, 43, 60, 100, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
      {"Button", kTest, "Test", 140, 7, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
      {"Button", IDOK, "OK", 140, 43, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
      {"Button", IDCANCEL, "Cancel", 140, 61, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
  };
  module.AddDialog(kTemplate, t);
}

// A null record is replaced by defaults: size 2048, no overlap, rectangular window (-1), full
// ranges. Both records start out equal, which is what lets Cancel undo a Test.
CVisuDlgFftParams::CVisuDlgFftParams(const rx::VisuSettings* settings, CWnd* parent)
    : rx::CBeautyDialog(kTemplate, parent, rx::BDF_PROGRAM_DEFAULT) {
  rx::VisuSettings start;
  start.fftSize = 2048;
  start.fftOverlap = 0;
  start.fftSmoothingId = -1;
  start.rangeXStart = 0, start.rangeXEnd = 1, start.rangeYStart = 0, start.rangeYEnd = 1;
  start.referencePeak = 0;
  working_ = saved_ = settings != nullptr ? *settings : start;
}

BOOL CVisuDlgFftParams::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  CenterWindow(GetParent());
  ::EnableWindow(::GetDlgItem(m_hWnd, kTest), rx::IsPlaybackRunning() ? TRUE : FALSE);
  // A size of 0 counts as not set. Only working_ is corrected here; saved_ keeps what it was
  // given.
  if (working_.fftSize == 0) working_.fftSize = 2048;
  HWND size = ::GetDlgItem(m_hWnd, kSize), window = ::GetDlgItem(m_hWnd, kWindow);
  for (int n : kSizes) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    // The index returned by the combo box is used for the item data and the selection, so both hit
    // the right entry wherever the list placed it. A size missing from kSizes selects nothing, and
    // ReadControls then falls back to 2048.
    const LRESULT i = ::SendMessage(size, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessage(size, CB_SETITEMDATA, static_cast<WPARAM>(i), n);
    if (n == working_.fftSize) ::SendMessage(size, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
  for (const WindowName& w : kWindows) {
    const std::string text = rx::ResString(static_cast<int>(w.text), w.fallback);
    const LRESULT i = ::SendMessage(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessage(window, CB_SETITEMDATA, static_cast<WPARAM>(i), w.id);
    if (w.id == working_.fftSmoothingId) ::SendMessage(window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
  ::SendMessage(::GetDlgItem(m_hWnd, kOverlapSpin), UDM_SETRANGE32, 0, 50);
  ShowOverlap(working_.fftOverlap);
  return TRUE;
}

// Writes the number with a percent sign, for example "25 %". The readers use strtol, which stops
// at the blank and gives 25 again.
void CVisuDlgFftParams::ShowOverlap(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", value);
  ::SetDlgItemText(m_hWnd, kOverlap, text);
}

// Takes the three values over into working_. A list without a selection gives the default, 2048 or
// -1; false means a combo box does not exist, and working_ is then unchanged.
bool CVisuDlgFftParams::ReadControls() {
  HWND size = ::GetDlgItem(m_hWnd, kSize), window = ::GetDlgItem(m_hWnd, kWindow);
  if (size == nullptr || window == nullptr) return false;
  const LRESULT s = ::SendMessage(size, CB_GETCURSEL, 0, 0);
  working_.fftSize = s == CB_ERR ? 2048 : static_cast<int32_t>(::SendMessage(size, CB_GETITEMDATA, s, 0));
  char text[32] = {};
  ::GetDlgItemText(m_hWnd, kOverlap, text, sizeof text);
  working_.fftOverlap = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  const LRESULT w = ::SendMessage(window, CB_GETCURSEL, 0, 0);
  working_.fftSmoothingId = w == CB_ERR ? -1 : static_cast<int32_t>(::SendMessage(window, CB_GETITEMDATA, w, 0));
  return true;
}

// tested_ is set only after values really went to a window, so OnCancel has nothing to put back
// when there was no target.
void CVisuDlgFftParams::Test() {
  if (!ReadControls()) return;
  if (Target() == nullptr) return;
  SetTarget(working_);
  tested_ = true;
}

// Stays open if the controls can't be read. The values are not sent to the analyser window here;
// the caller fetches them through Working().
void CVisuDlgFftParams::OnOK() {
  if (ReadControls()) EndDialog(IDOK);
}

// The target is looked up afresh by SetTarget, and is left alone if no Test took place.
void CVisuDlgFftParams::OnCancel() {
  if (tested_) {
    working_ = saved_;
    SetTarget(saved_);
  }
  EndDialog(IDCANCEL);
}

LRESULT CVisuDlgFftParams::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LOWORD(wParam) == kTest && HIWORD(wParam) == BN_CLICKED) {
    Test();
    return 0;
  }
  if (msg == WM_NOTIFY && lParam != 0) {
    // The header is the first member of NMUPDOWN, so idFrom and code can be read for other
    // notifications too. iDelta is touched only once the code is known to be UDN_DELTAPOS.
    const auto* n = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (n->hdr.idFrom == static_cast<UINT_PTR>(kOverlapSpin) && n->hdr.code == UDN_DELTAPOS) {
      char text[32] = {};
      ::GetDlgItemText(m_hWnd, kOverlap, text, sizeof text);
      // The arrows step through 0..50 and wrap at either end.
      int value = static_cast<int>(std::strtol(text, nullptr, 10)) - n->iDelta;
      // At 50 a delta of -1 gives 51 and so 0; at 0 a delta of 1 gives -1 and so 50.
      if (value > 50) value = 0;
      if (value < 0) value = 50;
      ShowOverlap(value);
      // A nonzero answer to UDN_DELTAPOS keeps the up-down control from changing its own position;
      // the value lives in the edit field's text alone.
      return 1;
    }
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// The controls and the template are registered before the dialog is built on them. The caller's
// record is written only after OK, so Cancel leaves it untouched.
bool EditFftParameters(rx::VisuSettings* settings) {
  if (settings == nullptr) return false;
  RegisterStandardControls();
  CVisuDlgFftParams::RegisterTemplate();
  CVisuDlgFftParams dialog(settings, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return false;
  *settings = dialog.Working();
  return true;
}
