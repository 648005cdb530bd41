/*
 * Two modal dialogs show one surround setup together with the project's speaker layout and write
 * each accepted edit straight back into them. OnInitDialog fills the controls through Refresh;
 * after that OnCommand sorts the notifications, passes number fields to Edited and handles check
 * boxes itself. Setup fields are changed through EditSurroundSetup, layout fields directly, and
 * most changes end in ComputeSurroundGains. The filling_ flag marks the dialog's own writes to its
 * controls, so they are not taken for user input. OnOK takes over a field that still has the focus
 * before the dialog closes.
 */
#include "io/surround/panner_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/setup_publish.h"
#include "io/surround/panner_geometry.h"
#include "io/surround/panner_links.h"
#include "io/surround/panner_templates.h"
#include "io/surround/panner_window.h"
#include "io/surround/surround_gains.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

// The smallest value a level field shows: -90 dB.
constexpr float kLevelFloor = 0.000031622778f;

// A value that rounds to zero loses its minus sign here: -0.001 shows as "0.00".
std::string Format(const char* format, double v) { return PannerNumberText(format, v); }

// Text that is no number reads as 0, so an emptied field counts as 0.
double Number(HWND dialog, int id) { return PannerTypedNumber(::GetDlgItemString(dialog, id)); }

// The floor keeps the logarithm finite: 0.5 gives -6.02, and 0 gives -90 instead of minus
// infinity.
double Db(float linear) { return 20.0 * std::log10(std::max(linear, kLevelFloor)); }

}  // namespace

// ---- bass management ----------------------------------------------------------------------

CVAVIDOBASS::CVAVIDOBASS(CWnd* parent, ProjektInfo* project, SurroundSetup* setup)
    : CDialog(kBassTemplate, parent), project_(project), setup_(setup) {}

BOOL CVAVIDOBASS::OnInitDialog() {
  CDialog::OnInitDialog();
  Refresh();
  return TRUE;
}

// Without a setup or a layout the controls stay as the template made them, and OnCommand then
// leaves everything to the base class.
void CVAVIDOBASS::Refresh() {
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  if (setup_ == nullptr || layout == nullptr) return;
  filling_ = true;
  ::CheckDlgButton(m_hWnd, bass::kLfeTrackActive, setup_->lfeOn != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, bass::kLfeActive, layout->lfeSpeakerCount != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, bass::kLfeOnly, (setup_->trackFlags & kSurroundLfeOnly) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemText(m_hWnd, bass::kLfeVolume, Format("%.2f", Db(setup_->lfeVolume)).c_str());
  ::SetDlgItemText(m_hWnd, bass::kLfeLevel, Format("%.2f", Db(layout->lfeLevel)).c_str());
  ::SetDlgItemText(m_hWnd, bass::kCutoff, std::to_string(layout->lfeCutoff).c_str());
  ::SetDlgItemText(m_hWnd, bass::kSlope, std::to_string(layout->lfeSlope).c_str());
  filling_ = false;
}

// Takes the number typed in one of the two level fields, limits it, stores it as a linear factor
// and writes the limited number back. Every id other than kLfeVolume is treated as the layout's
// level, so callers must pass just these two.
void CVAVIDOBASS::Edited(int id) {
  SpeakerLayout* layout = GetSpeakerLayout(project_);
  if (setup_ == nullptr || layout == nullptr || filling_) return;
  const double v = Number(m_hWnd, id);
  std::string shown;
  if (id == bass::kLfeVolume) {
    const float volume = BassVolumeFromTyped(v, &shown);
    EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.lfeVolume = volume; });
  } else {
    // The finite test has to come first, since std::clamp lets a NaN through. The layout's level
    // may reach 15 dB while the track's volume stops at 10: a typed 20 is kept as 15 here and as
    // 10 above.
    const double kept = std::clamp(std::isfinite(v) ? v : 0.0, -90.0, 15.0);
    shown = Format("%.2f", kept);
    layout->lfeLevel = static_cast<float>(std::pow(10.0, kept / 20.0));
  }
  filling_ = true;
  ::SetDlgItemText(m_hWnd, id, shown.c_str());
  filling_ = false;
  ComputeSurroundGains(project_, setup_, 0, 2, nullptr);
}

