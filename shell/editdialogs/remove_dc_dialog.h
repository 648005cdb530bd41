#pragma once
// The DC offset dialog: while a worker measures the mean of each channel of
// the range, the dialog shows the progress and then the offsets in dB; the
// user sets the threshold and whether stereo channels are treated apart.
//
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/dc_offset.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kRemoveDcDialog = 700;

class CRemoveDC : public CBeautyDialog {
 public:
  CRemoveDC(DcMeasurement* measurement, ProjektInfo* target, CWnd* parent = nullptr);

  float threshold;      // dB
  bool stereoSeparately;

  // The timer's step: the progress, and the results once all is measured.
  void OnMeasureTimer();
  // The progress bar's position (0 .. 1024) for the counts; 0 while
  // nothing is expected.
  [[nodiscard]] static int ProgressPosition(int64_t measured, int64_t expected);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowThreshold();
  DcMeasurement* measurement_;
  ProjektInfo* target_;
};

// Runs the dialog for frames [first, end) of the project while the worker
// measures; the worker is stopped and joined when the dialog closes. TRUE
// when it ended with OK (the settings then hold the dialog's values).
BOOL RunRemoveDCDialog(ProjektInfo* project, int64_t first, int64_t end);

}  // namespace rx
