#pragma once
// The "Advanced Settings" pane of the offline FFT filter dialog: analysis
// precision, accuracy, channels and time, filter precision and resolution,
// the level ranges and threshold, grid, curve numbers and the dynamic
// filter mode. Modeless beside its parent, which stays usable; while it is
// open the parent's OK and Settings are disabled. User-interface thread.
#include <cstdint>

#include "guikit/controls/cbeauty_dialog.h"

class CDSP6_GL;

class CFFTFILTERSUBCLASS_GL : public rx::CBeautyDialog {
 public:
  enum Ids {
    kPrecisionNormal = 160, kPrecisionHigh = 161,
    kAccuracyNoise = 326, kAccuracyTones = 327,
    kLeft = 353, kRight = 354, kBoth = 355,
    kAnalysisTime = 351,
    kFilterLow = 363, kFilterNormal = 374, kFilterHigh = 373,
    kResolution = 350,
    kMaxRange = 346, kMinRange = 347, kThreshold = 337,
    kGridOff = 358, kGridOn = 359,
    kCurves1 = 360, kCurves2 = 361, kCurves3 = 159,
    kDirect = 375, kCircleDirect = 376, kCircle = 377,
    kLoadSetup = 190, kSaveSetup = 191,  // not shown; the commands still answer
  };
  static constexpr UINT kTemplateId = 222;
  // The parent analyses the material, shows the graph and is told when the
  // pane's window is gone (CDSP6_GL::OnSettingsPaneClosed).
  explicit CFFTFILTERSUBCLASS_GL(CDSP6_GL* parent);
  ~CFFTFILTERSUBCLASS_GL() override;
  // Creates the window; false when it could not be made.
  bool CreateModeless();

 protected:
  BOOL OnInitDialog() override;
  // Return in one of the pane's edits: the pane closes as with Close (a
  // hidden pane would keep the parent's OK disabled), never while
  // something plays.
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // The set-up files: the file dialog, then the read (the pane and the
  // parent then show what was read) or the write (message 250 on failure).
  void OnLoadSetup();
  // The graph refresh after a change, each only while the work buffers
  // exist: the parent's graph drawn again when a setting differs from its
  // last drawing, or always.
  void RedrawIfChanged();
  void RedrawGraph();
  // The three sets analysed again (the static one over the analysis time,
  // the dynamic ones over half a second at the range's start and end),
  // their filtered curves recomputed and the graph redrawn: when a setting
  // differs from the last drawing, or always.
  void ReanalyseIfChanged();
  void ReanalyseAll();
  // After a set-up was read: the parent's choices, faders and note labels
  // show the settings read.
  void SyncParentControls();
  void OnSaveSetup();
  void Show();
  void Check(int id, bool on) const;
  // A typed number limited to its range, written back when it was outside.
  void LimitedEdit(int id, int16_t (*limit)(int32_t), int16_t* field);
  CDSP6_GL* parent_;
  bool showing_ = false;
};
