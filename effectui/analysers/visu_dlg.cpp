/*
 * Hosts one analyser display in a resizable dialog and turns window messages into layout, drawing,
 * zoom and closing calls on it. Make creates the dialog first and attaches the display afterwards,
 * so the handlers must cope with a null window_. A layout runs from PlotArea through Relayout to
 * PlaceSliders, and the user's slider moves come back through OnRangeChanged as a zoom.
 * Destruction ends in PostNcDestroy, which deletes the display and then, if Make succeeded, the
 * dialog itself.
 */
#include "effectui/analysers/visu_dlg.h"

#include <algorithm>
#include <string>

#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_context_menu.h"
#include "effectui/visual/visu_window.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "guikit/dib/dib.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using rx::VisuWindow;

rx::ui::dlg::DialogTemplate AnalyserTemplate() {
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  t.cx = 198;
  t.cy = 70;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  // PlotArea looks for this control: while it exists, the plot is inset by the margins of the
  // skin's frame.
  t.items = {{"Static", CVisuDlg::kPlaceholder, "", 0, 0, 198, 70, SS_LEFT, 0}};
  return t;
}

}  // namespace

// Runs on every Make, so an id that already has a template is left alone. Both ids share one
// layout; the id itself later selects pictures and margins.
void CVisuDlg::RegisterTemplates() {
  rx::ui::dlg::ResourceModule& module = rx::ui::dlg::ProgramModule();
  for (UINT id : {kTemplateSkin, kTemplatePlain})
    if (module.FindDialog(id) == nullptr) module.AddDialog(id, AnalyserTemplate());
}

CVisuDlg::CVisuDlg(CWnd* parent, VisuWindow* window, UINT templateId)
    : rx::CBeautyDialog(templateId, parent, rx::BDF_PROGRAM_DEFAULT), window_(window) {
  // The frame's pictures; its pieces are made only when the last one is
  // there too.
  const std::string folder = rx::GetBitmapsFolder();
  const bool skin = templateId == kTemplateSkin;
  const char* const names[5] = {skin ? "Analyzer_off" : "Analyzer2_off", skin ? "Analyzer_on" : "Analyzer2_on",
                                "AnalyzerLU_off", "AnalyzerLO_off", "Analyzer2LO_off"};
  int found = 0;
  // Each load overwrites the result, so a missing earlier picture does not clear skinPending_.
  for (int i = 0; i < 5; ++i) found = rx::LoadSkinImage(names[i], folder.c_str(), &pictures_[i]);
  skinPending_ = found != 0;
}

CVisuDlg::~CVisuDlg() = default;

// Returns null when the dialog cannot be created, and the display then still belongs to the
// caller. On success the dialog owns the display and deletes itself, so the caller must delete
// neither.
CVisuDlg* CVisuDlg::Make(CWnd* parent, VisuWindow* window) {
  RegisterStandardControls();
  RegisterTemplates();
  // The display is handed over once the dialog stands: a dialog that could
  // not be made leaves it to the caller.
  auto* dialog = new CVisuDlg(parent, nullptr, kTemplatePlain);
  // window_ is still null and owned_ not yet set, so a PostNcDestroy during a failed creation
  // deletes nothing and this delete is the only one.
  if (!dialog->Create(kTemplatePlain, parent)) {
    delete dialog;
    return nullptr;
  }
  dialog->window_ = window;
  dialog->owned_ = true;
  const rx::VisuSettings& s = window->Settings();
  // Must come before Relayout, which hands these positions to the sliders.
  dialog->SetSliderPositions(s.rangeXStart, s.rangeXEnd, s.rangeYStart, s.rangeYEnd);
  dialog->SetWindowText(window->Caption().c_str());
  // An empty rectangle means no stored place; the dialog then keeps the one it was created with.
  if (s.left < s.right && s.top < s.bottom)
    ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, s.left, s.top, s.right - s.left, s.bottom - s.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  // Without a stored place no resize has happened since the display was attached, so the first
  // layout has to be asked for here.
  dialog->Relayout();
  ::ShowWindow(dialog->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  return dialog;
}

BOOL CVisuDlg::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HV_Slider::RegisterWindowClass();
  // The sliders start as hidden single pixels; PlaceSliders gives them their place once a display
  // is laid out.
  const RECT one{0, 0, 1, 1};
  (void)x_.Create(one, this, kXSlider);
  (void)y_.Create(one, this, kYSlider);
  y_.SetVertical(true);
  y_.SetInverted(true);
  x_.ShowWindow(SW_HIDE);
  y_.ShowWindow(SW_HIDE);
  // Ticks that arrive before Make attaches the display do nothing.
  SetTimer(kTimer, kTickMs);
  return TRUE;
}