// Level fields are taken when they lose the focus, check boxes at once. While filling_ is set, or
// without setup or layout, the message goes to the base class untouched.
BOOL CVAVIDOBASS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  SpeakerLayout* layout = GetSpeakerLayout(project_);
  if (setup_ != nullptr && layout != nullptr && !filling_) {
    const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
    switch (id) {
      case bass::kLfeVolume:
      case bass::kLfeLevel:
        if (code == EN_KILLFOCUS) Edited(id);
        // Returning for every notification of these fields skips the recalculation below; Edited
        // does its own.
        return TRUE;
      case bass::kLfeActive: {
        // The list of speakers loses or gets back the LFE's entry with it.
        PlayLock lock;
        // The lock ends with this block, so the recalculation after the switch runs outside it.
        SetLfeSpeakerCount(layout, on ? 1 : 0);
        break;
      }
      case bass::kLfeTrackActive: EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.lfeOn = on ? 1 : 0; }); break;
      case bass::kLfeOnly:
        EditSurroundSetup(setup_, [&](SurroundSetup& s) {
          // Switching on clears the four lowest flag bits before setting the flag; switching off
          // removes just the flag, so bits cleared earlier do not come back.
          s.trackFlags = on ? ((s.trackFlags & ~0xF) | kSurroundLfeOnly) : (s.trackFlags & ~kSurroundLfeOnly);
        });
        break;
      // Other controls, OK and Cancel among them, leave here and cause no recalculation.
      default: return CDialog::OnCommand(wParam, lParam);
    }
    ComputeSurroundGains(project_, setup_, 0, 2, nullptr);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Enter closes the dialog without moving the focus, so EN_KILLFOCUS has not yet delivered the
// typed value. It is taken here, while the field still exists.
void CVAVIDOBASS::OnOK() {
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == m_hWnd) {
    const int id = ::GetDlgCtrlID(focus);
    if (id == bass::kLfeVolume || id == bass::kLfeLevel) Edited(id);
  }
  CDialog::OnOK();
}

int RunBassDialog(CWnd* parent, ProjektInfo* project, SurroundSetup* setup) {
  // Controls and templates have to be registered before DoModal, which creates the window from
  // them.
  RegisterStandardControls();
  RegisterPannerTemplates();
  CVAVIDOBASS dialog(parent, project, setup);
  return static_cast<int>(dialog.DoModal());
}

// ---- pan settings -------------------------------------------------------------------------

CVAVIDOPANSETTINGS::CVAVIDOPANSETTINGS(CWnd* parent, ProjektInfo* project, SampleInfo* track, SurroundSetup* setup)
    : CDialog(kPanSettingsTemplate, parent), project_(project), track_(track), setup_(setup) {}

BOOL CVAVIDOPANSETTINGS::OnInitDialog() {
  CDialog::OnInitDialog();
  if (track_ != nullptr) {
    const std::string title = "Surround Pannings Settings Track " + std::to_string(track_->si_TrackNumber);
    ::SetWindowText(m_hWnd, title.c_str());
  }
  Refresh();
  return TRUE;
}

// Also sets which fields can be used: the constant level only with the constant sum on, the length
// only with the automatic length off. OnCommand therefore calls it again after either box changes.
void CVAVIDOPANSETTINGS::Refresh() {
  const SpeakerLayout* layout = FindSpeakerLayout(project_);
  if (setup_ == nullptr || layout == nullptr) return;
  using namespace pansettings;
  // Setting a field's text can raise EN_CHANGE, which OnCommand answers with Edited for the source
  // and curve fields. Without the flag, filling would write the curve back rounded to two
  // decimals: 1.234 would become 1.23.
  filling_ = true;
  ::SetDlgItemText(m_hWnd, kSourceX, std::to_string(setup_->sourceX[0]).c_str());
  ::SetDlgItemText(m_hWnd, kSourceY, std::to_string(setup_->sourceY[0]).c_str());
  ::CheckDlgButton(m_hWnd, kConstantSum, setup_->sigmaConstFlag != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, kConstantLevel), setup_->sigmaConstFlag != 0);
  ::SetDlgItemText(m_hWnd, kConstantLevel, Format("%.2f", setup_->sigmaConstLevel).c_str());
  ::CheckDlgButton(m_hWnd, kAutoLength, setup_->autoLength != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, kLength), setup_->autoLength == 0);
  ::CheckDlgButton(m_hWnd, kLinkAll, layout->linkAllTracks != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemText(m_hWnd, kCurve, Format("%.2f", setup_->fadeCurvePara).c_str());
  ::SetDlgItemText(m_hWnd, kLength, std::to_string(setup_->fadeLength).c_str());
  ::SetDlgItemText(m_hWnd, kOffset, Format("%.2f", Db(setup_->fadeOffset)).c_str());
  ::CheckDlgButton(m_hWnd, kScaleLin, scaleMode_ == 1 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kScaleLog, scaleMode_ == 2 ? BST_CHECKED : BST_UNCHECKED);
  // The scale buttons follow the same test as DrawCurve, so they are visible only while there is a
  // curve to scale.
  const bool curve = setup_->pannerMode != 1;
  // The panel's placeholder stays hidden: the dialog paints the curve there.
  for (int id : {kScaleLin, kScaleLog})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, curve ? SW_SHOW : SW_HIDE);
  filling_ = false;
}

