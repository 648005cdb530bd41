/*
 * Asks for the start level, end level and curve of a fade and draws the resulting curve as they
 * change. The three edits are the hub: buttons and scroll bars write their value into an edit,
 * whose EN_CHANGE leads to EditChanged, which limits the value, moves the bar and redraws.
 * DrawCurve also writes the shared fade parameters, so these follow each change and not just OK.
 * RunFadeDialog brings in the stored start and end levels and writes them back only on OK.
 */
#include "shell/editdialogs/fade_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/edit/fade_curve.h"
#include "engine/edit/range_settings.h"
#include "engine/storage/progress.h"
#include "guikit/controls/child_rects.h"
#include "guikit/controls/inverted_scroll.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kStartEdit = 134, kStartBar = 137, kEndEdit = 131, kEndBar = 128;
constexpr int kCurveEdit = 143, kCurveBar = 140;
// Both the highest level in percent and the range of all three bars. The curve's -100 to 100 is
// shifted by 100 to fit: -100 sits at 0, 0 at 100 and 100 at 200.
constexpr int kMax = 200;

void ScrollBar(dlgt::DialogTemplate& t, int id, short x, short y) {
  t.items.push_back({"ScrollBar", id, "", x, y, 10, 60, SBS_VERT | WS_VISIBLE | WS_TABSTOP});
}

void RegisterTemplate() {
  using namespace dlgt;
  // Taller than the classic 116 units: the curve gets an area of its own.
  DialogTemplate t = dlgt::Frame("Fade-In/Out", 306, 196);
  Frame(t, 133, 4, 4, 70, 88);
  Static(t, 1133, "Fade-Start in %", 8, 6, 64);
  Edit(t, kStartEdit, 8, 18, 34);
  ScrollBar(t, kStartBar, 46, 18);
  Push(t, 135, "100", 8, 34, 30, 12);
  Push(t, 136, "50", 8, 50, 30, 12);
  Push(t, 138, "0", 8, 66, 30, 12);
  Frame(t, 132, 78, 4, 70, 88);
  Static(t, 1132, "Fade-End in %", 82, 6, 64);
  Edit(t, kEndEdit, 82, 18, 34);
  ScrollBar(t, kEndBar, 120, 18);
  Push(t, 129, "100", 82, 34, 30, 12);
  Push(t, 130, "50", 82, 50, 30, 12);
  Push(t, 139, "0", 82, 66, 30, 12);
  Frame(t, 144, 152, 4, 80, 88);
  Static(t, 1144, "Fade Characteristics", 156, 6, 74);
  Edit(t, kCurveEdit, 156, 18, 34);
  ScrollBar(t, kCurveBar, 194, 18);
  Push(t, 141, "Exp.", 156, 34, 34, 12);
  Push(t, 142, "Linear", 156, 50, 34, 12);
  Push(t, 145, "Log.", 156, 66, 34, 12);
  Push(t, 3, "Fade-&In", 240, 8, 60);
  Push(t, 4, "Fade-&Out", 240, 26, 60);
  // Owner drawn: the control shows the curve the dialog computes.
  t.items.push_back({"Static", kFadeCurveArea, "", 4, 96, 228, 96, SS_OWNERDRAW | WS_VISIBLE});
  Push(t, IDOK, "OK", 240, 60, 60);
  Push(t, IDCANCEL, "Break", 240, 78, 60);
  Push(t, 57670, "&Help", 240, 96, 60);
  Register(kFadeDialog, std::move(t));
}

