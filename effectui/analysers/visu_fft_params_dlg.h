#pragma once
// The FFT set-up of a spectrum analyser (spectroscope, spectrogramme): the
// FFT size, the overlap and the window function, with Test to try the
// values on the analyser window activated last while it plays. Cancel
// after Test puts that window's earlier values back.
//
// User-interface thread.
#include "effectui/visual/core/visu_settings.h"
#include "guikit/controls/cbeauty_dialog.h"

class CVisuDlgFftParams : public rx::CBeautyDialog {
 public:
  static constexpr UINT kTemplate = 2182;
  static constexpr int kSize = 3940, kOverlap = 3941, kOverlapSpin = 687, kWindow = 484, kTest = 189;
  static void RegisterTemplate();

  CVisuDlgFftParams(const rx::VisuSettings* settings, CWnd* parent);
  [[nodiscard]] const rx::VisuSettings& Working() const { return working_; }
  [[nodiscard]] bool Tested() const { return tested_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool ReadControls();
  void Test();
  void ShowOverlap(int value);

  rx::VisuSettings working_, saved_;
  bool tested_ = false;
};

// Runs the dialog on a copy of `settings`; on OK the edited record is
// copied back whole and true returned. False for no record or Cancel.
bool EditFftParameters(rx::VisuSettings* settings);