// Turns fractions of the range into slider units: with a range 200 wide, 0.25 and 0.5 become 50
// and 100. The values are only stored here; the flags make PlaceSliders apply them when the slider
// is shown.
void CVisuDlg::SetSliderPositions(double xStart, double xEnd, double yStart, double yEnd) {
  const double xw = xRange_[1] - xRange_[0], yw = yRange_[1] - yRange_[0];
  xPos_[0] = xw * xStart, xPos_[1] = xw * xEnd;
  yPos_[0] = yw * yStart, yPos_[1] = yw * yEnd;
  xNeedsRange_ = yNeedsRange_ = true;
}

// The area offered to the display, in client coordinates. With the plain template a client of 400
// x 300 gives left 17 + 2 = 19, top 37, right 400 - 12 - 4 = 384 and bottom 279.
RECT CVisuDlg::PlotArea() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  if (::GetDlgItem(m_hWnd, kPlaceholder) != nullptr) {
    if (TemplateId() == kTemplateSkin) c.left += 17, c.top += 72, c.right -= 17, c.bottom -= 37;
    else c.left += 17, c.top += 35, c.right -= 12, c.bottom -= 17;
  }
  c.left += 2, c.top += 2, c.right -= 4, c.bottom -= 4;
  // A window smaller than its margins gives an empty rectangle instead of an inverted one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

void CVisuDlg::FitOnScreen() {
  RECT area{};
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0)) return;
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The bottom goes first so that the top wins: in an area from 0 to 1000, a window from 50 to
  // 1150 moves up to -100 and then back to 0, which keeps its caption in reach.
  if (r.bottom > area.bottom) r.top -= r.bottom - area.bottom, r.bottom = area.bottom;
  if (r.top < area.top) r.bottom += area.top - r.top, r.top = area.top;
  if (r.right > area.right) r.left -= r.right - area.right, r.right = area.right;
  if (r.right < area.left) r.right = area.right;
  if (r.left < area.left) r.left = area.left;
  if (r.left > area.right) r.left = area.right - 200;
  (void)w, (void)h;
  ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVisuDlg::KindChanged() {
  if (m_hWnd == nullptr || window_ == nullptr) return;
  SetWindowText(window_->Caption().c_str());
  // Forces a full layout even if the dialog's size is unchanged, since another kind may need other
  // sliders. The zero rectangle never matches, as PlotArea's left is at least 2.
  laidOut_ = RECT{};
  const rx::VisuSettings& s = window_->Settings();
  SetSliderPositions(s.rangeXStart, s.rangeXEnd, s.rangeYStart, s.rangeYEnd);
  Relayout();
  Invalidate(TRUE);
}

// Also called from every paint, so it returns cheaply while the area is the same and the display
// still calls its layout valid.
void CVisuDlg::Relayout() {
  if (window_ == nullptr) return;
  const RECT plot = PlotArea();
  if (plot.left != laidOut_.left || plot.top != laidOut_.top || plot.right != laidOut_.right ||
      plot.bottom != laidOut_.bottom || !window_->LayoutValid()) {
    laidOut_ = plot;
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    (void)window_->Layout(plot, c.right, c.bottom);
    // The sliders follow the plot as the display reports it after Layout, not the area it was
    // offered.
    PlaceSliders(window_->PlotRect());
  }
}

void CVisuDlg::PlaceSliders(const RECT& p) {
  if (window_ == nullptr || x_.GetSafeHwnd() == nullptr) return;
  const rx::VisuSettings& s = window_->Settings();
  // The zoom of the frequencies: the spectroscope's across, the
  // spectrogramme's up, each only with linear frequencies.
  const bool linear = (s.flags & 0x10) == 0;
  showX_ = s.type == rx::kVisuFft1 && linear;
  showY_ = s.type == rx::kVisuFft2 && linear;
  ::SetWindowPos(x_.GetSafeHwnd(), nullptr, p.left, p.bottom + 1, p.right - p.left + 1, 10, SWP_NOZORDER);
  ::SetWindowPos(y_.GetSafeHwnd(), nullptr, p.right + 1, p.top, 10, p.bottom - p.top + 1, SWP_NOZORDER);
  // The sliders report what they are given; only the user's moves zoom.
  settingSliders_ = true;
  // Applied once per SetSliderPositions. The user's moves do not update xPos_, so applying it at
  // every resize would throw the slider back. A hidden slider keeps its flag until it is shown.
  if (showX_ && xNeedsRange_) {
    x_.SetRange(xRange_[0], xRange_[1]);
    x_.SetWindow(xPos_[0], xPos_[1]);
    xNeedsRange_ = false;
  }
  // The vertical slider is inverted: it negates what it is given itself so
  // that the low frequencies lie at its foot, as in the plot, and reports
  // them mirrored back (OnRangeChanged). Given negated here as well, a kept
  // low section stood at the top and the first touch zoomed to its mirror.
  if (showY_ && yNeedsRange_) {
    y_.SetRange(yRange_[0], yRange_[1]);
    y_.SetWindow(yPos_[0], yPos_[1]);
    yNeedsRange_ = false;
  }
  settingSliders_ = false;
  x_.ShowWindow(showX_ ? SW_SHOW : SW_HIDE);
  // Disabled as well as hidden, so that it cannot take the keyboard.
  x_.EnableWindow(showX_);
  y_.ShowWindow(showY_ ? SW_SHOW : SW_HIDE);
  y_.EnableWindow(showY_);
}

