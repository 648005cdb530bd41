/*
 * Runs a modal dialog for three frequency filters and writes the choices back to the shared filter
 * settings on OK. RunFilterDialog registers the controls and the template, then the constructor
 * copies the settings into the dialog's members. While the dialog is open, a scroll only writes
 * text into the matching edit; the edit's change message then updates the member and the bar, so
 * typing and scrolling meet in OnCommand. The shared settings stay untouched until OnOK, so
 * leaving by cancel needs no undo.
 */
#include "shell/editdialogs/filter_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "guikit/controls/inverted_scroll.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kBandwidth = 213, kBandEdit = 211, kBandBar = 212, kHighEdit = 210, kHighBar = 207;
constexpr int kLowEdit = 208, kLowBar = 209, kBandCheck = 215, kHighCheck = 214, kLowCheck = 216;
// Upper end in Hz handed to the scroll helpers for all three bars.
constexpr int kMax = 20000;
constexpr int kPage = 10;

void ScrollBar(dlgt::DialogTemplate& t, int id, short x, short y) {
  t.items.push_back({"ScrollBar", id, "", x, y, 10, 60, SBS_VERT | WS_VISIBLE | WS_TABSTOP});
}

// The control ids used here must match those in DoDataExchange, OnCommand and Bar, which find the
// controls by id alone.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Filter", 301, 113);
  Static(t, 1401, "Band pass", 8, 6, 60);
  Static(t, 1402, "Freq. in Hz", 8, 18, 50);
  Edit(t, kBandEdit, 8, 28, 44);
  ScrollBar(t, kBandBar, 56, 18);
  Static(t, 1403, "Bandwidth", 8, 44, 44);
  Edit(t, kBandwidth, 8, 54, 44);
  Check(t, kBandCheck, "active", 8, 88, 50);
  Static(t, 1411, "High pass", 102, 6, 60);
  Static(t, 1412, "Freq. in Hz", 102, 18, 50);
  Edit(t, kHighEdit, 102, 28, 40);
  ScrollBar(t, kHighBar, 146, 18);
  Check(t, kHighCheck, "active", 102, 88, 50);
  Static(t, 1421, "Low pass", 176, 6, 60);
  Static(t, 1422, "Freq. in Hz", 176, 18, 50);
  Edit(t, kLowEdit, 176, 28, 40);
  ScrollBar(t, kLowBar, 220, 18);
  Check(t, kLowCheck, "active", 176, 88, 50);
  Push(t, IDOK, "OK", 246, 8, 50);
  Push(t, IDCANCEL, "Break", 246, 26, 50);
  Push(t, 57670, "&Help", 246, 44, 50);
  Register(kFilterDialog, std::move(t));
}

// At most 10 characters, decimal.
int ReadEdit(HWND d, int id) {
  std::string text = ::GetDlgItemString(d, id);
  if (text.size() > 10) text.resize(10);
  // Parsing stops at the first character that does not fit: "440 Hz" gives 440, while an empty
  // field gives 0.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

CFilter::CFilter(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kFilterDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {
  const FilterSettings& s = GetFilterSettings();
  bandwidth = s.bandPassWidth;
  bandCentre = s.bandPassCenter;
  highPass = s.highPassCenter;
  lowPass = s.lowPassCenter;
  // passSelect holds one bit per filter; OnOK builds the same mask again from the three flags.
  bandActive = (s.passSelect & kPassBand) != 0;
  highActive = (s.passSelect & kPassHigh) != 0;
  lowActive = (s.passSelect & kPassLow) != 0;
}

// Gives null for an unknown id and also for a bar that is not yet attached to its window. The
// second case matters for an EN_CHANGE that arrives before OnInitDialog has subclassed the bars.
CScrollBar* CFilter::Bar(int id) {
  CScrollBar* bar = id == kBandBar ? &bandBar_ : id == kHighBar ? &highBar_ : id == kLowBar ? &lowBar_ : nullptr;
  return bar != nullptr && bar->GetSafeHwnd() != nullptr ? bar : nullptr;
}

void CFilter::SetBars() {
  SetScrollBarInverted(Bar(kBandBar), kMax, bandCentre);
  SetScrollBarInverted(Bar(kHighBar), kMax, highPass);
  SetScrollBarInverted(Bar(kLowBar), kMax, lowPass);
}

BOOL CFilter::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  bandBar_.SubclassDlgItem(kBandBar, this);
  highBar_.SubclassDlgItem(kHighBar, this);
  lowBar_.SubclassDlgItem(kLowBar, this);
  // Must follow the three SubclassDlgItem calls, because Bar returns null until then.
  SetBars();
  return TRUE;
}

void CFilter::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kBandwidth, bandwidth);
  DDX_Text(dx, kBandEdit, bandCentre);
  DDX_Text(dx, kHighEdit, highPass);
  DDX_Text(dx, kLowEdit, lowPass);
  DDX_Check(dx, kBandCheck, bandActive);
  DDX_Check(dx, kHighCheck, highActive);
  DDX_Check(dx, kLowCheck, lowActive);
}

