#pragma once
// The rack module of the multiband advanced dynamics: three band knobs, a
// band display whose two drag handles set the split frequencies between
// three gain-reduction meters, a switch for the limiter that works with it
// in the same chain, band linking and high quality.
//
// User-interface thread only.
#include "effects/compute/band_splits.h"
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_meter.h"

namespace rx {

class CCompressorMbAdvModule2 : public CAudioFXModule {
 public:
  static constexpr const char* kSection = "compressor_mb_adv2";

  CCompressorMbAdvModule2(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CCompressorMbAdvModule2() override;

  TModuleID GetModuleId() const override { return kCompressorMbAdvModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  void Reset(int mode) override;
  void UpdateControlValues() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT, int) override {}
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT id, int value) override;
  void UpdateMeters() override;

  // A drag of a split handle by x pixels (the handle's drag callback).
  void OnSplitDrag(int x, SplitHandle handle);
  [[nodiscard]] SplitPositions Splits() const { return splits_; }

  JN_UniButton& PowerButton() { return power_; }
  JN_UniButton& LinkButton() { return link_; }
  JN_UniButton& LimiterButton() { return limiter_; }
  JN_UniButton& QualityButton() { return quality_; }
  CJonKnob& BandKnob(int band) { return bands_[band]; }
  JN_Static& LeftHandle() { return dragLeft_; }
  JN_Static& RightHandle() { return dragRight_; }
  JN_PeakMeterCtrl& BandMeter(int band) { return reduct_[band]; }
  JN_PeakMeterCtrl& LimiterMeter() { return levLim_; }
  JN_Static& PresetLabel() { return presetText_; }

 private:
  void OnPowerButton();
  void OnLimiterButton();
  void ApplyPresetIndex(int index);
  void InitBandDisplay(bool first);
  void LayoutBandDisplay();
  void StoreSplits();
  void ShowSplitText(SplitHandle handle);
  void ShowPresetText();
  void ResetMeters();
  [[nodiscard]] CAudioEffect* Limiter() const;
  [[nodiscard]] int PresetType() const;
  static void DragCallback(int x, int y, JN_Static* handle);

  JN_UniButton power_, preset_, link_, reset_, limiter_, quality_;
  CJonKnob bands_[3];
  JN_Static presetText_, dragLeft_, dragRight_;
  JN_PeakMeterCtrl reduct_[3];
  JN_PeakMeterCtrl levLim_;
  int powerId_ = 0, presetId_ = 0, linkId_ = 0, limiterId_ = 0, qualityId_ = 0, resetId_ = 0;
  int bandIds_[3] = {};
  int savedLink_ = 1;
  int x0_ = 0, w_ = 0;
  SplitPositions splits_;
};

}  // namespace rx