// Text that does not start with a number, also an empty one, reads as 0, and "75abc" as 75.
int ParseEdit(HWND d, int id) {
  std::string text = ::GetDlgItemString(d, id);
  if (text.size() > 10) text.resize(10);
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

Fade::Fade(CWnd* parent) : CBeautyDialog(kFadeDialog, parent, BDF_PROGRAM_DEFAULT) {}

// Null for other ids and until OnInitDialog has attached the control. Edit changes can come before
// that, when the first data exchange fills the edits.
CScrollBar* Fade::Bar(int id) {
  CScrollBar* bar = id == kStartBar ? &startBar_ : id == kEndBar ? &endBar_ : id == kCurveBar ? &curveBar_ : nullptr;
  return bar != nullptr && bar->GetSafeHwnd() != nullptr ? bar : nullptr;
}

BOOL Fade::OnInitDialog() {
  ProcessRunFlag.store(1);
  // The plain dialog initialisation: the skinned base's is not run here.
  CDialog::OnInitDialog();
  startBar_.SubclassDlgItem(kStartBar, this);
  endBar_.SubclassDlgItem(kEndBar, this);
  curveBar_.SubclassDlgItem(kCurveBar, this);
  SetBars();
  return TRUE;
}

void Fade::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Each range check directly follows its own DDX_Text, since a failed check puts the focus on the
  // control exchanged last.
  DDX_Text(dx, kStartEdit, startLevel);
  DDV_MinMaxInt(dx, startLevel, 0, kMax);
  DDX_Text(dx, kEndEdit, endLevel);
  DDV_MinMaxInt(dx, endLevel, 0, kMax);
  DDX_Text(dx, kCurveEdit, curve);
  DDV_MinMaxInt(dx, curve, -100, 100);
}

void Fade::SetEdit(int edit, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  ::SetDlgItemText(GetSafeHwnd(), edit, text);
}

// Typing 250 as a level stores 200 and rewrites the edit. That raises EN_CHANGE again, but now
// typed and stored value agree and it ends there. An empty edit or a lone "-" reads as 0, which
// lies within each range, so the text is left alone and the user can go on typing.
void Fade::EditChanged(int edit, int* value, int low, int high, int bar, int offset) {
  const int typed = ParseEdit(GetSafeHwnd(), edit);
  *value = std::clamp(typed, low, high);
  if (*value != typed) SetEdit(edit, *value);
  SetScrollPosInverted(Bar(bar), kMax, *value + offset);
  DrawCurve();
}

void Fade::SetBars() {
  SetScrollBarInverted(Bar(kStartBar), kMax, startLevel);
  SetScrollBarInverted(Bar(kEndBar), kMax, endLevel);
  SetScrollBarInverted(Bar(kCurveBar), kMax, curve + 100);
}