// Passes a user's slider move on as a zoom; messages from other windows and those caused by
// PlaceSliders are dropped.
void CVisuDlg::OnRangeChanged(HWND slider) {
  if (window_ == nullptr || settingSliders_) return;
  const bool xs = slider == x_.GetSafeHwnd();
  if (!xs && slider != y_.GetSafeHwnd()) return;
  HV_Slider& s = xs ? x_ : y_;
  double first = s.Minimum(), last = s.Maximum(), start = s.Start(), end = s.End();
  // Negating swaps the ends as well: a range of -100 to 0 with a section from -40 to -10 becomes 0
  // to 100 with 10 to 40.
  if (s.Inverted()) {
    // A reversed slider reports its values mirrored.
    first = -s.Maximum(), last = -s.Minimum(), start = -s.End(), end = -s.Start();
  }
  // The section is given as offsets from the start of the range, and the plot is redrawn only if
  // the display accepts it.
  if (window_->SetZoomRange(first, last, start - first, end - first, xs)) Invalidate(FALSE);
}

int CVisuDlg::Kind() const { return window_ != nullptr ? window_->Kind() : -1; }
int CVisuDlg::FftLength() const {
  return window_ != nullptr && window_->Settings().fftSize > 0 ? window_->Settings().fftSize : rx::kDefaultFftSize;
}
int CVisuDlg::SampleRate() const {
  return window_ != nullptr ? window_->SampleRate() : 44100;
}
const std::vector<float>& CVisuDlg::ShownFrames() const {
  // The method returns a reference, so the empty result needs storage that outlives the call.
  static const std::vector<float> none;
  return window_ != nullptr ? window_->Samples() : none;
}
void CVisuDlg::Tick() {
  if (window_ != nullptr) (void)window_->Tick();
}
RECT CVisuDlg::PlotRect() const { return window_ != nullptr ? window_->PlotRect() : RECT{}; }

// The order matters: the main window is offered each key first, and only what it declines reaches
// the analyser's own keys. Escape is withheld from it and swallowed below.
BOOL CVisuDlg::PreTranslateMessage(MSG* msg) {
  // The main window's keys work while an analyser has the focus.
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main != this && main->GetSafeHwnd() != nullptr &&
                                    msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
                                    msg->wParam != VK_ESCAPE && main->PreTranslateMessage(msg))
    return TRUE;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  // The space bar starts and stops the playback of the active project
  // (once per press, not per repeat).
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    // Bit 30 of lParam is set when the key was already down, which marks a repeat. Repeats are
    // swallowed too, without toggling the playback.
    if ((msg->lParam & (1 << 30)) == 0)
      if (rx::ProjektInfo* project = rx::GetActiveProject()) rx::MySpace(project);
    return TRUE;
  }
  // The character belonging to the space key is dropped as well, so that no control acts on it.
  if ((msg->message == WM_CHAR || msg->message == WM_SYSCHAR) && msg->wParam == ' ') return TRUE;
  // If the display declines plus or minus, the message goes on to the base class.
  if (window_ != nullptr && ((msg->message == WM_CHAR && (msg->wParam == '+' || msg->wParam == '-')) ||
                             (msg->message == WM_KEYDOWN && (msg->wParam == 187 || msg->wParam == 189))))
    if (window_->OnKey(static_cast<UINT>(msg->wParam))) return TRUE;
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

void CVisuDlg::OnCancel() {
  // Escape does not close an analyser: it stays until closed on purpose.
}

// Left empty so that Enter does not end the dialog through the base class.
void CVisuDlg::OnOK() {}

