#pragma once
// The small modeless dialog an analyser display (VisuWindow) is shown in:
// the display draws into its client area inside a frame of skin pictures,
// with a horizontal (4000) and a vertical (4001) zoom slider beside the
// plot and the Setup and Reset buttons of the frame. A right click (or
// Setup) opens the analyser's context menu, Reset clears the display and
// its held peaks. Escape never closes it; "+" and "-" zoom the phase scope;
// the main window's keys work while it has the focus.
//
// Closing asks the display first (VisuWindow::Close): it stores its
// settings and, for an effect dialog's display, tells the effect (1152).
// The dialog and its display go together.
//
// User-interface thread.
#include <memory>
#include <vector>

#include "effectui/curves/hv_slider.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
class CDIB;
class VisuWindow;
}  // namespace rx

// The close message an effect dialog's analyser sends it (wParam the
// analyser's window).
inline constexpr UINT WM_ANALYSER_ENDED = 1152;

class CVisuDlg : public rx::CBeautyDialog {
 public:
  static constexpr UINT kTemplateSkin = 2891, kTemplatePlain = 660;
  static constexpr int kPlaceholder = 1086, kXSlider = 4000, kYSlider = 4001;
  static constexpr int kResetButton = 40684, kSetupButton = 40685, kFramePiece = 40799;
  static constexpr UINT kTimer = 1, kTickMs = 30;
  // The effect dialogs' analyser kind, and its frames per read.
  enum : int { kPhaseScope = 1 };
  static constexpr int kFramesPerRead = 500;
  // The trace colour of a phase scope of the built-in settings.
  static constexpr COLORREF kTraceColour = 0xFFDFBF;

  // The dialog of a display, created (modeless, shown without activation)
  // with `parent`; null when it could not be made.
  static CVisuDlg* Make(CWnd* parent, rx::VisuWindow* window);
  static void RegisterTemplates();

  [[nodiscard]] rx::VisuWindow* Window() const { return window_; }
  // The display goes first (it was deleted): the dialog only closes.
  void ForgetWindow() { window_ = nullptr; }
  // The display's kind or settings changed: caption, layout and sliders anew.
  void KindChanged();
  // The four zoom fractions (0..1) of the display become slider positions.
  void SetSliderPositions(double xStart, double xEnd, double yStart, double yEnd);
  // The plot area the display is given, in client coordinates.
  [[nodiscard]] RECT PlotArea() const;
  [[nodiscard]] HV_Slider& XSlider() { return x_; }
  [[nodiscard]] HV_Slider& YSlider() { return y_; }
  [[nodiscard]] bool SkinPiecesPending() const { return skinPending_; }

  // For the effect dialogs: the display's kind, FFT length and rate, the
  // frames shown last (interleaved left, right), one timer step, and the
  // plot in client coordinates.
  [[nodiscard]] int Kind() const;
  [[nodiscard]] int FftLength() const;
  [[nodiscard]] int SampleRate() const;
  [[nodiscard]] const std::vector<float>& ShownFrames() const;
  void Tick();
  [[nodiscard]] RECT PlotRect() const;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CVisuDlg(CWnd* parent, rx::VisuWindow* window, UINT templateId);
  ~CVisuDlg() override;
  void FitOnScreen();
  void PlaceSliders(const RECT& plot);
  void OnRangeChanged(HWND slider);
  void Relayout();

  rx::VisuWindow* window_;
  HV_Slider x_, y_;
  double xRange_[2] = {0.0, 100.0}, xPos_[2] = {0.0, 100.0};
  double yRange_[2] = {0.0, 100.0}, yPos_[2] = {0.0, 100.0};
  std::unique_ptr<rx::CDIB> pictures_[5];
  bool skinPending_ = false, firstShow_ = true, showX_ = false, showY_ = false;
  bool xNeedsRange_ = true, yNeedsRange_ = true;
  RECT laidOut_{};
  RECT setupRect_{}, resetRect_{};
  int buttonOffset_ = 0;
  bool owned_ = false;  // deletes itself once it stands
  bool settingSliders_ = false;
};

// Opens a display of `kind` for an effect dialog (`owner`, told of the
// close by WM_ANALYSER_ENDED), fed by `group` (1 the playback); null when
// it could not be opened (a kind other than the phase scope, no owner).
CVisuDlg* OpenDialogAnalyser(CWnd* owner, int kind, int group);