// Keeps member and bar in step with each keystroke. The bandwidth has no bar, so only its member
// changes.
BOOL CFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE) {
    HWND d = GetSafeHwnd();
    if (id == kBandEdit) {
      bandCentre = ReadEdit(d, id);
      SetScrollPosInverted(Bar(kBandBar), kMax, bandCentre);
    } else if (id == kHighEdit) {
      highPass = ReadEdit(d, id);
      SetScrollPosInverted(Bar(kHighBar), kMax, highPass);
    } else if (id == kLowEdit) {
      lowPass = ReadEdit(d, id);
      SetScrollPosInverted(Bar(kLowBar), kMax, lowPass);
    } else if (id == kBandwidth) {
      bandwidth = ReadEdit(d, id);
    }
    if (id == kBandEdit || id == kHighEdit || id == kLowEdit || id == kBandwidth) return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CFilter::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam is the bar's window handle; it is 0 for a window's own scroll bar, which goes to the
  // base class.
  if (msg == WM_VSCROLL && lParam != 0) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    int* value = id == kBandBar ? &bandCentre : id == kHighBar ? &highPass : id == kLowBar ? &lowPass : nullptr;
    if (value != nullptr) {
      const int v = HandleInvertedScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), Bar(id), kMax, *value, kPage);
      char text[16];
      // The result is not stored here. Setting the text makes the edit send EN_CHANGE, and
      // OnCommand reads it back: 5000 from the band bar becomes "5000" in kBandEdit, then
      // bandCentre = 5000 and the bar position.
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
      ::SetDlgItemText(GetSafeHwnd(), id == kBandBar ? kBandEdit : id == kHighBar ? kHighEdit : kLowEdit, text);
      return 0;
    }
  }
  const LRESULT r = CBeautyDialog::WindowProc(msg, wParam, lParam);
  // Runs after the base class has painted and sets the bars again from the current members.
  if (msg == WM_PAINT) SetBars();
  return r;
}

void CFilter::OnOK() {
  // If the exchange fails, the dialog stays open and the stored settings keep their old values.
  if (!UpdateData(TRUE)) return;
  FilterSettings& s = GetFilterSettings();
  s.bandPassWidth = bandwidth;
  s.bandPassCenter = bandCentre;
  s.highPassCenter = highPass;
  s.lowPassCenter = lowPass;
  // The mask is built from nothing, so a cleared check box also clears its bit.
  s.passSelect = (bandActive ? kPassBand : 0u) | (highActive ? kPassHigh : 0u) | (lowActive ? kPassLow : 0u);
  EndDialog(IDOK);
}

bool RunFilterDialog(ProjektInfo* project) {
  // Controls and template have to be registered before DoModal creates the window from them.
  RegisterStandardControls();
  RegisterTemplate();
  CFilter dialog(project, nullptr);
  ModalGuard guard(-1);
  return dialog.DoModal() == IDOK;
}

}  // namespace rx