// The frame of one unit on each side matches the one in the WM_DRAWITEM branch, so both ways of
// painting cover the same area. The fixed rectangle is returned as it is when the control can't be
// found.
RECT Fade::CurveArea() {
  RECT r{20, 225, 420, 425};
  if (!DlgItemRectInDialog(GetSafeHwnd(), kFadeCurveArea, &r)) return r;
  return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// The parameters come first because PaintCurve reads them and not the levels. The control is then
// invalidated to repaint itself, without erasing, as PaintCurve fills the whole area.
void Fade::DrawCurve() {
  GetFadeParameters() = FadeParametersFromLevels(startLevel, endLevel, curve);
  HDC dc = ::GetDC(GetSafeHwnd());
  if (dc != nullptr) {
    PaintCurve(dc, CurveArea());
    ::ReleaseDC(GetSafeHwnd(), dc);
  }
  if (HWND area = ::GetDlgItem(GetSafeHwnd(), kFadeCurveArea)) ::InvalidateRect(area, nullptr, FALSE);
}

void Fade::PaintCurve(HDC dc, const RECT& r) {
  // The curve as stored by the dialog (a fade-out's curve mirrored), as the
  // kernels will apply it.
  const std::vector<CurvePoint> points = FadeCurvePoints(r.left, r.top, r.right, r.bottom, GetFadeParameters());
  HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
  ::FillRect(dc, &r, black);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  // Kept so that the pen can be selected out again before it is deleted; a pen still selected into
  // a DC must not be deleted.
  HGDIOBJ old = ::SelectObject(dc, pen);
  if (!points.empty()) {
    ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (size_t i = 1; i < points.size(); ++i) ::LineTo(dc, points[i].x, points[i].y);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::DeleteObject(black);
}

BOOL Fade::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    if (id == kStartEdit) EditChanged(kStartEdit, &startLevel, 0, kMax, kStartBar, 0);
    else if (id == kEndEdit) EditChanged(kEndEdit, &endLevel, 0, kMax, kEndBar, 0);
    else if (id == kCurveEdit) EditChanged(kCurveEdit, &curve, -100, 100, kCurveBar, 100);
    if (id == kStartEdit || id == kEndEdit || id == kCurveEdit) return TRUE;
  }
  if (code == BN_CLICKED) {
    struct Preset {
      int button, edit, value;
    };
    static constexpr Preset kPresets[] = {{138, kStartEdit, 0},   {136, kStartEdit, 50}, {135, kStartEdit, 100},
                                          {139, kEndEdit, 0},     {130, kEndEdit, 50},   {129, kEndEdit, 100},
                                          {141, kCurveEdit, 100}, {142, kCurveEdit, 0},  {145, kCurveEdit, -100}};
    for (const Preset& p : kPresets) {
      if (p.button != id) continue;
      (p.edit == kStartEdit ? startLevel : p.edit == kEndEdit ? endLevel : curve) = p.value;
      SetEdit(p.edit, p.value);
      return TRUE;
    }
    if (id == 3 || id == 4) {
      // Both levels are set before either edit is written, because the first SetEdit already
      // redraws the curve and would otherwise mix a new level with an old one.
      startLevel = id == 3 ? 0 : 100;
      endLevel = id == 3 ? 100 : 0;
      SetEdit(kStartEdit, startLevel);
      SetEdit(kEndEdit, endLevel);
      return TRUE;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT Fade::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM && wParam == static_cast<WPARAM>(kFadeCurveArea) && lParam != 0) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const RECT r{item->rcItem.left + 1, item->rcItem.top + 1, item->rcItem.right - 1, item->rcItem.bottom - 1};
    // PaintCurve and not DrawCurve: the latter invalidates this control, which would ask for
    // another draw each time without end.
    PaintCurve(item->hDC, r);
    return TRUE;
  }
  if (msg == WM_VSCROLL && lParam != 0) {
    const HWND bar = reinterpret_cast<HWND>(lParam);
    const unsigned code = LOWORD(wParam);
    const int thumb = static_cast<short>(HIWORD(wParam));
    const int id = ::GetDlgCtrlID(bar);
    if (id == kStartBar || id == kEndBar) {
      int& level = id == kStartBar ? startLevel : endLevel;
      const int v = HandleInvertedScroll(code, thumb, Bar(id), kMax, level, 10);
      char text[16];
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
      ::SetDlgItemText(GetSafeHwnd(), id == kStartBar ? kStartEdit : kEndEdit, text);
    } else if (id == kCurveBar) {
      // Into the bar's range and back: a curve of -30 goes in as 70, and a result of 80 comes out
      // as -20. The edit's EN_CHANGE then stores it.
      const int v = HandleInvertedScroll(code, thumb, Bar(id), kMax, curve + 100, 10) - 100;
      SetEdit(kCurveEdit, v);
    }
  }
  const LRESULT r = CBeautyDialog::WindowProc(msg, wParam, lParam);
  if (msg == WM_PAINT) {
    SetBars();
    DrawCurve();
  }
  return r;
}

int RunFadeDialog(CWnd* parent) {
  RegisterStandardControls();
  RegisterTemplate();
  FadeLevels& levels = GetFadeLevels();
  Fade dialog(parent);
  // Stored levels outside the range would otherwise start the dialog with values that its own
  // range check refuses.
  dialog.startLevel = std::clamp(levels.startPercent, 0, kMax);
  dialog.endLevel = std::clamp(levels.endPercent, 0, kMax);
  ModalGuard guard(-1);
  const int result = static_cast<int>(dialog.DoModal());
  if (result == IDOK) {
    levels.startPercent = dialog.startLevel;
    levels.endPercent = dialog.endLevel;
  }
  return result;
}

}  // namespace rx