// Common end of most edits. The gains are recomputed before the link step, so that a copy to other
// tracks starts from the new state, and repainting comes last. The panner's window is repainted
// whatever the flags say.
void CVAVIDOPANSETTINGS::Changed(bool recompute, bool redraw, bool link) {
  if (recompute) ComputeSurroundGains(project_, setup_, 1, 2, nullptr);
  if (link) (void)CopyToAllTracksIfLinked(project_, track_);
  if (redraw) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  // The panner is looked up by its setup on each call; it may not be found or may have no window.
  if (CVAVIDO* panner = CVAVIDO::Find(setup_))
    if (panner->GetSafeHwnd() != nullptr) ::InvalidateRect(panner->GetSafeHwnd(), nullptr, FALSE);
}

// Source and curve fields arrive here on each keystroke and keep the text as typed. The two
// decibel fields arrive when they lose the focus and get the limited value written back. Ids of
// other controls are ignored, which OnOK relies on.
void CVAVIDOPANSETTINGS::Edited(int id) {
  using namespace pansettings;
  if (setup_ == nullptr || filling_) return;
  const double v = Number(m_hWnd, id);
  std::string shown;
  switch (id) {
    case kSourceX:
      // Decimals are cut off before limiting: 12.9 becomes 12.
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.sourceX[0] = std::clamp(static_cast<int>(v), 0, kFieldWidth); });
      return;
    case kSourceY:
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.sourceY[0] = std::clamp(static_cast<int>(v), 0, kFieldHeight); });
      return;
    case kCurve:
      // Writing a formatted number back here would replace half-typed text, so the field is left
      // alone.
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.fadeCurvePara = static_cast<float>(v); });
      Changed(true, true, true);
      return;
    case kConstantLevel: {
      const double kept = std::clamp(v, -30.0, 10.0);
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.sigmaConstLevel = static_cast<float>(kept); });
      shown = Format("%.2f", kept);
      break;
    }
    case kOffset: {
      // The field is in decibels but the setup holds a linear factor: -20 is stored as 0.1, and 25
      // is cut to 10 and stored as about 3.16.
      const double kept = std::clamp(v, -90.0, 10.0);
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.fadeOffset = static_cast<float>(std::pow(10.0, kept / 20.0)); });
      shown = Format("%.2f", kept);
      break;
    }
    default: return;
  }
  filling_ = true;
  ::SetDlgItemText(m_hWnd, id, shown.c_str());
  filling_ = false;
  Changed(true, true, true);
}

BOOL CVAVIDOPANSETTINGS::OnCommand(WPARAM wParam, LPARAM lParam) {
  using namespace pansettings;
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  SpeakerLayout* layout = GetSpeakerLayout(project_);
  if (setup_ == nullptr || layout == nullptr || filling_) return CDialog::OnCommand(wParam, lParam);
  // Only meaningful for the check boxes and scale buttons; the number fields and the copy button
  // do not use it.
  const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
  switch (id) {
    case kSourceX: case kSourceY: case kCurve:
      if (code == EN_CHANGE) Edited(id);
      return TRUE;
    case kConstantLevel: case kOffset:
      if (code == EN_KILLFOCUS) Edited(id);
      return TRUE;
    case kAutoLength:
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.autoLength = on ? 1 : 0; });
      Changed(true, true, true);
      // Greys or enables the length field to match the new state.
      Refresh();
      return TRUE;
    case kConstantSum:
      EditSurroundSetup(setup_, [&](SurroundSetup& s) { s.sigmaConstFlag = on ? 1 : 0; });
      Changed(true, false, true);
      Refresh();
      return TRUE;
    case kLinkAll:
      layout->linkAllTracks = on ? 1 : 0;
      Changed(true, true, true);
      return TRUE;
    case kScaleLin: case kScaleLog:
      // The scale lives in the dialog alone and affects just the drawing, so no gains are
      // recomputed; a new dialog starts with the linear one.
      scaleMode_ = id == kScaleLin ? 1 : 2;
      Changed(false, true, true);
      return TRUE;
    case kToAllTracks:
      // The gains are brought up to date first, so the copy to the other tracks does not take old
      // ones. This path does not look at the link flag.
      ComputeSurroundGains(project_, setup_, 1, 2, nullptr);
      (void)CopySetupToAllTracks(project_, track_);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    default: break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Paints into the area of the hidden panel, using the dialog's own device context. That is why the