LRESULT CVisuDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == HV_Slider::RangeChangedMessage()) {
    OnRangeChanged(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  switch (msg) {
    case WM_SHOWWINDOW:
      // Only the first showing moves the dialog into the work area; later ones leave it where the
      // user put it.
      if (wParam != 0 && firstShow_) {
        firstShow_ = false;
        if (window_ != nullptr) window_->Activate();
        FitOnScreen();
        Invalidate(TRUE);
      }
      break;
    // Reports the background as erased; WM_PAINT fills the whole client area itself, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT c{};
      ::GetClientRect(m_hWnd, &c);
      // Catches a layout that the display has invalidated since the last paint, before it is
      // drawn.
      Relayout();
      HBRUSH face = ::CreateSolidBrush(rx::kVisuBoxColour);
      ::FillRect(dc, &c, face);
      ::DeleteObject(face);
      if (window_ != nullptr) window_->Blit(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE: {
      // The base class handles the new size first; the layout then measures the result.
      const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      laidOut_ = RECT{};
      Relayout();
      Invalidate(TRUE);
      return r;
    }
    case WM_TIMER:
      if (wParam == kTimer) {
        Tick();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && window_ != nullptr) window_->Activate();
      break;
    case WM_MOVE:
      // Only moves made while this dialog is the active window are reported to the owner.
      if (window_ != nullptr && ::GetActiveWindow() == m_hWnd && window_->OwnerDialog() != nullptr &&
          window_->OwnerDialog()->GetSafeHwnd() != nullptr)
        ::PostMessage(window_->OwnerDialog()->GetSafeHwnd(), rx::kVisuMsgMoved, 0, 0);
      break;
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: without them a coordinate of -5 would read as 65531.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // The buttons' places shift with the row of the frame.
      auto inside = [&](const RECT& r) {
        // Right and bottom edges are exclusive, so adjoining buttons never both claim a pixel. The
        // offset shifts only across.
        return p.x >= r.left + buttonOffset_ && p.x < r.right + buttonOffset_ && p.y >= r.top && p.y < r.bottom;
      };
      if (window_ != nullptr && inside(setupRect_)) {
        (void)rx::ShowVisuContextMenu(window_, p);
        return 0;
      }
      if (window_ != nullptr && inside(resetRect_)) {
        // The display is repainted before the dialog is invalidated, because WM_PAINT only blits
        // what the display holds.
        window_->ResetDisplay(true, true);
        (void)window_->Paint(true);
        Invalidate(FALSE);
        return 0;
      }
      break;
    }
    case WM_RBUTTONDOWN:
      if (window_ != nullptr && m_hWnd != nullptr) {
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        (void)rx::ShowVisuContextMenu(window_, p);
        return 0;
      }
      break;
    case WM_CLOSE: {
      if (window_ == nullptr) {
        DestroyWindow();
        return 0;
      }
      // Close may destroy this dialog, and PostNcDestroy then deletes the object. The handle is
      // therefore kept in a local, and no member is touched unless the window still exists.
      HWND self = m_hWnd;
      // The display stores its settings (and tells its effect); it and
      // this dialog then go together.
      (void)window_->Close();
      if (::IsWindow(self)) DestroyWindow();
      // Returns directly, since the call to the base class at the end would use an object that may
      // be deleted.
      return 0;
    }
    case WM_DESTROY:
      KillTimer(kTimer);
      // Posted, so the owner may handle it after the window is gone: the handle in wParam then
      // only serves to tell which analyser closed.
      if (window_ != nullptr && window_->OwnerDialog() != nullptr && window_->OwnerDialog()->GetSafeHwnd() != nullptr)
        ::PostMessage(window_->OwnerDialog()->GetSafeHwnd(), rx::kVisuMsgClosed, reinterpret_cast<WPARAM>(m_hWnd), 0);
      if (x_.GetSafeHwnd() != nullptr) x_.DestroyWindow();
      if (y_.GetSafeHwnd() != nullptr) y_.DestroyWindow();
      break;
    default: break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CVisuDlg::PostNcDestroy() {
  if (VisuWindow* w = window_) {
    // Cleared before the display is told and deleted, so that a call back into this dialog finds
    // no display.
    window_ = nullptr;
    w->DialogGone();
    delete w;
  }
  // A dialog whose making failed is deleted by its maker.
  if (owned_) delete this;
}

// Opens only the phase scope and returns null for other kinds, for an owner without a window, or
// when the defaults or the opening fail.
CVisuDlg* OpenDialogAnalyser(CWnd* owner, int kind, int group) {
  if (kind != CVisuDlg::kPhaseScope || owner == nullptr || owner->GetSafeHwnd() == nullptr) return nullptr;
  rx::VisuSettings s;
  // A group other than the record one counts as playback, both here and in the choice of the list
  // below.
  const int flags = (group == rx::kVisuGroupRecord ? rx::kVisModeRecord : rx::kVisModePlayback) | rx::kVisDefaultsBuiltInOnly;
  if (!rx::SetVisualisationDefaults(s, kind, flags)) return nullptr;
  // An empty rectangle counts as no stored place, so Make would not move the dialog.
  s.left = s.top = s.right = s.bottom = 0;
  rx::VisuWindowList& g = group == rx::kVisuGroupRecord ? rx::RecordVisuGroup() : rx::PlaybackVisuGroup();
  VisuWindow* w = VisuWindow::Open(owner, s, g, owner);
  return w != nullptr ? w->Dialog() : nullptr;
}
