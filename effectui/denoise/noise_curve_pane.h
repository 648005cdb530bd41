#pragma once
// The offline denoiser's noise-spectrum settings: analysis hop and window,
// the view's FFT size, morph mode, Precision, channels, grid, curve count,
// level range and threshold, and the view set-up files (".eff" with its
// curve file). Modeless beside the denoiser dialog, whose OK is disabled
// while it is open; each change takes effect at once.
// User-interface thread.
#include <functional>

#include "guikit/controls/cbeauty_dialog.h"

class CFFTFILTERSUBCLASSNR_GL : public rx::CBeautyDialog {
 public:
  enum Ids {
    kRectangular = 326, kHann = 327,
    kHopFrame = 160, kHopHalf = 161, kHopEdit = 336,
    kFftSize = 350, kFrames = 351, kFramesEdit = 365,
    kMorph1 = 375, kMorph2 = 376, kMorph3 = 377, kMorph4 = 378,
    kPrecLow = 400, kPrecLow2 = 401, kPrecNormal = 402, kPrecHigh = 403,
    kLeft = 353, kRight = 354, kBoth = 355,
    kGridOff = 358, kGridOn = 359,
    kFigures1 = 360, kFigures2 = 361, kFigures3 = 159,
    kThreshold = 337, kMaxRange = 346, kMinRange = 347,
    kLoad = 483, kSave = 389,
  };
  static constexpr UINT kTemplateId = 222;
  // changed(reanalyse): a setting changed, reanalyse when the view's
  // spectrum depends on it. closed(): the window is gone.
  CFFTFILTERSUBCLASSNR_GL(CWnd* parent, bool monoProject, std::function<void(bool)> changed,
                          std::function<void()> closed);
  ~CFFTFILTERSUBCLASSNR_GL() override;
  bool CreateModeless();

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Show();
  void Check(int id, bool on) const;
  [[nodiscard]] long EditValue(int id) const;
  void Close();
  // The set-up file (.eff with its curve file) chosen by the user: loaded
  // into the view and shown (true), or the view saved into it (".eff"
  // added to a name without an extension). False when cancelled or failed.
  bool LoadViewSetup();
  bool SaveViewSetup();
  CWnd* parent_;
  bool mono_;
  std::function<void(bool)> changed_;
  std::function<void()> closed_;
  bool showing_ = false;
  bool open_ = false;
};