// panel's screen rectangle is converted to client coordinates first. Nothing is drawn in panner
// mode 1.
void CVAVIDOPANSETTINGS::DrawCurve(HDC dc) {
  if (setup_ == nullptr || setup_->pannerMode == 1) return;
  HWND panel = ::GetDlgItem(m_hWnd, pansettings::kCurvePanel);
  if (panel == nullptr) return;
  RECT r{};
  ::GetWindowRect(panel, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  const RECT p{a.x, a.y, b.x, b.y};
  HBRUSH back = ::CreateSolidBrush(RGB(18, 26, 44));
  ::FillRect(dc, &p, back);
  ::DeleteObject(back);
  HPEN grid = ::CreatePen(PS_DOT, 1, RGB(44, 59, 92));
  HPEN line = ::CreatePen(PS_SOLID, 1, RGB(255, 228, 0));
  // The previous pen is remembered because a pen must not be deleted while it is selected; it goes
  // back in before both pens are deleted.
  HGDIOBJ old = ::SelectObject(dc, grid);
  const int w = p.right - p.left, h = p.bottom - p.top;
  for (int i = 0; i <= 8; ++i) {
    ::MoveToEx(dc, p.left + i * w / 8, p.top, nullptr);
    ::LineTo(dc, p.left + i * w / 8, p.bottom);
  }
  for (int i = 0; i < 5; ++i) {
    ::MoveToEx(dc, p.left, p.top + i * h / 5, nullptr);
    ::LineTo(dc, p.right, p.top + i * h / 5);
  }
  ::SelectObject(dc, line);
  const DistanceCurve& curve = PannerDistanceCurve();
  // Every fourth point is enough for the line. Point 2000 falls in the middle of the panel, as
  // 2000 * 0.00025 is 0.5.
  for (int i = 0; i < kDistanceCurvePoints; i += 4) {
    const double v = curve.v[i];
    // Both scales use fixed pixel distances from the panel's top. Linear puts 1.0 at 40 pixels
    // down and 0 at 114; logarithmic puts them near 44 and at 325. Adding 1 inside the logarithm
    // makes 0 a valid input.
    double y = scaleMode_ == 1 ? p.top + 113 - 74 * v + 1 : p.top + 325 - 38 * std::log10(2.5e7 * std::max(v, 0.0) + 1);
    // The pixel distances do not depend on the panel's height, so a low panel needs this limit to
    // keep the line inside.
    y = std::clamp(y, static_cast<double>(p.top), static_cast<double>(p.bottom - 1));
    const int x = p.left + static_cast<int>(w * 0.00025 * i);
    if (i == 0) ::MoveToEx(dc, x, static_cast<int>(y), nullptr);
    else ::LineTo(dc, x, static_cast<int>(y));
  }
  ::SelectObject(dc, old);
  ::DeleteObject(grid);
  ::DeleteObject(line);
}

LRESULT CVAVIDOPANSETTINGS::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    // The base class has to paint first, or its background would cover the curve. Its paint cycle
    // is over by then, hence the separate device context.
    const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
    HDC dc = ::GetDC(m_hWnd);
    DrawCurve(dc);
    ::ReleaseDC(m_hWnd, dc);
    return r;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

void CVAVIDOPANSETTINGS::OnOK() {
  // Any focused child may be passed on, since Edited ignores ids it does not know.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == m_hWnd) Edited(::GetDlgCtrlID(focus));
  CDialog::OnOK();
}

int RunPanSettingsDialog(CWnd* parent, ProjektInfo* project, SampleInfo* track, SurroundSetup* setup) {
  RegisterStandardControls();
  RegisterPannerTemplates();
  // Runs before the dialog opens, so the first paint already follows a fresh calculation.
  if (setup != nullptr && project != nullptr) ComputeSurroundGains(project, setup, 1, 2, nullptr);
  CVAVIDOPANSETTINGS dialog(parent, project, track, setup);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace rx
